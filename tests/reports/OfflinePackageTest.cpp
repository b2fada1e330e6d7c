// Offline packages over a remote SQLite database reached through the SQLite ODBC driver: saving,
// opening with and without the remote database, refreshing, every result code from its cause,
// and a refresh killed half-way.
#include "PackageFixture.h"
#include "ReportFixtures.h"
#include "GUI/Commands.h"
#include "engine/model/QRBands.h"
#include "engine/output/QRPreview.h"
#include "platform/AppPaths.h"
#include "platform/Firebird.h"
#include "platform/data/ADODataSet.h"
#include "platform/stream/ComponentReader.h"
#include "platform/stream/ComponentWriter.h"
#include "reports/QRExtBands.h"
#include "reports/QRExtPrintables.h"
#include "reports/ReportClasses.h"
#include "reports/ReportFileError.h"
#include "reports/commands/QrAppActionForm.h"
#include "reports/designer/RaportDesigner.h"
#include "reports/package/PackageCodes.h"
#include "reports/package/PackageReport.h"
#include "reports/package/PackageDatabase.h"
#include "reports/package/TableCopy.h"
#include "platform/Dialogs.h"
#include "shell/ADODBLogic.h"
#include "shell/FormProgress.h"
#include "shell/Globals.h"
#include "shell/MainHooks.h"
#include "shell/ModalResult.h"
#include "shell/fmain.h"
#include "shell/ReportHolder.h"
#include <QDir>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QFile>
#include <QProcess>
#include <QProgressBar>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QScopeGuard>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

using namespace olptest;

namespace {

// An empty fixture: every TEST_F below takes package(), connection(), remote(), tmp, users and the
// helpers such as SavePackage, Open and HideRemote from PackageTest.
class OfflinePackage : public PackageTest {};

} // namespace

// Saves a fresh package, then checks the report left behind by SaveAsOLP and the package
// database's own tables as read back through PackageRows.
TEST_F(OfflinePackage, SavedWithItsTemplateARowPerDataSetAndTheQueriedTablesWithEveryValue)
{
    // The folder name carries ';' and braces, which are separators and quotes in ODBC connection
    // strings, and the package must still be written there.
    QDir().mkpath(tmp.file("pakiety;{2024}"));
    // The password added here is not kept: afterwards the table's connection string and the stored
    // connect_string both equal connection() without it.
    auto report = MakePackageReport(connection() + QStringLiteral(";PWD=tajne"));
    // 0 means success; on failure OLPErrorText holds the reason, streamed into the assertion
    // message.
    ASSERT_EQ(report->SaveAsOLP(package()), 0) << report->OLPErrorText().toStdString();

    // The report keeps its new names and tags, its sources back and open.
    TADOTable* table = Table(*report);
    // The table is renamed to its table name, _LOCAL_ and its component index; with index 3 that
    // gives MIASTA_LOCAL_3, the name the offline refresh test expects.
    EXPECT_EQ(table->Name(), "MIASTA_LOCAL_" + QString::number(report->ComponentIndex(table)));
    // The table gets tag 10 and the query 11; these tags are the tag_ keys of the tDataSet rows
    // checked below.
    EXPECT_EQ(table->Tag(), 10);
    EXPECT_EQ(Query(*report)->Tag(), 11);
    EXPECT_EQ(table->ConnectionString(), connection());
    EXPECT_TRUE(table->Active());
    EXPECT_TRUE(Query(*report)->Active());
    // Only the package is left in its folder, with no work file beside it.
    EXPECT_EQ(PackageFolder(), QStringList{"sprzedaz.olp"});

    // Exactly one template row per package.
    EXPECT_EQ(PackageRows(package(), "select count(*) from tRepTemplate"), QStringList{"1"});
    // One tDataSet row per data set: a table has no SQL, a query's table name is its own name, and
    // no stored string carries the password.
    EXPECT_EQ(
        PackageRows(package(), "select tag_, dataset_name, table_name, sql, connect_string from tDataSet order by id"),
        QStringList({"10|" + table->Name() + "|MIASTA||" + connection(),
                     "11|qZam|qZam|" + Query(*report)->SQLText() + "|" + connection()}));
    // rdb$relations is Firebird's catalogue, so the package is a Firebird database. It holds its
    // own two tables plus the two read by the query's SQL; the table data set's MIASTA is not
    // among them, because offline that one is read from its snapshot.
    EXPECT_EQ(PackageRows(package(), "select trim(rdb$relation_name) from rdb$relations where rdb$system_flag = 0 "
                                     "order by 1"),
              QStringList({"KLIENCI", "TDATASET", "TREPTEMPLATE", "ZAMOWIENIA"}));
    // Every kind of value, nulls as nulls.
    EXPECT_EQ(PackageRows(package(), "select ID, KLIENT, KWOTA, ILOSC, DUZA, DZIEN, GODZINA, CHWILA, "
                                     "cast(UWAGI as varchar(100)), PLIK, ZAPLACONE, OPIS from ZAMOWIENIA order by ID"),
              QStringList({"1|1|30.25|3|9000000000|2024-05-01|12:30:15.000|2024-05-01T10:00:00.123|uwagi łódź|00ff10|"
                           "true|pierwsze",
                           "2|2|NULL|NULL|NULL|NULL|NULL|NULL|NULL|NULL|NULL|NULL",
                           "3|1|-0.5|-2|-1|1999-12-31|00:00:00.000|1999-12-31T23:59:59.000|||false|trzecie"}));
    // Polish letters survive the copy unchanged.
    EXPECT_EQ(PackageRows(package(), "select ID, NAZWA from KLIENCI order by ID"),
              QStringList({"1|Zażółć Sp. z o.o.", "2|Gęś"}));
}

// With the remote database reachable, an opened package runs on it and bOLP_DS stays false. Once
// HideRemote cuts it off, the same package reads its stored copies and gives the same rows.
TEST_F(OfflinePackage, OpensOnTheRemoteSourcesAndWithoutThemOnItsOwnCopies)
{
    SavePackage();
    QStringList queryRows, tableRows;
    {
        // Scoped so this report is destroyed before HideRemote runs.
        auto report = Open();
        EXPECT_FALSE(ReportHolder().bOLP_DS);
        EXPECT_EQ(ReportHolder().sPathToFile, connection());
        EXPECT_EQ(Query(*report)->ConnectionString(), connection());
        EXPECT_EQ(Table(*report)->ConnectionString(), connection());
        // Kept to compare with the offline read below.
        queryRows = Rows(*Query(*report));
        tableRows = Rows(*Table(*report));
        EXPECT_EQ(queryRows.size(), 3);
        EXPECT_EQ(tableRows, QStringList({"1|Kraków", "2|Łódź", "3|Gdańsk"}));
    }
    HideRemote();
    auto report = Open();
    EXPECT_TRUE(ReportHolder().bOLP_DS);
    // The copies read are those of the package's checked copy, never of the package itself.
    EXPECT_TRUE(ReportHolder().sPathToFile.startsWith(olp::LocalConnectionString(QString())));
    EXPECT_NE(ReportHolder().sPathToFile, olp::LocalConnectionString(package()));
    EXPECT_EQ(Rows(*Query(*report)), queryRows);
    TADOTable* table = Table(*report);
    // Offline, the table is served from its snapshot with an empty connection string, yet its
    // field types stay as they were saved.
    EXPECT_TRUE(table->HasSnapshot());
    EXPECT_EQ(table->ConnectionString(), "");
    EXPECT_EQ(Rows(*table), tableRows);
    EXPECT_EQ(table->Fields(1)->DataType(), "String");
    // The preview prints the package's rows.
    const QString shown = ShownPreview([&] { PreviewReport(*report); });
    EXPECT_TRUE(shown.contains("Zażółć Sp. z o.o.")) << shown.toStdString();
    EXPECT_TRUE(shown.contains("Gęś")) << shown.toStdString();
    // A file that fails to load in its place (Shift+Del) leaves the package's copy to the report
    // put back.
    const QByteArray before = WriteComponentToBytes(*report);
    QFile broken(tmp.file("zly.rap"));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    // Content that is not a valid report file, so LoadQR must throw.
    broken.write("TPF0 zly");
    broken.close();
    EXPECT_ANY_THROW(report->LoadQR(broken.fileName()));
    // The failed load may leave the report half filled. Clearing it and reading the saved bytes
    // back restores it, and the query still reads the same rows.
    report->ClearQuickRep();
    ReadRootComponentWhole(before, *report);
    Query(*report)->Open();
    EXPECT_EQ(Rows(*Query(*report)), queryRows);
}

// A refresh always rewrites the template. It copies the tables again only when synchronisation is
// asked for (true) and the remote has changed since packing.
TEST_F(OfflinePackage, RefreshWritesTheReportAndSnapshotsAndCopiesTablesAgainOnlyWhenAskedAndOutOfDate)
{
    SavePackage();
    // After packing, the remote gains a city and an order, so the package's copies are out of
    // date.
    datatest::Exec(remote(), {"INSERT INTO MIASTA VALUES (4, 'Opole')",
                              "INSERT INTO ZAMOWIENIA (ID, KLIENT, OPIS) VALUES (4, 2, 'nowe')"});
    {
        auto report = Open();
        Label(*report)->SetCaption(QStringLiteral("nowy"));
        // A caption holding the path in brackets names the package.
        ASSERT_EQ(report->UpdateOLP("TOLVIDAR.BI - [" + package() + "]", false), 0);
        EXPECT_EQ(Rows(*Query(*report)).size(), 4); // open on the remote source again
        // Nothing is unreached while the remote is available.
        EXPECT_TRUE(report->OLPUnreached().isEmpty());
    }
    EXPECT_EQ(PackageFolder(), QStringList{"sprzedaz.olp"});
    EXPECT_EQ(PackageRows(package(), "select count(*) from ZAMOWIENIA"), QStringList{"3"});
    {
        auto report = Open();
        // true asks for synchronisation, and the copied table grows to 4 rows.
        ASSERT_EQ(report->UpdateOLP(package(), true), 0);
    }
    EXPECT_EQ(PackageRows(package(), "select count(*) from ZAMOWIENIA"), QStringList{"4"});
    HideRemote();
    auto report = Open();
    // Opened offline, the report shows both the caption from the first refresh and the snapshot
    // and copies from the second.
    EXPECT_EQ(Label(*report)->Caption(), "nowy");
    EXPECT_EQ(Rows(*Table(*report)).size(), 4); // the new snapshot
    EXPECT_EQ(Rows(*Query(*report)).size(), 4);
    EXPECT_TRUE(ReportHolder().bOLP_DS);
}

// With the remote hidden, a synchronising refresh still returns 0. It saves the new caption, keeps
// the old data and lists every data set it could not reach.
TEST_F(OfflinePackage, RefreshWithoutTheRemoteSourceKeepsTheSnapshotsAndWritesTheReport)
{
    SavePackage();
    HideRemote();
    {
        auto report = Open();
        Label(*report)->SetCaption(QStringLiteral("offline"));
        ASSERT_EQ(report->UpdateOLP(package(), true), 0);
        EXPECT_TRUE(ReportHolder().bOLP_DS);
        EXPECT_EQ(Rows(*Table(*report)).size(), 3);
        // The table is named after its copy since packing.
        QStringList unreached = report->OLPUnreached();
        // Sorted so the check does not depend on the order in which UpdateOLP lists them.
        unreached.sort();
        EXPECT_EQ(unreached, QStringList({"MIASTA_LOCAL_3", "qZam"}));
    }
    auto report = Open();
    EXPECT_EQ(Label(*report)->Caption(), "offline");
    EXPECT_EQ(Rows(*Table(*report)).size(), 3);
    EXPECT_EQ(Rows(*Query(*report)).size(), 3);
}

// A new data set gets the tag after the highest one in use, and its queried tables are copied. A
// data set removed from the report loses its tDataSet row, while the others keep their own rows.
TEST_F(OfflinePackage, ADataSetAddedSincePackingGetsTheNextTagAndItsTablesAndOneThatLeftItsRowGoes)
{
    SavePackage();
    {
        auto report = Open();
        // A query added after packing, with no tag yet.
        auto* added = new TADOQuery;
        report->InsertComponent(added);
        added->SetName(QStringLiteral("qMiasta"));
        added->SetSQLText(QStringLiteral("SELECT NAZWA FROM MIASTA ORDER BY ID"));
        added->SetConnectionString(connection());
        ASSERT_EQ(report->UpdateOLP(package(), false), 0) << report->OLPErrorText().toStdString();
        // Tags 10 and 11 are taken, so the new query gets 12.
        EXPECT_EQ(added->Tag(), 12);
        EXPECT_TRUE(added->Active());
    }
    // mid(2) skips the two rows written at packing.
    EXPECT_EQ(PackageRows(package(), "select tag_, dataset_name from tDataSet order by id").mid(2),
              QStringList{"12|qMiasta"});
    // MIASTA, read by the new query, is now copied into the package as a table.
    EXPECT_EQ(PackageRows(package(), "select NAZWA from MIASTA order by ID"),
              QStringList({"Kraków", "Łódź", "Gdańsk"}));
    {
        auto report = Open();
        // Deleting qZam (tag 11) from the report; the next refresh drops its row.
        delete Query(*report);
        ASSERT_EQ(report->UpdateOLP(package(), false), 0);
    }
    // Tag 11 is gone and 10 and 12 remain with a gap; nothing is renumbered.
    EXPECT_EQ(PackageRows(package(), "select tag_ from tDataSet order by id"), QStringList({"10", "12"}));
    // Rows pair with data sets by name: the table still opens on its own row.
    HideRemote();
    auto report = Open();
    EXPECT_EQ(Rows(*Table(*report)).size(), 3);
    // The added query also opens offline, on the MIASTA copy made for it.
    EXPECT_EQ(Rows(*qobject_cast<TADOQuery*>(report->FindComponent("qMiasta")->Object())).size(), 3);
}

// StoredName turns an SQL identifier into the name a copy is stored under. Unquoted ASCII names
// are upper-cased and lose a schema prefix, quoted names keep their case and have doubled quotes
// undone, and a name with non-ASCII letters is left as it is. QuotedName turns such a name back
// into a quoted identifier.
TEST_F(OfflinePackage, TableNamesFromTheQueryNeverReachThePackagesOwnTables)
{
    EXPECT_EQ(olp::StoredName("klienci"), "KLIENCI");
    EXPECT_EQ(olp::StoredName("\"klienci\""), "klienci");
    EXPECT_EQ(olp::StoredName("dbo.Zamowienia"), "ZAMOWIENIA");
    EXPECT_EQ(olp::StoredName("\"Cena \"\"netto\"\"\""), "Cena \"netto\"");
    EXPECT_EQ(olp::QuotedName("Cena \"netto\""), "\"Cena \"\"netto\"\"\"");
    EXPECT_EQ(olp::StoredName("Ilość"), "Ilość");
    // A remote table named like the package's own tDataSet; after StoredName it would be TDATASET.
    datatest::Exec(remote(), {"CREATE TABLE tdataset (X INTEGER)", "INSERT INTO tdataset VALUES (1)"});
    QDir().mkpath(tmp.file("pakiety;{2024}"));
    auto report = MakePackageReport(connection());
    Query(*report)->SetSQLText(QStringLiteral("SELECT X FROM tdataset"));
    const QString name = Table(*report)->Name();
    // This save throws EDatabaseError instead of returning a code. The report is left as it was
    // before the save (name, tag, connection string), and no file is written to the folder.
    EXPECT_THROW(report->SaveAsOLP(package()), EDatabaseError);
    EXPECT_EQ(Table(*report)->Name(), name);
    EXPECT_EQ(Query(*report)->Tag(), 0);
    EXPECT_EQ(Query(*report)->ConnectionString(), connection());
    EXPECT_TRUE(PackageFolder().isEmpty());
}

// LocalColumn maps a remote field type, size and scale to the package's column type. In these
// cases a String of size 0 becomes a text blob, BCD and FMTBcd get precision 18 with scale -1
// turned into 6, and Guid gets VARCHAR(500) whatever its size.
TEST(OfflinePackageColumns, ColumnTypesOfTheRemoteFieldTypes)
{
    const struct {
        const char* type;
        int size;
        int scale;
        const char* column;
    } cases[] = {
        {"String", 30, 0, "VARCHAR(30)"},
        {"String", 0, 0, "BLOB SUB_TYPE TEXT"},
        {"Integer", 10, 0, "INTEGER"},
        {"SmallInt", 5, 0, "SMALLINT"},
        {"LargeInt", 19, 0, "BIGINT"},
        {"DateTime", 0, 0, "TIMESTAMP"},
        {"Date", 0, 0, "DATE"},
        {"Time", 0, 0, "TIME"},
        {"Float", 0, 0, "DOUBLE PRECISION"},
        {"BCD", 12, 2, "NUMERIC(18,2)"},
        {"FMTBcd", 30, -1, "NUMERIC(18,6)"},
        {"Boolean", 1, 0, "BOOLEAN"},
        {"Memo", 0, 0, "BLOB SUB_TYPE TEXT"},
        {"WideMemo", 0, 0, "BLOB SUB_TYPE TEXT"},
        {"Blob", 0, 0, "BLOB"},
        {"VarBytes", 10, 0, "BLOB"},
        {"WideString", 12, 0, "VARCHAR(12)"},
        {"Guid", 38, 0, "VARCHAR(500)"},
    };
    // The type name streamed as the message shows which case failed.
    for (const auto& c : cases)
        EXPECT_EQ(olp::LocalColumn(c.type, c.size, c.scale).Type, c.column) << c.type;
}

// A Firebird source's NUMERIC(18,4) values arrive digit for digit: 12345678.1235 and -0.0001 come
// back unchanged, and 0.1 reads 0.1000 at the column's four decimals.
TEST_F(OfflinePackage, DecimalsOfAFirebirdSourceReachTheCopyExactly)
{
    const QString source = tmp.file("zdalna/ksiegi.fdb");
    // An empty Firebird database serves as this test's remote source, next to the SQLite one.
    platform::Firebird::createDatabase(source, "SYSDBA", {});
    ExecOnPackage(source, "CREATE TABLE KWOTY (ID INTEGER, KWOTA NUMERIC(18,4), OPIS BLOB SUB_TYPE TEXT)");
    ExecOnPackage(source, "INSERT INTO KWOTY VALUES (1, 12345678.1235, 'pierwsza łódź')");
    ExecOnPackage(source, "INSERT INTO KWOTY VALUES (2, -0.0001, NULL)");
    ExecOnPackage(source, "INSERT INTO KWOTY VALUES (3, 0.1, '')");
    QDir().mkpath(tmp.file("pakiety;{2024}"));
    auto report = MakePackageReport(connection());
    Query(*report)->SetSQLText("SELECT ID, KWOTA, OPIS FROM KWOTY ORDER BY ID");
    // Only the query goes to Firebird; the table stays on the SQLite connection.
    Query(*report)->SetConnectionString("DRIVER=Firebird/InterBase(r) driver;DBNAME=" + source);
    ASSERT_EQ(report->SaveAsOLP(package()), 0) << report->OLPErrorText().toStdString();
    // A NULL blob stays NULL, and an empty one stays empty.
    EXPECT_EQ(PackageRows(package(), "select ID, cast(KWOTA as varchar(30)), cast(OPIS as varchar(30)) from KWOTY "
                                     "order by ID"),
              QStringList({"1|12345678.1235|pierwsza łódź", "2|-0.0001|NULL", "3|0.1000|"}));
}

// Runs this test binary's child test (below) with the mode and its values; its output.
QString RunChild(const QStringList& environment, int killAt = 0)
{
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Each item is NAME=value; section splits at the first '=' only, so a value keeps any '=' it
    // contains.
    for (const QString& item : environment)
        env.insert(item.section(u'=', 0, 0), item.section(u'=', 1));
    child.setProcessEnvironment(env);
    // This same executable is started again. The child test is DISABLED_, so it runs only when
    // named by the filter with disabled tests allowed.
    child.start(QCoreApplication::applicationFilePath(),
                {"--gtest_also_run_disabled_tests", "--gtest_filter=OfflinePackageChild.DISABLED_Run"});
    EXPECT_TRUE(child.waitForStarted());
    QString out;
    // Reads output until the child exits, or until 60 seconds pass with nothing new to read.
    while (child.state() != QProcess::NotRunning && child.waitForReadyRead(60000)) {
        out += QString::fromUtf8(child.readAllStandardOutput());
        // With killAt non-zero, the child is killed as soon as it prints halfway, so it never
        // reaches its code= line.
        if (killAt && out.contains("halfway")) {
            child.kill(); // SIGKILL
            break;
        }
    }
    // Waits for the child to end and appends whatever output is left.
    child.waitForFinished(-1);
    return out + QString::fromUtf8(child.readAllStandardOutput());
}

// The other end of RunChild: saves a package under a file-size limit (a full disk), or refreshes
// one (and with OLP_STOP stops dead once the table copy is under way). It has a users database of its
// own with the alias to OLP_CONNECTION.
TEST(OfflinePackageChild, DISABLED_Run)
{
    testsupport::TempDir own;
    testsupport::UsersDb users{own};
    // OLP_CONFIG points the child at the config folder the parent chose.
    platform::setConfigDir(qEnvironmentVariable("OLP_CONFIG"));
    datatest::UseTestOdbcConfig();
    RegisterReportClasses();
    users.open(2);
    shell::Settings();
    // The alias FIRMA is registered for OLP_CONNECTION and saved.
    shell::ADOLogic()->AddAlias(QStringLiteral("FIRMA"), qEnvironmentVariable("OLP_CONNECTION"));
    shell::ADOLogic()->SaveAliases();
    const QString mode = qEnvironmentVariable("OLP_MODE");
    const QString package = qEnvironmentVariable("OLP_PACKAGE");
    if (mode == "save") {
        auto report = MakePackageReport(qEnvironmentVariable("OLP_CONNECTION"));
        Label(*report)->SetCaption(QString(300000, u'x')); // a template of many pages
        // RLIMIT_FSIZE caps how large a file this process may write; the parent picks the cap from
        // a measured package size.
        const rlim_t limit = qEnvironmentVariable("OLP_LIMIT").toULongLong();
        const rlimit rl{limit, limit};
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &rl), 0);
        const int code = report->SaveAsOLP(package);
        // The parent looks for code= and reason= in this output.
        printf("code=%d\nreason=%s\n", code, report->OLPErrorText().toUtf8().constData());
        shell::FreeSettings();
        return;
    }
    shell::TFormProgress progress;
    if (qEnvironmentVariableIsSet("OLP_STOP"))
        QObject::connect(progress.ProgressBar1, &QProgressBar::valueChanged, [](int value) {
            if (value <= 0)
                return;
            printf("halfway\n");
            fflush(stdout);
            for (;;)
                pause();
        });
    auto report = std::make_unique<TQuickRepExt>();
    // The package itself is loaded, and its caption changed so that a finished refresh would store
    // nowy.
    report->LoadQR(package);
    Label(*report)->SetCaption(QStringLiteral("nowy"));
    // Printed only if UpdateOLP returns.
    printf("code=%d\n", report->UpdateOLP(package, true));
    report.reset();
    shell::FreeSettings();
}

TEST_F(OfflinePackage, ARefreshKilledHalfWayLeavesThePackageAsItWasAndTheNextRefreshItsLeftoversNot)
{
    SavePackage();
    // Enough rows that the synchronised copy is still running when it is killed.
    datatest::Exec(remote(), {"WITH RECURSIVE n(i) AS (SELECT 100 UNION ALL SELECT i + 1 FROM n WHERE i < 20100) "
                              "INSERT INTO ZAMOWIENIA (ID, KLIENT, OPIS) SELECT i, 1, 'wiersz' FROM n"});
    // PackageContent records the package for comparison after the kill.
    const QStringList before = PackageContent(package());
    const QStringList child{"OLP_MODE=refresh", "OLP_PACKAGE=" + package(), "OLP_CONFIG=" + tmp.file("cfg"),
                            "OLP_CONNECTION=" + connection()};
    // killAt 1: the child dies on halfway.
    const QString out = RunChild(child + QStringList{"OLP_STOP=1"}, 1);
    ASSERT_TRUE(out.contains("halfway")) << out.toStdString();
    EXPECT_FALSE(out.contains("code=")) << out.toStdString();
    EXPECT_EQ(PackageContent(package()), before);
    // The untouched package still passes Verify, and keeps the caption it was saved with.
    EXPECT_EQ(TQuickRepExt().Verify(package(), 0), 0);
    EXPECT_EQ(Label(*Open())->Caption(), "stary");
    // The killed run's work is left beside the package; the next run's refresh takes it away.
    EXPECT_GT(PackageFolder().size(), 1) << PackageFolder().join(' ').toStdString();
    // A full run without OLP_STOP returns 0, leaving only the package in its folder with the new
    // caption.
    EXPECT_TRUE(RunChild(child).contains("code=0"));
    EXPECT_EQ(PackageFolder(), QStringList{"sprzedaz.olp"});
    EXPECT_EQ(Label(*Open())->Caption(), "nowy");
}

TEST_F(OfflinePackage, EveryResultCodeFromItsCause)
{
    SavePackage();
    QDir().mkpath(tmp.file("inne"));
    // Copies the good package under inne/, so damaging the copy leaves package() intact.
    const auto copyOfPackage = [&](const QString& name) {
        const QString file = tmp.file("inne/" + name);
        EXPECT_TRUE(QFile::copy(package(), file));
        return file;
    };
    // Runs body and asserts that the file's content is the same afterwards.
    const auto unchanged = [](const QString& file, const std::function<void()>& body) {
        const QStringList before = PackageContent(file);
        body();
        EXPECT_EQ(PackageContent(file), before) << file.toStdString();
    };
    // 1: the target exists; nothing changes, the report neither.
    {
        auto report = MakePackageReport(connection());
        // pcFileExists: SaveAsOLP refuses an existing target before renaming or tagging any data
        // set.
        unchanged(package(), [&] { EXPECT_EQ(report->SaveAsOLP(package()), olp::pcFileExists); });
        EXPECT_EQ(Table(*report)->Name(), "tblMiasta");
        EXPECT_EQ(Table(*report)->Tag(), 0);
    }
    // 2: the folder is missing.
    EXPECT_EQ(MakePackageReport(connection())->SaveAsOLP(tmp.file("brak/nowy.olp")), olp::pcCannotCreateFile);
    // 3 and 5: the disk fills up while the tables, then the template, are written (the limits are
    // where a new package's file stands after its creation and after its tables).
    qint64 created = 0, withTables = 0;
    {
        const QString probe = tmp.file("inne/probe.fdb");
        // The limits are measured from a real package database, not fixed: its size right after
        // creation, then after CreateSchema.
        olp::TPackageDatabase::Create(probe);
        created = QFileInfo(probe).size();
        olp::TPackageDatabase(probe, olp::TPackageTrust::Made).CreateSchema();
        withTables = QFileInfo(probe).size();
    }
    // Each pair is a file-size limit and the code it must produce.
    for (const auto& [limit, code] : {std::pair{created, 3}, std::pair{withTables, 5}}) {
        const QString target = tmp.file("inne/pelny" + QString::number(code) + ".olp");
        const QString out = RunChild({"OLP_MODE=save", "OLP_PACKAGE=" + target, "OLP_CONNECTION=" + connection(),
                                      "OLP_LIMIT=" + QString::number(limit), "OLP_CONFIG=" + tmp.file("cfg")});
        EXPECT_TRUE(out.contains("code=" + QString::number(code))) << code << out.toStdString();
        // The reason names the file the user chose, never the program's own work file.
        EXPECT_TRUE(out.contains(target)) << out.toStdString();
        // Besides naming the user's file, the output holds no .tmp name, and no half-written
        // target is left behind.
        EXPECT_FALSE(out.contains(".tmp")) << out.toStdString();
        EXPECT_FALSE(QFile::exists(target));
    }
    // 6: a query's SQL longer than its column; the report is put back as it was.
    {
        auto report = MakePackageReport(connection());
        // kQuerySql plus 2000 spaces; the failed save restores names and tags and leaves no file.
        Query(*report)->SetSQLText(kQuerySql + QString(2000, u' '));
        EXPECT_EQ(report->SaveAsOLP(tmp.file("inne/dlugi.olp")), olp::pcDataSetWriteError);
        EXPECT_FALSE(report->OLPErrorText().isEmpty());
        EXPECT_EQ(Table(*report)->Name(), "tblMiasta");
        EXPECT_EQ(Query(*report)->Tag(), 0);
        EXPECT_FALSE(QFile::exists(tmp.file("inne/dlugi.olp")));
    }
    // 7: not a package.
    const QString notPackage = tmp.file("inne/tekst.olp");
    {
        QFile f(notPackage);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("to nie jest baza danych");
    }
    // Both Verify and UpdateOLP return pcCannotOpenFile for a text file, and the file's bytes stay
    // untouched.
    EXPECT_EQ(TQuickRepExt().Verify(notPackage, 0), olp::pcCannotOpenFile);
    EXPECT_EQ(TQuickRepExt().UpdateOLP(notPackage, false), olp::pcCannotOpenFile);
    {
        QFile f(notPackage);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), "to nie jest baza danych");
    }
    // 8: the template table is gone.
    {
        const QString file = copyOfPackage("bez_szablonu.olp");
        // Without tRepTemplate, a refresh fails with pcTemplateUpdateError and leaves the copy
        // unchanged.
        ExecOnPackage(file, "drop table tRepTemplate");
        auto report = MakePackageReport(connection());
        unchanged(file, [&] { EXPECT_EQ(report->UpdateOLP(file, false), olp::pcTemplateUpdateError); });
    }
    // 9: a refresh that fails half-way leaves the package as it was.
    {
        auto report = Open();
        Label(*report)->SetCaption(QStringLiteral("nowy"));
        // The same over-long SQL on refresh: pcDataSetUpdateError, unchanged package content, no
        // work file beside it, and the query still open.
        Query(*report)->SetSQLText(kQuerySql + QString(2000, u' '));
        unchanged(package(), [&] { EXPECT_EQ(report->UpdateOLP(package(), false), olp::pcDataSetUpdateError); });
        EXPECT_EQ(PackageFolder(), QStringList{"sprzedaz.olp"});
        EXPECT_TRUE(Query(*report)->Active());
    }
    // 10: a folder that cannot be written.
    EXPECT_EQ(TQuickRepExt().Verify(tmp.file("brak/x.olp"), 1), olp::pcCannotWriteHere);
    EXPECT_EQ(TQuickRepExt().Verify(tmp.file("inne/x.olp"), 1), 0);
    EXPECT_FALSE(QDir(tmp.file("inne")).entryList().join(' ').contains("file_tmp"));
    // 11 and 12: no template row, no data-set table.
    {
        const QString file = copyOfPackage("pusty.olp");
        ExecOnPackage(file, "delete from tRepTemplate");
        // An emptied template table gives pcNoTemplate and a dropped tDataSet gives pcNoDataSets,
        // while the original still verifies.
        EXPECT_EQ(TQuickRepExt().Verify(file, 0), olp::pcNoTemplate);
        ExecOnPackage(copyOfPackage("bez_danych.olp"), "drop table tDataSet");
        EXPECT_EQ(TQuickRepExt().Verify(tmp.file("inne/bez_danych.olp"), 0), olp::pcNoDataSets);
        EXPECT_EQ(TQuickRepExt().Verify(package(), 0), 0);
    }
    // 13: no package to copy.
    EXPECT_EQ(TQuickRepExt().UpdateOLP(tmp.file("inne/brak.olp"), false), olp::pcCannotCopyFile);
    EXPECT_EQ(olp::CodeMessage(13, "UpdateOLP"), "Nie mogę utworzyć kopii pliku.(UpdateOLP, 13)");
}

TEST_F(OfflinePackage, ADamagedPackageIsAClearErrorOfTheReader)
{
    SavePackage();
    // A snapshot that cannot be read, needed because the remote source is gone.
    ExecOnPackage(package(), "update tDataSet set data_set = 'TVSNAP' where tag_ = 10");
    HideRemote();
    try {
        Open();
        ADD_FAILURE() << "opened";
    } catch (const EReportFileError& e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).startsWith("Błąd pliku.")) << e.what();
    }
    // The remote is back for the next case, so that failure cannot come from a missing source.
    ShowRemote();
    // A data set whose row is missing: the opening says which, with the remote source there too.
    ExecOnPackage(package(), "delete from tDataSet where tag_ = 10");
    try {
        Open();
        ADD_FAILURE() << "opened";
    } catch (const EReportFileError& e) {
        const QString text = QString::fromUtf8(e.what());
        // The message names the package path before the data set.
        EXPECT_TRUE(text.startsWith("Błąd pliku. (" + package() + ": brak danych źródła danych ")) << e.what();
    }
    // Truncating the file to 24576 bytes (8192 × 3) damages the database itself, and the open
    // fails with its own message.
    QFile::resize(package(), 8192 * 3);
    try {
        Open();
        ADD_FAILURE() << "opened";
    } catch (const EReportFileError& e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).startsWith("Błąd otwarcia pliku *.olp.")) << e.what();
    }
}

TEST_F(OfflinePackage, TheCommandsSaveANewPackageAndRefreshItAndSoDoesTheDesignersClose)
{
    using shell::mrNo, shell::mrOk, shell::mrYes;
    // A user who may save reports, packages among them.
    users.addUser({1, "JAN", "x", {}, 1, 1, 1});
    // The guard puts CurrentUserKey back to -1 when the test leaves, even after a failed ASSERT.
    shell::CurrentUserKey = 1;
    const auto nobody = qScopeGuard([] { shell::CurrentUserKey = -1; });
    // Hooks are reset to defaults here and at the end, so the main window's hooks stay out of
    // other tests.
    shell::Hooks() = shell::MainHooks{};
    auto main = std::make_unique<shell::TfrmMain>();
    InstallCommandForm(main.get());
    // Triggers a named action from the global list; an ASSERT in the lambda ends only the lambda,
    // not the test.
    const auto run = [](const char* name) { ASSERT_TRUE(gui::AppActionList().run(name, nullptr)) << name; };
    const QString rap = tmp.file("pakiety;{2024}/raport.rap");
    QDir().mkpath(tmp.file("pakiety;{2024}"));
    // A plain .rap report comes first; acOpenReport opens it with the path given as the dialog
    // answer.
    ASSERT_TRUE(MakePackageReport(connection())->SaveQR(rap));
    {
        // Each ScriptedDialogs scope supplies answers for the dialogs a command raises; asked() is
        // checked afterwards.
        platform::ScriptedDialogs script;
        script.answerText(rap);
        run("acOpenReport");
    }
    // A change saved into a new package is saved: closing the report asks nothing.
    Label(*ActiveReportDesigner()->QuickRepExt())->SetCaption(QStringLiteral("w pakiecie"));
    ASSERT_TRUE(ActiveReportDesigner()->QuickRepExt()->ChangedSinceSave());
    {
        platform::ScriptedDialogs script;
        script.answerText(package()).answerResult(mrOk);
        // On a report that is not yet a package, acSaveRemoteDS asks for a file (starting at the
        // .rap path with .OLP), then confirms; afterwards the report counts as saved.
        run("acSaveRemoteDS");
        EXPECT_FALSE(ActiveReportDesigner()->QuickRepExt()->ChangedSinceSave());
        ASSERT_EQ(script.asked().size(), 2u);
        EXPECT_EQ(script.asked()[0].details.value("dir").toString(), tmp.file("pakiety;{2024}/raport.OLP"));
        EXPECT_EQ(script.asked()[0].details.value("filter").toString(), "PELWARTH formatka (*.olp)|*.olp");
        EXPECT_EQ(script.asked()[1].text, "Plik został zapisany.");
    }
    {
        platform::ScriptedDialogs script;
        script.answerText(package()).answerResult(mrOk);
        // Saving again to the same path is refused with the file-exists message.
        run("acSaveRemoteDS");
        ASSERT_EQ(script.asked().size(), 2u);
        EXPECT_EQ(script.asked()[1].text, "Plik o takiej nazwie już istnieje. Wybierz inną nazwę pliku.");
    }
    {
        platform::ScriptedDialogs script;
        script.answerText(package());
        run("acOpenReport");
    }
    TfrmRaportDesigner* designer = ActiveReportDesigner();
    ASSERT_TRUE(designer);
    // The designer opened on the package carries the package path as its title.
    ASSERT_EQ(designer->windowTitle(), package());
    {
        // "Zapytanie SQL" after a package was opened: declined when a query is not remote.
        TADOQuery* query = nullptr;
        // Takes the first TADOQuery among the report's components.
        for (TComponent* c : designer->QuickRepExt()->Components())
            if (!query)
                query = qobject_cast<TADOQuery*>(c->Object());
        ASSERT_TRUE(query);
        const int timeout = query->CommandTimeout();
        // The original timeout is put back after the command.
        query->SetCommandTimeout(31);
        platform::ScriptedDialogs script; // no answer: the wizard or a message would fail
        run("acQuery");
        EXPECT_TRUE(script.asked().empty());
        query->SetCommandTimeout(timeout);
    }
    Label(*designer->QuickRepExt())->SetCaption(QStringLiteral("z polecenia"));
    {
        platform::ScriptedDialogs script;
        // Yes to saving, no to synchronising, OK to the saved message.
        script.answerResult(mrYes).answerResult(mrNo).answerResult(mrOk);
        run("acSaveRemoteDS");
        ASSERT_EQ(script.asked().size(), 3u);
        EXPECT_EQ(script.asked()[0].text,
                  "Czy zapisać zmiany w raporcie sprzedaz.olp? UWAGA. Zapis może trochę zająć.");
        EXPECT_EQ(script.asked()[1].text, "Czy synchronizować źródła lokalne jeśli źródła zdalne będą dostępne?.");
        EXPECT_EQ(script.asked()[2].text, "Plik został zapisany.");
    }
    EXPECT_EQ(Label(*Open())->Caption(), "z polecenia");
    // Closing: the refresh of a package that went away fails and the window stays open.
    Label(*designer->QuickRepExt())->SetCaption(QStringLiteral("przy zamknięciu"));
    // With the package renamed away, the refresh at closing fails with code 13, close returns
    // false and the window stays.
    ASSERT_TRUE(QFile::rename(package(), package() + ".off"));
    {
        platform::ScriptedDialogs script;
        script.answerResult(mrYes).answerResult(mrNo).answerResult(mrOk);
        EXPECT_FALSE(designer->close());
        ASSERT_EQ(script.asked().size(), 3u);
        EXPECT_TRUE(script.asked()[2].text.startsWith("Nie mogę utworzyć kopii pliku.(UpdateOLP, 13)"));
    }
    ASSERT_TRUE(QFile::rename(package() + ".off", package()));
    // Without the remote sources the refresh keeps their data and says so, from the command and at closing.
    for (QMdiSubWindow* w : main->MdiArea()->subWindowList()) // the open reports let the remote connection go
        if (auto* open = qobject_cast<TfrmRaportDesigner*>(w->widget()))
            for (TCustomADODataSet* ds : olp::AdoDataSets(*open->QuickRepExt()))
                ds->Close();
    HideRemote();
    {
        platform::ScriptedDialogs script;
        script.answerResult(mrYes).answerResult(mrNo).answerResult(mrOk);
        // The command still saves, and its final message lists the unreached sources between a
        // fixed opening and ending.
        run("acSaveRemoteDS");
        ASSERT_EQ(script.asked().size(), 3u);
        EXPECT_TRUE(script.asked()[2].text.startsWith("Plik został zapisany.\r\nNiedostępne źródła zdalne: "));
        EXPECT_TRUE(script.asked()[2].text.endsWith(". Pakiet zachował ich poprzednie dane."));
    }
    // A change after that save is asked about when the window closes, and refreshes the package.
    Label(*designer->QuickRepExt())->SetCaption(QStringLiteral("po zapisie"));
    {
        platform::ScriptedDialogs script;
        // Yes to saving, yes to synchronising. With the sources unreachable, the last message
        // starts with the unreached list, names qZam, and the close succeeds.
        script.answerResult(mrYes).answerResult(mrYes).answerResult(mrOk);
        EXPECT_TRUE(designer->close());
        ASSERT_EQ(script.asked().size(), 3u);
        EXPECT_TRUE(script.asked()[2].text.contains("qZam"));
        EXPECT_TRUE(script.asked()[2].text.startsWith("Niedostępne źródła zdalne: "));
    }
    EXPECT_EQ(Label(*Open())->Caption(), "po zapisie");
    // An unchanged package is asked about too: its close is when it is synchronised.
    ShowRemote();
    // A new remote order, counted beforehand, so the close's synchronisation must add exactly one
    // row.
    datatest::Exec(remote(), {"INSERT INTO ZAMOWIENIA (ID, KLIENT, OPIS) VALUES (9, 2, 'przy zamknięciu')"});
    const int orders = PackageRows(package(), "select count(*) from ZAMOWIENIA").value(0).toInt();
    {
        platform::ScriptedDialogs script;
        script.answerText(package());
        run("acOpenReport");
    }
    designer = ActiveReportDesigner();
    ASSERT_TRUE(designer);
    // Freshly opened and unchanged, yet closing still asks to save and to synchronise.
    ASSERT_FALSE(designer->QuickRepExt()->ChangedSinceSave());
    {
        platform::ScriptedDialogs script;
        script.answerResult(mrYes).answerResult(mrYes);
        EXPECT_TRUE(designer->close());
        ASSERT_EQ(script.asked().size(), 2u);
        EXPECT_EQ(script.asked()[0].text, "Zapisać Raport w obecnej postaci do " + package() + "?");
        EXPECT_EQ(script.asked()[1].text, "Czy synchronizować źródła lokalne jeśli źródła zdalne będą dostępne?.");
    }
    EXPECT_EQ(PackageRows(package(), "select count(*) from ZAMOWIENIA"), QStringList{QString::number(orders + 1)});
    // Subwindows are deleted before the main window, and the hooks are reset last.
    for (QMdiSubWindow* w : main->MdiArea()->subWindowList())
        delete w;
    main.reset();
    shell::Hooks() = shell::MainHooks{};
}
