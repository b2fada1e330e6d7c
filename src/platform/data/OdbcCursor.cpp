#include "platform/data/OdbcCursor.h"
#include "platform/data/DataSet.h"
#include "platform/data/OdbcSession.h"
#include "platform/data/ReadOnlyStatement.h"
#include "platform/data/StatementWait.h"
#include "platform/Log.h"
#include <QDateTime>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <algorithm>
#include <atomic>
#include <climits>
#include <cstring>
#include <mutex>
#include <set>
#include <sql.h>
#include <sqlext.h>
#include <sqlite3.h>

static_assert(sizeof(SQLWCHAR) == sizeof(char16_t), "unixODBC keeps SQLWCHAR in UTF-16");

namespace {

// The time type SQL Server reports for TIME columns.
constexpr SQLSMALLINT kSqlSsTime2 = -154;
// A block's buffers stay about this small; a block has at most kMaxBlockRows rows.
constexpr qsizetype kBlockBytes = 256 * 1024;
constexpr int kMaxBlockRows = 256;
// Cells of texts and binaries: their declared size up to kMaxCell, else kDefaultCell (units of
// the C type); a longer value is read again whole.
constexpr qsizetype kMaxCell = 1024;
constexpr qsizetype kDefaultCell = 256;

QString FromWide(const SQLWCHAR* text, qsizetype length)
{
    return QString::fromUtf16(reinterpret_cast<const char16_t*>(text), length);
}

std::u16string ToWide(const QString& text)
{
    return std::u16string(reinterpret_cast<const char16_t*>(text.utf16()), size_t(text.size()));
}

// Whether a driver's diagnostic tells of its statement time-out (SQL_ATTR_QUERY_TIMEOUT): the ODBC
// states, and PostgreSQL's own for its statement_timeout.
bool TimeoutState(const QString& state, const QString& message)
{
    if (state == QLatin1String("HYT00") || state == QLatin1String("HYT01"))
        return true;
    return state == QLatin1String("57014") && message.contains(QLatin1String("statement timeout"));
}

// The driver's messages for a handle, one after the other, and whether one tells of a dropped
// connection or of the statement's time-out; `records` receives them with their codes.
QString Diagnostics(SQLSMALLINT type, SQLHANDLE handle, bool* lost = nullptr, bool* timedOut = nullptr,
                    QList<TOdbcDiagnostic>* records = nullptr)
{
    QStringList texts;
    for (SQLSMALLINT i = 1;; ++i) {
        SQLWCHAR state[SQL_SQLSTATE_SIZE + 1] = {};
        SQLWCHAR message[SQL_MAX_MESSAGE_LENGTH + 1] = {};
        SQLINTEGER native = 0;
        SQLSMALLINT length = 0;
        const SQLRETURN r = SQLGetDiagRecW(type, handle, i, state, &native, message, SQL_MAX_MESSAGE_LENGTH, &length);
        if (!SQL_SUCCEEDED(r))
            break;
        texts << FromWide(message, std::clamp<qsizetype>(length, 0, SQL_MAX_MESSAGE_LENGTH)).trimmed();
        const QString code = FromWide(state, SQL_SQLSTATE_SIZE);
        if (lost && OdbcLostConnection(code, texts.last()))
            *lost = true;
        if (timedOut && TimeoutState(code, texts.last()))
            *timedOut = true;
        if (records)
            records->append({code, int(native), texts.last()});
    }
    texts.removeAll(QString());
    return texts.isEmpty() ? QStringLiteral("Błąd sterownika ODBC") : texts.join(u' ');
}

// Throws the driver's failure, told apart by its codes; a statement that ran past its time-out
// (`timeoutSeconds`, the one it was given) as ECommandTimeout.
[[noreturn]] void Fail(SQLSMALLINT type, SQLHANDLE handle, int timeoutSeconds = 0)
{
    bool lost = false, timedOut = false;
    QList<TOdbcDiagnostic> records;
    const QString message = Diagnostics(type, handle, &lost, &timedOut, &records);
    if (lost)
        throw EConnectionLost(TDbFailure::NoConnection, message);
    if (timedOut)
        throw ECommandTimeout(timeoutSeconds, message);
    throw EDatabaseError(ClassifyOdbc(records), message);
}

void Check(SQLRETURN r, SQLHSTMT stmt)
{
    if (!SQL_SUCCEEDED(r))
        Fail(SQL_HANDLE_STMT, stmt);
}

// How QODBC reads a column of a type, and what a value becomes.
enum class Kind : quint8 { Int, UInt, BigInt, UBigInt, Double, Date, Time, DateTime, Text, Binary };

Kind KindOf(SQLSMALLINT sqlType, bool isSigned)
{
    switch (sqlType) {
    case SQL_DECIMAL:
    case SQL_NUMERIC:
    case SQL_FLOAT:
    case SQL_REAL:
    case SQL_DOUBLE: return Kind::Double;
    case SQL_SMALLINT:
    case SQL_INTEGER:
    case SQL_BIT: return isSigned ? Kind::Int : Kind::UInt;
    case SQL_TINYINT: return Kind::UInt;
    case SQL_BIGINT: return isSigned ? Kind::BigInt : Kind::UBigInt;
    case SQL_DATE:
    case SQL_TYPE_DATE: return Kind::Date;
    case kSqlSsTime2:
    case SQL_TIME:
    case SQL_TYPE_TIME: return Kind::Time;
    case SQL_TIMESTAMP:
    case SQL_TYPE_TIMESTAMP: return Kind::DateTime;
    case SQL_WCHAR:
    case SQL_WVARCHAR:
    case SQL_WLONGVARCHAR:
    case SQL_CHAR:
    case SQL_VARCHAR:
    case SQL_GUID:
    case SQL_LONGVARCHAR: return Kind::Text;
    default: return Kind::Binary;
    }
}

// The null a column of that kind gives.
QVariant NullOf(Kind kind)
{
    switch (kind) {
    case Kind::Int:
    case Kind::UInt: return QVariant(QMetaType::fromType<int>());
    case Kind::BigInt:
    case Kind::UBigInt: return QVariant(QMetaType::fromType<qlonglong>());
    case Kind::Double: return QVariant(QMetaType::fromType<double>());
    case Kind::Date: return QVariant(QMetaType::fromType<QDate>());
    case Kind::Time: return QVariant(QMetaType::fromType<QTime>());
    case Kind::DateTime: return QVariant(QMetaType::fromType<QDateTime>());
    case Kind::Binary: return QVariant(QMetaType::fromType<QByteArray>());
    case Kind::Text: break;
    }
    return {};
}

// A text without the terminating zero some drivers put into the value itself.
QString WithoutTrailingZero(QString text)
{
    if (!text.isEmpty() && text.back() == QChar(0))
        text.chop(1);
    return text;
}

// One column of the result and the buffer it is read into.
struct Column {
    Kind kind = Kind::Text;
    SQLSMALLINT cType = SQL_C_CHAR;
    qsizetype cell = 0; // bytes per row in `data`
    bool variable = false;
    bool bound = false;
    std::vector<char> data;
    std::vector<SQLLEN> lengths;
};

qsizetype FixedSize(Kind kind)
{
    switch (kind) {
    case Kind::Int:
    case Kind::UInt: return sizeof(SQLINTEGER);
    case Kind::BigInt:
    case Kind::UBigInt: return sizeof(SQLBIGINT);
    case Kind::Double: return sizeof(SQLDOUBLE);
    case Kind::Date: return sizeof(DATE_STRUCT);
    case Kind::Time: return sizeof(TIME_STRUCT);
    case Kind::DateTime: return sizeof(TIMESTAMP_STRUCT);
    case Kind::Text:
    case Kind::Binary: break;
    }
    return 0;
}

SQLSMALLINT CTypeOf(Kind kind, bool unicode)
{
    switch (kind) {
    case Kind::Int: return SQL_C_SLONG;
    case Kind::UInt: return SQL_C_ULONG;
    case Kind::BigInt: return SQL_C_SBIGINT;
    case Kind::UBigInt: return SQL_C_UBIGINT;
    case Kind::Double: return SQL_C_DOUBLE;
    case Kind::Date: return SQL_C_DATE;
    case Kind::Time: return SQL_C_TIME;
    case Kind::DateTime: return SQL_C_TIMESTAMP;
    case Kind::Text: return unicode ? SQL_C_WCHAR : SQL_C_CHAR;
    case Kind::Binary: return SQL_C_BINARY;
    }
    return SQL_C_CHAR;
}

template <class T>
T CellAs(const char* cell)
{
    T value;
    std::memcpy(&value, cell, sizeof value);
    return value;
}

QDate DateOf(const DATE_STRUCT& d)
{
    return QDate(d.year, d.month, d.day);
}

QTime TimeOf(const TIME_STRUCT& t)
{
    return QTime(t.hour, t.minute, t.second);
}

QDateTime DateTimeOf(const TIMESTAMP_STRUCT& t)
{
    return QDateTime(QDate(t.year, t.month, t.day), QTime(t.hour, t.minute, t.second, int(t.fraction / 1000000)));
}

// A fixed-size value from its cell.
QVariant FixedValue(Kind kind, const char* cell)
{
    switch (kind) {
    case Kind::Int: return int(CellAs<SQLINTEGER>(cell));
    case Kind::UInt: return uint(CellAs<SQLUINTEGER>(cell));
    case Kind::BigInt: return qint64(CellAs<SQLBIGINT>(cell));
    case Kind::UBigInt: return quint64(CellAs<SQLUBIGINT>(cell));
    case Kind::Double: return double(CellAs<SQLDOUBLE>(cell));
    case Kind::Date: return DateOf(CellAs<DATE_STRUCT>(cell));
    case Kind::Time: return TimeOf(CellAs<TIME_STRUCT>(cell));
    case Kind::DateTime: return DateTimeOf(CellAs<TIMESTAMP_STRUCT>(cell));
    case Kind::Text:
    case Kind::Binary: break;
    }
    return {};
}

// A statement handle freed with its owner.
struct Statement {
    SQLHSTMT handle = SQL_NULL_HSTMT;
    explicit Statement(SQLHDBC dbc)
    {
        if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, dbc, &handle))) {
            handle = SQL_NULL_HSTMT;
            Fail(SQL_HANDLE_DBC, dbc);
        }
    }
    ~Statement()
    {
        if (handle != SQL_NULL_HSTMT)
            SQLFreeHandle(SQL_HANDLE_STMT, handle);
    }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
};

// QODBC reads texts as UTF-16 when the driver says it converts to wide characters, or when a
// test value comes back right that way.
bool ReadsWideTexts(SQLHDBC dbc)
{
    const std::pair<SQLUSMALLINT, SQLUINTEGER> conversions[] = {
        {SQL_CONVERT_CHAR, SQL_CVT_WCHAR},
        {SQL_CONVERT_VARCHAR, SQL_CVT_WVARCHAR},
        {SQL_CONVERT_LONGVARCHAR, SQL_CVT_WLONGVARCHAR},
    };
    for (const auto& [info, flag] : conversions) {
        SQLUINTEGER value = 0;
        if (SQL_SUCCEEDED(SQLGetInfo(dbc, info, &value, sizeof value, nullptr)) && (value & flag))
            return true;
    }
    try {
        Statement stmt(dbc);
        SQLRETURN r = SQL_ERROR;
        for (const char16_t* probe : {u"select 'test'", u"values('test')", u"select 'test' from dual"}) {
            std::u16string text(probe);
            r = SQLExecDirectW(stmt.handle, reinterpret_cast<SQLWCHAR*>(text.data()), SQLINTEGER(text.size()));
            if (r == SQL_SUCCESS)
                break;
        }
        if (r != SQL_SUCCESS || SQLFetch(stmt.handle) != SQL_SUCCESS)
            return false;
        SQLWCHAR buffer[10] = {};
        return SQLGetData(stmt.handle, 1, SQL_C_WCHAR, buffer, sizeof buffer, nullptr) == SQL_SUCCESS
               && WithoutTrailingZero(FromWide(buffer, 4)) == QLatin1String("test");
    } catch (const EDatabaseError&) {
        return false;
    }
}

// The server's id of a MariaDB connection; 0 when it cannot be read.
qint64 ServerConnectionId(SQLHDBC dbc)
{
    try {
        Statement stmt(dbc);
        SQLBIGINT id = 0;
        std::u16string text(u"select connection_id()");
        if (SQL_SUCCEEDED(
                SQLExecDirectW(stmt.handle, reinterpret_cast<SQLWCHAR*>(text.data()), SQLINTEGER(text.size())))
            && SQL_SUCCEEDED(SQLFetch(stmt.handle))
            && SQL_SUCCEEDED(SQLGetData(stmt.handle, 1, SQL_C_SBIGINT, &id, sizeof id, nullptr)))
            return qint64(id);
    } catch (const EDatabaseError&) {
    }
    return 0;
}

// Stops the statement running on a MariaDB connection: KILL QUERY over a connection of its own,
// opened as the data set's was, that gives up after a few seconds when the server does not answer.
void KillQuery(const TOdbcConnectionInfo& connection)
{
    static std::atomic<int> counter{0};
    const QString name = QStringLiteral("tolvidar-kill-%1").arg(++counter);
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QODBC"), name);
        db.setDatabaseName(connection.openName);
        db.setUserName(connection.openUser);
        db.setPassword(connection.openPassword);
        db.setConnectOptions(QStringLiteral("SQL_ATTR_LOGIN_TIMEOUT=3"));
        if (db.open()) {
            QSqlQuery kill(db);
            if (!kill.exec(QStringLiteral("KILL QUERY %1").arg(connection.serverConnectionId)))
                qCWarning(lcPlatform) << "KILL QUERY failed:" << kill.lastError().databaseText();
            db.close();
        } else {
            qCWarning(lcPlatform) << "no connection to stop a statement with:" << db.lastError().databaseText();
        }
    }
    QSqlDatabase::removeDatabase(name);
}

int TimestampColumnSize(SQLHDBC dbc)
{
    try {
        Statement stmt(dbc);
        SQLINTEGER size = 0;
        if (SQL_SUCCEEDED(SQLGetTypeInfo(stmt.handle, SQL_TIMESTAMP)) && SQL_SUCCEEDED(SQLFetch(stmt.handle))
            && SQLGetData(stmt.handle, 3, SQL_C_SLONG, &size, sizeof size, nullptr) == SQL_SUCCESS)
            return int(size);
    } catch (const EDatabaseError&) {
    }
    return 19;
}

} // namespace

std::shared_ptr<const TOdbcConnectionInfo> TOdbcConnectionInfo::Read(const QSqlDatabase& db)
{
    const QVariant handle = db.driver() ? db.driver()->handle() : QVariant();
    if (!db.isOpen() || handle.typeId() != QMetaType::VoidStar || !handle.value<void*>())
        throw EDatabaseError(QStringLiteral("Połączenie nie jest połączeniem ODBC."));
    auto info = std::make_shared<TOdbcConnectionInfo>();
    info->dbc = handle.value<void*>();
    const SQLHDBC dbc = info->dbc;
    info->unicode = ReadsWideTexts(dbc);
    SQLUINTEGER extensions = 0;
    SQLGetInfo(dbc, SQL_GETDATA_EXTENSIONS, &extensions, sizeof extensions, nullptr);
    info->getDataBound = extensions & SQL_GD_BOUND;
    SQLUSMALLINT setPos = SQL_FALSE;
    SQLGetFunctions(dbc, SQL_API_SQLSETPOS, &setPos);
    info->timestampPrecision = TimestampColumnSize(dbc);
    const auto text = [dbc](SQLUSMALLINT item) {
        SQLWCHAR name[256] = {};
        SQLSMALLINT length = 0;
        if (!SQL_SUCCEEDED(SQLGetInfoW(dbc, item, name, sizeof name - sizeof(SQLWCHAR), &length)))
            return QString();
        return FromWide(name, std::clamp<qsizetype>(length / qsizetype(sizeof(SQLWCHAR)), 0, 255));
    };
    info->driverName = text(SQL_DRIVER_NAME);
    info->dbmsName = text(SQL_DBMS_NAME);
    // The MariaDB driver claims SQLGetData on any row of a block, but after SQLSetPos it still reads
    // the block's last row: a long text of one row would show another's.
    const bool mariaDb = info->driverName.contains(QLatin1String("maodbc"), Qt::CaseInsensitive);
    const bool setPosReads = !mariaDb;
    info->wideCutFails = mariaDb && info->unicode;
    if (mariaDb) {
        info->serverConnectionId = ServerConnectionId(dbc);
        info->openName = db.databaseName();
        info->openUser = db.userName();
        info->openPassword = db.password();
    }
    // The SQLite driver converts the whole of a text to UTF-16 at every read of a piece of it (a text
    // of a few hundred million characters takes gigabytes and then breaks the driver): its results
    // are read as the UTF-8 it keeps, which it hands over piece by piece.
    info->resultsAsUtf8 = info->dbmsName.compare(QLatin1String("SQLite"), Qt::CaseInsensitive) == 0;
    info->positionInBlock = info->getDataBound && (extensions & SQL_GD_BLOCK) && setPos == SQL_TRUE && setPosReads;
    return info;
}

struct TOdbcCursor::Impl {
    std::shared_ptr<const TOdbcConnectionInfo> connection;
    std::unique_ptr<Statement> stmt;
    // Held while the statement handle changes, and by Cancel from another thread.
    std::mutex handleLock;
    int timeout = 0;
    std::set<int> cut; // columns whose values were cut
    QString sql;
    bool described = false;
    bool open = false;
    bool done = false;
    std::vector<TColumn> columns;
    std::vector<Column> buffers;
    int blockRows = 1;
    SQLULEN fetched = 0;
    SQLULEN position = 0;
    std::vector<SQLUSMALLINT> rowStatus;
    // Parameter values as the driver reads them, kept until the statement runs again.
    std::vector<QByteArray> parameterData;
    std::vector<SQLLEN> parameterLengths;
    std::vector<char> piece; // pieces of long values

    SQLHSTMT Handle() const { return stmt->handle; }
    void BindParameters(const QVariantList& values);
    void Describe();
    void PlanBuffers();
    QVariant ReadWhole(int column, SQLLEN known);
    QVariant CellValue(int column);
};

TOdbcCursor::TOdbcCursor(std::shared_ptr<const TOdbcConnectionInfo> connection) : d(std::make_unique<Impl>())
{
    d->connection = std::move(connection);
}

TOdbcCursor::~TOdbcCursor() = default;

void TOdbcCursor::Prepare(const QString& sql)
{
    {
        auto next = std::make_unique<Statement>(SQLHDBC(d->connection->dbc));
        const std::lock_guard guard(d->handleLock);
        d->stmt = std::move(next);
    }
    d->sql = sql;
    d->described = d->open = false;
    SQLSetStmtAttr(d->Handle(), SQL_ATTR_CURSOR_TYPE, reinterpret_cast<SQLPOINTER>(SQL_CURSOR_FORWARD_ONLY),
                   SQL_IS_UINTEGER);
    std::u16string text = ToWide(sql);
    Check(SQLPrepareW(d->Handle(), reinterpret_cast<SQLWCHAR*>(text.data()), SQLINTEGER(text.size())), d->Handle());
}

void TOdbcCursor::SetTimeout(int seconds)
{
    d->timeout = std::max(0, seconds);
    SQLSetStmtAttr(d->Handle(), SQL_ATTR_QUERY_TIMEOUT, reinterpret_cast<SQLPOINTER>(SQLULEN(std::max(0, seconds))),
                   SQL_IS_UINTEGER);
}

void TOdbcCursor::Impl::BindParameters(const QVariantList& values)
{
    const SQLHSTMT h = Handle();
    SQLFreeStmt(h, SQL_RESET_PARAMS);
    parameterData.assign(size_t(values.size()), QByteArray());
    parameterLengths.assign(size_t(values.size()), 0);
    for (qsizetype i = 0; i < values.size(); ++i) {
        const QVariant& value = values.at(i);
        QByteArray& data = parameterData[size_t(i)];
        SQLLEN& length = parameterLengths[size_t(i)];
        const bool null = !value.isValid() || value.isNull();
        length = null ? SQL_NULL_DATA : 0;
        SQLSMALLINT cType = SQL_C_BINARY, sqlType = SQL_VARBINARY, digits = 0;
        SQLULEN columnSize = 0;
        const auto store = [&](const auto& v) { data = QByteArray(reinterpret_cast<const char*>(&v), sizeof v); };
        switch (value.typeId()) {
        case QMetaType::Int:
        case QMetaType::Short:
            store(SQLINTEGER(value.toInt()));
            cType = SQL_C_SLONG;
            sqlType = SQL_INTEGER;
            break;
        case QMetaType::UInt:
        case QMetaType::UShort:
            store(SQLUINTEGER(value.toUInt()));
            cType = SQL_C_ULONG;
            sqlType = SQL_NUMERIC;
            columnSize = 15;
            break;
        case QMetaType::LongLong:
            store(SQLBIGINT(value.toLongLong()));
            cType = SQL_C_SBIGINT;
            sqlType = SQL_BIGINT;
            break;
        case QMetaType::ULongLong:
            store(SQLUBIGINT(value.toULongLong()));
            cType = SQL_C_UBIGINT;
            sqlType = SQL_BIGINT;
            break;
        case QMetaType::Double:
        case QMetaType::Float:
            store(SQLDOUBLE(value.toDouble()));
            cType = SQL_C_DOUBLE;
            sqlType = SQL_DOUBLE;
            break;
        case QMetaType::Bool:
            store(SQLCHAR(value.toBool() ? 1 : 0));
            cType = SQL_C_BIT;
            sqlType = SQL_BIT;
            break;
        case QMetaType::QDate: {
            const QDate v = value.toDate();
            store(DATE_STRUCT{SQLSMALLINT(v.year()), SQLUSMALLINT(v.month()), SQLUSMALLINT(v.day())});
            cType = SQL_C_DATE;
            sqlType = SQL_DATE;
            break;
        }
        case QMetaType::QTime: {
            const QTime v = value.toTime();
            store(TIME_STRUCT{SQLUSMALLINT(v.hour()), SQLUSMALLINT(v.minute()), SQLUSMALLINT(v.second())});
            cType = SQL_C_TIME;
            sqlType = SQL_TIME;
            break;
        }
        case QMetaType::QDateTime: {
            const QDateTime v = value.toDateTime();
            // Fractions of a second as far as the driver's timestamps hold them.
            const int precision = connection->timestampPrecision - 20;
            SQLUINTEGER fraction = 0;
            if (precision > 0) {
                SQLUINTEGER keep = 1;
                for (int k = std::min(9, precision); k < 9; ++k)
                    keep *= 10;
                fraction = SQLUINTEGER(v.time().msec()) * 1000000 / keep * keep;
            }
            store(TIMESTAMP_STRUCT{SQLSMALLINT(v.date().year()), SQLUSMALLINT(v.date().month()),
                                   SQLUSMALLINT(v.date().day()), SQLUSMALLINT(v.time().hour()),
                                   SQLUSMALLINT(v.time().minute()), SQLUSMALLINT(v.time().second()), fraction});
            cType = SQL_C_TIMESTAMP;
            sqlType = SQL_TIMESTAMP;
            columnSize = SQLULEN(connection->timestampPrecision);
            digits = SQLSMALLINT(std::max(0, precision));
            break;
        }
        case QMetaType::QByteArray:
            data = value.toByteArray();
            cType = SQL_C_BINARY;
            sqlType = SQL_LONGVARBINARY;
            columnSize = SQLULEN(data.size());
            if (!null)
                length = data.size();
            break;
        default:
            if (!value.isValid()) {
                columnSize = 1; // a null of no type
                break;
            }
            if (connection->unicode) {
                const QString text = value.toString();
                data = QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
                cType = SQL_C_WCHAR;
                sqlType = data.size() > 254 ? SQL_WLONGVARCHAR : SQL_WVARCHAR;
            } else {
                data = value.toString().toUtf8();
                cType = SQL_C_CHAR;
                sqlType = data.size() > 254 ? SQL_LONGVARCHAR : SQL_VARCHAR;
            }
            columnSize = SQLULEN(data.size());
            if (!null)
                length = data.size();
            break;
        }
        // An empty value still needs a buffer the driver can point at.
        if (data.isNull())
            data = QByteArray("", 0);
        Check(SQLBindParameter(h, SQLUSMALLINT(i + 1), SQL_PARAM_INPUT, cType, sqlType, columnSize, digits, data.data(),
                               SQLLEN(data.size()), &length),
              h);
    }
}

void TOdbcCursor::Impl::Describe()
{
    const SQLHSTMT h = Handle();
    SQLSMALLINT count = 0;
    Check(SQLNumResultCols(h, &count), h);
    columns.assign(size_t(std::max<SQLSMALLINT>(0, count)), TColumn());
    buffers.assign(columns.size(), Column());
    for (SQLSMALLINT i = 0; i < count; ++i) {
        SQLWCHAR name[256] = {};
        SQLSMALLINT nameLength = 0, type = 0, scale = 0, nullable = 0;
        SQLULEN size = 0;
        Check(SQLDescribeColW(h, SQLUSMALLINT(i + 1), name, 255, &nameLength, &type, &size, &scale, &nullable), h);
        SQLLEN isUnsigned = SQL_FALSE;
        SQLColAttributeW(h, SQLUSMALLINT(i + 1), SQL_DESC_UNSIGNED, nullptr, 0, nullptr, &isUnsigned);
        TColumn& c = columns[size_t(i)];
        c.name = FromWide(name, std::clamp<qsizetype>(nameLength, 0, 255));
        c.sqlType = type;
        c.size = size == 0 ? -1 : int(std::min<SQLULEN>(size, INT_MAX));
        c.scale = scale == 0 ? -1 : int(scale);
        buffers[size_t(i)].kind = KindOf(type, isUnsigned == SQL_FALSE);
    }
    described = true;
    PlanBuffers();
}

void TOdbcCursor::Impl::PlanBuffers()
{
    const SQLHSTMT h = Handle();
    const bool unicode = connection->unicode && !connection->resultsAsUtf8;
    // Without SQLGetData on bound columns a long value cannot be read again: texts and
    // binaries are read cell by cell then, and so is every column after the first of them; so are
    // long texts where a bound buffer may not cut them.
    bool unboundFromHere = false;
    bool anyVariable = false, anyUnbound = false;
    qsizetype rowBytes = 0;
    for (size_t i = 0; i < buffers.size(); ++i) {
        Column& b = buffers[i];
        b.cType = CTypeOf(b.kind, unicode);
        b.variable = b.kind == Kind::Text || b.kind == Kind::Binary;
        const bool longText = b.kind == Kind::Text && (columns[i].size <= 0 || columns[i].size > kMaxCell);
        if (b.variable && (!connection->getDataBound || (longText && connection->wideCutFails)))
            unboundFromHere = true;
        b.bound = !unboundFromHere;
        if (b.variable) {
            const int size = columns[i].size;
            qsizetype units = size > 0 && size <= kMaxCell ? size : kDefaultCell;
            if (b.kind == Kind::Text)
                b.cell = unicode ? (units + 1) * qsizetype(sizeof(SQLWCHAR)) : units * 3 + 1;
            else
                b.cell = units;
        } else {
            b.cell = FixedSize(b.kind);
        }
        anyVariable = anyVariable || (b.variable && b.bound);
        anyUnbound = anyUnbound || !b.bound;
        if (b.bound)
            rowBytes += b.cell + qsizetype(sizeof(SQLLEN));
    }
    // Several rows per call where nothing of a block is lost: no long value can come, or the
    // driver reads one of any row again.
    blockRows = 1;
    if (!anyUnbound && (!anyVariable || connection->positionInBlock))
        blockRows = int(std::clamp<qsizetype>(kBlockBytes / std::max<qsizetype>(1, rowBytes), 1, kMaxBlockRows));
    if (blockRows > 1) {
        const bool set = SQL_SUCCEEDED(SQLSetStmtAttr(h, SQL_ATTR_ROW_BIND_TYPE,
                                                      reinterpret_cast<SQLPOINTER>(SQL_BIND_BY_COLUMN), 0))
                         && SQL_SUCCEEDED(SQLSetStmtAttr(h, SQL_ATTR_ROW_ARRAY_SIZE,
                                                         reinterpret_cast<SQLPOINTER>(SQLULEN(blockRows)), 0));
        SQLULEN actual = 1;
        if (set && SQL_SUCCEEDED(SQLGetStmtAttr(h, SQL_ATTR_ROW_ARRAY_SIZE, &actual, 0, nullptr)))
            blockRows = int(std::clamp<SQLULEN>(actual, 1, SQLULEN(blockRows)));
        else
            blockRows = 1;
        if (blockRows == 1)
            SQLSetStmtAttr(h, SQL_ATTR_ROW_ARRAY_SIZE, reinterpret_cast<SQLPOINTER>(SQLULEN(1)), 0);
    }
    rowStatus.assign(size_t(blockRows), SQL_ROW_SUCCESS);
    SQLSetStmtAttr(h, SQL_ATTR_ROWS_FETCHED_PTR, &fetched, 0);
    SQLSetStmtAttr(h, SQL_ATTR_ROW_STATUS_PTR, rowStatus.data(), 0);
    for (size_t i = 0; i < buffers.size(); ++i) {
        Column& b = buffers[i];
        if (!b.bound)
            continue;
        b.data.assign(size_t(b.cell * blockRows), 0);
        b.lengths.assign(size_t(blockRows), 0);
        Check(SQLBindCol(h, SQLUSMALLINT(i + 1), b.cType, b.data.data(), SQLLEN(b.cell), b.lengths.data()), h);
    }
}

void TOdbcCursor::Execute(const QVariantList& values)
{
    if ((d->open && !d->done) || !d->stmt) {
        // A result left before its end is not run again on the same statement: the SQLite
        // driver, stepping through rows, then skips the first row of the new result.
        Prepare(d->sql);
        SetTimeout(d->timeout);
    }
    const SQLHSTMT h = d->Handle();
    if (d->open)
        SQLFreeStmt(h, SQL_CLOSE);
    d->open = false;
    d->BindParameters(values);
    SQLRETURN r = SQL_ERROR;
    {
        const TReadOnlyStatement readOnly(d->connection); // the statement's own read-only transaction
        r = SQLExecute(h);
    }
    if (!SQL_SUCCEEDED(r) && r != SQL_NO_DATA)
        Fail(SQL_HANDLE_STMT, h, d->timeout);
    d->open = true;
    d->done = false;
    d->fetched = d->position = 0;
    if (!d->described)
        d->Describe();
}

const std::vector<TOdbcCursor::TColumn>& TOdbcCursor::Columns() const
{
    return d->columns;
}

int TOdbcCursor::BlockRows() const
{
    return d->blockRows;
}

void TOdbcCursor::Cancel()
{
    if (d->connection->sqlite) {
        sqlite3_interrupt(static_cast<sqlite3*>(d->connection->sqlite));
        return;
    }
    if (d->connection->serverConnectionId > 0) {
        KillQuery(*d->connection);
        return;
    }
    const std::lock_guard guard(d->handleLock);
    if (d->stmt)
        SQLCancel(d->Handle());
}

std::vector<int> TOdbcCursor::TakeCutColumns()
{
    std::vector<int> columns(d->cut.begin(), d->cut.end());
    d->cut.clear();
    return columns;
}

void TOdbcCursor::Close()
{
    if (d->stmt && d->open && !d->done) {
        // A result left before its end ends only with its statement: the SQLite driver keeps it
        // stepped, and the database's lock with it, through SQL_CLOSE. Execute prepares it again.
        std::unique_ptr<Statement> left;
        const std::lock_guard guard(d->handleLock);
        left = std::move(d->stmt);
    } else if (d->stmt && d->open) {
        SQLFreeStmt(d->Handle(), SQL_CLOSE);
    }
    d->open = false;
}

QVariant TOdbcCursor::Impl::ReadWhole(int column, SQLLEN known)
{
    const Column& b = buffers[size_t(column)];
    const SQLHSTMT h = Handle();
    const bool wide = b.cType == SQL_C_WCHAR;
    const bool text = b.kind == Kind::Text;
    const qsizetype terminator = text ? (wide ? 2 : 1) : 0;
    // A text is read no further than one character past its cut (UTF-16 units, or up to four
    // bytes a character as UTF-8); the rest of a longer value never comes over.
    const qsizetype limit = text ? (kMaxTextLength + 1) * (wide ? 2 : 4) : -1;
    // A value of known length comes in one piece: the MariaDB driver, converting a text piece by
    // piece, fails on a piece that starts inside a character.
    qsizetype size = known > 0 ? qsizetype(known) + terminator : 4096;
    if (limit > 0)
        size = std::min(size, limit + terminator);
    if (qsizetype(piece.size()) < size)
        piece.resize(size_t(size));
    QByteArray bytes;
    bool longer = false;
    for (;;) {
        SQLLEN length = 0;
        const SQLRETURN r = SQLGetData(h, SQLUSMALLINT(column + 1), b.cType, piece.data(), SQLLEN(piece.size()),
                                       &length);
        if (r == SQL_NO_DATA)
            break;
        if (!SQL_SUCCEEDED(r))
            Fail(SQL_HANDLE_STMT, h);
        if (length == SQL_NULL_DATA)
            return NullOf(b.kind);
        const qsizetype room = qsizetype(piece.size()) - terminator;
        if (length == SQL_NO_TOTAL || length > room) {
            // A piece of a longer value: the buffer is full; the next piece fits what is left.
            qsizetype full = room;
            if (wide)
                full -= full % 2;
            bytes.append(piece.data(), full);
            if (limit > 0 && bytes.size() >= limit) {
                longer = true;
                break;
            }
            qsizetype next = length != SQL_NO_TOTAL ? qsizetype(length) - full + terminator + 2
                                                    : std::min<qsizetype>(qsizetype(piece.size()) * 2, 1 << 22);
            if (limit > 0)
                next = std::min(next, limit - bytes.size() + terminator);
            piece.resize(size_t(std::max<qsizetype>(qsizetype(piece.size()), next)));
            continue;
        }
        bytes.append(piece.data(), length);
        break;
    }
    if (b.kind == Kind::Binary)
        return bytes;
    QString value = wide ? QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData()), bytes.size() / 2)
                         : QString::fromUtf8(bytes);
    value = WithoutTrailingZero(std::move(value));
    if (longer || value.size() > kMaxTextLength) {
        cut.insert(column);
        return CutText(std::move(value));
    }
    return value;
}

QVariant TOdbcCursor::Impl::CellValue(int column)
{
    const Column& b = buffers[size_t(column)];
    if (!b.bound) {
        if (!b.variable) {
            // A fixed-size value after an unbound column, read into its own cell.
            char cell[sizeof(TIMESTAMP_STRUCT) + 8] = {};
            SQLLEN length = 0;
            const SQLRETURN r = SQLGetData(Handle(), SQLUSMALLINT(column + 1), b.cType, cell, SQLLEN(sizeof cell),
                                           &length);
            if (!SQL_SUCCEEDED(r))
                Fail(SQL_HANDLE_STMT, Handle());
            return length == SQL_NULL_DATA ? NullOf(b.kind) : FixedValue(b.kind, cell);
        }
        return ReadWhole(column, SQL_NO_TOTAL);
    }
    const SQLLEN length = b.lengths[position];
    if (length == SQL_NULL_DATA)
        return NullOf(b.kind);
    const char* cell = b.data.data() + b.cell * qsizetype(position);
    if (!b.variable)
        return FixedValue(b.kind, cell);
    const qsizetype room = b.kind == Kind::Text ? b.cell - (b.cType == SQL_C_WCHAR ? 2 : 1) : b.cell;
    if (length == SQL_NO_TOTAL || length > room) {
        // Longer than its cell: read again whole, from the row it belongs to.
        if (blockRows > 1
            && !SQL_SUCCEEDED(SQLSetPos(Handle(), SQLSETPOSIROW(position + 1), SQL_POSITION, SQL_LOCK_NO_CHANGE)))
            Fail(SQL_HANDLE_STMT, Handle());
        return ReadWhole(column, length);
    }
    if (b.kind == Kind::Binary)
        return QByteArray(cell, length);
    if (b.cType == SQL_C_WCHAR)
        return WithoutTrailingZero(
            QString::fromUtf16(reinterpret_cast<const char16_t*>(cell), length / qsizetype(sizeof(SQLWCHAR))));
    return WithoutTrailingZero(QString::fromUtf8(cell, length));
}

bool TOdbcCursor::Next(QList<QVariant>& row)
{
    if (!d->open || d->done || d->columns.empty())
        return false;
    if (d->position + 1 < d->fetched) {
        ++d->position;
    } else {
        const SQLHSTMT h = d->Handle();
        d->fetched = 0;
        const SQLRETURN r = d->blockRows > 1 ? SQLFetchScroll(h, SQL_FETCH_NEXT, 0) : SQLFetch(h);
        if (r == SQL_NO_DATA) {
            d->done = true;
            return false;
        }
        if (!SQL_SUCCEEDED(r))
            Fail(SQL_HANDLE_STMT, h, d->timeout);
        if (d->blockRows == 1)
            d->fetched = 1;
        if (d->fetched == 0) {
            d->done = true;
            return false;
        }
        d->position = 0;
    }
    if (d->rowStatus[d->position] == SQL_ROW_ERROR)
        Fail(SQL_HANDLE_STMT, d->Handle());
    const int n = int(d->columns.size());
    if (row.size() != n)
        row.resize(n);
    for (int i = 0; i < n; ++i)
        row[i] = d->CellValue(i);
    return true;
}
