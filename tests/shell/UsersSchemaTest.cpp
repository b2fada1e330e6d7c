/*
 * Tests how opening the data module builds the program's own QRP_ schema in a fresh users
 * database. Each test gets a new empty database file with the config folder redirected. Mode 2
 * creates the tables, generators, triggers and indices once and reports progress along the way,
 * mode 0 creates nothing, and a later open reuses leftover objects and upgrades an older table.
 */
#include "shell/IBDMLOG.h"
#include "platform/AppPaths.h"
#include "platform/Firebird.h"
#include "TestSupport.h"
#include <QSqlQuery>
#include <QSqlRecord>
#include <gtest/gtest.h>

using namespace shell;

namespace {
int scalar(const QString& sql)
{
    QSqlQuery q(UsersDatabase());
    // Returns -1 when the query fails or yields no row, so a broken query can never match an
    // expected count such as 0.
    if (!q.exec(sql) || !q.next())
        return -1;
    return q.value(0).toInt();
}
int ownTableCount()
{
    return scalar("select count(*) from RDB$RELATIONS where RDB$RELATION_NAME starting with 'QRP_'");
}
} // namespace

class UsersSchema : public ::testing::Test {
protected:
    void SetUp() override
    {
        platform::setConfigDir(tmp.file("cfg"));
        path = tmp.file("USERS.GDB");
        platform::Firebird::createDatabase(path, "SYSDBA", {});
    }
    void TearDown() override { platform::setConfigDir({}); }
    testsupport::TempDir tmp;
    QString path;
};

TEST_F(UsersSchema, ModeTwoCreatesEverythingOnceWithProgressAndASecondStartKeepsRows)
{
    std::vector<int> progress;
    {
        TIBDLOG module;
        // Collects every value the module reports, so the whole sequence can be compared after
        // Open.
        module.SetSplashProgress = [&](int v) { progress.push_back(v); };
        module.Open(path, 2);
        EXPECT_EQ(ownTableCount(), 14);
        EXPECT_EQ(scalar("select count(*) from RDB$GENERATORS where RDB$GENERATOR_NAME starting with 'QRP_'"), 14);
        EXPECT_EQ(scalar("select count(*) from RDB$TRIGGERS where RDB$TRIGGER_NAME starting with 'QRP_'"), 14);
        EXPECT_EQ(scalar("select count(*) from RDB$INDICES where RDB$INDEX_NAME starting with 'I_QRP_'"), 12);
        EXPECT_EQ(
            scalar("select count(*) from RDB$GENERATORS where RDB$GENERATOR_NAME = 'QRP_FORM_MAIN_ACTION_USER_GEN'"),
            1);
        // The trigger overwrites a supplied key.
        QSqlQuery q(UsersDatabase());
        // The key 500 is given here, yet the row ends up with key 1 because the trigger takes the
        // key from the generator.
        ASSERT_TRUE(q.exec("insert into QRP_GUI_MENU (KLUCZ, UZYTKOWNIK, ITEM_TAG) values (500, 1, 2)"));
        EXPECT_EQ(scalar("select KLUCZ from QRP_GUI_MENU where ITEM_TAG = 2"), 1);
        QSqlQuery cols(UsersDatabase());
        ASSERT_TRUE(cols.exec("select first 0 * from QRP_GUI_UZYTKOWNIK"));
        EXPECT_GE(cols.record().indexOf("PRIV_MENU_DOCK_ON_START"), 0);
        EXPECT_GE(cols.record().indexOf("APP_MENU_HEADER_BOTTON_HEIGTH"), 0);
    }
    // There are fifteen reports, one per step, running from 0 to 99.
    const std::vector<int> expected = {0, 7, 14, 21, 28, 35, 42, 49, 56, 63, 70, 77, 85, 92, 99};
    EXPECT_EQ(progress, expected);

    // The first module's scope has ended by now, so this second start reopens the same file; in
    // mode 5 the 14 tables and the inserted row survive.
    TIBDLOG again;
    again.Open(path, 5);
    EXPECT_EQ(ownTableCount(), 14);
    EXPECT_EQ(scalar("select count(*) from QRP_GUI_MENU"), 1);
}

TEST_F(UsersSchema, ModeZeroCreatesNothing)
{
    TIBDLOG module;
    module.Open(path, 0);
    EXPECT_EQ(ownTableCount(), 0);
}

TEST_F(UsersSchema, LeftoverGeneratorIsReusedAndOldLookTableIsUpgraded)
{
    {
        TIBDLOG module;
        module.Open(path, 0);
        QSqlDatabase db = UsersDatabase();
        // Leaves a generator already set to 40 and a bare QRP_GUI_UZYTKOWNIK table with only two
        // columns, as an older install would have.
        CreateGenerator("QRP_GUI_MENU_GEN", db);
        ExecIBQuery("SET GENERATOR QRP_GUI_MENU_GEN TO 40", db);
        ExecIBQuery("CREATE TABLE QRP_GUI_UZYTKOWNIK (KLUCZ INTEGER NOT NULL, UZYTKOWNIK INTEGER, PRIMARY KEY (KLUCZ))",
                    db);
    }
    TIBDLOG module;
    module.Open(path, 2);
    EXPECT_EQ(ownTableCount(), 14);
    QSqlQuery q(UsersDatabase());
    ASSERT_TRUE(q.exec("insert into QRP_GUI_MENU (UZYTKOWNIK) values (1)"));
    // The key 41 shows that the leftover generator was reused rather than recreated from zero.
    EXPECT_EQ(scalar("select KLUCZ from QRP_GUI_MENU"), 41);
    QSqlQuery cols(UsersDatabase());
    ASSERT_TRUE(cols.exec("select first 0 * from QRP_GUI_UZYTKOWNIK"));
    // The older table has gained the newer column, so it was upgraded in place.
    EXPECT_GE(cols.record().indexOf("PRIV_MENU_DOCK_ON_START"), 0);
}
