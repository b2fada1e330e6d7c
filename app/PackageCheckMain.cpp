// The program's package checker: reads one package, given by the program, in a process of its own
// (reports/package/PackageFileCheck.h).
#include "platform/FileSizeSignal.h"
#include "reports/package/PackageFileCheck.h"
#include <QCoreApplication>
#include <cstdio>

int main(int argc, char** argv)
{
    platform::IgnoreFileSizeSignal();
    QCoreApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() != 2) {
        std::fputs("tolvidar-olp-check: program sprawdzający pakiety; uruchamia go TOLVIDAR.BI\n", stderr);
        return 2;
    }
    return olp::RunPackageFileCheck(arguments.at(1));
}
