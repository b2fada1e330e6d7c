// A data-link (.udl) file of any content named by a report's connection string: read as the
// connection's translation reads it (UTF-16 with its mark, else UTF-8), its string translated to the
// connection it leads to and stripped of its passwords. No crash and no undefined behaviour.
#include "FuzzReportFile.h"
#include "platform/data/ConnectionString.h"
#include "platform/data/DataSet.h"
#include <QCoreApplication>
#include <QTemporaryDir>
#include <cstddef>
#include <cstdint>
#include <stdexcept>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    static QCoreApplication app(*argc, *argv);
    fuzzdata::ReadOdbcRegistryOnce();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString fileName = fuzzdata::InputFile("polaczenie.udl", data, size);
    const QString named = QStringLiteral("Provider=MSDASQL.1;Persist Security Info=False;File Name=%1").arg(fileName);
    try {
        const TDbTarget target = TranslateConnectionString(named, QStringLiteral("JAN"), QStringLiteral("haslo"));
        (void)target.Key();
        (void)StripCredentials(target.odbc);
    } catch (const std::exception&) {
    }
    return 0;
}
