/*
 * Keeps the item table, a static in-memory table, and fills it from the QRP_GUI_IMAGE registry in
 * the users database. LoadGUIItems first redefines the table's nine fields with no rows. In start
 * mode 2 it then seeds the registry with the built-in items, one upsert at a time, and finally
 * selects all registry rows into the table. Each upsert runs in its own transaction and logs and
 * rolls back on failure, while the select throws its database error to the caller.
 */
#include "GUI/GUIItems.h"
#include "defaults/GUIItemDefaults.h"
#include "GUI/Log.h"
#include "platform/Firebird.h"
#include "platform/Log.h"
#include "platform/MemTable.h"
#include "shell/QrSlave.h"
#include "shell/StartMode.h"
#include <QSqlError>
#include <QSqlQuery>

using platform::FieldType;
using platform::MemTable;

namespace gui {

MemTable& localActionTable()
{
    // Created on first use and shared by every caller.
    static MemTable table(QStringLiteral("localActionTable"));
    return table;
}

bool CreateGUIItemFields(MemTable& items)
{
    try {
        // The table is closed and its fields cleared first, so a table loaded earlier can be
        // redefined; it ends with no rows.
        items.close();
        items.clearFields();
        items.addField(QStringLiteral("ITEM_TAG"), FieldType::Integer);
        items.addField(QStringLiteral("ITEM_ACTION"), FieldType::WideString, 100);
        items.addField(QStringLiteral("ITEM_CAPTION"), FieldType::WideString, 100);
        items.addField(QStringLiteral("ITEM_HINT"), FieldType::WideString, 500);
        items.addField(QStringLiteral("ITEM_VISIBLE"), FieldType::SmallInt);
        items.addField(QStringLiteral("ITEM_HOT_KEY"), FieldType::WideString, 100);
        items.addField(QStringLiteral("ITEM_SECTION"), FieldType::WideString, 100);
        items.addField(QStringLiteral("ITEM_SECTION_ID"), FieldType::Integer);
        items.addField(QStringLiteral("SECTION_ID"), FieldType::Integer);
        items.createDataSet();
        items.emptyDataSet();
        return true;
    } catch (...) {
        platform::LogDropped(lcGUI, "item table not created");
        return false;
    }
}

void UpsertGUIItem(int tag, const QString& action, const QString& caption, const QString& hint, const QString& hotKey,
                   const QString& section, int itemSectionId, int sectionId)
{
    QSqlDatabase db = shell::UsersDatabase();
    shell::StartIBTransaction(db);
    try {
        QSqlQuery q = shell::CreateIBQuery(db);
        // Firebird's UPDATE OR INSERT ... MATCHING (ITEM_TAG) keeps one row per tag, so a seed
        // with an existing tag overwrites that row's columns. ITEM_VISIBLE is not in the column
        // list, so an updated row keeps its own value.
        if (!q.prepare(QStringLiteral(
                "UPDATE OR INSERT INTO QRP_GUI_IMAGE (ITEM_TAG, ITEM_ACTION, ITEM_CAPTION, ITEM_HINT, ITEM_HOT_KEY, "
                "ITEM_SECTION, ITEM_SECTION_ID, SECTION_ID) VALUES (:ITEM_TAG, :ITEM_ACTION, :ITEM_CAPTION, "
                ":ITEM_HINT, :ITEM_HOT_KEY, :ITEM_SECTION, :ITEM_SECTION_ID, :SECTION_ID) MATCHING (ITEM_TAG)")))
            throw platform::FbError::fromSqlError(q.lastError());
        q.bindValue(QStringLiteral(":ITEM_TAG"), tag);
        q.bindValue(QStringLiteral(":ITEM_ACTION"), action);
        q.bindValue(QStringLiteral(":ITEM_CAPTION"), caption);
        q.bindValue(QStringLiteral(":ITEM_HINT"), hint);
        q.bindValue(QStringLiteral(":ITEM_HOT_KEY"), hotKey);
        // The section is stored uppercased through a Latin-1 copy, so characters outside Latin-1
        // are not kept.
        q.bindValue(QStringLiteral(":ITEM_SECTION"), QString::fromLatin1(section.toLatin1().toUpper()));
        q.bindValue(QStringLiteral(":ITEM_SECTION_ID"), itemSectionId);
        q.bindValue(QStringLiteral(":SECTION_ID"), sectionId);
        if (!q.exec())
            throw platform::FbError::fromSqlError(q.lastError());
        shell::CommitIBTransaction(db);
    } catch (...) {
        platform::LogDropped(lcGUI, "saving a GUI item failed, rolled back");
        // Any failure, whether from prepare, exec or commit, ends in a rollback, and the function
        // returns normally.
        shell::RollbackIBTransaction(db);
    }
}

void SelectGUIItems(MemTable& items)
{
    QSqlQuery q = shell::CreateIBQuery(shell::UsersDatabase());
    // Forward-only, as the rows are read once, in order, into the table.
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral("select ITEM_TAG, ITEM_ACTION, ITEM_HINT, SECTION_ID, ITEM_VISIBLE,\n"
                               "ITEM_SECTION_ID, ITEM_HOT_KEY,ITEM_SECTION, ITEM_CAPTION\n"
                               "from QRP_GUI_IMAGE")))
        throw platform::FbError::fromSqlError(q.lastError());
    shell::LoadClientFromQuery(items, q);
}

void LoadGUIItems(MemTable& items)
{
    // If the fields cannot be defined, neither the seeding nor the select happens.
    if (!CreateGUIItemFields(items))
        return;
    // Each seed statement swallows its own failure, so the select always follows.
    if (shell::StartMode == 2)
        for (const defaults::GUIItemDefault& d : defaults::DefaultGUIItems())
            UpsertGUIItem(d.ITEM_TAG, QString::fromUtf8(d.ITEM_ACTION), QString::fromUtf8(d.ITEM_CAPTION),
                          QString::fromUtf8(d.ITEM_HINT), QString::fromUtf8(d.ITEM_HOT_KEY),
                          QString::fromUtf8(d.ITEM_SECTION), d.ITEM_SECTION_ID, d.SECTION_ID);
    SelectGUIItems(items);
}

void MarkAllItemsVisible(MemTable& items)
{
    // Controls stay detached while every row is edited. They are attached again on both the normal
    // and the exception path, and the exception is rethrown. The cursor ends past the last row.
    items.disableControls();
    try {
        for (items.first(); !items.eof(); items.next()) {
            items.edit();
            items.setValue(QStringLiteral("ITEM_VISIBLE"), 1);
            items.post();
        }
    } catch (...) {
        items.enableControls();
        throw;
    }
    items.enableControls();
}

} // namespace gui
