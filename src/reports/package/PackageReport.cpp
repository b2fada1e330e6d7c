/*
 * Shared helpers of package work, centred on pairing a report's ADO data sets with package rows.
 * FindRow matches a data set to its row. OpenPackageDataSets gives each data set its remote
 * source, falling back to the row's snapshot for tables or to the package's local copies for
 * queries. TDataSetStates records each data set's settings so that a failed step can put them
 * back.
 */
#include "reports/package/PackageReport.h"
#include "platform/Log.h"
#include "platform/data/ADODataSet.h"
#include "platform/data/DatabaseTrust.h"
#include "platform/data/DataSnapshot.h"
#include "platform/stream/ComponentWriter.h"
#include "reports/Log.h"
#include "reports/MetaSqlAppended.h"
#include "reports/ReportFileError.h"
#include "reports/package/PackageCodes.h"
#include "reports/package/PackageProgress.h"
#include "reports/QuickRepExt.h"
#include "shell/ADODBLogic.h"
#include "shell/ReportHolder.h"
#include <QFileInfo>

namespace olp {

std::vector<TCustomADODataSet*> AdoDataSets(const TQuickRepExt& report)
{
    std::vector<TCustomADODataSet*> sets;
    for (TComponent* c : report.Components())
        if (auto* ds = qobject_cast<TCustomADODataSet*>(c->Object()))
            sets.push_back(ds);
    return sets;
}

bool IsTable(const TCustomADODataSet* dataSet)
{
    return qobject_cast<const TADOTable*>(dataSet) != nullptr;
}

// Keeps what follows the first '[', cut to 1000 characters, and drops the first ']' after it.
// Example: "Raport [C:/a/b.olp]" gives "C:/a/b.olp"; text without '[' is returned whole.
QString PackagePath(const QString& text)
{
    const qsizetype open = text.indexOf(QLatin1Char('['));
    if (open < 0)
        return text;
    QString path = text.mid(open + 1, 1000);
    const qsizetype close = path.indexOf(QLatin1Char(']'));
    if (close >= 0)
        path.remove(close, 1);
    return path;
}

// A path already ending in .olp (any case) is kept. Otherwise the last extension is replaced
// unless its dot starts the name: "C:/a/b.txt" gives "C:/a/b.OLP", "C:/a/.cfg" gives
// "C:/a/.cfg.OLP", and an empty path gives "Projekt.OLP".
QString PackageName(const QString& title)
{
    const QString path = PackagePath(title);
    const QFileInfo info(path);
    if (info.suffix().compare(QLatin1String("OLP"), Qt::CaseInsensitive) == 0)
        return path;
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    const QString base = dot > slash + 1 ? path.left(dot) : path;
    return (base.isEmpty() ? QStringLiteral("Projekt") : base) + QStringLiteral(".OLP");
}

QByteArray TemplateBytes(TQuickRepExt& report)
{
    const MetaSqlAppended meta(report, ReportHolder().sMetaSQL);
    return WriteComponentToBytes(report);
}

// Copies the SQL and each parameter's name, type, direction, size and value, but no connection;
// callers set that before opening.
std::unique_ptr<TADOQuery> CopyOfQuery(const TADOQuery& query)
{
    auto copy = std::make_unique<TADOQuery>();
    copy->SetSQL(query.SQL());
    for (int i = 0; i < query.Parameters()->Count(); ++i) {
        const TParameter* from = query.Parameters()->Items(i);
        TParameter* to = copy->Parameters()->AddParameter();
        to->SetName(from->Name());
        to->SetDataType(from->DataType());
        to->SetDirection(from->Direction());
        to->SetSize(from->Size());
        to->SetValue(from->Value());
    }
    return copy;
}

// The total is not known, so the bar has no end. *rows gets the last row number the writer
// reported (0 if none); a null rows is skipped.
QByteArray SnapshotOf(TDataSet& dataSet, const QString& name, int* rows)
{
    TPackageProgress progress(name, -1);
    int count = 0;
    const QByteArray bytes = TDataSnapshot::Write(dataSet, [&](int row) {
        count = row;
        progress.Row(row);
    });
    if (rows)
        *rows = count;
    return bytes;
}

// Counts the rows a copy of the query gives on the package file; a failure of Open is not caught
// here.
int LocalRowCount(const TADOQuery& query, const QString& packagePath)
{
    // A package the program is writing itself, or has checked.
    const platform::TTrustedPackageFile trusted(packagePath);
    const std::unique_ptr<TADOQuery> local = CopyOfQuery(query);
    local->SetConnectionString(LocalConnectionString(packagePath));
    local->Open();
    return local->RecordCount();
}

// Among rows named like the data set (any case), the last one with its tag wins, else the last one
// by name alone. For rows A/11, A/12 and A/13, a data set A with tag 12 finds A/12; with tag 14 it
// finds A/13.
const TPackageRow* FindRow(const std::vector<TPackageRow>& rows, const TCustomADODataSet* dataSet)
{
    const TPackageRow* found = nullptr;
    for (const TPackageRow& row : rows) {
        if (row.DataSetName.compare(dataSet->Name(), Qt::CaseInsensitive) != 0)
            continue;
        if (!found || row.Tag == dataSet->Tag() || found->Tag != dataSet->Tag())
            found = &row;
    }
    return found;
}

TDataSetStates::TDataSetStates(const TQuickRepExt& report)
{
    for (TCustomADODataSet* ds : AdoDataSets(report))
        FStates.push_back({ds, ds->Name(), ds->Tag(), ds->ConnectionString(), ds->Active()});
}

// Works in two passes: every data set is closed and given back its name, tag and connection before
// any is reopened, so none opens while another still carries changed settings. A rename that
// throws is logged and the rest go on.
void TDataSetStates::Restore(bool reopen) const
{
    for (const TState& s : FStates) {
        if (!s.DataSet)
            continue;
        s.DataSet->Close();
        try {
            s.DataSet->SetName(s.Name);
        } catch (...) {
            platform::LogDropped(lcReports, "data set name not put back");
        }
        s.DataSet->SetTag(s.Tag);
        s.DataSet->SetConnectionString(s.ConnectionString);
    }
    for (const TState& s : FStates) {
        if (!reopen || !s.DataSet || !s.Active)
            continue;
        try {
            s.DataSet->Open();
        } catch (...) {
            platform::LogDropped(lcReports, "data set not opened again");
        }
    }
}

// A connection string that is blank after trimming means no remote source, so the result is empty
// and no alias is looked up.
QString RemoteConnection(const TPackageRow& row)
{
    return row.ConnectString.trimmed().isEmpty() ? QString() : shell::AliasConnectionFor(row.ConnectString);
}

void OpenPackageDataSets(TQuickRepExt& report, const QString& path, const std::vector<TPackageRow>& rows, bool setPath,
                         const TDataSetStates* unpaired, QStringList* fromCopy, const QString& shown)
{
    TReportHolder& holder = ReportHolder();
    const QString local = LocalConnectionString(path);
    const std::vector<TCustomADODataSet*> sets = AdoDataSets(report);
    for (size_t k = 0; k < sets.size(); ++k) {
        TCustomADODataSet* ds = sets[k];
        const TPackageRow* row = FindRow(rows, ds);
        if (!row) {
            // Opening a package, every data set has its row: one without is a damaged package.
            if (!unpaired)
                throw EReportFileError(QStringLiteral("%1 (%2: brak danych źródła danych %3)")
                                           .arg(CodeText(pcNoDataSets), shown.isEmpty() ? path : shown, ds->Name()));
            // When refreshing, a data set new to the package takes back its recorded connection by
            // index. This assumes the same data-set order as when the states were recorded.
            ds->Close();
            ds->SetConnectionString(unpaired->ConnectionString(k));
            try {
                ds->Open();
            } catch (...) {
                platform::LogDropped(lcReports, "data set new to the package not opened");
            }
            continue;
        }
        ds->Close();
        const QString remote = RemoteConnection(*row);
        if (remote.isEmpty() && fromCopy)
            *fromCopy << ds->Name();
        ds->SetConnectionString(remote);
        ds->SetTag(row->Tag);
        if (auto* table = qobject_cast<TADOTable*>(ds)) {
            table->SetTableName(row->TableName);
            try {
                if (!remote.isEmpty())
                    table->Open();
            } catch (const EDatabaseError&) {
                platform::LogDropped(lcReports, "remote table not reached, its snapshot serves");
            }
            // When the remote table is missing or unreachable, the table is unbound from any
            // source and filled from the row's snapshot.
            if (!table->Active()) {
                table->SetConnectionString({});
                table->SetTableName({});
                table->LoadFromSnapshot(TDataSnapshot::Read(row->DataSet));
            }
            continue;
        }
        try {
            if (!remote.isEmpty())
                ds->Open();
        } catch (const EDatabaseError&) {
            platform::LogDropped(lcReports, "remote query not reached, the package's copies serve");
        }
        ds->SetCommandTimeout(30);
        // A query that reached its source marks the holder as not on package data. The flag and
        // path are set per data set, so the last one decides them.
        if (ds->Active()) {
            holder.bOLP_DS = false;
            if (setPath)
                holder.sPathToFile = remote;
            continue;
        }
        // Otherwise the query runs on the package's local copies; this open is not guarded, so its
        // failure reaches the caller.
        ds->SetConnectionString(local);
        holder.bOLP_DS = true;
        if (setPath)
            holder.sPathToFile = local;
        ds->Open();
    }
}

} // namespace olp
