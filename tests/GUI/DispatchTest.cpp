/*
 * Tests how a button press reaches a command: ExecuteItemAction takes the tag of the selected item
 * in a TImageListBox, finds the row with that ITEM_TAG in the item table, and runs the TActionList
 * entries whose name equals ITEM_ACTION exactly, passing the box as sender. Further cases cover
 * the registry's own run, item texts with hot keys, and pictures given to items by tag. Dialogs
 * are scripted, so each test can check which messages were shown and what they said.
 */
#include "GUI/ButtonDispatch.h"
#include "GUI/Commands.h"
#include "GUI/ItemTexts.h"
#include "GUI/MainGUI.h"
#include "GUI/widgets/ImageListBox.h"
#include "GuiDbFixture.h"
#include "platform/Dialogs.h"
#include "platform/MemTable.h"
#include <QBuffer>
#include <gtest/gtest.h>
#include <stdexcept>

using namespace gui;

namespace {
// Five item rows, one per dispatch case: 85 matches acDelete exactly and carries the hot key DEL;
// 71 differs only in case and is invisible; 72 has a trailing blank; 0 serves the box with no
// selection; 90 names the command that throws and has an empty hint.
void itemTable(platform::MemTable& t)
{
    t.addField("ITEM_TAG", platform::FieldType::Integer);
    t.addField("ITEM_ACTION", platform::FieldType::WideString, 100);
    t.addField("ITEM_CAPTION", platform::FieldType::WideString, 100);
    t.addField("ITEM_HINT", platform::FieldType::WideString, 500);
    t.addField("ITEM_HOT_KEY", platform::FieldType::WideString, 100);
    t.addField("ITEM_VISIBLE", platform::FieldType::SmallInt);
    t.createDataSet();
    t.appendRecord({85, "acDelete", "Usuń komponent", "Usunięcie komponentu", "DEL", 1});
    t.appendRecord({71, "accopy", "Kopia", "Kopia zaznaczonych", "", 0});
    t.appendRecord({72, "acPaste ", "Wklej", "Wklejenie", "", 1});
    t.appendRecord({0, "acSubDetail", "Pasek", "Pasek szczegóły", "", 1});
    t.appendRecord({90, "acFails", "Błąd", "", "", 1});
}
} // namespace

TEST(Dispatch, TagToItemToCommandByExactName)
{
    platform::MemTable items;
    itemTable(items);
    QStringList ran;
    QObject* sender = nullptr;
    TActionList actions;
    for (const char* name : {"acDelete", "acCopy", "acPaste", "acSubDetail"})
        actions.add(name, [&, name](QObject* s) {
            ran << name;
            sender = s;
        });
    TImageListBox box;
    // Tag 4242 has no row in the item table, so selecting it must run nothing.
    for (int tag : {85, 71, 72, 4242})
        box.addItem().Tag = tag;
    platform::ScriptedDialogs dialogs; // any message would fail loudly
    struct Case {
        int selected;
        const char* expected;
    };
    const Case cases[] = {
        {0, "acDelete"},     // found, handler called with the box
        {1, ""},             // "accopy" differs in case from acCopy
        {2, ""},             // "acPaste " has a trailing blank
        {3, ""},             // no item row for the tag
        {-1, "acSubDetail"}, // no selection reads as tag 0
    };
    for (const Case& c : cases) {
        ran.clear();
        sender = nullptr;
        box.setSelectedIndex(c.selected);
        EXPECT_NO_THROW(ExecuteItemAction(items, actions, &box));
        EXPECT_EQ(ran.join(","), QString(c.expected)) << c.selected;
        if (!ran.isEmpty()) {
            EXPECT_EQ(sender, &box);
        }
    }
    // No case may show a dialog: a missing row or a name that does not match is passed over
    // without a message.
    EXPECT_TRUE(dialogs.asked().empty());
}

TEST(Dispatch, AFailingCommandIsReportedAndTheNextOfTheSameNameRuns)
{
    platform::MemTable items;
    itemTable(items);
    TActionList actions;
    int runs = 0;
    // Three handlers share one name. The first throws, which is reported as a message, and the
    // next one runs. The third never runs, because the second returned normally.
    actions.add("acFails",
                [](QObject*) { throw std::runtime_error("Nie można zapisać pliku /r/a.rap: brak miejsca"); });
    actions.add("acFails", [&](QObject*) { ++runs; });
    actions.add("acFails", [&](QObject*) { runs += 10; }); // stops after the first that returned
    TImageListBox box;
    box.addItem().Tag = 90;
    box.setSelectedIndex(0);
    platform::ScriptedDialogs dialogs;
    // Scripts the answer to the one message the failure is expected to show.
    dialogs.answerResult(1);
    EXPECT_NO_THROW(ExecuteItemAction(items, actions, &box));
    EXPECT_EQ(runs, 1);
    // The failure is reported, not dropped: a failed save must not look like a save.
    ASSERT_EQ(dialogs.asked().size(), 1u);
    EXPECT_EQ(dialogs.asked()[0].kind, "message");
    EXPECT_EQ(dialogs.asked()[0].text, "Nie można zapisać pliku /r/a.rap: brak miejsca");
}

TEST(Dispatch, RegistryRunsByExactName)
{
    TActionList actions;
    QObject* got = nullptr;
    actions.add("acX", [&](QObject* s) { got = s; });
    // A name registered with an empty handler still counts as found: run returns true although
    // nothing is called.
    actions.add("acEmpty", {});
    QObject sender;
    EXPECT_TRUE(actions.run("acX", &sender));
    EXPECT_EQ(got, &sender);
    EXPECT_FALSE(actions.run("acx", &sender));
    EXPECT_TRUE(actions.run("acEmpty", &sender));
    EXPECT_TRUE(AppActionList().actions().empty()); // no command is registered by the GUI itself
}

TEST(Dispatch, ItemTextsCarryTheHotKey)
{
    platform::MemTable items;
    itemTable(items);
    QString caption, hint;
    bool visible = false;
    ASSERT_TRUE(GetItemTexts(caption, hint, visible, 85, items));
    EXPECT_EQ(caption, "Usuń komponent");
    EXPECT_EQ(hint, "Usunięcie komponentu [DEL]");
    EXPECT_TRUE(visible);
    ASSERT_TRUE(GetItemTexts(caption, hint, visible, 71, items));
    EXPECT_EQ(hint, "Kopia zaznaczonych");
    EXPECT_FALSE(visible);
    EXPECT_FALSE(GetItemTexts(caption, hint, visible, 4242, items));
    TImageListBox box;
    // An empty box reads as tag 0, the tag of the acSubDetail row, while a null box gives -1.
    EXPECT_EQ(GetSelectedItemTag(&box), 0);
    EXPECT_EQ(GetSelectedItemTag(nullptr), -1);
}

TEST(Dispatch, PicturesGoToTheFirstItemOfTheirTag)
{
    const QByteArray png = testsupport::GuiDb::Png(Qt::red);
    TImageListBox box;
    for (int tag : {5, 6, 5})
        box.addItem().Tag = tag;
    // Tag 5 is on items 0 and 2, and only item 0 gets its picture. The bytes for tag 6 do not
    // decode, so item 1 keeps a null picture.
    AssignButtonImages({{5, png}, {6, QByteArray("not a picture")}}, &box);
    EXPECT_FALSE(box.item(0).Picture.isNull());
    EXPECT_TRUE(box.item(1).Picture.isNull());
    EXPECT_TRUE(box.item(2).Picture.isNull());
    EXPECT_EQ(FindItemIndexByTag(6, &box), 1);
    EXPECT_EQ(FindItemIndexByTag(7, &box), -1);
}
