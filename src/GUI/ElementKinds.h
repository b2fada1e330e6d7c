// Element kinds of image list boxes, derived from their names.
#pragma once

class QObject;

namespace gui {

enum TItemGraphicElementType { uiApp, uiExp, uiPopup, uiGUImage, uiFormGUI, uiFormBtn };

// The first of EXPMENU, APPMENU, GUIMAGE, FORMGUI, FORMBTN found in the upper-cased name; uiApp for none.
TItemGraphicElementType GetItemGraphicElementType(const QObject* component);

} // namespace gui
