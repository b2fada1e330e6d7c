/*
 * Tests turn ADO-style connection strings into ODBC or Firebird targets with
 * TranslateConnectionString, then open TADOQuery and TADOTable data sets on them. They check
 * driver errors, connection sharing, the refusal of SQL that writes, password stripping, missing
 * SQLite files and DatabaseIdentity comparison. Fixture tests first call UseTestOdbcConfig, which
 * lets the TolvidarTest data source reach the file DsnDatabase() names, and keep their files in a
 * per-test TempDir. After opening and closing data sets, the tests read OpenDataConnections to
 * check that no connection stays open.
 */
#include "DataSetFixture.h"
#include "platform/Firebird.h"
#include "platform/data/ADODataSet.h"
#include "platform/data/ConnectionString.h"
#include "platform/data/DatabaseIdentity.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

using namespace datatest;

// One translation row: the ADO string, the user and password passed to the call separately, and
// the exact ODBC string expected back.
struct TranslationCase {
    const char* ado;
    const char* user;
    const char* password;
    const char* odbc;
};

TEST(ConnectionStringTest, AdoStringsBecomeOdbcConnections)
{
    // The last case writes the data source name in quotes and in lower case, yet expects
    // DSN=TolvidarTest, so the name is matched against the configured test source.
    UseTestOdbcConfig();
    // The rows cover these rules. Separate credentials are appended as UID and PWD after the DSN.
    // A password containing ';' is dropped while the user is kept, but one with a space passes.
    // Extended Properties wins over a Data Source item. A bare Driver= string passes through with
    // its key written DRIVER.
    const TranslationCase cases[] = {
        {"Provider=MSDASQL.1;Persist Security Info=False;Data Source=TolvidarTest", "", "", "DSN=TolvidarTest"},
        {"Provider=MSDASQL.1;Persist Security Info=False;User ID=jan;Password=tajne;Data Source=TolvidarTest", "", "",
         "DSN=TolvidarTest;UID=jan;PWD=tajne"},
        // A password the SQLite driver would read apart is left out.
        {"Provider=MSDASQL.1;Persist Security Info=False;Data Source=TolvidarTest", "ola", "x;y",
         "DSN=TolvidarTest;UID=ola"},
        {"Provider=MSDASQL.1;Persist Security Info=False;Data Source=TolvidarTest", "ola", "x y",
         "DSN=TolvidarTest;UID=ola;PWD=x y"},
        {"Provider=MSDASQL.1;Extended Properties=\"DRIVER=SQLite3;Database=/tmp/a b.db\"", "", "",
         "DRIVER=SQLite3;Database=/tmp/a b.db"},
        {"Provider=MSDASQL.1;Extended Properties=\"DSN=TolvidarTest;UID=a\";Data Source=INNE", "", "",
         "DSN=TolvidarTest;UID=a"},
        {"Driver=SQLite3;Database=/tmp/x.db", "", "", "DRIVER=SQLite3;Database=/tmp/x.db"},
        {"Provider=MSDASQL.1;Data Source='tolvidartest'", "", "", "DSN=TolvidarTest"},
    };
    for (const auto& c : cases) {
        const TDbTarget t = TranslateConnectionString(c.ado, c.user, c.password);
        // Each expectation streams the source string, so a failing row names itself.
        EXPECT_EQ(t.kind, TDbTarget::Odbc) << c.ado;
        EXPECT_EQ(t.odbc, QString::fromUtf8(c.odbc)) << c.ado;
    }
}

// A Firebird driver named inside Extended Properties gives a Firebird target, with DBNAME, UID and
// PWD split into database, user and password instead of an ODBC string.
TEST(ConnectionStringTest, FirebirdDriverGoesToTheFirebirdLayer)
{
    const TDbTarget t = TranslateConnectionString(
        "Provider=MSDASQL.1;Persist Security Info=False;Extended Properties=\"DRIVER=Firebird/InterBase(r) "
        "driver;UID=SYSDBA;PWD=secret;DBNAME=/data/pkg.fdb\"");
    EXPECT_EQ(t.kind, TDbTarget::Firebird);
    EXPECT_EQ(t.database, "/data/pkg.fdb");
    EXPECT_EQ(t.user, "SYSDBA");
    EXPECT_EQ(t.password, "secret");
}

// The data-link file is written in UTF-16 with a byte-order mark and CRLF lines. A FILE NAME=
// string must make the translation read the file, skip the [oledb] header and the comment line,
// and translate the provider line.
TEST(ConnectionStringTest, DataLinkFileIsRead)
{
    UseTestOdbcConfig();
    testsupport::TempDir tmp;
    const QString udl = tmp.file("link.udl");
    QFile f(udl);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    const QString text = "[oledb]\r\n; Everything after this line is an OLE DB initstring\r\n"
                         "Provider=MSDASQL.1;Persist Security Info=False;Data Source=TolvidarTest\r\n";
    // FF FE is the byte-order mark for little-endian UTF-16.
    f.write("\xff\xfe");
    // Writes text.size() code units of two bytes each, so a text of 120 characters becomes 240
    // bytes after the mark.
    f.write(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    f.close();
    EXPECT_EQ(TranslateConnectionString("FILE NAME=" + udl).odbc, "DSN=TolvidarTest");
}

// Refused: an OLE DB provider other than the ODBC bridge, the bridge with no data source at all,
// and a string with no items. Each throws EDatabaseError rather than returning an empty target.
TEST(ConnectionStringTest, StringsThatLeadNowhereAreRefused)
{
    EXPECT_THROW(TranslateConnectionString("Provider=SQLOLEDB.1;Data Source=srv"), EDatabaseError);
    EXPECT_THROW(TranslateConnectionString("Provider=MSDASQL.1;Persist Security Info=False"), EDatabaseError);
    EXPECT_THROW(TranslateConnectionString(";"), EDatabaseError);
}

class DataSetConnectionTest : public ::testing::Test {
protected:
    void SetUp() override { UseTestOdbcConfig(); }
    testsupport::TempDir tmp;
};

// Rebuilds table T with one row in the file behind the data source, so opening by DSN name has
// known content whatever ran before.
TEST_F(DataSetConnectionTest, OpensThroughADataSourceName)
{
    Exec(DsnDatabase(), {"DROP TABLE IF EXISTS T", "CREATE TABLE T (ID INTEGER)", "INSERT INTO T VALUES (7)"});
    TADOQuery q;
    q.SetConnectionString("Provider=MSDASQL.1;Persist Security Info=False;Data Source=TolvidarTest");
    q.SetSQLText("SELECT ID FROM T");
    q.Open();
    EXPECT_EQ(q.FieldByName("ID")->AsInteger(), 7);
}

// Each bad case must fail on Open with the driver's own text: the unknown driver or DSN name, or
// the SQLite message. The query must then be inactive with no fields, and no connection may stay
// open, so a failed Open releases everything it took.
TEST_F(DataSetConnectionTest, BadInputGivesTheDriverMessageAndLeavesNothingOpen)
{
    const QString db = tmp.file("c.db");
    CreateSalesDatabase(db);
    struct Case {
        QString connection;
        QString sql;
        QString expected;
    };
    const Case cases[] = {
        {"Driver=NoSuchDriver;Database=" + db, "SELECT 1", "NoSuchDriver"},
        {"Provider=MSDASQL.1;Data Source=NoSuchDsn", "SELECT 1", "NoSuchDsn"},
        {OdbcString(db), "SELECT * FROM WHERE", "syntax error"},
        {OdbcString(db), "SELECT * FROM NO_TABLE", "no such table"},
    };
    for (const auto& c : cases) {
        TADOQuery q;
        q.SetConnectionString(c.connection);
        q.SetSQLText(c.sql);
        try {
            q.Open();
            // ADD_FAILURE rather than FAIL, so the state checks below still run for a case that
            // wrongly opened.
            ADD_FAILURE() << "opened: " << c.sql.toStdString();
        } catch (const EDatabaseError& e) {
            EXPECT_TRUE(e.Message().contains(c.expected, Qt::CaseInsensitive)) << e.Message().toStdString();
        }
        EXPECT_FALSE(q.Active());
        EXPECT_EQ(q.FieldCount(), 0);
        EXPECT_TRUE(OpenDataConnections().isEmpty()) << c.connection.toStdString();
    }
}

// Two queries on one database: the SQLite case expects two connections, and the Firebird case
// expects one shared connection. Closing the first query leaves exactly one connection in both
// cases, and closing the second leaves none. A shared connection therefore lives until its last
// data set closes.
TEST_F(DataSetConnectionTest, DataSetsOfOneDatabaseShareAConnectionWhereTheDriverCanShare)
{
    const QString db = tmp.file("s.db");
    CreateSalesDatabase(db);
    const QString fdb = tmp.file("s.fdb");
    // Creates an empty Firebird database with the SYSDBA user and an empty password.
    platform::Firebird::createDatabase(fdb, "SYSDBA", {});
    // The SQLite driver reads another statement's open result to its end first: a connection each.
    const struct {
        QString connection;
        QString sql;
        int connections;
    } cases[] = {
        {OdbcString(db), "SELECT * FROM ORDERS", 2},
        {"DRIVER=Firebird/InterBase(r) driver;DBNAME=" + fdb, "select 1 from rdb$database", 1},
    };
    for (const auto& c : cases) {
        TADOQuery a, b;
        for (TADOQuery* q : {&a, &b}) {
            q->SetConnectionString(c.connection);
            q->SetSQLText(c.sql);
            q->Open();
        }
        EXPECT_EQ(OpenDataConnections().size(), c.connections) << c.connection.toStdString();
        a.Close();
        EXPECT_EQ(OpenDataConnections().size(), 1) << c.connection.toStdString();
        b.Close();
        EXPECT_TRUE(OpenDataConnections().isEmpty()) << c.connection.toStdString();
    }
}

// Four ways a query could write: a lower-case DELETE, a DELETE after a SELECT in the same text, a
// WITH clause leading into DELETE, and SELECT INTO. Each must be refused before it runs, with a
// message that starts with the fixed prefix naming the data set qZamowienia. The unchanged order
// count at the end shows that none of them ran.
TEST_F(DataSetConnectionTest, AQueryThatWouldChangeDataNeverReachesTheDatabase)
{
    const QString db = tmp.file("w.db");
    CreateSalesDatabase(db);
    const QString countSql = "SELECT COUNT(*) FROM ORDERS";
    TADOQuery count;
    count.SetConnectionString(OdbcString(db));
    count.SetSQLText(countSql);
    count.Open();
    const int orders = count.Fields(0)->AsInteger();
    count.Close();
    // Orders must exist. On an empty table a DELETE that did run would leave the count unchanged,
    // and the final check could not see it.
    ASSERT_GT(orders, 0);
    for (const char* sql : {"delete from ORDERS", "SELECT 1; DELETE FROM ORDERS",
                            "WITH x AS (SELECT 1) DELETE FROM ORDERS", "SELECT * INTO KOPIA FROM ORDERS"}) {
        TADOQuery q;
        q.SetName("qZamowienia");
        q.SetConnectionString(OdbcString(db));
        q.SetSQLText(sql);
        try {
            q.Open();
            ADD_FAILURE() << "opened: " << sql;
        } catch (const EDatabaseError& e) {
            EXPECT_TRUE(e.Message().startsWith("Zapytanie źródła danych qZamowienia ")) << e.Message().toStdString();
        }
        EXPECT_FALSE(q.Active());
    }
    count.Open();
    EXPECT_EQ(count.Fields(0)->AsInteger(), orders);
}

// ConnectionString() gives back the stored string with every password item removed: a top-level
// Password, a PWD inside Extended Properties (whose quotes come back as braces) and a
// provider-specific database password. A string without a password is returned unchanged.
TEST(ConnectionStringTest, DataSetsKeepNoPasswords)
{
    const std::pair<QString, QString> cases[] = {
        {"Provider=MSDASQL.1;Persist Security Info=False;User ID=jan;Password=tajne;Data Source=KADRY",
         "Provider=MSDASQL.1;Persist Security Info=False;User ID=jan;Data Source=KADRY"},
        {"Provider=MSDASQL.1;Extended Properties=\"DSN=KADRY;UID=a;PWD=b\"",
         "Provider=MSDASQL.1;Extended Properties={DSN=KADRY;UID=a}"},
        {"Driver=SQLite3;Database=/tmp/x.db", "Driver=SQLite3;Database=/tmp/x.db"},
        {"Provider=Microsoft.Jet.OLEDB.4.0;Jet OLEDB:Database Password=x;Data Source=a.mdb",
         "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=a.mdb"},
    };
    for (const auto& [stored, kept] : cases) {
        TADOTable t;
        t.SetConnectionString(stored);
        EXPECT_EQ(t.ConnectionString().toStdString(), kept.toStdString());
    }
}

// Opening a SQLite database never makes it: the driver would create a missing file.
TEST_F(DataSetConnectionTest, AMissingSqliteDatabaseIsAnErrorNamingItAndIsNeverMade)
{
    // The missing file lies in an existing, empty directory, so the isEmpty check after the loop
    // shows that no database or side file was made there.
    const QString missing = tmp.file("brak/firma.db");
    QDir().mkpath(tmp.file("brak"));
    const QString dsnFile = DsnDatabase();
    Exec(dsnFile, {"CREATE TABLE IF NOT EXISTS T (ID INTEGER)"});
    // Moving the data source's file aside makes the DSN case point at a missing file, and its
    // error must then name that file. The file is moved back before the final open.
    ASSERT_TRUE(QFile::rename(dsnFile, dsnFile + ".off"));
    struct Case {
        QString connection;
        QString named;
    };
    // The cases are a direct string, the same string with NoCreat=0 appended, one inside Extended
    // Properties, and a DSN. In each, Open must fail with a message holding the path and must
    // leave no file at it.
    const Case cases[] = {
        {OdbcString(missing), missing},
        {OdbcString(missing) + ";NoCreat=0", missing},
        {"Provider=MSDASQL.1;Extended Properties=\"Driver=SQLite3;Database=" + missing + "\"", missing},
        {"Provider=MSDASQL.1;Data Source=TolvidarTest", dsnFile},
    };
    for (const Case& c : cases) {
        TADOQuery q;
        q.SetConnectionString(c.connection);
        q.SetSQLText("SELECT 1");
        try {
            q.Open();
            ADD_FAILURE() << "opened " << c.connection.toStdString();
        } catch (const EDatabaseError& e) {
            EXPECT_TRUE(e.Message().contains(c.named)) << e.Message().toStdString();
        }
        EXPECT_FALSE(QFileInfo::exists(c.named)) << c.connection.toStdString();
    }
    EXPECT_TRUE(QDir(tmp.file("brak")).isEmpty());
    ASSERT_TRUE(QFile::rename(dsnFile + ".off", dsnFile));
    // An existing database opens as before.
    TADOQuery q;
    q.SetConnectionString("Provider=MSDASQL.1;Data Source=TolvidarTest");
    q.SetSQLText("SELECT COUNT(*) FROM T");
    // After the file is restored, the same DSN opens normally, so refusing missing files does not
    // block existing ones.
    EXPECT_NO_THROW(q.Open());
}

// DatabaseIdentity reduces a string to its driver and place. Credentials, StepAPI and NoCreat
// items, braces around the driver, a ./ in the path, a symbolic link and the case of a host name
// leave it unchanged. A different file, driver or host, or a different TLS or SSL setting, changes
// it. Strings that lead nowhere give an empty identity.
TEST_F(DataSetConnectionTest, StringsReachTheSameDatabaseByTheirDriverAndPlaceAlone)
{
    const QString a = tmp.file("a.db");
    Exec(a, {"CREATE TABLE T (ID INTEGER)"});
    // lacze.db is a symbolic link to a.db, and the third case expects both to be the same
    // database, so paths are resolved through links.
    ASSERT_TRUE(QFile::link(a, tmp.file("lacze.db")));
    const QString fb = "DRIVER=Firebird/InterBase(r) driver;DBNAME=" + tmp.file("k.fdb");
    // Writes a data-link file in UTF-8 rather than UTF-16 and returns its path. Items after the
    // file name in a string are combined with what the file holds.
    const auto writeUdl = [&](const QString& name, const QString& text) {
        QFile f(tmp.file(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(("[oledb]\r\n" + text + "\r\n").toUtf8());
        return tmp.file(name);
    };
    const QString udl = writeUdl("firma.udl",
                                 "Provider=MSDASQL.1;Extended Properties=\"Driver=SQLite3;Database=" + a + "\"");
    const QString copy = writeUdl("kopia.udl",
                                  "Provider=MSDASQL.1;Extended Properties=\"Driver=SQLite3;Database=" + a + "\"");
    const QString odbcUdl = writeUdl("odbc.udl", "Driver=SQLite3;Database=" + a);
    const QString pg = "Driver=PostgreSQL Unicode;Server=db1;Port=5432;Database=firma";
    const QString pgUdl = writeUdl("pg.udl", pg);
    struct Case {
        QString one;
        QString other;
        bool same;
    };
    const Case cases[] = {
        {OdbcString(a), "DRIVER={SQLite3};Database=" + tmp.path() + "/./a.db;NoCreat=1;StepAPI=0;UID=jan;PWD=x", true},
        {OdbcString(a), "Provider=MSDASQL.1;Extended Properties=\"Driver=SQLite3;Database=" + a + "\"", true},
        {OdbcString(a), OdbcString(tmp.file("lacze.db")), true},
        {OdbcString(DsnDatabase()), "Provider=MSDASQL.1;Data Source=TolvidarTest", true},
        {fb, fb + ";UID=SYSDBA;PWD=tajne", true},
        {OdbcString(a), OdbcString(tmp.file("b.db")), false},
        {OdbcString(a), "Driver=NoSuchDriver;Database=" + a, false},
        {OdbcString(tmp.file("k.fdb")), fb, false},
        {"Driver=PostgreSQL Unicode;Server=db1;Port=5432;Database=firma",
         "Driver=PostgreSQL Unicode;Server=DB1;Port=5432;Database=firma;UID=jan", true},
        {"Driver=PostgreSQL Unicode;Server=db1;Port=5432;Database=firma",
         "Driver=PostgreSQL Unicode;Server=db2;Port=5432;Database=firma", false},
        // How the connection is protected counts as much as where it goes.
        {pg + ";SSLmode=require", pg + ";sslmode=REQUIRE", true},
        {pg + ";SSLmode=require", pg, false},
        {pg + ";SSLmode=require", pg + ";SSLmode=disable", false},
        {"Driver=MariaDB Unicode;SERVER=db1;DATABASE=firma;FORCETLS=1",
         "Driver=MariaDB Unicode;SERVER=db1;DATABASE=firma", false},
        // A data-link file counts by the string it holds, with the items written beside it.
        {"File Name=" + udl, OdbcString(a), true},
        {"File Name=" + udl, "File Name=" + copy + ";", true},
        {"File Name=" + odbcUdl, OdbcString(a), true},
        {"File Name=" + odbcUdl + ";Database=" + tmp.file("b.db"), OdbcString(a), false},
        {"File Name=" + pgUdl, pg + ";UID=jan", true},
        {"File Name=" + pgUdl, "File Name=" + pgUdl + ";Servername=127.0.0.1;Port=45432", false},
        {"File Name=" + pgUdl, "File Name=" + pgUdl + ";SSLmode=disable", false},
    };
    for (const Case& c : cases) {
        // Every first string must resolve, and comparing identities must agree with SameDatabase
        // for every pair.
        const QString one = DatabaseIdentity(c.one), other = DatabaseIdentity(c.other);
        EXPECT_FALSE(one.isEmpty()) << c.one.toStdString();
        EXPECT_EQ(one == other, c.same) << c.one.toStdString() << " / " << c.other.toStdString();
        EXPECT_EQ(SameDatabase(c.one, c.other), c.same) << c.one.toStdString() << " / " << c.other.toStdString();
    }
    EXPECT_TRUE(DatabaseIdentity("Provider=SQLOLEDB.1;Data Source=srv").isEmpty());
    EXPECT_TRUE(DatabaseIdentity(";").isEmpty());
    EXPECT_TRUE(DatabaseIdentity("File Name=" + tmp.file("brak.udl")).isEmpty());
    // Two strings that both resolve to an empty identity are still not the same database, even
    // though the empty strings are equal.
    EXPECT_FALSE(SameDatabase(";", ";"));
}

TEST_F(DataSetConnectionTest, ADatabaseWhoseStringHoldsDsnOpens)
{
    // Qt's ODBC layer takes a name holding ".dsn" for a file data source.
    ASSERT_TRUE(QDir(tmp.path()).mkpath("kopie.dsn"));
    // The database lies inside a directory whose name holds ".dsn".
    const QString file = tmp.file("kopie.dsn/a.db");
    Exec(file, {"CREATE TABLE T (ID INTEGER)", "INSERT INTO T VALUES (7)"});
    // Tried with no credentials, with a user and an empty password, and with a password that
    // itself holds ".dsn"; every form must still open the file.
    for (const auto& [user, password] :
         std::initializer_list<std::pair<QString, QString>>{{}, {"jan", ""}, {"jan", "x.dsn"}}) {
        TADOQuery q;
        q.SetConnectionString(OdbcString(file));
        q.SetLoginCredentials(user, password);
        q.SetSQLText("SELECT ID FROM T");
        q.Open();
        EXPECT_EQ(q.Fields(0)->AsInteger(), 7) << user.toStdString() << "/" << password.toStdString();
    }
}
