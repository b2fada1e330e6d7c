// The GUI item registry: QRP_GUI_IMAGE in the users database and its in-memory copy, the item table.
#pragma once
#include <QString>

namespace platform {
class MemTable;
}

namespace gui {

// The item table every part of the GUI reads (tag, action name, caption, hint, hot key, section).
platform::MemTable& localActionTable();

// Builds the item table and fills it from the registry; in start mode 2 the built-in items are
// written to the registry first. Errors of the loading select reach the caller.
void LoadGUIItems(platform::MemTable& items);
// Defines the nine item fields and creates the empty table; false when that fails.
bool CreateGUIItemFields(platform::MemTable& items);
// Writes one item into QRP_GUI_IMAGE, matching on its tag; a failure is rolled back silently.
void UpsertGUIItem(int tag, const QString& action, const QString& caption, const QString& hint, const QString& hotKey,
                   const QString& section, int itemSectionId, int sectionId);
// Replaces structure and rows of the item table by all rows of QRP_GUI_IMAGE.
void SelectGUIItems(platform::MemTable& items);
// ITEM_VISIBLE := 1 on every row (in memory only).
void MarkAllItemsVisible(platform::MemTable& items);

} // namespace gui
