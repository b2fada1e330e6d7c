// What saving, opening and refreshing a package share: the report's ADO data sets, their
// state kept for putting back, pairing them with the package's rows, opening them from it.
#pragma once
#include "reports/package/PackageDatabase.h"
#include <QByteArray>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

class TADOQuery;
class TCustomADODataSet;
class TDataSet;
class TQuickRepExt;

namespace olp {

// The report's ADO data sets in component order.
std::vector<TCustomADODataSet*> AdoDataSets(const TQuickRepExt& report);
bool IsTable(const TCustomADODataSet* dataSet);

// The path a caption holds in square brackets: the text after the first "[" (at most 1000
// characters) without its first "]"; the text itself when it holds no "[".
QString PackagePath(const QString& text);

// The package a report title names: the bracketed path when it holds one, with ".OLP" in place
// of another extension (a package's own name stays as written: names differ by letter case here).
QString PackageName(const QString& title);

// The report as the package keeps it: every data set closed and without its connection string
// (the caller has done that), the held meta-SQL after each query's SQL.
QByteArray TemplateBytes(TQuickRepExt& report);

// A query of the same SQL and parameters, without a connection.
std::unique_ptr<TADOQuery> CopyOfQuery(const TADOQuery& query);

// The rows the query (its SQL and parameter values) gives over the package's table copies;
// errors raise.
int LocalRowCount(const TADOQuery& query, const QString& packagePath);

// The snapshot of an open data set, written with the progress window; `rows` (when given) receives
// its row count.
QByteArray SnapshotOf(TDataSet& dataSet, const QString& name, int* rows = nullptr);

// The row of a data set: the one of its name (ignoring case), of its tag when several are.
const TPackageRow* FindRow(const std::vector<TPackageRow>& rows, const TCustomADODataSet* dataSet);

// Names, tags, connection strings and open state of the report's data sets, put back by
// Restore (with reopen, a data set that was open is opened again; a failure there leaves it
// closed).
class TDataSetStates {
public:
    explicit TDataSetStates(const TQuickRepExt& report);
    void Restore(bool reopen) const;
    // The connection string a data set had, by position.
    const QString& ConnectionString(size_t index) const { return FStates.at(index).ConnectionString; }

private:
    struct TState {
        QPointer<TCustomADODataSet> DataSet;
        QString Name;
        int Tag = 0;
        QString ConnectionString;
        bool Active = false;
    };
    std::vector<TState> FStates;
};

// The connection by which a data set reaches the remote source a package's row names: the string
// of the user's own alias that reaches that database, never the row's own; empty when no alias does.
QString RemoteConnection(const TPackageRow& row);

// Opens the report's data sets from the package's rows as a package opens: a query on its remote
// source, else on the table copies of the package's checked copy at `path` (ReadPackage) (the holder's bOLP_DS tells
// which, for the last query); a table on its remote source, else on its snapshot. A remote source is reached only
// through the user's alias to it (RemoteConnection); the names of the data sets whose row names no
// such source go to `fromCopy` (when given). sPathToFile follows only when setPath. A data set
// without a row takes the connection string of `unpaired` (when given) and is opened when it can
// be. Errors of the fallbacks reach the caller; a missing row is told by `shown` (the file the user
// opened), `path` when empty.
void OpenPackageDataSets(TQuickRepExt& report, const QString& path, const std::vector<TPackageRow>& rows, bool setPath,
                         const TDataSetStates* unpaired = nullptr, QStringList* fromCopy = nullptr,
                         const QString& shown = {});

} // namespace olp
