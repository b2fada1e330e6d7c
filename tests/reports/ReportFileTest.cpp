/*
 * Checks that TQuickRepExt::SaveQR and LoadQR keep reports whole. It covers round trips under
 * several extensions, meta SQL carried inside the query SQL, refusal of package-named files,
 * damaged or missing files that leave no partial report, and failed saves that leave the former
 * file and the SQL unchanged. It also covers data sets stored as active that stay closed after
 * reading, and connection passwords kept out of the written bytes. Each test gets a fresh
 * temporary directory. SetUp registers the report classes and replaces the global report holder,
 * whose sMetaSQL and bOLP_DS SaveQR and LoadQR read and write, so every test starts from a default
 * holder.
 */
#include "ReportFixtures.h"
#include "TestSupport.h"
#include "UsersDbFixture.h"
#include "platform/Dialogs.h"
#include "platform/data/ADODataSet.h"
#include "platform/stream/StreamError.h"
#include "reports/ReportClasses.h"
#include "reports/ReportFileError.h"
#include "DataSetFixture.h"
#include "platform/AppPaths.h"
#include "platform/Settings.h"
#include "shell/ADODBLogic.h"
#include "shell/ReportPlaces.h"
#include "shell/ModalResult.h"
#include "shell/ReportHolder.h"
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <gtest/gtest.h>

namespace {

class ReportFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Loading creates components by their stored class name, so registration has to come
        // before any LoadQR; a name nobody registered makes loading fail, as the bad-files test
        // shows.
        RegisterReportClasses();
        ReportHolder() = TReportHolder();
    }

    // The query is inserted into the report before it is named, so the report becomes its owner,
    // FindComponent finds it under that name, and SaveQR writes it along with the report.
    static TADOQuery* AddQuery(TQuickRepExt& report, const QString& name, const QStringList& sql)
    {
        auto* q = new TADOQuery;
        report.InsertComponent(q);
        q->SetName(name);
        q->SetSQL(sql);
        return q;
    }
    static QByteArray ReadAll(const QString& fileName)
    {
        QFile f(fileName);
        // A file that cannot be opened reads as an empty array, so comparing against a missing
        // file behaves like comparing against an empty one.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    static void WriteAll(const QString& fileName, const QByteArray& bytes)
    {
        QFile f(fileName);
        // ASSERT_TRUE here returns only from this helper: the failure is recorded, but the calling
        // test goes on with the file unwritten.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // Per-test temporary directory; dir.file(name) gives a path inside it, even one that runs
    // through subfolders that were never created.
    testsupport::TempDir dir;
};

TEST_F(ReportFile, AFullReportIsSavedAndLoadedBackEqual)
{
    const auto full = MakeFullReport();
    // Each of the three extensions must give back a report equal to the saved one, property by
    // property.
    for (const char* ext : {"raport.rap", "szablon.SZB", "forma.frm"}) {
        const QString file = dir.file(QString::fromLatin1(ext));
        full->SaveQR(file);
        TQuickRepExt back;
        back.LoadQR(file);
        ExpectSameReport(*full, back);
    }
}

TEST_F(ReportFile, MetaSqlTravelsInsideTheQueries)
{
    struct Case {
        const char* meta;    // held while saving
        bool onlyFirstQuery; // the file's first query alone carries a meta part
        const char* metaAfterLoad;
    };
    // Worked cases. A non-empty meta is written as a "|||" part in both queries, so the file holds
    // two markers, and it is restored into the holder. An empty meta writes no marker. An empty
    // meta with Q1 already ending in a "|||" part leaves one marker; loading strips that part from
    // Q1, and the holder ends up empty.
    const Case cases[] = {
        {"object MetaSql1: TatMetaSQL\r\n  end", false, "object MetaSql1: TatMetaSQL\r\n  end"},
        {"", false, ""},
        {"", true, ""},
    };
    for (const Case& c : cases) {
        TQuickRepExt report;
        report.SetName(QStringLiteral("PROJEKT"));
        auto* q1 = AddQuery(report, QStringLiteral("Q1"), {"select *", "from A"});
        auto* q2 = AddQuery(report, QStringLiteral("Q2"), {"select * from B"});
        if (c.onlyFirstQuery)
            q1->SetSQLText(q1->SQLText() + QStringLiteral("|||definicja"));
        ReportHolder().sMetaSQL = QString::fromUtf8(c.meta);
        const QStringList q1Before = q1->SQL();
        const QString file = dir.file(QStringLiteral("meta.rap"));
        report.SaveQR(file);
        // After saving the report in memory is as it was.
        EXPECT_EQ(q1->SQL(), q1Before);
        EXPECT_EQ(q2->SQL(), QStringList({"select * from B"}));
        EXPECT_EQ(ReadAll(file).count("|||"), QString::fromUtf8(c.meta).isEmpty() ? (c.onlyFirstQuery ? 1 : 0) : 2);

        // Set just before loading to show that LoadQR replaces the holder's meta with what the
        // file carries instead of keeping the old value.
        ReportHolder().sMetaSQL = QStringLiteral("left over");
        TQuickRepExt back;
        back.LoadQR(file);
        EXPECT_EQ(static_cast<TADOQuery*>(back.FindComponent("Q1")->Object())->SQL(),
                  QStringList({"select *", "from A"}));
        EXPECT_EQ(static_cast<TADOQuery*>(back.FindComponent("Q2")->Object())->SQL(), QStringList({"select * from B"}));
        EXPECT_EQ(ReportHolder().sMetaSQL, QString::fromUtf8(c.metaAfterLoad)) << c.meta;
    }
}

TEST_F(ReportFile, AReportStreamNamedAsAPackageIsReadAsOneAndRefusedInAnyLetterCase)
{
    const auto full = MakeFullReport();
    // A report stream written under a package name; LoadQR must refuse it whatever the letter case
    // of the extension.
    full->SaveQR(dir.file(QStringLiteral("pakiet.olp")));
    for (const char* name : {"pakiet.olp", "pakiet.OLP", "pakiet.Olp"}) {
        TQuickRepExt report;
        // Set to true first, so the check below shows that a refused load clears it; the report
        // must also stay without components.
        ReportHolder().bOLP_DS = true;
        EXPECT_THROW(report.LoadQR(dir.file(QString::fromLatin1(name))), EReportFileError) << name;
        EXPECT_FALSE(ReportHolder().bOLP_DS);
        EXPECT_EQ(report.ComponentCount(), 0);
    }
    // Any other extension is read as a report stream.
    full->SaveQR(dir.file(QStringLiteral("raport.olp.txt")));
    TQuickRepExt report;
    // Only the last extension counts: ".olp" in the middle of the name does not trigger the
    // refusal.
    report.LoadQR(dir.file(QStringLiteral("raport.olp.txt")));
    EXPECT_EQ(report.ComponentCount(), full->ComponentCount());
}

TEST_F(ReportFile, BadFilesGiveAClearErrorAndNoHalfBuiltReport)
{
    const auto full = MakeFullReport();
    const QString good = dir.file(QStringLiteral("dobry.rap"));
    full->SaveQR(good);
    const QByteArray bytes = ReadAll(good);

    QByteArray unknown = bytes;
    // The class name is swapped for another of the same 11 bytes, so no length in the stream
    // shifts, but the stream now names an unregistered class; the error message must then contain
    // that new name.
    const qsizetype at = unknown.indexOf("TQRShapeExt");
    ASSERT_GT(at, 0);
    unknown.replace(at, 11, "TQRShapeXYZ");
    QByteArray random(4096, Qt::Uninitialized);
    // Seed 7 makes the 4096 random bytes the same on every run.
    QRandomGenerator gen(7);
    for (char& ch : random)
        ch = static_cast<char>(gen.bounded(256));

    const std::pair<const char*, QByteArray> files[] = {
        {"obciety.rap", bytes.left(bytes.size() * 2 / 3)},
        {"losowy.rap", random},
        {"nieznany.rap", unknown},
        {"pusty.rap", QByteArray()},
    };
    for (const auto& [name, content] : files) {
        const QString file = dir.file(QString::fromLatin1(name));
        WriteAll(file, content);
        TQuickRepExt report;
        report.SetName(QStringLiteral("PROJEKT"));
        // The title is set to the path beforehand; the checks after the failure show that LoadQR
        // left it as it was.
        report.SetReportTitle(file);
        // Only EStreamError is caught here: a normal return adds a failure naming the file, and
        // any other exception escapes and fails the test.
        try {
            report.LoadQR(file);
            ADD_FAILURE() << name;
        } catch (const EStreamError& e) {
            EXPECT_FALSE(e.Message().isEmpty());
            if (QByteArray(name) == "nieznany.rap") {
                EXPECT_TRUE(e.Message().contains(QStringLiteral("TQRShapeXYZ"))) << e.what();
            }
        }
        // No component, whether owned by the report or left as a child control, may survive a
        // failed load.
        EXPECT_EQ(report.ComponentCount(), 0) << name;
        EXPECT_TRUE(report.findChildren<TQRControl*>().isEmpty()) << name;
        EXPECT_EQ(report.ReportTitle(), file);
    }
    TQuickRepExt report;
    // A path with no file behind it fails with EReportFileError rather than a stream error.
    EXPECT_THROW(report.LoadQR(dir.file(QStringLiteral("brak.rap"))), EReportFileError);
}

TEST_F(ReportFile, AFailedSaveLeavesTheFormerFileAndTheSqlAsTheyWere)
{
    TQuickRepExt report;
    report.SetName(QStringLiteral("PROJEKT"));
    auto* q = AddQuery(report, QStringLiteral("Q1"), {"select 1"});
    ReportHolder().sMetaSQL = QStringLiteral("meta");
    // The folders in this path do not exist, so the file cannot be created; SaveQR then shows one
    // message and returns instead of throwing.
    const QString file = dir.file(QStringLiteral("brak/folderu/raport.rap"));
    {
        platform::ScriptedDialogs dialogs;
        // Scripted answer for that one message box, whose text holds the path and the system's
        // reason for the failure.
        dialogs.answerResult(1);
        report.SaveQR(file);
        ASSERT_EQ(dialogs.asked().size(), 1u);
        const platform::Question& shown = dialogs.asked()[0];
        EXPECT_EQ(shown.title, QStringLiteral("TOLVIDAR"));
        EXPECT_EQ(shown.text, QStringLiteral("Nie udało się utworzyć pliku : ") + file
                                  + QStringLiteral("\r\nMusisz mieć prawo tworzenia plików we wskazanej lokalizacji.")
                                  + QStringLiteral("\r\n(") + QStringLiteral("Nie ma takiego pliku ani katalogu")
                                  + ")");
        EXPECT_EQ(shown.details.value(QStringLiteral("kind")).toString(), QStringLiteral("I"));
        EXPECT_EQ(shown.details.value(QStringLiteral("buttons")).toInt(), 1);
    }
    // Nothing was created, and Q1's SQL no longer carries the meta part that saving adds to it,
    // even though the save failed.
    EXPECT_FALSE(QFile::exists(file));
    EXPECT_EQ(q->SQL(), QStringList({"select 1"}));

    // A property the stream cannot hold stops the write; the good file stays.
    const QString good = dir.file(QStringLiteral("raport.rap"));
    report.SaveQR(good);
    const QByteArray before = ReadAll(good);
    TParameter* bad = q->Parameters()->AddParameter();
    // A list of variants as a parameter value: SaveQR throws EStreamError for it and must leave
    // the file saved just before byte for byte.
    bad->SetValue(QVariant::fromValue(QList<QVariant>{1, 2}));
    EXPECT_THROW(report.SaveQR(good), EStreamError);
    EXPECT_EQ(ReadAll(good), before);
    EXPECT_EQ(q->SQL(), QStringList({"select 1"}));
    q->Parameters()->Clear();

    // A full disk: the write fails, the former file stays byte for byte and the error says why.
    const auto full = MakeFullReport();
    // The file size is capped at the size of the former file. The full report needs more, so the
    // write fails partway, and SaveQR must throw EReportFileError carrying the system's reason.
    const QString result = testsupport::RunWithFileSizeLimit(before.size(), [&] {
        try {
            full->SaveQR(good);
            return QStringLiteral("saved");
        } catch (const EReportFileError& e) {
            return e.Message();
        }
    });
    EXPECT_EQ(result, "Nie można zapisać pliku " + good + ": " + QStringLiteral("Plik jest za duży"));
    EXPECT_EQ(ReadAll(good), before);
    // Hidden files are listed as well, so any temporary file left beside the report would show up
    // here.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"raport.rap"});
}

TEST_F(ReportFile, DataSetsStoredActiveAreNotOpenedByReading)
{
    TQuickRepExt report;
    report.SetName(QStringLiteral("PROJEKT"));
    AddQuery(report, QStringLiteral("Q1"), {"select 1"});
    const QString file = dir.file(QStringLiteral("aktywny.rap"));
    report.SaveQR(file);
    QByteArray bytes = ReadAll(file);
    // The same file with the query stored as active.
    const qsizetype at = bytes.indexOf("\x03SQL");
    ASSERT_GT(at, 0);
    bytes.insert(at, QByteArray("\x06"
                                "Active\x09",
                                8));
    WriteAll(file, bytes);
    TQuickRepExt back;
    back.LoadQR(file);
    auto* q = static_cast<TADOQuery*>(back.FindComponent("Q1")->Object());
    // Reading records the stored flag in StreamedActive but does not open the query; an explicit
    // Open then throws EDatabaseError and leaves the query closed.
    EXPECT_FALSE(q->Active());
    EXPECT_TRUE(q->StreamedActive());
    EXPECT_THROW(q->Open(), EDatabaseError);
    EXPECT_FALSE(q->Active());
}

TEST_F(ReportFile, ALoggedInOpenLeavesNoPasswordInTheFile)
{
    // The configuration, the ODBC setup and the sales database all live in the temporary
    // directory; the sysdba password setting is what the alias layer supplies below.
    platform::setConfigDir(dir.file("cfg"));
    platform::setSysdbaPassword(QStringLiteral("sekret-sysdba-7"));
    datatest::UseTestOdbcConfig();
    const QString db = dir.file("firma.db");
    datatest::CreateSalesDatabase(db);
    // Cleared so that the assertions below see only the login made by this test.
    shell::LoginSession = {};
    const QString connStr = "Provider=MSDASQL.1;Persist Security Info=False;User ID=SYSDBA;"
                            "Extended Properties=\"Driver=SQLite3;Database="
                            + db + "\"";
    // An alias's string that carries its password: the data set keeps it without.
    const QString withPassword = connStr + ";Password=sekret-aliasu-9";
    // The user's alias to the database: data sets that reach it log in as it does.
    testsupport::UsersDb users{dir};
    users.open(2);
    shell::Settings();
    // The alias is saved under the plain connection string, which has no password in it.
    shell::ADOLogic()->AddAlias(QStringLiteral("FIRMA"), connStr);
    shell::ADOLogic()->SaveAliases();
    {
        // The alias layer connects: SYSDBA without a password gets the setting's, and the session keeps it.
        shell::TADOLogic logic;
        logic.Connection.SetConnectionString(connStr);
        logic.Connection.Open();
    }
    ASSERT_TRUE(shell::LoginSession.IsLoged);
    ASSERT_EQ(shell::LoginSession.Password, QStringLiteral("sekret-sysdba-7"));

    TQuickRepExt report;
    report.SetName(QStringLiteral("PROJEKT"));
    TADOQuery* q = AddQuery(report, QStringLiteral("Q1"), {"SELECT * FROM ORDERS"});
    q->SetConnectionString(withPassword);
    // Kept without the password, its items written back in the driver manager's braces.
    EXPECT_EQ(
        q->ConnectionString(),
        "Provider=MSDASQL.1;Persist Security Info=False;User ID=SYSDBA;Extended Properties={Driver=SQLite3;Database="
            + db + "}");
    // As a report read from a file: its data set gets the login of the alias that reaches its database.
    shell::SetReportPlacesName(report, dir.file(QStringLiteral("czytany.rap")));
    q->Open();
    ASSERT_TRUE(q->Active());
    EXPECT_EQ(q->LoginUserID(), QStringLiteral("SYSDBA"));
    const QString file = dir.file(QStringLiteral("zalogowany.rap"));
    // The saved file must keep the user ID but neither password. The setting's password is
    // searched for both as UTF-8 and as raw UTF-16 bytes, which is its length times two.
    ASSERT_TRUE(report.SaveQR(file));
    const QByteArray bytes = ReadAll(file);
    EXPECT_TRUE(bytes.contains("User ID=SYSDBA"));
    const QString secret = QStringLiteral("sekret-sysdba-7");
    EXPECT_FALSE(bytes.contains(secret.toUtf8()));
    EXPECT_FALSE(bytes.contains("sekret-aliasu-9"));
    EXPECT_FALSE(bytes.contains(QByteArray(reinterpret_cast<const char*>(secret.utf16()), secret.size() * 2)));

    // Read back, the data set gets the alias's credentials again at open; a database no alias reaches gets none.
    TQuickRepExt back;
    back.LoadQR(file);
    auto* loaded = static_cast<TADOQuery*>(back.FindComponent("Q1")->Object());
    loaded->Open();
    EXPECT_TRUE(loaded->Active());
    EXPECT_EQ(loaded->LoginUserID(), QStringLiteral("SYSDBA"));
    loaded->Close();
    const QString other = dir.file("inna.db");
    datatest::CreateSalesDatabase(other);
    // A connection to a second database that no saved alias names.
    loaded->SetConnectionString(datatest::OdbcString(other));
    {
        // A place no alias names: the user is asked first (and agrees).
        platform::ScriptedDialogs dialogs;
        dialogs.answerResult(shell::mrYes);
        loaded->Open();
        EXPECT_EQ(dialogs.asked().size(), 1u);
    }
    EXPECT_TRUE(loaded->Active());
    // The query opens once the user agrees, but with no login user, because no alias supplied
    // credentials.
    EXPECT_EQ(loaded->LoginUserID(), QString());

    // The globals this test set are put back, so later tests start without its settings, session
    // or directories.
    shell::FreeSettings();
    shell::LoginSession = {};
    platform::setConfigDir({});
    platform::setExecutableDir({});
}

} // namespace
