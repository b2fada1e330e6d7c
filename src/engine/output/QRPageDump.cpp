/*
 * Turns prepared pages into text for checking their layout. Each page lists its bands in order,
 * the items of each band under it, and then the items that belong to the page itself. Pages are
 * read through TQRPreparedReport::Page and texts through ItemText, so page-count marks appear as
 * the report resolves them. Numbers are fixed to one decimal place, so dumps compare exactly.
 */
#include "engine/output/QRPageDump.h"
#include "engine/model/QRTypes.h"
#include <QMetaEnum>

namespace {

QString Num(double v)
{
    // Always one decimal place: 37.84 gives "37.8", and 20 gives "20.0".
    return QString::number(v, 'f', 1);
}

QString Point(double x, double y)
{
    return Num(x) + QLatin1Char(',') + Num(y);
}

QString Size(double w, double h)
{
    return Num(w) + QLatin1Char('x') + Num(h);
}

QString BandTypeName(int type)
{
    // The band type's enumerator name, taken from Qt's meta-object data for QR::TQRBandType.
    return QString::fromLatin1(QMetaEnum::fromType<QR::TQRBandType>().valueToKey(type));
}

} // namespace

QString DumpPreparedPage(const TQRPreparedReport& report, int pageIndex, bool withGeometry)
{
    const TQRPreparedPage page = report.Page(pageIndex);
    // The index is 0-based but shown 1-based: index 0 of a 3-page report gives "page 1/3".
    QString out = QStringLiteral("page %1/%2\n").arg(pageIndex + 1).arg(report.PageCount());
    const auto dumpItem = [&](const TQRPageItem& item) {
        QString line = QStringLiteral("    ");
        switch (item.kind) {
        case TQRPageItem::Text:
            line += QStringLiteral("text");
            if (withGeometry)
                line += QLatin1Char(' ') + Point(item.x, item.y);
            if (item.flags & TQRPageItem::AlignRight)
                line += QStringLiteral(" right");
            if (item.flags & TQRPageItem::AlignCenter)
                line += QStringLiteral(" center");
            // ItemText puts in the page count where the item shows it, or an ellipsis while
            // generation still runs.
            line += QStringLiteral(" \"") + report.ItemText(item) + QLatin1Char('"');
            break;
        case TQRPageItem::Line:
            line += QStringLiteral("line");
            if (withGeometry)
                line += QLatin1Char(' ') + Point(item.x, item.y) + QStringLiteral(" -> ")
                        + Point(item.x + item.w, item.y + item.h);
            break;
        case TQRPageItem::Rect:
        case TQRPageItem::Picture:
        case TQRPageItem::Drawing:
            // Rects, pictures and drawings share the same geometry output; a rect item with the
            // Ellipse flag is named "ellipse".
            line += item.kind == TQRPageItem::Picture     ? QStringLiteral("picture")
                    : item.kind == TQRPageItem::Drawing   ? QStringLiteral("drawing")
                    : (item.flags & TQRPageItem::Ellipse) ? QStringLiteral("ellipse")
                                                          : QStringLiteral("rect");
            if (withGeometry) {
                line += QLatin1Char(' ') + Point(item.x, item.y) + QLatin1Char(' ') + Size(item.w, item.h);
                // A picture's source part is shown only when one was set (sw > 0).
                if (item.kind == TQRPageItem::Picture && item.sw > 0)
                    line += QStringLiteral(" from ") + Point(item.sx, item.sy) + QLatin1Char(' ')
                            + Size(item.sw, item.sh);
            }
            break;
        case TQRPageItem::Rich:
            line += QStringLiteral("rich");
            if (withGeometry)
                line += QLatin1Char(' ') + Point(item.x, item.y) + QLatin1Char(' ') + Size(item.w, item.h);
            // Line breaks become "|", so each item stays on one line.
            line += QStringLiteral(" \"") + report.ItemText(item).replace(QLatin1Char('\n'), QLatin1Char('|'))
                    + QLatin1Char('"');
            break;
        // Returning here also skips the newline, so value items leave no empty line.
        case TQRPageItem::Value: return; // not shown
        }
        out += line + QLatin1Char('\n');
    };
    for (size_t b = 0; b < page.bands.size(); ++b) {
        const TQRPageBand& band = page.bands[b];
        out += QStringLiteral("  band %1 %2").arg(report.Name(band.name), BandTypeName(band.type));
        if (withGeometry)
            out += QLatin1Char(' ') + Point(band.x, band.y) + QLatin1Char(' ') + Size(band.w, band.h);
        out += QLatin1Char('\n');
        // Every item is scanned for each band and matched by band index, so within a band the
        // items keep their page order.
        for (const TQRPageItem& item : page.items)
            if (item.band == b)
                dumpItem(item);
    }
    bool pageItems = false;
    for (const TQRPageItem& item : page.items)
        if (item.band == TQRPageItem::kPageBand) {
            // The "page" heading appears once, and only when the page has items of its own.
            if (!pageItems)
                out += QStringLiteral("  page\n");
            pageItems = true;
            dumpItem(item);
        }
    return out;
}

QString DumpPreparedReport(const TQRPreparedReport& report, bool withGeometry)
{
    QString out;
    for (int i = 0; i < report.PageCount(); ++i)
        out += DumpPreparedPage(report, i, withGeometry);
    return out;
}
