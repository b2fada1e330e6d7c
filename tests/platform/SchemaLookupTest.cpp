/*
 * Tests schema lookups through ODBC connections: table, field and index names from a SQLite and an
 * embedded Firebird database, a table opened in the order of a named index, and the connection's
 * hooks and string handling. The fixture builds the sales database from the shared data-set
 * support and adds a view and a table with a primary key and a unique column. Each lookup takes
 * the DbConnection of an opened TADOConnection.
 */
#include "DataSetFixture.h"
#include "platform/data/ADOConnection.h"
#include "platform/data/ADODataSet.h"
#include "platform/data/DbConnection.h"
#include "platform/data/SchemaLookup.h"
#include "platform/Firebird.h"
#include <QSqlError>
#include <QSqlQuery>
#include <gtest/gtest.h>

using namespace datatest;

class SchemaLookupTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        UseTestOdbcConfig();
        CreateSalesDatabase(db);
        // The view shows that views are listed among user tables; CODE UNIQUE gives KEYED the
        // index found further down.
        Exec(db, {"CREATE VIEW NORTH_ORDERS AS SELECT * FROM ORDERS WHERE REGION = 'NORTH'",
                  "CREATE TABLE KEYED (ID INTEGER PRIMARY KEY, CODE VARCHAR(5) UNIQUE)"});
    }
    testsupport::TempDir tmp;
    // tmp is declared before db, and members are initialised in declaration order, so the folder
    // exists when the file name is formed.
    QString db = tmp.file("schema.db");
};

TEST_F(SchemaLookupTest, TablesWithAndWithoutSystemTables)
{
    TADOConnection connection;
    connection.SetConnectionString(OdbcString(db));
    connection.Open();
    const QStringList user = GetTableNames(*connection.DbConnection(), false);
    // User tables come in alphabetical order, the view included.
    EXPECT_EQ(user, QStringList({"KEYED", "LINES", "NORTH_ORDERS", "ORDERS"}));
    const QStringList all = GetTableNames(*connection.DbConnection(), true);
    for (const QString& t : user)
        EXPECT_TRUE(all.contains(t)) << t.toStdString();
    EXPECT_EQ(GetFieldNames(*connection.DbConnection(), "LINES"), QStringList({"REGION", "YEAR", "ITEM", "QTY"}));
    // An unknown table gives an empty list rather than an exception.
    EXPECT_TRUE(GetFieldNames(*connection.DbConnection(), "NO_SUCH_TABLE").isEmpty());
}

TEST_F(SchemaLookupTest, FirebirdDatabaseListsSystemTablesAndIndexes)
{
    const QString fdb = tmp.file("pkg.fdb");
    platform::Firebird::createDatabase(fdb, "SYSDBA", {});
    {
        QSqlDatabase fb = platform::Firebird::open("schema-setup", platform::FbConnectParams(fdb));
        QSqlQuery q(fb);
        ASSERT_TRUE(q.exec("CREATE TABLE ORDERS (REGION VARCHAR(10), YR INTEGER, ITEM VARCHAR(20))"))
            << q.lastError().text().toStdString();
        ASSERT_TRUE(q.exec("CREATE UNIQUE INDEX IDX_ORDERS_KEY ON ORDERS (YR, REGION)"))
            << q.lastError().text().toStdString();
        // Committing before the close makes the table and index visible to the second connection
        // opened below.
        fb.commit();
    }
    platform::Firebird::close("schema-setup");

    TADOConnection connection;
    // The ODBC string sits inside Extended Properties of an MSDASQL string; the lookups must read
    // through that wrapping.
    connection.SetConnectionString(
        "Provider=MSDASQL.1;Persist Security Info=False;Extended Properties=\"DRIVER=Firebird/InterBase(r) driver;"
        "UID=SYSDBA;DBNAME="
        + fdb + "\"");
    connection.Open();
    // Without system tables the RDB$ tables drop out, leaving only ORDERS.
    EXPECT_EQ(GetTableNames(*connection.DbConnection(), false), QStringList({"ORDERS"}));
    const QStringList all = GetTableNames(*connection.DbConnection(), true);
    EXPECT_TRUE(all.contains("ORDERS"));
    EXPECT_TRUE(all.contains("RDB$RELATIONS"));
    EXPECT_EQ(GetFieldNames(*connection.DbConnection(), "ORDERS"), QStringList({"REGION", "YR", "ITEM"}));
    const QList<TIndexDef> defs = GetIndexDefs(*connection.DbConnection(), "ORDERS");
    ASSERT_EQ(defs.size(), 1);
    EXPECT_EQ(defs[0].Name, "IDX_ORDERS_KEY");
    // Fields come in key order (YR, REGION), not the table's column order.
    EXPECT_EQ(defs[0].Fields, QStringList({"YR", "REGION"}));
    EXPECT_TRUE(defs[0].Unique);
}

TEST_F(SchemaLookupTest, IndexesAndTheirFieldsInKeyOrder)
{
    TADOConnection connection;
    connection.SetConnectionString(
        "Provider=MSDASQL.1;Persist Security Info=False;Extended Properties=\"DRIVER=SQLite3;Database=" + db + "\"");
    connection.Open();
    const QList<TIndexDef> defs = GetIndexDefs(*connection.DbConnection(), "LINES");
    QStringList seen;
    for (const TIndexDef& d : defs)
        seen << d.Name + ":" + d.Fields.join(";") + (d.Unique ? "!" : "");
    // Sorted because the order of the lookup is not checked; a trailing ! would mark a unique
    // index, and neither LINES index has one.
    seen.sort();
    EXPECT_EQ(seen, QStringList({"IDX_LINES_ITEM:ITEM", "IDX_LINES_KEY:REGION;YEAR"}));

    bool uniqueCode = false;
    // The unique index on CODE is found by its field because its name is not set by the test.
    for (const TIndexDef& d : GetIndexDefs(*connection.DbConnection(), "KEYED"))
        if (d.Fields == QStringList{"CODE"})
            uniqueCode = d.Unique;
    EXPECT_TRUE(uniqueCode);
    // ORDERS in the SQLite database has no index, so the list is empty.
    EXPECT_TRUE(GetIndexDefs(*connection.DbConnection(), "ORDERS").isEmpty());
}

TEST_F(SchemaLookupTest, TableOrderedByItsIndexName)
{
    TADOTable t;
    t.SetConnectionString(OdbcString(db));
    t.SetTableName("LINES");
    t.SetIndexName("IDX_LINES_ITEM");
    t.Open();
    QStringList items;
    for (; !t.Eof(); t.Next())
        items << t.FieldByName("ITEM")->AsString();
    // Rows come sorted by ITEM, the key of the named index.
    EXPECT_EQ(items, QStringList({"n23-a", "n23-b", "n24-a", "s24-a", "s24-b", "wrong-year"}));
    t.Close();

    t.SetIndexName("NO_SUCH_INDEX");
    try {
        t.Open();
        FAIL();
    } catch (const EDatabaseError& e) {
        // An unknown index name throws at Open, the table stays closed, and the failed open leaves
        // no data connection behind.
        EXPECT_EQ(e.Message(), "Nie znaleziono indeksu 'NO_SUCH_INDEX'");
    }
    EXPECT_FALSE(t.Active());
    EXPECT_TRUE(OpenDataConnections().isEmpty());
}

TEST_F(SchemaLookupTest, ConnectionHooksSupplyCredentialsOrRefuse)
{
    TADOConnection connection;
    connection.SetConnectionString(OdbcString(db));
    int after = 0;
    // The hook fills user and password through its references and returns true to go on; they show
    // in UserID and Password while the connection string stays as set.
    connection.OnWillConnect = [](QString& user, QString& password) {
        user = "jan";
        password = "tajne";
        return true;
    };
    connection.OnAfterConnect = [&] { ++after; };
    connection.Open();
    EXPECT_TRUE(connection.Connected());
    EXPECT_EQ(connection.UserID(), "jan");
    EXPECT_EQ(connection.Password(), "tajne");
    EXPECT_EQ(connection.ConnectionString(), OdbcString(db));
    EXPECT_EQ(after, 1);

    // Data sets on the connection share it and open it when needed.
    connection.Close();
    TADOQuery q;
    q.SetConnection(&connection);
    q.SetSQLText("SELECT COUNT(*) AS N FROM ORDERS");
    // Opening a query on a closed connection opens the connection, and OnAfterConnect runs again,
    // so after reaches 2.
    q.Open();
    EXPECT_TRUE(connection.Connected());
    EXPECT_EQ(q.FieldByName("N")->AsInteger(), 3);
    EXPECT_EQ(after, 2);
    q.Close();
    connection.Close();

    // A hook returning false makes Open throw EAbort and leaves no connection open.
    connection.OnWillConnect = [](QString&, QString&) { return false; };
    EXPECT_THROW(connection.Open(), EAbort);
    EXPECT_FALSE(connection.Connected());
    EXPECT_TRUE(OpenDataConnections().isEmpty());

    // Setting a string closes the connection; a data-link file has no parameters to show.
    connection.SetConnectionString("FILE NAME=/tmp/x.udl");
    EXPECT_TRUE(connection.ConnectionParams().isEmpty());
    // A string other than a data-link file splits at its semicolons into parameters in written
    // order.
    connection.SetConnectionString("Provider=MSDASQL.1;Persist Security Info=False;User ID=SYSDBA;Data Source=X");
    EXPECT_EQ(connection.ConnectionParams(),
              QStringList({"Provider=MSDASQL.1", "Persist Security Info=False", "User ID=SYSDBA", "Data Source=X"}));
}
