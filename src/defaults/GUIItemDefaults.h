// The built-in GUI items written to the item registry by the seeding start mode.
#pragma once
#include <span>

namespace defaults {

struct GUIItemDefault {
    int ITEM_TAG;
    const char* ITEM_ACTION;
    const char* ITEM_CAPTION; // UTF-8
    const char* ITEM_HINT;    // UTF-8
    const char* ITEM_HOT_KEY; // empty: none
    const char* ITEM_SECTION; // empty: in no default section
    int SECTION_ID;
    int ITEM_SECTION_ID;
};

// The 77 items in seeding order.
std::span<const GUIItemDefault> DefaultGUIItems();

} // namespace defaults
