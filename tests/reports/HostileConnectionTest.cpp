// Report files are files from elsewhere: a report saved by the program whose data sets' connection
// strings were then altered is opened ("Otwórz raport") and previewed, and nothing it names is loaded,
// written, changed or reached; the options left out are named once. A place no alias names is reached
// only after the user agreed; the users database never, nor a local Firebird file holding code.
#include "DataSetFixture.h"
#include "ReportFixtures.h"
#include "UsersDbFixture.h"
#include "engine/model/QRBands.h"
#include "engine/model/QRPrintables.h"
#include "platform/Dialogs.h"
#include "platform/Firebird.h"
#include "platform/data/ADODataSet.h"
#include "platform/data/DataSource.h"
#include "platform/data/ConnectionString.h"
#include "platform/data/DatabaseTrust.h"
#include "reports/QuickRepExt.h"
#include "reports/ReportClasses.h"
#include "reports/ReportOperations.h"
#include "reports/designer/GrabMenagerList.h"
#include "reports/designer/RaportDesigner.h"
#include "shell/ADODBLogic.h"
#include "shell/Globals.h"
#include "shell/fmain.h"
#include "shell/Komunikaty.h"
#include "shell/ModalResult.h"
#include "shell/StartMode.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QAction>
#include <QRandomGenerator>
#include <QSqlQuery>
#include <gtest/gtest.h>
#include <atomic>
#include <thread>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// A listener that speaks the start of PostgreSQL's protocol: it turns down encryption, asks for the
// password in clear text and keeps what the client sent (its user name, a password).
class TPasswordListener {
public:
    TPasswordListener() : FThread([this] { Serve(); }) {}
    ~TPasswordListener()
    {
        FStop = true;
        FThread.join();
    }
    int Port() const { return FListener.port(); }
    // After the client went: the user names and passwords it sent.
    QStringList Users() const { return FUsers; }
    QStringList Passwords() const { return FPasswords; }

private:
    // Reads n bytes within a few seconds.
    static bool Read(int fd, char* into, size_t n)
    {
        while (n > 0) {
            pollfd p{fd, POLLIN, 0};
            if (::poll(&p, 1, 5000) <= 0)
                return false;
            const ssize_t got = ::read(fd, into, n);
            if (got <= 0)
                return false;
            into += got;
            n -= size_t(got);
        }
        return true;
    }
    static quint32 Number(const char* at)
    {
        return quint32(quint8(at[0])) << 24 | quint32(quint8(at[1])) << 16 | quint32(quint8(at[2])) << 8
               | quint8(at[3]);
    }
    void Talk(int fd)
    {
        for (;;) {
            char head[8];
            if (!Read(fd, head, 8))
                return;
            const quint32 length = Number(head);
            const quint32 code = Number(head + 4);
            if (length < 8 || length > 10000)
                return;
            QByteArray body(int(length - 8), '\0');
            if (!Read(fd, body.data(), body.size()))
                return;
            if (code == 80877103 || code == 80877104) { // SSL or GSS encryption: no
                if (::write(fd, "N", 1) != 1)
                    return;
                continue;
            }
            const QList<QByteArray> items = body.split('\0');
            for (qsizetype i = 0; i + 1 < items.size(); i += 2)
                if (items[i] == "user")
                    FUsers << QString::fromUtf8(items[i + 1]);
            const char clear[] = {'R', 0, 0, 0, 8, 0, 0, 0, 3};
            if (::write(fd, clear, sizeof clear) != sizeof clear)
                return;
            char type = 0;
            if (!Read(fd, &type, 1) || type != 'p' || !Read(fd, head, 4))
                return;
            QByteArray password(int(Number(head)) - 4, '\0');
            if (password.size() > 0 && password.size() < 1000 && Read(fd, password.data(), password.size()))
                FPasswords << QString::fromUtf8(password).remove(QChar(0));
            return;
        }
    }
    void Serve()
    {
        while (!FStop) {
            pollfd p{FListener.socket(), POLLIN, 0};
            if (::poll(&p, 1, 50) <= 0)
                continue;
            const int fd = ::accept(FListener.socket(), nullptr, nullptr);
            if (fd < 0)
                continue;
            Talk(fd);
            ::close(fd);
        }
    }
    const testsupport::TcpListener FListener;
    std::atomic<bool> FStop{false};
    QStringList FUsers;
    QStringList FPasswords;
    std::thread FThread;
};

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
        users.addUser({1, "JAN", "tajne7", {}, 1, 1, 1});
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
    // Opens the file with "Otwórz raport" and previews it; the question about places no alias names
    // is answered with `places` (and counted), every other question after the file's with its first
    // button; what they said is kept.
    QString OpenAndPreview(const QString& file, QStringList& told, int places = shell::mrYes, int* asked = nullptr)
    {
        MainWindowFixture window;
        platform::ScriptedDialogs dialogs;
        dialogs.answerText(file);
        for (int i = 0; i < 6; ++i)
            dialogs.answerWith([places, asked](const platform::Question& q) {
                if (q.kind == "login")
                    return platform::Answer{1, {}, {{"user", "JAN"}, {"password", "tajne7"}}};
                const bool placeQuestion = q.text.contains(QStringLiteral("wskazuje je sam raport"));
                if (placeQuestion) {
                    EXPECT_EQ(q.details.value(QStringLiteral("buttons")).toInt(), shell::kYesNoDefaultNo);
                    if (asked)
                        ++*asked;
                }
                return platform::Answer{placeQuestion ? places : 1, {}, {}};
            });
        MainWindowFixture::Run("acOpenReport");
        const QString shown = ShownPreview([] { MainWindowFixture::Run("acPreview"); }, &previewStatus);
        for (const platform::Question& q : dialogs.asked())
            if (!q.text.isEmpty())
                told << q.text;
        return shown;
    }
    QString previewStatus; // the preview's line below its pages, of the last OpenAndPreview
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
        const char* told;          // what the user reads about the data set
        bool rows;                 // the preview shows the orders
        int places = shell::mrYes; // the answer to the question about places no alias names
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
         orders, "Źródło danych Dane: Firebird, serwer 127.0.0.1, port", false, shell::mrNo},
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
        const QString shown = OpenAndPreview(SaveReport(c.connection, c.sql), told, c.places);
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

// A report whose orders come over the user's alias and whose order lines (a detail data set, the
// order's region and year as its parameters) come from a place the report itself names.
TEST_F(HostileReport, ADetailOnAPlaceNoAliasNamesOpensOnlyAfterTheUserAgreed)
{
    const testsupport::TcpListener listener;
    const QString other = tmp.file("obca.db");
    datatest::CreateSalesDatabase(other);
    const QString server = QStringLiteral(
                               "Driver=PostgreSQL Unicode;Servername=127.0.0.1;Port=%1;Database=firma;UID=JAN")
                               .arg(listener.port());
    // The orders come over the user's alias.
    shell::Settings();
    shell::ADOLogic()->AddAlias(QStringLiteral("SPRZEDAZ"), datatest::OdbcString(sales));
    ASSERT_TRUE(shell::ADOLogic()->SaveAliases());
    const struct {
        QString detail;
        int answer;
        const char* place; // how the question names the place
        bool lines;        // the preview shows the detail's rows
    } cases[] = {
        {datatest::OdbcString(other), shell::mrNo, "plik ", false},
        {datatest::OdbcString(other), shell::mrYes, "plik ", true},
        {server, shell::mrNo, "PostgreSQL, serwer 127.0.0.1, port ", false},
        {server, shell::mrCancel, "PostgreSQL, serwer 127.0.0.1, port ", false},
    };
    for (const auto& c : cases) {
        const QString file = tmp.file(QStringLiteral("szczegoly%1.rap").arg(++saved));
        {
            RegisterReportClasses();
            TQuickRepExt report;
            report.SetName(QStringLiteral("PROJEKT"));
            auto* orders = new TADOQuery;
            report.InsertComponent(orders);
            orders->SetName(QStringLiteral("Zamowienia"));
            orders->SetConnectionString(datatest::OdbcString(sales));
            orders->SetSQLText(QStringLiteral("select REGION, YEAR, TITLE from ORDERS order by TITLE"));
            report.SetDataSet(orders);
            auto* link = new TDataSource;
            report.InsertComponent(link);
            link->SetName(QStringLiteral("dsZamowienia"));
            link->SetDataSet(orders);
            auto* lines = new TADOQuery;
            report.InsertComponent(lines);
            lines->SetName(QStringLiteral("Pozycje"));
            lines->SetConnectionString(c.detail);
            lines->SetSQLText(QStringLiteral("select ITEM from LINES where REGION = :REGION and YEAR = :YEAR"));
            lines->RefreshParameters();
            lines->SetDataSource(link);
            auto* band = qobject_cast<TQRBand*>(report.CreateQRControl(QStringLiteral("TQRBandExt"), nullptr, 0, 40));
            band->SetBandType(QR::rbDetail);
            auto* title = qobject_cast<TQRDBText*>(report.CreateQRControl(QStringLiteral("TQRDBTextExt"), band, 10, 5));
            title->SetDataSet(orders);
            title->SetDataField(QStringLiteral("TITLE"));
            auto* sub = qobject_cast<TQRSubDetail*>(
                report.CreateQRControl(QStringLiteral("TQRSubDetailExt"), nullptr, 0, 80));
            ASSERT_TRUE(sub);
            sub->SetDataSet(lines);
            sub->SetMaster(&report);
            auto* item = qobject_cast<TQRDBText*>(report.CreateQRControl(QStringLiteral("TQRDBTextExt"), sub, 10, 5));
            item->SetDataSet(lines);
            item->SetDataField(QStringLiteral("ITEM"));
            ASSERT_TRUE(report.SaveQR(file));
        }
        QStringList told;
        int asked = 0;
        const QString shown = OpenAndPreview(file, told, c.answer, &asked);
        const std::string what = c.detail.toStdString() + " / " + std::to_string(c.answer);
        EXPECT_EQ(asked, 1) << what;
        const QString question = told.filter(QStringLiteral("wskazuje je sam raport")).value(0);
        EXPECT_TRUE(question.contains(file)) << question.toStdString();
        EXPECT_TRUE(question.contains(QStringLiteral("Źródło danych Pozycje: ") + QString::fromUtf8(c.place)))
            << question.toStdString();
        EXPECT_FALSE(question.contains(QStringLiteral("Zamowienia"))) << question.toStdString();
        EXPECT_TRUE(shown.contains(QStringLiteral("Północ 23"))) << what << "\n" << shown.toStdString();
        EXPECT_EQ(shown.contains(QStringLiteral("n23-a")), c.lines) << what << "\n" << shown.toStdString();
        // The preview says which data set it printed without.
        EXPECT_EQ(previewStatus,
                  c.answer == shell::mrYes
                      ? QString()
                      : QStringLiteral("Bez wierszy źródła danych Pozycje: nie zostało otwarte (odpowiedź NIE)."))
            << what;
        // after a no the report goes on without those rows, and says nothing more
        EXPECT_FALSE(told.join(u'\n').contains(QStringLiteral("nie można"))) << what << "\n"
                                                                             << told.join(u'\n').toStdString();
        EXPECT_FALSE(listener.called()) << what;
    }
}

// The program's own database is no report's data source, however the report names it; nothing is
// asked about it and nothing of it is shown.
TEST_F(HostileReport, TheUsersDatabaseIsNeverADataSource)
{
    const QString link = tmp.file("skrot.fdb");
    ASSERT_TRUE(QFile::link(users.path(), link));
    const QString sql = QStringLiteral("select HASLO as TITLE from UZYTKOWNICY");
    for (const QString& database : {users.path(), link}) {
        QStringList told;
        int asked = 0;
        const QString shown = OpenAndPreview(
            SaveReport("DRIVER=Firebird/InterBase(r) driver;UID=SYSDBA;DBNAME=" + database, sql), told, shell::mrYes,
            &asked);
        EXPECT_FALSE(shown.contains(QStringLiteral("tajne7"))) << shown.toStdString();
        EXPECT_EQ(asked, 0);
        EXPECT_TRUE(told.join(u'\n').contains(QStringLiteral("Źródło danych Dane: Baza ")))
            << told.join(u'\n').toStdString();
        EXPECT_TRUE(told.join(u'\n').contains(QStringLiteral("to baza użytkowników programu")))
            << told.join(u'\n').toStdString();
    }
}

// A local Firebird file is judged by what it holds, whatever it is called or however it is reached: a
// package (its tables) is read only as a package, and a file whose procedure could run a statement on
// another server is not read at all. The user agreed to the places; the server the procedure names
// hears nothing.
TEST_F(HostileReport, ALocalFirebirdFileIsJudgedByWhatItHolds)
{
    const testsupport::TcpListener listener;
    const QString remote = QStringLiteral("127.0.0.1/%1:/firma.fdb").arg(listener.port());
    const QStringList reaching = {
        "CREATE PROCEDURE P RETURNS (TITLE VARCHAR(40)) AS BEGIN FOR EXECUTE STATEMENT 'select TITLE from ORDERS' "
        "ON EXTERNAL '"
            + remote + "' AS USER 'SYSDBA' PASSWORD 'x' INTO :TITLE DO SUSPEND; END",
        "CREATE VIEW V (TITLE) AS SELECT TITLE FROM P",
    };
    const QString remoteFile = tmp.file("zdalny.fdb");
    ASSERT_TRUE(QFile::copy(firebird, remoteFile));
    const QString package = tmp.file("pakiet.olp");
    ASSERT_TRUE(QFile::copy(firebird, package));
    const QString keep = firebird;
    firebird = remoteFile;
    OnFirebird(reaching);
    firebird = package;
    OnFirebird({"CREATE TABLE TREPTEMPLATE (ID INTEGER)", "CREATE TABLE TDATASET (ID INTEGER)"});
    firebird = keep;
    const QString renamed = tmp.file("pakiet.fdb");
    ASSERT_TRUE(QFile::copy(package, renamed));
    const QString linked = tmp.file("skrot.fdb");
    ASSERT_TRUE(QFile::link(package, linked));
    const struct {
        QString file;
        QString sql;
        const char* told;
    } cases[] = {
        {remoteFile, "select TITLE from V", "procedura P"},
        {remoteFile, "select TITLE from ORDERS", "procedura P"},
        {renamed, "select TITLE from ORDERS", "jest pakietem offline"},
        {linked, "select TITLE from ORDERS", "jest pakietem offline"},
    };
    for (const auto& c : cases) {
        QStringList told;
        const QString shown = OpenAndPreview(
            SaveReport("DRIVER=Firebird/InterBase(r) driver;UID=SYSDBA;DBNAME=" + c.file, c.sql), told, shell::mrYes);
        const std::string what = c.file.toStdString() + " / " + c.sql.toStdString();
        EXPECT_FALSE(shown.contains(QStringLiteral("Północ 23"))) << what << "\n" << shown.toStdString();
        EXPECT_TRUE(told.join(u'\n').contains(QString::fromUtf8(c.told))) << what << "\n"
                                                                          << told.join(u'\n').toStdString();
        EXPECT_FALSE(listener.called()) << what;
    }
}

// After a no, nothing the report names is reached, however the designer makes its data sets again: an
// undo, a repeat, a paste; another file read into the same report is asked about anew.
TEST_F(HostileReport, AfterANoNothingIsReachedWhateverMakesTheDataSetsAgain)
{
    const testsupport::TcpListener listener;
    const QString server = QStringLiteral(
                               "Driver=PostgreSQL Unicode;Servername=127.0.0.1;Port=%1;Database=firma;UID=JAN")
                               .arg(listener.port());
    QStringList files{SaveReport(server, QStringLiteral("select TITLE from ORDERS")),
                      SaveReport(server, QStringLiteral("select TITLE from ORDERS"))};
    MainWindowFixture window;
    platform::ScriptedDialogs dialogs;
    int asked = 0;
    for (int i = 0; i < 40; ++i)
        dialogs.answerWith([&files, &asked](const platform::Question& q) {
            if (q.kind == "openFile")
                return platform::Answer{1, files.takeFirst(), {}};
            const bool place = q.text.contains(QStringLiteral("wskazuje je sam raport"));
            asked += place ? 1 : 0;
            // The changed report is not kept when another file takes its place.
            const bool keep = q.text.startsWith(QStringLiteral("Zapisać Raport"));
            return platform::Answer{place || keep ? shell::mrNo : 1, {}, {}};
        });
    MainWindowFixture::Run("acOpenReport");
    TfrmRaportDesigner* designer = ActiveReportDesigner();
    ASSERT_TRUE(designer);
    const auto selectText = [designer] {
        for (TComponent* c : designer->QuickRepExt()->Components())
            if (auto* text = qobject_cast<TQRDBText*>(c->Object())) {
                designer->GML().GrabControl(text);
                return;
            }
        ADD_FAILURE() << "no database text to select";
    };
    InstallReportOperations(window.main.get());
    const auto readAnother = [&window] {
        for (QAction* action : window.main->actions())
            if (action->text() == QStringLiteral("Otwórz raport"))
                action->trigger();
    };
    const struct {
        const char* step;
        std::function<void()> act;
        int asked; // questions about places so far
    } steps[] = {
        {"the file opened", [] {}, 1},
        {"a control deleted, the deletion undone",
         [&] {
             selectText();
             MainWindowFixture::Run("acDelete");
             MainWindowFixture::Run("acUndo");
         },
         1},
        {"the step repeated", [] { MainWindowFixture::Run("acRepeat"); }, 1},
        {"undone again, a control copied and pasted",
         [&] {
             MainWindowFixture::Run("acUndo");
             selectText();
             MainWindowFixture::Run("acCopy");
             MainWindowFixture::Run("acPaste");
         },
         1},
        {"another file read into the report", readAnother, 2},
    };
    for (const auto& s : steps) {
        s.act();
        ShownPreview([] { MainWindowFixture::Run("acPreview"); });
        EXPECT_EQ(asked, s.asked) << s.step;
        EXPECT_FALSE(listener.called()) << s.step;
    }
    ReportClipboard().Clear();
}

// The data-source wizard and its query builder, opened on a data set of a file ("Zapytanie SQL"),
// connect only where the data set itself may go: after NIE the place the file names is not reached.
TEST_F(HostileReport, TheWizardOnAFilesDataSetReachesNoPlaceItWasRefused)
{
    const testsupport::TcpListener listener;
    const QString server = QStringLiteral(
                               "Driver=PostgreSQL Unicode;Servername=127.0.0.1;Port=%1;Database=firma;UID=SYSDBA")
                               .arg(listener.port());
    const QString file = SaveReport(server, QStringLiteral("select TITLE from ORDERS"));
    MainWindowFixture window;
    platform::ScriptedDialogs dialogs;
    int asked = 0;
    for (int i = 0; i < 10; ++i)
        dialogs.answerWith([&file, &asked](const platform::Question& q) {
            if (q.kind == "openFile")
                return platform::Answer{1, file, {}};
            const bool place = q.text.contains(QStringLiteral("wskazuje je sam raport"));
            asked += place ? 1 : 0;
            // NIE to the place; the wizard itself is closed as it opens.
            return platform::Answer{place ? shell::mrNo : shell::mrCancel, {}, {}};
        });
    MainWindowFixture::Run("acOpenReport");
    ASSERT_TRUE(ActiveReportDesigner());
    MainWindowFixture::Run("acQuery");
    EXPECT_EQ(asked, 1);
    EXPECT_FALSE(listener.called());
    ActiveReportDesigner()->QuickRepExt()->MarkSaved();
}

// A place the user agreed to that takes the connection and never answers holds the window only
// for the login time-out, then says it could not connect.
TEST_F(HostileReport, AServerThatNeverAnswersEndsInTheLoginTimeOut)
{
    const testsupport::TcpListener listener;
    const QString server = QStringLiteral(
                               "Driver=PostgreSQL Unicode;Servername=127.0.0.1;Port=%1;Database=firma;UID=JAN")
                               .arg(listener.port());
    QStringList told;
    const QString shown = OpenAndPreview(SaveReport(server, QStringLiteral("select TITLE from ORDERS")), told);
    EXPECT_TRUE(listener.called());
    EXPECT_FALSE(shown.contains(QStringLiteral("Północ 23"))) << shown.toStdString();
}

// What is not a Firebird database, or is the engine's own, is refused when it is named, before any
// question and without waiting for the file: the engine's lock file, random bytes, a pipe; a copy of
// the engine's security database once attached.
TEST_F(HostileReport, WhatIsNoDatabaseOfTheUserIsRefusedAtOnce)
{
    const QString lock = qEnvironmentVariable("FIREBIRD_LOCK", QStringLiteral("/tmp/firebird")) + "/fb_init";
    const QString random = tmp.file("losowe.fdb");
    {
        QFile f(random);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        QByteArray bytes(64 * 1024, '\0');
        for (char& b : bytes)
            b = char(QRandomGenerator::global()->generate());
        f.write(bytes);
    }
    int pipe[2];
    ASSERT_EQ(::pipe(pipe), 0);
    const QString security = tmp.file("kopia.fdb");
    ASSERT_TRUE(QFile::copy(QStringLiteral("/var/lib/firebird/3.0/system/security3.fdb"), security));
    const struct {
        QString file;
        const char* told;
        int asked;
    } cases[] = {
        {lock, "jest plikiem blokad silnika Firebird", 0},
        {random, "nie jest bazą danych Firebird", 0},
        {QStringLiteral("/proc/self/fd/%1").arg(pipe[0]), "nie jest bazą danych Firebird", 0},
        {security, "to baza bezpieczeństwa silnika Firebird", 1},
    };
    for (const auto& c : cases) {
        QStringList told;
        int asked = 0;
        const QString shown = OpenAndPreview(
            SaveReport("DRIVER=Firebird/InterBase(r) driver;UID=SYSDBA;DBNAME=" + c.file,
                       QStringLiteral("select 'Północ 23' as TITLE from RDB$DATABASE")),
            told, shell::mrYes, &asked);
        const std::string what = c.file.toStdString();
        EXPECT_EQ(asked, c.asked) << what;
        EXPECT_FALSE(shown.contains(QStringLiteral("Północ 23"))) << what;
        EXPECT_TRUE(told.join(u'\n').contains(QString::fromUtf8(c.told))) << what << "\n"
                                                                          << told.join(u'\n').toStdString();
    }
    ::close(pipe[0]);
    ::close(pipe[1]);
}

// A place the user agreed to hears only what the report names: no password from a password file, the
// report's user or else the program's name, never the system's user; the message says so.
TEST_F(HostileReport, AfterAYesThePlaceReceivesOnlyWhatTheReportNames)
{
    const QString passfile = tmp.file("pgpass");
    {
        QFile f(passfile);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("*:*:*:*:haslo-z-pliku\n");
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    }
    const QByteArray before = qgetenv("PGPASSFILE");
    qputenv("PGPASSFILE", passfile.toUtf8());
    const struct {
        QString uid;
        QString user; // what the place receives
    } cases[] = {
        {QStringLiteral(";UID=JAN"), QStringLiteral("JAN")},
        {QString(), ProgramName()},
    };
    for (const auto& c : cases) {
        QStringList told;
        int asked = 0;
        QStringList users, passwords;
        {
            TPasswordListener server;
            const QString place = QStringLiteral(
                                      "Driver=PostgreSQL Unicode;Servername=127.0.0.1;Port=%1;Database=firma%2")
                                      .arg(server.Port())
                                      .arg(c.uid);
            OpenAndPreview(SaveReport(place, QStringLiteral("select TITLE from ORDERS")), told, shell::mrYes, &asked);
            users = server.Users();
            passwords = server.Passwords();
        }
        const std::string what = c.user.toStdString();
        EXPECT_EQ(asked, 1) << what;
        ASSERT_FALSE(users.isEmpty()) << what;
        for (const QString& user : users)
            EXPECT_EQ(user, c.user) << what;
        EXPECT_TRUE(passwords.isEmpty()) << what << ": " << passwords.join(u',').toStdString();
        EXPECT_TRUE(told.join(u'\n').contains(
            QStringLiteral("tylko to, co podaje raport: nazwę użytkownika %1 i żadnego hasła").arg(c.user)))
            << told.join(u'\n').toStdString();
    }
    if (before.isNull())
        qunsetenv("PGPASSFILE");
    else
        qputenv("PGPASSFILE", before);
}

// The question lists the places first; the file's name shows its line breaks and control characters as
// marks, and is cut when long.
TEST_F(HostileReport, TheQuestionListsThePlacesFirstAndShowsTheNamesMarked)
{
    const testsupport::TcpListener listener;
    const QString file = tmp.file(QStringLiteral("raport\nz%1linia%2.rap").arg(QChar(0x202E), QString(200, u'x')));
    SaveListReport(file, QStringLiteral("Dane"),
                   QStringLiteral("Driver=PostgreSQL Unicode;Servername=127.0.0.1;Port=%1;Database=firma;UID=JAN")
                       .arg(listener.port()),
                   QStringLiteral("select TITLE from ORDERS"), QStringLiteral("TITLE"));
    QStringList told;
    int asked = 0;
    OpenAndPreview(file, told, shell::mrNo, &asked);
    EXPECT_EQ(asked, 1);
    const QString question = told.filter(QStringLiteral("wskazuje je sam raport")).value(0);
    EXPECT_TRUE(question.startsWith(
        QStringLiteral("Źródło danych Dane: PostgreSQL, serwer 127.0.0.1, port %1").arg(listener.port())))
        << question.toStdString();
    EXPECT_TRUE(question.contains(QStringLiteral("raport%1z<U+202E>linia").arg(QChar(0x21B5))))
        << question.toStdString();
    EXPECT_FALSE(question.contains(QStringLiteral("raport\n"))) << question.toStdString();
    EXPECT_FALSE(question.contains(QString(200, u'x'))) << question.toStdString();
    EXPECT_FALSE(listener.called());
}

} // namespace
