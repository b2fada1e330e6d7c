/*
 * Tests the helpers in QrSlave in three groups. The first builds SQL text from MemTable rows and
 * field lists and checks names. The second covers small formatting and text helpers, the MD5
 * digest and picture loading. The third runs SQL against a local MemTable and against a real
 * embedded Firebird users database. That database is created once for the UsersDbRoutines suite,
 * with a table, a generator and a trigger that fills the key. Each test in the suite starts from
 * an empty table.
 */
#include "shell/QrSlave.h"
#include "shell/ModalResult.h"
#include "platform/AppPaths.h"
#include "platform/Dialogs.h"
#include "platform/Firebird.h"
#include "platform/Win1250.h"
#include "TestSupport.h"
#include <QCryptographicHash>
#include <QImage>
#include <QSqlQuery>
#include <QSqlRecord>
#include <gtest/gtest.h>

using namespace shell;
using platform::FieldKind;
using platform::FieldType;
using platform::MemTable;

namespace {

// Three stored fields and one calculated field, OPIS. The builders below must leave OPIS out.
// Field definitions come before createDataSet.
void menuRows(MemTable& t)
{
    t.addField("UZYTKOWNIK", FieldType::Integer);
    t.addField("ITEM_TAG", FieldType::Integer);
    t.addField("ITEM_SECTION_CAPTION", FieldType::String, 100);
    platform::FieldDef calc{"OPIS", FieldType::String, 20, FieldKind::Calculated, false};
    t.addField(calc);
    t.createDataSet();
}

// Each row is added with append, the values set, then post.
void addRow(MemTable& t, int user, int tag, const QVariant& caption)
{
    t.append();
    t.setValue("UZYTKOWNIK", user);
    t.setValue("ITEM_TAG", tag);
    t.setValue("ITEM_SECTION_CAPTION", caption);
    t.post();
}

} // namespace

TEST(StatementBuilders, UpsertTextMatchesTheUsersDatabaseFormAndSkipsCalculatedFields)
{
    MemTable t;
    menuRows(t);
    // The caption is null in this row.
    addRow(t, 3, 10, QVariant());
    // OPIS is requested but calculated, so it appears neither in the columns nor in the
    // parameters.
    const SqlStatement st = BuildUpsertSQL(t, {"UZYTKOWNIK", "ITEM_TAG", "OPIS"}, "QRP_GUI_MENU",
                                           {"UZYTKOWNIK", "ITEM_TAG"});
    // The exact spacing, including "MATCHING( " and the comma with no space, is part of the
    // expected text.
    EXPECT_EQ(st.text, "UPDATE OR INSERT INTO QRP_GUI_MENU ( UZYTKOWNIK, ITEM_TAG) VALUES (:UZYTKOWNIK, :ITEM_TAG) "
                       "MATCHING( UZYTKOWNIK,ITEM_TAG)");
    ASSERT_EQ(st.params.size(), 2);
    // The parameters follow the column order, so index 1 is ITEM_TAG, with the value 10.
    EXPECT_EQ(st.params[1].second.toInt(), 10);

    // ITEM_SECTION_CAPTION is requested, and null in the current row, but is absent from the text.
    const SqlStatement ins = BuildInsertSQL(t, {"UZYTKOWNIK", "ITEM_TAG", "ITEM_SECTION_CAPTION"}, "QRP_GUI_MENU");
    EXPECT_EQ(ins.text, "INSERT INTO QRP_GUI_MENU (UZYTKOWNIK, ITEM_TAG) VALUES (:UZYTKOWNIK, :ITEM_TAG)");
    EXPECT_EQ(JoinWithCommas({"A", "B", "C"}), "A,B,C");
}

TEST(StatementBuilders, NamesThatAreNotIdentifiersNeverReachTheText)
{
    MemTable t;
    menuRows(t);
    addRow(t, 1, 1, "x");
    // Table and matching-column names are checked before any text is built. A name with SQL in it
    // throws instead.
    EXPECT_THROW(BuildInsertSQL(t, {"ITEM_TAG"}, "T; DROP TABLE X"), std::invalid_argument);
    EXPECT_THROW(BuildUpsertSQL(t, {"ITEM_TAG"}, "T", {"A) OR (1=1"}), std::invalid_argument);
}

TEST(SmallHelpers, LiteralsAndTextsTable)
{
    EXPECT_EQ(FloatToSQL(1234.5, 2), "1234.50");
    // The value is formatted with exactly the given number of decimals, so -0.125 with 1 gives
    // "-0.1".
    EXPECT_EQ(FloatToSQL(-0.125, 1), "-0.1");
    EXPECT_EQ(DateToSQL(QDate(2022, 7, 6)), "2022-07-06");
    EXPECT_EQ(DateToSQL(QDate(2021, 3, 1)), "2021-03-01");
    // The year is not padded to four digits.
    EXPECT_EQ(DateToSQL(QDate(999, 1, 1)), "999-01-01");
    // A text made only of spaces keeps one space, and an empty text stays empty.
    EXPECT_EQ(TrimRightSpaces("   "), " ");
    EXPECT_EQ(TrimRightSpaces("ab  "), "ab");
    EXPECT_EQ(TrimRightSpaces(""), "");
    EXPECT_EQ(BoolText(0), "NIE");
    EXPECT_EQ(BoolText(1), "TAK");
    // The value 1 is returned as it is, and 7 gives the second argument.
    EXPECT_EQ(TriState(1, 5), 1);
    EXPECT_EQ(TriState(7, 5), 5);
    // The comparison ignores letter case.
    EXPECT_TRUE(InList("rap", {"RAP", "SZB"}));
    EXPECT_FALSE(InList("frm", {"RAP", "SZB"}));
    EXPECT_TRUE(SameTextUpper("łódź", "ŁÓDŹ"));
}

TEST(SmallHelpers, Md5IsUpperHexOverSevenBitText)
{
    EXPECT_EQ(MD5Hex("abc"), "900150983CD24FB0D6963F7D28E17F72");
    // every letter outside ASCII counts as "?", as in the digests the program family stores
    EXPECT_EQ(MD5Hex(QString::fromUtf8("hasło")), "C63FDA27BC6AE9BA5001E926407BB00E");
    // Each character outside ASCII is replaced with "?" before hashing.
    EXPECT_EQ(MD5Hex(QString::fromUtf8("hasło")), MD5Hex("has?o"));
    EXPECT_EQ(MD5Hex(QString::fromUtf8("żółć€")), MD5Hex("?????"));
}

TEST(SmallHelpers, LoadPictureFileReadsPngAndJpegAndLeavesThePictureOnFailure)
{
    testsupport::TempDir tmp;
    QImage src(8, 6, QImage::Format_RGB32);
    src.fill(Qt::red);
    ASSERT_TRUE(src.save(tmp.file("a.png"), "PNG"));
    ASSERT_TRUE(src.save(tmp.file("a.jpg"), "JPEG"));
    QImage pic;
    EXPECT_TRUE(LoadPictureFile(tmp.file("a.png"), &pic));
    EXPECT_EQ(pic.size(), QSize(8, 6));
    QImage pic2;
    EXPECT_TRUE(LoadPictureFile(tmp.file("a.jpg"), &pic2));
    EXPECT_EQ(pic2.size(), QSize(8, 6));

    QFile txt(tmp.file("a.txt"));
    ASSERT_TRUE(txt.open(QIODevice::WriteOnly));
    txt.write("not a picture");
    txt.close();
    // A file that is not a picture returns false and leaves the earlier image, 8 by 6 from the
    // PNG, unchanged.
    EXPECT_FALSE(LoadPictureFile(tmp.file("a.txt"), &pic));
    EXPECT_EQ(pic.size(), QSize(8, 6));
    // A null target throws instead of returning false.
    EXPECT_THROW(LoadPictureFile(tmp.file("a.png"), nullptr), std::invalid_argument);
}

TEST(LocalSqlRoutine, ExecLocalSqlUpdatesTheTableAndReportsFailureByResult)
{
    MemTable t("items");
    t.addField("ITEM_TAG", FieldType::Integer);
    t.addField("ITEM_VISIBLE", FieldType::SmallInt);
    t.createDataSet();
    for (int i = 1; i <= 3; ++i) {
        t.append();
        t.setValue("ITEM_TAG", i);
        t.setValue("ITEM_VISIBLE", 0);
        t.post();
    }
    // The SQL names the table as local. Another table name, or no table at all, returns false
    // rather than throwing.
    EXPECT_TRUE(ExecLocalSQL(&t, "update local set item_visible=1"));
    for (t.first(); !t.eof(); t.next())
        EXPECT_EQ(t.asInteger("ITEM_VISIBLE"), 1);
    EXPECT_FALSE(ExecLocalSQL(&t, "update nowhere set x=1"));
    EXPECT_FALSE(ExecLocalSQL(nullptr, "select 1"));
}

// Routines against a real embedded users database.
class UsersDbRoutines : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // The suite's folder and database are static, so they are created once and shared by every
        // test in UsersDbRoutines.
        tmp = new testsupport::TempDir;
        platform::setConfigDir(tmp->file("cfg"));
        platform::Firebird::createDatabase(tmp->file("USERS.GDB"), "SYSDBA", {});
        db = platform::Firebird::open(kUsersConnection, platform::FbConnectParams(tmp->file("USERS.GDB")));
        ExecIBQuery("CREATE TABLE QRP_GUI_MENU (KLUCZ INTEGER, UZYTKOWNIK INTEGER, ITEM_SECTION_CAPTION "
                    "VARCHAR(100) CHARACTER SET WIN1250, ITEM_TAG INTEGER, PRIMARY KEY (KLUCZ))",
                    db);
        CreateGenerator("QRP_GUI_MENU_GEN", db);
        // The trigger takes KLUCZ from the generator on each insert, so rows written by the
        // routines need no key of their own.
        ExecIBQuery("CREATE TRIGGER QRP_GUI_MENU_TRIG FOR QRP_GUI_MENU ACTIVE BEFORE INSERT POSITION 0 AS BEGIN "
                    "NEW.KLUCZ = GEN_ID(QRP_GUI_MENU_GEN, 1); END ",
                    db);
    }
    static void TearDownTestSuite()
    {
        // The last handle is released before the named connection is closed, so no open handle is
        // left on it.
        db = QSqlDatabase();
        platform::Firebird::close(kUsersConnection);
        platform::setConfigDir({});
        delete tmp;
    }
    // Each test starts with an empty table.
    void SetUp() override { ExecIBQuery("DELETE FROM QRP_GUI_MENU", db); }

    static int count(const QString& where)
    {
        QSqlQuery q(db);
        q.exec("select count(*) from QRP_GUI_MENU where " + where);
        q.next();
        return q.value(0).toInt();
    }

    static inline testsupport::TempDir* tmp = nullptr;
    static inline QSqlDatabase db;
};

TEST_F(UsersDbRoutines, ExistenceChecks)
{
    EXPECT_TRUE(TableExists("QRP_GUI_MENU", db));
    EXPECT_FALSE(TableExists("QRP_NOPE", db));
    EXPECT_TRUE(GeneratorExists("QRP_GUI_MENU_GEN", db));
    EXPECT_FALSE(GeneratorExists("QRP_NOPE_GEN", db));
    EXPECT_TRUE(TriggerExists("QRP_GUI_MENU_TRIG", db));
    EXPECT_FALSE(TriggerExists("QRP_NOPE_TRIG", db));
    // The name is passed as a bound value, so quote marks in it cannot change the query.
    EXPECT_FALSE(TableExists("QRP_GUI_MENU' OR '1'='1", db)); // a bound value, not SQL
}

TEST_F(UsersDbRoutines, UpsertInsertsThenUpdatesByMatchingColumns)
{
    MemTable t;
    menuRows(t);
    addRow(t, 7, 100, QString::fromUtf8("Raporty"));
    EXPECT_TRUE(UpsertDataSet(t, "QRP_GUI_MENU", {"UZYTKOWNIK", "ITEM_TAG"}, db));
    t.edit();
    t.setValue("ITEM_SECTION_CAPTION", QString::fromUtf8(" Zestawienia łączne "));
    t.post();
    // The second upsert matches on user and tag and updates the existing row. Leading and trailing
    // spaces in the caption survive the round trip.
    EXPECT_TRUE(UpsertDataSet(t, "QRP_GUI_MENU", {"UZYTKOWNIK", "ITEM_TAG"}, db));
    EXPECT_EQ(count("UZYTKOWNIK = 7"), 1);
    MemTable back;
    menuRows(back);
    EXPECT_EQ(LoadByKey(back, "QRP_GUI_MENU", "UZYTKOWNIK", db, true, "7"), 1);
    EXPECT_EQ(back.asString("ITEM_SECTION_CAPTION"), QString::fromUtf8(" Zestawienia łączne "));
}

TEST_F(UsersDbRoutines, SaveToTableReplacesTheKeysRowsOnly)
{
    MemTable t;
    menuRows(t);
    addRow(t, 1, 1, "a");
    addRow(t, 2, 1, "other user");
    EXPECT_TRUE(SaveToTable(t, TIBTable{"QRP_GUI_MENU", "UZYTKOWNIK", db}, 1, db));
    // Both rows went in under key 1: the key column is set from the key value.
    EXPECT_EQ(count("UZYTKOWNIK = 1"), 2);

    MemTable other;
    menuRows(other);
    addRow(other, 2, 5, "b");
    SaveToTable(other, TIBTable{"QRP_GUI_MENU", "UZYTKOWNIK", db}, 2, db);
    MemTable empty;
    menuRows(empty);
    // Saving an empty set removes every row of key 1 and leaves key 2 alone.
    EXPECT_TRUE(SaveToTable(empty, TIBTable{"QRP_GUI_MENU", "UZYTKOWNIK", db}, 1, db));
    EXPECT_EQ(count("UZYTKOWNIK = 1"), 0);
    EXPECT_EQ(count("UZYTKOWNIK = 2"), 1);
}

TEST_F(UsersDbRoutines, LoadersAppendOrClearFirstAndTheTriggerFillsTheKey)
{
    MemTable t;
    menuRows(t);
    addRow(t, 4, 1, "x");
    addRow(t, 4, 2, "y");
    SaveToTable(t, TIBTable{"QRP_GUI_MENU", "UZYTKOWNIK", db}, 4, db);
    MemTable target;
    // The definitions come from the database table, so they include KLUCZ, which menuRows lacks.
    CopyFieldDefs(TIBTable{"QRP_GUI_MENU", "UZYTKOWNIK", db}, target);
    ASSERT_TRUE(FieldExists(target, "KLUCZ"));
    // With false the rows are appended, so the count returned grows from 2 to 4. It is the count
    // of rows in the target.
    EXPECT_EQ(LoadByKey(target, "QRP_GUI_MENU", "UZYTKOWNIK", db, false, "4"), 2);
    EXPECT_EQ(LoadByKey(target, "QRP_GUI_MENU", "UZYTKOWNIK", db, false, "4"), 4);
    // With true the target is cleared first. The match is on user 4 and ITEM_TAG 2, which leaves
    // one row.
    EXPECT_EQ(LoadByTwoKeys(target, "QRP_GUI_MENU", "UZYTKOWNIK", db, true, 4, 2, "ITEM_TAG"), 1);
    EXPECT_GT(target.asInteger("KLUCZ"), 0);
    // A missing table throws a Firebird error from the loader.
    EXPECT_THROW(LoadByKey(target, "NO_SUCH_TABLE", "UZYTKOWNIK", db, false, "4"), platform::FbError);
}

TEST_F(UsersDbRoutines, AddColumnIfMissingAddsOnceAndNeverRaises)
{
    AddColumnIfMissing("QRP_GUI_MENU", "PRIV_MENU_DOCK_ON_START", "ADD PRIV_MENU_DOCK_ON_START SMALLINT", db);
    // A second call finds the column and adds nothing.
    AddColumnIfMissing("QRP_GUI_MENU", "PRIV_MENU_DOCK_ON_START", "ADD PRIV_MENU_DOCK_ON_START SMALLINT", db);
    QSqlQuery q(db);
    // FIRST 0 returns no rows but still gives the column list.
    ASSERT_TRUE(q.exec("select first 0 * from QRP_GUI_MENU"));
    EXPECT_GE(q.record().indexOf("PRIV_MENU_DOCK_ON_START"), 0);
    // A table that does not exist is ignored without an exception.
    EXPECT_NO_THROW(AddColumnIfMissing("NO_SUCH_TABLE", "X", "ADD X SMALLINT", db));
}

TEST_F(UsersDbRoutines, ReportExceptionShowsServerErrorsWithTheirCodeAndNothingForAbort)
{
    platform::ScriptedDialogs script;
    script.answerResult(mrOk);
    try {
        ExecIBQuery("select * from NO_SUCH_TABLE", db);
    } catch (...) {
        // ReportException reads the exception being handled. A server error is shown with its code
        // at the end, as a message of kind I.
        ReportException();
    }
    ASSERT_EQ(script.asked().size(), 1u);
    const QString text = script.asked()[0].text;
    EXPECT_TRUE(text.startsWith(QString::fromUtf8("Błąd serwera bazy danych: "))) << text.toStdString();
    EXPECT_TRUE(text.endsWith("(-204)")) << text.toStdString();
    EXPECT_EQ(script.asked()[0].details.value("kind").toString(), "I");
    try {
        // An EAbort is reported with no dialog, so the count stays at 1.
        throw EAbort();
    } catch (...) {
        ReportException();
    }
    EXPECT_EQ(script.asked().size(), 1u);
}
