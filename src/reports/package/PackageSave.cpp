// A new offline package for a report, the probes of a folder and of a package, and the
// table copy as the report's own operations.
#include "platform/AtomicFile.h"
#include "platform/SystemReason.h"
#include "platform/data/ADODataSet.h"
#include "platform/data/DataSnapshot.h"
#include "reports/QuickRepExt.h"
#include "reports/package/PackageCodes.h"
#include "reports/package/PackageDatabase.h"
#include "reports/package/PackageReport.h"
#include "reports/package/TableCopy.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <optional>

namespace {

// "<table>_LOCAL_<index>" as a component name no other component of the report has.
QString LocalComponentName(const TQuickRepExt& report, const TADOTable& table)
{
    // Every character other than an ASCII letter, digit or underscore becomes "_", so a table
    // named "Order Lines" gives "Order_Lines".
    QString base;
    for (const QChar c : table.TableName()) {
        const bool ok = (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'_';
        base += ok ? c : QLatin1Char('_');
    }
    // An empty or digit-led result gets a leading underscore, so "9x" becomes "_9x" and the name
    // still starts like an identifier.
    if (base.isEmpty() || base.front().isDigit())
        base.prepend(QLatin1Char('_'));
    // The table's component index is appended, so "_9x" for the table at index 3 gives
    // "_9x_LOCAL_3".
    base += QStringLiteral("_LOCAL_") + QString::number(report.ComponentIndex(&table));
    QString name = base;
    // Suffixes "_2", "_3" and so on are tried until no component has the name or it is already
    // this table's own name; saving a report again therefore keeps an existing local name
    // unchanged.
    for (int n = 2;; ++n) {
        const TComponent* other = report.FindComponent(name);
        if (!other || other == &table)
            return name;
        name = base + QLatin1Char('_') + QString::number(n);
    }
}

} // namespace

// The result is a package code, pcOk on success, and any reason is left in FOLPErrorText. Database
// errors and other exceptions are rethrown, but only after the work folder is removed and the
// report is put back as it was.
int TQuickRepExt::SaveAsOLP(const QString& FileName)
{
    FOLPErrorText.clear();
    // Packages are never overwritten, and a refused save leaves the report untouched.
    if (QFileInfo::exists(FileName))
        return olp::pcFileExists;

    // The states are taken before the loop below changes connection strings, tags and table names.
    // This lets every failure path put them back with Restore(true).
    const olp::TDataSetStates before(*this);
    const std::vector<TCustomADODataSet*> sets = olp::AdoDataSets(*this);
    QStringList connections;
    // Tags are renumbered from 10 in component order. Each package row stores the new tag, which
    // is how FindRow tells rows apart when names repeat.
    int tag = 10;
    for (TCustomADODataSet* ds : sets) {
        // Each set is closed and stripped of its connection string before TemplateBytes runs. The
        // template must hold them that way. The strings are kept in `connections` by position so
        // the loop below can give each set its own back.
        ds->Close();
        connections << ds->ConnectionString();
        ds->SetConnectionString({});
        ds->SetTag(tag++);
        if (auto* table = qobject_cast<TADOTable*>(ds))
            table->SetName(LocalComponentName(*this, *table));
    }
    // Made in a work folder of its own beside the target and moved there only when complete.
    std::optional<platform::WorkFolder> work;
    try {
        // If the work folder cannot be made, nothing has been written yet. The report is restored
        // and the reason returned.
        work.emplace(FileName);
    } catch (const platform::FileWriteError& e) {
        before.Restore(true);
        FOLPErrorText = e.reason();
        return olp::pcCannotCreateFile;
    }
    const QString made = work->file(QStringLiteral("pakiet.olp"));
    try {
        // The template is taken now, while every set is still closed and without a connection. The
        // loop below reopens them.
        const QByteArray report = olp::TemplateBytes(*this);
        olp::TPackageDatabase::Create(made);
        {
            std::optional<olp::TPackageDatabase> db;
            try {
                // A failure opening the database just created is reported as pcCannotCreateFile,
                // keeping the engine's reason.
                db.emplace(made, olp::TPackageTrust::Made);
            } catch (const olp::EPackageError& e) {
                throw olp::EPackageError(olp::pcCannotCreateFile, e.Reason());
            }
            db->CreateSchema();
            db->InsertTemplate(report);
            // `copied` is shared across all the queries. A table that several queries read from
            // the same source is copied only once.
            QSet<QString> copied;
            for (size_t k = 0; k < sets.size(); ++k) {
                TCustomADODataSet* ds = sets[k];
                const QString connection = connections.at(qsizetype(k));
                olp::TPackageRow row;
                row.ConnectString = connection;
                row.DataSetName = ds->Name();
                row.Tag = ds->Tag();
                // A table row keeps the remote table name. A query row uses the data set's name as
                // its table name, keeps its SQL, and first gets the tables that SQL reads copied
                // into the package.
                if (auto* table = qobject_cast<TADOTable*>(ds)) {
                    row.TableName = table->TableName();
                } else {
                    const QString sql = static_cast<TADOQuery*>(ds)->SQLText();
                    olp::CopyQueryTables(*this, sql, *db, connection, ds->BeforeOpen, &copied);
                    row.TableName = ds->Name();
                    row.Sql = sql;
                }
                // The set gets its connection back and is opened only to take its snapshot. It
                // stays open afterwards.
                ds->SetConnectionString(connection);
                ds->Open();
                row.DataSet = olp::SnapshotOf(*ds, ds->Name());
                db->InsertRow(row);
            }
        }
        olp::TPackageDatabase::SetForcedWrites(made, true);
        // A failed move is treated as the target having appeared meanwhile. The partial package
        // goes with the work folder and the report is restored.
        if (!platform::moveToNewName(made, FileName, work->targetPermissions())) {
            work.reset();
            before.Restore(true);
            return olp::pcFileExists;
        }
    } catch (const olp::EPackageError& e) {
        // The engine names the file it was making: the user knows the one chosen.
        const QString reason = work->namingTheTarget(e.Reason());
        work.reset();
        before.Restore(true);
        FOLPErrorText = reason;
        return e.Code();
    } catch (const EDatabaseError& e) {
        // A database error is replaced only when its message names the work path; any other
        // message is rethrown unchanged.
        const bool named = e.Message().contains(work->path());
        const QString message = work->namingTheTarget(e.Message());
        work.reset();
        before.Restore(true);
        if (!named)
            throw;
        throw EDatabaseError(message);
    } catch (...) {
        work.reset();
        before.Restore(true);
        throw;
    }
    return olp::pcOk;
}

// With param 1, this only checks that a new file can be made in FileName's folder. Any other value
// reads the package with ReadPackage and returns its code.
int TQuickRepExt::Verify(const QString& FileName, int param)
{
    FOLPErrorText.clear();
    if (param == 1) {
        // A probe file of a name no file has, removed at once.
        QTemporaryFile probe(QFileInfo(FileName).absolutePath() + QStringLiteral("/file_tmpXXXXXX.dat"));
        if (!probe.open()) {
            FOLPErrorText = platform::SystemReason(probe.errorString());
            return olp::pcCannotWriteHere;
        }
        return olp::pcOk;
    }
    try {
        olp::ReadPackage(FileName);
    } catch (const olp::EPackageError& e) {
        FOLPErrorText = e.Reason();
        return e.Code();
    }
    return olp::pcOk;
}

QStringList TQuickRepExt::GetTabels(const QString& sSql) const
{
    return olp::TablesOfQuery(*this, sSql);
}

// The package is opened with Foreign trust. No `copied` set is passed, so every table of the SQL
// is copied again and replaces an earlier copy.
void TQuickRepExt::CreateTableOLP(const QString& sSql, const QString& sFileName, const QString& sConnectString)
{
    olp::TPackageDatabase db(sFileName, olp::TPackageTrust::Foreign);
    olp::CopyQueryTables(*this, sSql, db, sConnectString, TDataSet::TDataSetNotifyEvent());
}

// The query gets only the SQL text, no parameter values, and is counted over the table copies of
// sFileOryg.
int TQuickRepExt::GetCountLocacDS(const QString& sFileOryg, const QString& sSql)
{
    TADOQuery query;
    query.SetSQLText(sSql);
    return olp::LocalRowCount(query, sFileOryg);
}
