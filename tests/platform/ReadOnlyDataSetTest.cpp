// Data sets only read, at the database too: a company database on SQLite (through the SQLite ODBC
// driver) and one on embedded Firebird, each opened through the data sets' own open path with texts
// that would change it, and looked at afterwards from a connection of the test's own.
#include "DataSetFixture.h"
#include "platform/AppPaths.h"
#include "platform/Firebird.h"
#include "platform/data/ADODataSet.h"
#include "platform/data/DatabaseTrust.h"
#include "platform/data/DbConnection.h"
#include "platform/data/FbCursor.h"
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <gtest/gtest.h>

using platform::Firebird;

namespace {

// Runs statements, or reads one value, on a database through a connection of the test's own.
QVariant OnDatabase(const QString& driver, const QString& file, const QStringList& statements)
{
    const QString name = QStringLiteral("readonly-check");
    QVariant value;
    {
        QSqlDatabase db = driver == QLatin1String("QIBASE") ? Firebird::open(name, platform::FbConnectParams(file))
                                                            : QSqlDatabase::addDatabase(driver, name);
        if (driver != QLatin1String("QIBASE")) {
            db.setDatabaseName(file);
            EXPECT_TRUE(db.open());
        }
        QSqlQuery q(db);
        for (const QString& s : statements) {
            EXPECT_TRUE(q.exec(s)) << s.toStdString() << ": " << q.lastError().text().toStdString();
            if (q.isSelect() && q.next())
                value = q.value(0);
        }
    }
    QSqlDatabase::removeDatabase(name);
    return value;
}

int Count(const QString& driver, const QString& file, const QString& table)
{
    return OnDatabase(driver, file, {"SELECT COUNT(*) FROM " + table}).toInt();
}

void CreateFirebirdCompany(const QString& file)
{
    Firebird::createDatabase(file, "SYSDBA", {});
    OnDatabase("QIBASE", file,
               {
                   "CREATE TABLE KLIENCI (ID INTEGER NOT NULL, NAZWA VARCHAR(40), KWOTA NUMERIC(18,2), ILOSC SMALLINT, "
                   "DUZA BIGINT, CENA DOUBLE PRECISION, DZIEN DATE, GODZINA TIME, CHWILA TIMESTAMP, "
                   "AKTYWNY BOOLEAN, KOD CHAR(3), UWAGI BLOB SUB_TYPE TEXT, PLIK BLOB)",
                   "INSERT INTO KLIENCI VALUES (1, 'Zażółć Sp. z o.o.', 1234.56, 7, 9000000000, 0.125, "
                   "'2024-05-01', '12:30:15.25', '2024-05-01 10:00:00.5', TRUE, 'AB', 'uwagi łódź', x'00FF10')",
                   "INSERT INTO KLIENCI (ID, NAZWA) VALUES (2, 'Gęś')",
                   "INSERT INTO KLIENCI (ID, NAZWA, KWOTA) VALUES (3, 'Łódź', -0.01)",
                   "CREATE GENERATOR G",
                   "CREATE SEQUENCE S",
                   "CREATE GENERATOR G_WIERSZE",
                   "CREATE TABLE DZIENNIK (A INTEGER)",
                   "CREATE PROCEDURE P_SEL RETURNS (X INTEGER) AS BEGIN INSERT INTO DZIENNIK VALUES (1); X = 1; "
                   "SUSPEND; END",
                   "CREATE PROCEDURE P_AUT RETURNS (X INTEGER) AS BEGIN IN AUTONOMOUS TRANSACTION DO INSERT INTO "
                   "DZIENNIK VALUES (2); X = 2; SUSPEND; END",
                   "CREATE PROCEDURE P_ES RETURNS (X INTEGER) AS BEGIN EXECUTE STATEMENT 'DELETE FROM KLIENCI' WITH "
                   "AUTONOMOUS TRANSACTION; X = 3; SUSPEND; END",
                   "CREATE VIEW V_SEL AS SELECT X FROM P_SEL",
                   // moves a generator at every row it hands over: its runs can be counted
                   "CREATE PROCEDURE P_WIERSZE RETURNS (X INTEGER) AS BEGIN X = GEN_ID(G_WIERSZE, 1); SUSPEND; "
                   "X = GEN_ID(G_WIERSZE, 1); SUSPEND; X = GEN_ID(G_WIERSZE, 1); SUSPEND; END",
                   "CREATE PROCEDURE P_CZYTA RETURNS (N INTEGER) AS BEGIN SELECT COUNT(*) FROM KLIENCI INTO :N; "
                   "SUSPEND; END",
               });
}

void CreateSqliteCompany(const QString& file)
{
    datatest::Exec(file, {"CREATE TABLE KLIENCI (ID INTEGER, NAZWA VARCHAR(40))",
                          "INSERT INTO KLIENCI VALUES (1, 'Zażółć'), (2, 'Gęś'), (3, 'Łódź')"});
}

struct Company {
    const char* engine;
    QString driver;
    QString file;
    QString connection;
};

class ReadOnlyDataSet : public ::testing::Test {
protected:
    void SetUp() override
    {
        platform::setConfigDir(tmp.file("cfg"));
        datatest::UseTestOdbcConfig();
        CreateSqliteCompany(sqlite.file);
        CreateFirebirdCompany(firebird.file);
        // the company's file is named by the user's alias: its procedures are the company's own
        const QString named = platform::RealPath(firebird.file);
        platform::SetFirebirdRule([named](const QString& db) { return platform::RealPath(db) == named; });
    }
    void TearDown() override
    {
        platform::SetFirebirdRule({});
        platform::setConfigDir({});
    }

    std::unique_ptr<TADOQuery> Query(const Company& company, const QString& sql)
    {
        auto q = std::make_unique<TADOQuery>();
        q->SetName(QStringLiteral("qKlienci"));
        q->SetConnectionString(company.connection);
        q->SetSQLText(sql);
        return q;
    }
    // The message of a data set that does not open.
    QString OpenError(TADOQuery& q)
    {
        try {
            q.Open();
        } catch (const EDatabaseError& e) {
            EXPECT_FALSE(q.Active());
            return e.Message();
        }
        ADD_FAILURE() << "opened: " << q.SQLText().toStdString();
        return {};
    }

    testsupport::TempDir tmp;
    Company sqlite{"SQLite", "QSQLITE", tmp.file("firma.db"), datatest::OdbcString(tmp.file("firma.db"))};
    Company firebird{"Firebird", "QIBASE", tmp.file("firma.fdb"),
                     "DRIVER=Firebird/InterBase(r) driver;DBNAME=" + tmp.file("firma.fdb")};
};

} // namespace

TEST_F(ReadOnlyDataSet, HostileTextsNeverReachEitherDatabase)
{
    const char* texts[] = {
        "WITH x AS (SELECT 1 AS [--]) DELETE FROM KLIENCI",
        "WITH x AS (SELECT 1 AS `--`) DELETE FROM KLIENCI",
        "WITH x AS (SELECT 1 AS [/*]) DELETE FROM KLIENCI",
        "WITH x AS (SELECT $$--$$ AS a) DELETE FROM KLIENCI",
        "select 1 // ; delete from KLIENCI",
        "select E'a\\'' ; delete from KLIENCI; -- '",
        "select 1 from KLIENCI; delete from KLIENCI",
        "delete from KLIENCI",
        "WITH d AS (DELETE FROM KLIENCI RETURNING ID) SELECT * FROM d",
    };
    for (const Company* company : {&sqlite, &firebird}) {
        for (const char* text : texts) {
            auto q = Query(*company, QString::fromUtf8(text));
            const QString message = OpenError(*q);
            EXPECT_TRUE(message.startsWith("Zapytanie źródła danych qKlienci ")
                        || message.startsWith("Tekstu zapytania źródła danych qKlienci "))
                << company->engine << ": " << message.toStdString();
            EXPECT_TRUE(message.endsWith("źródło danych raportu tylko odczytuje dane, więc zapytania nie wykonano."))
                << message.toStdString();
        }
        EXPECT_EQ(Count(company->driver, company->file, "KLIENCI"), 3) << company->engine;
    }
}

TEST_F(ReadOnlyDataSet, SelectsOfReportsStillOpen)
{
    struct Case {
        const Company* company;
        const char* sql;
        int rows;
    };
    const Case cases[] = {
        {&sqlite, "select * from KLIENCI", 3},
        {&sqlite, "select [NAZWA], `ID` from KLIENCI where NAZWA not like '%--%' -- koniec", 3},
        {&sqlite, "WITH x AS (SELECT ID FROM KLIENCI WHERE ID > 1) SELECT count(*) FROM x;", 1},
        {&sqlite, "select NAZWA from KLIENCI where NAZWA = 'a;b /* c' or ID = 2", 1},
        {&firebird, "select * from KLIENCI order by ID", 3},
        {&firebird, "WITH x AS (SELECT ID FROM KLIENCI WHERE ID > 1) SELECT count(*) FROM x", 1},
        {&firebird, "select \"NAZWA\", q'{ok}' from KLIENCI where NAZWA <> 'a;b /* c'", 3},
        {&firebird, "select N from P_CZYTA", 1},
    };
    for (const Case& c : cases) {
        auto q = Query(*c.company, QString::fromUtf8(c.sql));
        q->Open();
        int rows = 0;
        for (; !q->Eof(); q->Next())
            ++rows;
        EXPECT_EQ(rows, c.rows) << c.company->engine << ": " << c.sql;
    }
}

// Generators stand outside transactions: the text check refuses the calls that move them. What a
// procedure, a view or an autonomous transaction would change behind a plain SELECT the read-only
// transaction refuses, with a message that says so.
TEST_F(ReadOnlyDataSet, FirebirdSelectsWithSideEffectsChangeNothing)
{
    for (const char* text : {"select gen_id(G, 1000) from rdb$database", "select next value for S from rdb$database"}) {
        auto q = Query(firebird, QString::fromUtf8(text));
        EXPECT_TRUE(OpenError(*q).startsWith("Zapytanie źródła danych qKlienci zmienia wartość generatora lub "
                                             "sekwencji"))
            << text;
    }
    EXPECT_EQ(OnDatabase("QIBASE", firebird.file, {"select gen_id(G, 0) from rdb$database"}).toLongLong(), 0);
    EXPECT_EQ(OnDatabase("QIBASE", firebird.file, {"select gen_id(S, 0) from rdb$database"}).toLongLong(), 0);

    for (const char* text :
         {"select * from P_SEL", "select * from V_SEL", "select * from P_AUT", "select * from P_ES"}) {
        auto q = Query(firebird, QString::fromUtf8(text));
        const QString message = OpenError(*q);
        EXPECT_TRUE(message.startsWith("Zapytanie źródła danych qKlienci próbowało zmienić dane"))
            << message.toStdString();
        EXPECT_TRUE(message.contains("read-only transaction")) << message.toStdString();
    }
    EXPECT_EQ(Count("QIBASE", firebird.file, "DZIENNIK"), 0);
    EXPECT_EQ(Count("QIBASE", firebird.file, "KLIENCI"), 3);
}

// Behind the text check, the engine's own word: the Firebird cursor runs only what the engine
// prepares as a plain SELECT, and nothing else runs.
TEST_F(ReadOnlyDataSet, FirebirdCursorPreparesOnlySelects)
{
    const QString name = QStringLiteral("readonly-cursor");
    {
        QSqlDatabase db = Firebird::open(name, platform::FbConnectParams(firebird.file));
        for (const char* sql : {"delete from KLIENCI", "execute procedure P_SEL", "update KLIENCI set NAZWA = 'x'",
                                "select * from KLIENCI for update"}) {
            TFbCursor cursor(db);
            try {
                cursor.Prepare(QString::fromUtf8(sql));
                ADD_FAILURE() << "prepared: " << sql;
            } catch (const EDatabaseError& e) {
                EXPECT_TRUE(e.Message().startsWith("Baza danych nie uznała polecenia za zapytanie SELECT"))
                    << e.Message().toStdString();
            }
        }
    }
    QSqlDatabase::removeDatabase(name);
    EXPECT_EQ(Count("QIBASE", firebird.file, "KLIENCI"), 3);
    EXPECT_EQ(Count("QIBASE", firebird.file, "DZIENNIK"), 0);
}

// The Firebird data sets read through a cursor of their own; values, field types and parameters
// are what the Qt driver gives for the same statement.
TEST_F(ReadOnlyDataSet, FirebirdValuesAreThoseOfTheDriver)
{
    const QString sql = "SELECT ID, NAZWA, KWOTA, ILOSC, DUZA, CENA, DZIEN, GODZINA, CHWILA, AKTYWNY, KOD, UWAGI, "
                        "PLIK FROM KLIENCI WHERE ID < :DO OR NAZWA = :N ORDER BY ID";
    auto q = Query(firebird, sql);
    q->RefreshParameters();
    q->Parameters()->FindParam("DO")->SetDataType(DB::ftInteger);
    q->Parameters()->FindParam("DO")->SetValue(2);
    q->Parameters()->FindParam("N")->SetDataType(DB::ftString);
    q->Parameters()->FindParam("N")->SetValue(QString::fromUtf8("Łódź"));
    q->Open();
    EXPECT_EQ(q->FieldNames(), QStringList({"ID", "NAZWA", "KWOTA", "ILOSC", "DUZA", "CENA", "DZIEN", "GODZINA",
                                            "CHWILA", "AKTYWNY", "KOD", "UWAGI", "PLIK"}));
    QStringList types;
    for (int i = 0; i < q->FieldCount(); ++i)
        types << q->Fields(i)->DataType();
    EXPECT_EQ(types, QStringList({"Integer", "String", "FMTBcd", "Integer", "LargeInt", "Float", "Date", "Time",
                                  "DateTime", "Boolean", "String", "Memo", "Blob"}));

    const QString name = QStringLiteral("readonly-driver");
    {
        QSqlDatabase db = Firebird::open(name, platform::FbConnectParams(firebird.file));
        QSqlQuery reference(db);
        reference.setForwardOnly(true);
        reference.setNumericalPrecisionPolicy(QSql::LowPrecisionDouble);
        ASSERT_TRUE(reference.exec(QString(sql).replace(":DO", "2").replace(":N", "'Łódź'")));
        int rows = 0;
        for (; !q->Eof(); q->Next(), ++rows) {
            ASSERT_TRUE(reference.next());
            for (int i = 0; i < q->FieldCount(); ++i) {
                QVariant expected = reference.value(i);
                if (i == 11 && !expected.isNull()) // a text blob reads as its text
                    expected = QString::fromUtf8(expected.toByteArray());
                const QVariant actual = q->Fields(i)->Value();
                EXPECT_EQ(actual.isNull(), expected.isNull()) << rows << ":" << i;
                if (!expected.isNull()) {
                    EXPECT_EQ(actual.typeId(), expected.typeId()) << rows << ":" << i;
                    EXPECT_EQ(actual, expected) << rows << ":" << i << " " << actual.toString().toStdString();
                }
            }
        }
        EXPECT_FALSE(reference.next());
        EXPECT_EQ(rows, 2); // ID 1 by the number, ID 3 by its Polish name
    }
    QSqlDatabase::removeDatabase(name);
}

// The count comes from the one execution of the statement: a procedure that moves a generator at
// every row it hands over moves it three times for three rows, counted or not.
TEST_F(ReadOnlyDataSet, CountingRunsTheStatementOnce)
{
    auto q = Query(firebird, "select X from P_WIERSZE");
    q->Open();
    EXPECT_EQ(q->RecordCount(), 3);
    EXPECT_EQ(q->RecordCount(), 3);
    QList<int> values;
    for (; !q->Eof(); q->Next())
        values << q->Fields(0)->AsInteger();
    EXPECT_EQ(values, QList<int>({1, 2, 3}));
    EXPECT_EQ(q->Fields(0)->Value().typeId(), QMetaType::Int);
    q->Close();
    EXPECT_EQ(OnDatabase("QIBASE", firebird.file, {"select gen_id(G_WIERSZE, 0) from rdb$database"}).toInt(), 3);

    // Counted half-way, with a filter: the walk goes on from where it stood.
    auto s = Query(sqlite, "select ID, NAZWA from KLIENCI order by ID");
    s->SetFilter("ID <> 2");
    s->SetFiltered(true);
    s->Open();
    EXPECT_EQ(s->FieldByName("NAZWA")->AsString(), "Zażółć");
    EXPECT_EQ(s->RecordCount(), 2);
    s->Next();
    EXPECT_EQ(s->FieldByName("NAZWA")->AsString(), "Łódź");
    s->Next();
    EXPECT_TRUE(s->Eof());
    EXPECT_EQ(s->RecordCount(), 2);
    s->First(); // a new walk runs the statement again and counts anew
    EXPECT_EQ(s->RecNo(), 1);
    EXPECT_EQ(s->RecordCount(), 2);
}

// The SQLite ODBC driver takes no notice of SQL_ATTR_ACCESS_MODE; the connection of the data sets is
// read-only by SQLite's own switch, so even a statement past the check could not write.
TEST_F(ReadOnlyDataSet, SqliteConnectionOfTheDataSetsCannotWrite)
{
    auto q = Query(sqlite, "select * from KLIENCI");
    q->Open();
    QSqlQuery writer(q->DbConnection()->Database());
    EXPECT_FALSE(writer.exec("DELETE FROM KLIENCI"));
    EXPECT_TRUE(writer.lastError().text().contains("readonly", Qt::CaseInsensitive))
        << writer.lastError().text().toStdString();
    q->Close();
    EXPECT_EQ(Count(sqlite.driver, sqlite.file, "KLIENCI"), 3);
}
