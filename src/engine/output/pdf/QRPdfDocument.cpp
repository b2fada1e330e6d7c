/*
 * Assembles the final PDF from page contents that several writers left in separate parts.
 * WritePdfDocument first sorts the writers' pages into report order. It then writes one page
 * object and content stream per page, reading each content through a ContentPart that releases the
 * bytes once copied. The fonts, pictures, shared resources, page tree, catalog and info follow,
 * and TQRPdfFile's cross-reference table closes the file.
 */
#include "engine/output/pdf/QRPdfDocument.h"
#include "engine/model/QRError.h"
#include "engine/output/QRPreparedReport.h"
#include "engine/output/pdf/QRPdfFile.h"
#include "engine/output/pdf/QRPdfPageWriter.h"
#include "engine/output/pdf/QRPdfQtPages.h"
#include "engine/output/pdf/QRPdfSyntax.h"
#include "platform/AtomicFile.h"
#include <QDateTime>
#include <memory>

namespace {

// An indirect reference with generation 0: object 12 gives "12 0 R".
QByteArray Ref(int object)
{
    QByteArray r;
    pdf::AppendInt(r, object);
    return r + " 0 R";
}

// "(D:20261213074512+01'00')"
QByteArray DateString(const QDateTime& now)
{
    // The offset is in minutes: +60 gives "+01'00'", -330 gives "-05'30'" (330 / 60 = 5, 330 % 60
    // = 30).
    const int offset = now.offsetFromUtc() / 60;
    return "(D:" + now.toString(QStringLiteral("yyyyMMddHHmmss")).toLatin1() + (offset < 0 ? '-' : '+')
           + QByteArray::number(std::abs(offset) / 60).rightJustified(2, '0') + '\''
           + QByteArray::number(std::abs(offset) % 60).rightJustified(2, '0') + "')";
}

// A part's bytes, each read back once and then given back; a part that is not whole names the
// file being written.
class ContentPart {
public:
    ContentPart(const TQRPdfPart& part, const QString& target)
        : FDevice(*part.content), FRelease(part.release), FTarget(target)
    {
    }
    // Reads exactly length bytes; anything shorter throws, with the device's error or a fixed text
    // when it has none. Only after a full read is the range handed to the release callback.
    QByteArray Read(qint64 offset, qint64 length)
    {
        QByteArray bytes;
        if (FDevice.seek(offset))
            bytes = FDevice.read(length);
        if (bytes.size() != length)
            throw EQRError(platform::FileWriteError(
                               FTarget, QStringLiteral("nie można odczytać części dokumentu PDF (%1)")
                                            .arg(FDevice.errorString().isEmpty() ? QStringLiteral("brak treści strony")
                                                                                 : FDevice.errorString()))
                               .message());
        if (FRelease)
            FRelease(offset, length);
        return bytes;
    }

private:
    QIODevice& FDevice;
    const std::function<void(qint64, qint64)> FRelease;
    const QString FTarget;
};

} // namespace

bool WritePdfDocument(const TQRPreparedReport& report, TQRPdfShared& shared, const std::vector<TQRPdfPart>& parts,
                      const TQRPdfPart& qtPart, int pageCount, QIODevice& out, const QString& target)
{
    struct Placed {
        size_t part = 0;
        const TQRPdfPageWriter::Page* page = nullptr;
    };
    // One slot per page index. Pages whose index lies outside 0..pageCount-1 are ignored, and when
    // two parts claim one index the later part wins.
    std::vector<Placed> pages(size_t(std::max(0, pageCount)));
    for (size_t p = 0; p < parts.size(); ++p) {
        for (const TQRPdfPageWriter::Page& page : parts[p].writer->Pages())
            if (page.index >= 0 && page.index < pageCount)
                pages[size_t(page.index)] = {p, &page};
    }
    // Every slot must be filled before the file is begun, so a gap throws before any byte is
    // written.
    for (const Placed& placed : pages)
        if (!placed.page)
            throw EQRError(platform::FileWriteError(target, QStringLiteral("brakuje stron dokumentu PDF")).message());

    TQRPdfFile file(out);
    // Reserved up front so each page can point at the page tree and resources written after it;
    // being the first reserves, they get numbers 1 to 6.
    const int catalog = file.Reserve(), tree = file.Reserve(), resources = file.Reserve(), fonts = file.Reserve(),
              images = file.Reserve(), info = file.Reserve();
    const QSizeF size = TQRPdfPageWriter::PagePoints(report);
    QByteArray box = "/MediaBox[0 0 ";
    pdf::AppendNumber(box, size.width());
    box += ' ';
    pdf::AppendNumber(box, size.height());
    box += ']';
    const QByteArray procSet = "/ProcSet[/PDF/Text/ImageB/ImageC]";

    std::vector<std::unique_ptr<ContentPart>> contents(parts.size());
    const auto read = [&](int part, qint64 offset, qint64 length) {
        std::unique_ptr<ContentPart>& content = contents[size_t(part)];
        if (!content)
            content = std::make_unique<ContentPart>(parts[size_t(part)], target);
        return content->Read(offset, length);
    };
    std::unique_ptr<TQRPdfQtPages> qt;
    QByteArray kids;
    // Content goes in as given under FlateDecode; the empty page below deflates its empty content
    // to match.
    const auto addPage = [&](const QByteArray& pageResources, const QByteArray& content) {
        const int page = file.Reserve(), stream = file.Reserve();
        file.Object(page, "<</Type/Page/Parent " + Ref(tree) + box + "/Resources" + pageResources + "/Contents "
                              + Ref(stream) + ">>");
        file.Stream(stream, "/Filter/FlateDecode", content);
        kids += Ref(page) + ' ';
    };
    for (const Placed& placed : pages) {
        const TQRPdfPageWriter::Page& page = *placed.page;
        // Pages without forms share one resources object; a page with forms gets its own
        // dictionary naming its pictures and Qt forms, beside the shared fonts.
        QByteArray pageResources = ' ' + Ref(resources);
        if (!page.forms.empty()) {
            // A page with forms names them beside the pictures it draws.
            if (!qt && qtPart.content)
                qt = std::make_unique<TQRPdfQtPages>(*qtPart.content, target, &shared.fonts, qtPart.release);
            if (!qt)
                throw EQRError(
                    platform::FileWriteError(target, QStringLiteral("brakuje stron dokumentu PDF")).message());
            QByteArray objects;
            for (const QByteArray& image : page.images)
                objects += '/' + image + ' ' + Ref(shared.images.Object(file, image));
            for (const auto& [name, qtPage] : page.forms)
                objects += '/' + name + ' ' + Ref(qt->Form(file, qtPage));
            pageResources = "<<" + procSet + "/Font " + Ref(fonts) + "/XObject<<" + objects + ">>>>";
        }
        addPage(pageResources, read(int(placed.part), page.offset, page.length));
        // A refused write ends the run here, before more parts are read and released.
        if (!file.Ok())
            return false;
    }
    // A report with no pages still gets one empty page, and the tree's Count below says 1 to
    // match.
    if (pages.empty())
        addPage(' ' + Ref(resources), pdf::Deflate(QByteArray()));

    // Written only after every page, once every picture the pages named is registered; the images
    // table reads its bytes through the same per-part readers.
    file.Object(fonts, "<<" + shared.fonts.Write(file) + ">>");
    file.Object(images, "<<" + shared.images.Write(file, read) + ">>");
    file.Object(resources, "<<" + procSet + "/Font " + Ref(fonts) + "/XObject " + Ref(images) + ">>");
    // Drops the trailing space left by addPage.
    kids.chop(1);
    file.Object(tree, "<</Type/Pages/Kids[" + kids + "]/Count " + QByteArray::number(std::max(1, pageCount)) + ">>");
    file.Object(catalog, "<</Type/Catalog/Pages " + Ref(tree) + ">>");
    file.Object(info, "<</Title " + pdf::TextString(report.DocumentTitle()) + "/Creator "
                          + pdf::TextString(QStringLiteral("TOLVIDAR.BI")) + "/Producer "
                          + pdf::TextString(QStringLiteral("TOLVIDAR.BI")) + "\n/CreationDate "
                          + DateString(QDateTime::currentDateTime()) + ">>");
    file.Finish(catalog, info);
    return file.Ok();
}
