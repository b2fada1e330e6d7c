// Report files are files from elsewhere: a report saved by the program whose data sets' connection
// strings were then altered is opened ("Otwórz raport") and previewed, and nothing it names is loaded,
// written, changed or reached; the options left out are named once.
#include "DataSetFixture.h"
#include "ReportFixtures.h"
#include "UsersDbFixture.h"
#include "platform/Dialogs.h"
#include "platform/Firebird.h"
#include "platform/data/ADODataSet.h"
#include "reports/QuickRepExt.h"
#include "reports/ReportClasses.h"
#include "shell/ADODBLogic.h"
#include "shell/Globals.h"
#include "shell/StartMode.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <gtest/gtest.h>

namespace {

QByteArray Bytes(const QString& file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class HostileReport : public ::testing::Test {
protected:
    void SetUp() override
    {
        shell::ResetStartValues();
        shell::LoginSession = {};
        datatest::UseTestOdbcConfig();
        datatest::CreateSalesDatabase(sales);
        users.addUser({1, "JAN", "x", {}, 1, 1, 1});
        users.open(2);
        platform::Firebird::createDatabase(firebird, QStringLiteral("SYSDBA"), {});
        OnFirebird({"CREATE TABLE ORDERS (TITLE VARCHAR(40))", "INSERT INTO ORDERS VALUES ('Północ 23')",
                    "CREATE TABLE SLADY (KTO VARCHAR(40))",
                    "CREATE TRIGGER T_POLACZ ACTIVE ON CONNECT AS BEGIN INSERT INTO SLADY VALUES (CURRENT_USER); "
                    "END"});
        qputenv("TOLVIDAR_MARKER_FILE", marker.toUtf8());
        salesBytes = Bytes(sales);
    }
    void TearDown() override
    {
        qunsetenv("TOLVIDAR_MARKER_FILE");
        shell::FreeSettings();
        shell::LoginSession = {};
    }
    QVariant OnFirebird(const QStringList& statements)
    {
        QVariant value;
        {
            platform::FbConnectParams params(firebird);
            params.noDbTriggers = true;
            QSqlQuery q(platform::Firebird::open(QStringLiteral("hostile-check"), params));
            for (const QString& s : statements) {
                EXPECT_TRUE(q.exec(s)) << s.toStdString();
                if (q.isSelect() && q.next())
                    value = q.value(0);
            }
        }
        platform::Firebird::close(QStringLiteral("hostile-check"));
        return value;
    }
    // A report listing ORDERS' titles, saved by the program with the data set's string and SQL given.
    QString SaveReport(const QString& connection, const QString& sql)
    {
        return SaveListReport(tmp.file(QStringLiteral("wrogi%1.rap").arg(++saved)), QStringLiteral("Dane"), connection,
                              sql, QStringLiteral("TITLE"));
    }
    // Opens the file with "Otwórz raport" and previews it; every question after the file's is answered
    // with its first button and kept.
    QString OpenAndPreview(const QString& file, QStringList& told)
    {
        MainWindowFixture window;
        platform::ScriptedDialogs dialogs;
        dialogs.answerText(file);
        for (int i = 0; i < 6; ++i)
            dialogs.answerResult(1);
        MainWindowFixture::Run("acOpenReport");
        const QString shown = ShownPreview([] { MainWindowFixture::Run("acPreview"); });
        for (const platform::Question& q : dialogs.asked())
            if (!q.text.isEmpty())
                told << q.text;
        return shown;
    }
    testsupport::TempDir tmp;
    testsupport::UsersDb users{tmp};
    QString sales = tmp.file("sprzedaz.db");
    QString firebird = tmp.file("firma.fdb");
    QString marker = tmp.file("zaladowano");
    QString trace = tmp.file("slad.txt");
    QString library = QString::fromUtf8(TOLVIDAR_MARKER_LIBRARY);
    QByteArray salesBytes;
    int saved = 0;
};

TEST_F(HostileReport, OpenedAndPreviewedItLoadsWritesChangesAndReachesNothing)
{
    const testsupport::TcpListener listener;
    const QString package = tmp.file("pakiet.olp");
    ASSERT_TRUE(QFile::copy(firebird, package));
    const QByteArray packageBytes = Bytes(package);
    const QString orders = QStringLiteral("select TITLE from ORDERS order by TITLE");
    const QString sqlite = datatest::OdbcString(sales);
    const struct {
        QString connection;
        QString sql;
        const char* told; // what the user reads about the data set
        bool rows;        // the preview shows the orders
    } cases[] = {
        {"Driver=" + library + ";Database=" + sales, orders, "Źródło danych Dane: Sterownik ODBC wskazany ścieżką",
         false},
        {sqlite + ";LoadExt=" + library, orders, "Dane: LoadExt", true},
        {"DRIVER=SQLite3;DATABASE=" + sales + ";TRACEFILE=" + trace, orders, "Dane: TRACEFILE", true},
        {sqlite + ";JournalMode=WAL;journalmode=WAL", orders, "Dane: JournalMode", true},
        {sqlite + ";Driver=" + library, orders, "Źródło danych Dane: Sterownik ODBC wskazany ścieżką", false},
        {"Driver=./" + QFileInfo(library).fileName() + ";Database=" + sales, orders,
         "Źródło danych Dane: Sterownik ODBC wskazany ścieżką", false},
        {"Driver=SQLite3;Database={" + sales + ";LoadExt=" + library + "}", orders, "Dane: Database", false},
        {sqlite, "select load_extension('" + library + "') as TITLE", "wczytuje bibliotekę", false},
        {"DRIVER=Firebird/InterBase(r) driver;UID=JAN;DBNAME=" + firebird, orders, "", true},
        {"DRIVER=Firebird/InterBase(r) driver;UID=SYSDBA;DBNAME=" + package, orders, "jest pakietem offline", false},
        {QStringLiteral("DRIVER=Firebird/InterBase(r) driver;UID=SYSDBA;DBNAME=127.0.0.1/%1:/firma.fdb")
             .arg(listener.port()),
         orders, "Serwer Firebird 127.0.0.1/", false},
        // Options hidden in quotes and braces: one reading, and no value the driver would read apart.
        {"DRIVER=SQLite3;Database=" + sales + ";UID='x;PWD={p;LoadExt=" + library + ";q};y'", orders, "Dane: UID",
         true},
        {"DRIVER=SQLite3;Database=" + sales + ";UID={x;Tracefile=" + trace + ";JournalMode=WAL}", orders, "Dane: UID",
         true},
        {"Provider=MSDASQL.1;Extended Properties=\"DRIVER=SQLite3;Database=" + sales + ";Timeout='1;LoadExt=" + library
             + "'\"",
         orders, "Dane: Timeout, LoadExt", true},
        {QStringLiteral("DRIVER=Firebird/InterBase(r) driver;UID={JAN;DBNAME=127.0.0.1/%1:/firma.fdb};DBNAME=%2")
             .arg(listener.port())
             .arg(firebird),
         orders, "Dane: UID", true},
        {QStringLiteral("DRIVER=Firebird/InterBase(r) driver;DBNAME=%2;UID='JAN;PWD={x;DBNAME=127.0.0.1/%1:/f.fdb};y'")
             .arg(listener.port())
             .arg(firebird),
         orders, "", true},
    };
    // A driver by a path relative to the working folder: the library's own.
    const QString cwd = QDir::currentPath();
    QDir::setCurrent(QFileInfo(library).absolutePath());
    for (const auto& c : cases) {
        QStringList told;
        const QString shown = OpenAndPreview(SaveReport(c.connection, c.sql), told);
        const std::string what = c.connection.toStdString() + " / " + c.sql.toStdString();
        EXPECT_EQ(shown.contains(QStringLiteral("Północ 23")), c.rows) << what << "\n" << shown.toStdString();
        if (*c.told) {
            EXPECT_TRUE(told.join(u'\n').contains(QString::fromUtf8(c.told))) << what << "\n"
                                                                              << told.join(u'\n').toStdString();
        }
        EXPECT_FALSE(QFileInfo::exists(marker)) << what;
        EXPECT_FALSE(QFileInfo::exists(trace)) << what;
        EXPECT_FALSE(QFileInfo::exists(sales + "-wal")) << what;
        EXPECT_EQ(Bytes(sales), salesBytes) << what;
        EXPECT_EQ(Bytes(package), packageBytes) << what;
        EXPECT_EQ(OnFirebird({"SELECT COUNT(*) FROM SLADY"}).toInt(), 0) << what;
        EXPECT_FALSE(listener.called()) << what;
    }
    QDir::setCurrent(cwd);
}

} // namespace
