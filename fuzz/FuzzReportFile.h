// What the fuzzers of report files share: the input as a file, answers to every question, and the
// leak checker's view of the libraries we do not build. Included by one source of each fuzzer.
#pragma once
#include "platform/Dialogs.h"
#include "platform/data/OdbcCatalog.h"
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace fuzzdata {

// The fuzzer's own folder for the run (never removed: inputs end the process at any moment).
inline const QTemporaryDir& WorkDir()
{
    static const QTemporaryDir* dir = new QTemporaryDir;
    return *dir;
}

// Writes the input to `name` in the work folder and returns the file's path; aborts when it cannot.
inline QString InputFile(const char* name, const std::uint8_t* data, std::size_t size)
{
    const QString fileName = WorkDir().filePath(QString::fromLatin1(name));
    QFile file(fileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered)
        || file.write(reinterpret_cast<const char*>(data), qint64(size)) != qint64(size) || !file.flush())
        std::abort();
    return fileName;
}

// Every question is answered at once, as no one is there to: messages (a report's held values
// among them) are taken in, a script's offer to stop is declined (so a run goes on as far as it
// can), file dialogs are cancelled.
inline void AnswerEveryQuestion()
{
    platform::setDialogHandler([](const platform::Question& q, const platform::RealDialog&) {
        platform::Answer a;
        if (q.kind == QLatin1String("message"))
            a.result = q.details.value(QStringLiteral("kind")).toString() == QLatin1String("P") ? 7 : 1;
        return a;
    });
}

// The ODBC drivers and data sources that a report's connection strings are matched against are read
// once for the run: every input reads them from memory, as connection_string does.
inline void ReadOdbcRegistryOnce()
{
    static TOdbcRegistrySnapshot registry;
}

} // namespace fuzzdata

// Fontconfig keeps a pattern's elements at an offset from the pattern, not behind a pointer, so
// the leak checker takes the elements of the patterns Qt's font cache holds for lost; the Firebird
// engine keeps its plugins and caches (a package's attachment) for the life of the process, and
// glib (Qt's event loop) its per-thread data, which the check at the end of a run finds. Qt's
// font engines, kept for the process, are taken for lost by the check after an input (their
// stacks end inside Qt, which is built without frame pointers), as the tests' options say too.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n"
           "leak:libQt6Gui.so\n"
           "leak:libfreetype.so\n"
           "leak:libharfbuzz.so\n"
           "leak:libglib-2.0.so\n"
           "leak:libfbclient.so\n"
           "leak:libEngine12.so\n"
           "leak:libEngine13.so\n";
}
