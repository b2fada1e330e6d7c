#include "engine/design/QRDesignText.h"
#include "engine/model/QRGraphics.h"
#include "engine/model/QRPage.h"
#include "engine/model/QRPControls.h"
#include "engine/model/QRPrintables.h"
#include <QFontMetricsF>
#include <QHash>
#include <QImage>
#include <cmath>

QString DesignText(const TQRCustomLabel& label)
{
    if (const auto* db = qobject_cast<const TQRDBText*>(&label))
        return db->DataField().isEmpty() ? db->Name() : db->DataField();
    // Like a database text without its field, an expression without one shows its name.
    if (const auto* expr = qobject_cast<const TQRExpr*>(&label))
        return expr->Expression().isEmpty() ? expr->Name() : expr->Expression();
    if (const auto* sys = qobject_cast<const TQRSysData*>(&label))
        return sys->Text() + EnumKey(sys->Data());
    if (const auto* memo = qobject_cast<const TQRMemo*>(&label))
        return memo->Lines().join(QLatin1Char('\n'));
    if (const auto* memo = qobject_cast<const TQRExprMemo*>(&label))
        return memo->Lines().join(QLatin1Char('\n'));
    // A check box prints its caption; without one it shows where its value comes from.
    if (const auto* box = qobject_cast<const TQRPCheckBox*>(&label))
        return box->Caption().isEmpty() ? box->DataField() : box->Caption();
    if (const auto* box = qobject_cast<const TQRPExprCheckbox*>(&label))
        return box->Caption().isEmpty() ? box->Expression() : box->Caption();
    return label.Caption();
}

namespace {

// The longest side of the largest page, in report pixels.
constexpr double kLargestPage = kMaxPageMM * kPixelsPerMM;

// The smallest share of a pixel a character is counted to take.
constexpr int kCharsPerPixel = 4;

qsizetype CharsIn(double width)
{
    return qsizetype(std::ceil(std::clamp(width, 0.0, kLargestPage))) * kCharsPerPixel + kCharsPerPixel;
}

// `count` characters of a line from `from`, never splitting a surrogate pair.
QStringView Piece(QStringView line, qsizetype from, qsizetype count)
{
    if (from > 0 && line.at(from).isLowSurrogate())
        ++from, --count;
    if (count <= 0 || from >= line.size())
        return {};
    count = std::min(count, line.size() - from);
    if (from + count < line.size() && line.at(from + count - 1).isHighSurrogate())
        --count;
    return line.mid(from, count);
}

} // namespace

QString ShownText(QStringView text, double width, double height, double lineHeight, bool wrap, int align)
{
    const qsizetype rows = qsizetype(std::ceil(std::clamp(height, 0.0, kLargestPage) / std::max(lineHeight, 0.25))) + 1;
    const qsizetype perLine = CharsIn(width) * (wrap ? rows : 1);
    QString shown;
    qsizetype row = 0;
    for (const QStringView line : text.tokenize(u'\n')) {
        if (row++ >= rows)
            break;
        if (row > 1)
            shown += u'\n';
        if (line.size() <= perLine) {
            shown += line;
            continue;
        }
        // Wrapped text shows its start; an unbroken line what its alignment puts in the box.
        qsizetype from = 0;
        if (!wrap && (align & Qt::AlignRight))
            from = line.size() - perLine;
        else if (!wrap && (align & Qt::AlignHCenter))
            from = (line.size() - perLine) / 2;
        shown += Piece(line, from, perLine);
    }
    return shown;
}

namespace {

// The text, font and alignment a control was last sized for (not a published property: never stored).
const char* const kFitKey = "tolvidarFitKey";

// Widest line in report pixels (96 per inch), measured as the page is drawn: unhinted.
double TextWidth(const TFont& font, const QStringList& lines)
{
    static QImage device = [] {
        QImage image(1, 1, QImage::Format_ARGB32_Premultiplied);
        image.setDotsPerMeterX(3780); // 96 dots per inch
        image.setDotsPerMeterY(3780);
        return image;
    }();
    // One set of metrics per font: a report's texts share a few fonts.
    static QHash<QString, QFontMetricsF> known;
    const QString key = QStringLiteral("%1|%2|%3").arg(font.Name()).arg(font.Size()).arg(font.Style().toInt());
    auto it = known.constFind(key);
    if (it == known.cend()) {
        QFont f = font.ToQFont();
        f.setHintingPreference(QFont::PreferNoHinting);
        f.setPointSizeF(font.Size() > 0 ? font.Size() * 96.0 / device.logicalDpiY() : 1);
        if (known.size() > 64)
            known.clear();
        it = known.insert(key, QFontMetricsF(f, &device));
    }
    const QFontMetricsF& metrics = *it;
    double widest = 0;
    for (const QString& line : lines)
        widest = std::max(widest, metrics.horizontalAdvance(line));
    // No wider than the largest page.
    return std::min(widest, kLargestPage);
}

// The text controls whose lines print as the designer shows them; check boxes and formatted
// texts lay themselves out.
bool SizedByText(const TQRControl& control)
{
    return qobject_cast<const TQRLabel*>(&control) || qobject_cast<const TQRDBText*>(&control)
           || qobject_cast<const TQRExpr*>(&control) || qobject_cast<const TQRSysData*>(&control)
           || qobject_cast<const TQRMemo*>(&control) || qobject_cast<const TQRExprMemo*>(&control);
}

// What the size of an auto-sized control follows: its text, font and alignment.
QString FitKey(const TQRCustomLabel& label, const QString& text)
{
    const TFont& font = *label.Font();
    return QStringLiteral("%1|%2|%3|%4|%5")
        .arg(text, font.Name())
        .arg(font.Size())
        .arg(font.Style().toInt())
        .arg(int(label.Alignment()));
}

} // namespace

void KeepAutoSize(TQRControl& control)
{
    auto* label = qobject_cast<TQRCustomLabel*>(&control);
    if (label && label->AutoSize() && SizedByText(control))
        label->setProperty(kFitKey, FitKey(*label, DesignText(*label)));
}

bool FitAutoSize(TQRControl& control)
{
    auto* label = qobject_cast<TQRCustomLabel*>(&control);
    if (!label || !label->AutoSize() || !SizedByText(control))
        return false;
    const QString text = DesignText(*label);
    // The size follows the text: a new text, font or alignment sizes the control again, while a
    // size the user gave it with the handles stays until then.
    const TFont& font = *label->Font();
    const QString key = FitKey(*label, text);
    if (label->property(kFitKey).toString() == key)
        return false;
    label->setProperty(kFitKey, key);
    if (text.isEmpty())
        return false;
    // Only the lines that the largest page can show are measured.
    const double lineHeight = ReportLineHeight(font);
    const qsizetype lineCount = text.count(QLatin1Char('\n')) + 1;
    const QStringList lines =
        ShownText(text, kLargestPage, kLargestPage, lineHeight, false, Qt::AlignLeft).split(QLatin1Char('\n'));
    const int width = std::max(1, int(std::ceil(TextWidth(font, lines) - 0.01)));
    const int height = std::max(1, int(std::ceil(std::min(lineCount * lineHeight, kLargestPage) - 0.01)));
    if (width == label->Width() && height == label->Height())
        return false;
    int left = label->Left();
    if (label->Alignment() == QR::taRightJustify)
        left += label->Width() - width;
    else if (label->Alignment() == QR::taCenter)
        left += (label->Width() - width) / 2;
    label->SetBounds(left, label->Top(), width, height);
    return true;
}
