/*
 * Runs one read-only SELECT at a time on a Firebird attachment borrowed from an open QIBASE
 * connection, through the client library's DSQL calls. Prepare starts the cursor's own transaction
 * on first use and checks the statement type. It then describes the result columns and the
 * parameters into TSqlda blocks whose variables point at buffers those blocks own. Execute binds
 * values into the input block, starting each from the described types saved in Impl::parameters,
 * and opens the result; Next fetches each row into the output block and converts it to QVariants.
 * Every client call writes the one status array in Impl and Raise reads it, so a failure must be
 * raised before the next call overwrites it.
 */
#include "platform/data/FbCursor.h"
#include "platform/Firebird.h"
#include "platform/data/DataSet.h"
#include <set>
#include <QDateTime>
#include <QHash>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstring>
#include <ibase.h>

namespace {

// Dates travel as day counts from here: 1858-11-18 is day 1 and 2000-01-01 is day 51544.
const QDate kDayZero(1858, 11, 17); // day 0 of Firebird's dates
// The largest blob segment one isc_get_segment call asks for; it fits that call's unsigned short
// length and sizes Impl::segment.
constexpr unsigned short kSegment = 32767;

// Read only, read committed over the newest committed versions, never waiting for a lock.
const char kReadOnlyTpb[] = {isc_tpb_version3, isc_tpb_read, isc_tpb_read_committed, isc_tpb_rec_version,
                             isc_tpb_nowait};

// An XSQLDA with a buffer of its own for each variable.
class TSqlda {
public:
    // The XSQLDA header and its sqlvar array live in one zeroed byte block sized by XSQLDA_LENGTH,
    // so each Reserve invalidates every pointer into the old block.
    XSQLDA* get() { return reinterpret_cast<XSQLDA*>(FBlock.data()); }
    const XSQLDA* get() const { return reinterpret_cast<const XSQLDA*>(FBlock.data()); }
    // At least one slot is reserved, so a statement with no variables still gets a valid XSQLDA.
    // The variable buffers are dropped, and Allocate must run before any sqldata or sqlind is used
    // again.
    void Reserve(int count)
    {
        count = std::max(count, 1);
        FBlock.assign(XSQLDA_LENGTH(count), 0);
        get()->version = SQLDA_VERSION1;
        get()->sqln = ISC_SHORT(count);
        FData.clear();
        FNulls.clear();
    }
    // Buffers for the variables as they are now described, each with a null indicator.
    void Allocate()
    {
        XSQLDA* da = get();
        FData.assign(size_t(da->sqld), {});
        FNulls.assign(size_t(da->sqld), 0);
        for (int i = 0; i < da->sqld; ++i)
            Allocate(i, da->sqlvar[i].sqllen);
    }
    // A varying value gets room for its two-byte length prefix, and every buffer gets eight spare
    // bytes: a VARCHAR(10) with sqllen 10 gets 10 + 2 + 8 = 20 bytes. The buffer lists must
    // already hold sqld entries from Allocate().
    void Allocate(int i, int length)
    {
        XSQLVAR& v = get()->sqlvar[i];
        const bool varying = (v.sqltype & ~1) == SQL_VARYING;
        FData[size_t(i)].assign(size_t(std::max(length, 0)) + (varying ? sizeof(ISC_SHORT) : 0) + 8, 0);
        v.sqldata = FData[size_t(i)].data();
        v.sqlind = &FNulls[size_t(i)];
        // Setting the low bit marks the variable nullable, so the engine always reads and writes
        // the indicator that sqlind now points to.
        v.sqltype |= 1;
    }

private:
    std::vector<char> FBlock;
    // One buffer per variable; each reassignment moves the data, which is why Allocate rewrites
    // sqldata every time.
    std::vector<std::vector<char>> FData;
    // Null indicators, -1 for null and 0 for a value, pointed to by sqlind.
    std::vector<ISC_SHORT> FNulls;
};

// Turns ColumnOf's type names into the metatypes of the typed nulls that Value returns; a name not
// in the table, such as "Variant", gives an invalid QMetaType.
QMetaType TypeOf(const QString& dataType)
{
    static const QHash<QString, int> types = {
        {QStringLiteral("String"), QMetaType::QString},     {QStringLiteral("Memo"), QMetaType::QString},
        {QStringLiteral("Integer"), QMetaType::Int},        {QStringLiteral("LargeInt"), QMetaType::LongLong},
        {QStringLiteral("FMTBcd"), QMetaType::Double},      {QStringLiteral("Float"), QMetaType::Double},
        {QStringLiteral("DateTime"), QMetaType::QDateTime}, {QStringLiteral("Time"), QMetaType::QTime},
        {QStringLiteral("Date"), QMetaType::QDate},         {QStringLiteral("Blob"), QMetaType::QByteArray},
        {QStringLiteral("Boolean"), QMetaType::Bool}};
    return QMetaType(types.value(dataType, QMetaType::UnknownType));
}

// The field type name and size of a described column, as the data sets name them.
TFbCursor::TColumn ColumnOf(const XSQLVAR& v)
{
    TFbCursor::TColumn c;
    // aliasname is a fixed 32-byte array, so the reported length is clamped to it before decoding,
    // and trailing padding is trimmed.
    c.name = QString::fromUtf8(v.aliasname, std::clamp<qsizetype>(v.aliasname_length, 0, 32)).trimmed();
    c.size = v.sqllen;
    // A negative sqlscale marks an exact decimal stored as a scaled integer.
    const bool scaled = v.sqlscale < 0;
    switch (v.sqltype & ~1) {
    case SQL_VARYING:
    case SQL_TEXT: c.dataType = QStringLiteral("String"); break;
    case SQL_SHORT:
    case SQL_LONG:
        c.dataType = scaled ? QStringLiteral("FMTBcd") : QStringLiteral("Integer");
        // Scaled integers report a digit precision that follows their storage width: NUMERIC(9,2),
        // stored as SQL_LONG with scale -2, becomes FMTBcd of size 9; SQL_SHORT gives 4 and
        // SQL_INT64 gives 18.
        c.size = scaled ? ((v.sqltype & ~1) == SQL_SHORT ? 4 : 9) : v.sqllen;
        break;
    case SQL_INT64:
        c.dataType = scaled ? QStringLiteral("FMTBcd") : QStringLiteral("LargeInt");
        c.size = scaled ? 18 : v.sqllen;
        break;
    case SQL_FLOAT:
    case SQL_DOUBLE:
    case SQL_D_FLOAT: c.dataType = QStringLiteral("Float"); break;
    case SQL_TIMESTAMP: c.dataType = QStringLiteral("DateTime"); break;
    case SQL_TYPE_TIME: c.dataType = QStringLiteral("Time"); break;
    case SQL_TYPE_DATE: c.dataType = QStringLiteral("Date"); break;
    // Blob sub type 1 is text, which Value decodes to a string; any other sub type comes back as
    // raw bytes.
    case SQL_BLOB: c.dataType = v.sqlsubtype == 1 ? QStringLiteral("Memo") : QStringLiteral("Blob"); break;
    case SQL_BOOLEAN: c.dataType = QStringLiteral("Boolean"); break;
    default: c.dataType = QStringLiteral("Variant"); break;
    }
    return c;
}

// Reads and writes go through memcpy because the buffers are plain char vectors with no alignment
// for the type.
template <typename T>
T Read(const char* data)
{
    T value;
    std::memcpy(&value, data, sizeof value);
    return value;
}

template <typename T>
void Write(char* data, T value)
{
    std::memcpy(data, &value, sizeof value);
}

// Applies a negative scale as a power of ten: 12345 with scale -2 gives the double 123.45.
// Otherwise the integer stays an int or a qint64.
QVariant Scaled(qint64 value, int scale, QMetaType::Type plain)
{
    if (scale < 0)
        return QVariant(double(value) * std::pow(10.0, scale));
    return plain == QMetaType::Int ? QVariant(int(value)) : QVariant(value);
}

// The inverse of Scaled, rounding half up: 123.456 with scale -2 gives floor(0.5 + 12345.6) =
// 12346.
qint64 Unscaled(const QVariant& value, int scale)
{
    if (scale < 0)
        return qint64(std::floor(0.5 + value.toDouble() * std::pow(10.0, -scale)));
    return value.toLongLong();
}

} // namespace

struct TFbCursor::Impl {
    // Taken from the QIBASE connection's driver; the cursor never detaches it.
    isc_db_handle db = 0;
    // Started by the first Prepare and kept across later ones until the destructor ends it.
    isc_tr_handle tr = 0;
    isc_stmt_handle stmt = 0;
    // Shared by every client call; Raise and ReadBlob read it right after the call that failed.
    ISC_STATUS_ARRAY status{};
    TSqlda out;
    TSqlda in;
    std::vector<XSQLVAR> parameters; // the input as described, before values change it
    std::vector<TColumn> columns;
    // One metatype per result column, giving the type of that column's nulls.
    std::vector<QMetaType> types;
    // Whether a result cursor is open on stmt, so CloseResult closes only one that exists.
    bool open = false;
    // Reused buffer that receives each blob segment before it is appended.
    std::array<char, kSegment> segment{};
    std::set<int> cut; // columns whose values were cut

    [[noreturn]] void Raise() { throw EDatabaseError(ClassifyFirebirdStatus(status), platform::FbStatusText(status)); }
    void Check(ISC_STATUS result)
    {
        if (result)
            Raise();
    }
    // DSQL_close closes only the result cursor and keeps the prepared statement for another
    // Execute; its errors are ignored.
    void CloseResult()
    {
        if (open) {
            ISC_STATUS_ARRAY ignored{};
            isc_dsql_free_statement(ignored, &stmt, DSQL_close);
            open = false;
        }
    }
    // DSQL_drop frees the prepared statement itself; stmt goes back to 0 so that Execute reports
    // the cursor as unprepared.
    void Drop()
    {
        CloseResult();
        if (stmt) {
            ISC_STATUS_ARRAY ignored{};
            isc_dsql_free_statement(ignored, &stmt, DSQL_drop);
            stmt = 0;
        }
    }
    void Describe(TSqlda& da, bool input)
    {
        // Sixteen slots usually let one describe call suffice.
        da.Reserve(16);
        const auto describe = [&] {
            Check(input ? isc_dsql_describe_bind(status, &stmt, SQL_DIALECT_V6, da.get())
                        : isc_dsql_describe(status, &stmt, SQL_DIALECT_V6, da.get()));
        };
        describe();
        // When the engine reports more variables than there are slots, it filled only what fit.
        // The block is then rebuilt with exactly sqld slots and described again: 20 columns mean a
        // second call with 20 slots.
        if (da.get()->sqld > da.get()->sqln) {
            const int count = da.get()->sqld;
            da.Reserve(count);
            describe();
        }
        da.Allocate();
    }
    // The info reply holds the item code, a two-byte little-endian length and a value of that
    // length, which isc_vax_integer reads. Any other reply gives 0, which Prepare refuses.
    int StatementType()
    {
        const char item = isc_info_sql_stmt_type;
        char buffer[16] = {};
        Check(isc_dsql_sql_info(status, &stmt, 1, &item, sizeof buffer, buffer));
        if (buffer[0] != isc_info_sql_stmt_type)
            return 0;
        const short length = short(isc_vax_integer(buffer + 1, 2));
        return int(isc_vax_integer(buffer + 3, std::clamp<short>(length, 0, 4)));
    }
    void Bind(int i, const QVariant& value);
    QVariant Value(int i);
    // The blob's bytes, no more than `limit` of them when it is not negative (*longer then tells
    // whether more followed).
    QByteArray ReadBlob(ISC_QUAD id, qsizetype limit = -1, bool* longer = nullptr);
};

void TFbCursor::Impl::Bind(int i, const QVariant& value)
{
    XSQLVAR& v = in.get()->sqlvar[i];
    const XSQLVAR& described = parameters[size_t(i)];
    // Every Bind starts again from the described type, because the text path below rewrites the
    // variable as SQL_VARYING with the text's own length.
    v.sqltype = described.sqltype;
    v.sqllen = described.sqllen;
    v.sqlscale = described.sqlscale;
    v.sqlsubtype = described.sqlsubtype;
    const int type = v.sqltype & ~1;
    // A null still gets a buffer; the indicator of -1 is what marks it null.
    if (!value.isValid() || value.isNull()) {
        in.Allocate(i, v.sqllen);
        *v.sqlind = -1;
        return;
    }
    if (type == SQL_TEXT || type == SQL_VARYING || type == SQL_NULL || type == SQL_BLOB) {
        // Texts go as they are long; the engine converts them to the column's type (a blob too)
        // and says so when one does not fit.
        const QByteArray bytes = value.typeId() == QMetaType::QByteArray ? value.toByteArray()
                                                                         : value.toString().toUtf8();
        // sqllen is a signed short, so the text must fit it with room to spare: at most 32765
        // bytes, otherwise EDatabaseError names the parameter.
        if (bytes.size() > SHRT_MAX - 2)
            throw EDatabaseError(
                QStringLiteral("Wartość parametru %1 jest za długa (%2 bajtów).").arg(i + 1).arg(bytes.size()));
        if (type != SQL_TEXT && type != SQL_VARYING)
            v.sqlsubtype = 0;
        v.sqltype = SQL_VARYING | 1;
        v.sqllen = ISC_SHORT(bytes.size());
        in.Allocate(i, v.sqllen);
        // Varying layout: the two-byte length first, then the bytes.
        Write<ISC_SHORT>(v.sqldata, v.sqllen);
        std::memcpy(v.sqldata + sizeof(ISC_SHORT), bytes.constData(), size_t(bytes.size()));
        *v.sqlind = 0;
        return;
    }
    // Other types keep their described length, and the value is written in the engine's binary
    // form.
    in.Allocate(i, v.sqllen);
    *v.sqlind = 0;
    char* data = v.sqldata;
    switch (type) {
    // Exact numbers go through Unscaled: 12.5 bound to a NUMERIC(9,2) parameter is written as the
    // integer 1250.
    case SQL_SHORT: Write<ISC_SHORT>(data, ISC_SHORT(Unscaled(value, v.sqlscale))); break;
    case SQL_LONG: Write<ISC_LONG>(data, ISC_LONG(Unscaled(value, v.sqlscale))); break;
    case SQL_INT64: Write<ISC_INT64>(data, Unscaled(value, v.sqlscale)); break;
    case SQL_FLOAT: Write<float>(data, float(value.toDouble())); break;
    case SQL_DOUBLE:
    case SQL_D_FLOAT: Write<double>(data, value.toDouble()); break;
    case SQL_BOOLEAN: Write<char>(data, value.toBool() ? 1 : 0); break;
    case SQL_TYPE_DATE: Write<ISC_DATE>(data, ISC_DATE(kDayZero.daysTo(value.toDate()))); break;
    // Times are counted in ten-thousandths of a second: 01:00 is 3,600,000 ms and so 36,000,000.
    case SQL_TYPE_TIME: Write<ISC_TIME>(data, ISC_TIME(value.toTime().msecsSinceStartOfDay()) * 10); break;
    case SQL_TIMESTAMP: {
        const QDateTime at = value.toDateTime();
        ISC_TIMESTAMP stamp;
        stamp.timestamp_date = ISC_DATE(kDayZero.daysTo(at.date()));
        stamp.timestamp_time = ISC_TIME(at.time().msecsSinceStartOfDay()) * 10;
        Write(data, stamp);
        break;
    }
    // Types without a case here are refused.
    default: throw EDatabaseError(QStringLiteral("Parametr %1 ma typ, którego nie można przekazać.").arg(i + 1));
    }
}

QVariant TFbCursor::Impl::Value(int i)
{
    const XSQLVAR& v = out.get()->sqlvar[i];
    // A null comes back as a null QVariant of the column's type; a null Integer, for example, is a
    // null of type Int.
    if (*v.sqlind)
        return QVariant(types[size_t(i)]);
    const char* data = v.sqldata;
    switch (v.sqltype & ~1) {
    case SQL_VARYING:
        // The length prefix is clamped to 0..sqllen, so the read stays inside the buffer.
        return QString::fromUtf8(data + sizeof(ISC_SHORT), std::clamp<qsizetype>(Read<ISC_SHORT>(data), 0, v.sqllen));
    // CHAR values have a fixed length and keep their padding.
    case SQL_TEXT: return QString::fromUtf8(data, v.sqllen);
    case SQL_SHORT: return Scaled(Read<ISC_SHORT>(data), v.sqlscale, QMetaType::Int);
    case SQL_LONG: return Scaled(Read<ISC_LONG>(data), v.sqlscale, QMetaType::Int);
    case SQL_INT64: return Scaled(Read<ISC_INT64>(data), v.sqlscale, QMetaType::LongLong);
    case SQL_FLOAT: return double(Read<float>(data));
    case SQL_DOUBLE:
    case SQL_D_FLOAT: return Read<double>(data);
    case SQL_BOOLEAN: return Read<char>(data) != 0;
    case SQL_TYPE_DATE: return kDayZero.addDays(Read<ISC_DATE>(data));
    // Dividing by ten drops the last tenth of a millisecond.
    case SQL_TYPE_TIME: return QTime(0, 0).addMSecs(int(Read<ISC_TIME>(data) / 10));
    case SQL_TIMESTAMP: {
        const auto stamp = Read<ISC_TIMESTAMP>(data);
        return QDateTime(kDayZero.addDays(stamp.timestamp_date), QTime(0, 0).addMSecs(int(stamp.timestamp_time / 10)));
    }
    case SQL_BLOB: {
        if (v.sqlsubtype != 1)
            return ReadBlob(Read<ISC_QUAD>(data));
        // A text is read one character past its cut at most (up to four bytes a character).
        bool longer = false;
        const QString text = QString::fromUtf8(ReadBlob(Read<ISC_QUAD>(data), (kMaxTextLength + 1) * 4, &longer));
        // Text longer than kMaxTextLength, or a blob that went on past the bytes read, is
        // shortened with CutText, and its column is recorded for TakeCutColumns.
        if (!longer && text.size() <= kMaxTextLength)
            return text;
        cut.insert(i);
        return CutText(text);
    }
    default: return {}; // arrays are not read
    }
}

// Opens the blob in the cursor's transaction and appends segment after segment until the end, the
// limit or an error.
QByteArray TFbCursor::Impl::ReadBlob(ISC_QUAD id, qsizetype limit, bool* longer)
{
    isc_blob_handle blob = 0;
    Check(isc_open_blob2(status, &db, &tr, &blob, &id, 0, nullptr));
    QByteArray bytes;
    for (;;) {
        // The limit is checked before each fetch, so up to one segment (32767 bytes) more than the
        // limit may be returned. longer is written only here, so callers set it to false first.
        if (limit >= 0 && bytes.size() >= limit) {
            ISC_STATUS_ARRAY ignored{};
            isc_close_blob(ignored, &blob);
            *longer = true;
            return bytes;
        }
        unsigned short length = 0;
        const ISC_STATUS result = isc_get_segment(status, &blob, &length, kSegment, segment.data());
        // isc_segment reports a segment larger than the buffer; its filled part is kept, and the
        // rest comes with the next call.
        if (result == 0 || status[1] == isc_segment) {
            bytes.append(segment.data(), length);
            continue;
        }
        ISC_STATUS_ARRAY ignored{};
        // Reaching the end of the blob is the normal way out of the loop.
        if (status[1] == isc_segstr_eof) {
            isc_close_blob(ignored, &blob);
            return bytes;
        }
        // The failure is read from status before the blob is closed.
        const TDbFailure failure = ClassifyFirebirdStatus(status);
        const QString message = platform::FbStatusText(status);
        isc_close_blob(ignored, &blob);
        throw EDatabaseError(failure, message);
    }
}

TFbCursor::TFbCursor(const QSqlDatabase& db) : d(std::make_unique<Impl>())
{
    // A handle is taken only from an open connection that has a driver.
    const QVariant handle = db.isOpen() && db.driver() ? db.driver()->handle() : QVariant();
    // Only a QIBASE driver whose handle holds an isc_db_handle is accepted; anything else throws
    // EDatabaseError.
    if (db.driverName() != QLatin1String("QIBASE") || handle.metaType() != QMetaType::fromType<isc_db_handle>())
        throw EDatabaseError(QStringLiteral("Połączenie nie jest połączeniem z bazą Firebird."));
    d->db = *static_cast<const isc_db_handle*>(handle.constData());
    // A zero handle means the attachment is not open.
    if (!d->db)
        throw EDatabaseError(QStringLiteral("Połączenie z bazą Firebird jest zamknięte."));
}

TFbCursor::~TFbCursor()
{
    // The statement is dropped before the transaction it ran in ends.
    d->Drop();
    if (d->tr) {
        ISC_STATUS_ARRAY ignored{};
        // Nothing was written, so the commit only ends the transaction; if it fails, a rollback
        // ends it instead.
        if (isc_commit_transaction(ignored, &d->tr))
            isc_rollback_transaction(ignored, &d->tr);
    }
}

void TFbCursor::Prepare(const QString& sql)
{
    // Any earlier statement and its result go first, while the transaction stays.
    d->Drop();
    d->columns.clear();
    if (!d->tr)
        d->Check(isc_start_transaction(d->status, &d->tr, 1, &d->db, int(sizeof kReadOnlyTpb), kReadOnlyTpb));
    d->Check(isc_dsql_allocate_statement(d->status, &d->db, &d->stmt));
    const QByteArray text = sql.toUtf8(); // ended by its terminating zero (length 0)
    // One slot is enough to prepare; Describe below sizes the output block properly.
    d->out.Reserve(1);
    d->Check(isc_dsql_prepare(d->status, &d->tr, &d->stmt, 0, text.constData(), SQL_DIALECT_V6, d->out.get()));
    // A statement the engine classes as anything but a select, such as an UPDATE, is dropped here
    // before it can run.
    if (d->StatementType() != isc_info_sql_stmt_select) {
        d->Drop();
        throw EDatabaseError(QStringLiteral("Baza danych nie uznała polecenia za zapytanie SELECT: źródło danych "
                                            "raportu tylko odczytuje dane, więc polecenia nie wykonano."));
    }
    d->Describe(d->out, false);
    d->Describe(d->in, true);
    // Saved before any Bind changes the input variables.
    d->parameters.assign(d->in.get()->sqlvar, d->in.get()->sqlvar + d->in.get()->sqld);
    d->types.clear();
    for (int i = 0; i < d->out.get()->sqld; ++i) {
        d->columns.push_back(ColumnOf(d->out.get()->sqlvar[i]));
        d->types.push_back(TypeOf(d->columns.back().dataType));
    }
}

void TFbCursor::Execute(const QVariantList& values)
{
    if (!d->stmt)
        throw EDatabaseError(QStringLiteral("Zapytanie nie zostało przygotowane."));
    d->CloseResult();
    XSQLDA* in = d->in.get();
    // Missing values are bound as nulls and extra values are ignored: three parameters with one
    // value give two nulls.
    for (int i = 0; i < in->sqld; ++i)
        d->Bind(i, i < values.size() ? values.at(i) : QVariant());
    // No input block is passed when there are no parameters.
    d->Check(isc_dsql_execute(d->status, &d->tr, &d->stmt, SQL_DIALECT_V6, in->sqld ? in : nullptr));
    d->open = true;
}

void TFbCursor::Close()
{
    d->CloseResult();
}

void TFbCursor::Cancel()
{
    // Made for another thread: the running call fails with "operation was cancelled".
    ISC_STATUS_ARRAY ignored{};
    // Errors are ignored; the cancelled call reports through its own status.
    fb_cancel_operation(ignored, &d->db, fb_cancel_raise);
}

std::vector<int> TFbCursor::TakeCutColumns()
{
    // Columns come out in ascending order, each once. Clearing the set means the next call reports
    // only the columns cut since this one.
    std::vector<int> columns(d->cut.begin(), d->cut.end());
    d->cut.clear();
    return columns;
}

const std::vector<TFbCursor::TColumn>& TFbCursor::Columns() const
{
    return d->columns;
}

bool TFbCursor::Next(QList<QVariant>& row)
{
    if (!d->open)
        return false;
    const ISC_STATUS result = isc_dsql_fetch(d->status, &d->stmt, SQL_DIALECT_V6, d->out.get());
    // 100 is the fetch code for the end of the result. The cursor is closed, so later calls return
    // false without fetching.
    if (result == 100) {
        d->CloseResult();
        return false;
    }
    if (result)
        d->Raise();
    const int n = d->out.get()->sqld;
    // The row is resized to the column count and filled in column order.
    row.resize(n);
    for (int i = 0; i < n; ++i)
        row[i] = d->Value(i);
    return true;
}
