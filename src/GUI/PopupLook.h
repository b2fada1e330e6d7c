// The look of popup menus: the user's popup look row (QRP_POPUP_GUI) with its defaults, the layout
// of a popup's buttons, the window's border and size, captions broken into lines, the items and
// pictures of a popup, and the snapshot of what lies beneath a translucent popup.
#pragma once
#include "GUI/widgets/ImageListBox.h"
#include "platform/MemTableFields.h"
#include <QImage>
#include <QString>
#include <QVariant>
#include <memory>
#include <vector>

class QFont;
class QSqlQuery;
class QWidget;
namespace platform {
class MemTable;
}

namespace gui {

class TextMeasurer;

// One column of the popup look row with the value of a new row.
struct PopupLookDefault {
    const char* column;
    platform::FieldType type;
    int size;
    QVariant value; // null: set apart (KLUCZ, UZYTKOWNIK)
};
// Every column of QRP_POPUP_GUI in table order.
const std::vector<PopupLookDefault>& PopupLookDefaults();

// The columns of QRP_POPUP_GUI, no rows.
void CreatePopupSettingsFields(platform::MemTable& look);
// The columns and the user's row (none when the user has no row yet). Read errors reach the caller.
void LoadPopupSettings(int userKey, platform::MemTable& look);
// Every column of the current row (a row is added to an empty table) takes its default; KLUCZ is
// the row count + 1. The table is left in edit mode.
void SetDefaultPopupSettings(platform::MemTable& look, int userKey);
// Empty columns of the current row take their defaults in memory; the table is left in edit mode.
void FillMissingPopupSettings(platform::MemTable& look);
// An empty table gets the current user's default row, saved at once.
void EnsurePopupSettingsRow(platform::MemTable& look);
// Writes the current row matching UZYTKOWNIK, without KLUCZ; a failure is rolled back unreported.
void SavePopupSettings(const platform::MemTable& look);
int PopupColumns(const platform::MemTable& look);
bool PopupShowOnlyOne(const platform::MemTable& look);
bool PopupShowTransparent(const platform::MemTable& look);

// Layout number of a POPUP_BUTTON_TEXT_ALIGN code: 0 -> 1 (caption above the picture), 1 -> 2 (below),
// 3 -> 3 (left of it), 4 -> 4 (right of it); any other code -> 2.
int PopupLayoutOfAlign(int code);
// Button geometry of a layout for buttons of height x width, with the caption area height and the
// width of one blank of the caption font.
ItemAppearance PopupButtonAppearance(int layout, bool captionsVisible, int height, int width, int captionHeight,
                                     int blankWidth);
void ApplyPopupButtonLayout(TImageListBox* list, const QFont& font, int layout, bool captionsVisible, int height,
                            int width);
// Font, button layout and spacing of a popup list from the look row.
void ApplyPopupSettings(TImageListBox* list, const platform::MemTable& look);
// The window's border (colour and width) and its title strip, when it has one.
void ApplyPopupBorder(QWidget* window, QWidget* titleStrip, const platform::MemTable& look);
// Window size for the list inside a border, plus the extra height (a title strip).
QSize PopupFormSize(const TImageListBox* list, int border, int extra);
void SetPopupFormSize(QWidget* window, TImageListBox* list, int extra);
// The list shows a picture of what lies beneath it on the screen.
void SetPopupTransparent(TImageListBox* list);
// What lies beneath a screen area: the screen itself while the window above it is not shown (when
// the platform can read the screen), with the program's own windows painted over it; parts of
// neither have the fill colour.
QImage GrabBeneath(const QRect& area, const QWidget* above, const QColor& fill);

// A caption broken into as many lines as the text height holds, each as "<p>" line "</p>".
QString WrapPopupCaption(const TextMeasurer& m, int textWidth, int textHeight, const QString& caption);
// Adds the shown rows (ITEM_USER 1) to the list in ITEM_ORDER: separators for "acSeparator",
// buttons with tag, caption, hint and picture for the others.
void LoadPopupItems(TImageListBox* list, platform::MemTable& rows);

// Pictures of popup items: APP_IMAGE rows named by the shared rows' ITEM_IMAGE_ID.
class TPopupImages {
public:
    TPopupImages();
    ~TPopupImages();
    // The item's picture; a null picture when there is none or it cannot be read.
    QImage picture(const QString& parentForm, const QString& actionName);

private:
    std::unique_ptr<QSqlQuery> m_query;
};
QImage LoadPopupImage(const QString& parentForm, const QString& control, const QString& actionName);

} // namespace gui
