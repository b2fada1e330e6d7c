/*
 * Connects image list boxes to the application's commands. A left click or Enter closes the choice
 * menus and runs the command whose name the selected item's row gives. Shift with an arrow moves a
 * button through the named move actions of the ribbon section pager or the user panel.
 * CloseExpMenus hides form boxes whose names do not begin with APPTAB, reparents them to the main
 * form and brings back the user panel. FocusOpenExpMenus runs after a command succeeds.
 */
#include "GUI/ButtonDispatch.h"
#include "GUI/Commands.h"
#include "GUI/GUIActions.h"
#include "GUI/GUIHost.h"
#include "GUI/GUIItems.h"
#include "GUI/ItemTexts.h"
#include "GUI/Log.h"
#include "GUI/PopupEvents.h"
#include "GUI/UserPanel.h"
#include "GUI/widgets/ImageListBox.h"
#include "GUI/widgets/SmoothTabPager.h"
#include "platform/Log.h"
#include "platform/MemTable.h"
#include "shell/QrSlave.h"
#include <QCoreApplication>

using platform::MemTable;

namespace gui {

void ExecuteItemAction(MemTable& items, const TActionList& actions, TImageListBox* box)
{
    // Controls are disabled during the lookup so widgets bound to the item table do not follow its
    // record moves.
    items.disableControls();
    QString name;
    GetItemActionName(items, GetSelectedItemTag(box), box, name);
    items.enableControls();
    if (name.isEmpty())
        return;
    // The first action of that name that runs without throwing ends the search. If it throws, the
    // failure is reported and the next action of the same name is tried.
    for (const TAction& action : actions.actions()) {
        if (action.Name != name)
            continue;
        try {
            if (action.OnExecute)
                action.OnExecute(box);
            // Because the menus were closed before the command, only menus the command itself
            // showed get the focus here.
            FocusOpenExpMenus();
            return;
        } catch (...) {
            // a failed command says why (a failed save must not look like a save); the next of
            // the same name may still run
            shell::ReportException();
        }
    }
}

void AttachBoxCommandHandlers(TImageListBox* box)
{
    // The property marks a wired box; connecting twice would run each command twice per click.
    static const char* kAttached = "tolvidarHandlers";
    if (!box || box->property(kAttached).toBool())
        return;
    box->setProperty(kAttached, true);
    QObject::connect(box, &TImageListBox::itemMouseDown, box, [box](int, Qt::MouseButton button) {
        // Right clicks are left to the popup events that AttachBoxHandlers adds.
        if (button != Qt::LeftButton)
            return;
        try {
            CloseExpMenus();
            ExecuteItemAction(localActionTable(), AppActionList(), box);
        } catch (...) {
            shell::ReportException();
        }
    });
    // The button under the mouse is the selected one.
    QObject::connect(box, &TImageListBox::itemMouseEnter, box, [box](int index) { box->setSelectedIndex(index); });
    QObject::connect(box, &TImageListBox::enterPressed, box, [box] {
        try {
            CloseExpMenus();
            ExecuteItemAction(localActionTable(), AppActionList(), box);
        } catch (...) {
            shell::ReportException();
        }
    });
    QObject::connect(box, &TImageListBox::keyDown, box, [box](int key, Qt::KeyboardModifiers modifiers) {
        // Only Shift with Left or Right, and only while a button is selected, moves anything.
        if (!(modifiers & Qt::ShiftModifier) || (key != Qt::Key_Left && key != Qt::Key_Right)
            || box->selectedIndex() < 0)
            return;
        // Shift with an arrow moves the selected button of a ribbon section or of the user panel.
        const bool left = key == Qt::Key_Left;
        try {
            // The ribbon pager is checked first; the two action lists use different names for the
            // same move.
            if (TSmoothTabPager* pager = MainSectionPager(); pager && pager->components().contains(box))
                GUIActionList().run(QLatin1String(left ? "acBottonMoveToLeft" : "acBottonMoveToRight"), box);
            else if (TQrUserPrivGUIForm* panel = QrUserPrivGUIForm();
                     panel && panel->TabPager()->components().contains(box))
                panel->Actions().run(QLatin1String(left ? "acMoveBottonToLeft" : "acMoveBottonToRight"), box);
        } catch (...) {
            // A failed move is only logged, not shown to the user.
            platform::LogDropped(lcGUI, "button move dropped");
        }
    });
}

void AttachBoxHandlers(TImageListBox* box)
{
    AttachBoxCommandHandlers(box);
    TPopupActionEvents::Attach(box);
}

void CloseExpMenus()
{
    // Nothing is done while the application shuts down.
    if (QCoreApplication::closingDown())
        return;
    QWidget* form = Host().form;
    try {
        for (TImageListBox* box : FormBoxes()) {
            // The prefix test ignores case, so "AppTab…" boxes stay open too.
            if (box->objectName().left(6).toUpper() == QLatin1String("APPTAB"))
                continue;
            box->hide();
            box->setAutoFillBackground(false);
            if (form && box->parentWidget() != form)
                box->setParent(form);
        }
    } catch (...) {
        platform::LogDropped(lcGUI, "closing the choice menus stopped");
    }
    // The user panel comes back unless it is minimised or the user closed it.
    const TQrUserPrivGUIForm* own = QrUserPrivGUIForm();
    // The panel is shown again only if it exists, is not minimised and was not closed by the user.
    if (QWidget* panel = Host().userPanel; panel && !panel->isMinimized() && !(own && own->ClosedByUser()))
        panel->show();
    if (form)
        form->update();
}

void FocusOpenExpMenus()
{
    // Any visible box with EXPMENU anywhere in its name, in any case, takes the focus; with
    // several, the last one keeps it.
    for (TImageListBox* box : FormBoxes())
        if (box->objectName().toUpper().contains(QLatin1String("EXPMENU")) && box->isVisible())
            box->setFocus();
}

} // namespace gui
