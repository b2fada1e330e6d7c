// Local copies of the tables a report's queries read, inside an offline package: the table
// names a query reads, the column type of each remote field and the copy itself.
#pragma once
#include "platform/data/DataSet.h"
#include <QSet>
#include <QString>
#include <QStringList>

class TQuickRepExt;

namespace olp {

class TPackageDatabase;

enum class TColumnKind { Text, Integer, Double, Numeric, Boolean, Date, Time, Timestamp, Blob };

struct TLocalColumn {
    QString Type; // as CREATE TABLE writes it
    TColumnKind Kind = TColumnKind::Text;
};

// The column a remote field of that type name (size, scale) becomes.
TLocalColumn LocalColumn(const QString& typeName, int size, int scale);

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
// earlier copy of the same name. `beforeOpen` prepares the remote connection (login session).
// Tables listed in `copied` ("source\ntable") are skipped and the new ones added. Throws
// EDatabaseError (or the SQL reader's error) naming the table.
void CopyQueryTables(const TQuickRepExt& report, const QString& sql, TPackageDatabase& package,
                     const QString& connectString, const TDataSet::TDataSetNotifyEvent& beforeOpen,
                     QSet<QString>* copied = nullptr);

} // namespace olp
