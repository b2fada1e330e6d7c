// The command form: every command that a GUI button, a hot key or a key of the main window runs,
// registered by name in the GUI's command lists and acting on the active designer window.
#pragma once
#include <QObject>

class TQuickRepExt;

namespace gui {
class TActionList;
}
namespace shell {
class TfrmMain;
}

class TQrAppActionForm : public QObject {
    Q_OBJECT
public:
    // Registers the commands in the GUI's AppActionList and GUIActionList; the form becomes
    // QrAppActionForm() until it is destroyed, which empties both lists again.
    explicit TQrAppActionForm(QObject* owner = nullptr);
    ~TQrAppActionForm() override;

    gui::TActionList& AppActionList();
    gui::TActionList& GUIActionList();
};

// The command form of the run; nullptr before it is created.
TQrAppActionForm* QrAppActionForm();
// Creates the command form, owned by the main window.
void InstallCommandForm(shell::TfrmMain* main);

// The report of the main window's active MDI child; nullptr when there is none.
TQuickRepExt* ActiveReport();
// Arms the insertion of the report control of that code with the next click into a report.
void SetPendingInsertTool(int code);
