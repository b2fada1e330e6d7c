/*
 * Decides which data-set fields the export takes and what their in-memory copies look like. It
 * filters fields by name and type and builds field definitions from the fields when a data set has
 * none. It also picks each copy's field type and display format, and runs a local-SQL test of
 * whether a copied column counts as empty. All type names are compared ignoring case.
 */
#include "reports/export/ExportFields.h"
#include "platform/LocalSql.h"
#include "platform/MemTable.h"
#include <QStringList>

bool IsExcludedExportField(const QString& fieldName)
{
    // Built once, on the first call. Names are matched whole, so "naglowek_faktury" is excluded
    // but "naglowek_x" is not.
    static const QStringList excluded = {
        QStringLiteral("naglowek"),     QStringLiteral("naglowek_faktury"), QStringLiteral("naglowek faktury"),
        QStringLiteral("tolvidar_ver"), QStringLiteral("ver_tolvidar"),     QStringLiteral("ip_transakcji"),
        QStringLiteral("naglowekl1"),   QStringLiteral("naglowekl2"),       QStringLiteral("naglowekl3"),
        QStringLiteral("naglowekl4"),   QStringLiteral("adres_podatnika"),  QStringLiteral("exe_ver")};
    return excluded.contains(fieldName, Qt::CaseInsensitive);
}

bool IsExportableField(const TField& field)
{
    // The data layer's fields are all data fields (no calculated or lookup ones).
    return field.DataType().compare(QLatin1String("AutoInc"), Qt::CaseInsensitive) != 0
           && !IsExcludedExportField(field.FieldName());
}

namespace {

// True when the type name equals one of the names ignoring case, so "string" matches "String".
bool IsOneOf(const QString& dataType, std::initializer_list<const char*> names)
{
    for (const char* name : names)
        if (dataType.compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

} // namespace

int FieldDefSize(const QString& dataType, int dataSize)
{
    // For example, a String field of size 20 gives a definition of size 21.
    if (IsOneOf(dataType, {"String", "WideString"}))
        return dataSize + 1;
    if (IsOneOf(dataType, {"BCD"}))
        return 4;
    if (IsOneOf(dataType, {"Blob", "Memo", "FmtMemo", "WideMemo"}))
        return 255;
    if (IsOneOf(dataType, {"Graphic", "ParadoxOle"}))
        return dataSize;
    return 0;
}

void EnsureFieldDefs(TDataSet& dataSet)
{
    // Any existing definition makes this a no-op; definitions are never merged with the fields or
    // rebuilt.
    if (!dataSet.FieldDefs().empty())
        return;
    std::vector<TDataSet::TFieldDefinition> defs;
    for (int i = 0; i < dataSet.FieldCount(); ++i) {
        const TField* field = dataSet.Fields(i);
        defs.push_back({field->FieldName(), field->DataType(), FieldDefSize(field->DataType(), field->Size())});
    }
    // The list is assigned whole, after every field has been read.
    dataSet.AssignFieldDefs(std::move(defs));
}

platform::FieldType ExportFieldType(const QString& dataType)
{
    using platform::FieldType;
    // The platform's own name lookup decides first; only names it does not know reach the mappings
    // below.
    if (const FieldType t = platform::fieldTypeFromName(dataType); t != FieldType::Unknown)
        return t;
    if (IsOneOf(dataType, {"BCD"}))
        return FieldType::FMTBcd;
    if (IsOneOf(dataType, {"Bytes", "VarBytes"}))
        return FieldType::Blob;
    return FieldType::String; // GUID, variant
}

QString ExportDisplayFormat(const QString& dataType)
{
    // Only the names listed match, so for example "SmallInt" or "Word" get no format.
    if (IsOneOf(dataType, {"Integer", "LargeInt"}))
        return QStringLiteral("#");
    if (IsOneOf(dataType, {"Float", "BCD"}))
        return QStringLiteral("#.0000");
    if (IsOneOf(dataType, {"Currency"}))
        return QStringLiteral("#.00");
    return {};
}

bool IsExportColumnEmpty(const platform::MemTableData& rows, int column)
{
    // The statement reads nothing but this column.
    platform::MemTableData one;
    // The one-column copy keeps the rows in their original order.
    one.fields = {rows.fields.at(column)};
    one.rows.reserve(rows.rows.size());
    for (const platform::MemRow& row : rows.rows)
        one.rows.push_back({row.value(column)});
    platform::MemTable local;
    local.setData(std::move(one));

    platform::LocalSql sql;
    platform::LocalSqlFormats formats;
    formats.thousandSeparator = QLatin1Char('.');
    sql.setFormats(formats);
    sql.addTable(QStringLiteral("local"), &local);
    // The column's name goes in as the :name parameter, so the where clause compares that text,
    // not the stored values.
    const std::unique_ptr<platform::MemTable> result = sql.exec(
        QStringLiteral("select count(*) as x\nfrom local\nwhere :name <> ''"),
        {{QStringLiteral("name"), rows.fields.at(column).name}});
    // A null result, or a result without a first row, also counts as empty.
    return !result || !result->first() || result->value(0).toLongLong() == 0;
}
