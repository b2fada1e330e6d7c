/*
 * Sets up offline-package tests: a SQLite remote database written through a test helper, a report
 * whose table and query read it, and helpers that attach a package file over Firebird to read its
 * rows or run statements. PackageTest::SetUp registers the report classes, resets the report
 * holder, creates the remote database and opens the users database before saving the alias FIRMA,
 * and TearDown frees the settings and clears the config and executable folders. PackageRows and
 * ExecOnPackage share the connection name "olp-test" and close it when they finish, so they run
 * one after another and are never nested. SavePackage must run before Open, PackageRows or
 * PackageContent can reach the package.
 */
#include "PackageFixture.h"
#include "ReportFixtures.h"
#include "engine/model/QRBands.h"
#include "platform/AppPaths.h"
#include "platform/Firebird.h"
#include "reports/QRExtBands.h"
#include "reports/QRExtPrintables.h"
#include "reports/ReportClasses.h"
#include "shell/ADODBLogic.h"
#include "shell/ReportHolder.h"
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

namespace olptest {

namespace {

// The helpers reach packages as the program does: without their database triggers.
QSqlDatabase OpenPackage(const QString& package)
{
    platform::FbConnectParams params(package);
    params.noDbTriggers = true;
    // Every helper uses the fixed connection name "olp-test", which the callers below close again
    // after each use.
    return platform::Firebird::open(QStringLiteral("olp-test"), params);
}

} // namespace

// ORDER BY z.ID gives a fixed row order, so tests can compare whole lists; the join to KLIENCI
// brings in the customer name that the detail band prints.
const QString kQuerySql = QStringLiteral(
    "SELECT z.ID, k.NAZWA, z.KWOTA, z.UWAGI, z.OPIS FROM ZAMOWIENIA z JOIN KLIENCI k ON k.ID = z.KLIENT ORDER BY z.ID");

// The remote database: three tables, the orders with a value of every kind the copy maps.
void CreateRemote(const QString& file)
{
    // The second order sets only ID and KLIENT, so its other columns are NULL; the third holds
    // negative numbers, an empty text and an empty blob, so the copy meets NULL, empty and edge
    // values as well as ordinary ones.
    datatest::Exec(file, {
                             "CREATE TABLE MIASTA (ID INTEGER, NAZWA VARCHAR(30))",
                             "INSERT INTO MIASTA VALUES (1, 'Kraków'), (2, 'Łódź'), (3, 'Gdańsk')",
                             "CREATE TABLE KLIENCI (ID INTEGER, NAZWA VARCHAR(40))",
                             "INSERT INTO KLIENCI VALUES (1, 'Zażółć Sp. z o.o.'), (2, 'Gęś')",
                             "CREATE TABLE ZAMOWIENIA (ID INTEGER, KLIENT INTEGER, KWOTA DOUBLE, ILOSC SMALLINT, "
                             "DUZA BIGINT, DZIEN DATE, GODZINA TIME, CHWILA TIMESTAMP, UWAGI TEXT, PLIK BLOB, "
                             "ZAPLACONE BIT, OPIS VARCHAR(20))",
                             "INSERT INTO ZAMOWIENIA VALUES (1, 1, 30.25, 3, 9000000000, '2024-05-01', '12:30:15', "
                             "'2024-05-01 10:00:00.123', 'uwagi łódź', X'00FF10', 1, 'pierwsze')",
                             "INSERT INTO ZAMOWIENIA (ID, KLIENT) VALUES (2, 2)",
                             "INSERT INTO ZAMOWIENIA VALUES (3, 1, -0.5, -2, -1, '1999-12-31', '00:00:00', "
                             "'1999-12-31 23:59:59', '', X'', 0, 'trzecie')",
                         });
}

// A report with a table over MIASTA, a query over KLIENCI and ZAMOWIENIA (the report's data set,
// printed by a detail band) and a label.
std::unique_ptr<TQuickRepExt> MakePackageReport(const QString& connection)
{
    // The controls below are created from class names, so the classes are registered first.
    RegisterReportClasses();
    auto report = std::make_unique<TQuickRepExt>();
    report->SetName(QStringLiteral("PROJEKT"));
    auto* title = qobject_cast<TQRBandExt*>(report->CreateQRControl("TQRBandExt", nullptr, 0, 0));
    auto* label = qobject_cast<TQRLabelExt*>(report->CreateQRControl("TQRLabelExt", title, 10, 5));
    label->SetCaption(QStringLiteral("stary"));
    auto* detail = qobject_cast<TQRBandExt*>(report->CreateQRControl("TQRBandExt", nullptr, 0, 60));
    detail->SetBandType(QR::rbDetail);
    auto* table = new TADOTable;
    // Inserting into the report puts the table among its components, where Table() and
    // FindComponent look.
    report->InsertComponent(table);
    table->SetName(QStringLiteral("tblMiasta"));
    table->SetTableName(QStringLiteral("MIASTA"));
    table->SetConnectionString(connection);
    auto* query = new TADOQuery;
    report->InsertComponent(query);
    query->SetName(QStringLiteral("qZam"));
    query->SetSQLText(kQuerySql);
    query->SetConnectionString(connection);
    auto* text = qobject_cast<TQRDBTextExt*>(report->CreateQRControl("TQRDBTextExt", detail, 10, 5));
    text->SetDataSet(query);
    text->SetDataField(QStringLiteral("NAZWA"));
    // With the query as the report's data set, the detail band prints once per order.
    report->SetDataSet(query);
    return report;
}

TADOQuery* Query(const TQuickRepExt& r)
{
    // The result of FindComponent is used without a check, so the report must hold a component
    // named qZam.
    return qobject_cast<TADOQuery*>(r.FindComponent(QStringLiteral("qZam"))->Object());
}

TADOTable* Table(const TQuickRepExt& r)
{
    // Returns the first table among the components, or nullptr if there is none.
    for (TComponent* c : r.Components())
        if (auto* t = qobject_cast<TADOTable*>(c->Object()))
            return t;
    return nullptr;
}

TQRLabelExt* Label(const TQuickRepExt& r)
{
    // Returns the first label found, or nullptr if there is none.
    for (TComponent* c : r.Components())
        if (auto* l = qobject_cast<TQRLabelExt*>(c->Object()))
            return l;
    return nullptr;
}

// Every row of an open data set, values as text, fields separated by "|".
QStringList Rows(TDataSet& ds)
{
    QStringList rows;
    // Starts from First, so the data set's current position does not matter. NULL is written as
    // the word NULL so that it differs from empty text, e.g. order 2 gives "2|Gęś|NULL|NULL|NULL".
    for (ds.First(); !ds.Eof(); ds.Next()) {
        QStringList values;
        for (int i = 0; i < ds.FieldCount(); ++i)
            values << (ds.FieldValue(i).isNull() ? QStringLiteral("NULL") : ds.FieldValue(i).toString());
        rows << values.join(u'|');
    }
    return rows;
}

// Runs a statement on a package and gives its rows as text.
QStringList PackageRows(const QString& package, const QString& sql)
{
    QStringList rows;
    {
        QSqlDatabase db = OpenPackage(package);
        QSqlQuery q(db);
        // A failed statement is recorded but the test goes on, and the result is then an empty
        // list.
        EXPECT_TRUE(q.exec(sql)) << q.lastError().text().toStdString();
        while (q.next()) {
            QStringList values;
            for (int i = 0; i < q.record().count(); ++i) {
                const QVariant v = q.value(i);
                // Bytes appear as hex, e.g. X'00FF10' as "00ff10", and times keep their
                // milliseconds, so '2024-05-01 10:00:00.123' still ends in ".123".
                values << (v.isNull()                            ? QStringLiteral("NULL")
                           : v.typeId() == QMetaType::QByteArray ? QString::fromLatin1(v.toByteArray().toHex())
                           : v.typeId() == QMetaType::QDateTime  ? v.toDateTime().toString(Qt::ISODateWithMs)
                           : v.typeId() == QMetaType::QTime      ? v.toTime().toString(Qt::ISODateWithMs)
                                                                 : v.toString());
            }
            rows << values.join(u'|');
        }
    }
    platform::Firebird::close(QStringLiteral("olp-test"));
    return rows;
}

void ExecOnPackage(const QString& package, const QString& sql)
{
    {
        QSqlDatabase db = OpenPackage(package);
        QSqlQuery q(db);
        EXPECT_TRUE(q.exec(sql)) << q.lastError().text().toStdString();
    }
    platform::Firebird::close(QStringLiteral("olp-test"));
}

// What a package holds: its template and data-set rows (the file's bytes change with every
// attachment, which counts transactions in it).
QStringList PackageContent(const QString& package)
{
    QStringList content = PackageRows(package,
                                      "select id, tag_, dataset_name, table_name, sql, data_set from tDataSet");
    // tRepTemplate is read only when the catalogue lists it, so a package without that table gives
    // just its data-set rows instead of a failed statement.
    if (!PackageRows(package, "select 1 from rdb$relations where rdb$relation_name = 'TREPTEMPLATE'").isEmpty())
        content += PackageRows(package, "select rep_template, data_ from tRepTemplate");
    return content;
}

QByteArray FileDigest(const QString& file)
{
    QFile f(file);
    // An unreadable file gives an empty digest, so two missing files compare as equal.
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

void PackageTest::SetUp()
{
    RegisterReportClasses();
    // A fresh holder keeps report state from earlier tests out of this one.
    ReportHolder() = TReportHolder();
    datatest::UseTestOdbcConfig();
    // CreateRemote writes inside this folder, and HideRemote renames it.
    QDir().mkpath(tmp.file("zdalna"));
    CreateRemote(remote());
    // The user's alias to the remote database: the packages' stored connections reach it.
    users.open(2);
    shell::LoginSession = {};
    shell::Settings();
    // The alias is added only after the login session is cleared and the settings are loaded;
    // TearDown frees those settings again.
    shell::ADOLogic()->AddAlias(QStringLiteral("FIRMA"), connection());
    shell::ADOLogic()->SaveAliases();
}

void PackageTest::TearDown()
{
    shell::FreeSettings();
    shell::LoginSession = {};
    platform::setConfigDir({});
    platform::setExecutableDir({});
}

QStringList PackageTest::PackageFolder() const
{
    // Hidden entries are listed too, sorted by name, so leftover files beside the package show up.
    return QDir(tmp.file("pakiety;{2024}"))
        .entryList(QDir::Files | QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

void PackageTest::SavePackage()
{
    QDir().mkpath(tmp.file("pakiety;{2024}"));
    auto report = MakePackageReport(connection());
    // SaveAsOLP returns 0 on success; otherwise OLPErrorText gives the reason, and the assertion
    // ends the test.
    ASSERT_EQ(report->SaveAsOLP(package()), 0) << report->OLPErrorText().toStdString();
}

std::unique_ptr<TQuickRepExt> PackageTest::Open() const
{
    auto report = std::make_unique<TQuickRepExt>();
    report->LoadQR(package());
    return report;
}

void PackageTest::HideRemote()
{
    // The rename fails if the folder is already gone, so HideRemote and ShowRemote must alternate.
    ASSERT_TRUE(QDir().rename(tmp.file("zdalna"), tmp.file("zdalna_off")));
}

void PackageTest::ShowRemote()
{
    ASSERT_TRUE(QDir().rename(tmp.file("zdalna_off"), tmp.file("zdalna")));
}

} // namespace olptest
