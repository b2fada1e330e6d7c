// The ribbon's section pages and the per-user layout store QRP_GUI_MENU.
#pragma once
#include <QList>
#include <QString>

class QWidget;
namespace platform {
class MemTable;
}

namespace gui {

class TSmoothTabPager;

// Replaces the main section pager by a new one in the panel, holding one captionless page.
TSmoothTabPager* CreateMainSectionPager(QWidget* panel);
// The temporary table of a section's buttons: ITEM_TAG, ITEM_SECTION_ID.
void CreateSectionButtonTable(platform::MemTable& table);
// Adds a section page with its box after the active page; buttons from the table in
// ITEM_SECTION_ID order (none: an empty box). False when anything failed.
bool CreateSectionTab(TSmoothTabPager* pager, const QString& caption, platform::MemTable* table);
// Builds the main section pager for the user from the layout rows, or from the items' default
// sections (written as the user's rows) when the user has none. Never raises.
void BuildGUISections(QWidget* panel, int userKey, platform::MemTable& items);
// Writes one default layout row in its own transaction; errors are rolled back silently.
void UpsertDefaultLayoutRow(int userKey, int sectionCode, int tag, int itemSectionId);
// Whether a layout button is shown: the item exists and is visible, or the user's look row allows
// buttons that are not accessible.
bool IsButtonVisible(int userKey, int tag, platform::MemTable& items);
// Replaces the user's layout rows by the buttons of the pagers. Errors are rolled back silently.
void SaveGUIMenu(const QList<TSmoothTabPager*>& pagers, int userKey);
// Deletes the user's layout rows; false (rolled back) on error.
bool DeleteUserGUIMenu(int userKey);

} // namespace gui
