#include "engine/output/pdf/QRPdfPageWriter.h"
#include "engine/model/QRTypes.h"
#include "engine/output/QRPreparedReport.h"
#include "engine/output/pdf/QRPdfSyntax.h"
#include <QIODevice>
#include <algorithm>
#include <cmath>

namespace {

constexpr double kPt = 0.75;             // points per report pixel
constexpr double kDevicePt = 72.0 / 600; // a pixel of Qt's PDF writer, which measured thin pens

// Qt's dash patterns, in pen widths.
const std::vector<double>& DashPattern(int style)
{
    static const std::vector<double> patterns[] = {{}, {4, 2}, {1, 2}, {4, 2, 1, 2}, {4, 2, 1, 2, 1, 2}};
    return patterns[style >= QR::psDash && style <= QR::psDashDotDot ? style : 0];
}

// A line's width in points, 0 for the thinnest line a device draws (as Qt's writer had it).
double PenWidth(const TQRPageItem& item)
{
    return item.penWidth * 600.0 / 96.0 < 1 ? 0 : item.penWidth * kPt;
}

} // namespace

// A page's content with the graphics state it has set, so that nothing is said twice.
struct TQRPdfPageWriter::Stream {
    QByteArray& out;
    bool inText = false;
    const TQRPdfFace* font = nullptr;
    double size = -1;
    qint64 fill = -1, stroke = -1;
    double width = -1;
    int dash = -1;
    int render = 0; // text rendering mode: 0 fill, 2 fill and stroke

    void Num(double v)
    {
        pdf::AppendNumber(out, v);
        out += ' ';
    }
    void EndText()
    {
        if (inText) {
            Render(0, 0);
            out += "ET\n";
            inText = false;
        }
    }
    // Filled glyphs, or (a bold the font lacks) filled and stroked with lines `w` wide.
    void Render(int mode, double w)
    {
        if (mode == 2 && w != width) {
            Num(w);
            out += "w\n";
            width = w;
        }
        if (mode == 2 && dash != QR::psSolid) {
            out += "[]0 d\n";
            dash = QR::psSolid;
        }
        if (mode != render) {
            out += mode == 2 ? "2 Tr\n" : "0 Tr\n";
            render = mode;
        }
    }
    void Color(QRgb rgb, bool stroking)
    {
        qint64& current = stroking ? stroke : fill;
        if (current == qint64(rgb & 0xFFFFFF))
            return;
        current = rgb & 0xFFFFFF;
        Num(qRed(rgb) / 255.0);
        Num(qGreen(rgb) / 255.0);
        Num(qBlue(rgb) / 255.0);
        out += stroking ? "RG\n" : "rg\n";
    }
    // The line's width, dashes and colour.
    void Pen(const TQRPageItem& item)
    {
        const double w = PenWidth(item);
        if (w != width) {
            Num(w);
            out += "w\n";
            width = w;
            dash = -1;
        }
        if (item.penStyle != dash) {
            const double unit = w < 0.001 ? kDevicePt : w;
            out += '[';
            for (const double d : DashPattern(item.penStyle))
                Num(d * unit);
            out += "]0 d\n";
            dash = item.penStyle;
        }
        Color(item.color, true);
    }
};

QSizeF TQRPdfPageWriter::PagePoints(const TQRPreparedReport& report)
{
    return TQRPdfQtWriter::PageSizeOf(report).sizePoints();
}

TQRPdfPageWriter::TQRPdfPageWriter(const TQRPreparedReport& report, TQRPdfShared& shared, int partIndex,
                                   QIODevice& part)
    : FReport(report), FShared(shared), FPartIndex(partIndex), FPart(part), FSetter(shared.fonts),
      FHeight(PagePoints(report).height())
{
}

TQRPdfPageWriter::~TQRPdfPageWriter() = default;

qint64 TQRPdfPageWriter::Append(const QByteArray& bytes)
{
    const qint64 at = FAt;
    FPart.write(bytes);
    FAt += bytes.size();
    return at;
}

void TQRPdfPageWriter::Draw(const TQRPreparedPage& page, int index)
{
    Page record;
    record.index = index;
    FContent.resize(0); // the memory of the last page serves this one
    Stream s{FContent};
    s.out += "2 J 2 j\n";
    // Items only Qt draws, in groups: an item joins the open group when nothing we drew since
    // the group began reaches into its box, so drawing the group where it began keeps every
    // overlap as it was.
    // A text of ours drawn since closes the group too, so that texts stay in reading order; where
    // that would make more than a few groups (a column Qt draws between columns of ours), Qt draws
    // the page (pictures aside) as one group, not one group a row, and the page needs no font of ours.
    constexpr int kGroups = 3;
    int textsBetween = 0;
    bool qtSeen = false, textSinceQt = false;
    for (const TQRPageItem& item : page.items) {
        if (QtDraws(item)) {
            textsBetween += textSinceQt ? 1 : 0;
            qtSeen = true;
            textSinceQt = false;
        } else if (item.kind == TQRPageItem::Text && qtSeen) {
            textSinceQt = true;
        }
    }
    const bool qtPage = textsBetween >= kGroups;
    std::vector<TQRPageItem> group;
    std::vector<QRectF> drawnSince;
    bool textSince = false;
    const auto closeGroup = [&] {
        if (!group.empty())
            record.forms.back().second = FShared.qt.Draw(std::move(group));
        group.clear();
        drawnSince.clear();
        textSince = false;
    };
    const auto joins = [&](const QRectF& box) {
        return !group.empty() && !textSince
               && std::none_of(drawnSince.begin(), drawnSince.end(),
                               [&](const QRectF& drawn) { return drawn.intersects(box); });
    };
    for (const TQRPageItem& item : page.items) {
        // Where the item may put ink, with a pixel to spare (a text's accents, a pen's width).
        QRectF box = item.Box().normalized().adjusted(-1, -1, 1, 1);
        bool drawn = true;
        switch (item.kind) {
        case TQRPageItem::Text:
            // A text Qt draws may run past its box: its row across the page.
            box = QRectF(0, item.y - 1, FReport.PageSize().width(), item.h + 2);
            drawn = !qtPage && DrawText(s, item, box);
            break;
        case TQRPageItem::Line:
        case TQRPageItem::Rect:
            drawn = !qtPage && !QtDraws(item);
            if (drawn)
                item.kind == TQRPageItem::Line ? DrawLine(s, item) : DrawRect(s, item);
            box.adjust(-item.penWidth, -item.penWidth, item.penWidth, item.penWidth);
            break;
        case TQRPageItem::Picture: DrawPicture(s, record, item); break;
        case TQRPageItem::Rich:
        case TQRPageItem::Drawing: drawn = false; break;
        case TQRPageItem::Value: continue;
        }
        if (drawn) {
            if (!group.empty()) {
                drawnSince.push_back(box);
                textSince = textSince || item.kind == TQRPageItem::Text;
            }
            continue;
        }
        if (!joins(box)) {
            closeGroup();
            s.EndText();
            QByteArray name = "Q";
            pdf::AppendInt(name, index);
            name += '_';
            pdf::AppendInt(name, qint64(record.forms.size()));
            s.out += '/' + name + " Do\n";
            record.forms.emplace_back(name, -1);
        }
        group.push_back(item);
    }
    closeGroup();
    s.EndText();
    FDeflater.Deflate(s.out, FCompressed);
    record.length = FCompressed.size();
    record.offset = Append(FCompressed);
    FPages.push_back(std::move(record));
}

bool TQRPdfPageWriter::QtDraws(const TQRPageItem& item)
{
    switch (item.kind) {
    case TQRPageItem::Text: return !FSetter.Font(item.font, FReport).usable;
    case TQRPageItem::Rect: return qAlpha(item.fill) != 0 && qAlpha(item.fill) != 255;
    case TQRPageItem::Rich:
    case TQRPageItem::Drawing: return true;
    default: return false;
    }
}

bool TQRPdfPageWriter::DrawText(Stream& s, const TQRPageItem& item, QRectF& box)
{
    const TQRPdfFont& font = FSetter.Font(item.font, FReport);
    if (!font.usable)
        return false;
    const QString text = FReport.ItemText(item);
    if (!FSetter.Set(item.font, text, FSet))
        return false;
    double x = item.x * kPt;
    if (item.flags & TQRPageItem::AlignRight)
        x = (item.x + item.w) * kPt - FSet.width;
    else if (item.flags & TQRPageItem::AlignCenter)
        x = item.x * kPt + (item.w * kPt - FSet.width) / 2;
    const double baseline = FHeight - item.y * kPt - font.ascent;
    // A slanted glyph leans past its advance by up to a third of the row's height.
    box = QRectF(x / kPt - 1, item.y - 1, FSet.width / kPt + 2 + item.h / 3, item.h + 2);
    if (!s.inText) {
        s.out += "BT\n";
        s.inText = true;
    }
    s.Color(item.color, false);
    for (const TQRPdfGlyphRun& run : FSet.runs) {
        if (run.face != s.font || run.size != s.size) {
            s.out += '/' + run.face->resource + ' ';
            s.Num(run.size);
            s.out += "Tf\n";
            s.font = run.face;
            s.size = run.size;
        }
        if (run.bold)
            s.Color(item.color, true);
        s.Render(run.bold ? 2 : 0, TQRPdfTextSetter::BoldStroke(run.size));
        s.out += run.italic ? "1 0 " : "1 0 0 1 ";
        if (run.italic) {
            s.Num(TQRPdfTextSetter::kSlant);
            s.out += "1 ";
        }
        s.Num(x + run.x);
        s.Num(baseline + run.y);
        s.out += "Tm\n";
        if (!run.actualText.isEmpty())
            s.out += "/Span<</ActualText" + pdf::TextString(run.actualText) + ">>BDC\n";
        if (run.adjust.empty()) {
            s.out += '<';
            pdf::AppendGlyphs(s.out, run.codes.data(), run.codes.size());
            s.out += ">Tj\n";
            if (run.closesSpan)
                s.out += "EMC\n";
            continue;
        }
        s.out += "[<";
        for (size_t g = 0, from = 0; g <= run.codes.size(); ++g) {
            if (g == run.codes.size() || (g > 0 && run.adjust[g] != 0)) {
                pdf::AppendGlyphs(s.out, run.codes.data() + from, g - from);
                from = g;
                if (g == run.codes.size())
                    break;
                s.out += '>';
                pdf::AppendNumber(s.out, run.adjust[g]);
                s.out += '<';
            }
        }
        s.out += ">]TJ\n";
        if (run.closesSpan)
            s.out += "EMC\n";
    }
    if (font.underline || font.strikeOut) {
        s.EndText();
        s.Color(item.color, false);
        for (const double at : {font.underline ? font.underlinePos : NAN, font.strikeOut ? font.strikeOutPos : NAN}) {
            if (std::isnan(at))
                continue;
            s.Num(x);
            s.Num(baseline - at - font.lineWidth / 2);
            s.Num(FSet.width);
            s.Num(font.lineWidth);
            s.out += "re f\n";
        }
    }
    return true;
}

void TQRPdfPageWriter::DrawLine(Stream& s, const TQRPageItem& item)
{
    if (item.penStyle == QR::psClear)
        return;
    s.EndText();
    s.Pen(item);
    s.Num(item.x * kPt);
    s.Num(FHeight - item.y * kPt);
    s.out += "m ";
    s.Num((item.x + item.w) * kPt);
    s.Num(FHeight - (item.y + item.h) * kPt);
    s.out += "l S\n";
}

void TQRPdfPageWriter::DrawRect(Stream& s, const TQRPageItem& item)
{
    const bool fill = qAlpha(item.fill) != 0;
    const bool stroke = item.penWidth > 0 && item.penStyle != QR::psClear;
    if (!fill && !stroke)
        return;
    s.EndText();
    if (stroke)
        s.Pen(item);
    if (fill)
        s.Color(item.fill, false);
    const QRectF r = item.Box().normalized();
    const double x = r.x() * kPt, y = FHeight - r.bottom() * kPt, w = r.width() * kPt, h = r.height() * kPt;
    if (item.flags & TQRPageItem::Ellipse) {
        // Four Bézier quarters.
        constexpr double k = 0.5522847498;
        const double cx = x + w / 2, cy = y + h / 2, rx = w / 2, ry = h / 2;
        s.Num(cx + rx);
        s.Num(cy);
        s.out += "m ";
        const double pts[4][6] = {{cx + rx, cy + k * ry, cx + k * rx, cy + ry, cx, cy + ry},
                                  {cx - k * rx, cy + ry, cx - rx, cy + k * ry, cx - rx, cy},
                                  {cx - rx, cy - k * ry, cx - k * rx, cy - ry, cx, cy - ry},
                                  {cx + k * rx, cy - ry, cx + rx, cy - k * ry, cx + rx, cy}};
        for (const auto& p : pts) {
            for (const double v : p)
                s.Num(v);
            s.out += "c ";
        }
        s.out += "h ";
    } else {
        s.Num(x);
        s.Num(y);
        s.Num(w);
        s.Num(h);
        s.out += "re ";
    }
    s.out += fill && stroke ? "B\n" : fill ? "f\n" : "S\n";
}

void TQRPdfPageWriter::DrawPicture(Stream& s, Page& page, const TQRPageItem& item)
{
    const QSize size = FReport.PictureSize(item.text);
    if (!size.isValid() || size.isEmpty())
        return;
    s.EndText();
    const QByteArray name = FShared.images.Name(FReport, item.text, FPartIndex,
                                                [this](const QByteArray& bytes) { return Append(bytes); });
    if (std::find(page.images.begin(), page.images.end(), name) == page.images.end())
        page.images.push_back(name);
    const double x = item.x * kPt, top = FHeight - item.y * kPt, w = item.w * kPt, h = item.h * kPt;
    s.out += "q ";
    double kx = w, ky = h, left = x, bottom = top - h;
    if (item.sw > 0 && item.sh > 0) {
        // The part of the picture that fills the box: the whole picture scaled, cut at the box.
        s.Num(x);
        s.Num(top - h);
        s.Num(w);
        s.Num(h);
        s.out += "re W n ";
        kx = w / item.sw * size.width();
        ky = h / item.sh * size.height();
        left = x - item.sx * w / item.sw;
        bottom = top + item.sy * h / item.sh - ky;
    }
    s.Num(kx);
    s.out += "0 0 ";
    s.Num(ky);
    s.Num(left);
    s.Num(bottom);
    s.out += "cm /" + name + " Do Q\n";
}
