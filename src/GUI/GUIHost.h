// The main window's GUI components that the configurable interface builds and reads.
#pragma once
#include <QList>
#include <QPointer>
#include <QWidget>

namespace platform {
class MemTable;
}

namespace gui {

class TImageListBox;
class TSmoothExpanderPanel;
class TSmoothTabPager;

struct GUIHost {
    QPointer<QWidget> form;                     // the main window
    QPointer<TSmoothExpanderPanel> appGUIPanel; // AppGUIPanel: holds the main section pager
    QPointer<TImageListBox> background;         // APPTABGUImage
    QPointer<TSmoothTabPager> mainSectionPager; // MainSectionPager; none until the first build
    QPointer<QWidget> userPanel;                // QrUserPrivGUIForm: the stay-on-top user panel, when it exists
    QPointer<QWidget> inspector;                // the inspector's dock window, which the user panel can host
    // The inspector sat in the user panel when a build freed the panel: the new panel takes it back.
    bool inspectorInPanel = false;
    QPointer<platform::MemTable> popupCDS; // PopupCDS: the main window's popup rows
    // Components the form owns besides Qt's children, in component order.
    QList<QPointer<QObject>> formComponents;
    // Set once a build has read the user's layout; the layout is saved only then.
    bool layoutLoaded = false;
    // Height of the main section pager as last fitted to its section box.
    int sectionPagerHeight = 0;
};

GUIHost& Host();
TSmoothTabPager* MainSectionPager();
// Repaints the main window, when there is one.
void RepaintMainForm();
// The image list boxes among the form's components, in component order.
QList<TImageListBox*> FormBoxes();
// The form's box of that name (ExpMenuPageSize ...), nullptr when there is none.
TImageListBox* FormBox(const QString& name);

} // namespace gui
