// The page of a report in millimetres: paper, orientation, margins and columns.
#pragma once
#include "engine/model/QRTypes.h"
#include <QObject>
#include <QSizeF>

// Report pixels (96 per inch) per millimetre.
inline constexpr double kPixelsPerMM = 96.0 / 25.4;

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
