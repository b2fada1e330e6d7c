// One thread's share of a PDF's pages: each page's content written by us (texts as glyphs of the
// document's shared fonts, lines, rectangles, pictures), compressed, into this thread's part
// file; what only Qt draws (formatted texts, charts, texts in fonts without TrueType outlines,
// see-through fills) goes to the document's Qt writer, one page there per group of such items,
// which the document takes in as a form drawn where the group stood. A group ends at a text of ours, so
// that the texts are drawn in the order they stand; where that would make more than a few groups,
// Qt draws the texts of ours too: one group for the page.
#pragma once
#include "engine/output/pdf/QRPdfFonts.h"
#include "engine/output/pdf/QRPdfImages.h"
#include "engine/output/pdf/QRPdfQtWriter.h"
#include "engine/output/pdf/QRPdfSyntax.h"
#include "engine/output/pdf/QRPdfTextSetter.h"
#include <QByteArray>
#include <QRectF>
#include <QSizeF>
#include <functional>
#include <memory>
#include <vector>

class QIODevice;
class TQRPreparedReport;
struct TQRPageItem;
struct TQRPreparedPage;

// What the threads drawing one document share.
struct TQRPdfShared {
    TQRPdfShared(const TQRPreparedReport& report, std::function<QIODevice&()> qtPart) : qt(report, std::move(qtPart)) {}
    TQRPdfFontTable fonts;
    TQRPdfImageTable images;
    TQRPdfQtWriter qt;
};

class TQRPdfPageWriter {
public:
    struct Page {
        int index = 0;
        qint64 offset = 0, length = 0; // the compressed content in the part
        std::vector<QByteArray> images;
        std::vector<std::pair<QByteArray, int>> forms; // name, page of the Qt part
    };
    // This thread's part is number `partIndex` of the document.
    TQRPdfPageWriter(const TQRPreparedReport& report, TQRPdfShared& shared, int partIndex, QIODevice& part);
    ~TQRPdfPageWriter();
    // Draws page `index`. The part's file knows when it did not take the bytes.
    void Draw(const TQRPreparedPage& page, int index);

    const std::vector<Page>& Pages() const { return FPages; }
    // The page's height in points (as Qt's PDF writer sizes pages).
    static QSizeF PagePoints(const TQRPreparedReport& report);

private:
    struct Stream;
    // Only Qt draws the item (a text: its font is not one the PDF takes).
    bool QtDraws(const TQRPageItem& item);
    // False when Qt has to draw the text; `box` (its row) gets where it puts ink when drawn.
    bool DrawText(Stream& s, const TQRPageItem& item, QRectF& box);
    void DrawLine(Stream& s, const TQRPageItem& item);
    void DrawRect(Stream& s, const TQRPageItem& item);
    void DrawPicture(Stream& s, Page& page, const TQRPageItem& item);
    // Writes the bytes into the part; where they went.
    qint64 Append(const QByteArray& bytes);

    const TQRPreparedReport& FReport;
    TQRPdfShared& FShared;
    const int FPartIndex;
    QIODevice& FPart;
    TQRPdfTextSetter FSetter;
    TQRPdfSetText FSet;
    QByteArray FContent, FCompressed;
    pdf::TDeflater FDeflater;
    double FHeight;
    qint64 FAt = 0;
    std::vector<Page> FPages;
};
