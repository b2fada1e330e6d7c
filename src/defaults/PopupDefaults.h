// The built-in popup items of the main window, written to the shared popup rows.
#pragma once
#include <span>

namespace defaults {

struct PopupDefaultItem {
    const char* PARENT_FORM;
    const char* CONTROL;
    const char* ACTION_NAME;
    const char* ITEM_CAPTION; // UTF-8
    const char* ITEM_HINT;    // UTF-8
    int ITEM_ORDER;
    int ITEM_TAG;
    short HAS_CHILDREN;
    short IS_CHILDREN;
    short ITEM_USER;
    int ITEM_IMAGE_ID;
};

// The 45 items the main window registers, grouped by control.
std::span<const PopupDefaultItem> MainPopupDefaults();

} // namespace defaults
