// Entry point of TOLVIDAR.BI.
#include "GUI/GUIHooks.h"
#include "shell/Startup.h"
#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    gui::InstallGUIHooksWhenMainWindowShows();
    return shell::RunApplication(QApplication::arguments().mid(1));
}
