// The right mouse button on a control that offers popups: the control's popup name, its items and
// the main popup window.
#pragma once
#include <QObject>
#include <QString>

class QWidget;

namespace gui {

// The popup name of a control name: upper-cased; every ribbon section box ("APPTAB__...") shares
// the rows of "APPTAB__RAPORT_" except the user panel's box; the background box is "AAA_MAIN_FORM".
QString NormalisePopupControlName(const QString& name);
// The popup name of an image-button box, a tab pager or page, or a form; empty (after a message
// naming the class) for anything else or a nameless one.
bool GetControlName(const QObject* sender, QString& name);

// The mouse handler of the controls that offer popups, installed as an event filter on each.
class TPopupActionEvents : public QObject {
    Q_OBJECT
public:
    static TPopupActionEvents* instance();
    // Only the right button acts: the control's items open in a new main popup window. Errors are
    // reported; nothing escapes.
    static void OnMouseDown(QObject* sender, Qt::MouseButton button);
    // The control's right clicks open its popup (once per control).
    static void Attach(QWidget* control);
    static void Detach(QWidget* control);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

} // namespace gui
