// Geometry of the buttons of a box and the placement of the box from the look row.
#pragma once
#include "GUI/ElementKinds.h"
#include "GUI/widgets/ImageListBox.h"

namespace platform {
class MemTable;
}

namespace gui {

class TextMeasurer;

// Button metrics of a box: b height, w width, t caption width, c caption area height.
struct ButtonMetrics {
    int height = 0;
    int width = 0;
    int captionWidth = 0;
    int captionHeight = 0;
    bool operator==(const ButtonMetrics&) const = default;
};

// Item appearance for the metrics and the caption alignment code; blankWidth is the width of
// one blank in the caption font.
ItemAppearance ButtonAppearance(const ButtonMetrics& metrics, int captionAlignCode, bool captionVisible,
                                int blankWidth);
// Lays out the box's buttons and gives each item its fitted caption, hint and enabled state.
void ApplyButtonAppearance(TImageListBox* box, platform::MemTable& items, const ButtonMetrics& metrics,
                           const QFont& font, int captionAlignCode, bool captionVisible, const TextMeasurer& m);
// Height of a box of one row of its buttons with its bars.
int BoxHeightForOneRow(const TImageListBox* box);
// Sizes the box (and the panel of a form bar) for its kind; a section box also sizes the main
// section pager around it. A form bar on a panel docks the panel by the look row's position; the
// footer bar is as wide as the footer rows of its window's LocalActionTable (its own buttons when the
// window has none).
void ApplyBoxPlacement(TImageListBox* box, TItemGraphicElementType kind, const platform::MemTable& look);
// The main section pager's height from the section box it shows.
void FitMainPagerToBox(TImageListBox* box);

} // namespace gui
