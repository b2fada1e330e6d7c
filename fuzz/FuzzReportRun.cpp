// A report file of any content taken as far as a user takes it: read into a report as the
// openers read it, its design view drawn, then generated with its script over rows of fixed data
// (ReportRunData.h) and written as PDF. No crash and no undefined behaviour, whatever the bytes,
// and no input that takes longer than the time limit scripts/fuzz.sh gives this target: a file
// that keeps the program busy is a finding too.
#include "FuzzReportFile.h"
#include "StreamMutator.h"
#include "ReportRunData.h"
#include "engine/generation/QRGenerator.h"
#include "engine/output/QRExport.h"
#include "platform/data/ADODataSet.h"
#include "reports/QuickRepExt.h"
#include "reports/ReportClasses.h"
#include <QApplication>
#include <QImage>
#include <QTemporaryDir>
#include <cstdlib>
#include <memory>
#include <stdexcept>

namespace {

std::shared_ptr<const TDataSnapshot> gRows;

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication app(*argc, *argv);
    RegisterReportClasses();
    fuzzdata::ReadOdbcRegistryOnce();
    gRows = fuzzdata::Rows();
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
    report->SetName(QStringLiteral("PROJEKT"));
    try {
        report->LoadQR(fileName);
    } catch (const std::exception&) {
        return 0;
    }
    for (TDataSet* ds : report->DataSets())
        if (auto* ado = qobject_cast<TCustomADODataSet*>(ds))
            ado->LoadFromSnapshot(gRows);
    TQuickRepExt* r = report.get();
    report->BeforePrint = [r](QObject* sender, bool& print) { r->ExecuteScript(sender, print); };

    // The designer's view of the page's top.
    report->ArrangeBands();
    QImage view(400, 500, QImage::Format_ARGB32_Premultiplied);
    report->render(&view);

    try {
        TQRGenerator generator(*report);
        GenerateToPdf(generator, fuzzdata::WorkDir().filePath(QStringLiteral("raport.pdf")), 1);
    } catch (const std::exception&) {
    }
    report.reset();
    return 0;
}
