// Rows into a table of a package, several rows a statement (one EXECUTE BLOCK of as many inserts,
// within the engine's limit of 64 KB of values a statement) and the rest one by one.
#pragma once
#include "reports/package/LocalColumns.h"
#include <QList>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <vector>

namespace olp {

class TRowInserter {
public:
    // `table` and `names` quoted; `tableName` names the table in errors (EDatabaseError).
    TRowInserter(const QSqlDatabase& db, const QString& table, const QStringList& names,
                 const std::vector<TLocalColumn>& columns, const QString& tableName);

    // Takes the next row's values, one per column.
    void Add(QList<QVariant>& values);
    // Writes the rows that did not fill a statement.
    void Finish();
    void Cancel();

private:
    void Prepare(QSqlQuery& q, const QString& sql);
    // Binds the statement's values from `values` at `from` and runs it; `firstRow` names the rows.
    void Exec(QSqlQuery& q, const QList<QVariant>& values, qsizetype from, int firstRow);

    QSqlQuery FBlock;
    QSqlQuery FSingle;
    int FColumns;
    QString FTableName;
    int FBlockRows = 1;
    int FRows = 0;
    QList<QVariant> FPending;
};

} // namespace olp
