// The per-user look row of QRP_GUI_UZYTKOWNIK: its defaults, creating and completing a row, and
// the codes stored in it.
#pragma once
#include "GUI/widgets/ImageListBox.h"
#include <QString>
#include <QVariant>
#include <vector>

class QFont;
namespace platform {
class MemTable;
}

namespace gui {

// One column of the look row with the default filled in (a null default: the column stays null).
struct LookDefault {
    const char* column;
    QVariant value;
};
// A look row is edited in place: EditLookRow edits the current row (adding one to an empty table),
// PostLookRow posts it and leaves it in edit mode, as the settings editor expects it.
void EditLookRow(platform::MemTable& look);
void PostLookRow(platform::MemTable& look);

// Every column of the look row in table order, with its default.
const std::vector<LookDefault>& LookRowDefaults();

// The user's look row, read from the database into a table with the columns of QRP_GUI_UZYTKOWNIK;
// a user without a row gets a default row in memory. Nulls are filled with the defaults.
void LoadLookRow(int userKey, platform::MemTable& look);
// Section-button defaults into the current row (a row is added when the table is empty).
void SetAppMenuDefaults(int userKey, platform::MemTable& look);
// Choice-menu defaults into the current row.
void SetExpMenuDefaults(platform::MemTable& look);
void NewGUISettingsRow(int userKey, platform::MemTable& look);
// Gives every null column that has a default its default; KLUCZ := number of rows + 1.
void FillNullGUISettings(platform::MemTable& look);

// Alignment codes 0 none .. 6 custom; any other code gives the fallback.
ItemAlign AlignFromCode(int code, ItemAlign fallback);
QString AlignmentCodeName(int code);
// Navigator types 0 rectangular, 1 round, 2 rounded corners; another type keeps the fallback.
NavigatorShape NaviShapeFromType(int type, NavigatorShape fallback);
QString NaviTypeName(int type);
QString ExpMenuPositionName(int position);
// Font style codes 0 "Normalna" .. 3 "Pochylona pogrubiona"; empty for any other code.
QString FontStyleName(int code);

// Font from look values: size 0 gives 8, an empty name "Century Gothic", the style code "0" or ""
// regular, "1" bold, "2" italic, "3" bold italic (another code keeps the style); the colour is a
// decimal colour number (red in the low byte). Values that cannot be read give size 8, black, regular.
void ApplyFontSettings(QFont& font, QColor& colour, const QVariant& name, const QVariant& size,
                       const QVariant& styleCode, const QVariant& colourNumber);
// A decimal colour number (0x00BBGGRR) as a colour, and back.
QColor ColorFromNumber(qint64 number);
qint64 NumberFromColor(const QColor& colour);

} // namespace gui
