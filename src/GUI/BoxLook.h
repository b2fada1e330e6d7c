// The look of image list boxes. Until look rows are read per user, every box gets the default
// look: Arial 8, buttons 80 x 50 with captions below the picture, footer bar shown with hints.
#pragma once
#include "GUI/ElementKinds.h"

namespace platform { class MemTable; }

namespace gui {

class TImageListBox;

// Button metrics and texts of a box by its kind; an item whose tag has no row is hidden.
void ApplyGUISettingsToBox(TImageListBox* box, TItemGraphicElementType kind, platform::MemTable& items);
// The fixed look of a box created for a section.
void StyleDefaultPopupList(TImageListBox* box);

} // namespace gui
