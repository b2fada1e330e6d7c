// The script command: the script editor on the active designer's report.
#include "GUI/Commands.h"
#include "reports/QRExtPrintables.h"
#include "reports/commands/CommandGroups.h"
#include "reports/script/ReportScript.h"
#include "reports/script/ScriptEditor.h"

namespace {

void acEditScrExecute()
{
    TfrmRaportDesigner* designer = ActiveReportDesigner();
    TQuickRepExt* report = designer ? designer->QuickRepExt() : nullptr;
    if (!report) {
        ShowNoProject();
        return;
    }
    TfrmScriptEditor* editor = frmScriptEditor();
    if (editor->isMinimized()) {
        // Shown again from scratch: the window manager does not restore a minimised window on show().
        editor->hide();
        editor->setWindowState(editor->windowState() & ~Qt::WindowMinimized);
    }
    editor->show();
    editor->raise();
    editor->activateWindow();
    if (const TQRMemoExt* memo = EnsureScriptMemo(*report))
        editor->SetText(memo->Lines().join(QLatin1Char('\n')));
}

} // namespace

void RegisterScriptCommands(gui::TActionList& list)
{
    list.add(QStringLiteral("acEditScr"), [](QObject*) { acEditScrExecute(); });
}
