/*
 * Names keys as hot-key texts such as CTRL+Q, finds which item of the item table holds a text and
 * runs that item's command, and keeps each user's hot keys in QRP_GUI_HOT_KEY. Per-user keys are
 * loaded into the table's ITEM_HOT_KEY over the registry values. Writes go through the
 * users-database transaction helpers, and a successful clear also clears the in-memory field.
 * Every table scan runs with the table's controls off, and text matches ignore case and trailing
 * spaces.
 */
#include "GUI/HotKeys.h"
#include "GUI/Commands.h"
#include "GUI/Log.h"
#include "GUI/UsersQueries.h"
#include "platform/Log.h"
#include "platform/MemTable.h"
#include "shell/QrSlave.h"

using platform::ControlsOff;
using platform::MemTable;

namespace gui {

namespace {
const QString kTag = QStringLiteral("ITEM_TAG");
const QString kHotKey = QStringLiteral("ITEM_HOT_KEY");

bool locateTag(MemTable& items, int tag)
{
    // An inactive table finds nothing. On success the cursor sits on the tag's row, which the
    // callers then edit.
    return items.isActive() && items.locate({kTag}, {tag});
}
} // namespace

const QStringList& HotKeyNames()
{
    static const QStringList names = [] {
        QStringList out;
        // The list holds 36 function-key names (F1 to F12, each plain, with ALT and with CTRL), 52
        // letter names and 3 Delete names: 91 in all.
        for (int f = 1; f <= 12; ++f) {
            const QString key = QStringLiteral("F%1").arg(f);
            out << key << QStringLiteral("ALT+") + key << QStringLiteral("CTRL+") + key;
        }
        // Q is among the letters, so the registry's default "CTRL+Q" can be pressed and chosen.
        for (char letter = 'A'; letter <= 'Z'; ++letter)
            out << QStringLiteral("ALT+") + QLatin1Char(letter) << QStringLiteral("CTRL+") + QLatin1Char(letter);
        out << QStringLiteral("DEL") << QStringLiteral("CTRL+DEL") << QStringLiteral("ALT+DEL");
        return out;
    }();
    return names;
}

QString HotKeyText(int key, Qt::KeyboardModifiers modifiers, Qt::MouseButtons buttons)
{
    // Only Shift, Control, Alt and Meta count. CTRL or ALT counts only when it is the one modifier
    // held and no mouse button is down, so Ctrl+Alt+F5 and Shift+F5 both give plain F5.
    const Qt::KeyboardModifiers held = modifiers
                                       & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    const bool ctrl = held == Qt::ControlModifier && buttons == Qt::NoButton;
    const bool alt = held == Qt::AltModifier && buttons == Qt::NoButton;
    QString name;
    // Qt's letter key codes equal their uppercase character codes, so the key itself becomes the
    // name. Letters need CTRL or ALT, and any other key gives an empty text. For example, Ctrl+Q
    // with no mouse button gives CTRL+Q, and Q alone gives nothing.
    if (key >= Qt::Key_F1 && key <= Qt::Key_F12)
        name = QStringLiteral("F%1").arg(key - Qt::Key_F1 + 1);
    else if (key == Qt::Key_Delete)
        name = QStringLiteral("DEL");
    else if (key >= Qt::Key_A && key <= Qt::Key_Z && (ctrl || alt))
        name = QChar(char16_t(key));
    else
        return {};
    if (ctrl)
        return QStringLiteral("CTRL+") + name;
    if (alt)
        return QStringLiteral("ALT+") + name;
    return name;
}

bool ItemHasHotKey(const QString& itemHotKey, const QString& name)
{
    // An empty name matches nothing. The stored text is compared after trailing spaces are trimmed
    // and ignoring case, so a stored "ctrl+q  " matches CTRL+Q.
    return !name.isEmpty() && shell::TrimRightSpaces(itemHotKey).compare(name, Qt::CaseInsensitive) == 0;
}

bool ExecuteHotKey(const QString& text, MemTable& items)
{
    if (text.isEmpty() || !items.isActive())
        return false;
    QString action;
    bool found = false;
    {
        const ControlsOff off(items);
        // The first item holding the text wins.
        for (items.first(); !items.eof(); items.next()) {
            if (ItemHasHotKey(items.asString(kHotKey), text)) {
                action = items.asString(QStringLiteral("ITEM_ACTION"));
                found = true;
                break;
            }
        }
    }
    if (!found)
        return false;
    // True is returned once an item holds the text, even when its action has no command or the
    // command throws; a thrown exception is logged and dropped.
    if (const TAction* command = AppActionList().find(action); command && command->OnExecute) {
        try {
            command->OnExecute(nullptr);
        } catch (...) {
            platform::LogDropped(lcGUI, "hot-key command failed");
        }
    }
    return true;
}

void LoadUserHotKeys(int userKey, MemTable& items)
{
    const ControlsOff off(items);
    QSqlQuery q = PrepareUsersQuery(
        QStringLiteral("select ITEM_TAG, ITEM_HOT_KEY\nfrom QRP_GUI_HOT_KEY\nwhere UZYTKOWNIK = :UZYTKOWNIK"));
    q.bindValue(QStringLiteral(":UZYTKOWNIK"), userKey);
    ExecUsersQuery(q);
    while (q.next()) {
        // Rows whose tag is not in the table are skipped.
        if (!locateTag(items, q.value(0).toInt()))
            continue;
        items.edit();
        items.setValue(kHotKey, q.value(1));
        items.post();
    }
}

bool DeleteUserHotKeys(int userKey)
{
    return SilentUsersTransaction("deleting the user's hot keys failed, rolled back", [&] {
        QSqlQuery q = PrepareUsersQuery(QStringLiteral("delete from QRP_GUI_HOT_KEY\nwhere UZYTKOWNIK = :UZYTKOWNIK"));
        q.bindValue(QStringLiteral(":UZYTKOWNIK"), userKey);
        ExecUsersQuery(q);
    });
}

namespace {
void upsertKeyRow(int tag, int userKey, const QString& text)
{
    QSqlQuery q = PrepareUsersQuery(QStringLiteral("UPDATE OR INSERT INTO QRP_GUI_HOT_KEY\n"
                                                   "(ITEM_TAG, ITEM_HOT_KEY, UZYTKOWNIK)\n"
                                                   "VALUES (:ITEM_TAG, :ITEM_HOT_KEY, :UZYTKOWNIK)\n"
                                                   "MATCHING (ITEM_TAG, UZYTKOWNIK)"));
    q.bindValue(QStringLiteral(":ITEM_TAG"), tag);
    q.bindValue(QStringLiteral(":ITEM_HOT_KEY"), text);
    q.bindValue(QStringLiteral(":UZYTKOWNIK"), userKey);
    ExecUsersQuery(q);
}
} // namespace

bool ClearButtonHotKey(int tag, int userKey, MemTable& items)
{
    // The user's row is kept with an empty text instead of being deleted. The in-memory field
    // becomes null only after that write succeeded; a failed write returns false and leaves the
    // table untouched.
    if (!SilentUsersTransaction("clearing a hot key failed, rolled back",
                                [&] { upsertKeyRow(tag, userKey, QStringLiteral("")); }))
        return false;
    const ControlsOff off(items);
    if (locateTag(items, tag)) {
        items.edit();
        items.setValue(kHotKey, QVariant());
        items.post();
    }
    return true;
}

void SaveButtonHotKey(int tag, int userKey, const QString& text)
{
    // Unlike the other writers here, this goes through UsersTransaction rather than
    // SilentUsersTransaction.
    UsersTransaction([&] { upsertKeyRow(tag, userKey, text); });
}

QString HotKeyFromListText(const QString& caption)
{
    const int blank = caption.indexOf(QLatin1Char(' '));
    return blank < 0 ? caption : caption.left(blank + 1);
}

QString HotKeyHolder(const QString& name, int tag, MemTable& items)
{
    if (!items.isActive())
        return {};
    const ControlsOff off(items);
    // The item's own tag is skipped, so keeping its current key is no conflict. The caption of the
    // first other item holding the name is returned, or an empty string when there is none.
    for (items.first(); !items.eof(); items.next())
        if (items.asInteger(kTag) != tag && ItemHasHotKey(items.asString(kHotKey), name))
            return items.asString(QStringLiteral("ITEM_CAPTION"));
    return {};
}

} // namespace gui
