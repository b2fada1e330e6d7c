/*
 * Converts the report model's fonts, colours and pen styles to and from Qt's, and works out the
 * geometry that frames, line shapes and check boxes are drawn with. Fonts go to QFont for painting
 * and come back from a QFont chosen by the user. Colours keep red in the low byte; negative values
 * name palette roles. The line helpers fill caller-supplied arrays and return how many entries
 * they set.
 */
#include "engine/model/QRGraphics.h"
#include <QCryptographicHash>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPalette>
#include <algorithm>
#include <cmath>

void TFont::Assign(const TFont& other)
{
    // Copies all five fields, charset and colour included, unlike AssignQFont.
    FCharset = other.FCharset;
    FColor = other.FColor;
    FName = other.FName;
    FSize = other.FSize;
    FStyle = other.FStyle;
}

QFont TFont::ToQFont() const
{
    QFont font(FName);
    // A zero or negative size would be invalid for QFont, so it becomes 1 point.
    font.setPointSize(FSize > 0 ? FSize : 1);
    font.setBold(FStyle.testFlag(QR::fsBold));
    font.setItalic(FStyle.testFlag(QR::fsItalic));
    font.setUnderline(FStyle.testFlag(QR::fsUnderline));
    font.setStrikeOut(FStyle.testFlag(QR::fsStrikeOut));
    return font;
}

void TFont::AssignQFont(const QFont& font)
{
    FName = font.family();
    // pointSize is -1 for a font sized in pixels; then the rounded float size is tried, and if
    // neither is positive the old FSize stays. Charset and colour are never touched.
    const int size = font.pointSize() > 0 ? font.pointSize() : qRound(font.pointSizeF());
    if (size > 0)
        FSize = size;
    QR::TFontStyles style;
    style.setFlag(QR::fsBold, font.bold());
    style.setFlag(QR::fsItalic, font.italic());
    style.setFlag(QR::fsUnderline, font.underline());
    style.setFlag(QR::fsStrikeOut, font.strikeOut());
    FStyle = style;
}

QString TPicture::Key() const
{
    // Computed lazily as the hex MD5 of the picture data and cached; empty data gives an empty
    // key.
    if (FKey.isEmpty() && !FData.isEmpty())
        FKey = QString::fromLatin1(QCryptographicHash::hash(FData, QCryptographicHash::Md5).toHex());
    return FKey;
}

QColor ColorToQColor(TColor color)
{
    if (color == QR::clDefault || color == QR::clWindow)
        return QGuiApplication::palette().color(QPalette::Base);
    if (color == QR::clWindowText)
        return QGuiApplication::palette().color(QPalette::Text);
    if (color == QR::clBtnFace)
        return QGuiApplication::palette().color(QPalette::Button);
    if (color < 0)
        return QGuiApplication::palette().color(QPalette::Window);
    // Red in the low byte, then green, then blue: 0x0080FF gives red 255, green 128, blue 0.
    return QColor(color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF);
}

TColor QColorToColor(const QColor& color)
{
    // Alpha is dropped, and the result is never negative, so a palette-role colour comes back as a
    // plain colour.
    return color.red() | (color.green() << 8) | (color.blue() << 16);
}

Qt::PenStyle ToQtPenStyle(QR::TPenStyle style)
{
    switch (style) {
    case QR::psDash: return Qt::DashLine;
    case QR::psDot: return Qt::DotLine;
    case QR::psDashDot: return Qt::DashDotLine;
    case QR::psDashDotDot: return Qt::DashDotDotLine;
    case QR::psClear: return Qt::NoPen;
    // psSolid and any other style not listed draw a solid line.
    default: return Qt::SolidLine;
    }
}

// Fills lines in the order top, bottom, left, right, skipping edges that are off, and returns how
// many were set (0 to 4); later entries are left untouched.
int FrameLines(const TQRFrame& frame, const QRectF& r, QLineF (&lines)[4])
{
    int n = 0;
    if (frame.DrawTop())
        lines[n++] = QLineF(r.topLeft(), r.topRight());
    if (frame.DrawBottom())
        lines[n++] = QLineF(r.bottomLeft(), r.bottomRight());
    if (frame.DrawLeft())
        lines[n++] = QLineF(r.topLeft(), r.bottomLeft());
    if (frame.DrawRight())
        lines[n++] = QLineF(r.topRight(), r.bottomRight());
    return n;
}

int ShapeLines(QR::TQRShapeType shape, const QRectF& box, QLineF (&lines)[2])
{
    switch (shape) {
    // The vertical line runs through the box's centre; the horizontal one below does likewise.
    case QR::qrsVertLine: lines[0] = QLineF(box.center().x(), box.top(), box.center().x(), box.bottom()); return 1;
    case QR::qrsHorLine: lines[0] = QLineF(box.left(), box.center().y(), box.right(), box.center().y()); return 1;
    case QR::qrsTopAndBottom:
        lines[0] = QLineF(box.topLeft(), box.topRight());
        lines[1] = QLineF(box.bottomLeft(), box.bottomRight());
        return 2;
    case QR::qrsRightAndLeft:
        lines[0] = QLineF(box.topLeft(), box.bottomLeft());
        lines[1] = QLineF(box.topRight(), box.bottomRight());
        return 2;
    // Other shapes give no lines and leave the array untouched.
    default: return 0;
    }
}

double ReportLineHeight(const TFont& font)
{
    QFont f = font.ToQFont();
    f.setHintingPreference(QFont::PreferNoHinting);
    // Converts points to pixels at 96 per inch without hinting: a 10 point font gives 13.33,
    // rounded to 13 pixels.
    f.setPixelSize(qMax(1, qRound(font.Size() * 96.0 / 72.0)));
    return QFontMetricsF(f).height();
}

TQRCheckBoxParts CheckBoxParts(const QRectF& area, double lineHeight)
{
    TQRCheckBoxParts parts;
    // The box side is the smallest of the area's width, its height and the floored line height,
    // but at least 4: an area of 100 by 20 with line height 15.6 gives 15.
    const double side = std::max(4.0, std::min({area.width(), area.height(), std::floor(lineHeight)}));
    // Inset by half a pixel and one pixel smaller, so a one-pixel pen stays inside the side: 15
    // gives a 14-pixel box at x + 0.5.
    parts.box = QRectF(area.x() + 0.5, area.y() + 0.5, side - 1, side - 1);
    const QRectF& b = parts.box;
    const QPointF low(b.left() + b.width() * 0.42, b.top() + b.height() * 0.78);
    parts.tick[0] = QLineF(QPointF(b.left() + b.width() * 0.2, b.top() + b.height() * 0.5), low);
    parts.tick[1] = QLineF(low, QPointF(b.left() + b.width() * 0.82, b.top() + b.height() * 0.2));
    // The caption starts 4 pixels past the box: with side 15 it starts 19 pixels in and keeps 81
    // of 100 in width, never below 0.
    const double gap = side + 4;
    parts.caption = QRectF(area.x() + gap, area.y(), std::max(0.0, area.width() - gap), area.height());
    return parts;
}
