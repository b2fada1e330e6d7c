// Refreshing the offline package a report was opened from. The package is read through a copy of
// it, checked before anything of it is used, and written anew into a fresh file beside it (the
// report, the data-set rows, the table copies: those copied again from their sources, the others
// from the old package), which takes the package's place in one rename: a failure, or the program
// ending half-way, leaves the package as it was, and the package is no larger than a new one of the
// same data (rewritten rows leave no old versions and freed pages behind).
#include "platform/AtomicFile.h"
#include "platform/SystemReason.h"
#include "platform/Log.h"
#include "platform/data/ADODataSet.h"
#include "platform/data/DataSnapshot.h"
#include "reports/Log.h"
#include "reports/QuickRepExt.h"
#include "shell/ReportPlaces.h"
#include "shell/Globals.h"
#include "reports/package/PackageCodes.h"
#include "reports/package/PackageDatabase.h"
#include "reports/package/PackageFileCheck.h"
#include "reports/package/PackageReport.h"
#include "reports/package/TableCopy.h"
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <algorithm>
#include <optional>

namespace {

// The data set a refresh reads the remote rows through: the query's SQL and parameters, or the
// table (the row's table when the data set's own was emptied for its snapshot).
std::unique_ptr<TCustomADODataSet> SourceOf(TCustomADODataSet* ds, const olp::TPackageRow& row)
{
    if (auto* query = qobject_cast<TADOQuery*>(ds))
        return olp::CopyOfQuery(*query);
    auto table = std::make_unique<TADOTable>();
    const QString own = static_cast<TADOTable*>(ds)->TableName();
    table->SetTableName(own.isEmpty() ? row.TableName : own);
    return table;
}

// The old package's bytes in the work folder; throws EPackageError 13.
void CopyPackage(const QString& path, const QString& copy)
{
    if (!QFileInfo(path).isFile())
        throw olp::EPackageError(olp::pcCannotCopyFile, QStringLiteral("nie ma pliku %1").arg(path));
    QFile source(path);
    if (!source.copy(copy))
        throw olp::EPackageError(olp::pcCannotCopyFile, platform::SystemReason(source.errorString()));
}

// Runs a step of writing the new package's report; its failure is the template's (8).
template <typename Step>
void TemplateStep(Step step)
{
    try {
        step();
    } catch (const olp::EPackageError& e) {
        throw olp::EPackageError(olp::pcTemplateUpdateError, e.Reason());
    }
}

} // namespace

int TQuickRepExt::UpdateOLP(const QString& FileName, bool bSynchro)
{
    FOLPErrorText.clear();
    FOLPUnreached.clear();
    const QString path = olp::PackagePath(FileName);
    const olp::TDataSetStates before(*this);
    const std::vector<TCustomADODataSet*> sets = olp::AdoDataSets(*this);
    // Closed first: nothing of the report holds the package while it is copied and replaced.
    QStringList connections;
    for (TCustomADODataSet* ds : sets) {
        ds->Close();
        connections << ds->ConnectionString();
    }
    // What a data set on some package's copies connects with (the path follows).
    const QString localPrefix = olp::LocalConnectionString(QString());
    std::optional<platform::WorkFolder> work;
    std::vector<olp::TPackageRow> written;
    const auto putBack = [&] {
        work.reset();
        before.Restore(false);
        try {
            olp::TPackageContent content = olp::ReadPackage(path);
            FOLPCopy = content.Copy;
            olp::OpenPackageDataSets(*this, FOLPCopy->Path(), content.Rows, false, &before);
        } catch (...) {
            platform::LogDropped(lcReports, "data sets not opened again from the package");
            before.Restore(true);
        }
    };
    try {
        if (!QFileInfo(path).isFile())
            throw olp::EPackageError(olp::pcCannotCopyFile, QStringLiteral("nie ma pliku %1").arg(path));
        try {
            work.emplace(path);
        } catch (const platform::FileWriteError& e) {
            throw olp::EPackageError(olp::pcCannotCopyFile, e.reason());
        }
        const QString old = work->file(QStringLiteral("stary.olp"));
        const QString fresh = work->file(QStringLiteral("nowy.olp"));
        CopyPackage(path, old);
        for (TCustomADODataSet* ds : sets)
            ds->SetConnectionString({});
        const QByteArray report = olp::TemplateBytes(*this);
        {
            // The old package's pages are read in the checking process only.
            const QString rebuilt = work->file(QStringLiteral("stary-odczytany.olp"));
            olp::RebuildPackageApart(old, rebuilt, path);
            QFile::remove(old);
            olp::TPackageDatabase from(rebuilt, olp::TPackageTrust::Rebuilt);
            if (!from.TableExists(QStringLiteral("TREPTEMPLATE")))
                throw olp::EPackageError(olp::pcTemplateUpdateError,
                                         QStringLiteral("pakiet nie ma tabeli tRepTemplate"));
            const std::vector<olp::TPackageRow> rows = from.ReadRows();
            try {
                olp::TPackageDatabase::Create(fresh);
            } catch (const olp::EPackageError& e) {
                throw olp::EPackageError(olp::pcCannotCopyFile, e.Reason());
            }
            std::optional<olp::TPackageDatabase> to;
            TemplateStep([&] {
                to.emplace(fresh, olp::TPackageTrust::Made);
                to->CreateSchema();
                to->InsertTemplate(report);
            });

            int nextTag = 10;
            for (TCustomADODataSet* ds : sets)
                nextTag += ds->Tag() != 0 ? 1 : 0;
            int lastId = 0;
            for (const olp::TPackageRow& row : rows) {
                nextTag = std::max(nextTag, row.Tag + 1);
                lastId = std::max(lastId, row.Id);
            }
            for (TCustomADODataSet* ds : sets)
                nextTag = std::max(nextTag, ds->Tag() + 1);

            // Rows in the old order under their old IDs, then those of data sets new since packing;
            // rows of data sets that left the report are not taken over.
            std::vector<olp::TPackageRow> kept, added;
            QSet<QString> copied;
            for (size_t k = 0; k < sets.size(); ++k) {
                TCustomADODataSet* ds = sets[k];
                auto* query = qobject_cast<TADOQuery*>(ds);
                // A data set on the package's copies or its snapshot has no source of its own.
                QString own = connections.at(qsizetype(k));
                if (own.startsWith(localPrefix, Qt::CaseInsensitive))
                    own.clear();
                const olp::TPackageRow* found = olp::FindRow(rows, ds);
                if (!found) {
                    // New since packing: a row of its own under the next tag.
                    ds->SetTag(nextTag++);
                    ds->SetConnectionString(connections.at(qsizetype(k)));
                    ds->Open();
                    olp::TPackageRow row;
                    row.Id = ++lastId;
                    row.ConnectString = ds->ConnectionString();
                    row.DataSetName = ds->Name();
                    row.Tag = ds->Tag();
                    row.DataSet = olp::SnapshotOf(*ds, ds->Name());
                    ds->Close();
                    if (query) {
                        row.TableName = ds->Name();
                        row.Sql = query->SQLText();
                        olp::CopyQueryTables(*this, row.Sql, *to, row.ConnectString, ds->BeforeOpen, &copied);
                    } else {
                        row.TableName = static_cast<TADOTable*>(ds)->TableName();
                    }
                    added.push_back(std::move(row));
                    continue;
                }
                olp::TPackageRow row = *found;
                // The source: the data set's own connection, else the user's alias to the row's source.
                const QString remote = own.isEmpty() ? olp::RemoteConnection(row) : own;
                row.ConnectString = own.isEmpty() ? row.ConnectString : own;
                if (ds->Tag() == 0)
                    ds->SetTag(row.Tag);
                row.Tag = ds->Tag();
                const std::unique_ptr<TCustomADODataSet> source = SourceOf(ds, row);
                source->SetConnectionString(remote);
                source->BeforeOpen = ds->BeforeOpen;
                shell::ShareReportPlaces(*source, *this);
                row.Sql = query ? query->SQLText() : QString();
                row.TableName = query ? ds->Name() : static_cast<TADOTable*>(source.get())->TableName();
                try {
                    if (!remote.isEmpty())
                        source->Open();
                } catch (const EDatabaseError&) {
                    platform::LogDropped(lcReports, "remote source not reached, the snapshot stays");
                }
                if (!source->Active()) {
                    FOLPUnreached << ds->Name();
                    kept.push_back(std::move(row));
                    continue;
                }
                int remoteRows = 0;
                row.DataSet = olp::SnapshotOf(*source, ds->Name(), &remoteRows);
                if (bSynchro && query) {
                    // Local copies that no longer give the remote rows (or cannot run the query) are copied again.
                    int localRows = -1;
                    try {
                        localRows = olp::LocalRowCount(*query, from.Path());
                    } catch (const EDatabaseError&) {
                        platform::LogDropped(lcReports, "query not run on the package's copies");
                    }
                    if (localRows != remoteRows)
                        olp::CopyQueryTables(*this, row.Sql, *to, remote, ds->BeforeOpen, &copied);
                }
                kept.push_back(std::move(row));
            }
            std::sort(kept.begin(), kept.end(), [](const auto& a, const auto& b) { return a.Id < b.Id; });
            for (const olp::TPackageRow& row : kept) {
                try {
                    to->InsertRow(row);
                } catch (const olp::EPackageError& e) {
                    throw olp::EPackageError(olp::pcDataSetUpdateError, e.Reason());
                }
            }
            for (const olp::TPackageRow& row : added)
                to->InsertRow(row);
            written = std::move(kept);
            written.insert(written.end(), added.begin(), added.end());
            to->SetLastRowId(lastId);
            // The table copies that were not copied again come over from the old package.
            for (const QString& table : olp::PackageCopyTables(from.Database()))
                if (!to->TableExists(table))
                    olp::CopyPackageTable(from, *to, table);
        }
        olp::TPackageDatabase::SetForcedWrites(fresh, true);
        platform::replaceWith(fresh, path, work->targetPermissions());
    } catch (const olp::EPackageError& e) {
        const QString reason = work ? work->namingTheTarget(e.Reason()) : e.Reason();
        putBack();
        FOLPErrorText = reason;
        return e.Code();
    } catch (const EDatabaseError& e) {
        if (!work || !e.Message().contains(work->path())) {
            putBack();
            throw;
        }
        const QString message = work->namingTheTarget(e.Message());
        putBack();
        throw EDatabaseError(message);
    } catch (...) {
        putBack();
        throw;
    }
    work.reset();
    // The report's data sets open from the refreshed package, as when it is opened.
    try {
        FOLPCopy = olp::ReadPackage(path).Copy;
        olp::OpenPackageDataSets(*this, FOLPCopy->Path(), written, false);
    } catch (...) {
        platform::LogDropped(lcReports, "data sets not opened from the refreshed package");
    }
    FFileName = path;
    shell::NoteReportFile(path);
    MarkSaved();
    return olp::pcOk;
}
