// Entry point of TOLVIDAR.BI.
#include "GUI/GUIHooks.h"
#include "reports/ReportClasses.h"
#include "shell/MainHooks.h"
#include "shell/Startup.h"
#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    RegisterReportClasses();
    shell::Hooks().mainWindowCreated = gui::InstallGUIHooks;
    return shell::RunApplication(QApplication::arguments().mid(1));
}
