/*
 * Tests the Firebird wrapper on the embedded engine: creating database files, opening and closing
 * named QSqlDatabase connections, and the FbError messages for failed calls. Each fixture test
 * points the configuration directory into its temporary directory and resets it afterwards. A
 * connection is opened under a name and ended with Firebird::close under the same name, and
 * queries run in an inner scope so their handles are gone before the close. A failed open leaves
 * no connection under its name. isServerName and shortServerMessage are checked as plain
 * functions.
 */
#include "platform/Firebird.h"
#include "platform/AppPaths.h"
#include "TestSupport.h"
#include <QFile>
#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>
#include <cerrno>
#include <gtest/gtest.h>

using platform::FbConnectParams;
using platform::FbError;
using platform::Firebird;

class FirebirdTest : public ::testing::Test {
protected:
    void SetUp() override { platform::setConfigDir(tmp.file("cfg")); }
    void TearDown() override { platform::setConfigDir({}); }
    testsupport::TempDir tmp;
};

TEST_F(FirebirdTest, CreatesEmbeddedDatabaseAndKeepsPolishTextInWin1250Columns)
{
    const QString path = tmp.file("USERS.GDB");
    Firebird::createDatabase(path, "SYSDBA", {});
    ASSERT_TRUE(QFile::exists(path));
    {
        // The inner scope destroys db and q before close, since Qt's removal of a named connection
        // expects no handle still using it.
        QSqlDatabase db = Firebird::open("fbtest1", FbConnectParams{path});
        QSqlQuery q(db);
        ASSERT_TRUE(q.exec("CREATE TABLE T (ID INTEGER, NAZWA VARCHAR(20) CHARACTER SET WIN1250)"))
            << q.lastError().text().toStdString();
        ASSERT_TRUE(q.prepare("INSERT INTO T (ID, NAZWA) VALUES (:ID, :NAZWA)"));
        q.bindValue(":ID", 1);
        q.bindValue(":NAZWA", QString::fromUtf8("Zażółć gęślą"));
        ASSERT_TRUE(q.exec()) << q.lastError().text().toStdString();
        ASSERT_TRUE(q.exec("SELECT NAZWA, OCTET_LENGTH(NAZWA) FROM T"));
        ASSERT_TRUE(q.next());
        EXPECT_EQ(q.value(0).toString(), QString::fromUtf8("Zażółć gęślą"));
        // In UTF-8 the text would take 19 bytes, since seven of its twelve characters need two
        // bytes each.
        EXPECT_EQ(q.value(1).toInt(), 12); // one byte a letter: stored in WIN1250
    }
    Firebird::close("fbtest1");
}

TEST_F(FirebirdTest, ClosesADatabaseAfterAnInterruptedCall)
{
    const QString path = tmp.file("przerwany.fdb");
    Firebird::createDatabase(path, "SYSDBA", {});
    ASSERT_TRUE(Firebird::open("fbeintr", FbConnectParams{path}).isOpen());
    // As a signal leaves it after an interrupted call: the engine's detach spun on it for ever.
    errno = EINTR;
    Firebird::close("fbeintr");
    EXPECT_FALSE(QSqlDatabase::contains("fbeintr"));
    // and the file is free again
    ASSERT_TRUE(Firebird::open("fbeintr", FbConnectParams{path}).isOpen());
    // errno is set again so the last close meets the same state.
    errno = EINTR;
    Firebird::close("fbeintr");
}

TEST_F(FirebirdTest, RefusesToCreateOverAnExistingFile)
{
    const QString path = tmp.file("exists.fdb");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("keep me");
    f.close();
    EXPECT_THROW(Firebird::createDatabase(path, "SYSDBA", {}), FbError);
    QFile g(path);
    ASSERT_TRUE(g.open(QIODevice::ReadOnly));
    // The refused create leaves the existing bytes untouched.
    EXPECT_EQ(g.readAll(), QByteArray("keep me"));
}

TEST_F(FirebirdTest, OpenErrorsNameTheFile)
{
    const QString missing = tmp.file("missing.fdb");
    try {
        Firebird::open("fbtest2", FbConnectParams{missing});
        FAIL() << "opened a missing file";
    } catch (const FbError& e) {
        EXPECT_TRUE(e.message().contains(missing));
    }
    const QString junk = tmp.file("junk.fdb");
    QFile f(junk);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // 8192 bytes of 'x' make a file that exists but is no database.
    f.write(QByteArray(8192, 'x'));
    f.close();
    try {
        Firebird::open("fbtest3", FbConnectParams{junk});
        FAIL() << "opened a file that is not a database";
    } catch (const FbError& e) {
        EXPECT_TRUE(e.message().contains(junk));
    }
    // The failed open leaves no connection registered under its name.
    EXPECT_FALSE(QSqlDatabase::contains("fbtest3"));
}

// A file from elsewhere is opened without running its own triggers: here one that refuses every
// connection, the way a trigger that does harm would run at every one.
TEST_F(FirebirdTest, AFileIsOpenedWithoutItsDatabaseTriggersWhenAsked)
{
    const QString file = tmp.file("wyzwalacz.fdb");
    Firebird::createDatabase(file, "SYSDBA", {});
    {
        QSqlDatabase db = Firebird::open("fbtrig", FbConnectParams{file});
        QSqlQuery q(db);
        ASSERT_TRUE(q.exec("CREATE EXCEPTION E_NIE 'polaczenie odrzucone'")) << q.lastError().text().toStdString();
        // The ON CONNECT trigger raises E_NIE, so from now on every ordinary attach fails with
        // that exception's text.
        ASSERT_TRUE(q.exec("CREATE TRIGGER T_POLACZENIE ON CONNECT AS BEGIN EXCEPTION E_NIE; END"));
    }
    Firebird::close("fbtrig");
    try {
        Firebird::open("fbtrig", FbConnectParams{file});
        ADD_FAILURE() << "the trigger did not run";
    } catch (const FbError& e) {
        EXPECT_TRUE(e.message().contains("polaczenie odrzucone")) << e.what();
    }
    FbConnectParams quiet{file};
    quiet.noDbTriggers = true;
    {
        QSqlDatabase db = Firebird::open("fbtrig", quiet);
        QSqlQuery q(db);
        // The count shows the trigger is still there, so the open succeeded by skipping it, not by
        // losing it.
        EXPECT_TRUE(q.exec("SELECT COUNT(*) FROM RDB$TRIGGERS WHERE RDB$TRIGGER_NAME = 'T_POLACZENIE'") && q.next());
        EXPECT_EQ(q.value(0).toInt(), 1);
    }
    Firebird::close("fbtrig");
    // Its own attach, which sets how pages reach the disk, does not run them either.
    EXPECT_NO_THROW(Firebird::setForcedWrites(file, false));
}

TEST_F(FirebirdTest, ASecondProgramOnAnEmbeddedDatabaseIsToldWhyItCannotOpenIt)
{
    const QString path = tmp.file("USERS.GDB");
    Firebird::createDatabase(path, "SYSDBA", {});
    // Another process holds the file, as a second copy of the program would.
    QProcess other;
    // isql-fb attaches to the same file. The loop waits until its query prints attached or five
    // seconds pass with no output, so the file is held before the open below.
    other.start("isql-fb", {"-q", "-user", "SYSDBA", path});
    ASSERT_TRUE(other.waitForStarted());
    other.write("select 'attached' from rdb$database;\n");
    while (!other.readAllStandardOutput().contains("attached") && other.waitForReadyRead(5000)) {
    }
    try {
        Firebird::open("fbtest4", FbConnectParams{path});
        ADD_FAILURE() << "opened a file another process holds";
    } catch (const FbError& e) {
        EXPECT_TRUE(e.message().startsWith("Baza danych " + path + " jest używana przez inną kopię programu"))
            << e.what();
        EXPECT_TRUE(e.message().contains("serwer Firebird"));
    }
    other.write("quit;\n");
    other.closeWriteChannel();
    // Closing its input and waiting lets the client end before the temporary directory is removed.
    other.waitForFinished();
    EXPECT_FALSE(QSqlDatabase::contains("fbtest4"));
}

TEST(FirebirdNames, ServerNamesAreToldFromLocalPaths)
{
    EXPECT_TRUE(Firebird::isServerName("srv:/opt/TOLVIDAR/USERS.GDB"));
    EXPECT_TRUE(Firebird::isServerName("srv/3051:/data/USERS.GDB"));
    // A drive letter's colon alone makes no server name, but a host before a drive path does.
    EXPECT_TRUE(Firebird::isServerName("localhost:C:\\DANE\\USERS.GDB"));
    EXPECT_FALSE(Firebird::isServerName("/home/u/USERS.GDB"));
    EXPECT_FALSE(Firebird::isServerName("C:\\DANE\\USERS.GDB"));
    EXPECT_FALSE(Firebird::isServerName("USERS.GDB"));
}

// The short message a box shows: the server's first line; for a file it could not read or write,
// with the system's reason (a full disk, a file-size limit).
TEST(FirebirdMessage, AFailedWriteKeepsTheFileAndTheReason)
{
    const struct {
        const char* server;
        const char* shown;
    } cases[] = {
        {"I/O error during \"write_retry\" operation for file \"/dane/USERS.GDB\" - Error while trying to write to file - "
         "File too large",
         "I/O error during \"write_retry\" operation for file \"/dane/USERS.GDB\": Plik jest za duży"},
        {"I/O error during \"write\" operation for file \"/dane/USERS.GDB\" - Error while trying to write to file - No "
         "space left on device",
         "I/O error during \"write\" operation for file \"/dane/USERS.GDB\": Brak miejsca na urządzeniu"},
        {"Dynamic SQL Error - SQL error code = -204 - Table unknown - QRP_GUI_IMAGE", "Dynamic SQL Error"},
        {"violation of PRIMARY or UNIQUE KEY constraint", "violation of PRIMARY or UNIQUE KEY constraint"},
    };
    // I/O errors keep the text up to the file name and add the system's reason. Other messages
    // keep their first part before " - ", and one with no such separator stays whole.
    for (const auto& c : cases)
        EXPECT_EQ(FbError("", c.server, -902).shortServerMessage(), QString::fromUtf8(c.shown));
}
