/*
 * Writes an open data set's field list and every row it walks into a byte image, and reads such an
 * image back. The layout is a fixed header and a version byte, then the field count, then each
 * field's name, type name and size. After that come rows, each marked by byte 1 and holding one
 * tagged value per field, and a 0 byte ends them. All numbers are little-endian. Read checks the
 * whole image once and records the offset where each row starts, so ReadRow can decode any row
 * later from the snapshot's own copy of the bytes.
 */
#include "platform/data/DataSnapshot.h"
#include "platform/data/Field.h"
#include <QDateTime>
#include <QtEndian>
#include <climits>
#include <cstring>

namespace {

const char kMagic[] = "TVSNAP";
constexpr qsizetype kMagicSize = 6;
constexpr char kVersion = 1;
// The most fields Read accepts from a header.
constexpr quint32 kMaxFields = 4096;

// The tag byte written before each value; its number comes from its position in this list,
// starting at 0.
enum Kind : char { kNull, kText, kInt, kDouble, kBool, kDate, kTime, kDateTime, kBytes, kKindCount };

template <typename T>
void Put(QByteArray& out, T value)
{
    char buf[sizeof(T)];
    qToLittleEndian(value, buf);
    out.append(buf, sizeof(T));
}

// A 32-bit length comes before the bytes.
void PutBytes(QByteArray& out, const QByteArray& bytes)
{
    Put<quint32>(out, quint32(bytes.size()));
    out.append(bytes);
}

void PutValue(QByteArray& out, const QVariant& v)
{
    // A null is a single tag byte with no type. Reading gives it back the type that its field's
    // type name implies (NullType).
    if (!v.isValid() || v.isNull()) {
        out.append(kNull);
        return;
    }
    switch (v.typeId()) {
    case QMetaType::QString:
        out.append(kText);
        PutBytes(out, v.toString().toUtf8());
        return;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
        out.append(kInt);
        // All integer types are stored as 64-bit signed values.
        Put<qint64>(out, v.toLongLong());
        return;
    case QMetaType::Double:
    case QMetaType::Float: {
        out.append(kDouble);
        const double d = v.toDouble();
        // The double's bit pattern is copied, so the value reads back exactly.
        quint64 bits;
        std::memcpy(&bits, &d, sizeof bits);
        Put<quint64>(out, bits);
        return;
    }
    case QMetaType::Bool:
        out.append(kBool);
        out.append(v.toBool() ? char(1) : char(0));
        return;
    case QMetaType::QDate:
        out.append(kDate);
        // A date is stored as a Julian day and a time as milliseconds since midnight.
        Put<qint64>(out, v.toDate().toJulianDay());
        return;
    case QMetaType::QTime:
        out.append(kTime);
        Put<quint32>(out, quint32(v.toTime().msecsSinceStartOfDay()));
        return;
    case QMetaType::QDateTime: {
        // Only the date and time parts are written, not the time zone or offset; the value read
        // back is built from those two parts alone.
        const QDateTime dt = v.toDateTime();
        out.append(kDateTime);
        Put<qint64>(out, dt.date().toJulianDay());
        Put<quint32>(out, quint32(dt.time().msecsSinceStartOfDay()));
        return;
    }
    case QMetaType::QByteArray:
        out.append(kBytes);
        PutBytes(out, v.toByteArray());
        return;
    default:
        // Any other type is stored as text through its string form.
        out.append(kText);
        PutBytes(out, v.toString().toUtf8());
        return;
    }
}

// The value type a field of that type name holds, for its nulls.
QMetaType NullType(const QString& dataType)
{
    static const std::pair<const char*, QMetaType::Type> types[] = {
        {"String", QMetaType::QString},   {"WideString", QMetaType::QString},  {"Memo", QMetaType::QString},
        {"WideMemo", QMetaType::QString}, {"Guid", QMetaType::QString},        {"SmallInt", QMetaType::Int},
        {"Integer", QMetaType::Int},      {"LargeInt", QMetaType::LongLong},   {"Boolean", QMetaType::Bool},
        {"Float", QMetaType::Double},     {"BCD", QMetaType::Double},          {"FMTBcd", QMetaType::Double},
        {"Date", QMetaType::QDate},       {"Time", QMetaType::QTime},          {"DateTime", QMetaType::QDateTime},
        {"Bytes", QMetaType::QByteArray}, {"VarBytes", QMetaType::QByteArray}, {"Blob", QMetaType::QByteArray},
    };
    for (const auto& [name, type] : types)
        if (dataType == QLatin1String(name))
            return QMetaType(type);
    // An unknown type name gives an invalid QMetaType, and its null reads back as an untyped
    // invalid QVariant.
    return {};
}

// Reads what a snapshot holds, every read checked against the bytes left.
class Reader {
public:
    explicit Reader(const QByteArray& bytes) : FData(bytes.constData()), FSize(bytes.size()) {}

    qsizetype Pos() const { return FPos; }
    void Seek(qsizetype pos) { FPos = pos; }
    bool AtEnd() const { return FPos == FSize; }

    [[noreturn]] void Fail(const QString& what) const
    {
        throw ESnapshotError(QStringLiteral("Uszkodzona kopia danych (bajt %1): %2").arg(FPos).arg(what));
    }
    const char* Take(qsizetype n)
    {
        // The check compares against the bytes left instead of adding n to FPos, so a huge length
        // cannot overflow the sum.
        if (n < 0 || n > FSize - FPos)
            Fail(QStringLiteral("dane urywają się"));
        const char* p = FData + FPos;
        FPos += n;
        return p;
    }
    char Byte() { return *Take(1); }
    template <typename T>
    T Get()
    {
        return qFromLittleEndian<T>(Take(sizeof(T)));
    }
    QByteArray Bytes()
    {
        const quint32 n = Get<quint32>();
        if (qsizetype(n) > FSize - FPos)
            Fail(QStringLiteral("długość %1 przekracza dane").arg(n));
        return QByteArray(Take(qsizetype(n)), qsizetype(n));
    }
    // Passes over one value, checking it; its kind.
    void SkipValue()
    {
        // Read uses this to check every value once: unknown tags, lengths past the end, impossible
        // days and times beyond a day all fail here. Value can then decode without those checks.
        const char kind = Byte();
        switch (kind) {
        case kNull: return;
        case kText:
        // Text lengths are checked against the data, but the UTF-8 itself is not checked.
        case kBytes: Take(qsizetype(Get<quint32>())); return;
        case kInt:
        case kDouble: Take(8); return;
        case kBool: Take(1); return;
        case kDate: CheckDay(Get<qint64>()); return;
        case kTime: CheckTime(Get<quint32>()); return;
        case kDateTime:
            CheckDay(Get<qint64>());
            CheckTime(Get<quint32>());
            return;
        default: Fail(QStringLiteral("nieznany rodzaj wartości %1").arg(int(kind)));
        }
    }
    QVariant Value(const QMetaType& nullType)
    {
        const char kind = Byte();
        switch (kind) {
        case kText: return QString::fromUtf8(Bytes());
        case kBytes: return Bytes();
        case kInt: {
            const qint64 v = Get<qint64>();
            // Integers in int range come back as int and others as qlonglong. So 5 reads as int
            // even from a LargeInt field, while 3000000000 reads as qlonglong.
            return v >= INT_MIN && v <= INT_MAX ? QVariant(int(v)) : QVariant(qlonglong(v));
        }
        case kDouble: {
            const quint64 bits = Get<quint64>();
            double d;
            std::memcpy(&d, &bits, sizeof d);
            return d;
        }
        case kBool: return Byte() != 0;
        case kDate: return QDate::fromJulianDay(Get<qint64>());
        case kTime: return QTime::fromMSecsSinceStartOfDay(int(Get<quint32>()));
        case kDateTime: {
            const QDate date = QDate::fromJulianDay(Get<qint64>());
            return QDateTime(date, QTime::fromMSecsSinceStartOfDay(int(Get<quint32>())));
        }
        // A kNull tag gives a null of the field's type.
        default: return QVariant(nullType);
        }
    }

private:
    void CheckDay(qint64 day) const
    {
        if (!QDate::fromJulianDay(day).isValid())
            Fail(QStringLiteral("nieprawidłowa data"));
    }
    void CheckTime(quint32 ms) const
    {
        if (ms >= 86400000u)
            Fail(QStringLiteral("nieprawidłowa godzina"));
    }

    const char* FData;
    qsizetype FSize;
    qsizetype FPos = 0;
};

} // namespace

QByteArray TDataSnapshot::Write(TDataSet& dataSet, const std::function<void(int)>& onRow)
{
    QByteArray out(kMagic, kMagicSize);
    out.append(kVersion);
    const int fields = dataSet.FieldCount();
    Put<quint32>(out, quint32(fields));
    for (int i = 0; i < fields; ++i) {
        const TField* f = dataSet.Fields(i);
        PutBytes(out, f->FieldName().toUtf8());
        PutBytes(out, f->DataType().toUtf8());
        Put<qint32>(out, qint32(f->Size()));
    }
    // The walk starts at the first row and stops at Eof. Only rows that pass the data set's filter
    // are written, and a closed data set throws in First.
    dataSet.First();
    for (int row = 1; !dataSet.Eof(); dataSet.Next(), ++row) {
        out.append(char(1));
        for (int i = 0; i < fields; ++i)
            PutValue(out, dataSet.FieldValue(i));
        // onRow gets the 1-based count of rows written so far.
        if (onRow)
            onRow(row);
    }
    out.append(char(0));
    // The cursor is put back on the first row, which may run the statement again.
    dataSet.First();
    return out;
}

std::shared_ptr<const TDataSnapshot> TDataSnapshot::Read(const QByteArray& bytes)
{
    auto snapshot = std::make_shared<TDataSnapshot>();
    // The snapshot keeps its own copy of the bytes, and the Reader walks that copy, so the stored
    // row offsets stay valid as long as the snapshot lives.
    snapshot->FBytes = bytes;
    Reader r(snapshot->FBytes);
    if (QByteArray(r.Take(kMagicSize), kMagicSize) != QByteArray(kMagic, kMagicSize))
        r.Fail(QStringLiteral("to nie jest kopia danych"));
    if (const char version = r.Byte(); version != kVersion)
        r.Fail(QStringLiteral("nieznana wersja %1").arg(int(version)));
    const quint32 fields = r.Get<quint32>();
    // The count is checked before the loop, so a damaged count cannot start one pass per claimed
    // field.
    if (fields > kMaxFields)
        r.Fail(QStringLiteral("%1 pól").arg(fields));
    for (quint32 i = 0; i < fields; ++i) {
        TFieldDef def;
        def.Name = QString::fromUtf8(r.Bytes());
        def.DataType = QString::fromUtf8(r.Bytes());
        def.Size = r.Get<qint32>();
        snapshot->FFields.push_back(std::move(def));
    }
    for (;;) {
        const char marker = r.Byte();
        if (marker == 0)
            break;
        if (marker != 1)
            r.Fail(QStringLiteral("oczekiwano wiersza"));
        // The offset recorded is just past the row marker, where the row's first value starts.
        snapshot->FRowStarts.push_back(r.Pos());
        for (quint32 i = 0; i < fields; ++i)
            r.SkipValue();
    }
    // Bytes left after the end marker make the whole image invalid.
    if (!r.AtEnd())
        r.Fail(QStringLiteral("dane po ostatnim wierszu"));
    return snapshot;
}

void TDataSnapshot::ReadRow(int index, QList<QVariant>& values) const
{
    // Each call uses a fresh Reader placed at the row's offset. The index must be below the number
    // of rows read, or at() throws.
    Reader r(FBytes);
    r.Seek(FRowStarts.at(size_t(index)));
    values.resize(qsizetype(FFields.size()));
    for (size_t i = 0; i < FFields.size(); ++i)
        values[qsizetype(i)] = r.Value(NullType(FFields[i].DataType));
}
