// What the package fuzzers share: an engine of the fuzzer's own and a copy of a package the program
// saved itself (the seed step makes it, scripts/fuzz.sh names it in TOLVIDAR_FUZZ_PACKAGE; beside
// the seeds by default), which each input's package starts from.
#pragma once
#include "FuzzReportFile.h"
#include "reports/ReportClasses.h"
#include "reports/QuickRepExt.h"
#include <QApplication>
#include "platform/AppPaths.h"
#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <ibase.h>

namespace fuzzdata {

// The attachment's parameters, without the package's database triggers. A quick one keeps a cache
// of few pages and writes its pages without waiting for the disk: each input's package is a new
// database to the engine, and mapping and unmapping the engine's default cache of thousands of
// pages, and its waits for the disk, were most of an input's time. What a package holds is as it was.
inline QByteArray PackageDpb(bool quick)
{
    QByteArray dpb(1, char(isc_dpb_version1));
    const auto add = [&dpb](char item, const QByteArray& value) {
        dpb.append(item);
        dpb.append(char(value.size()));
        dpb.append(value);
    };
    add(char(isc_dpb_user_name), QByteArrayLiteral("SYSDBA"));
    if (quick) {
        add(char(isc_dpb_set_page_buffers), QByteArray("\x32\0\0\0", 4)); // 50, the fewest
        add(char(isc_dpb_force_write), QByteArray(1, char(0)));
    }
    add(char(isc_dpb_no_db_triggers), QByteArray(1, char(1)));
    return dpb;
}

// False, with the engine's reason printed, when the package cannot be attached.
inline bool AttachPackage(const QString& path, bool quick, isc_db_handle* db)
{
    const QByteArray name = path.toUtf8();
    const QByteArray dpb = PackageDpb(quick);
    ISC_STATUS_ARRAY status{};
    if (isc_attach_database(status, short(name.size()), name.constData(), db, short(dpb.size()), dpb.constData())) {
        isc_print_status(status);
        return false;
    }
    return true;
}

// The engine's lock files and the user's settings (their aliases) in folders of `dir`, and the
// saved package copied into `dir` and made quick; its path. Aborts when there is no package.
inline QString PrepareBasePackage(const QTemporaryDir& dir, const char* target)
{
    // The engines of other processes on the machine (the other workers, test runs) share the
    // default lock folder, and a stopped or busy one there stalled this one's detaching, or made it
    // fail inside the engine.
    QDir().mkpath(dir.filePath(QStringLiteral("firebird")));
    qputenv("FIREBIRD_LOCK", dir.filePath(QStringLiteral("firebird")).toLocal8Bit());
    QDir().mkpath(dir.filePath(QStringLiteral("config")));
    platform::setConfigDir(dir.filePath(QStringLiteral("config")));
    const QString saved = qEnvironmentVariable("TOLVIDAR_FUZZ_PACKAGE", QCoreApplication::applicationDirPath()
                                                                            + QStringLiteral("/../seeds/package.olp"));
    const QString base = dir.filePath(QStringLiteral("wzor.olp"));
    isc_db_handle db = 0;
    if (!QFile::copy(saved, base) || !AttachPackage(base, true, &db)) {
        std::fprintf(stderr, "no package at %s (scripts/fuzz.sh %s makes it)\n", qPrintable(saved), target);
        std::abort();
    }
    ISC_STATUS_ARRAY status{};
    isc_detach_database(status, &db);
    return base;
}

// Where the package checker (the process every opened package is read in first) writes what its
// sanitizers find; its findings are the fuzzer's.
inline QString& CheckerLogs()
{
    static QString dir;
    return dir;
}

// Ends the fuzzer, showing the report, when the package checker met a finding. The engine's own
// crash (a signal in its library) on a damaged file is what the checker is there for (the package
// is refused): not a finding.
inline void ReportCheckerFindings()
{
    const QDir dir(CheckerLogs());
    for (const QString& name : dir.entryList({QStringLiteral("checker.*")}, QDir::Files)) {
        QFile log(dir.filePath(name));
        const QByteArray text = log.open(QIODevice::ReadOnly) ? log.readAll() : QByteArray();
        const qsizetype summary = text.indexOf("SUMMARY: AddressSanitizer: ");
        const QByteArray where = text.mid(summary, text.indexOf('\n', summary) - summary);
        if (summary >= 0 && (where.contains("/firebird/3.0/plugins/") || where.contains("/libfbclient.so"))) {
            log.remove();
            continue;
        }
        std::fwrite(text.constData(), 1, size_t(text.size()), stderr);
        std::fprintf(stderr, "the package checker met a finding\n");
        std::abort();
    }
}

// The package each input's package starts from (StartPackageFuzzer).
inline QString& BasePackage()
{
    static QString base;
    return base;
}

// What both package fuzzers start with: the application, the report classes, the ODBC registry read
// once, every question answered, and the base package in the work folder (BasePackage).
inline void StartPackageFuzzer(int* argc, char*** argv, const char* target)
{
    const QTemporaryDir& dir = WorkDir();
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // The checker's sanitizers write beside it (this process read its own options already); what the
    // engine leaves allocated at its end is not looked for, as in this process.
    CheckerLogs() = dir.filePath(QStringLiteral("checker-logs"));
    QDir().mkpath(CheckerLogs());
    const QByteArray logPath = "log_path=" + QFile::encodeName(CheckerLogs()) + "/checker";
    for (const char* name : {"ASAN_OPTIONS", "UBSAN_OPTIONS"}) {
        QByteArray options = qgetenv(name);
        options += (options.isEmpty() ? "" : ":") + logPath;
        if (qstrcmp(name, "ASAN_OPTIONS") == 0)
            options += ":detect_leaks=0";
        qputenv(name, options);
    }
    // Never destroyed: the SQL module's clean-up at exit would find its connections gone.
    new QApplication(*argc, *argv);
    RegisterReportClasses();
    ReadOdbcRegistryOnce();
    AnswerEveryQuestion();
    BasePackage() = PrepareBasePackage(dir, target);
}

// A new copy of the base package for an input; its path.
inline QString FreshPackage()
{
    const QString path = WorkDir().filePath(QStringLiteral("pakiet.olp"));
    QFile::remove(path);
    if (!QFile::copy(BasePackage(), path))
        std::abort();
    return path;
}

// Opens the package as a user opens one; what the package checker met is the fuzzer's finding.
inline void OpenAsUser(const QString& path)
{
    auto report = std::make_unique<TQuickRepExt>();
    try {
        report->LoadQR(path);
    } catch (const std::exception&) {
    }
    report.reset();
    ReportCheckerFindings();
}

} // namespace fuzzdata
