// An offline package of any content opened as a user opens one (LoadQR of a ".olp" file): the
// package checked through its private copy, its template read into the report, its data-set rows
// paired with the report's data sets, tables loaded from their snapshots and queries run over the
// package's table copies. The input is what the package holds (PackageInput.h), written per input
// into a copy of a package the program saved itself (the seed step makes it, scripts/fuzz.sh
// names it in TOLVIDAR_FUZZ_PACKAGE; beside the seeds by default): a package's file is an engine's
// database of pages, whose bytes mutated at random stop at the engine's own reading of its pages,
// while the content reaches the program's reading of packages whole.
#include "FuzzReportFile.h"
#include "PackageInput.h"
#include "platform/AppPaths.h"
#include "reports/QuickRepExt.h"
#include "reports/ReportClasses.h"
#include "reports/package/PackageDatabase.h"
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include <ibase.h>
#include <memory>
#include <stdexcept>

namespace {

QTemporaryDir* gDir = nullptr;
QString gBase;

// The fuzzer's copy of the package keeps a cache of few pages and writes its pages without waiting
// for the disk: each input's package is a new database to the engine, and mapping and unmapping
// the engine's default cache of thousands of pages, and its waits for the disk, were most of an
// input's time. What a package holds is as it was.
void MakeQuick(const QString& path)
{
    QByteArray dpb(1, char(isc_dpb_version1));
    const auto add = [&dpb](char item, const QByteArray& value) {
        dpb.append(item);
        dpb.append(char(value.size()));
        dpb.append(value);
    };
    add(char(isc_dpb_user_name), QByteArrayLiteral("SYSDBA"));
    add(char(isc_dpb_set_page_buffers), QByteArray("\x32\0\0\0", 4)); // 50, the fewest
    add(char(isc_dpb_force_write), QByteArray(1, char(0)));
    add(char(isc_dpb_no_db_triggers), QByteArray(1, char(1)));
    const QByteArray name = path.toUtf8();
    ISC_STATUS_ARRAY status{};
    isc_db_handle db = 0;
    if (isc_attach_database(status, short(name.size()), name.constData(), &db, short(dpb.size()), dpb.constData())) {
        isc_print_status(status);
        std::abort();
    }
    isc_detach_database(status, &db);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Never destroyed: the SQL module's clean-up at exit would find its connections gone.
    new QApplication(*argc, *argv);
    RegisterReportClasses();
    fuzzdata::ReadOdbcRegistryOnce();
    fuzzdata::AnswerEveryQuestion();
    gDir = new QTemporaryDir;
    // The engine's lock files of its own: the engines of other processes on the machine (the other
    // workers, test runs) share the default folder, and a stopped or busy one there stalled this
    // one's detaching, or made it fail inside the engine.
    QDir().mkpath(gDir->filePath(QStringLiteral("firebird")));
    qputenv("FIREBIRD_LOCK", gDir->filePath(QStringLiteral("firebird")).toLocal8Bit());
    // The user's settings (their aliases) come from a folder of the fuzzer's own, empty.
    QDir().mkpath(gDir->filePath(QStringLiteral("config")));
    platform::setConfigDir(gDir->filePath(QStringLiteral("config")));
    const QString saved = qEnvironmentVariable("TOLVIDAR_FUZZ_PACKAGE", QCoreApplication::applicationDirPath()
                                                                            + QStringLiteral("/../seeds/package.olp"));
    gBase = gDir->filePath(QStringLiteral("wzor.olp"));
    if (!QFile::copy(saved, gBase)) {
        std::fprintf(stderr, "no package at %s (scripts/fuzz.sh package makes it)\n", qPrintable(saved));
        std::abort();
    }
    MakeQuick(gBase);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const fuzzdata::TPackageInput input = fuzzdata::ReadPackageInput(data, size);
    const QString path = gDir->filePath(QStringLiteral("pakiet.olp"));
    QFile::remove(path);
    if (!QFile::copy(gBase, path))
        std::abort();
    try {
        olp::TPackageDatabase db(path);
        db.UpdateTemplate(input.Template);
        for (const olp::TPackageRow& row : db.ReadRows())
            db.DeleteRow(row.Id);
        for (const olp::TPackageRow& row : input.Rows)
            db.InsertRow(row);
    } catch (const olp::EPackageError&) {
        // Content no package can hold (a text the engine refuses).
        return -1;
    }
    auto report = std::make_unique<TQuickRepExt>();
    try {
        report->LoadQR(path);
    } catch (const std::exception&) {
    }
    report.reset();
    return 0;
}
