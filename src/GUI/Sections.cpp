/*
 * Maps section codes 1..10 to their names and tab captions through one table indexed by code minus
 * 1, and derives page and box names from a caption. Lookups by name go through the codes in order
 * and give the first match, or 0 when none matches.
 */
#include "GUI/Sections.h"
#include "GUI/GUIHost.h"

namespace gui {

namespace {
struct Section {
    const char* name;
    const char* caption; // UTF-8
};
const Section kSections[kSectionCount] = {
    {"APPREPORT", " RAPORT "},       {"APPINSERT", " WSTAWIANIE "},
    {"APPBUTTON", " PRZYCISK "},     {"APPEDIT", " EDYCJA "},
    {"APPPAGE", " UKŁAD STRONY "},   {"APPVIEW", " WIDOK "},
    {"APPSETTINGS", " USTAWIENIA "}, {"APPDATASET", " KONTENER DANYCH "},
    {"APPHELP", " POMOC "},          {"APPPRIVATE", " MENU UŻYTKOWNIKA "},
};
bool validCode(int code)
{
    return code >= 1 && code <= kSectionCount;
}
} // namespace

QString SectionNameOfCode(int code)
{
    return validCode(code) ? QString::fromLatin1(kSections[code - 1].name) : QString();
}

QString SectionCaptionOfCode(int code)
{
    return validCode(code) ? QString::fromUtf8(kSections[code - 1].caption) : QString();
}

QString SectionPageName(const QString& caption)
{
    // The caption is copied before replace, which works in place. For example " RAPORT " gives
    // "TAB__RAPORT_", and its box is "APPTAB__RAPORT_".
    return QStringLiteral("TAB_") + QString(caption).replace(QLatin1Char(' '), QLatin1Char('_'));
}

QString SectionBoxName(const QString& caption)
{
    return QStringLiteral("APP") + SectionPageName(caption);
}

int SectionCodeOfName(const QString& name)
{
    const QString upper = name.toUpper();
    // This is a substring test on the upper-cased name, so both a page name and its box name
    // match. When two words fit, the lower code wins.
    for (int code = 1; code <= kSectionCount; ++code)
        if (upper.contains(SectionPageName(SectionCaptionOfCode(code))))
            return code;
    return 0;
}

int SectionCodeOfSectionName(const QString& sectionName)
{
    const QString upper = sectionName.toUpper();
    for (int code = 1; code <= kSectionCount; ++code)
        if (upper == SectionNameOfCode(code))
            return code;
    return 0;
}

TSmoothTabPager* SectionPagerOfCode(int code)
{
    // Code 10 is outside this range and gives nullptr: its page lives in the user panel, not the
    // main pager.
    return code >= 1 && code < kPrivateSection ? MainSectionPager() : nullptr;
}

} // namespace gui
