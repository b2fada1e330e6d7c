/*
 * Maps paper sizes to upright millimetre dimensions and keeps a report page's sizes, margins and
 * columns. SetPaperSize looks up PaperDimensions and copies its width and length unless that size
 * is empty, while every double setter, SetValue included, passes through Checked so only finite
 * numbers are stored. MaxColumns and UsedColumns derive the column count from the printed width
 * that PageSizeMM gives for the orientation. HoldToPage clamps each stored value and reports every
 * change as a line of text, and Assign copies all eleven fields from another page.
 */
#include "engine/model/QRPage.h"
#include "engine/model/QRError.h"
#include <algorithm>
#include <array>
#include <cmath>

namespace {

// Millimetres per inch, for the papers below that are measured in inches.
constexpr double Inch = 25.4;

// Upright paper sizes in millimetres, by ordinal value; {0, 0} keeps the current size.
// clang-format off
constexpr std::array<std::pair<double, double>, 70> Papers = {{
    {210, 297},                    // Default: the usual office paper
    {8.5 * Inch, 11 * Inch},       // Letter
    {8.5 * Inch, 11 * Inch},       // LetterSmall
    {11 * Inch, 17 * Inch},        // Tabloid
    {17 * Inch, 11 * Inch},        // Ledger
    {8.5 * Inch, 14 * Inch},       // Legal
    {5.5 * Inch, 8.5 * Inch},      // Statement
    {7.25 * Inch, 10.5 * Inch},    // Executive
    {297, 420},                    // A3
    {210, 297},                    // A4
    {210, 297},                    // A4Small
    {148, 210},                    // A5
    {250, 354},                    // B4
    {182, 257},                    // B5
    {8.5 * Inch, 13 * Inch},       // Folio
    {215, 275},                    // Quarto
    {10 * Inch, 14 * Inch},        // qr10X14
    {11 * Inch, 17 * Inch},        // qr11X17
    {8.5 * Inch, 11 * Inch},       // Note
    {3.875 * Inch, 8.875 * Inch},  // Env9
    {4.125 * Inch, 9.5 * Inch},    // Env10
    {4.5 * Inch, 10.375 * Inch},   // Env11
    {4.75 * Inch, 11 * Inch},      // Env12
    {5 * Inch, 11.5 * Inch},       // Env14
    {17 * Inch, 22 * Inch},        // CSheet
    {22 * Inch, 34 * Inch},        // DSheet
    {34 * Inch, 44 * Inch},        // ESheet
    {110, 220},                    // EnvDL
    {162, 229},                    // EnvC5
    {324, 458},                    // EnvC3
    {229, 324},                    // EnvC4
    {114, 162},                    // EnvC6
    {114, 229},                    // EnvC65
    {250, 353},                    // EnvB4
    {176, 250},                    // EnvB5
    {176, 125},                    // EnvB6
    {110, 230},                    // EnvItaly
    {3.875 * Inch, 7.5 * Inch},    // EnvMonarch
    {3.625 * Inch, 6.5 * Inch},    // EnvPersonal
    {14.875 * Inch, 11 * Inch},    // FanfoldUSStd
    {8.5 * Inch, 12 * Inch},       // FanfoldGerStd
    {8.5 * Inch, 13 * Inch},       // FanfoldGerLegal
    {250, 353},                    // B4ISO
    {100, 148},                    // PostcardJap
    {9 * Inch, 11 * Inch},         // qr9X11
    {10 * Inch, 11 * Inch},        // qr10X11
    {15 * Inch, 11 * Inch},        // qr15X11
    {220, 220},                    // EnvInvite
    {0, 0},                        // Reserved1
    {0, 0},                        // Reserved2
    {9.5 * Inch, 12 * Inch},       // LetterExtra
    {9.5 * Inch, 15 * Inch},       // LegalExtra
    {11.69 * Inch, 18 * Inch},     // TabloidExtra
    {236, 322},                    // A4Extra
    {8.5 * Inch, 11 * Inch},       // LetterTrans
    {210, 297},                    // A4Trans
    {9.5 * Inch, 12 * Inch},       // LetterExtraTrans
    {227, 356},                    // SuperASuperAA4
    {305, 487},                    // SuperBSuperBA3
    {8.5 * Inch, 12.69 * Inch},    // LetterPlus
    {210, 330},                    // A4Plus
    {148, 210},                    // A5Trans
    {182, 257},                    // B5Trans
    {322, 445},                    // A3Extra
    {174, 235},                    // A5Extra
    {201, 276},                    // B5Extra
    {420, 594},                    // A2
    {297, 420},                    // A3Trans
    {322, 445},                    // A3ExtraTrans
    {0, 0},                        // Custom
}};
// clang-format on

} // namespace

QSizeF TQRPage::PaperDimensions(QR::TQRPaperSize paper)
{
    // Papers is indexed by ordinal, so its 70 entries must stay in the order of TQRPaperSize.
    const auto index = static_cast<size_t>(paper);
    // The bound check catches an integer outside the table, such as one cast from a damaged file;
    // the size check picks out the {0, 0} rows. For example, A5 is ordinal 11 and gives 148 by
    // 210.
    if (index >= Papers.size() || Papers[index].first <= 0)
        return {};
    return {Papers[index].first, Papers[index].second};
}

void TQRPage::SetPaperSize(QR::TQRPaperSize v)
{
    // The paper size is stored even when it has no dimensions, so choosing Custom keeps whatever
    // Width and Length were set before.
    FPaperSize = v;
    const QSizeF size = PaperDimensions(v);
    // Width and Length stay upright here; orientation is applied only in PageSizeMM.
    if (!size.isEmpty()) {
        FWidth = size.width();
        FLength = size.height();
    }
}

double TQRPage::Value(ValueIndex index) const
{
    switch (index) {
    case BottomMarginIndex: return FBottomMargin;
    case LengthIndex: return FLength;
    case TopMarginIndex: return FTopMargin;
    case WidthIndex: return FWidth;
    case LeftMarginIndex: return FLeftMargin;
    case RightMarginIndex: return FRightMargin;
    case ColumnSpaceIndex: return FColumnSpace;
    }
    // An index outside the enum falls through the switch and reads as 0.
    return 0;
}

double TQRPage::Checked(double v)
{
    // The message includes the rejected value through %1.
    if (!std::isfinite(v))
        throw EQRError(QStringLiteral("Rozmiar strony i marginesy muszą być liczbami (podano %1).").arg(v));
    return v;
}

void TQRPage::SetValue(ValueIndex index, double value)
{
    // The check runs before the switch, so a NaN or infinite value throws without changing any
    // field; an index outside the enum is ignored.
    value = Checked(value);
    switch (index) {
    case BottomMarginIndex: FBottomMargin = value; break;
    case LengthIndex: FLength = value; break;
    case TopMarginIndex: FTopMargin = value; break;
    case WidthIndex: FWidth = value; break;
    case LeftMarginIndex: FLeftMargin = value; break;
    case RightMarginIndex: FRightMargin = value; break;
    case ColumnSpaceIndex: FColumnSpace = value; break;
    }
}

int TQRPage::MaxColumns() const
{
    // The printed width uses PageSizeMM, so landscape counts columns across the page's length.
    const double printWidth = PageSizeMM().width() - FLeftMargin - FRightMargin;
    // A negative column space is treated as no space.
    const double space = std::max(0.0, FColumnSpace);
    // The negated comparison also returns 1 when printWidth is NaN.
    if (!(printWidth >= kMinColumnMM))
        return 1;
    // n columns need n * kMinColumnMM + (n - 1) * space, which gives n <= (printWidth + space) /
    // (kMinColumnMM + space); the small epsilon keeps an exact fit from rounding down. On the
    // default page, 210 - 10 - 10 = 190 mm with a 5 mm space gives 195 / 6 = 32.5, so 32 columns.
    const double fit = std::floor((printWidth + space) / (kMinColumnMM + space) + 1e-9);
    // Clamping before the int cast keeps a very large width within int range.
    return static_cast<int>(std::clamp(fit, 1.0, 9999.0));
}

int TQRPage::UsedColumns() const
{
    // MaxColumns is at least 1, so the clamp bounds are always ordered. A Columns of 0 or less
    // becomes 1, and 50 on the example page above becomes 32.
    return std::clamp(FColumns, 1, MaxColumns());
}

QStringList TQRPage::HoldToPage()
{
    QStringList held;
    // Clamps one value, stores the result, and adds a line only when the value moved. Each line
    // gives the name, the kept value, then the old one; a width of 0 becomes 1.
    const auto hold = [&held](double& value, double low, double high, const char* name) {
        const double kept = std::clamp(value, low, high);
        if (kept != value)
            held << QStringLiteral("%1: %2 zamiast %3").arg(QString::fromUtf8(name)).arg(kept).arg(value);
        value = kept;
    };
    // Sides and margins are held before the columns because UsedColumns reads them through
    // MaxColumns.
    hold(FWidth, 1, kMaxPageMM, "szerokość strony [mm]");
    hold(FLength, 1, kMaxPageMM, "wysokość strony [mm]");
    hold(FLeftMargin, 0, kMaxPageMM, "lewy margines [mm]");
    hold(FRightMargin, 0, kMaxPageMM, "prawy margines [mm]");
    hold(FTopMargin, 0, kMaxPageMM, "górny margines [mm]");
    hold(FBottomMargin, 0, kMaxPageMM, "dolny margines [mm]");
    hold(FColumnSpace, 0, kMaxPageMM, "odstęp kolumn [mm]");
    // The column count is held last, against the sides and margins already held, and only a change
    // adds a line.
    if (const int columns = UsedColumns(); columns != FColumns) {
        held << QStringLiteral("ilość kolumn: %1 zamiast %2").arg(columns).arg(FColumns);
        FColumns = columns;
    }
    return held;
}

QSizeF TQRPage::PageSizeMM() const
{
    // An A4 page in landscape gives 297 by 210.
    return FOrientation == QR::poLandscape ? QSizeF(FLength, FWidth) : QSizeF(FWidth, FLength);
}

void TQRPage::Assign(const TQRPage& other)
{
    // The fields are copied directly rather than through the setters, so nothing is checked or
    // clamped, and SetPaperSize does not overwrite the copied Width and Length.
    FPaperSize = other.FPaperSize;
    FOrientation = other.FOrientation;
    FWidth = other.FWidth;
    FLength = other.FLength;
    FTopMargin = other.FTopMargin;
    FBottomMargin = other.FBottomMargin;
    FLeftMargin = other.FLeftMargin;
    FRightMargin = other.FRightMargin;
    FColumns = other.FColumns;
    FColumnSpace = other.FColumnSpace;
    FRuler = other.FRuler;
}
