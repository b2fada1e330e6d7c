/*
 * Tests hot keys: HotKeyText naming key presses, the 91 names of HotKeyNames, and ExecuteHotKey
 * and HotKeyHolder working over an item table. It also tests the hot-key dialog with per-user rows
 * in QRP_GUI_HOT_KEY, across registry rebuilds, clearing a key and deleting the user's keys.
 * Commands are registered in the global AppActionList and cleared again within the test.
 */
#include "GUI/ButtonHotKeyForm.h"
#include "GUI/Commands.h"
#include "GUI/GUIItems.h"
#include "GUI/HotKeys.h"
#include "GuiDbFixture.h"
#include "platform/Dialogs.h"
#include "platform/MemTable.h"
#include "shell/Globals.h"
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>
#include <stdexcept>

using namespace gui;
using platform::FieldType;
using platform::MemTable;
using testsupport::GuiDb;

TEST(HotKeys, KeyPressesGiveTheirNames)
{
    struct Case {
        int key;
        Qt::KeyboardModifiers mods;
        Qt::MouseButtons buttons;
        const char* name;
    };
    const Qt::KeyboardModifiers none = Qt::NoModifier;
    const Qt::KeyboardModifiers ctrl = Qt::ControlModifier;
    const Qt::KeyboardModifiers alt = Qt::AltModifier;
    const Qt::KeyboardModifiers shift = Qt::ShiftModifier;
    // Only Ctrl alone or Alt alone adds a prefix; Shift, Ctrl+Shift and Ctrl+Alt give the bare key
    // name. The keypad flag is ignored, and keys without a name (A, 1, F13, Escape) give "".
    const Case cases[] = {
        {Qt::Key_F5, none, {}, "F5"},
        {Qt::Key_F5, shift, {}, "F5"},
        {Qt::Key_F5, ctrl | alt, {}, "F5"},
        {Qt::Key_F5, ctrl | shift, {}, "F5"},
        {Qt::Key_F5, ctrl, {}, "CTRL+F5"},
        {Qt::Key_F5, ctrl, Qt::LeftButton, "F5"}, // Ctrl with a mouse button held is no Ctrl
        {Qt::Key_F12, alt, {}, "ALT+F12"},
        {Qt::Key_S, ctrl, {}, "CTRL+S"},
        {Qt::Key_S, alt, {}, "ALT+S"},
        {Qt::Key_Q, ctrl, {}, "CTRL+Q"},
        {Qt::Key_Q, alt, {}, "ALT+Q"},
        {Qt::Key_A, none, {}, ""},
        {Qt::Key_A, shift, {}, ""},
        {Qt::Key_A, ctrl | shift, {}, ""},
        {Qt::Key_A, ctrl | alt, {}, ""},
        {Qt::Key_Delete, none, {}, "DEL"},
        {Qt::Key_Delete, Qt::KeypadModifier, {}, "DEL"},
        {Qt::Key_Delete, Qt::KeypadModifier | ctrl, {}, "CTRL+DEL"},
        {Qt::Key_Delete, alt, {}, "ALT+DEL"},
        {Qt::Key_Delete, shift, {}, "DEL"},
        {Qt::Key_1, ctrl, {}, ""},
        {Qt::Key_F13, none, {}, ""},
        {Qt::Key_Escape, none, {}, ""},
    };
    for (const Case& c : cases) {
        const QString name = HotKeyText(c.key, c.mods, c.buttons);
        EXPECT_EQ(name, QString(c.name)) << c.key << " " << int(c.mods);
        if (!name.isEmpty()) {
            // Every name that is produced must also be in the list.
            EXPECT_TRUE(HotKeyNames().contains(name)) << name.toStdString();
        }
    }
    QStringList names = HotKeyNames();
    EXPECT_EQ(names.size(), 91);
    // removeDuplicates returning 0 proves the 91 names are distinct.
    EXPECT_EQ(names.removeDuplicates(), 0);
    EXPECT_EQ(names.first(), "F1");
    EXPECT_EQ(names.last(), "ALT+DEL");
}

TEST(HotKeys, AKeyRunsTheFirstItemThatCarriesItsName)
{
    MemTable items;
    items.addField("ITEM_TAG", FieldType::Integer);
    items.addField("ITEM_ACTION", FieldType::WideString, 100);
    items.addField("ITEM_CAPTION", FieldType::WideString, 100);
    items.addField("ITEM_HOT_KEY", FieldType::WideString, 100);
    items.createDataSet();
    items.appendRecord({1, "acTen", "Ten", "F10"});
    items.appendRecord({2, "acOne", "One", "f1 "});
    items.appendRecord({3, "acOneAgain", "One again", "F1"});
    items.appendRecord({4, "acThrows", "Throws", "ALT+X"});
    items.appendRecord({5, "acMissing", "Missing", "ALT+M"});
    QStringList ran;
    for (const char* name : {"acTen", "acOne", "acOneAgain"})
        AppActionList().add(name,
                            [&ran, name](QObject* sender) { ran << QString(name) + (sender ? " (sender)" : ""); });
    AppActionList().add("acThrows", [](QObject*) { throw std::runtime_error("failed"); });

    EXPECT_TRUE(ExecuteHotKey("F1", items));
    EXPECT_TRUE(ExecuteHotKey("F10", items));
    // The call reports the key as handled even though the command throws, and the failure does not
    // escape.
    EXPECT_TRUE(ExecuteHotKey("ALT+X", items)); // the command's failure is dropped
    // The key is handled even though acMissing has no registered command; nothing runs.
    EXPECT_TRUE(ExecuteHotKey("ALT+M", items)); // an item without its command does nothing
    EXPECT_FALSE(ExecuteHotKey("F2", items));
    EXPECT_FALSE(ExecuteHotKey("", items));
    // Clears the global list so these commands do not reach other tests.
    AppActionList().clear();
    // No "(sender)" suffix, so ExecuteHotKey passes a null sender.
    EXPECT_EQ(ran, QStringList({"acOne", "acTen"}));
    // With tag 2 passed, the caption returned for F1 is tag 3's, not that of tag 2, which also
    // carries F1.
    EXPECT_EQ(HotKeyHolder("F1", 2, items), "One again");
    EXPECT_EQ(HotKeyHolder("F2", 2, items), "");
}

namespace {
QString keyOf(MemTable& items, int tag)
{
    if (!items.locate({"ITEM_TAG"}, {tag}))
        return "(no item)";
    // Tells apart a missing item, a null key and a stored text, including an empty one.
    return items.isNull("ITEM_HOT_KEY") ? "(null)" : items.asString("ITEM_HOT_KEY");
}
QString storedKey(int tag)
{
    // The appended '|' keeps trailing spaces through the query and is chopped afterwards; a null
    // key reads "(null)", and a missing row throws in Scalar.
    return GuiDb::Scalar(QString("select coalesce(ITEM_HOT_KEY, '(null)') || '|' from QRP_GUI_HOT_KEY where "
                                 "UZYTKOWNIK = 5 and ITEM_TAG = %1")
                             .arg(tag))
        .toString()
        .chopped(1);
}
} // namespace

TEST(HotKeys, AKeyIsAssignedKeptOverARebuildClearedAndDeleted)
{
    GuiDb g;
    MemTable& items = g.items;
    const int zoom = 90;    // "Widok 100 %", no key of its own
    const int preview = 57; // "Podgląd wydruku", F11 by default

    // the dialog lists every name with the button holding it; Down and Enter take the next entry
    QStringList captions;
    QString shownFirst;
    // Drives the real dialog: it records the listed captions and the first selection, presses Down
    // until the F7 entry is selected, then Return. It answers with the accepted result and the
    // chosen caption, and gives an empty answer to any other question.
    platform::setDialogHandler([&](const platform::Question& q, const platform::RealDialog&) {
        auto* dialog = qobject_cast<TButtonHotKeyForm*>(q.details.value("dialog").value<QObject*>());
        if (!dialog)
            return platform::Answer{};
        captions = q.details.value("captions").toStringList();
        dialog->show();
        shownFirst = dialog->SelectedCaption();
        while (!dialog->SelectedCaption().startsWith("F7 "))
            QTest::keyClick(dialog->HotKeyList(), Qt::Key_Down);
        QTest::keyClick(dialog->HotKeyList(), Qt::Key_Return);
        return platform::Answer{dialog->result() == QDialog::Accepted ? 1 : 0, dialog->SelectedCaption(), {}};
    });
    ShowButtonHotKeyDialog(0, 0, 5, items, zoom);
    platform::setDialogHandler({});
    EXPECT_EQ(captions.size(), 91);
    EXPECT_EQ(shownFirst, captions.first()); // no key yet: the first entry
    EXPECT_TRUE(captions.contains("F11 - Podgląd wydruku"));
    EXPECT_TRUE(captions.contains("CTRL+Q - Zapytanie SQL"));
    EXPECT_TRUE(captions.contains("F7 - skrót nie jest wykorzystany"));
    // The key is kept with its trailing space, in the item table and in the user's row alike.
    EXPECT_EQ(keyOf(items, zoom), "F7 ");
    EXPECT_EQ(storedKey(zoom), "F7 ");

    // reopened on its key; a key another button holds is refused, naming that button
    platform::ScriptedDialogs dialogs;
    // Answers in order: pick the F11 entry, acknowledge the refusal, then cancel the dialog.
    dialogs.answer({1, "F11 - Podgląd wydruku", {}}).answerResult(1).cancel();
    ShowButtonHotKeyDialog(0, 0, 5, items, zoom);
    ASSERT_EQ(dialogs.asked().size(), 3u);
    // The dialog opens on the button's current key.
    EXPECT_EQ(dialogs.asked()[0].details.value("selected").toString(), "F7 - Widok 100 %");
    EXPECT_TRUE(dialogs.asked()[1].text.contains("F11")) << dialogs.asked()[1].text.toStdString();
    EXPECT_TRUE(dialogs.asked()[1].text.contains("\"Podgląd wydruku\"")) << dialogs.asked()[1].text.toStdString();
    EXPECT_EQ(keyOf(items, zoom), "F7 ");

    // a rebuild takes the registry's keys, then the user's
    LoadGUIItems(items);
    EXPECT_EQ(keyOf(items, zoom), "");
    LoadUserHotKeys(5, items);
    EXPECT_EQ(keyOf(items, zoom), "F7 ");

    // a cleared default stays cleared, at once and after a rebuild
    ASSERT_TRUE(ClearButtonHotKey(preview, 5, items));
    EXPECT_EQ(keyOf(items, preview), "(null)");
    EXPECT_EQ(storedKey(preview), "");
    LoadGUIItems(items);
    LoadUserHotKeys(5, items);
    EXPECT_EQ(keyOf(items, preview), "");

    // a row of a tag the registry no longer holds is skipped
    GuiDb::Exec("insert into QRP_GUI_HOT_KEY (UZYTKOWNIK, ITEM_TAG, ITEM_HOT_KEY) values (5, 4242, 'F9 ')");
    // Tag 4242 has no item, so its row adds nothing to the table.
    LoadUserHotKeys(5, items);
    EXPECT_EQ(keyOf(items, 4242), "(no item)");

    // deleting the user's keys brings the registry's back
    ASSERT_TRUE(DeleteUserHotKeys(5));
    LoadGUIItems(items);
    LoadUserHotKeys(5, items);
    EXPECT_EQ(keyOf(items, preview), "F11");
    EXPECT_EQ(keyOf(items, zoom), "");
}
