// Lookups of the item table by tag.
#pragma once
#include <QString>

namespace platform {
class MemTable;
}

namespace gui {

class TImageListBox;

// Caption, hint (with " [hot key]" when the item has one) and visibility of the item with the tag;
// false when no row has it.
bool GetItemTexts(QString& caption, QString& hint, bool& visible, int tag, platform::MemTable& items);
// ITEM_ACTION of the row with the tag; name stays unchanged when there is none. A found row also
// places the box's footer caption.
void GetItemActionName(platform::MemTable& items, int tag, TImageListBox* box, QString& name);
// Tag of the box's selected item; 0 when none is selected; -1 when it cannot be read.
int GetSelectedItemTag(const TImageListBox* box);

} // namespace gui
