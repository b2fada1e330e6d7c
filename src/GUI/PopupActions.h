// The action list "PopupActionList" of a form that offers popups, and the main window's popup actions.
#pragma once
#include "GUI/Commands.h"
#include <QObject>

class QWidget;

namespace gui {

// The commands that a form's popup items name; a child of the form named "PopupActionList".
class TPopupActionList : public QObject {
    Q_OBJECT
public:
    explicit TPopupActionList(QObject* form);
    TActionList& actions() { return m_actions; }

private:
    TActionList m_actions;
};

// The form's popup action list; nullptr when the form has none.
const TActionList* FormPopupActionList(const QObject* form);

// Gives the main window its popup actions: the four that open the child popups, the ones that move
// the selected ribbon button, and the rest calling the GUI commands of the command form by name.
void InstallMainPopupActions(QWidget* main);
// Runs a GUI command of the command form with the sender; a command that is not there raises.
void RunGUICommand(const QString& name, QObject* sender);

} // namespace gui
