/*
 * Copies tables into a package's local database. CopyQueryTables takes the tables a query reads
 * and, for each one not yet copied from that source, CopyTable connects to the remote source, maps
 * every field to a local column and passes the result rows to FillTable. FillTable creates the
 * package table and inserts the rows in one transaction through InsertRows and TRowInserter. When
 * a text is longer than its column, it widens those columns, rereads the source and tries once
 * more. CopyPackageTable runs the same FillTable path between two packages. StoredName and
 * QuotedName decide how names are written so tables and columns are found again by their stored
 * names.
 */
#include "reports/package/TableCopy.h"
#include "platform/data/ADODataSet.h"
#include "platform/data/DbConnection.h"
#include "platform/data/FieldTypeNames.h"
#include "query/MetaSQL.h"
#include "query/SQLNames.h"
#include "reports/QuickRepExt.h"
#include "reports/package/PackageDatabase.h"
#include "reports/package/PackageProgress.h"
#include "reports/package/RowInserter.h"
#include "shell/ADODBLogic.h"
#include "shell/ReportPlaces.h"
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <algorithm>
#include <functional>

namespace olp {

namespace {

// A letter must come first; digits, "_" and "$" are allowed only after it. "ORDER_1" passes;
// "1ORDER", "ORDER-1" and an empty name do not.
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

// Copies the rows of `rows` (positioned before the first) into a package table. A text longer than
// its column stops the inserts: the rest of the rows are only read for the longest text of each
// column (`longest`, characters) and the result is false. Errors raise EDatabaseError naming `shown`.
bool InsertRows(const QSqlDatabase& db, const QString& table, const QStringList& names,
                const std::vector<TLocalColumn>& columns, QSqlQuery& rows, const QString& shown, int count,
                std::vector<int>& longest)
{
    TRowInserter inserter(db, table, names, columns, shown);
    try {
        TPackageProgress progress(shown, count);
        const int n = int(columns.size());
        // `longest` starts at zero on every attempt, so widths come only from this pass over the
        // rows.
        longest.assign(size_t(n), 0);
        QList<QVariant> values(n);
        bool fits = true;
        int row = 0;
        while (rows.next()) {
            for (int i = 0; i < n; ++i) {
                const TLocalColumn& column = columns[size_t(i)];
                values[i] = LocalValue(rows.value(i), column.Kind);
                // Only columns with a positive Width are measured. Length is counted in QString
                // characters.
                if (column.Width > 0 && !values[i].isNull()) {
                    const int length = int(values[i].toString().size());
                    longest[size_t(i)] = std::max(longest[size_t(i)], length);
                    // Once one value is too long, `fits` stays false and no further row is added.
                    // The loop still reads to the end so `longest` covers every column.
                    fits = fits && length <= column.Width;
                }
            }
            if (fits)
                inserter.Add(values);
            progress.Row(++row);
        }
        // next() also stops on a read error; this tells that apart from the end of the rows.
        if (rows.lastError().isValid())
            throw EDatabaseError(QStringLiteral("Tabela %1: %2").arg(shown, SqlErrorText(rows.lastError())));
        // On a too-long text, the rows still pending are dropped along with the rolled-back
        // transaction.
        if (fits)
            inserter.Finish();
        return fits;
    } catch (...) {
        // Both prepared statements are released before the exception leaves, ahead of FillTable's
        // rollback.
        inserter.Cancel();
        throw;
    }
}

// Makes the package table (replacing one of the name) and fills it from `rows`, run again by `exec`
// with wider text columns when a text is longer than its column: every text is copied whole.
void FillTable(TPackageDatabase& package, const QString& storedName, const QStringList& names,
               std::vector<TLocalColumn> columns, QSqlQuery& rows, const std::function<bool()>& exec,
               const QString& shown, int count)
{
    QSqlDatabase db = package.Database();
    const auto fail = [&](const QSqlError& error) {
        return EDatabaseError(QStringLiteral("Tabela %1: %2").arg(shown, SqlErrorText(error)));
    };
    const auto ddl = [&](const QString& statement) {
        QSqlQuery q(db);
        if (!q.exec(statement))
            throw fail(q.lastError());
    };
    const QString table = QuotedName(storedName);
    FitToRecord(columns);
    // The loop runs at most twice. The first pass uses the types from the source. The second uses
    // widened text columns, and a second overflow means the source changed while it was read.
    for (int attempt = 0;; ++attempt) {
        QStringList definitions;
        for (size_t i = 0; i < columns.size(); ++i)
            definitions << names.at(qsizetype(i)) + QLatin1Char(' ') + columns[i].Type;
        // An existing table of the stored name is dropped, so a repeated copy replaces it. This
        // also drops the table the first attempt made.
        if (package.TableExists(storedName))
            ddl(QStringLiteral("DROP TABLE ") + table);
        ddl(QStringLiteral("CREATE TABLE %1 (%2)").arg(table, definitions.join(QStringLiteral(", "))));
        // The table is made outside the transaction, and the rows go in inside it.
        if (!db.transaction())
            throw fail(db.lastError());
        std::vector<int> longest;
        bool fits = false;
        try {
            fits = InsertRows(db, table, names, columns, rows, shown, count, longest);
            if (fits && !db.commit())
                throw fail(db.lastError());
        } catch (...) {
            db.rollback();
            throw;
        }
        if (fits)
            return;
        // Rolls back the rows inserted before the too-long text was met.
        db.rollback();
        if (attempt > 0)
            throw EDatabaseError(QStringLiteral("Tabela %1 zmieniła się w czasie kopiowania.").arg(shown));
        // Only columns that overflowed are widened, each to exactly its longest text. A
        // VARCHAR(20) column whose longest value has 35 characters becomes TextColumn(35).
        for (size_t i = 0; i < columns.size(); ++i)
            if (columns[i].Width > 0 && longest[i] > columns[i].Width)
                columns[i] = TextColumn(longest[i]);
        FitToRecord(columns);
        // `exec` runs the SELECT again, so the rows start once more from before the first.
        if (!exec())
            throw fail(rows.lastError());
    }
}

// Copies one remote table into the package under its stored name.
void CopyTable(const TQuickRepExt& report, TPackageDatabase& package, const QString& writtenName,
               const QString& connectString, const TDataSet::TDataSetNotifyEvent& beforeOpen)
{
    const QString remoteName = query::PlainName(writtenName);
    const QString localName = StoredName(writtenName);
    // The package's own table names are refused, so a copy can never replace tRepTemplate or
    // tDataSet.
    if (IsPackageTable(localName))
        throw EDatabaseError(
            QStringLiteral("Tabela %1 nosi nazwę tabeli pakietu offline i nie może być do niego skopiowana.")
                .arg(remoteName));

    // The source is reached as the report's data sets reach it (credentials of the login session).
    TADOTable source;
    source.SetConnectionString(connectString);
    source.SetTableName(remoteName);
    // Without a handler from the caller, the source logs in with the user's alias for that
    // connection string. No such alias aborts with EAbort.
    source.BeforeOpen = beforeOpen ? beforeOpen : [](TDataSet* ds) {
        QString user, password;
        auto* own = static_cast<TCustomADODataSet*>(ds);
        if (!shell::AliasLoginFor(own->ConnectionString(), user, password))
            throw EAbort();
        own->SetLoginCredentials(user, password);
    };
    shell::ShareReportPlaces(source, report);
    // Connected only: opening the table would read it whole once more.
    const std::shared_ptr<TDbConnection> remote = source.Connect();
    if (!remote)
        throw EDatabaseError(QStringLiteral("Nie można otworzyć tabeli %1.").arg(remoteName));
    const QString remoteTable = remote->QuoteName(remoteName);

    // The count only feeds the progress window. A failed count leaves it at 0 and the copy goes
    // on.
    int count = 0;
    {
        QSqlQuery counter(remote->Database());
        counter.setForwardOnly(true);
        if (counter.exec(QStringLiteral("SELECT COUNT(*) FROM ") + remoteTable) && counter.next())
            count = counter.value(0).toInt();
    }
    const QString select = QStringLiteral("SELECT * FROM ") + remoteTable;
    QSqlQuery rows(remote->Database());
    rows.setForwardOnly(true);
    // HighPrecision returns numeric values as strings, so decimals are not rounded through double.
    rows.setNumericalPrecisionPolicy(QSql::HighPrecision);
    if (!rows.exec(select))
        throw EDatabaseError(QStringLiteral("Tabela %1: %2").arg(remoteName, SqlErrorText(rows.lastError())));

    const QSqlRecord record = rows.record();
    // A result without fields cannot be made into a table.
    if (record.isEmpty())
        throw EDatabaseError(QStringLiteral("Tabela %1 nie ma pól.").arg(remoteName));
    QStringList names;
    std::vector<TLocalColumn> columns;
    for (int i = 0; i < record.count(); ++i) {
        const QSqlField f = record.field(i);
        columns.push_back(LocalColumn(FieldTypeName(f, !remote->IsFirebird()), f.length(), f.precision()));
        // Column names are stored like table names: an unquoted mixed-case field name becomes
        // upper case.
        names << QuotedName(StoredName(f.name()));
    }
    FillTable(
        package, localName, names, columns, rows, [&] { return rows.exec(select); }, remoteName, count);
}

} // namespace

QString StoredName(const QString& writtenName)
{
    // Only the last part counts, so "SALES.ORDERS" is stored as "ORDERS". An unquoted ordinary
    // name is upper-cased, and a name written in double quotes keeps its letter case.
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
    // Inner double quotes are doubled, so a"b becomes "a""b".
    inner.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + inner + QLatin1Char('"');
}

bool IsPackageTable(const QString& storedName)
{
    // Compared ignoring case, so no copied table can take either name in any letter case.
    return storedName.compare(QLatin1String("tRepTemplate"), Qt::CaseInsensitive) == 0
           || storedName.compare(QLatin1String("tDataSet"), Qt::CaseInsensitive) == 0;
}

QStringList TablesOfQuery(const TQuickRepExt& report, const QString& sql)
{
    // Blank SQL means the report's ADO tables are used, found by their class name.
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
        // The key joins source and stored name. The same table from two sources is copied for
        // each, while "orders" and ORDERS from one source count once.
        const QString key = connectString + QLatin1Char('\n') + StoredName(name);
        if (copied && copied->contains(key))
            continue;
        CopyTable(report, package, name, connectString, beforeOpen);
        if (copied)
            copied->insert(key);
    }
}

QStringList PackageCopyTables(const QSqlDatabase& db)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    // Lists user tables that are not views. trim removes the padding of the engine's fixed-width
    // relation names.
    if (!q.exec(QStringLiteral("select trim(rdb$relation_name) from rdb$relations where coalesce(rdb$system_flag, 0) "
                               "<> 1 and rdb$view_blr is null order by 1")))
        throw EDatabaseError(SqlErrorText(q.lastError()));
    QStringList names;
    while (q.next())
        if (!IsPackageTable(q.value(0).toString()))
            names << q.value(0).toString();
    return names;
}

void CopyPackageTable(TPackageDatabase& from, TPackageDatabase& to, const QString& storedName)
{
    const TPackageTable source = ReadPackageTable(from.Database(), storedName);
    // A table whose column list is empty is skipped without creating anything in `to`.
    if (source.Names.isEmpty())
        return;
    const QString table = QuotedName(storedName);
    int count = 0;
    {
        QSqlQuery counter(from.Database());
        if (counter.exec(QStringLiteral("SELECT COUNT(*) FROM ") + table) && counter.next())
            count = counter.value(0).toInt();
    }
    // The columns are selected by name in ReadPackageTable's order, so each value lines up with
    // source.Columns.
    const QString select = QStringLiteral("SELECT %1 FROM %2").arg(source.Names.join(QStringLiteral(", ")), table);
    QSqlQuery rows(from.Database());
    rows.setForwardOnly(true);
    rows.setNumericalPrecisionPolicy(QSql::HighPrecision);
    if (!rows.exec(select))
        throw EDatabaseError(QStringLiteral("Tabela %1: %2").arg(storedName, SqlErrorText(rows.lastError())));
    FillTable(
        to, storedName, source.Names, source.Columns, rows, [&] { return rows.exec(select); }, storedName, count);
}

} // namespace olp
