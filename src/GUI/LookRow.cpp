/*
 * Builds and completes each user's look row of QRP_GUI_UZYTKOWNIK and turns its stored codes into
 * enums, captions and fonts. LookRowDefaults holds every column with its default in table order.
 * setDefaults copies a named span of those defaults into the current row, which is how
 * SetAppMenuDefaults and SetExpMenuDefaults fill their halves of a new row. LoadLookRow reads the
 * user's row, builds one when none comes back, then fills the remaining nulls. Every writer goes
 * through EditLookRow and PostLookRow, so the row is left in edit mode after each change.
 */
#include "GUI/LookRow.h"
#include "platform/MemTable.h"
#include "shell/QrSlave.h"
#include <QColor>
#include <QFont>
#include <algorithm>

using platform::MemTable;

namespace gui {

namespace {
// A null default: setDefaults and FillNullGUISettings skip any column that carries it, so that
// column stays as it is.
const QVariant kNone;

// Makes a string default a QString value, so a default such as "0" is stored as text and not as a
// number.
QVariant text(const char* value)
{
    return QString::fromLatin1(value);
}

// Columns [first, last] of the defaults, in table order.
std::pair<size_t, size_t> span(const char* first, const char* last)
{
    const auto& d = LookRowDefaults();
    // A name that is not among the defaults gives d.size(). The bound i < d.size() in setDefaults
    // then ends the loop, and a missing first name copies nothing. Example:
    // ITEM_APP_MENU_FONT_SIZE..IMAGE_APP_MENU_ALING is positions 2..22.
    auto at = [&](const char* name) {
        return size_t(
            std::find_if(d.begin(), d.end(), [&](const LookDefault& x) { return qstrcmp(x.column, name) == 0; })
            - d.begin());
    };
    return {at(first), at(last)};
}

// Writes into the current row, which must already be in edit or insert state. Null defaults such
// as ITEM_APP_BUTTON_TEXT_POSITION leave their column untouched.
void setDefaults(MemTable& look, const char* first, const char* last)
{
    const auto& d = LookRowDefaults();
    const auto [from, to] = span(first, last);
    for (size_t i = from; i <= to && i < d.size(); ++i)
        if (!d[i].value.isNull())
            look.setValue(QString::fromLatin1(d[i].column), d[i].value);
}

} // namespace

void EditLookRow(MemTable& look)
{
    // An empty table gets a new row and a browsing row is put into edit. A row already being
    // edited or inserted is left alone, so a repeated call changes nothing.
    if (look.isEmpty())
        look.append();
    else if (look.state() == MemTable::State::Browse)
        look.edit();
}

void PostLookRow(MemTable& look)
{
    // Because the row is put back into edit right after the post, the next EditLookRow finds it
    // out of Browse and does nothing.
    look.post();
    look.edit();
}

const std::vector<LookDefault>& LookRowDefaults()
{
    // Built on the first call. Positions matter: span finds the app-menu block at 2..22 and the
    // choice-menu block at 23..42, so a column inserted inside a block joins that block's
    // defaults.
    static const std::vector<LookDefault> defaults = {
        {"KLUCZ", kNone},
        {"UZYTKOWNIK", kNone},
        {"ITEM_APP_MENU_FONT_SIZE", 8},
        {"ITEM_APP_MENU_FONT_COLOR", text("0")},
        {"ITEM_APP_MENU_FONT_STYLE", text("0")},
        {"ITEM_APP_MENU_FONT_NAME", text("Arial")},
        {"ITEM_APP_MENU_BUTTON_TEXT_WIDTH", 50},
        {"ITEM_APP_BUTTON_TEXT_POSITION", kNone},
        {"ITEM_APP_BUTTON_TEXT_VISIBLE", 1},
        {"ITEM_APP_BUTTON_TEXT_ALING", 2},
        {"ITEM_APP_MENU_BUTTON_HEIGTH", 50},
        {"ITEM_APP_MENU_BUTTON_WIDTH", 80},
        {"APP_MENU_HEADER_VISIBLE", 0},
        {"APP_MENU_HEADER_HEIGTH", 25},
        {"APP_MENU_HEADER_BOTTON_HEIGTH", 20},
        {"APP_MENU_HEADER_NAVI_TYPE", kNone},
        {"APP_MENU_FOOTER_VISIBLE", 1},
        {"APP_MENU_FOOTER_HEIGTH", 25},
        {"APP_MENU_FOOTER_BOTTON_HEIGTH", 20},
        {"APP_MENU_FOOTER_NAVI_TYPE", 1},
        {"APP_MENU_START_PAGE", 0},
        {"APP_MENU_POSITION", 0},
        {"IMAGE_APP_MENU_ALING", 1},
        {"ITEM_EXP_MENU_FONT_SIZE", 8},
        {"ITEM_EXP_MENU_FONT_COLOR", text("0")},
        {"ITEM_EXP_MENU_FONT_STYLE", text("0")},
        {"ITEM_EXP_MENU_FONT_NAME", text("Veranda")},
        {"ITEM_EXP_BUTTON_TEXT_POSITION", 0},
        {"ITEM_EXP_MENU_BUTTON_TEXT_WIDTH", 100},
        {"ITEM_EXP_BUTTON_TEXT_VISIBLE", 1},
        {"ITEM_EXP_BUTTON_TEXT_ALING", 2},
        {"IMAGE_EXP_ALING", 1},
        {"ITEM_EXP_MENU_BUTTON_HEIGTH", 80},
        {"ITEM_EXP_MENU_BUTTON_WIDTH", 95},
        {"EXP_MENU_HEADER_VISIBLE", 0},
        {"EXP_MENU_HEADER_HEIGTH", 25},
        {"EXP_MENU_HEADER_BOTTON_HEIGTH", 20},
        {"EXP_MENU_HEADER_NAVI_TYPE", 1},
        {"EXP_MENU_POSITION", 0},
        {"EXP_MENU_FOOTER_VISIBLE", 0},
        {"EXP_MENU_FOOTER_HEIGTH", 25},
        {"EXP_MENU_FOOTER_BOTTON_HEIGTH", 20},
        {"EXP_MENU_FOOTER_NAVI_TYPE", 1},
        {"PRIV_MENU_LEFT", 150},
        {"PRIV_MENU_TOP", 350},
        {"PRIV_MENU_HEIGTH", 100},
        {"PRIV_MENU_WIDTH", 200},
        {"PRIV_MENU_WINDOWS_STATE", 0},
        {"PRIV_MENU_VISIBLE_ON_START", 1},
        {"PRIV_MENU_DOCK_ON_START", kNone},
        {"BUTTON_STATE_IS_NOT_ACCESS", 1},
        {"SECTION_HIDE_IS_EMPTY", kNone},
        {"HIDE_APP_MENU_ON_START", kNone},
        {"APP_BACKGROUND_IMAGE", kNone},
        {"HIDE_EXP_IMAGE_ON_START", kNone},
    };
    return defaults;
}

void LoadLookRow(int userKey, MemTable& look)
{
    // The columns are copied before loading, so an empty result still has the fields that
    // NewGUISettingsRow and FillNullGUISettings set.
    shell::CopyFieldDefs(shell::TIBTable{QStringLiteral("QRP_GUI_UZYTKOWNIK"), QStringLiteral("UZYTKOWNIK")}, look);
    shell::LoadByKey(look, QStringLiteral("QRP_GUI_UZYTKOWNIK"), QStringLiteral("UZYTKOWNIK"), shell::UsersDatabase(),
                     true, QString::number(userKey));
    look.first();
    // A user without a row gets one built in memory. Either way the nulls are then filled, which
    // also covers the PRIV_* and flag columns that both default spans leave out.
    if (look.isEmpty())
        NewGUISettingsRow(userKey, look);
    FillNullGUISettings(look);
}

void SetAppMenuDefaults(int userKey, MemTable& look)
{
    EditLookRow(look);
    // KLUCZ is taken from the table's record count, not from the database.
    look.setValue(QStringLiteral("KLUCZ"), look.recordCount() + 1);
    look.setValue(QStringLiteral("UZYTKOWNIK"), userKey);
    // Positions 2..22 hold the ITEM_APP_*, APP_MENU_* and IMAGE_APP_MENU_ALING defaults; KLUCZ and
    // UZYTKOWNIK are set just above instead.
    setDefaults(look, "ITEM_APP_MENU_FONT_SIZE", "IMAGE_APP_MENU_ALING");
    PostLookRow(look);
}

void SetExpMenuDefaults(MemTable& look)
{
    EditLookRow(look);
    // Positions 23..42. BUTTON_STATE_IS_NOT_ACCESS sits at position 50, outside this span, so it
    // is assigned separately.
    setDefaults(look, "ITEM_EXP_MENU_FONT_SIZE", "EXP_MENU_FOOTER_NAVI_TYPE");
    look.setValue(QStringLiteral("BUTTON_STATE_IS_NOT_ACCESS"), 1);
    PostLookRow(look);
}

void NewGUISettingsRow(int userKey, MemTable& look)
{
    // The app-menu step must run first, because it adds the row to an empty table and sets KLUCZ
    // and UZYTKOWNIK. The choice-menu step then edits that same row, which PostLookRow left in
    // edit mode.
    SetAppMenuDefaults(userKey, look);
    SetExpMenuDefaults(look);
}

void FillNullGUISettings(MemTable& look)
{
    EditLookRow(look);
    // KLUCZ is rewritten on every call, whatever it held before.
    look.setValue(QStringLiteral("KLUCZ"), look.recordCount() + 1);
    for (const LookDefault& d : LookRowDefaults()) {
        const QString column = QString::fromLatin1(d.column);
        // hasField skips defaults for columns the table lacks, and values already present in the
        // row are never overwritten.
        if (!d.value.isNull() && look.hasField(column) && look.isNull(column))
            look.setValue(column, d.value);
    }
    PostLookRow(look);
}

ItemAlign AlignFromCode(int code, ItemAlign fallback)
{
    // The cast relies on ItemAlign's values matching the stored codes 0..6; e.g. 7 or -1 gives the
    // fallback.
    return code >= 0 && code <= 6 ? ItemAlign(code) : fallback;
}

QString AlignmentCodeName(int code)
{
    switch (code) {
    case 1: return QStringLiteral("Do górnej krawędzi");
    case 2: return QStringLiteral("Do dolnej krawędzi");
    case 3: return QStringLiteral("Do lewej krawędzi");
    case 4: return QStringLiteral("Do prawej krawędzi");
    case 5: return QStringLiteral("Centralnie na przycisku");
    // Codes 0 and 6 share the default-position caption; any unknown code gives an empty string.
    case 0:
    case 6: return QStringLiteral("Pozycja domyślna");
    default: return {};
    }
}

NavigatorShape NaviShapeFromType(int type, NavigatorShape fallback)
{
    // The cast relies on the enum matching codes 0..2; e.g. type 3 gives the fallback.
    return type >= 0 && type <= 2 ? NavigatorShape(type) : fallback;
}

QString NaviTypeName(int type)
{
    switch (type) {
    case 0: return QStringLiteral("Prostokątne przyciski");
    case 1: return QStringLiteral("Okrągłe przyciski");
    case 2: return QStringLiteral("Zaokrąglone przyciski");
    default: return {};
    }
}

QString ExpMenuPositionName(int position)
{
    switch (position) {
    case 0: return QStringLiteral("GUI MENU - domyślnie");
    case 1: return QStringLiteral("Do lewej krawędzi ekranu");
    case 2: return QStringLiteral("Do prawej krawędzi ekranu");
    case 3: return QStringLiteral("Do górnej krawędzi ekranu");
    case 4: return QStringLiteral("Do dolnej krawędzi ekranu");
    default: return {};
    }
}

QString FontStyleName(int code)
{
    switch (code) {
    case 0: return QStringLiteral("Normalna");
    case 1: return QStringLiteral("Normalna pogrubiona");
    case 2: return QStringLiteral("Pochylona");
    case 3: return QStringLiteral("Pochylona pogrubiona");
    default: return {};
    }
}

qint64 NumberFromColor(const QColor& colour)
{
    // Red goes in bits 0-7, green in 8-15 and blue in 16-23, and alpha is dropped. Example:
    // RGB(255, 128, 0) gives 255 + 128·256 = 33023.
    return qint64(colour.red()) | (qint64(colour.green()) << 8) | (qint64(colour.blue()) << 16);
}

QColor ColorFromNumber(qint64 number)
{
    // Bits above 23 are masked away, so 33023 gives back RGB(255, 128, 0).
    return QColor(int(number & 0xFF), int((number >> 8) & 0xFF), int((number >> 16) & 0xFF));
}

void ApplyFontSettings(QFont& font, QColor& colour, const QVariant& name, const QVariant& size,
                       const QVariant& styleCode, const QVariant& colourNumber)
{
    bool sizeOk = true;
    bool colourOk = true;
    // A null size or colour counts as 0 and as readable. Only a value that fails to convert clears
    // its ok flag.
    const int points = size.isNull() ? 0 : size.toInt(&sizeOk);
    // Read through a trimmed string, so a colour stored as text, such as " 255 ", still parses.
    const qint64 number = colourNumber.isNull() ? 0 : colourNumber.toString().trimmed().toLongLong(&colourOk);
    // After an unreadable value the font family is left as it was; only size, colour and style are
    // reset.
    if (!sizeOk || !colourOk) {
        font.setPointSize(8);
        colour = Qt::black;
        font.setBold(false);
        font.setItalic(false);
        return;
    }
    // A size of 0 or below becomes 8 points.
    font.setPointSize(points > 0 ? points : 8);
    colour = ColorFromNumber(number);
    const QString family = name.toString();
    font.setFamily(family.isEmpty() ? QStringLiteral("Century Gothic") : family);
    const QString style = styleCode.toString().trimmed();
    if (style.isEmpty() || style == QLatin1String("0")) {
        font.setBold(false);
        font.setItalic(false);
    } else if (style == QLatin1String("1") || style == QLatin1String("2") || style == QLatin1String("3")) {
        // Bold unless the code is 2, italic unless it is 1: so 1 is bold, 2 italic and 3 both. A
        // code outside 0..3 passes both branches and keeps the font's current style.
        font.setBold(style != QLatin1String("2"));
        font.setItalic(style != QLatin1String("1"));
    }
}

} // namespace gui
