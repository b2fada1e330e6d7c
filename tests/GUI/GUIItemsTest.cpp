/*
 * Tests the GUI item registry: the built-in default table, seeding QRP_GUI_IMAGE when StartMode is
 * 2, and plain reading in other modes. It also tests UpsertGUIItem and MarkAllItemsVisible. Each
 * database test opens a fresh users database in a temporary directory and resets the start values
 * before and, where it set StartMode, after.
 */
#include "GUI/GUIItems.h"
#include "defaults/GUIItemDefaults.h"
#include "platform/MemTable.h"
#include "shell/QrSlave.h"
#include "shell/StartMode.h"
#include "UsersDbFixture.h"
#include <QSqlQuery>
#include <gtest/gtest.h>

using namespace gui;

namespace {
int count(const QString& sql)
{
    QSqlQuery q(shell::UsersDatabase());
    EXPECT_TRUE(q.exec(sql));
    // Returns -1 when the query yields no row; a failing query is also reported by the EXPECT
    // above.
    return q.next() ? q.value(0).toInt() : -1;
}
} // namespace

TEST(GUIItems, DefaultTableHasTheDocumentedShape)
{
    const auto items = defaults::DefaultGUIItems();
    // 77 defaults with 77 distinct tags, first tag 50, last command acAppClose, and tags 17 and 18
    // absent.
    ASSERT_EQ(items.size(), 77u);
    EXPECT_EQ(items.front().ITEM_TAG, 50);
    EXPECT_STREQ(items.back().ITEM_ACTION, "acAppClose");
    std::set<int> tags;
    for (const auto& d : items)
        tags.insert(d.ITEM_TAG);
    EXPECT_EQ(tags.size(), 77u);
    EXPECT_FALSE(tags.count(17) || tags.count(18));
}

TEST(GUIItems, SeedingTwiceGives77RowsAndKeepsPictures)
{
    testsupport::TempDir tmp;
    testsupport::UsersDb db(tmp);
    db.open(2);
    shell::ResetStartValues();
    shell::StartMode = 2;
    platform::MemTable items;
    LoadGUIItems(items);
    EXPECT_EQ(items.recordCount(), 77);
    {
        QSqlQuery q(shell::UsersDatabase());
        // Row 85 gets a picture, a changed caption and visibility 0; row 5000 is an extra item
        // outside the built-in set.
        q.prepare("update QRP_GUI_IMAGE set ITEM_IMAGE = :IMG, ITEM_CAPTION = 'zmieniony', ITEM_VISIBLE = 0 "
                  "where ITEM_TAG = 85");
        q.bindValue(":IMG", QByteArray("picture"));
        ASSERT_TRUE(q.exec());
        ASSERT_TRUE(q.exec("insert into QRP_GUI_IMAGE (ITEM_TAG, ITEM_ACTION) values (5000, 'acOwn')"));
    }
    LoadGUIItems(items);
    EXPECT_EQ(items.recordCount(), 78);
    EXPECT_EQ(count("select count(*) from QRP_GUI_IMAGE where ITEM_TAG <> 5000"), 77);
    QSqlQuery q(shell::UsersDatabase());
    ASSERT_TRUE(
        q.exec("select ITEM_IMAGE, ITEM_CAPTION, ITEM_VISIBLE, ITEM_HOT_KEY from QRP_GUI_IMAGE where ITEM_TAG = 85"));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toByteArray(), QByteArray("picture"));
    // Seeding rewrites the texts but keeps the stored picture and the visibility flag.
    EXPECT_EQ(q.value(1).toString(), QString("Usuń komponent")); // texts restored
    EXPECT_EQ(q.value(2).toInt(), 0);                            // visibility untouched
    EXPECT_EQ(q.value(3).toString(), QString("DEL"));
    ASSERT_TRUE(items.locate({"ITEM_TAG"}, {12}));
    EXPECT_EQ(items.asString("ITEM_ACTION"), "acRichText");
    EXPECT_EQ(items.asString("ITEM_SECTION"), "APPINSERT");
    EXPECT_EQ(items.asInteger("ITEM_SECTION_ID"), 15);
    // The field name is given in lower case here and the locate still succeeds; tag 104 has an
    // empty section.
    ASSERT_TRUE(items.locate({"item_tag"}, {104}));
    EXPECT_EQ(items.asString("ITEM_SECTION"), "");
    shell::ResetStartValues();
}

TEST(GUIItems, OtherModesOnlyReadAndMarkAllVisible)
{
    testsupport::TempDir tmp;
    testsupport::UsersDb db(tmp);
    db.open(2);
    shell::ResetStartValues();
    platform::MemTable items;
    LoadGUIItems(items);
    EXPECT_EQ(items.recordCount(), 0);
    EXPECT_TRUE(items.hasField("ITEM_HINT"));
    // The section is given as "appinsert" and is read back as "APPINSERT".
    UpsertGUIItem(7, "acDbLabel", "Tekst", "Podpowiedź", "", "appinsert", 10, 1);
    UpsertGUIItem(8, "acX", "X", QString(400, 'h'), "", "", 0, 0);
    LoadGUIItems(items);
    ASSERT_EQ(items.recordCount(), 2);
    ASSERT_TRUE(items.locate({"ITEM_TAG"}, {7}));
    EXPECT_EQ(items.asString("ITEM_SECTION"), "APPINSERT");
    ASSERT_TRUE(items.locate({"ITEM_TAG"}, {8}));
    EXPECT_EQ(items.asString("ITEM_HINT").size(), 400);
    // Visibility stays null after loading until MarkAllItemsVisible sets 1 on every row.
    EXPECT_TRUE(items.isNull("ITEM_VISIBLE"));
    MarkAllItemsVisible(items);
    for (items.first(); !items.eof(); items.next())
        EXPECT_EQ(items.asInteger("ITEM_VISIBLE"), 1);
}
