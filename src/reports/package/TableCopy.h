// Local copies of the tables a report's queries read, inside an offline package: the table
// names a query reads, the column type of each remote field and the copy itself.
#pragma once
#include "platform/data/DataSet.h"
#include "reports/package/LocalColumns.h"
#include <QSet>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

class TQuickRepExt;

namespace olp {

class TPackageDatabase;

// The name the package stores for a table or column name: an ordinary ASCII identifier as the
// engine keeps an unquoted one (upper case), anything else (a quoted name) exactly. Only the
// last part of a qualified table name counts.
QString StoredName(const QString& writtenName);
// A stored name as a quoted identifier.
QString QuotedName(const QString& storedName);
// True for the names of the package's own tables.
bool IsPackageTable(const QString& storedName);

// The tables a query reads, as the query writes them, each once; for an empty text the table
// names of the report's ADO tables. A text the SQL reader cannot read raises its error.
QStringList TablesOfQuery(const TQuickRepExt& report, const QString& sql);

// Copies every table `sql` reads from the source `connectString` into the package, replacing an
// earlier copy of the same name; a text column is made wide enough for the longest text in it. `beforeOpen` prepares
// the remote connection (login session). Tables listed in `copied` ("source\ntable") are skipped and the new ones
// added. Throws EDatabaseError (or the SQL reader's error) naming the table.
void CopyQueryTables(const TQuickRepExt& report, const QString& sql, TPackageDatabase& package,
                     const QString& connectString, const TDataSet::TDataSetNotifyEvent& beforeOpen,
                     QSet<QString>* copied = nullptr);

// The copied tables of a package (stored names), its own two left out.
QStringList PackageCopyTables(const QSqlDatabase& db);

// Copies a table of one package into another with its columns as they stand. Throws EDatabaseError
// naming the table, or EPackageError 9 for a column of a type the program does not make.
void CopyPackageTable(TPackageDatabase& from, TPackageDatabase& to, const QString& storedName);

} // namespace olp
