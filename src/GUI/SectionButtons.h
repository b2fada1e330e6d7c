// Button operations on the active section of a pager. Each returns false and changes nothing
// when the pager has no active section box.
#pragma once
#include <QString>

namespace gui {

class TImageListBox;
class TSmoothTabPager;
struct ImageListItem;

// The box named "APP" + the active page's name among the pager's components; none when absent.
TImageListBox* ActiveSectionListBox(TSmoothTabPager* pager);
bool DeleteSelectedSectionButton(TSmoothTabPager* pager);
// Inserts (appends) a copy of the item's tag, hint and caption unless the box has the tag already.
bool AddButtonToSectionAt(TSmoothTabPager* pager, int index, const ImageListItem& item);
bool AppendButtonToSection(TSmoothTabPager* pager, const ImageListItem& item);
bool BoxHasTag(const ImageListItem& item, const TImageListBox* box);
bool MoveSectionButtonLeft(TSmoothTabPager* pager);
bool MoveSectionButtonRight(TSmoothTabPager* pager);
bool ClearActiveSection(TSmoothTabPager* pager);
// Appends the standard buttons of the active section from the registry.
bool RestoreSectionButtons(TSmoothTabPager* pager);
// The item's picture from QRP_GUI_IMAGE by its tag; none when there is no row. Database errors reach the caller.
void LoadButtonImage(ImageListItem& item);
// Whether some page's caption equals the caption, compared upper-cased.
bool SectionTabExists(const TSmoothTabPager* pager, const QString& caption);

} // namespace gui
