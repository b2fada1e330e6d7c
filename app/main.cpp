// Entry point of TOLVIDAR.BI.
#include "GUI/GUIHooks.h"
#include "engine/output/QRStatementProgress.h"
#include "platform/FileSizeSignal.h"
#include "platform/HeapSettings.h"
#include "reports/ReportClasses.h"
#include "reports/ReportOperations.h"
#include "reports/commands/QrAppActionForm.h"
#include "reports/editors/AlignPalette.h"
#include "reports/inspector/RepMenager.h"
#include "reports/script/ScriptEditor.h"
#include "shell/Application.h"
#include "shell/MainHooks.h"
#include "shell/Startup.h"

// Steps that need the main window wait for this hook, which receives the window once it exists;
// the class registration and statement progress above run before any window does.
int main(int argc, char** argv)
{
    platform::IgnoreFileSizeSignal();
    platform::KeepFreedMemory();
    shell::TApplication app(argc, argv);
    RegisterReportClasses();
    InstallStatementProgress();
    shell::Hooks().mainWindowCreated = [](shell::TfrmMain* main) {
        gui::InstallGUIHooks(main);
        InstallReportOperations(main);
        InstallCommandForm(main);
        InstallInspector(main);
        InstallAlignPalette();
        frmScriptEditor();
    };
    // The first argument, the program's own path, is dropped before the rest go to the shell.
    return shell::RunApplication(QApplication::arguments().mid(1));
}
