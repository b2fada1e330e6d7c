/*
 * Builds the command form, whose constructor refills the application action list from every
 * command group and the GUI action list from the GUI actions. The newest form stays reachable
 * through a guarded pointer, and the free functions give commands the active report, the pending
 * insert tool and a main-window repaint.
 */
#include "reports/commands/QrAppActionForm.h"
#include "GUI/Commands.h"
#include "GUI/GUIActions.h"
#include "reports/commands/CommandGroups.h"
#include "reports/designer/RaportDesigner.h"
#include "reports/wizards/AliasCreateForm.h"
#include "shell/Globals.h"
#include "shell/fmain.h"
#include <QPointer>

namespace {
QPointer<TQrAppActionForm>& formInstance()
{
    // QPointer turns null when the form is destroyed, so QrAppActionForm() then returns nullptr.
    static QPointer<TQrAppActionForm> form;
    return form;
}
} // namespace

TQrAppActionForm::TQrAppActionForm(QObject* owner) : QObject(owner)
{
    setObjectName(QStringLiteral("QrAppActionForm"));
    gui::TActionList& app = AppActionList();
    // Cleared first so a second form does not register every command twice.
    app.clear();
    RegisterReportFileCommands(app);
    RegisterPreviewCommands(app);
    RegisterInsertCommands(app);
    RegisterEditCommands(app);
    RegisterViewCommands(app);
    RegisterScriptCommands(app);
    RegisterDataSourceCommands(app);
    RegisterSettingsCommands(app);
    RegisterPageCommands(app);
    GUIActionList().clear();
    gui::RegisterGUIActions(GUIActionList());
    formInstance() = this;
}

TQrAppActionForm::~TQrAppActionForm()
{
    // Destroying an older form leaves alone the lists that a newer one filled.
    if (formInstance() == this) {
        AppActionList().clear();
        GUIActionList().clear();
    }
}

gui::TActionList& TQrAppActionForm::AppActionList()
{
    return gui::AppActionList();
}

gui::TActionList& TQrAppActionForm::GUIActionList()
{
    return gui::GUIActionList();
}

TQrAppActionForm* QrAppActionForm()
{
    return formInstance();
}

void InstallCommandForm(shell::TfrmMain* main)
{
    // The form is a child of main and is deleted with it.
    new TQrAppActionForm(main);
    InstallAliasEditor();
}

TQuickRepExt* ActiveReport()
{
    TfrmRaportDesigner* designer = ActiveReportDesigner();
    return designer ? designer->QuickRepExt() : nullptr;
}

void SetPendingInsertTool(int code)
{
    shell::PendingInsertTool = code;
}

void RepaintMainWindow()
{
    if (shell::TfrmMain* main = shell::frmMain())
        main->repaint();
}
