// A picture file of any content in a report, taken the way its pictures print: generated into a page
// by picture controls that stretch it, centre it at its own size and cut it at their box, the page
// drawn as the preview draws it and written as PDF (a JPEG kept as it is, any other picture as pixels
// with its transparency). The image readers a report's pictures go through read it by its content,
// whatever its format, after the input is read as a picture file through the reader the picture
// editors use. No crash and no undefined behaviour. (The designer keeps every picture it has
// drawn, which would make every input look like a leak to the fuzzer: report_run draws the designer's
// view of pictures, through the same readers.)
#include "FuzzReportFile.h"
#include "engine/generation/QRGenerator.h"
#include "engine/model/QRBands.h"
#include "engine/model/QRGraphicControls.h"
#include "engine/model/QRPictureImage.h"
#include "engine/model/QuickRep.h"
#include "engine/output/QRExport.h"
#include "engine/output/QRPageRenderer.h"
#include "engine/output/QRPreparedReport.h"
#include <QApplication>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <vector>

namespace {

// Pixels of the largest picture an input may hold: 8 MB decoded.
constexpr qint64 kMaxFuzzPixels = 2 << 20;

TQuickRep* gReport = nullptr;
TQRBand* gBand = nullptr;
std::vector<TQRImage*> gImages;

TQRImage* AddImage(const QString& name, int left, int top, int width, int height)
{
    auto* image = new TQRImage;
    gReport->InsertComponent(image);
    image->SetName(name);
    image->SetParentComponent(gBand);
    image->SetBounds(left, top, width, height);
    gImages.push_back(image);
    return image;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication app(*argc, *argv);
    fuzzdata::AnswerEveryQuestion();
    // A small page: what is drawn per input is the pictures, not white paper.
    gReport = new TQuickRep;
    gReport->SetName(QStringLiteral("Raport"));
    gReport->Page()->SetPaperSize(QR::Custom);
    gReport->Page()->SetWidth(80);
    gReport->Page()->SetLength(60);
    gBand = new TQRBand;
    gReport->InsertComponent(gBand);
    gBand->SetName(QStringLiteral("Tytul"));
    gBand->SetParentComponent(gReport);
    gBand->SetBandType(QR::rbTitle);
    gBand->SetHeight(100);
    AddImage(QStringLiteral("Rozciagniety"), 0, 0, 120, 80)->SetStretch(true);
    AddImage(QStringLiteral("Wysrodkowany"), 130, 0, 40, 40)->SetCenter(true);
    AddImage(QStringLiteral("Przyciety"), 180, 0, 30, 20);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    {
        const QString name = fuzzdata::WorkDir().filePath(QStringLiteral("obrazek"));
        QFile file(name);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
            std::abort();
        file.close();
        const TPictureFile read = ReadPictureFile(name);
        if (read.Taken() && read.data != bytes)
            std::abort();
    }
    // A few bytes can give a picture of the program's whole limit (512 MB of pixels), which is
    // filled at every input: such pictures only take longer through the same code, and are left
    // out. Larger ones still reach their refusal; a picture larger than it says is a finding.
    const TQRPictureInfo info = PictureInfo(bytes);
    if (info.Readable() && qint64(info.size.width()) * info.size.height() > kMaxFuzzPixels)
        return -1;
    for (TQRImage* image : gImages)
        image->Picture()->SetData(bytes);

    try {
        TQRGenerator generator(*gReport);
        const std::unique_ptr<TQRPreparedReport> prepared = generator.Generate();
        // The preview's page, at the preview's scale.
        QImage page(prepared->PageSize().toSize(), QImage::Format_RGB32);
        page.fill(Qt::white);
        {
            QPainter painter(&page);
            TQRPageRenderer(*prepared, painter, 1).DrawPage(prepared->Page(0));
        }
        ExportToPdf(*prepared, fuzzdata::WorkDir().filePath(QStringLiteral("obrazek.pdf")), 1);
    } catch (const std::exception&) {
    }
    return 0;
}
