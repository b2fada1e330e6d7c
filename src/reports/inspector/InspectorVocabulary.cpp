/*
 * Holds fixed look-up tables for the property inspector and answers queries against them. It
 * covers property labels, words for enumeration values, the enumeration types that get words,
 * colour names and paper names, plus a number formatter that follows the locale. Name look-ups go
 * through IndexOf, a linear case-insensitive scan that returns the first matching entry, so a
 * name's index is its position in its table. The colour and paper look-ups match exact integers
 * instead. All text is stored as UTF-8 and converted on each call.
 */
#include "reports/inspector/InspectorVocabulary.h"
#include <QLocale>
#include <iterator>

namespace inspector {

namespace {

// One table entry: a Latin-1 key that incoming names are compared against, and the text shown for
// it.
struct NameText {
    const char* name;
    const char* text; // UTF-8
};

// clang-format off
const NameText kProperties[] = {
    {"Font", "Czcionka"},                 {"Frame", "Ramka"},
    {"Caption", "Tekst"},                 {"DataSet", "Kontener danych"},
    {"Color", "Kolor"},                   {"BandType", "Typ paska"},
    {"Page", "Strona"},                   {"Height", "Wysokość"},
    {"Width", "Szerokość"},               {"Left", "X"},
    {"Top", "Y"},                         {"Transparent", "Przeźroczysty"},
    {"Shape", "Rodzaj"},                  {"DataField", "Kolumna danych"},
    {"Data", "Rodzaj danych"},            {"Alignment", "Wyrównanie"},
    {"AutoSize", "Auto rozmiar"},         {"AutoStretch", "Auto czcionka"},
    {"Picture", "Obrazek"},               {"Stretch", "Skalowanie"},
    {"Center", "Centrowanie"},            {"ForceNewColumn", "Wymuś nową kolumne"},
    {"ForceNewPage", "Wymuś nową strone"}, {"Master", "Raport-Master"},
    {"LinkBand", "Pasek połączony"},      {"Units", "Jednostki"},
    {"Expression", "Wyrażenie"},          {"ResetAfterPrint", "Resetuj po wydruku"},
    {"Mask", "Maska"},                    {"FooterBand", "Stopka grupy"},
    {"WordWrap", "Łamanie tekstu"},       {"AlignToBottom", "Przyciągnij \"do dołu\""},
    {"HasChild", "Paski  \"dzieci\""},    {"Enabled", "Widoczny"},
    {"ChartProp", "Właściwości wykresu"}, {"SeriesProp", "Właściwości serii"},
    {"Items", "Tekst z pliku"},           {"Lines", "Linie tekstu"},
    {"LinkText", "Tekst linku"},          {"ShowOnDocs", "Pokaż"},
    {"Name", "Nazwa"},                    {"Hint", "Podpowiedź"},
    {"Cursor", "Cursor"},                 {"TabOrder", "Kolejność"},
    {"TargetDataSet", "Kontener danych"}, {"TargetField", "Docelowa kolumna"},
    {"OnBeforeInsert", "Formuła \"ON-BEFORE\""}, {"OnAfterInsert", "Formuła \"ON-AFTER\""},
    {"OnBeforeEdit", "Formuła \"ON-BEFORE\""},   {"OnAfterEdit", "Formuła \"ON-AFTER\""},
    {"OnBeforeDelete", "Formuła \"ON-BEFORE\""}, {"OnAfterDelete", "Formuła \"ON-AFTER\""},
    {"OnBeforePost", "Formuła \"ON-BEFORE\""},   {"OnAfterPost", "Formuła \"ON-AFTER\""},
    {"OnLinkToDataSet", "Kontener danych"}, {"Tag", "\"Fokus\"-kolejność"},
    {"TabStop", "Stop-\"fokus\""},        {"Anchors", "Skalowanie"},
};

// Value names from different enumerations share this one table. A key listed twice would only ever
// return its first entry; two keys with the same word, such as taLeftJustify and akLeft, are fine.
const NameText kValues[] = {
    {"True", "Tak"}, {"False", "Nie"},
    {"taLeftJustify", "Do lewej"}, {"taCenter", "Na środku"}, {"taRightJustify", "Do prawej"},
    {"rbTitle", "Tytuł"}, {"rbPageHeader", "Nagłówek strony"}, {"rbDetail", "Szczegóły nadrzędne"},
    {"rbPageFooter", "Stopka strony"}, {"rbSummary", "Podsumowanie"}, {"rbSubDetail", "Szczegóły podrzędne"},
    {"rbColumnHeader", "Nagłówek kolumny"}, {"rbGroupFooter", "Stopka grupy"}, {"rbGroupHeader", "Nagłówek grupy"},
    {"rbOverlay", "Pokrywający"}, {"rbChild", "Dziedziczony"},
    {"qrsTime", "Godzina"}, {"qrsDate", "Data"}, {"qrsDateTime", "Data i godzina"},
    {"qrsDetailCount", "Ilość szczegółów"}, {"qrsDetailNo", "Numer szczegółu"}, {"qrsPageNumber", "Numer strony"},
    {"qrsReportTitle", "Tytuł raportu"},
    {"qrsRectangle", "Kwadrat"}, {"qrsCircle", "Koło"}, {"qrsVertLine", "Linia pionowa"},
    {"qrsHorLine", "Linia pozioma"}, {"qrsTopAndBottom", "Dół i góra"}, {"qrsRightAndLeft", "Prawa i lewa"},
    {"MM", "Milimetry"}, {"Inches", "Cale"}, {"Pixels", "Piksele"}, {"Characters", "Wielkość znaku"},
    {"Native", "1/100 milimatra"},
    {"psSolid", "Ciągła"}, {"psDash", "Kreska"}, {"psDot", "Kropka"}, {"psDashDot", "Kreska-kropka"},
    {"psDashDotDot", "Kreska-kropka-kropka"}, {"psClear", "Czysta"}, {"psInsideFrame", "Wewnątrz ramki"},
    {"rbWild", "Swobodny"},
    {"akLeft", "Do lewej"}, {"akTop", "Do góry"}, {"akRight", "Do prawej"}, {"akBottom", "Do dołu"},
};

// GetPropertyText gives translated text only to enumerations whose type name is listed here;
// enumerations of any other type show empty text.
const char* const kNeededTypes[] = {
    "Boolean", "TQRBandType", "TQRShapeType", "TQRSysDataType", "TAlignment", "TQRUnit", "TPenStyle", "TAnchors",
    "TQRExpr",
};

struct ColorText {
    TColor color;
    const char* text;
};

// Looked up by exact integer with the first match winning. The three engine colour constants at
// the end all give the same word.
const ColorText kColors[] = {
    {0, "Czarny"}, {128, "Kasztanowy"}, {255, "Czerwony"}, {32768, "Zielony"}, {32896, "Oliwkowy"},
    {65280, "Limonowy"}, {65535, "Żółty"}, {8388608, "Granatowy"}, {8388736, "Purpurowy"},
    {8421376, "Zielonomodry"}, {8421504, "Szary"}, {12632256, "Srebrny"}, {15793151, "Kremowy"},
    {16711680, "Niebieski"}, {16711935, "Fuksja"}, {16776960, "Akwamaryna"}, {16777215, "Biały"},
    {QR::clDefault, "Automatyczny"}, {QR::clWindow, "Automatyczny"}, {QR::clWindowText, "Automatyczny"},
};

// PaperName takes position i as the name of paper size i, so inserting an entry shifts the name of
// every later size.
const char* const kPapers[] = {
    "Domyślna", "Letter", "LetterSmall", "Tabloid", "Ledger", "Legal", "Statement", "Executive", "A3", "A4",
    "A4Small", "A5", "B4", "B5", "Folio", "Quarto", "qr10X14", "qr11X17", "Note", "Env9", "Env10", "Env11",
    "Env12", "Env14", "CSheet", "DSheet", "ESheet",
};
// clang-format on

template <size_t N>
int IndexOf(const NameText (&table)[N], const QString& name)
{
    // A linear scan in which the first entry matching without regard to case wins; for example,
    // "caption" finds Caption at index 2.
    for (size_t i = 0; i < N; ++i)
        if (name.compare(QLatin1String(table[i].name), Qt::CaseInsensitive) == 0)
            return static_cast<int>(i);
    return -1;
}

} // namespace

int PropertyNameIndex(const QString& name)
{
    return IndexOf(kProperties, name);
}

QString PropertyLabel(const QString& name)
{
    const int i = PropertyNameIndex(name);
    // A negative index means the name is not in the table. The empty result is what lets callers
    // such as PropertyName fall back to the raw name.
    return i < 0 ? QString() : QString::fromUtf8(kProperties[i].text);
}

int EnumValueIndex(const QString& valueName)
{
    return IndexOf(kValues, valueName);
}

QString EnumValueWord(const QString& valueName)
{
    const int i = EnumValueIndex(valueName);
    // For example, psDash gives its word, while a key missing from the table is returned
    // unchanged, so lists built from it still show something.
    return i < 0 ? valueName : QString::fromUtf8(kValues[i].text);
}

bool IsNeededType(const QString& typeName)
{
    // Uses the same case-insensitive comparison as IndexOf, applied to a plain list of type names.
    for (const char* t : kNeededTypes)
        if (typeName.compare(QLatin1String(t), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

QString ColorName(TColor color)
{
    for (const ColorText& c : kColors)
        if (c.color == color)
            return QString::fromUtf8(c.text);
    return {};
}

QString PaperName(int paperSize)
{
    // The bound comes from the table's own size, so negative or too-large sizes never index past
    // it. For example, 9 gives A4, and 27 is already past the 27 entries.
    if (paperSize >= 0 && paperSize < static_cast<int>(std::size(kPapers)))
        return QString::fromUtf8(kPapers[paperSize]);
    // Outside the table, only the engine's custom size has a name.
    return paperSize == QR::Custom ? QStringLiteral("Custom") : QString();
}

QString FloatText(double value)
{
    // The 'g' format with 15 significant digits drops trailing zeros; for example, 2.5 gives "2.5"
    // and 1e20 gives "1e+20".
    QString text = QString::number(value, 'g', 15);
    // Only the point is swapped for the locale's and no group separators are added, so 1234.5
    // becomes "1234,5" under a comma locale.
    const QString point = QLocale().decimalPoint();
    if (point != QLatin1String("."))
        text.replace(QLatin1Char('.'), point);
    return text;
}

} // namespace inspector
