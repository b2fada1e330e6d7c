/*
 * Maps column types named by a data-access layer, or read back from the engine's system tables,
 * onto the SQL column definitions a local table is created with. It also converts values into the
 * form that column expects. Each TLocalColumn carries its SQL text, a kind and, for bounded text,
 * a width in characters. LocalColumn and ReadPackageTable produce the columns. FitToRecord then
 * shrinks a column list until one record fits, and LocalValue prepares each value for binding by
 * the column's kind.
 */
#include "reports/package/LocalColumns.h"
#include "reports/package/PackageCodes.h"
#include "reports/package/PackageDatabase.h"
#include "reports/package/TableCopy.h"
#include <QSqlQuery>
#include <algorithm>

namespace olp {

namespace {

// Longest VARCHAR of UTF8 text the engine allows (32765 bytes, four a character).
constexpr int kMaxVarchar = 8191;
// What a record may take (the engine's limit is 65535 bytes, some of them its own).
constexpr int kMaxRecordBytes = 64000;

// Estimates the bytes one column takes in a record. Bounded text counts four bytes per character
// plus two, so VARCHAR(100) counts 402. Width-0 columns of every kind not listed, including
// unbounded text, count 8.
int RecordBytes(const TLocalColumn& c)
{
    if (c.Width > 0)
        return 4 * c.Width + 2;
    switch (c.Kind) {
    case TColumnKind::Boolean: return 1;
    case TColumnKind::Integer:
    case TColumnKind::Date:
    case TColumnKind::Time: return 4;
    default: return 8;
    }
}

} // namespace

// Lengths 1 to 8191 give VARCHAR(n) with Width n. Zero, a negative length or anything longer gives
// unbounded BLOB text with Width 0, which FitToRecord never picks again.
TLocalColumn TextColumn(int characters)
{
    return characters > 0 && characters <= kMaxVarchar
               ? TLocalColumn{QStringLiteral("VARCHAR(%1)").arg(characters), TColumnKind::Text, characters}
               : TLocalColumn{QStringLiteral("BLOB SUB_TYPE TEXT"), TColumnKind::Text, 0};
}

TLocalColumn LocalColumn(const QString& typeName, int size, int scale)
{
    using K = TColumnKind;
    const auto is = [&](const char* name) { return typeName == QLatin1String(name); };
    // Exact names are tested before the contains("String") catch-all, so only other names
    // containing String reach it. Any name matched by nothing becomes VARCHAR(500).
    if (is("String"))
        return TextColumn(size);
    if (is("Integer"))
        return {QStringLiteral("INTEGER"), K::Integer};
    if (is("DateTime"))
        return {QStringLiteral("TIMESTAMP"), K::Timestamp};
    if (is("Date"))
        return {QStringLiteral("DATE"), K::Date};
    if (is("Char")) {
        // A CHAR size outside 1..8191 is clamped into that range, so size 0 gives CHAR(1).
        const int width = qBound(1, size, kMaxVarchar);
        return {QStringLiteral("CHAR(%1)").arg(width), K::Text, width};
    }
    if (is("Float"))
        return {QStringLiteral("DOUBLE PRECISION"), K::Double};
    if (is("Decimal"))
        return {QStringLiteral("DECIMAL(12,2)"), K::Numeric};
    if (is("Time"))
        return {QStringLiteral("TIME"), K::Time};
    if (is("Boolean"))
        return {QStringLiteral("BOOLEAN"), K::Boolean};
    if (is("Memo") || is("WideMemo") || is("FmtMemo"))
        return TextColumn(0);
    if (is("Blob") || is("Bytes") || is("VarBytes") || is("Graphic"))
        return {QStringLiteral("BLOB"), K::Blob};
    if (is("BCD") || is("FMTBcd"))
        return {QStringLiteral("NUMERIC(18,%1)").arg(scale >= 0 && scale <= 18 ? scale : 6), K::Numeric};
    if (typeName.contains(QLatin1String("String")))
        return TextColumn(size);
    if (is("SmallInt"))
        return {QStringLiteral("SMALLINT"), K::Integer};
    if (is("Word"))
        return {QStringLiteral("INTEGER"), K::Integer};
    if (is("LargeInt") || is("AutoInc"))
        return {QStringLiteral("BIGINT"), K::Integer};
    if (is("Currency"))
        return {QStringLiteral("NUMERIC(18,4)"), K::Numeric};
    return TextColumn(500);
}

// Each pass adds up RecordBytes and turns the widest bounded column into unbounded text, taking
// the first on ties. Example: 200 VARCHAR(100) columns count 80400 bytes, and each swap saves 394,
// so 42 columns become BLOB text. The loop stops when nothing bounded is left, even if the sum is
// still too large.
void FitToRecord(std::vector<TLocalColumn>& columns)
{
    for (;;) {
        int bytes = 0;
        for (const TLocalColumn& c : columns)
            bytes += RecordBytes(c);
        const auto widest = std::max_element(
            columns.begin(), columns.end(),
            [](const TLocalColumn& a, const TLocalColumn& b) { return a.Width < b.Width; });
        if (bytes <= kMaxRecordBytes || widest == columns.end() || widest->Width == 0)
            return;
        *widest = TextColumn(0);
    }
}

QVariant LocalValue(const QVariant& v, TColumnKind kind)
{
    // A null value becomes a typed null of the column's type, so the bound parameter still has a
    // type.
    const bool null = !v.isValid() || v.isNull();
    switch (kind) {
    case TColumnKind::Text:
        if (null)
            return QVariant(QMetaType(QMetaType::QString));
        // Byte arrays are decoded as UTF-8, not taken through toString.
        return v.typeId() == QMetaType::QByteArray ? QString::fromUtf8(v.toByteArray()) : v.toString();
    case TColumnKind::Integer: return null ? QVariant(QMetaType(QMetaType::LongLong)) : v;
    case TColumnKind::Double: return null ? QVariant(QMetaType(QMetaType::Double)) : QVariant(v.toDouble());
    case TColumnKind::Numeric:
        // Handed over as decimal text, which the engine converts exactly.
        if (null)
            return QVariant(QMetaType(QMetaType::QString));
        if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float)
            return QString::number(v.toDouble(), 'g', 15);
        return v.toString();
    case TColumnKind::Boolean: return null ? QVariant(QMetaType(QMetaType::Bool)) : QVariant(v.toBool());
    case TColumnKind::Date: return null ? QVariant(QMetaType(QMetaType::QDate)) : QVariant(v.toDate());
    case TColumnKind::Time: return null ? QVariant(QMetaType(QMetaType::QTime)) : QVariant(v.toTime());
    case TColumnKind::Timestamp: return null ? QVariant(QMetaType(QMetaType::QDateTime)) : QVariant(v.toDateTime());
    case TColumnKind::Blob:
        if (null)
            return QVariant(QMetaType(QMetaType::QByteArray));
        return v.typeId() == QMetaType::QString ? v.toString().toUtf8() : v.toByteArray();
    }
    return v;
}

TPackageTable ReadPackageTable(const QSqlDatabase& db, const QString& storedName)
{
    using K = TColumnKind;
    QSqlQuery q(db);
    q.setForwardOnly(true);
    q.prepare(
        QStringLiteral("select trim(rf.rdb$field_name), f.rdb$field_type, coalesce(f.rdb$field_sub_type, 0), "
                       "coalesce(f.rdb$character_length, f.rdb$field_length), coalesce(f.rdb$field_precision, 0), "
                       "coalesce(f.rdb$field_scale, 0) from rdb$relation_fields rf join rdb$fields f on "
                       "f.rdb$field_name = rf.rdb$field_source where rf.rdb$relation_name = ? order by "
                       "rf.rdb$field_position"));
    q.bindValue(0, storedName);
    if (!q.exec())
        throw EPackageError(pcDataSetUpdateError, SqlErrorText(q.lastError()));
    TPackageTable table;
    while (q.next()) {
        const QString name = q.value(0).toString();
        const int type = q.value(1).toInt(), subType = q.value(2).toInt(), length = q.value(3).toInt();
        // The system table stores the scale as a negative number, and negating it gives the digits
        // after the point: a stored -2 becomes 2.
        const int precision = q.value(4).toInt(), scale = -q.value(5).toInt();
        TLocalColumn column;
        // A positive scale, or sub-type 1 or 2, marks an integer column that holds an exact
        // number, rebuilt below.
        const bool exact = scale > 0 || subType == 1 || subType == 2;
        // Maps the system table's type code to the column this code creates. Any other code throws
        // an error naming the table and column.
        switch (type) {
        case 7: column = {QStringLiteral("SMALLINT"), K::Integer}; break;
        case 8: column = {QStringLiteral("INTEGER"), K::Integer}; break;
        case 16: column = {QStringLiteral("BIGINT"), K::Integer}; break;
        case 10: column = {QStringLiteral("FLOAT"), K::Double}; break;
        case 27: column = {QStringLiteral("DOUBLE PRECISION"), K::Double}; break;
        case 12: column = {QStringLiteral("DATE"), K::Date}; break;
        case 13: column = {QStringLiteral("TIME"), K::Time}; break;
        case 35: column = {QStringLiteral("TIMESTAMP"), K::Timestamp}; break;
        case 23: column = {QStringLiteral("BOOLEAN"), K::Boolean}; break;
        case 14: column = {QStringLiteral("CHAR(%1)").arg(length), K::Text, length}; break;
        case 37: column = TextColumn(length); break;
        // Blobs of sub-type 1 are read back as unbounded text and all others as binary BLOB.
        case 261: column = subType == 1 ? TextColumn(0) : TLocalColumn{QStringLiteral("BLOB"), K::Blob}; break;
        default:
            throw EPackageError(
                pcDataSetUpdateError,
                QStringLiteral("Tabela %1: kolumna %2 jest typu, którego program nie tworzy.").arg(storedName, name));
        }
        // Example: a stored INTEGER with sub-type 2, precision 9 and stored scale -2 becomes
        // DECIMAL(9,2). The precision is clamped to 1..18.
        if (exact && (type == 7 || type == 8 || type == 16))
            column = {QStringLiteral("%1(%2,%3)")
                          .arg(subType == 2 ? QStringLiteral("DECIMAL") : QStringLiteral("NUMERIC"))
                          .arg(qBound(1, precision, 18))
                          .arg(scale),
                      K::Numeric};
        table.Names << QuotedName(name);
        table.Columns.push_back(column);
    }
    // A failure while fetching rows is reported like a failed exec, rather than returning a
    // partial column list.
    if (q.lastError().isValid())
        throw EPackageError(pcDataSetUpdateError, SqlErrorText(q.lastError()));
    return table;
}

} // namespace olp
