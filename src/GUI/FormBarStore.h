// Button rows of the windows' option and footer bars: the shared rows (QRP_FORM_MAIN_ACTION)
// with their built-in defaults, the user's copy (QRP_FORM_MAIN_ACTION_UZYTKOWNIK) loaded into the
// window's LocalActionTable, and the per-user looks of the two bars (QRP_FORM_GUI_UZYTKOWNIK,
// QRP_FORM_BTN_UZYTKOWNIK).
#pragma once
#include <QString>

class QObject;
class QWidget;
namespace platform {
class MemTable;
}
namespace defaults {
struct FormActionDefaultItem;
}

namespace gui {

// Defines the empty button table (ITEM_TAG, ITEM_TYPE, FORM_NAME, CONTROL, ITEM_ACTION, ITEM_CAPTION,
// ITEM_HINT, ITEM_VISIBLE, ITEM_HOT_KEY, ITEM_ID, ITEM_IMAGE_ID); false when that fails.
bool CreateFormActionTable(platform::MemTable& table);
// The name under which the window's rows are kept: "QRGUISETTINGSFORM" for every window whose
// upper-cased name contains it, else the upper-cased name.
QString FormActionFormName(const QObject* form);
// Whether the object's class, or one it derives from, has that name (namespace ignored).
bool IsFormOfClass(const QObject* form, const char* className);

// Writes the window's shared rows and the user's copy as needed and loads the user's rows into the
// table. The shared rows get the built-in defaults in start mode 2 and for a user without rows (the
// report wizard, data-source wizard and alias editor only from windows of the classes
// TfrmRepKreator, TfrmDataSet and TfrmAliasCreate); a window the defaults do not know takes the
// shared rows at every call. Read errors reach the caller; writes fail silently.
void RegisterFormActions(QWidget* form, platform::MemTable& table, int userKey);
// Writes one default into the shared rows in its own transaction; a failure is rolled back silently.
void InsertFormActionDefault(const defaults::FormActionDefaultItem& item);
// The user's rows of the window that have a shared row, in ITEM_ID order, with the shared row's
// picture key; they replace the table. Returns their number.
int LoadUserFormActions(const QString& formName, platform::MemTable& table, int userKey);
// The window's shared rows in ITEM_ID order, all shown; they replace the table. Returns their number.
int LoadSchemaFormActions(const QObject* form, platform::MemTable& table);
// Writes every row as the user's row in one transaction; a failure is rolled back silently.
void SaveUserFormActions(platform::MemTable& table, int userKey);
// Adds the window's shared rows the table lacks (shown), then saves the table as the user's rows.
void CompleteUserFormActions(const QObject* form, platform::MemTable& table, int userKey);
// Footer rows (ITEM_TYPE 1) are shown (in memory).
void ShowFooterItems(platform::MemTable& table);
// Number of footer rows.
int CountFooterItems(const platform::MemTable& table);

// The current user's look row of the option bars (QRP_FORM_GUI_UZYTKOWNIK) or footer bars
// (QRP_FORM_BTN_UZYTKOWNIK), empty columns filled in memory; these tables are never written here.
void LoadFormBarLook(platform::MemTable& look);
void LoadFormBtnLook(platform::MemTable& look);
// The fill values of the two look rows (a row is added to an empty table).
void FillMissingFormBarSettings(platform::MemTable& look);
void FillMissingFormBtnSettings(platform::MemTable& look);
// Where the bars dock: MENU_FRM_POSITION (0 left, 1 right, 2 top, 3 bottom) and MENU_BTN_POSITION.
int FormBarMenuPosition(const platform::MemTable& look);
int FormBtnMenuPosition(const platform::MemTable& look);

} // namespace gui
