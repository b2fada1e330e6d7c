// Entry point of TOLVIDAR.BI.
#include "GUI/GUIHooks.h"
#include "reports/ReportClasses.h"
#include "reports/ReportOperations.h"
#include "reports/commands/QrAppActionForm.h"
#include "reports/inspector/RepMenager.h"
#include "shell/MainHooks.h"
#include "shell/Startup.h"
#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    RegisterReportClasses();
    shell::Hooks().mainWindowCreated = [](shell::TfrmMain* main) {
        gui::InstallGUIHooks(main);
        InstallReportOperations(main);
        InstallCommandForm(main);
        InstallInspector(main);
    };
    return shell::RunApplication(QApplication::arguments().mid(1));
}
