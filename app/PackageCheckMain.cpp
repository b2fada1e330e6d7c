// The program's package checker: reads one package from elsewhere, given by the program, in a
// process of its own and writes it anew (reports/package/PackageFileCheck.h).
#include "platform/FileSizeSignal.h"
#include "reports/package/PackageFileCheck.h"
#include <QCoreApplication>
#include <cstdio>

int main(int argc, char** argv)
{
    platform::IgnoreFileSizeSignal();
    QCoreApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() != 3) {
        std::fputs("tolvidar-olp-check: program sprawdzający pakiety; uruchamia go TOLVIDAR.BI\n", stderr);
        return 2;
    }
    return olp::RunPackageRebuild(arguments.at(1), arguments.at(2));
}
