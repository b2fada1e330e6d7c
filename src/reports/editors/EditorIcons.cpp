/*
 * Draws the editors' tool-button pictures at run time on transparent square pixmaps.
 * ControlAlignIcon takes a layout of three boxes and a dashed guide line for each alignment on a
 * 27-unit grid and scales it to the requested size. TextAlignIcon does the same with four bars on
 * a 16-unit grid, and FontIcon renders a single bold letter. Each function returns a QIcon built
 * from one pixmap, so the icon holds only that one size.
 */
#include "reports/editors/EditorIcons.h"
#include <QPainter>
#include <QPixmap>

namespace {

const QColor kAnchor(24, 64, 140);
const QColor kOther(150, 150, 150);
const QColor kGuide(200, 40, 40);

// Every picture starts from a fully transparent square, so only the drawn shapes show on the
// button.
QPixmap Canvas(int size)
{
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    return pixmap;
}

// Three boxes on a 27-unit grid, scaled to the picture: the first is the anchor.
struct Boxes {
    QRectF rects[3];
    QLineF guide;
};

// A zero rectangle marks a box that is not drawn, so the two Max cases show only two boxes. An
// alignment not listed returns an empty Boxes: all its rectangles are empty and its guide line has
// zero length.
Boxes Layout(TControlAlign align)
{
    switch (align) {
    case caHLeft: return {{{4, 3, 16, 5}, {4, 11, 10, 5}, {4, 19, 19, 5}}, {3, 1, 3, 26}};
    case caHRight: return {{{7, 3, 16, 5}, {13, 11, 10, 5}, {4, 19, 19, 5}}, {24, 1, 24, 26}};
    case caHCenter: return {{{5, 3, 17, 5}, {8.5, 11, 10, 5}, {4, 19, 19, 5}}, {13.5, 1, 13.5, 26}};
    case caHMax: return {{{6, 6, 15, 6}, {9, 15, 9, 6}, {0, 0, 0, 0}}, {13.5, 1, 13.5, 26}};
    case caHSpace: return {{{2, 8, 5, 11}, {11, 8, 5, 11}, {20, 8, 5, 11}}, {1, 24, 26, 24}};
    case caVTop: return {{{3, 4, 5, 16}, {11, 4, 5, 10}, {19, 4, 5, 19}}, {1, 3, 26, 3}};
    case caVCenter: return {{{3, 5, 5, 17}, {11, 8.5, 5, 10}, {19, 4, 5, 19}}, {1, 13.5, 26, 13.5}};
    case caVMax: return {{{6, 6, 6, 15}, {15, 9, 6, 9}, {0, 0, 0, 0}}, {1, 13.5, 26, 13.5}};
    case caVSpace: return {{{8, 2, 11, 5}, {8, 11, 11, 5}, {8, 20, 11, 5}}, {24, 1, 24, 26}};
    case caVBottom: return {{{3, 7, 5, 16}, {11, 13, 5, 10}, {19, 4, 5, 19}}, {1, 24, 26, 24}};
    }
    return {};
}

} // namespace

QIcon ControlAlignIcon(TControlAlign align, int size)
{
    QPixmap pixmap = Canvas(size);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // Scaling lets Layout's coordinates stay in 27 units: at size 27 the factor is 1, and at size
    // 54 every coordinate doubles.
    p.scale(size / 27.0, size / 27.0);
    const Boxes boxes = Layout(align);
    p.setPen(QPen(kGuide, 1, Qt::DashLine));
    p.drawLine(boxes.guide);
    for (int i = 0; i < 3; ++i) {
        // Skips the zeroed third box of the Max layouts.
        if (boxes.rects[i].isEmpty())
            continue;
        p.setPen(Qt::NoPen);
        p.setBrush(i == 0 ? kAnchor : kOther);
        p.drawRect(boxes.rects[i]);
    }
    if (align == caHMax || align == caVMax) { // the band the controls are centred in
        p.setPen(QPen(kOther, 1));
        p.setBrush(Qt::NoBrush);
        // The band outline is drawn last, so it lies over the boxes.
        p.drawRect(QRectF(1.5, 1.5, 24, 24));
    }
    return QIcon(pixmap);
}

QIcon TextAlignIcon(Qt::Alignment alignment, int size)
{
    QPixmap pixmap = Canvas(size);
    QPainter p(&pixmap);
    p.scale(size / 16.0, size / 16.0);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(40, 40, 40));
    const double widths[] = {12, 8, 12, 6};
    for (int i = 0; i < 4; ++i) {
        const double w = widths[i];
        // Bars start at x 2 for left, end at x 14 for right, and centre on 8 otherwise. For
        // example, the 6-wide bar centred gets x = 8 - 3 = 5. AlignRight is tested first, so a
        // value with both the right and centre bits draws right-aligned.
        const double x = alignment & Qt::AlignRight ? 14 - w : alignment & Qt::AlignHCenter ? 8 - w / 2 : 2;
        p.drawRect(QRectF(x, 2 + i * 3.5, w, 1.6));
    }
    return QIcon(pixmap);
}

QIcon FontIcon(int size)
{
    QPixmap pixmap = Canvas(size);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::TextAntialiasing);
    QFont font(QStringLiteral("Times New Roman"));
    // A pixel size two below the picture leaves a small margin. The family is only a request, so
    // Qt substitutes another face if it is not installed.
    font.setPixelSize(size - 2);
    font.setBold(true);
    p.setFont(font);
    p.setPen(QColor(24, 64, 140));
    p.drawText(QRect(0, 0, size, size), Qt::AlignCenter, QStringLiteral("A"));
    return QIcon(pixmap);
}
