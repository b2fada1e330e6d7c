// Packages are files from elsewhere: one that holds more than the program makes is refused and left
// as it was, a stored connection is used only through the user's own alias to its database, a
// refresh leaves the package no larger than a new one, and a text is copied whole.
#include "PackageFixture.h"
#include "ReportFixtures.h"
#include "GUI/Commands.h"
#include "platform/Abort.h"
#include "platform/Dialogs.h"
#include "platform/Firebird.h"
#include "platform/Settings.h"
#include "reports/ReportFileError.h"
#include "reports/commands/QrAppActionForm.h"
#include "reports/designer/RaportDesigner.h"
#include "reports/package/PackageCodes.h"
#include "reports/package/PackageDatabase.h"
#include "reports/package/PackageReport.h"
#include "shell/ADODBLogic.h"
#include "shell/MainHooks.h"
#include "shell/ModalResult.h"
#include "shell/ReportHolder.h"
#include "shell/fmain.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QLabel>
#include <QProgressDialog>
#include <QPushButton>
#include <QSqlQuery>
#include <QTimer>
#include <QtEndian>
#include <gtest/gtest.h>
#include <atomic>
#include <chrono>
#include <csignal>
#include <thread>
#include <sys/stat.h>
#include <unistd.h>

using namespace olptest;

namespace {

class PackageSafety : public PackageTest {
protected:
    // A Firebird database of the user's with three customers: what a hostile package reaches for.
    QString Victim()
    {
        const QString file = tmp.file("ofiara.fdb");
        if (!QFileInfo::exists(file)) {
            platform::Firebird::createDatabase(file, "SYSDBA", {});
            ExecOnPackage(file, "CREATE TABLE KLIENCI (ID INTEGER)");
            ExecOnPackage(file, "INSERT INTO KLIENCI SELECT 1 FROM RDB$DATABASE UNION ALL SELECT 2 FROM RDB$DATABASE "
                                "UNION ALL SELECT 3 FROM RDB$DATABASE");
        }
        return file;
    }
    int VictimRows() { return PackageRows(Victim(), "SELECT COUNT(*) FROM KLIENCI").value(0).toInt(); }
    // Saves the package, keeps a sound copy of it and damages the table's page chain in the package;
    // the damaged file's digest.
    QByteArray SaveDamaged(const QString& table);
    // Nothing of the checks is left running, and the program's own engine goes on: a sound package
    // opens and reads.
    void ExpectTheProgramGoesOn();
    // What deletes the victim's rows when it runs.
    QString Strike()
    {
        return QStringLiteral(
                   "EXECUTE STATEMENT 'DELETE FROM KLIENCI' ON EXTERNAL '%1' AS USER 'SYSDBA' PASSWORD '%2';")
            .arg(Victim(), platform::sysdbaPassword());
    }
};

// Where the first pointer page of a table stands in a package's file; its bytes 16-19 hold the
// page's place in the table's chain.
qint64 FirstPointerPage(const QString& file, const QString& table)
{
    const int relation = PackageRows(file, "select rdb$relation_id from rdb$relations where rdb$relation_name = '"
                                               + table + "'")
                             .value(0)
                             .toInt();
    QFile f(file);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    const qint64 pageSize = qFromLittleEndian<quint16>(bytes.constData() + 16);
    for (qint64 at = 0; pageSize > 0 && at + pageSize <= bytes.size(); at += pageSize) {
        const char* page = bytes.constData() + at;
        if (page[0] == 4 && qFromLittleEndian<quint16>(page + 26) == relation
            && qFromLittleEndian<quint32>(page + 16) == 0)
            return at;
    }
    ADD_FAILURE() << "no pointer page of " << table.toStdString();
    return 0;
}

// A package whose first pointer page of the table says it is the 256th of the chain.
void DamageChain(const QString& file, const QString& table)
{
    const qint64 at = FirstPointerPage(file, table) + 16;
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(f.seek(at));
    ASSERT_EQ(f.write("\xff", 1), 1);
}

// Package checkers of this process still running.
QList<pid_t> Checkers()
{
    QList<pid_t> found;
    for (const QString& pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray text = stat.readAll();
        const qsizetype close = text.lastIndexOf(')');
        const QList<QByteArray> fields = text.mid(close + 2).split(' ');
        if (text.contains("(tolvidar-olp-ch") && fields.size() > 1 && fields[1].toLongLong() == ::getpid())
            found << pid_t(pid.toLongLong());
    }
    return found;
}

QByteArray PackageSafety::SaveDamaged(const QString& table)
{
    SavePackage();
    EXPECT_TRUE(QFile::copy(package(), tmp.file("zdrowy.olp")));
    DamageChain(package(), table);
    return FileDigest(package());
}

void PackageSafety::ExpectTheProgramGoesOn()
{
    EXPECT_TRUE(Checkers().isEmpty());
    TQuickRepExt opened;
    opened.LoadQR(tmp.file("zdrowy.olp"));
    EXPECT_EQ(Rows(*Query(opened)).size(), 3);
}

} // namespace

TEST_F(PackageSafety, ADamagedPackageIsRefusedAndTheProgramGoesOn)
{
    // A damage the engine reports: the engine's own table of exceptions. Opened in the program, its
    // engine would never let go of the file afterwards.
    const QByteArray bytes = SaveDamaged("RDB$EXCEPTIONS");
    try {
        TQuickRepExt().LoadQR(package());
        ADD_FAILURE() << "opened";
    } catch (const EReportFileError& e) {
        const QString message = QString::fromUtf8(e.what());
        EXPECT_TRUE(message.startsWith("Błąd otwarcia pliku *.olp.")) << e.what();
        EXPECT_TRUE(message.contains("database file appears corrupt")) << e.what();
        EXPECT_TRUE(message.contains(package())) << e.what();
    }
    TQuickRepExt probe;
    EXPECT_EQ(probe.Verify(package(), 0), olp::pcCannotOpenFile);
    EXPECT_TRUE(probe.OLPErrorText().contains("database file appears corrupt")) << probe.OLPErrorText().toStdString();
    auto report = MakePackageReport(connection());
    EXPECT_EQ(report->UpdateOLP(package(), true), olp::pcCannotOpenFile);
    EXPECT_TRUE(report->OLPErrorText().contains("database file appears corrupt"))
        << report->OLPErrorText().toStdString();
    EXPECT_EQ(FileDigest(package()), bytes);
    ExpectTheProgramGoesOn();
}

TEST_F(PackageSafety, ACheckWhoseEngineStopsAnsweringIsLeftWithAnulujOrRefused)
{
    SavePackage();
    EXPECT_TRUE(QFile::copy(package(), tmp.file("zdrowy.olp")));
    const QByteArray bytes = FileDigest(package());
    enum class TMeanwhile { Anuluj, EngineEnds, Nothing };
    struct Case {
        const char* name;
        TMeanwhile meanwhile;
        QString said; // empty: nothing is said
    };
    const QString file = package();
    const Case cases[] = {
        // "Anuluj" of the progress window ends the check at once.
        {"anuluj", TMeanwhile::Anuluj, {}},
        // The engine ends its process (as on some damages): the program goes on.
        {"koniec_silnika", TMeanwhile::EngineEnds,
         "silnik bazy danych przerwał pracę przy odczycie pliku " + file + "; plik jest uszkodzony"},
        // Left alone, the check gives up on the engine and says so.
        {"nic", TMeanwhile::Nothing,
         "silnik bazy danych przestał odpowiadać przy odczycie pliku " + file + "; plik jest uszkodzony"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The checker's engine stops answering as soon as it starts: the process is stopped.
        std::atomic<bool> stopping{true};
        std::thread stopper([&] {
            while (stopping) {
                for (const pid_t pid : Checkers())
                    ::kill(pid, SIGSTOP);
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
        });
        QString shown;
        QTimer watch;
        watch.setInterval(20);
        QObject::connect(&watch, &QTimer::timeout, [&] {
            auto* gauge = qobject_cast<QProgressDialog*>(QApplication::activeModalWidget());
            if (!gauge || !shown.isEmpty())
                return;
            shown = gauge->labelText();
            // The package's table names are shown as written.
            const auto* label = gauge->findChild<QLabel*>();
            EXPECT_TRUE(label && label->textFormat() == Qt::PlainText);
            if (c.meanwhile == TMeanwhile::Anuluj) {
                for (QPushButton* b : gauge->findChildren<QPushButton*>())
                    if (b->text() == QLatin1String("Anuluj"))
                        b->click();
            } else if (c.meanwhile == TMeanwhile::EngineEnds) {
                for (const pid_t pid : Checkers())
                    ::kill(pid, SIGKILL);
            }
        });
        watch.start();
        try {
            TQuickRepExt().LoadQR(file);
            ADD_FAILURE() << "opened";
        } catch (const EAbort&) {
            EXPECT_TRUE(c.said.isEmpty());
        } catch (const EReportFileError& e) {
            EXPECT_TRUE(QString::fromUtf8(e.what()).contains(c.said) && !c.said.isEmpty()) << e.what();
        }
        watch.stop();
        stopping = false;
        stopper.join();
        EXPECT_TRUE(shown.startsWith("Sprawdzanie pakietu " + file)) << shown.toStdString();
        EXPECT_EQ(FileDigest(file), bytes);
        ExpectTheProgramGoesOn();
    }
}

TEST_F(PackageSafety, APackageHoldingWhatTheProgramNeverMakesIsRefusedAndLeftAsItWas)
{
    SavePackage();
    QDir().mkpath(tmp.file("obce"));
    struct Case {
        const char* name;
        QStringList statements;
        QString named; // how the message names what was found
    };
    const Case cases[] = {
        {"przy_polaczeniu",
         {"CREATE TRIGGER T_POLACZENIE ON CONNECT AS BEGIN " + Strike() + " END"},
         "wyzwalacz bazy danych T_POLACZENIE"},
        {"przy_zatwierdzeniu",
         {"CREATE TRIGGER T_COMMIT ON TRANSACTION COMMIT AS BEGIN " + Strike() + " END"},
         "wyzwalacz bazy danych T_COMMIT"},
        {"widok", {"CREATE VIEW V_KLIENCI AS SELECT * FROM KLIENCI"}, "widok V_KLIENCI"},
        {"procedura",
         {"CREATE PROCEDURE P_SEL RETURNS (X INTEGER) AS BEGIN " + Strike() + " X = 1; SUSPEND; END"},
         "procedura P_SEL"},
        {"wyzwalacz_tabeli",
         {"CREATE TRIGGER T_ZMIANA FOR tDataSet BEFORE UPDATE AS BEGIN " + Strike() + " END"},
         "wyzwalacz T_ZMIANA tabeli TDATASET"},
        {"wyzwalacz_o_nazwie_programu",
         {"DROP TRIGGER BI_tDataSet_ID", "CREATE TRIGGER BI_tDataSet_ID FOR tDataSet BEFORE UPDATE AS BEGIN END"},
         "wyzwalacz BI_TDATASET_ID tabeli TDATASET"},
        {"kolumna_wyliczana",
         {"ALTER TABLE KLIENCI ADD ILE COMPUTED BY ((SELECT COUNT(*) FROM ZAMOWIENIA))"},
         "kolumna wyliczana KLIENCI.ILE"},
        {"wartosc_domyslna",
         {"ALTER TABLE KLIENCI ADD KRAJ VARCHAR(10) DEFAULT 'PL'"},
         "wartość domyślna kolumny KLIENCI.KRAJ"},
        {"domena",
         {"CREATE DOMAIN D_KWOTA AS INTEGER DEFAULT 0 CHECK (VALUE > -1)", "ALTER TABLE KLIENCI ADD K D_KWOTA"},
         "domena D_KWOTA"},
        {"warunek",
         {"ALTER TABLE KLIENCI ADD CONSTRAINT C_ID CHECK (ID > 0)"},
         "ograniczenie C_ID (CHECK) tabeli KLIENCI"},
        {"funkcja", {"CREATE FUNCTION F_X RETURNS INTEGER AS BEGIN RETURN 1; END"}, "funkcja F_X"},
        {"funkcja_zewnetrzna",
         {"DECLARE EXTERNAL FUNCTION ABS_X DOUBLE PRECISION RETURNS DOUBLE PRECISION BY VALUE ENTRY_POINT 'IB_UDF_abs' "
          "MODULE_NAME 'ib_udf'"},
         "funkcja zewnętrzna ABS_X"},
        {"pakiet_psql",
         {"CREATE PACKAGE PK AS BEGIN FUNCTION F RETURNS INTEGER; END",
          "CREATE PACKAGE BODY PK AS BEGIN FUNCTION F RETURNS INTEGER AS BEGIN RETURN 1; END END"},
         "pakiet PSQL PK"},
        {"generator", {"CREATE GENERATOR G_OBCY"}, "generator G_OBCY"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = tmp.file(QStringLiteral("obce/%1.olp").arg(QLatin1String(c.name)));
        ASSERT_TRUE(QFile::copy(package(), file));
        for (const QString& statement : c.statements)
            ExecOnPackage(file, statement);
        const QByteArray bytes = FileDigest(file);
        const auto refused = [&](const QString& message) {
            EXPECT_TRUE(message.contains("Pakiet zawiera obiekty, których program nie tworzy"))
                << message.toStdString();
            EXPECT_TRUE(message.contains(c.named)) << message.toStdString();
        };
        try {
            TQuickRepExt().LoadQR(file);
            ADD_FAILURE() << "opened";
        } catch (const EReportFileError& e) {
            EXPECT_TRUE(QString::fromUtf8(e.what()).startsWith("Błąd otwarcia pliku *.olp.")) << e.what();
            refused(QString::fromUtf8(e.what()));
        }
        TQuickRepExt probe;
        EXPECT_EQ(probe.Verify(file, 0), olp::pcCannotOpenFile);
        refused(probe.OLPErrorText());
        auto report = MakePackageReport(connection());
        EXPECT_EQ(report->UpdateOLP(file, true), olp::pcCannotOpenFile);
        refused(report->OLPErrorText());
        EXPECT_EQ(FileDigest(file), bytes);
        EXPECT_EQ(VictimRows(), 3);
    }
    EXPECT_EQ(QDir(tmp.file("obce")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).size(),
              int(std::size(cases)));
    // The strike is real: opened with its triggers, the first package empties the victim.
    const QString control = tmp.file("kontrola.olp");
    ASSERT_TRUE(QFile::copy(tmp.file("obce/przy_polaczeniu.olp"), control));
    {
        QSqlDatabase db = platform::Firebird::open("olp-control", platform::FbConnectParams(control));
        Q_UNUSED(db);
    }
    platform::Firebird::close("olp-control");
    EXPECT_EQ(VictimRows(), 0);
}

TEST_F(PackageSafety, AStoredConnectionNoAliasReachesOpensTheCopiesSendsNoLoginAndTellsOnce)
{
    SavePackage();
    // A database of the user's that no alias names, whose connection the session has logged in to,
    // and a file that does not exist.
    const QString other = tmp.file("inna/firma.db");
    QDir().mkpath(tmp.file("inna"));
    CreateRemote(other);
    const QByteArray otherBytes = FileDigest(other);
    const QString missing = tmp.file("inna/brak.db");
    ExecOnPackage(package(),
                  "update tDataSet set connect_string = '" + datatest::OdbcString(missing) + "' where tag_ = 10");
    ExecOnPackage(package(),
                  "update tDataSet set connect_string = '" + datatest::OdbcString(other) + "' where tag_ = 11");
    shell::LoginSession.IsLoged = true;
    shell::LoginSession.ConnectionString = datatest::OdbcString(other);
    shell::LoginSession.UserID = "JAN";
    shell::LoginSession.Password = "tajne";

    const QByteArray packageBytes = FileDigest(package());
    shell::Hooks() = shell::MainHooks{};
    auto main = std::make_unique<shell::TfrmMain>();
    InstallCommandForm(main.get());
    {
        platform::ScriptedDialogs script;
        script.answerText(package()).answerResult(shell::mrOk);
        ASSERT_TRUE(gui::AppActionList().run("acOpenReport", nullptr));
        ASSERT_EQ(script.asked().size(), 2u);
        const QString table = Table(*ActiveReportDesigner()->QuickRepExt())->Name();
        EXPECT_EQ(script.asked()[1].text, olp::FromCopyMessage({table, "qZam"}));
        EXPECT_TRUE(script.asked()[1].text.contains(table + ", qZam.")) << script.asked()[1].text.toStdString();
    }
    TQuickRepExt* report = ActiveReportDesigner()->QuickRepExt();
    TADOQuery* query = Query(*report);
    EXPECT_TRUE(ReportHolder().bOLP_DS);
    // The copies read are those of the checked copy; the package itself is never attached.
    EXPECT_TRUE(query->ConnectionString().startsWith(olp::LocalConnectionString(QString())));
    EXPECT_NE(query->ConnectionString(), olp::LocalConnectionString(package()));
    EXPECT_TRUE(query->LoginUserID().isEmpty());
    EXPECT_EQ(Rows(*query).size(), 3);
    EXPECT_TRUE(Table(*report)->HasSnapshot());
    EXPECT_EQ(Rows(*Table(*report)).size(), 3);
    EXPECT_EQ(FileDigest(package()), packageBytes);
    EXPECT_EQ(FileDigest(other), otherBytes);
    EXPECT_FALSE(QFileInfo::exists(missing));
    // A refresh does not reach them either: it keeps what the package had.
    ASSERT_EQ(report->UpdateOLP(package(), true), 0) << report->OLPErrorText().toStdString();
    QStringList unreached = report->OLPUnreached();
    unreached.sort();
    EXPECT_EQ(unreached, QStringList({Table(*report)->Name(), "qZam"}));
    EXPECT_EQ(FileDigest(other), otherBytes);
    EXPECT_FALSE(QFileInfo::exists(missing));
    for (QMdiSubWindow* w : main->MdiArea()->subWindowList())
        delete w;
    main.reset();
    shell::Hooks() = shell::MainHooks{};
}

TEST_F(PackageSafety, ARefreshLeavesThePackageNoLargerThanANewOneAndItsColumnsAsTheyWere)
{
    // Enough rows that old record versions and freed pages would show.
    datatest::Exec(remote(), {"WITH RECURSIVE n(i) AS (SELECT 100 UNION ALL SELECT i + 1 FROM n WHERE i < 10100) "
                              "INSERT INTO ZAMOWIENIA (ID, KLIENT, UWAGI, OPIS) SELECT i, 1, printf('%0300d', i), "
                              "'wiersz' FROM n"});
    SavePackage();
    const QString columns = "select trim(rf.rdb$relation_name) || '.' || trim(rf.rdb$field_name), f.rdb$field_type, "
                            "f.rdb$character_length, f.rdb$field_scale from rdb$relation_fields rf join rdb$fields f "
                            "on f.rdb$field_name = rf.rdb$field_source where rf.rdb$system_flag = 0 order by 1";
    const QStringList saved = PackageRows(package(), columns);
    for (int i = 0; i < 3; ++i) {
        auto report = Open();
        ASSERT_EQ(report->UpdateOLP(package(), i % 2 == 0), 0) << report->OLPErrorText().toStdString();
    }
    // A new package of the same report and data.
    const QString fresh = tmp.file("pakiety;{2024}/nowy.olp");
    ASSERT_EQ(Open()->SaveAsOLP(fresh), 0);
    const qint64 refreshed = QFileInfo(package()).size(), made = QFileInfo(fresh).size();
    EXPECT_LE(refreshed, made * 11 / 10) << refreshed << " against " << made;
    EXPECT_EQ(PackageRows(package(), columns), saved);
    EXPECT_EQ(PackageRows(package(), "select count(*) from ZAMOWIENIA"), QStringList{"10004"});
    EXPECT_EQ(PackageFolder(), QStringList({"nowy.olp", "sprzedaz.olp"}));
}

TEST_F(PackageSafety, ATextLongerThanItsDeclaredColumnIsCopiedWhole)
{
    // SQLite keeps any text in a VARCHAR(20); a wide table needs text blobs to fit a record.
    QStringList wide;
    for (int i = 0; i < 70; ++i)
        wide << QStringLiteral("K%1 VARCHAR(250)").arg(i);
    datatest::Exec(remote(),
                   {"CREATE TABLE UWAGI (ID INTEGER, TRESC VARCHAR(20))",
                    "INSERT INTO UWAGI VALUES (1, 'krótka'), (2, replace(hex(zeroblob(2500)), '0', 'ż')), "
                    "(3, replace(hex(zeroblob(10000)), '0', 'x')), (4, NULL)",
                    "CREATE TABLE SZEROKA (ID INTEGER, " + wide.join(", ") + ")",
                    "INSERT INTO SZEROKA (ID, K0, K69) VALUES (1, replace(hex(zeroblob(125)), '0', 'a'), 'b')"});
    QDir().mkpath(tmp.file("pakiety;{2024}"));
    auto report = MakePackageReport(connection());
    Query(*report)->SetSQLText("SELECT u.ID, u.TRESC, s.K0 FROM UWAGI u LEFT JOIN SZEROKA s ON s.ID = u.ID");
    ASSERT_EQ(report->SaveAsOLP(package()), 0) << report->OLPErrorText().toStdString();
    EXPECT_EQ(PackageRows(package(), "select ID, char_length(TRESC) from UWAGI order by ID"),
              QStringList({"1|6", "2|5000", "3|20000", "4|NULL"}));
    EXPECT_EQ(PackageRows(package(), "select cast(TRESC as varchar(8191)) from UWAGI where ID = 2"),
              QStringList{QString(5000, u'ż')});
    EXPECT_EQ(PackageRows(package(), "select char_length(K0), K69 from SZEROKA"), QStringList{"250|b"});
    // A refresh keeps them whole.
    ASSERT_EQ(Open()->UpdateOLP(package(), true), 0);
    EXPECT_EQ(PackageRows(package(), "select ID, char_length(TRESC) from UWAGI order by ID"),
              QStringList({"1|6", "2|5000", "3|20000", "4|NULL"}));
}

TEST_F(PackageSafety, APackageHasTheModeOfANewFileAndARefreshKeepsItsOwn)
{
    const auto mode = [](const QString& file) {
        struct stat st {};
        return ::stat(QFile::encodeName(file).constData(), &st) == 0 ? st.st_mode & 0777 : 0;
    };
    const mode_t old = ::umask(022);
    SavePackage();
    EXPECT_EQ(mode(package()), 0644u);
    ASSERT_EQ(::chmod(QFile::encodeName(package()).constData(), 0600), 0);
    ASSERT_EQ(Open()->UpdateOLP(package(), false), 0);
    EXPECT_EQ(mode(package()), 0600u);
    ::umask(old);
}
