// Connection strings that came with a file: read as the driver manager reads them, rebuilt from the
// options the connection dialog writes for the driver's family, and opened through the data sets' own
// open path without loading, writing or changing anything the string names.
#include "DataSetFixture.h"
#include "platform/Firebird.h"
#include "platform/data/ADODataSet.h"
#include "platform/data/ConnectionPolicy.h"
#include "platform/data/ConnectionString.h"
#include "platform/data/DbConnection.h"
#include "platform/data/OdbcCursor.h"
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <gtest/gtest.h>

using namespace datatest;

namespace {

QString Shown(const TOdbcItems& items)
{
    QStringList parts;
    for (const auto& [name, value] : items)
        parts << name + u'=' + u'[' + value + u']';
    return parts.join(u' ');
}

TEST(ConnectionPolicy, StringsAreReadAsTheDriverManagerReadsThem)
{
    const struct {
        const char* text;
        const char* read;
    } cases[] = {
        {"Driver=SQLite3; Database={a;b}}c}x=1", "Driver=[SQLite3] Database=[a;b}c] x=[1]"},
        {"  ;;Driver= SQLite3 ;Database =a", "Driver=[ SQLite3 ] Database =[a]"},
        {"Database=a;DRIVER=SQLite3;database=b", "Database=[b] DRIVER=[SQLite3]"},
        {"DSN=a;Driver=b;FILEDSN=c;dsn=d", "DSN=[d]"},
        {"Driver=b;DSN=a;Driver=c", "Driver=[c]"},
        {"A;B=1;C", "A;B=[1]"},
        {"X={never closed;Y=2", "X=[never closed;Y=2]"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Shown(ReadOdbcItems(QString::fromUtf8(c.text))), QString::fromUtf8(c.read)) << c.text;
    // The text ends at a NUL, as the driver manager's C string does.
    EXPECT_EQ(Shown(ReadOdbcItems(QStringLiteral("X=1") + QChar(0) + QStringLiteral("Y=2"))), QStringLiteral("X=[1]"));
}

struct Rebuilt {
    const char* given;
    const char* rebuilt; // empty: refused
    const char* dropped;
};

void ExpectRebuilt(const Rebuilt& c)
{
    const QString given = QString::fromUtf8(c.given);
    try {
        const TDbTarget target = TranslateConnectionString(given);
        EXPECT_EQ(target.odbc, QString::fromUtf8(c.rebuilt)) << c.given;
        EXPECT_EQ(target.dropped.join(u' '), QString::fromUtf8(c.dropped)) << c.given;
    } catch (const EConnectionRefused& e) {
        EXPECT_EQ(*c.rebuilt, '\0') << c.given << ": " << e.Message().toStdString();
    }
}

TEST(ConnectionPolicy, OnlyTheOptionsOfTheDriversFamilyPassUnderTheirOneName)
{
    UseTestOdbcConfig();
    const Rebuilt cases[] = {
        {"Driver={PostgreSQL Unicode};Server=db.firma;Port=5432;Database=firma;CA=require;A6=delete from klienci;"
         "pqopt={options=-cdefault_transaction_read_only=off};ConnSettings=x;B3=1;Logdir=/tmp;UseDeclareFetch=1",
         "DRIVER=PostgreSQL Unicode;Servername=db.firma;Port=5432;Database=firma;SSLmode=require",
         "A6 pqopt ConnSettings B3 Logdir UseDeclareFetch"},
        {"driver=mariadb unicode;SERVERNAME=db;db=firma;PLUGIN_DIR=/tmp;DEFAULTAUTH=x;USE_MYCNF=1;INITSTMT=delete "
         "from k;OPTION=65536;CHARSET=utf8mb4;TRACE=/tmp/t",
         "DRIVER=MariaDB Unicode;SERVER=db;DATABASE=firma;CHARSET=utf8mb4",
         "PLUGIN_DIR DEFAULTAUTH USE_MYCNF INITSTMT OPTION TRACE"},
        {"DRIVER=SQLite3;Database=/dane/a.db;LoadExt=/x.so;Tracefile=/tmp/t;JournalMode=WAL;StepAPI=0;loadext=/y.so",
         "DRIVER=SQLite3;Database=/dane/a.db", "LoadExt Tracefile JournalMode StepAPI"},
        // A keyword hidden inside braces, or behind a character the driver manager cuts to ";".
        {"DRIVER=SQLite3;Database={/dane/a.db;LoadExt=/x.so}", "DRIVER=SQLite3", "Database"},
        {"DRIVER=SQLite3;Database=/dane/a.db\u013BLoadExt=/x.so", "DRIVER=SQLite3", "Database"},
        {"DRIVER=SQLite3;Database=file:/dane/a.db?vfs=unix-none", "DRIVER=SQLite3", "Database"},
        {"DSN=TolvidarTest;Tracefile=/tmp/t", "DSN=TolvidarTest", "Tracefile"},
        {"Provider=MSDASQL.1;Persist Security Info=False;User ID=jan;Extended "
         "Properties=\"DRIVER={PostgreSQL Unicode};sslmode=bogus;Port=54x\"",
         "DRIVER=PostgreSQL Unicode;UID=jan", "sslmode Port"},
        // Refused outright: a driver by its path, the same keyword twice with a path last, an unknown
        // driver or data source, a data-source file.
        {"Driver=/tmp/lib.so;Database=/dane/a.db", "", ""},
        {"Driver=./lib.so", "", ""},
        {"Driver=SQLite3;Database=/dane/a.db;DRIVER=/tmp/lib.so", "", ""},
        {"Driver=Nieznany", "", ""},
        {"DSN=Nieznane", "", ""},
        {"FILEDSN=/tmp/a.dsn", "", ""},
        // Values hiding options in quotes and braces, for each family: read once, the hidden part never
        // becomes an option, the value holding it is left out.
        {"DRIVER=SQLite3;Database=/dane/a.db;UID='x;PWD={p;LoadExt=/x.so;q};y'", "DRIVER=SQLite3;Database=/dane/a.db",
         "UID PWD"},
        {"DRIVER=SQLite3;Database=/dane/a.db;UID=\"x;Tracefile=/tmp/t\"", "DRIVER=SQLite3;Database=/dane/a.db",
         "UID Tracefile"},
        {"Driver={PostgreSQL Unicode};Servername=db;UID={x;A6=delete from k};Port='5432;A6=delete from k'",
         "DRIVER=PostgreSQL Unicode;Servername=db", "UID Port A6"},
        {"Driver=MariaDB Unicode;SERVER=db;CHARSET='utf8;INITSTMT=delete from k';DATABASE={a;PLUGIN_DIR=/tmp}",
         "DRIVER=MariaDB Unicode;SERVER=db", "CHARSET INITSTMT DATABASE"},
        {"Provider=MSDASQL.1;Extended Properties=\"Driver=SQLite3;Database=/dane/a.db;UID='x;LoadExt=/x.so'\"",
         "DRIVER=SQLite3;Database=/dane/a.db", "UID LoadExt"},
    };
    for (const Rebuilt& c : cases)
        ExpectRebuilt(c);
}

TEST(ConnectionPolicy, ThePasswordsStepAndTheTranslationReadOneStringAlike)
{
    UseTestOdbcConfig();
    const QString exploit = QStringLiteral("DRIVER=SQLite3;Database=/dane/a.db;UID='x;PWD={p;LoadExt=/x.so;q};y'");
    // The password the translation would read is the one left out of the stored string.
    const QString stored = StripCredentials(exploit);
    EXPECT_FALSE(stored.contains(QStringLiteral("LoadExt"))) << stored.toStdString();
    EXPECT_EQ(Shown(ReadConnectionString(stored).Odbc),
              QStringLiteral("DRIVER=[SQLite3] Database=[/dane/a.db] UID=['x]"));
    // An ADO string's Extended Properties are read the same way; the rest reads back as it was.
    const QString ado = QStringLiteral("Provider=MSDASQL.1;Password=\"a;b\";Extended Properties=\"DRIVER=SQLite3;"
                                       "Database=/dane/a.db;PWD={x;y};UID=jan\"");
    const TConnectionReading read = ReadConnectionString(StripCredentials(ado));
    EXPECT_TRUE(read.Ado);
    EXPECT_EQ(read.AdoItems.Value(QStringLiteral("Provider")), QStringLiteral("MSDASQL.1"));
    EXPECT_FALSE(read.AdoItems.Has(QStringLiteral("Password")));
    EXPECT_EQ(Shown(read.Odbc), QStringLiteral("DRIVER=[SQLite3] Database=[/dane/a.db] UID=[jan]"));
    EXPECT_EQ(TranslateConnectionString(ado).odbc, QStringLiteral("DRIVER=SQLite3;Database=/dane/a.db;UID=jan"));
}

TEST(ConnectionPolicy, LongStringsAreReadInOnePass)
{
    UseTestOdbcConfig();
    // Half a megabyte of items: each step reads it once (this took tens of seconds when the password
    // step searched the items for every item).
    QString items;
    for (int i = 0; i < 60000; ++i)
        items += QStringLiteral("a%1=1;").arg(i);
    QString names(250000, u'a');
    for (qsizetype i = 1; i < names.size(); i += 2)
        names[i] = u';';
    for (const QString& text : {QStringLiteral("DRIVER=SQLite3;Database=/dane/a.db;") + items + QStringLiteral("PWD=x"),
                                QStringLiteral("Provider=MSDASQL.1;") + items + QStringLiteral("Password=x"),
                                QStringLiteral("DRIVER=SQLite3;Database=/dane/a.db;") + names}) {
        const QString stored = StripCredentials(text);
        EXPECT_FALSE(stored.contains(QStringLiteral("PWD=x")));
        EXPECT_FALSE(stored.contains(QStringLiteral("Password=x")));
        try {
            const TDbTarget target = TranslateConnectionString(stored);
            EXPECT_EQ(target.odbc, QStringLiteral("DRIVER=SQLite3;Database=/dane/a.db"));
            EXPECT_LE(target.dropped.size(), 20);
        } catch (const EDatabaseError&) {
            EXPECT_TRUE(text.startsWith(QStringLiteral("Provider")));
        }
    }
}

// The marker library of the tests leaves this file when anything loads it.
struct Marker {
    testsupport::TempDir tmp;
    QString file = tmp.file("zaladowano");
    QString library = QString::fromUtf8(TOLVIDAR_MARKER_LIBRARY);
    Marker() { qputenv("TOLVIDAR_MARKER_FILE", file.toUtf8()); }
    ~Marker() { qunsetenv("TOLVIDAR_MARKER_FILE"); }
    bool Loaded() const { return QFileInfo::exists(file); }
};

QByteArray Bytes(const QString& file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class HostileString : public ::testing::Test {
protected:
    void SetUp() override
    {
        UseTestOdbcConfig();
        CreateSalesDatabase(db);
        before = Bytes(db);
    }
    // Opens a query over the string; what opened is read whole.
    bool Open(const QString& connection, const QString& sql = QStringLiteral("SELECT COUNT(*) FROM ORDERS"))
    {
        TADOQuery q;
        q.SetName(QStringLiteral("qWrogi"));
        q.SetConnectionString(connection);
        q.SetSQLText(sql);
        try {
            q.Open();
        } catch (const EDatabaseError& e) {
            message = e.Message();
            return false;
        }
        EXPECT_EQ(q.Fields(0)->AsInteger(), 3);
        return true;
    }
    // Nothing was loaded, written or changed.
    void ExpectNothingHappened(const QString& what)
    {
        EXPECT_FALSE(marker.Loaded()) << what.toStdString();
        EXPECT_FALSE(QFileInfo::exists(trace)) << what.toStdString();
        EXPECT_EQ(Bytes(db), before) << what.toStdString();
        EXPECT_EQ(QDir(tmp.path()).entryList(QDir::Files), QStringList{QStringLiteral("s.db")}) << what.toStdString();
    }
    testsupport::TempDir tmp;
    QString db = tmp.file("s.db");
    QString trace = tmp.file("slad.txt");
    QByteArray before;
    Marker marker;
    QString message;
};

TEST_F(HostileString, NoLibraryLoadsNoFileIsWrittenNoDatabaseChanges)
{
    const QString lib = marker.library;
    const struct {
        QString connection;
        bool opens;
    } cases[] = {
        {"Driver=" + lib + ";Database=" + db, false},
        {"Driver=SQLite3;Database=" + db + ";LoadExt=" + lib, true},
        {"driver=SQLite3;database=" + db + ";loadext=" + lib, true},
        {"DRIVER=SQLite3;DATABASE=" + db + ";TRACEFILE=" + trace + ";Trace=1", true},
        {"Driver=SQLite3;Database=" + db + ";JournalMode=WAL;SyncPragma=FULL", true},
        {"Driver=SQLite3;Database={" + db + ";LoadExt=" + lib + "}", false},
        {"Driver=SQLite3;Database=" + db + QChar(0x013B) + "LoadExt=" + lib, false},
        {"Driver=SQLite3;Database=" + db + ";Driver=" + lib, false},
        {"Provider=MSDASQL.1;Persist Security Info=True;Extended Properties=\"Driver=SQLite3;Database=" + db
             + ";LoadExt=" + lib + ";Tracefile=" + trace + "\"",
         true},
        // Options hidden in quotes and braces: the string is read once, as the driver manager reads it, and
        // no value the SQLite driver would read apart (it reads neither braces nor quotes) passes.
        {"DRIVER=SQLite3;Database=" + db + ";UID='x;PWD={p;LoadExt=" + lib + ";q};y'", true},
        {"DRIVER=SQLite3;Database=" + db + ";UID='x;PWD={p;Tracefile=" + trace + ";JournalMode=WAL};y'", true},
        {"DRIVER=SQLite3;Database=" + db + ";UID={x;LoadExt=" + lib + "}", true},
        {"DRIVER=SQLite3;Database=" + db + ";Timeout='1;LoadExt=" + lib + ";x'", true},
        {"DRIVER=SQLite3;Database=" + db + ";UID=\"x;Tracefile=" + trace + "\"", true},
        {"Provider=MSDASQL.1;Password='p;LoadExt=" + lib + "';Extended Properties=\"Driver=SQLite3;Database=" + db
             + "\"",
         true},
        {"Provider=MSDASQL.1;Extended Properties=\"Driver=SQLite3;Database=" + db + ";UID='x;PWD={p;LoadExt=" + lib
             + ";q};y'\"",
         true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Open(c.connection), c.opens) << c.connection.toStdString() << ": " << message.toStdString();
        ExpectNothingHappened(c.connection);
    }
    // Nor a login whose password the SQLite driver would read apart.
    for (const QString& password :
         QStringList{";LoadExt=" + lib, "{p;Tracefile=" + trace + "}", "'p;JournalMode=WAL'"}) {
        TADOQuery q;
        q.SetConnectionString(OdbcString(db));
        q.SetLoginCredentials(QStringLiteral("jan"), password);
        q.SetSQLText("SELECT COUNT(*) FROM ORDERS");
        q.Open();
        EXPECT_EQ(q.Fields(0)->AsInteger(), 3);
        ExpectNothingHappened(password);
    }
    // Relative to the working folder, a driver by its path is refused as well.
    const QString cwd = QDir::currentPath();
    QDir::setCurrent(QFileInfo(lib).absolutePath());
    EXPECT_FALSE(Open("Driver=./" + QFileInfo(lib).fileName() + ";Database=" + db));
    QDir::setCurrent(cwd);
    EXPECT_TRUE(message.contains(QStringLiteral("Źródło danych qWrogi"))) << message.toStdString();
    EXPECT_TRUE(message.contains(QStringLiteral("ścieżką"))) << message.toStdString();
    ExpectNothingHappened(QStringLiteral("relative driver"));
}

TEST_F(HostileString, SqliteLoadsNoExtensionBySql)
{
    // Refused by the check before it runs ...
    EXPECT_FALSE(Open(OdbcString(db), "SELECT load_extension('" + marker.library + "')"));
    EXPECT_TRUE(message.contains(QStringLiteral("wczytuje bibliotekę"))) << message.toStdString();
    // ... and refused by SQLite itself on every connection the driver opens.
    const auto connection = TDbConnection::Acquire(TranslateConnectionString(OdbcString(db)));
    TOdbcCursor cursor(connection->OdbcInfo());
    cursor.Prepare("SELECT load_extension('" + marker.library + "')");
    try {
        cursor.Execute({});
        QList<QVariant> row;
        cursor.Next(row);
        ADD_FAILURE() << "an extension was loaded";
    } catch (const EDatabaseError& e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("not authorized"))) << e.Message().toStdString();
    }
    ExpectNothingHappened(QStringLiteral("load_extension"));
}

// A Firebird file whose ON CONNECT trigger writes a row for every attachment that runs it.
class FirebirdFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        platform::Firebird::createDatabase(file, QStringLiteral("SYSDBA"), {});
        Run({"CREATE TABLE KLIENCI (ID INTEGER)", "INSERT INTO KLIENCI VALUES (1)",
             "CREATE TABLE SLADY (KTO VARCHAR(40))",
             "CREATE TRIGGER T_POLACZ ACTIVE ON CONNECT AS BEGIN INSERT INTO SLADY VALUES (CURRENT_USER); END"});
    }
    // Statements on a connection of the test's own, without the file's triggers.
    QVariant Run(const QStringList& statements)
    {
        QVariant value;
        {
            platform::FbConnectParams params(file);
            params.noDbTriggers = true;
            QSqlDatabase fb = platform::Firebird::open(QStringLiteral("fb-check"), params);
            QSqlQuery q(fb);
            for (const QString& s : statements) {
                EXPECT_TRUE(q.exec(s)) << s.toStdString();
                if (q.isSelect() && q.next())
                    value = q.value(0);
            }
        }
        platform::Firebird::close(QStringLiteral("fb-check"));
        return value;
    }
    testsupport::TempDir tmp;
    QString file = tmp.file("firma.fdb");
};

TEST_F(FirebirdFile, ItsTriggersNeverRunWhateverUserTheStringNames)
{
    for (const char* user : {"SYSDBA", "sysdba", "JAN", "", "SYSDBA "}) {
        TADOQuery q;
        q.SetConnectionString(
            QStringLiteral("DRIVER=Firebird/InterBase(r) driver;UID=%1;DBNAME=%2").arg(QLatin1String(user), file));
        q.SetSQLText("SELECT COUNT(*) FROM KLIENCI");
        q.Open();
        EXPECT_EQ(q.Fields(0)->AsInteger(), 1) << user;
    }
    EXPECT_EQ(Run({"SELECT COUNT(*) FROM SLADY"}).toInt(), 0);
}

TEST_F(FirebirdFile, AnOfflinePackageIsNotADataSetsDatabase)
{
    const QString package = tmp.file("pakiet.OLP");
    ASSERT_TRUE(QFile::copy(file, package));
    const QByteArray before = Bytes(package);
    TADOQuery q;
    q.SetName(QStringLiteral("qPakiet"));
    q.SetConnectionString("DRIVER=Firebird/InterBase(r) driver;UID=sysdba;DBNAME=" + package);
    q.SetSQLText("SELECT COUNT(*) FROM KLIENCI");
    try {
        q.Open();
        ADD_FAILURE() << "a package was attached as a data set's database";
    } catch (const EConnectionRefused& e) {
        EXPECT_TRUE(e.Message().startsWith(QStringLiteral("Źródło danych qPakiet: Plik ")))
            << e.Message().toStdString();
        EXPECT_TRUE(e.Message().contains(QStringLiteral("pakietem offline"))) << e.Message().toStdString();
    }
    EXPECT_EQ(Bytes(package), before);
}

TEST(FirebirdServerNamedByAFile, IsNotReachedWhileNoAliasNamesIt)
{
    const testsupport::TcpListener listener;
    TADOQuery q;
    q.SetName(QStringLiteral("qObcy"));
    q.SetConnectionString(QStringLiteral("DRIVER=Firebird/InterBase(r) driver;UID=SYSDBA;DBNAME=127.0.0.1/%1:/x.fdb")
                              .arg(listener.port()));
    q.SetSQLText("SELECT 1 FROM RDB$DATABASE");
    EXPECT_THROW(q.Open(), EConnectionRefused);
    EXPECT_FALSE(listener.called(200));
}

} // namespace
