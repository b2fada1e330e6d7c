// The ten sections of the ribbon: codes, names, tab captions and the names of their pages and boxes.
#pragma once
#include <QString>

namespace gui {

class TSmoothTabPager;

constexpr int kSectionCount = 10;
// Sections 1..9 are tabs of the main section pager; section 10 belongs to the user panel.
constexpr int kPrivateSection = 10;

// Section name (APPREPORT ... APPPRIVATE) of a code 1..10; empty for any other code.
QString SectionNameOfCode(int code);
// Tab caption (" RAPORT " ...) of a code 1..10; empty for any other code.
QString SectionCaptionOfCode(int code);
// Code of the first section whose page-name word the upper-cased page or box name contains; 0 for none.
int SectionCodeOfName(const QString& name);
// Code of a section name, compared upper-cased; 0 for none.
int SectionCodeOfSectionName(const QString& sectionName);
// Page name of a caption: "TAB_" + the caption with blanks replaced by "_"; its box is "APP" + that.
QString SectionPageName(const QString& caption);
QString SectionBoxName(const QString& caption);
// The main section pager for codes 1..9, none otherwise.
TSmoothTabPager* SectionPagerOfCode(int code);

} // namespace gui
