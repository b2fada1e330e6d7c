// The page of a report in millimetres: paper, orientation, margins and columns.
#pragma once
#include "engine/model/QRTypes.h"
#include <QObject>
#include <QSizeF>
#include <QStringList>

// Report pixels (96 per inch) per millimetre.
inline constexpr double kPixelsPerMM = 96.0 / 25.4;
// What a page can be: sides and margins up to ten metres, columns at least a millimetre wide.
inline constexpr double kMaxPageMM = 10000;
inline constexpr double kMinColumnMM = 1;

class TQRPage : public QObject {
    Q_OBJECT
    Q_PROPERTY(QR::TQRPaperSize PaperSize READ PaperSize WRITE SetPaperSize)
    Q_PROPERTY(QR::TPrinterOrientation Orientation READ Orientation WRITE SetOrientation)
    Q_PROPERTY(double Width READ Width WRITE SetWidth)
    Q_PROPERTY(double Length READ Length WRITE SetLength)
    Q_PROPERTY(double TopMargin READ TopMargin WRITE SetTopMargin)
    Q_PROPERTY(double BottomMargin READ BottomMargin WRITE SetBottomMargin)
    Q_PROPERTY(double LeftMargin READ LeftMargin WRITE SetLeftMargin)
    Q_PROPERTY(double RightMargin READ RightMargin WRITE SetRightMargin)
    Q_PROPERTY(int Columns READ Columns WRITE SetColumns)
    Q_PROPERTY(double ColumnSpace READ ColumnSpace WRITE SetColumnSpace)
    Q_PROPERTY(bool Ruler READ Ruler WRITE SetRuler)
public:
    // Page values by their index: 0 bottom margin, 1 length, 2 top margin, 3 width,
    // 4 left margin, 5 right margin, 6 column space.
    enum ValueIndex {
        BottomMarginIndex,
        LengthIndex,
        TopMarginIndex,
        WidthIndex,
        LeftMarginIndex,
        RightMarginIndex,
        ColumnSpaceIndex
    };

    explicit TQRPage(QObject* parent = nullptr) : QObject(parent) {}

    QR::TQRPaperSize PaperSize() const { return FPaperSize; }
    // Also sets Width and Length to the paper's size (Custom and the reserved sizes keep them).
    void SetPaperSize(QR::TQRPaperSize v);
    QR::TPrinterOrientation Orientation() const { return FOrientation; }
    void SetOrientation(QR::TPrinterOrientation v) { FOrientation = v; }
    // Width and length of the paper held upright. Sizes and margins are finite numbers: a setter
    // throws EQRError for NaN or infinity.
    double Width() const { return FWidth; }
    void SetWidth(double v) { FWidth = Checked(v); }
    double Length() const { return FLength; }
    void SetLength(double v) { FLength = Checked(v); }
    double TopMargin() const { return FTopMargin; }
    void SetTopMargin(double v) { FTopMargin = Checked(v); }
    double BottomMargin() const { return FBottomMargin; }
    void SetBottomMargin(double v) { FBottomMargin = Checked(v); }
    double LeftMargin() const { return FLeftMargin; }
    void SetLeftMargin(double v) { FLeftMargin = Checked(v); }
    double RightMargin() const { return FRightMargin; }
    void SetRightMargin(double v) { FRightMargin = Checked(v); }
    int Columns() const { return FColumns; }
    void SetColumns(int v) { FColumns = v; }
    // The most columns the page holds: at least kMinColumnMM wide, with the column space
    // between them (1 when the page has no room to print on).
    int MaxColumns() const;
    // The columns generation and the designer lay out: Columns held to 1 .. MaxColumns.
    int UsedColumns() const;
    double ColumnSpace() const { return FColumnSpace; }
    void SetColumnSpace(double v) { FColumnSpace = Checked(v); }
    bool Ruler() const { return FRuler; }
    void SetRuler(bool v) { FRuler = v; }

    double Value(ValueIndex index) const;
    // Throws EQRError for a value that is not a finite number.
    void SetValue(ValueIndex index, double value);
    // The page as printed: width and length swapped in landscape.
    QSizeF PageSizeMM() const;
    void Assign(const TQRPage& other);
    // Holds what makes no sense for a page (a damaged report file) to what a page can show:
    // sides to 1 .. kMaxPageMM, margins and the column space to 0 .. kMaxPageMM, the columns to
    // what fits. One line for each value changed, naming it with its old and new value.
    QStringList HoldToPage();

    // Size of a paper held upright in millimetres; empty for Custom and the reserved sizes.
    static QSizeF PaperDimensions(QR::TQRPaperSize paper);

private:
    // The value when it is a finite number; throws EQRError otherwise (NaN or infinity could be
    // stored in a report file that never opens again).
    static double Checked(double v);

    QR::TQRPaperSize FPaperSize = QR::A4;
    QR::TPrinterOrientation FOrientation = QR::poPortrait;
    double FWidth = 210;
    double FLength = 297;
    double FTopMargin = 10;
    double FBottomMargin = 10;
    double FLeftMargin = 10;
    double FRightMargin = 10;
    int FColumns = 1;
    double FColumnSpace = 0;
    bool FRuler = false;
};
