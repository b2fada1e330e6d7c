// A report file of any content read into an empty report, as the report
// openers do: no crash and no undefined behaviour, whatever the bytes.
#include "FuzzReportFile.h"
#include "StreamMutator.h"
#include "reports/QuickRepExt.h"
#include "reports/ReportClasses.h"
#include <QApplication>
#include <QTemporaryDir>
#include <cstdlib>
#include <memory>
#include <stdexcept>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication app(*argc, *argv);
    RegisterReportClasses();
    fuzzdata::ReadOdbcRegistryOnce();
    fuzzdata::AnswerEveryQuestion();
    return 0;
}

// The stream's values changed, its lengths kept right (StreamMutator.h).
extern "C" size_t LLVMFuzzerCustomMutator(uint8_t* data, size_t size, size_t maxSize, unsigned int seed)
{
    return fuzzdata::MutateStream(data, size, maxSize, seed);
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString fileName = fuzzdata::InputFile("raport.rap", data, size);
    auto report = std::make_unique<TQuickRepExt>();
    try {
        report->LoadQR(fileName);
    } catch (const std::exception&) {
    }
    report.reset();
    return 0;
}
