// Company data read from PostgreSQL and MariaDB through Debian's ODBC drivers, as reports read it.
#include "DataSetFixture.h"
#include "TestSupport.h"
#include "ServerDatabases.h"
#include "engine/generation/QRGenerator.h"
#include "engine/model/QRBands.h"
#include "engine/model/QRPrintables.h"
#include "engine/model/QuickRep.h"
#include "engine/output/QRExport.h"
#include "engine/output/QRPageDump.h"
#include "platform/data/ADODataSet.h"
#include "platform/Dialogs.h"
#include "platform/Firebird.h"
#include "platform/data/DatabaseTrust.h"
#include "platform/data/SchemaLookup.h"
#include "engine/model/QRControl.h"
#include "reports/QuickRepExt.h"
#include "reports/ReportClasses.h"
#include "reports/wizards/RepKreator.h"
#include "shell/ModalResult.h"
#include <QLocale>
#include <QRegularExpression>
#include <QSqlQuery>
#include <gtest/gtest.h>

using namespace servertest;

namespace {

// Each test runs once per server kind; `company` is bound to that kind's shared server before the
// test body runs, and every query below reaches the server through it.
class CompanyData : public ::testing::TestWithParam<TKind> {
protected:
    const TCompany& company = Company(GetParam());
};

// Names each instance after its company, as INSTANTIATE_TEST_SUITE_P at the end of the file asks,
// so results read by server rather than by index.
std::string KindName(const ::testing::TestParamInfo<TKind>& info)
{
    return Company(info.param).name;
}

// name, type, value of row 1 (row 2 holds NULLs but for ID and NAZWA).
struct Expected {
    const char* field;
    // Compared with the field's DataType() as text, so the driver's default mapping of each column
    // is what is checked.
    const char* type;
    // The QVariant's own type picks the comparison below: doubles by AsFloat, bools by AsBoolean,
    // anything else by the text of both values.
    QVariant value;
};

// Opens every column of KLIENCI in ID order, checks row 1's type and value per column, then row
// 2's nulls, then the count of three rows.
TEST_P(CompanyData, EveryColumnTypeArrivesWithItsValueAndNulls)
{
    auto q = CompanyQuery(company, QStringLiteral("select * from KLIENCI order by ID"));
    q->Open();
    // 12 characters of prefix plus 600 copies of a non-Latin-1 letter give 612 characters, a text
    // long enough that the column arrives as WideMemo.
    const QString longText = QStringLiteral("Długi opis: ") + QString(600, u'ż');
    // DUZY's 9000000000 is above 2147483647, the largest 32-bit integer, so it only survives as a
    // LargeInt.
    const Expected expected[] = {
        {"ID", "Integer", 1},
        {"NAZWA", "WideString", QStringLiteral("Zażółć gęślą jaźń")},
        {"OPIS", "WideMemo", longText},
        {"KWOTA", "BCD", 1234.56},
        {"WAGA", "Float", 2.5},
        {"ILOSC", "SmallInt", 7},
        {"DUZY", "LargeInt", qint64(9000000000)},
        // A Boolean as the drivers give it by default: psqlODBC as the text "1" (BoolsAsChar), MariaDB's
        // BOOLEAN (tinyint(1)) as a small integer.
        {"AKTYWNY", company.kind == TKind::Postgres ? "String" : "SmallInt", true},
        {"URODZONY", "Date", QDate(2024, 2, 29)},
        {"GODZINA", "Time", QTime(13, 45, 10)},
        {"UTWORZONO", "DateTime", QDateTime(QDate(2024, 3, 1), QTime(8, 30))},
        {"KOD", "WideString", QStringLiteral("ŁÓD")},
    };
    // ASSERT stops the test here, so an extra or missing column is reported once instead of as a
    // crash on a missing name below.
    ASSERT_EQ(q->FieldCount(), int(std::size(expected)));
    for (const Expected& e : expected) {
        const TField* f = q->FieldByName(QString::fromLatin1(e.field));
        EXPECT_EQ(f->DataType(), QString::fromLatin1(e.type)) << e.field;
        // KWOTA and WAGA go by EXPECT_DOUBLE_EQ, which allows a few units of rounding. AKTYWNY's
        // `true` goes by AsBoolean, so both the text "1" and the small integer 1 must read as
        // true.
        if (e.value.typeId() == QMetaType::Double)
            EXPECT_DOUBLE_EQ(f->AsFloat(), e.value.toDouble()) << e.field;
        else if (e.value.typeId() == QMetaType::Bool)
            EXPECT_EQ(f->AsBoolean(), e.value.toBool()) << e.field;
        else
            EXPECT_EQ(f->Value().toString(), e.value.toString()) << e.field;
    }
    // Row 2 in ID order is the one named Nowak.
    q->Next();
    EXPECT_EQ(q->FieldByName("NAZWA")->AsString(), QStringLiteral("Nowak"));
    // Row 2 holds a value only in ID and NAZWA; each other column must report null, not an empty
    // string or zero.
    for (const Expected& e : expected)
        if (qstrcmp(e.field, "ID") != 0 && qstrcmp(e.field, "NAZWA") != 0) {
            EXPECT_TRUE(q->FieldByName(QString::fromLatin1(e.field))->IsNull()) << e.field;
        }
    // Counts the table's three rows although only two were read.
    EXPECT_EQ(q->RecordCount(), 3);
}

// A report listing the customers: a detail band with ID, NAZWA and KWOTA.
void BuildCustomerList(TQuickRep& report, const TCompany& company)
{
    report.SetName(QStringLiteral("Raport"));
    // release() gives up the smart pointer's hold; the query is inserted into the report's
    // components on the next line and stays with the report from then on.
    auto* master = CompanyQuery(company, QStringLiteral("select ID, NAZWA, KWOTA from KLIENCI order by ID")).release();
    report.InsertComponent(master);
    report.SetDataSet(master);
    // Inserts into the report first, then names and parents the control. It returns the pointer
    // with its own type, so callers keep TQRBand or TQRDBText methods.
    const auto add = [&](auto* c, const QString& name, TComponent* parent) {
        report.InsertComponent(c);
        c->SetName(name);
        c->SetParentComponent(parent);
        return c;
    };
    // A detail band prints once per row of the report's data set.
    auto* band = add(new TQRBand, QStringLiteral("Detail"), &report);
    band->SetBandType(QR::rbDetail);
    band->SetHeight(20);
    int left = 0;
    // The controls are named tID, tNAZWA and tKWOTA, each 150 wide, with left edges at 0, 160 and
    // 320, leaving a gap of 10 between them.
    for (const char* field : {"ID", "NAZWA", "KWOTA"}) {
        auto* text = add(new TQRDBText, QStringLiteral("t") + QLatin1String(field), band);
        text->SetDataSet(master);
        text->SetDataField(QLatin1String(field));
        text->SetBounds(left, 0, 150, 17);
        left += 160;
    }
}

TEST_P(CompanyData, AReportListsTheCustomersWithTheirOrders)
{
    // Polish formatting makes 1234.56 print as "1234,56", with a comma and no thousands separator,
    // as the dump below expects.
    QLocale::setDefault(QLocale(QLocale::Polish, QLocale::Poland));
    TQuickRep report;
    BuildCustomerList(report, company);
    const auto prepared = PrepareReport(report);
    ASSERT_TRUE(prepared);
    const QString dump = DumpPreparedReport(*prepared, false);
    // Row 1's NAZWA and KWOTA sit on consecutive lines of the dump, each indented by four spaces.
    EXPECT_TRUE(dump.contains(QStringLiteral("text \"Zażółć gęślą jaźń\"\n    text \"1234,56\"")))
        << dump.toStdString();
    EXPECT_TRUE(dump.contains(QStringLiteral("text \"Nowak\"\n"))) << dump.toStdString();
    // Row 2's KWOTA is null, so this value can only come from row 3.
    EXPECT_TRUE(dump.contains(QStringLiteral("text \"-0,5\""))) << dump.toStdString();
    // Puts the default locale back so later tests format numbers the C way.
    QLocale::setDefault(QLocale::c());
}

TEST_P(CompanyData, AReportPreviewedAfterAServerRestartShowsItsRowsWithoutAQuestion)
{
    // Another data set of the same database keeps the connection open across the restart, as an
    // open report of the session does: the preview finds the kept connection dropped.
    auto keeper = CompanyQuery(company, QStringLiteral("select count(*) as N from ZAMOWIENIA"));
    // The open keeper holds the connection that the restart below drops.
    keeper->Open();
    TQuickRep report;
    BuildCustomerList(report, company);
    // Prepared once before the restart, as the reference for the dump after it.
    const auto before = PrepareReport(report);
    ASSERT_TRUE(before);
    company.Stop();
    company.Start();
    platform::ScriptedDialogs none; // any question fails the test
    const auto after = PrepareReport(report);
    ASSERT_TRUE(after);
    // Identical dumps mean the preview reconnected and read the same three rows.
    EXPECT_EQ(DumpPreparedReport(*after, false), DumpPreparedReport(*before, false));
    EXPECT_TRUE(none.asked().empty());
    // Reopening the keeper must also reconnect and count the three orders.
    keeper->Close();
    keeper->Open();
    EXPECT_EQ(keeper->Fields(0)->AsInteger(), 3);
}

TEST_P(CompanyData, AParameterQueryReadsTheRowsOfItsValue)
{
    auto q = CompanyQuery(company,
                          QStringLiteral("select NR, WARTOSC from ZAMOWIENIA where KLIENT = :KLIENT order by NR"));
    // Parses :KLIENT out of the SQL text. The type must be set before the value is given.
    q->RefreshParameters();
    q->Parameters()->FindParam(QStringLiteral("KLIENT"))->SetDataType(DB::ftInteger);
    q->Parameters()->FindParam(QStringLiteral("KLIENT"))->SetValue(1);
    q->Open();
    QStringList seen;
    // Each row becomes "NR=WARTOSC". QString::number ignores the locale and drops trailing zeros,
    // so 100 prints as "100" and 250.5 as "250.5".
    for (; !q->Eof(); q->Next())
        seen << q->FieldByName("NR")->AsString() + u'=' + QString::number(q->FieldByName("WARTOSC")->AsFloat());
    EXPECT_EQ(seen, QStringList({"10=100", "11=250.5"}));
    // Closed before the parameter changes; the reopen runs the query again with customer 3, whose
    // first order is 12.
    q->Close();
    q->Parameters()->FindParam(QStringLiteral("KLIENT"))->SetValue(3);
    q->Open();
    EXPECT_EQ(q->FieldByName("NR")->AsInteger(), 12);
}

TEST_P(CompanyData, AServerRestartUnderAnOpenDataSetIsSurvived)
{
    auto q = CompanyQuery(company, QStringLiteral("select NAZWA from KLIENCI order by ID"));
    q->Open();
    EXPECT_EQ(q->FieldByName("NAZWA")->AsString(), QStringLiteral("Zażółć gęślą jaźń"));
    company.Stop();
    // While the server is away: one clear error, the data set closed.
    q->Close();
    try {
        q->Open();
        ADD_FAILURE() << "opened on a stopped server";
    } catch (const EDatabaseError& e) {
        // The same opening sentence the "no server" failure case below expects.
        EXPECT_TRUE(e.Message().startsWith("Nie można połączyć się z bazą danych")) << e.Message().toStdString();
    }
    company.Start();
    q->Open();
    EXPECT_EQ(q->FieldByName("NAZWA")->AsString(), QStringLiteral("Zażółć gęślą jaźń"));

    // Restarted under the open data set: counted and read again from the first row on a new
    // connection, as the preview does.
    q->Next();
    company.Stop();
    company.Start();
    // The restart happens after Next has moved off row 1. The count and First then have to work on
    // a new connection.
    EXPECT_EQ(q->RecordCount(), 3);
    q->First();
    EXPECT_EQ(q->FieldByName("NAZWA")->AsString(), QStringLiteral("Zażółć gęślą jaźń"));
    // Stopped under the open data set: reading from the first row fails with the connect error, and
    // once the server is back the same open data set reads again.
    q->Next();
    company.Stop();
    // The open data set only rereads on demand, so the connect error shows at First.
    EXPECT_THROW(q->First(), EDatabaseError);
    company.Start();
    q->First();
    EXPECT_EQ(q->FieldByName("NAZWA")->AsString(), QStringLiteral("Zażółć gęślą jaźń"));
    EXPECT_EQ(q->RecordCount(), 3);
    // And the next data set of the same database gets a live connection too.
    auto other = CompanyQuery(company, QStringLiteral("select count(*) as N from ZAMOWIENIA"));
    other->Open();
    EXPECT_EQ(other->Fields(0)->AsInteger(), 3);
}

TEST_P(CompanyData, ASelectWithSideEffectsChangesNothing)
{
    const bool pg = company.kind == TKind::Postgres;
    // Sets up objects that a SELECT could write through. MariaDB needs `delimiter //` because the
    // function bodies contain `;`. SLADY_M is MyISAM, which is not transactional, so a rollback
    // could not undo its insert.
    if (pg)
        company.Sql("create sequence if not exists S_LICZNIK;"
                    "create table if not exists SLADY (A integer);"
                    "create or replace function ZAPISZ() returns integer language sql as "
                    "'insert into SLADY values (1) returning 1';");
    else
        company.Sql("create table if not exists SLADY (A integer) engine=InnoDB;\n"
                    "create table if not exists SLADY_M (A integer) engine=MyISAM;\n"
                    "drop function if exists ZAPISZ; drop function if exists ZAPISZ_M;\n"
                    "delimiter //\n"
                    "create function ZAPISZ() returns integer modifies sql data begin insert into SLADY values (1); "
                    "return 1; end//\n"
                    "create function ZAPISZ_M() returns integer modifies sql data begin insert into SLADY_M values "
                    "(1); return 1; end//\n"
                    "delimiter ;\n");
    // ZAPISZ() runs on both servers; the second statement calls a sequence on PostgreSQL and the
    // MyISAM function on MariaDB.
    QStringList statements{QStringLiteral("select ZAPISZ() as X")};
    if (pg)
        statements << QStringLiteral("select nextval('S_LICZNIK') as X");
    else
        statements << QStringLiteral("select ZAPISZ_M() as X");
    // Every statement must fail. The message may come from the server's read-only refusal in
    // either spelling, or from the program's own Polish text.
    for (const QString& sql : statements) {
        auto q = CompanyQuery(company, sql);
        try {
            q->Open();
            ADD_FAILURE() << "a writing SELECT ran: " << sql.toStdString();
        } catch (const EDatabaseError& e) {
            // Refused by the server's read-only session, or before it by the program (nextval).
            EXPECT_TRUE(e.Message().contains("read-only") || e.Message().contains("READ ONLY")
                        || e.Message().contains("tylko odczytuje dane"))
                << e.Message().toStdString();
        }
    }
    // The statements must have left no row behind.
    EXPECT_EQ(company.Sql("select count(*) from SLADY"), "0");
    // last_value 1 with is_called false is the state of a sequence whose nextval has never run.
    if (pg)
        EXPECT_EQ(company.Sql("select last_value || ',' || is_called from S_LICZNIK"), "1,false");
    else
        EXPECT_EQ(company.Sql("select count(*) from SLADY_M"), "0");
}

// A failure of a data set and the sentence that must begin its message.
struct TFailureCase {
    // Label for SCOPED_TRACE, so a failing expectation names its case.
    const char* what;
    QString sql;
    QString connection;
    QString user;
    QString password;
    // Compared as int so that gtest can print both values.
    TDbFailure failure;
    // Prefix the message must start with; UTF-8, read with fromUtf8.
    const char* said;
};

// Each case's data set fails to open with its Polish sentence naming the data set, the server's own
// words below it as the detail, and stays closed.
void ExpectEachFailureSaid(const std::vector<TFailureCase>& cases)
{
    // Each case gets a fresh query named qDane, the name every expected sentence carries.
    for (const TFailureCase& c : cases) {
        SCOPED_TRACE(c.what);
        TADOQuery q;
        q.SetName(QStringLiteral("qDane"));
        q.SetSQLText(c.sql);
        q.SetConnectionString(c.connection);
        q.SetLoginCredentials(c.user, c.password);
        try {
            q.Open();
            ADD_FAILURE() << "opened";
        } catch (const EDatabaseError& e) {
            EXPECT_EQ(int(e.Failure()), int(c.failure)) << e.Message().toStdString();
            EXPECT_TRUE(e.Message().startsWith(QString::fromUtf8(c.said))) << e.Message().toStdString();
            // ASSERT leaves the helper here, so any later cases are not checked once one case
            // comes without detail.
            ASSERT_FALSE(e.Detail().isEmpty());
            // The server's text follows the Polish sentence after a blank line and the "Szczegóły:
            // " label.
            EXPECT_TRUE(e.Message().contains(QStringLiteral("\n\nSzczegóły: "))) << e.Message().toStdString();
        }
        EXPECT_FALSE(q.Active());
    }
}

TEST_P(CompanyData, AFailureIsSaidInPolishNamingTheDataSetWithTheServersTextBelow)
{
    const bool pg = company.kind == TKind::Postgres;
    // ZAPISZ is created only for the "write refused" case. The count at the end shows it never
    // wrote.
    company.Sql(pg ? QStringLiteral("create table if not exists SLADY (A integer);"
                                    "create or replace function ZAPISZ() returns integer language sql as "
                                    "'insert into SLADY values (1) returning 1';")
                   : QStringLiteral("create table if not exists SLADY (A integer) engine=InnoDB;\n"
                                    "drop function if exists ZAPISZ;\n"
                                    "delimiter //\n"
                                    "create function ZAPISZ() returns integer modifies sql data begin insert into "
                                    "SLADY values (1); return 1; end//\n"
                                    "delimiter ;\n"));
    QString nowhere = company.OdbcString();
    // Whatever digits follow "Port=" become 1, pointing at a port where nothing listens; the match
    // is case-sensitive.
    nowhere.replace(QRegularExpression(QStringLiteral("Port=\\d+")), QStringLiteral("Port=1"));
    ExpectEachFailureSaid({
        {"no server", QStringLiteral("select 1 as X"), nowhere, kUser, kPassword, TDbFailure::NoConnection,
         "Nie można połączyć się z bazą danych źródła danych qDane. Sprawdź, czy serwer bazy danych działa"},
        {"wrong password", QStringLiteral("select 1 as X"), company.OdbcString(), kUser, QStringLiteral("zle"),
         TDbFailure::Login, "Baza danych źródła danych qDane nie przyjęła nazwy użytkownika lub hasła."},
        {"write refused", QStringLiteral("select ZAPISZ() as X"), company.OdbcString(), kUser, kPassword,
         TDbFailure::ReadOnly, "Zapytanie źródła danych qDane próbowało zmienić dane"},
        {"missing table", QStringLiteral("select * from BRAK_TABELI"), company.OdbcString(), kUser, kPassword,
         TDbFailure::MissingTable, "Zapytanie źródła danych qDane odwołuje się do tabeli lub widoku, których nie ma"},
        {"missing column", QStringLiteral("select BRAK_POLA from KLIENCI"), company.OdbcString(), kUser, kPassword,
         TDbFailure::MissingColumn, "Zapytanie źródła danych qDane odwołuje się do pola, którego nie ma"},
    });
    // The failed cases, "write refused" among them, must have left SLADY empty.
    EXPECT_EQ(company.Sql("select count(*) from SLADY"), "0");
}

TEST_P(CompanyData, TheTableListLeavesOutTheServersOwnSchemas)
{
    auto q = CompanyQuery(company, QStringLiteral("select 1 as X"));
    q->Open();
    const QStringList tables = GetTableNames(*q->DbConnection(), false);
    // The company's own tables must be listed, compared without regard to case.
    for (const char* own : {"KLIENCI", "ZAMOWIENIA", "DUZA"})
        EXPECT_TRUE(tables.contains(QLatin1String(own), Qt::CaseInsensitive)) << own;
    // Leaves out PostgreSQL's pg_ catalog, MariaDB's user and db tables, InnoDB's innodb_ tables
    // and information_schema's tables.
    for (const QString& t : tables)
        EXPECT_FALSE(t.startsWith("pg_") || t.compare("user", Qt::CaseInsensitive) == 0
                     || t.compare("db", Qt::CaseInsensitive) == 0 || t.startsWith("innodb_")
                     || t.compare("tables", Qt::CaseInsensitive) == 0)
            << t.toStdString();
}

TEST_P(CompanyData, TheNewReportWizardPlacesLongTextsAsMemosAndNamesFieldsItCannotShow)
{
    RegisterReportClasses();
    auto q = CompanyQuery(company, QStringLiteral("select ID, TRESC, ZALACZNIK from NOTATKI"));
    TfrmRepKreator wizard;
    wizard.ChooseKind(2);
    // The wizard reads its fields through a plain pointer; q keeps ownership.
    wizard.dsMaster = q.get();
    for (const char* field : {"ID", "TRESC", "ZALACZNIK"})
        wizard.lbQRMasterFields->addItem(QLatin1String(field));
    platform::ScriptedDialogs script;
    // Scripted OK for the one question the wizard is expected to ask.
    script.answerResult(shell::mrOk);
    std::unique_ptr<TQuickRepExt> report = wizard.CreateReport();
    // On failure, prints the text of the first question asked, which may carry the reason.
    ASSERT_TRUE(report) << (script.asked().empty() ? std::string() : script.asked()[0].text.toStdString());
    QStringList placed;
    // Collects each control on each band as "Class:FIELD"; children that are not TQRControl are
    // skipped.
    for (TQRCustomBand* band : report->Bands())
        for (QObject* child : band->children())
            if (auto* control = qobject_cast<TQRControl*>(child))
                placed << QString::fromLatin1(control->metaObject()->className()) + u':'
                              + control->property("DataField").toString().toUpper();
    // ZALACZNIK is left off: only ID as plain text and TRESC as rich text are placed.
    EXPECT_EQ(placed, QStringList({"TQRDBTextExt:ID", "TQRDBRichTextExt:TRESC"}));
    ASSERT_EQ(script.asked().size(), 1u);
    // The only question names the left-out field and its type.
    EXPECT_TRUE(script.asked()[0].text.endsWith("ZALACZNIK (Blob)", Qt::CaseInsensitive))
        << script.asked()[0].text.toStdString();
    // Detaches the report from q before the two locals are destroyed.
    report->SetDataSet(nullptr);
}

// A 100,000-character paragraph of a long-text column arrives whole in the CSV and the HTML export of a
// report that prints it on one line.
TEST_P(CompanyData, ExportsCarryALongTextWhole)
{
    const QString paragraph = datatest::LongParagraph(100'000);
    // MariaDB's TEXT holds at most 65,535 bytes, too few for 100,000 characters, hence LONGTEXT.
    // PostgreSQL's TEXT has no such limit.
    company.Sql(QStringLiteral("DROP TABLE IF EXISTS OPISY; CREATE TABLE OPISY (ID INTEGER, OPIS %1); "
                               "INSERT INTO OPISY VALUES (1, '%2');")
                    .arg(company.kind == TKind::MariaDb ? "LONGTEXT" : "TEXT", paragraph));
    TQuickRep report;
    // The report's components hold the released query, as in BuildCustomerList.
    auto* q = CompanyQuery(company, QStringLiteral("select OPIS from OPISY")).release();
    report.InsertComponent(q);
    report.SetDataSet(q);
    auto* band = new TQRBand;
    report.InsertComponent(band);
    band->SetParentComponent(&report);
    band->SetBandType(QR::rbDetail);
    auto* text = new TQRDBText;
    report.InsertComponent(text);
    text->SetParentComponent(band);
    text->SetDataSet(q);
    text->SetDataField(QStringLiteral("OPIS"));
    const auto prepared = PrepareReport(report);
    ASSERT_TRUE(prepared);
    testsupport::TempDir dir;
    // Exports to a temporary file and reads it back as UTF-8; a file that cannot be opened yields
    // an empty string.
    const auto written = [&](const QString& name, void (*exportTo)(const TQRPreparedReport&, const QString&)) {
        exportTo(*prepared, dir.file(name));
        QFile file(dir.file(name));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    };
    QString quoted = paragraph;
    // CSV doubles each quote inside a field, so a"b is written as "a""b".
    quoted.replace(QLatin1String("\""), QLatin1String("\"\""));
    const QString csv = written("opisy.csv", [](const TQRPreparedReport& r, const QString& f) { ExportToCsv(r, f); });
    // The whole file must be exactly one quoted field and one CRLF: one row, one column, nothing
    // cut.
    EXPECT_TRUE(csv == '"' + quoted + "\"\r\n") << csv.size() << " characters";
    const QString html = written("opisy.html", ExportToHtml);
    // The escaped paragraph must appear whole, right up to its closing </span>.
    EXPECT_TRUE(html.contains('>' + paragraph.toHtmlEscaped() + "</span>")) << html.size() << " characters";
}

// The same on a Firebird server, reached by its address as an alias names it.
TEST(FirebirdServerData, AFailureIsSaidInPolishNamingTheDataSetWithTheServersTextBelow)
{
    testsupport::TempDir tmp;
    const TFirebirdServer& server = TFirebirdServer::Instance();
    const QString file = tmp.file("firma.fdb");
    // Created with SYSDBA and an empty password argument.
    platform::Firebird::createDatabase(server.DatabaseName(file), QStringLiteral("SYSDBA"), {});
    {
        platform::FbConnectParams params(server.DatabaseName(file));
        params.password = QStringLiteral("plumtrove");
        QSqlDatabase db = platform::Firebird::open(QStringLiteral("bledy"), params);
        QSqlQuery q(db);
        ASSERT_TRUE(q.exec(QStringLiteral("create table KLIENCI (ID integer, NAZWA varchar(40))")));
        ASSERT_TRUE(q.exec(QStringLiteral("create table SLADY (A integer)")));
        // A selectable procedure that writes, so the SELECT of the "write refused" case has a side
        // effect to refuse.
        ASSERT_TRUE(q.exec(QStringLiteral("create procedure ZAPISZ returns (X integer) as begin insert into SLADY "
                                          "values (1); X = 1; suspend; end")));
    }
    platform::Firebird::close(QStringLiteral("bledy"));
    const QString there = "DRIVER=Firebird/InterBase(r) driver;DBNAME=" + server.DatabaseName(file);
    // A port where no server listens, on the same machine.
    const QString closed = QStringLiteral("DRIVER=Firebird/InterBase(r) driver;DBNAME=127.0.0.1/1:") + file;
    platform::SetFirebirdRule([](const QString& name) {
        const QString at = platform::FirebirdServerOf(name);
        return at == platform::FirebirdServerOf(TFirebirdServer::Instance().DatabaseName(QStringLiteral("/x")))
               || at == platform::FirebirdServerOf(QStringLiteral("127.0.0.1/1:/x"));
    });
    const QString sysdba = QStringLiteral("SYSDBA"), password = QStringLiteral("plumtrove");
    ExpectEachFailureSaid({
        {"no server", QStringLiteral("select 1 as X from RDB$DATABASE"), closed, sysdba, password,
         TDbFailure::NoConnection,
         "Nie można połączyć się z bazą danych źródła danych qDane. Sprawdź, czy serwer bazy danych działa"},
        {"wrong password", QStringLiteral("select 1 as X from RDB$DATABASE"), there, sysdba, QStringLiteral("zle"),
         TDbFailure::Login, "Baza danych źródła danych qDane nie przyjęła nazwy użytkownika lub hasła."},
        {"write refused", QStringLiteral("select X from ZAPISZ"), there, sysdba, password, TDbFailure::ReadOnly,
         "Zapytanie źródła danych qDane próbowało zmienić dane"},
        {"missing table", QStringLiteral("select * from BRAK_TABELI"), there, sysdba, password,
         TDbFailure::MissingTable, "Zapytanie źródła danych qDane odwołuje się do tabeli lub widoku, których nie ma"},
        {"missing column", QStringLiteral("select BRAK_POLA from KLIENCI"), there, sysdba, password,
         TDbFailure::MissingColumn, "Zapytanie źródła danych qDane odwołuje się do pola, którego nie ma"},
    });
    // Clears the rule so later tests start without it.
    platform::SetFirebirdRule({});
    {
        platform::FbConnectParams params(server.DatabaseName(file));
        params.password = password;
        QSqlDatabase db = platform::Firebird::open(QStringLiteral("bledy"), params);
        QSqlQuery q(db);
        // The refused procedure must have left SLADY empty.
        ASSERT_TRUE(q.exec(QStringLiteral("select count(*) from SLADY")) && q.next());
        EXPECT_EQ(q.value(0).toInt(), 0);
    }
    platform::Firebird::close(QStringLiteral("bledy"));
}

// Runs every CompanyData test once on PostgreSQL and once on MariaDB.
INSTANTIATE_TEST_SUITE_P(Servers, CompanyData, ::testing::Values(TKind::Postgres, TKind::MariaDb), KindName);

} // namespace
