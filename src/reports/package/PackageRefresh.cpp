// Refreshing the offline package a report was opened from. The work is done on a copy of the
// package beside it, which takes the package's place in one rename when everything is written:
// a failure, or the program ending half-way, leaves the package as it was.
#include "platform/AtomicFile.h"
#include "platform/Log.h"
#include "platform/data/ADODataSet.h"
#include "platform/data/DataSnapshot.h"
#include "reports/Log.h"
#include "reports/QuickRepExt.h"
#include "shell/Globals.h"
#include "reports/package/PackageCodes.h"
#include "reports/package/PackageDatabase.h"
#include "reports/package/PackageReport.h"
#include "reports/package/TableCopy.h"
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <optional>
#include <set>

namespace {

// The package's bytes in a new file beside it; throws EPackageError 13.
void CopyPackage(const QString& path, std::optional<platform::AtomicFile>& work)
{
    if (!QFileInfo(path).isFile())
        throw olp::EPackageError(olp::pcCannotCopyFile, QStringLiteral("nie ma pliku %1").arg(path));
    QFile source(path);
    if (!source.open(QIODevice::ReadOnly))
        throw olp::EPackageError(olp::pcCannotCopyFile, source.errorString());
    try {
        work.emplace(path);
        while (!source.atEnd()) {
            const QByteArray chunk = source.read(1 << 20);
            if (chunk.isEmpty())
                throw olp::EPackageError(olp::pcCannotCopyFile, source.errorString());
            work->write(chunk);
        }
    } catch (const platform::FileWriteError& e) {
        work.reset();
        throw olp::EPackageError(olp::pcCannotCopyFile, e.reason());
    } catch (...) {
        work.reset();
        throw;
    }
}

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
    std::optional<platform::AtomicFile> work;
    const auto putBack = [&] {
        work.reset();
        before.Restore(false);
        try {
            olp::TPackageDatabase db(path);
            olp::OpenPackageDataSets(*this, path, db.ReadRows(), false, &before);
        } catch (...) {
            platform::LogDropped(lcReports, "data sets not opened again from the package");
            before.Restore(true);
        }
    };
    try {
        CopyPackage(path, work);
        olp::TPackageDatabase::SetForcedWrites(work->temporaryName(), false);
        for (TCustomADODataSet* ds : sets)
            ds->SetConnectionString({});
        const QByteArray report = olp::TemplateBytes(*this);
        {
            olp::TPackageDatabase db(work->temporaryName());
            db.UpdateTemplate(report);
            const std::vector<olp::TPackageRow> rows = db.ReadRows();
            int nextTag = 10;
            for (TCustomADODataSet* ds : sets)
                nextTag += ds->Tag() != 0 ? 1 : 0;
            for (const olp::TPackageRow& row : rows)
                nextTag = std::max(nextTag, row.Tag + 1);
            for (TCustomADODataSet* ds : sets)
                nextTag = std::max(nextTag, ds->Tag() + 1);

            QSet<QString> copied;
            std::set<int> kept;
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
                    row.ConnectString = ds->ConnectionString();
                    row.DataSetName = ds->Name();
                    row.Tag = ds->Tag();
                    row.DataSet = olp::SnapshotOf(*ds, ds->Name());
                    ds->Close();
                    if (query) {
                        row.TableName = ds->Name();
                        row.Sql = query->SQLText();
                        olp::CopyQueryTables(*this, row.Sql, db, row.ConnectString, ds->BeforeOpen, &copied);
                    } else {
                        row.TableName = static_cast<TADOTable*>(ds)->TableName();
                    }
                    db.InsertRow(row);
                    continue;
                }
                olp::TPackageRow row = *found;
                kept.insert(row.Id);
                row.ConnectString = own.isEmpty() ? row.ConnectString : own;
                if (ds->Tag() == 0)
                    ds->SetTag(row.Tag);
                row.Tag = ds->Tag();
                const std::unique_ptr<TCustomADODataSet> source = SourceOf(ds, row);
                source->SetConnectionString(row.ConnectString);
                source->BeforeOpen = ds->BeforeOpen;
                row.Sql = query ? query->SQLText() : QString();
                row.TableName = query ? ds->Name() : static_cast<TADOTable*>(source.get())->TableName();
                try {
                    source->Open();
                } catch (const EDatabaseError&) {
                    platform::LogDropped(lcReports, "remote source not reached, the snapshot stays");
                }
                if (!source->Active()) {
                    FOLPUnreached << ds->Name();
                    db.UpdateRow(row, false);
                    continue;
                }
                int remoteRows = 0;
                row.DataSet = olp::SnapshotOf(*source, ds->Name(), &remoteRows);
                if (bSynchro && query) {
                    // Local copies that no longer give the remote rows (or cannot run the query) are copied again.
                    int localRows = -1;
                    try {
                        localRows = olp::LocalRowCount(*query, work->temporaryName());
                    } catch (const EDatabaseError&) {
                        platform::LogDropped(lcReports, "query not run on the package's copies");
                    }
                    if (localRows != remoteRows)
                        olp::CopyQueryTables(*this, row.Sql, db, row.ConnectString, ds->BeforeOpen, &copied);
                }
                db.UpdateRow(row, true);
            }
            // Rows of data sets that left the report.
            for (const olp::TPackageRow& row : rows)
                if (!kept.count(row.Id))
                    db.DeleteRow(row.Id);
        }
        olp::TPackageDatabase::SetForcedWrites(work->temporaryName(), true);
        work->commit();
    } catch (const olp::EPackageError& e) {
        putBack();
        FOLPErrorText = e.Reason();
        return e.Code();
    } catch (...) {
        putBack();
        throw;
    }
    // The report's data sets open from the refreshed package, as when it is opened.
    try {
        olp::TPackageDatabase db(path);
        olp::OpenPackageDataSets(*this, path, db.ReadRows(), false);
    } catch (...) {
        platform::LogDropped(lcReports, "data sets not opened from the refreshed package");
    }
    FFileName = path;
    shell::NoteReportFile(path);
    MarkSaved();
    return olp::pcOk;
}
