// Not part of the program: the query builder alone in a window over an SQLite file reached
// through the SQLite ODBC driver, for trying it by hand. Prints the SQL at every change.
#include "platform/data/ADOConnection.h"
#include "query/QueryDatabase.h"
#include "query/VisualQuery.h"
#include <QApplication>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <cstdio>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s DATABASE.db\n", argv[0]);
        return 2;
    }
    const QString file = QString::fromLocal8Bit(argv[1]);
    if (!QFile::exists(file)) {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("setup"));
        db.setDatabaseName(file);
        db.open();
        QSqlQuery q(db);
        for (const char* s :
             {"CREATE TABLE ORDERS (ID INTEGER, CUSTOMER_ID INTEGER, AMOUNT DOUBLE, REGION VARCHAR(10))",
              "CREATE TABLE CUSTOMERS (ID INTEGER, NAME VARCHAR(40), REGION VARCHAR(10))",
              "CREATE TABLE \"Pozycje zamówień\" (ID INTEGER, ZAMOWIENIE INTEGER, \"Ilość sztuk\" INTEGER)"})
            q.exec(QString::fromUtf8(s));
        db.close();
    }
    TADOConnection connection;
    connection.SetConnectionString(QStringLiteral("Driver=SQLite3;Database=") + file);
    query::TatADODatabase database;
    database.SetConnection(&connection);
    query::TatVisualQuery builder;
    builder.setWindowTitle(QStringLiteral("Kreator zapytań"));
    builder.resize(1400, 900);
    builder.SetDatabase(&database);
    QObject::connect(&builder, &query::TatVisualQuery::MetaSQLChanged, [&] {
        std::printf("---\n%s\n", builder.SQL().toUtf8().constData());
        std::fflush(stdout);
    });
    builder.showMaximized();
    return app.exec();
}
