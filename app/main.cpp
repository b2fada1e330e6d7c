// Entry point of TOLVIDAR.BI.
#include "shell/Startup.h"
#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    return shell::RunApplication(QApplication::arguments().mid(1));
}
