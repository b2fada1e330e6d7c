// Hot keys of the GUI items: the key names, a key press turned into a name, the lookup that runs
// the command of the item carrying the name, and the user's own keys in QRP_GUI_HOT_KEY.
#pragma once
#include <QString>
#include <QStringList>
#include <Qt>

namespace platform {
class MemTable;
}

namespace gui {

// The key names, upper case: F1..F12 plain, after ALT+ and after CTRL+; the letters A..Z after
// ALT+ and CTRL+; DEL, CTRL+DEL, ALT+DEL.
const QStringList& HotKeyNames();

// The key name of a key press, empty for none. Ctrl and Alt count only when held alone (no other
// modifier, no mouse button); F-keys and Del give their plain name under any other state, letters
// nothing. The keypad flag is ignored, so the keypad's Del is Del.
QString HotKeyText(int key, Qt::KeyboardModifiers modifiers, Qt::MouseButtons buttons = Qt::NoButton);
// Whether an item's ITEM_HOT_KEY carries the key name: trailing blanks removed, letter case ignored.
bool ItemHasHotKey(const QString& itemHotKey, const QString& name);

// Runs the command (AppActionList, exact name, no sender) of the first item in table order that
// carries the key name; the command's failure is dropped. False when no item carries the name.
bool ExecuteHotKey(const QString& text, platform::MemTable& items);

// Copies the user's rows of QRP_GUI_HOT_KEY into the item table (ITEM_HOT_KEY as stored); rows
// whose tag is not there are skipped. Database errors reach the caller.
void LoadUserHotKeys(int userKey, platform::MemTable& items);
// Deletes all the user's keys; false (rolled back) on error.
bool DeleteUserHotKeys(int userKey);
// Stores an empty key for the button and clears its key in the item table; false (rolled back,
// the table unchanged) on error.
bool ClearButtonHotKey(int tag, int userKey, platform::MemTable& items);
// Writes the user's key row of one item. Errors reach the caller, after the rollback.
void SaveButtonHotKey(int tag, int userKey, const QString& text);
// A list caption up to and including its first blank («F5 - ...» gives «F5 »).
QString HotKeyFromListText(const QString& caption);
// The caption of the first item other than the tag that carries the key name; empty for none.
QString HotKeyHolder(const QString& name, int tag, platform::MemTable& items);

} // namespace gui
