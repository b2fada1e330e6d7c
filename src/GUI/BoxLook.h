// The look of image list boxes from the user's look row, by the box's element kind.
#pragma once
#include <QColor>
#include "GUI/ElementKinds.h"

namespace platform {
class MemTable;
}

namespace gui {

class TImageListBox;
class TSmoothTabPage;

// Font, bars, button metrics, texts and placement of a box from the look row; an item whose tag
// has no row is hidden.
void ApplyGUISettingsToBox(TImageListBox* box, TItemGraphicElementType kind, platform::MemTable& items,
                           platform::MemTable& look);
// The same with the current user's look row read from the database.
void ApplyGUISettingsToBox(TImageListBox* box, TItemGraphicElementType kind, platform::MemTable& items);
// Header and footer bars of a box from the look row's columns of the kind.
void ApplyHeaderSettings(const platform::MemTable& look, TItemGraphicElementType kind, TImageListBox* box);
void ApplyFooterSettings(const platform::MemTable& look, TItemGraphicElementType kind, TImageListBox* box);
// Fixed styles: a section page and a box created for a section, popup or dialog.
void StyleSectionTabPage(TSmoothTabPage* page);
// The colour of a section page (and of its tab when selected).
QColor SectionPageColour();
void StyleDefaultPopupList(TImageListBox* box);

} // namespace gui
