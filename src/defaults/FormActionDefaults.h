// The built-in buttons of the windows' option and footer bars, written to QRP_FORM_MAIN_ACTION.
#pragma once
#include <span>

namespace defaults {

struct FormActionDefaultItem {
    const char* FORM_NAME;
    const char* CONTROL;
    short ITEM_TYPE; // 0 option bar, 1 footer bar
    const char* ITEM_ACTION;
    const char* ITEM_CAPTION; // UTF-8
    const char* ITEM_HINT;    // UTF-8
    int ITEM_TAG;
    const char* ITEM_HOT_KEY;
    int ITEM_ID;
    int ITEM_IMAGE_ID;
};

// The 23 buttons of the look-settings editor, the report wizard, the data-source wizard and the
// alias editor, grouped by window.
std::span<const FormActionDefaultItem> FormActionDefaults();

} // namespace defaults
