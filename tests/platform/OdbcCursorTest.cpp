// Rows read through the ODBC API in bound buffers, against what QODBC reads from the same file.
#include "DataSetFixture.h"
#include "platform/data/ADODataSet.h"
#include "platform/data/DbConnection.h"
#include "platform/data/FieldTypeNames.h"
#include "platform/data/OdbcCursor.h"
#include "platform/data/OdbcDrivers.h"
#include <QSqlDatabase>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <gtest/gtest.h>
#include <memory>

using namespace datatest;

namespace {

// Every column type the SQLite driver reports, a row of nulls and texts longer than any buffer.
void CreateTypesDatabase(const QString& file)
{
    // Rows by ID: 1 holds a value of every type, 2 is all null, and 3 holds oversized values. Row
    // 4 holds empty strings, zeros, an empty blob and some nulls. In row 3, hex(zeroblob(35000))
    // gives 70,000 zero digits, and replacing each "00" pair gives "żó" 35,000 times.
    Exec(file, {
                   "CREATE TABLE V (ID INTEGER, TXT TEXT, SHORT VARCHAR(5), D DOUBLE, N NUMERIC(12,2), TS TIMESTAMP, "
                   "DT DATE, TM TIME, B BLOB, BI BIGINT, SI SMALLINT, TI TINYINT, BO BOOLEAN, C CHAR(3))",
                   "INSERT INTO V VALUES (1, 'Zażółć gęślą jaźń', 'abc', 1.5, 12.25, '2024-01-02 03:04:05.678', "
                   "'2024-01-02', '03:04:05', x'00FF10', 30000000000, -7, 3, 1, 'ĄĘŚ')",
                   "INSERT INTO V VALUES (2, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, "
                   "NULL)",
                   // Longer than declared and longer than the buffers: 70,000 Polish letters, 10 in VARCHAR(5),
                   // a 100,000-byte blob.
                   "INSERT INTO V VALUES (3, replace(hex(zeroblob(35000)), '00', 'żó'), 'ąbcdefghij', -0.25, 0, "
                   "'1999-12-31 23:59:59', '1999-12-31', '23:59:59', zeroblob(100000), -1, 0, 0, 0, '')",
                   "INSERT INTO V VALUES (4, '', '', 0, 0, NULL, NULL, NULL, x'', 0, 0, 0, 0, NULL)",
               });
}

// UseTestOdbcConfig runs before every test. Query returns an unopened TADOQuery set up with a
// file's ODBC connection string and SQL.
class OdbcCursorTest : public ::testing::Test {
protected:
    void SetUp() override { UseTestOdbcConfig(); }
    std::unique_ptr<TADOQuery> Query(const QString& file, const QString& sql)
    {
        auto q = std::make_unique<TADOQuery>();
        q->SetConnectionString(OdbcString(file));
        q->SetSQLText(sql);
        return q;
    }
    testsupport::TempDir tmp;
};

} // namespace

TEST_F(OdbcCursorTest, ValuesTypesAndNullsAreThoseOfQodbc)
{
    const QString file = tmp.file("types.db");
    CreateTypesDatabase(file);
    const QString sql = "SELECT * FROM V ORDER BY ID";
    QList<QList<QVariant>> expected;
    QStringList expectedTypes;
    {
        // The reference rows are read through Qt's QODBC driver under a separate connection name.
        // The query is forward-only and returns numerics as doubles, and the cursor's values must
        // match it.
        QSqlDatabase db = QSqlDatabase::addDatabase("QODBC", "reference");
        db.setDatabaseName(OdbcString(file));
        ASSERT_TRUE(db.open());
        QSqlQuery q(db);
        q.setForwardOnly(true);
        q.setNumericalPrecisionPolicy(QSql::LowPrecisionDouble);
        ASSERT_TRUE(q.exec(sql));
        for (int i = 0; i < q.record().count(); ++i)
            expectedTypes << FieldTypeName(q.record().field(i), true);
        while (q.next()) {
            QList<QVariant> row;
            for (int i = 0; i < q.record().count(); ++i)
                row << q.value(i);
            expected << row;
        }
    }
    // The connection is removed only after the block has destroyed db and q, so no handle still
    // uses it.
    QSqlDatabase::removeDatabase("reference");
    ASSERT_EQ(expected.size(), 4);

    auto q = Query(file, sql);
    q->Open();
    QStringList types;
    for (int i = 0; i < q->FieldCount(); ++i)
        types << q->Fields(i)->DataType();
    EXPECT_EQ(types, expectedTypes);
    int row = 0;
    for (; !q->Eof(); q->Next(), ++row) {
        ASSERT_LT(row, expected.size());
        for (int i = 0; i < q->FieldCount(); ++i) {
            const QVariant got = q->Fields(i)->Value();
            const QVariant& want = expected[row][i];
            const QString where = QStringLiteral("row %1, %2").arg(row + 1).arg(q->Fields(i)->FieldName());
            // Type id, null flag and value are checked separately, so a null of the wrong type or
            // an equal value of another type still fails.
            EXPECT_EQ(got.typeId(), want.typeId()) << where.toStdString();
            EXPECT_EQ(got.isNull(), want.isNull()) << where.toStdString();
            EXPECT_EQ(got, want) << where.toStdString();
        }
    }
    EXPECT_EQ(row, 4);
    // The long values came whole.
    q->First();
    q->Next();
    q->Next();
    EXPECT_EQ(q->FieldByName("TXT")->AsString(), QString("żó").repeated(35000));
    EXPECT_EQ(q->FieldByName("SHORT")->AsString(), "ąbcdefghij");
    // The whole 100,000-byte blob must arrive, not only one buffer's worth.
    EXPECT_EQ(q->FieldByName("B")->Value().toByteArray(), QByteArray(100000, '\0'));
    EXPECT_EQ(q->FieldByName("C")->AsString(), "");
}

TEST_F(OdbcCursorTest, ManyRowsComeInOrderInBlocksAndFromTheFirstAgain)
{
    const QString file = tmp.file("many.db");
    Exec(file, {"CREATE TABLE N (ID INTEGER, X DOUBLE, T TEXT)",
                "WITH RECURSIVE c(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM c WHERE i < 5000) "
                "INSERT INTO N SELECT i, CASE WHEN i % 7 = 0 THEN NULL ELSE i * 0.5 END, 'wiersz ' || i FROM c"});
    // Numbers only: no value can outgrow its cell, so rows come many per driver call.
    auto connection = TDbConnection::Acquire(TranslateConnectionString(OdbcString(file)));
    // The cursor is used directly on the acquired connection's ODBC details. Prepare and Execute
    // with no parameters come first, then Next fills row until it returns false.
    TOdbcCursor numbers(connection->OdbcInfo());
    numbers.Prepare("SELECT ID, X FROM N ORDER BY ID");
    numbers.Execute({});
    // More than one row per block shows that rows come in blocks rather than one per driver call.
    EXPECT_GT(numbers.BlockRows(), 1);
    QList<QVariant> row;
    int count = 0;
    bool inOrder = true;
    while (numbers.Next(row)) {
        ++count;
        inOrder = inOrder && row[0].toInt() == count
                  && (count % 7 == 0 ? row[1].isNull() && row[1].typeId() == QMetaType::Double
                                     : row[1].toDouble() == count * 0.5);
    }
    EXPECT_EQ(count, 5000);
    EXPECT_TRUE(inOrder);

    // A data set left half-way and read from the first row again (counted in between) starts
    // at its first row.
    auto q = Query(file, "SELECT ID, T FROM N ORDER BY ID");
    q->Open();
    for (int i = 0; i < 10; ++i)
        q->Next();
    // Ten Next calls from the first row put the cursor on ID 11.
    EXPECT_EQ(q->FieldByName("T")->AsString(), "wiersz 11");
    // The count is 5000 even in the middle of reading, and First still goes back to ID 1
    // afterwards.
    EXPECT_EQ(q->RecordCount(), 5000);
    q->First();
    EXPECT_EQ(q->FieldByName("ID")->AsInteger(), 1);
    int rows = 0;
    for (; !q->Eof(); q->Next())
        ++rows;
    EXPECT_EQ(rows, 5000);
    EXPECT_EQ(q->FieldByName("T")->AsString(), "wiersz 5000");
}

TEST_F(OdbcCursorTest, ParametersOfEveryTypeSelectTheirRow)
{
    const QString file = tmp.file("params.db");
    CreateTypesDatabase(file);
    struct Case {
        const char* where;
        DB::TFieldType type;
        QVariant value;
        int id; // 0: no row
    };
    // Values come in the forms a caller might give. The Integer is the text "2" and the Float is
    // "-0,25" with a comma. The wide string has 70,000 characters and matches row 3. The blob is
    // x'00FF10' with its length given, and a null with IS selects row 2 (row 4's TXT is empty, not
    // null).
    const Case cases[] = {
        {"TXT = :p", DB::ftString, "Zażółć gęślą jaźń", 1},
        {"TXT = :p", DB::ftWideString, QString("żó").repeated(35000), 3},
        {"ID = :p", DB::ftInteger, "2", 2},
        {"BI = :p", DB::ftLargeint, 30000000000LL, 1},
        {"D = :p", DB::ftFloat, "-0,25", 3},
        {"DT = :p", DB::ftDate, QDate(1999, 12, 31), 3},
        {"TS = :p", DB::ftDateTime, QDateTime(QDate(2024, 1, 2), QTime(3, 4, 5, 678)), 1},
        {"B = :p", DB::ftBlob, QByteArray("\x00\xff\x10", 3), 1},
        {"BO = :p", DB::ftBoolean, true, 1},
        {"TXT IS :p", DB::ftString, QVariant(), 2},
    };
    for (const Case& c : cases) {
        auto q = Query(file, QStringLiteral("SELECT ID FROM V WHERE %1").arg(c.where));
        // RefreshParameters builds :p from the SQL text, so the parameter exists before it is
        // typed and given a value.
        q->RefreshParameters();
        q->Parameters()->Items(0)->SetDataType(c.type);
        q->Parameters()->Items(0)->SetValue(c.value);
        q->Open();
        EXPECT_EQ(q->Eof() ? 0 : q->Fields(0)->AsInteger(), c.id) << c.where << " " << int(c.type);
    }
}

TEST_F(OdbcCursorTest, DetailFollowsItsMasterEvenWhenLeftHalfRead)
{
    const QString file = tmp.file("md.db");
    QStringList setup{"CREATE TABLE M (K INTEGER, NAME TEXT)", "CREATE TABLE D (K INTEGER, POS INTEGER, TXT TEXT)"};
    // Master K 1 to 3 gets 300 times K detail rows, which makes 300, 600 and 900.
    for (int k = 1; k <= 3; ++k) {
        setup << QStringLiteral("INSERT INTO M VALUES (%1, 'Główny %1')").arg(k);
        setup << QStringLiteral("WITH RECURSIVE c(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM c WHERE i < %1) "
                                "INSERT INTO D SELECT %2, i, 'poz. ' || i FROM c")
                     .arg(300 * k)
                     .arg(k);
    }
    Exec(file, setup);
    auto master = Query(file, "SELECT K, NAME FROM M ORDER BY K");
    TDataSource link;
    link.SetDataSet(master.get());
    auto detail = Query(file, "SELECT POS, TXT FROM D WHERE K = :K ORDER BY POS");
    // The detail's :K parameter follows the current master row through the data source.
    detail->SetDataSource(&link);
    master->Open();
    detail->Open();
    QStringList seen;
    for (; !master->Eof(); master->Next()) {
        // The first master row's detail is read to its end, the others only in part.
        const int limit = master->RecNo() == 1 ? 100000 : 5;
        int rows = 0, last = 0;
        for (; !detail->Eof() && rows < limit; detail->Next(), ++rows)
            last = detail->FieldByName("POS")->AsInteger();
        seen << QStringLiteral("%1:%2:%3:%4")
                    .arg(master->FieldByName("K")->AsInteger())
                    .arg(rows)
                    .arg(last)
                    .arg(detail->RecordCount());
    }
    // Each entry is K, rows read, last POS and RecordCount. K 1 was read to the end. K 2 and 3
    // read only 5 rows, yet each reports its full 600 and 900, so a half-read detail does not
    // spoil the next master row.
    EXPECT_EQ(seen, QStringList({"1:300:300:300", "2:5:5:600", "3:5:5:900"}));
    master->First();
    // Moving the master back to its first row brings the detail back to K 1's first row.
    EXPECT_EQ(detail->FieldByName("TXT")->AsString(), "poz. 1");
}

TEST(OdbcDrivers, TheSqliteDriverIsToldToStepUnlessTheUserSaidOtherwise)
{
    UseTestOdbcConfig();
    // ";StepAPI=1" is added for SQLite3, whether the driver is named bare or in braces, and
    // without doubling a trailing semicolon. It is also added for the TolvidarTest DSN. A stepapi
    // setting already given, in any case, is kept, and other drivers are left alone.
    const std::pair<QString, QString> cases[] = {
        {"Driver=SQLite3;Database=/tmp/a.db", "Driver=SQLite3;Database=/tmp/a.db;StepAPI=1"},
        {"Driver={SQLite3};Database=/tmp/a.db;", "Driver={SQLite3};Database=/tmp/a.db;StepAPI=1"},
        {"Driver=SQLite3;Database=/tmp/a.db;stepapi=0", "Driver=SQLite3;Database=/tmp/a.db;stepapi=0"},
        {"DSN=TolvidarTest", "DSN=TolvidarTest;StepAPI=1"},
        {"Driver=PostgreSQL Unicode;Server=db;Database=firma", "Driver=PostgreSQL Unicode;Server=db;Database=firma"},
    };
    for (const auto& [given, used] : cases)
        EXPECT_EQ(WithStreamingSwitch(given), used);

    // A data source that sets the switch itself keeps it.
    QFile ini(qEnvironmentVariable("ODBCINI"));
    ASSERT_TRUE(ini.open(QIODevice::Append));
    ini.write("\n[Krokowy]\nDriver=SQLite3\nDatabase=/tmp/a.db\nStepAPI=0\n");
    ini.close();
    // The DSN resolves to the SQLite ODBC library, yet because its section already sets the
    // switch, the string stays unchanged.
    EXPECT_EQ(FindOdbcDriver("DSN=Krokowy").library, "libsqlite3odbc.so");
    EXPECT_EQ(WithStreamingSwitch("DSN=Krokowy"), "DSN=Krokowy");

    // The connection a data set opens carries it.
    testsupport::TempDir tmp;
    CreateSalesDatabase(tmp.file("s.db"));
    TADOQuery q;
    q.SetConnectionString(OdbcString(tmp.file("s.db")));
    q.SetSQLText("SELECT * FROM ORDERS");
    q.Open();
    // The data set opened exactly one data connection, and the connection string Qt holds for it
    // ends with the switch.
    ASSERT_EQ(OpenDataConnections().size(), 1);
    EXPECT_TRUE(QSqlDatabase::database(OpenDataConnections().front(), false).databaseName().endsWith(";StepAPI=1"));
}
