// Generated pages as compact, device-independent display lists: text runs, lines,
// rectangles, pictures by reference and rich texts, grouped by the band print that placed them.
// Coordinates are report pixels (1/96 inch) from the page's top left corner. Finished
// pages are kept in a temporary file, so memory stays flat however many pages there are.
// One thread adds pages while others read the finished ones (an output drawing them meanwhile).
#pragma once
#include "engine/text/QRRichDocument.h"
#include <QByteArray>
#include <QCache>
#include <QFont>
#include <QHash>
#include <QImage>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <QTemporaryFile>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <vector>

class TFont;

struct TQRPageItem {
    enum Kind : quint8 { Text, Line, Rect, Picture, Rich, Drawing, Value };
    enum Flag : quint8 {
        AlignRight = 1,  // Text, Rich
        AlignCenter = 2, // Text, Rich
        PageCount = 4,   // Text: holds the page count mark
        Ellipse = 8,     // Rect
        RichRtf = 16,    // Rich: the text is RTF
        RichHtml = 32,   // Rich: the text is HTML (neither: plain text)
        NoWrap = 64,     // Rich: lines are not wrapped at the box's width
        InValue = 128,   // Text: a line of a text that a Value item carries whole
    };
    // Items that belong to the page rather than to a band print (the report's frame).
    static constexpr quint16 kPageBand = 0xFFFF;
    Kind kind = Text;
    quint8 flags = 0;
    quint8 penStyle = 0;              // Line, Rect: QR::TPenStyle
    quint16 font = 0;                 // Text, Rich: index into the report's font table
    quint16 band = 0;                 // index of the band print on its page, or kPageBand
    float x = 0, y = 0, w = 0, h = 0; // Line: from (x, y) to (x + w, y + h)
    float penWidth = 0;               // Line, Rect: 0 = no outline
    quint32 color = 0;                // Text, Rich: text colour; Line, Rect: pen colour (QRgb)
    quint32 fill = 0;                 // Rect: fill colour (QRgb, alpha 0 = none)
    // Value: the whole text of a print whose lines (InValue) do not carry it, at the print's box;
    // exports write it, drawings leave it out.
    // Text, Value: the text; Picture: the picture's key; Rich: its source; Drawing: the key of its paint
    // commands (a QPicture's data, drawn into the box from its top left corner at report pixels).
    QString text;
    // Picture: the part of the picture drawn into the box, in its pixels; empty = all of it.
    float sx = 0, sy = 0, sw = 0, sh = 0;

    // Text: the control's box; the text starts at its left edge (or ends at its right
    // edge, or is centred in it) with its ascent at the top. Rich: the box the document is
    // laid out in (its width) and cut at.
    QRectF Box() const { return QRectF(x, y, w, h); }
    QRectF SourceRect() const { return QRectF(sx, sy, sw, sh); }
};

// One print of a band on a page.
struct TQRPageBand {
    quint16 name = 0; // index into the report's name table
    quint8 type = 0;  // QR::TQRBandType
    float x = 0, y = 0, w = 0, h = 0;
};

struct TQRPreparedPage {
    std::vector<TQRPageBand> bands;
    std::vector<TQRPageItem> items;
    void Clear()
    {
        bands.clear();
        items.clear();
    }
};

// A font of the page items with its metrics in report pixels.
struct TQRFontSpec {
    QString family;
    double pointSize = 10;
    bool bold = false, italic = false, underline = false, strikeOut = false;
    double ascent = 0, height = 0;
    QFont ToQFont() const;
};

class TQRPreparedReport {
public:
    explicit TQRPreparedReport(QSizeF pageSize = QSizeF(794, 1123));
    ~TQRPreparedReport();
    TQRPreparedReport(const TQRPreparedReport&) = delete;
    TQRPreparedReport& operator=(const TQRPreparedReport&) = delete;

    // Page size in report pixels.
    QSizeF PageSize() const { return FPageSize; }
    void SetPageSize(QSizeF size) { FPageSize = size; }
    QString Title() const { return FTitle; }
    void SetTitle(const QString& title) { FTitle = title; }
    // The title a written document carries (PDF, HTML, a print job): the report's own name, without
    // the main window's banner the preview's caption has ("banner - [name]") and, for a report
    // file, without its folder and extension.
    QString DocumentTitle() const;

    int AddFont(const TFont& font);
    const TQRFontSpec& Font(int index) const;
    int FontCount() const;
    int AddName(const QString& name);
    const QString& Name(int index) const;
    // Pictures are stored once and referenced by key.
    QString AddPicture(const QByteArray& data);
    // The picture decoded; kept decoded while it is in use (a preview's repaints).
    QImage Picture(const QString& key) const;
    // Why the picture under the key cannot be read (too large, damaged); empty when it can.
    QString PictureProblem(const QString& key) const;
    // The picture under the key as it prints in a box of `target` printed pixels, from its part
    // `source` (its pixels; empty: all of it): decoded and scaled down once, stored under a key of
    // its own, which this returns; the key itself when the picture fits as it is. Empty when the
    // picture cannot be read.
    QString FitPicture(const QString& key, const QRect& source, const QSize& target);
    // The picture's size in pixels, read without decoding it (empty when it cannot be read).
    QSize PictureSize(const QString& key) const;
    // The bytes stored under the key (a drawing's paint commands).
    QByteArray PictureData(const QString& key) const;

    // Writes the page to the page file; throws EQRError naming the file and the reason
    // (a full temporary folder) when it does not get there whole.
    void AddPage(TQRPreparedPage page);
    int PageCount() const;
    // False while generation still adds pages; the page count shows as "…" until then.
    bool Finished() const;
    void SetFinished(bool finished);
    // Waits until page `index` is finished (true) or the report is finished without it or
    // `stop` is set (false). WakeWaiting() lets waiting threads look at their `stop` again.
    bool WaitForPage(int index, const std::atomic<bool>& stop) const;
    // Waits until the report is finished (true) or `stop` is set.
    bool WaitUntilFinished(const std::atomic<bool>& stop) const;
    void WakeWaiting() const;
    // Pages handed over in memory to the readers that follow generation (outputs drawing them
    // meanwhile, each page taken by one), so that they need not read them back from the page
    // file. While this is on, adding a page waits, once `pages` handed-over pages wait for the
    // readers, until half of them are taken.
    void StartHandOver(int pages);
    // The readers take no more pages that way (one ended, or waits for the end of generation):
    // adding pages waits for them no more.
    void StopHandOver() const;
    // Page `index` when it was handed over and waits for its reader; else false.
    bool TakeHandedOver(int index, TQRPreparedPage& page) const;
    // Page 0 .. PageCount() - 1, read back from the page file; throws EQRError when it
    // cannot be read back whole.
    TQRPreparedPage Page(int index) const;
    // The text an item shows (the page count filled in); a rich text's plain text.
    QString ItemText(const TQRPageItem& item) const;
    // What a rich-text item's document is made from.
    TQRRichSpec RichSpecOf(const TQRPageItem& item) const;

    // What generation tells the user once it ends (a picture that cannot be read), each once.
    void AddWarning(const QString& text);
    QStringList Warnings() const;

    // The character that stands for the page count in texts until it is known.
    static QChar PageCountMark() { return QChar(0xE000); }

private:
    QSizeF FPageSize;
    QString FTitle;
    // Guards what follows, which the generating thread changes while others read.
    mutable std::mutex FLock;
    mutable std::condition_variable FChanged;
    mutable std::condition_variable FRoom; // the hand-over has room again
    bool FFinished = true;
    std::deque<TQRFontSpec> FFonts;
    std::deque<QString> FNames;
    QHash<QString, int> FNameIndex;
    QHash<QString, QByteArray> FPictures;
    mutable QHash<QString, QSize> FPictureSizes;
    mutable QHash<QString, QString> FPictureProblems;
    mutable QCache<QString, QImage> FDecoded{256 * 1024}; // cost in KB
    QStringList FWarnings;
    std::unique_ptr<QTemporaryFile> FFile;
    std::vector<qint64> FOffsets;
    qint64 FEnd = 0; // where the next page goes
    mutable int FCachedIndex = -1;
    mutable TQRPreparedPage FCached;
    mutable int FHandOverLimit = 0; // 0: pages are not handed over
    mutable std::deque<std::pair<int, TQRPreparedPage>> FHandedOver;
};
