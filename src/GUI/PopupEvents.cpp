/*
 * Turns a right mouse press on a watched control into a main popup window. Attach installs one
 * shared event filter on each control. The filter selects the button under the mouse in an
 * image-button box and hands the control to OnMouseDown. OnMouseDown derives the popup name with
 * GetControlName and loads that name's items for the control's window. It then opens the main
 * popup and tells ShowUserPanel whether that window is the host's user panel. An exception closes
 * the main popup and is reported.
 */
#include "GUI/PopupEvents.h"
#include "GUI/GUIActions.h"
#include "GUI/GUIHost.h"
#include "GUI/PopupStore.h"
#include "GUI/PopupWindows.h"
#include "GUI/widgets/ImageListBox.h"
#include "GUI/widgets/SmoothTabPager.h"
#include "shell/Komunikaty.h"
#include "shell/QrSlave.h"
#include <QMdiSubWindow>
#include <QMouseEvent>

namespace gui {

namespace {
// A dynamic property marking a control whose filter is installed. Attach checks it so a second
// call does not install the filter twice, and Detach clears it so a later Attach installs it
// again.
const char* const kAttached = "tolvidarPopupHandler";

// A press the main window only sees because a designer window let it through is not the window's own.
bool insideDesigner(const QWidget* form, const QPoint& pos)
{
    // Walks from the deepest child at the point up to, but not including, the form. An MDI
    // subwindow anywhere on that chain means the press belongs to a designer window.
    for (const QWidget* w = form->childAt(pos); w && w != form; w = w->parentWidget())
        if (qobject_cast<const QMdiSubWindow*>(w))
            return true;
    return false;
}
} // namespace

QString NormalisePopupControlName(const QString& name)
{
    const QString upper = name.toUpper();
    // The test runs on the upper-cased name, so a lower-case "apptab__x" also maps to
    // APPTAB__RAPORT_. The excluded name is compared in upper case too and stays its own popup.
    if (upper.contains(QLatin1String("APPTAB__")) && upper != QStringLiteral("APPTAB__MENU_UŻYTKOWNIKA_"))
        return QStringLiteral("APPTAB__RAPORT_");
    if (upper.contains(QLatin1String("APPTABGUIMAGE")))
        return QStringLiteral("AAA_MAIN_FORM");
    return upper;
}

bool GetControlName(const QObject* sender, QString& name)
{
    name.clear();
    const auto* widget = qobject_cast<const QWidget*>(sender);
    // Only these classes and top-level windows get a name. Any other sender, including a null one,
    // leaves the name empty and reaches the message below.
    if (qobject_cast<const TImageListBox*>(sender) || qobject_cast<const TSmoothTabPager*>(sender)
        || qobject_cast<const TSmoothTabPage*>(sender) || (widget && widget->isWindow()))
        name = NormalisePopupControlName(sender->objectName());
    if (!name.isEmpty())
        return true;
    // The message shows the bare class name: mid after the last colon turns "gui::TImageListBox"
    // into "TImageListBox". With no colon, lastIndexOf gives -1 and the whole name is kept. A null
    // sender shows "nil".
    QString className = sender ? QString::fromLatin1(sender->metaObject()->className()) : QStringLiteral("nil");
    className = className.mid(className.lastIndexOf(QLatin1Char(':')) + 1);
    shell::ShowMessageDialog(
        QString(), QStringLiteral("Nie obsłużona w funkcji GetControlName(Sender:TObject) klasa : ") + className,
        QStringLiteral("I"), 1);
    return false;
}

TPopupActionEvents* TPopupActionEvents::instance()
{
    // Created once on first use and not deleted here, so one filter object serves every attached
    // control.
    static TPopupActionEvents* events = new TPopupActionEvents;
    return events;
}

void TPopupActionEvents::OnMouseDown(QObject* sender, Qt::MouseButton button)
{
    if (button != Qt::RightButton)
        return;
    try {
        QString name;
        if (!GetControlName(sender, name))
            return;
        auto* widget = qobject_cast<QWidget*>(sender);
        QWidget* form = widget ? widget->window() : nullptr;
        PopupQuery query;
        if (!LoadPopupData(form, name, query))
            return;
        OpenMainPopup(query, form);
        ShowUserPanel(form && form == Host().userPanel);
        // Clears only the tab bit of the pager's focus policy and keeps its other focus bits, so
        // Tab no longer moves onto the pager.
        if (name == QLatin1String("ATABPAGER") && widget)
            widget->setFocusPolicy(Qt::FocusPolicy(widget->focusPolicy() & ~Qt::TabFocus));
    } catch (...) {
        // Closes a main popup that OpenMainPopup may have left open before the error is shown.
        FreeMainPopup();
        shell::ReportException();
    }
}

void TPopupActionEvents::Attach(QWidget* control)
{
    if (!control || control->property(kAttached).toBool())
        return;
    control->setProperty(kAttached, true);
    control->installEventFilter(instance());
}

void TPopupActionEvents::Detach(QWidget* control)
{
    if (!control)
        return;
    control->setProperty(kAttached, false);
    control->removeEventFilter(instance());
}

bool TPopupActionEvents::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::MouseButtonPress)
        return false;
    auto* mouse = static_cast<QMouseEvent*>(event);
    if (mouse->button() != Qt::RightButton)
        return false;
    auto* widget = static_cast<QWidget*>(watched);
    // A right press on a top-level window over one of its designer subwindows is passed on
    // unhandled, so no popup replaces that subwindow's own handling.
    if (widget->isWindow() && insideDesigner(widget, mouse->position().toPoint()))
        return false;
    // A right click selects the button under the mouse and runs nothing.
    if (auto* box = qobject_cast<TImageListBox*>(watched)) {
        const int index = box->itemAt(mouse->position().toPoint());
        // A press on empty space (index -1) or on a disabled button leaves the selection as it is.
        if (index >= 0 && box->item(index).Enabled)
            box->setSelectedIndex(index);
    }
    OnMouseDown(watched, mouse->button());
    // Every right press that gets this far is consumed, whether or not a popup opened, so the
    // control itself never receives it.
    return true;
}

} // namespace gui
