// An offline package of any content opened as a user opens one (LoadQR of a ".olp" file): the
// package checked through its private copy, its template read into the report, its data-set rows
// paired with the report's data sets, tables loaded from their snapshots and queries run over the
// package's table copies. The input is what the package holds (PackageInput.h), written per input
// into a copy of a package the program saved itself (the seed step makes it, scripts/fuzz.sh
// names it in TOLVIDAR_FUZZ_PACKAGE; beside the seeds by default): a package's file is an engine's
// database of pages, whose bytes mutated at random stop at the engine's own reading of its pages,
// while the content reaches the program's reading of packages whole.
#include "FuzzReportFile.h"
#include "PackageBase.h"
#include "PackageInput.h"
#include "reports/QuickRepExt.h"
#include "reports/ReportClasses.h"
#include "reports/package/PackageDatabase.h"
#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <cstdlib>
#include <memory>
#include <stdexcept>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    fuzzdata::StartPackageFuzzer(argc, argv, "package");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const fuzzdata::TPackageInput input = fuzzdata::ReadPackageInput(data, size);
    const QString path = fuzzdata::FreshPackage();
    try {
        olp::TPackageDatabase db(path, olp::TPackageTrust::Made);
        db.UpdateTemplate(input.Template);
        for (const olp::TPackageRow& row : db.ReadRows())
            db.DeleteRow(row.Id);
        for (const olp::TPackageRow& row : input.Rows)
            db.InsertRow(row);
    } catch (const olp::EPackageError&) {
        // Content no package can hold (a text the engine refuses).
        return -1;
    }
    fuzzdata::OpenAsUser(path);
    return 0;
}
