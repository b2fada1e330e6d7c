// A report file of any content taken as far as a user takes it: read into a report as the
// openers read it, its design view drawn, then generated with its script over rows of fixed data
// (ReportRunData.h) and written as PDF. No crash and no undefined behaviour, whatever the bytes,
// and no input that takes longer than the time limit scripts/fuzz.sh gives this target: a file
// that keeps the program busy is a finding too.
#include "ReportRunData.h"
#include "engine/generation/QRGenerator.h"
#include "engine/output/QRExport.h"
#include "platform/Dialogs.h"
#include "platform/data/ADODataSet.h"
#include "reports/QuickRepExt.h"
#include "reports/ReportClasses.h"
#include <QApplication>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <cstdlib>
#include <memory>
#include <stdexcept>

namespace {

QTemporaryDir* gDir = nullptr;
std::shared_ptr<const TDataSnapshot> gRows;

} // namespace

// Fontconfig keeps a pattern's elements at an offset from the pattern, not behind a pointer, so
// the leak checker takes the elements of the patterns Qt's font cache holds for lost.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
}

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication app(*argc, *argv);
    RegisterReportClasses();
    gDir = new QTemporaryDir;
    gRows = fuzzdata::Rows();
    // Every question is answered at once: messages are taken in, a script's offer to stop is
    // declined (so the run goes on as far as it can), file dialogs are cancelled.
    platform::setDialogHandler([](const platform::Question& q, const platform::RealDialog&) {
        platform::Answer a;
        if (q.kind == QLatin1String("message"))
            a.result = q.details.value(QStringLiteral("kind")).toString() == QLatin1String("P") ? 7 : 1;
        return a;
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString fileName = gDir->filePath(QStringLiteral("raport.rap"));
    {
        QFile file(fileName);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            std::abort();
        file.write(reinterpret_cast<const char*>(data), qint64(size));
    }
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
        GenerateToPdf(generator, gDir->filePath(QStringLiteral("raport.pdf")), 1);
    } catch (const std::exception&) {
    }
    report.reset();
    return 0;
}
