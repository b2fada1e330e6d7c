#include "reports/package/TableCopy.h"
#include "platform/data/ADODataSet.h"
#include "platform/data/DbConnection.h"
#include "platform/data/FieldTypeNames.h"
#include "reports/QuickRepExt.h"
#include "reports/package/PackageDatabase.h"
#include "query/MetaSQL.h"
#include "query/SQLNames.h"
#include "shell/ADODBLogic.h"
#include "reports/package/PackageProgress.h"
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <algorithm>
#include <optional>

namespace olp {

namespace {

// Longest VARCHAR of UTF8 text the engine allows (32765 bytes, four a character).
constexpr int kMaxVarchar = 8191;

QString VarcharOrText(int size)
{
    return size > 0 && size <= kMaxVarchar ? QStringLiteral("VARCHAR(%1)").arg(size)
                                           : QStringLiteral("BLOB SUB_TYPE TEXT");
}

bool IsOrdinaryIdentifier(const QString& name)
{
    if (name.isEmpty())
        return false;
    for (qsizetype i = 0; i < name.size(); ++i) {
        const char16_t c = name.at(i).unicode();
        const bool letter = (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
        const bool other = (c >= u'0' && c <= u'9') || c == u'_' || c == u'$';
        if (!(letter || (i > 0 && other)))
            return false;
    }
    return true;
}

// A remote value in the form its local column takes; nulls stay typed nulls.
QVariant LocalValue(const QVariant& v, TColumnKind kind)
{
    const bool null = !v.isValid() || v.isNull();
    switch (kind) {
    case TColumnKind::Text:
        if (null)
            return QVariant(QMetaType(QMetaType::QString));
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

// Inserts rows into a package table, several rows a statement (one EXECUTE BLOCK of as many
// inserts, within the engine's limit of 64 KB of values a statement) and the rest one by one.
class TRowInserter {
public:
    TRowInserter(const QSqlDatabase& db, const QString& table, const QStringList& names,
                 const std::vector<TLocalColumn>& columns, const QString& tableName)
        : FBlock(db), FSingle(db), FColumns(int(columns.size())), FTableName(tableName)
    {
        QStringList markers;
        int rowBytes = 0;
        for (const TLocalColumn& c : columns) {
            const bool numeric = c.Kind == TColumnKind::Numeric;
            markers << (numeric ? QStringLiteral("CAST(? AS VARCHAR(64))") : QStringLiteral("?"));
            rowBytes += MessageBytes(numeric ? QStringLiteral("VARCHAR(64)") : c.Type);
        }
        const QString columnList = names.join(QStringLiteral(", "));
        Prepare(FSingle, QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                             .arg(table, columnList, markers.join(QStringLiteral(", "))));
        FBlockRows = std::clamp(std::min(60000 / std::max(rowBytes, 1), 1000 / std::max(FColumns, 1)), 1, 16);
        if (FBlockRows == 1)
            return;
        QStringList params, inserts;
        for (int r = 0; r < FBlockRows; ++r) {
            QStringList values;
            for (int c = 0; c < FColumns; ++c) {
                const TLocalColumn& column = columns[size_t(c)];
                const QString type = column.Kind == TColumnKind::Numeric ? QStringLiteral("VARCHAR(64)") : column.Type;
                params << QStringLiteral("P%1_%2 %3 = ?").arg(r).arg(c).arg(type);
                values << QStringLiteral(":P%1_%2").arg(r).arg(c);
            }
            inserts << QStringLiteral("INSERT INTO %1 (%2) VALUES (%3);")
                           .arg(table, columnList, values.join(QStringLiteral(", ")));
        }
        Prepare(FBlock, QStringLiteral("EXECUTE BLOCK (%1) AS BEGIN %2 END")
                            .arg(params.join(QStringLiteral(", ")), inserts.join(u' ')));
        FPending.reserve(FBlockRows * FColumns);
    }

    // Takes the next row's values, one per column.
    void Add(QList<QVariant>& values)
    {
        ++FRows;
        if (FBlockRows == 1) {
            Exec(FSingle, values, 0, FRows);
            return;
        }
        FPending.append(values);
        if (FPending.size() == FBlockRows * FColumns) {
            Exec(FBlock, FPending, 0, FRows - FBlockRows + 1);
            FPending.clear();
        }
    }
    // Writes the rows that did not fill a statement.
    void Finish()
    {
        const int rows = int(FPending.size()) / std::max(FColumns, 1);
        for (int r = 0; r < rows; ++r)
            Exec(FSingle, FPending, r * FColumns, FRows - rows + 1 + r);
        FPending.clear();
    }
    void Cancel()
    {
        FBlock.finish();
        FSingle.finish();
    }

private:
    // Bytes of a value of that column type in a statement's message (four a UTF8 character).
    static int MessageBytes(const QString& type)
    {
        const qsizetype open = type.indexOf(u'(');
        const int n = open > 0 ? type.mid(open + 1).section(u')', 0, 0).section(u',', 0, 0).toInt() : 0;
        if (type.startsWith(QLatin1String("VARCHAR")) || type.startsWith(QLatin1String("CHAR")))
            return 4 * n + 8;
        return 16;
    }
    void Prepare(QSqlQuery& q, const QString& sql)
    {
        if (!q.prepare(sql))
            throw EDatabaseError(QStringLiteral("Tabela %1: %2").arg(FTableName, SqlErrorText(q.lastError())));
    }
    // Binds the statement's values from `values` at `from` and runs it; `firstRow` names the rows.
    void Exec(QSqlQuery& q, const QList<QVariant>& values, qsizetype from, int firstRow)
    {
        const int count = &q == &FBlock ? FBlockRows * FColumns : FColumns;
        for (int i = 0; i < count; ++i)
            q.bindValue(i, values.at(from + i));
        if (q.exec())
            return;
        const int lastRow = firstRow + count / std::max(FColumns, 1) - 1;
        throw EDatabaseError(QStringLiteral("Tabela %1, %2: %3")
                                 .arg(FTableName,
                                      lastRow > firstRow ? QStringLiteral("wiersze %1–%2").arg(firstRow).arg(lastRow)
                                                         : QStringLiteral("wiersz %1").arg(firstRow),
                                      SqlErrorText(q.lastError())));
    }

    QSqlQuery FBlock;
    QSqlQuery FSingle;
    int FColumns;
    QString FTableName;
    int FBlockRows = 1;
    int FRows = 0;
    QList<QVariant> FPending;
};

// Copies one remote table into the package under its stored name.
void CopyTable(TPackageDatabase& package, const QString& writtenName, const QString& connectString,
               const TDataSet::TDataSetNotifyEvent& beforeOpen)
{
    const QString remoteName = query::PlainName(writtenName);
    const QString localName = StoredName(writtenName);
    if (IsPackageTable(localName))
        throw EDatabaseError(
            QStringLiteral("Tabela %1 nosi nazwę tabeli pakietu offline i nie może być do niego skopiowana.")
                .arg(remoteName));

    // The source is reached as the report's data sets reach it (credentials of the login session).
    TADOTable source;
    source.SetConnectionString(connectString);
    source.SetTableName(remoteName);
    source.BeforeOpen = beforeOpen ? beforeOpen : TDataSet::TDataSetNotifyEvent(shell::SessionCredentialsBeforeOpen);
    // Connected only: opening the table would read it whole once more.
    const std::shared_ptr<TDbConnection> remote = source.Connect();
    if (!remote)
        throw EDatabaseError(QStringLiteral("Nie można otworzyć tabeli %1.").arg(remoteName));
    const QString remoteTable = remote->QuoteName(remoteName);

    int count = 0;
    {
        QSqlQuery counter(remote->Database());
        counter.setForwardOnly(true);
        if (counter.exec(QStringLiteral("SELECT COUNT(*) FROM ") + remoteTable) && counter.next())
            count = counter.value(0).toInt();
    }
    QSqlQuery rows(remote->Database());
    rows.setForwardOnly(true);
    rows.setNumericalPrecisionPolicy(QSql::HighPrecision);
    if (!rows.exec(QStringLiteral("SELECT * FROM ") + remoteTable))
        throw EDatabaseError(QStringLiteral("Tabela %1: %2").arg(remoteName, SqlErrorText(rows.lastError())));

    const QSqlRecord record = rows.record();
    if (record.isEmpty())
        throw EDatabaseError(QStringLiteral("Tabela %1 nie ma pól.").arg(remoteName));
    QStringList definitions, names;
    std::vector<TLocalColumn> columns;
    for (int i = 0; i < record.count(); ++i) {
        const QSqlField f = record.field(i);
        columns.push_back(LocalColumn(FieldTypeName(f, !remote->IsFirebird()), f.length(), f.precision()));
        names << QuotedName(StoredName(f.name()));
        definitions << names.last() + QLatin1Char(' ') + columns.back().Type;
    }

    const QString table = QuotedName(localName);
    QSqlDatabase db = package.Database();
    const auto ddl = [&](const QString& statement) {
        QSqlQuery q(db);
        if (!q.exec(statement))
            throw EDatabaseError(QStringLiteral("Tabela %1: %2").arg(remoteName, SqlErrorText(q.lastError())));
    };
    if (package.TableExists(localName))
        ddl(QStringLiteral("DROP TABLE ") + table);
    ddl(QStringLiteral("CREATE TABLE %1 (%2)").arg(table, definitions.join(QStringLiteral(", "))));

    if (!db.transaction())
        throw EDatabaseError(QStringLiteral("Tabela %1: %2").arg(remoteName, SqlErrorText(db.lastError())));
    std::optional<TRowInserter> inserter;
    try {
        inserter.emplace(db, table, names, columns, remoteName);
        TPackageProgress progress(remoteName, count);
        const int n = record.count();
        QList<QVariant> values(n);
        int row = 0;
        while (rows.next()) {
            for (int i = 0; i < n; ++i)
                values[i] = LocalValue(rows.value(i), columns[size_t(i)].Kind);
            inserter->Add(values);
            progress.Row(++row);
        }
        if (rows.lastError().isValid())
            throw EDatabaseError(QStringLiteral("Tabela %1: %2").arg(remoteName, SqlErrorText(rows.lastError())));
        inserter->Finish();
        if (!db.commit())
            throw EDatabaseError(QStringLiteral("Tabela %1: %2").arg(remoteName, SqlErrorText(db.lastError())));
    } catch (...) {
        if (inserter)
            inserter->Cancel();
        db.rollback();
        throw;
    }
}

} // namespace

TLocalColumn LocalColumn(const QString& typeName, int size, int scale)
{
    using K = TColumnKind;
    const auto is = [&](const char* name) { return typeName == QLatin1String(name); };
    if (is("String"))
        return {VarcharOrText(size), K::Text};
    if (is("Integer"))
        return {QStringLiteral("INTEGER"), K::Integer};
    if (is("DateTime"))
        return {QStringLiteral("TIMESTAMP"), K::Timestamp};
    if (is("Date"))
        return {QStringLiteral("DATE"), K::Date};
    if (is("Char"))
        return {QStringLiteral("CHAR(%1)").arg(qBound(1, size, kMaxVarchar)), K::Text};
    if (is("Float"))
        return {QStringLiteral("DOUBLE PRECISION"), K::Double};
    if (is("Decimal"))
        return {QStringLiteral("DECIMAL(12,2)"), K::Numeric};
    if (is("Time"))
        return {QStringLiteral("TIME"), K::Time};
    if (is("Boolean"))
        return {QStringLiteral("BOOLEAN"), K::Boolean};
    if (is("Memo") || is("WideMemo") || is("FmtMemo"))
        return {QStringLiteral("BLOB SUB_TYPE TEXT"), K::Text};
    if (is("Blob") || is("Bytes") || is("VarBytes") || is("Graphic"))
        return {QStringLiteral("BLOB"), K::Blob};
    if (is("BCD") || is("FMTBcd"))
        return {QStringLiteral("NUMERIC(18,%1)").arg(scale >= 0 && scale <= 18 ? scale : 6), K::Numeric};
    if (typeName.contains(QLatin1String("String")))
        return {VarcharOrText(size), K::Text};
    if (is("SmallInt"))
        return {QStringLiteral("SMALLINT"), K::Integer};
    if (is("Word"))
        return {QStringLiteral("INTEGER"), K::Integer};
    if (is("LargeInt") || is("AutoInc"))
        return {QStringLiteral("BIGINT"), K::Integer};
    if (is("Currency"))
        return {QStringLiteral("NUMERIC(18,4)"), K::Numeric};
    return {QStringLiteral("VARCHAR(500)"), K::Text};
}

QString StoredName(const QString& writtenName)
{
    const QStringList parts = query::NameParts(writtenName);
    const QString last = parts.isEmpty() ? writtenName : parts.last();
    const QString plain = query::PlainName(last);
    if (last.startsWith(QLatin1Char('"')) || !IsOrdinaryIdentifier(plain))
        return plain;
    return plain.toUpper();
}

QString QuotedName(const QString& storedName)
{
    QString inner = storedName;
    inner.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + inner + QLatin1Char('"');
}

bool IsPackageTable(const QString& storedName)
{
    return storedName.compare(QLatin1String("tRepTemplate"), Qt::CaseInsensitive) == 0
           || storedName.compare(QLatin1String("tDataSet"), Qt::CaseInsensitive) == 0;
}

QStringList TablesOfQuery(const TQuickRepExt& report, const QString& sql)
{
    if (!sql.trimmed().isEmpty())
        return query::WrittenTablesOfSQL(sql);
    QStringList names;
    for (TComponent* c : report.Components())
        if (c->ClassName() == QLatin1String("TADOTable"))
            names << static_cast<TADOTable*>(c->Object())->TableName();
    return names;
}

void CopyQueryTables(const TQuickRepExt& report, const QString& sql, TPackageDatabase& package,
                     const QString& connectString, const TDataSet::TDataSetNotifyEvent& beforeOpen,
                     QSet<QString>* copied)
{
    for (const QString& name : TablesOfQuery(report, sql)) {
        const QString key = connectString + QLatin1Char('\n') + StoredName(name);
        if (copied && copied->contains(key))
            continue;
        CopyTable(package, name, connectString, beforeOpen);
        if (copied)
            copied->insert(key);
    }
}

} // namespace olp
