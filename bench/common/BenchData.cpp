/*
 * Builds the SQLite table the benchmarks read, through a named connection of its own that is
 * removed once it is done.
 */
#include "BenchData.h"
#include <QSqlDatabase>
#include <QSqlQuery>

void CreateBenchTable(const QString& file, int rows)
{
    const QString name = QStringLiteral("bench-setup");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(file);
        db.open();
        QSqlQuery q(db);
        q.exec(QStringLiteral(
            "CREATE TABLE T (ID INTEGER, NAME TEXT, CITY TEXT, CODE TEXT, NOTE TEXT, CAT INTEGER, AMOUNT DOUBLE)"));
        // One transaction around all the inserts, so the rows are committed together rather than
        // one by one.
        db.transaction();
        q.prepare(QStringLiteral("INSERT INTO T VALUES (?, ?, ?, ?, ?, ?, ?)"));
        for (int i = 1; i <= rows; ++i) {
            q.addBindValue(i);
            q.addBindValue(QStringLiteral("Klient numer %1").arg(i));
            q.addBindValue(QStringLiteral("Miasto %1").arg(i % 97));
            // Row 3 gives 21, padded to five digits as K-00021.
            q.addBindValue(QStringLiteral("K-%1").arg(i * 7 % 100000, 5, 10, QLatin1Char('0')));
            q.addBindValue(QStringLiteral("Uwagi do pozycji %1").arg(i % 13));
            q.addBindValue((i - 1) / 100);
            q.addBindValue(i * 0.25);
            q.exec();
        }
        db.commit();
        db.close();
    }
    // Removed only after the block has destroyed db and q, since Qt warns of a connection still in
    // use otherwise.
    QSqlDatabase::removeDatabase(name);
}
