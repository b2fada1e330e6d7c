// The parts a chart is made of: pens, titles, legend, axes, walls, gradient and 3D view,
// and the marks and pointers of its series. They belong to their chart or series and are
// streamed as its dotted properties (LeftAxis.GridPen.Color ...). Plain values are published
// straight from their members (MEMBER); the chart editor and the renderer use them as fields.
#pragma once
#include "engine/model/QRGraphics.h"
#include <QObject>
#include <QString>
#include <QStringList>

namespace QRC {
// Lets each enum registered below with Q_ENUM_NS be read and written by key name through
// QMetaEnum, which the dotted streamed properties rely on.
Q_NAMESPACE

// The kinds of series the chart editor makes, in the order of its kind dialog's tags.
enum TSeriesKind { skLine, skBar, skShape, skArea, skPoint, skFastLine, skHBar, skArrows, skBubbel, skGantt, skPie };
// The order matters: the editor's dialog tags map to these values by position, so inserting a kind
// shifts every later one.
Q_ENUM_NS(TSeriesKind)

enum TPanningMode { pmNone, pmHorizontal, pmVertical, pmBoth };
// pmBoth is the default AllowPanning of TDBChart.
Q_ENUM_NS(TPanningMode)

enum TBevelCut { bvNone, bvLowered, bvRaised };
// TDBChart starts with BevelOuter bvRaised and BevelInner bvNone.
Q_ENUM_NS(TBevelCut)

enum TBackImageMode { pbmStretch, pbmTile, pbmCenter };
// pbmStretch is the default BackImageMode of TDBChart.
Q_ENUM_NS(TBackImageMode)

enum TGradientDirection {
    // The first value, and the default Direction of TChartGradient.
    gdTopBottom,
    gdBottomTop,
    gdLeftRight,
    gdRightLeft,
    gdFromCenter,
    gdFromTopLeft,
    gdFromBottomLeft
};
Q_ENUM_NS(TGradientDirection)

enum TLegendStyle { lsAuto, lsSeries, lsValues, lsLastValues };
// lsAuto is the legend's default LegendStyle.
Q_ENUM_NS(TLegendStyle)

enum TLegendTextStyle { ltsPlain, ltsLeftValue, ltsRightValue, ltsLeftPercent, ltsRightPercent, ltsXValue };
// ltsLeftValue is the legend's default TextStyle.
Q_ENUM_NS(TLegendTextStyle)

enum TLegendAlignment { laLeft, laRight, laTop, laBottom };
// laRight is the legend's default Alignment.
Q_ENUM_NS(TLegendAlignment)

enum TAxisLabelStyle { talAuto, talNone, talValue, talMark, talText };
// talAuto is each axis's default LabelStyle.
Q_ENUM_NS(TAxisLabelStyle)

enum TSeriesMarksStyle {
    smsValue,
    smsPercent,
    smsLabel,
    smsLabelPercent,
    smsLabelValue,
    smsLegend,
    smsPercentTotal,
    smsLabelPercentTotal,
    smsXValue
};
// smsLabel is the default Style of TSeriesMarks.
Q_ENUM_NS(TSeriesMarksStyle)

enum TSeriesPointerStyle {
    psRectangle,
    psCircle,
    psTriangle,
    psDownTriangle,
    psCross,
    psDiagCross,
    psStar,
    psDiamond,
    psSmallDot
};
// psRectangle is the default Style of TSeriesPointer.
Q_ENUM_NS(TSeriesPointerStyle)

enum THorizAxis { aTopAxis, aBottomAxis, aBothHorizAxis };
Q_ENUM_NS(THorizAxis)

enum TVertAxis { aLeftAxis, aRightAxis, aBothVertAxis };
Q_ENUM_NS(TVertAxis)

enum TBarStyle { bsRectangle, bsPyramid, bsInvPyramid, bsCilinder, bsEllipse, bsArrow, bsRectGradient, bsCone };
Q_ENUM_NS(TBarStyle)

enum TMultiBar { mbNone, mbSide, mbStacked, mbStacked100 };
Q_ENUM_NS(TMultiBar)

enum TMultiArea { maNone, maStacked, maStacked100 };
Q_ENUM_NS(TMultiArea)

enum TChartShapeStyle {
    chasRectangle,
    chasCircle,
    chasVertLine,
    chasHorizLine,
    chasTriangle,
    chasInvertTriangle,
    chasLine,
    chasDiamond,
    chasCube,
    chasCross,
    chasDiagCross,
    chasStar,
    chasPyramid,
    chasInvertPyramid
};
Q_ENUM_NS(TChartShapeStyle)

// What a series computes from its source series; tfNone copies the first source.
enum TChartFunction { tfNone, tfAverage, tfLow, tfHigh, tfDivide, tfMultiply, tfSubtract, tfAdd };
Q_ENUM_NS(TChartFunction)

// The other-slice styles of a pie (its OtherSlice.Style).
enum TPieOtherStyle { poNone, poBelowPercent, poBelowValue };

} // namespace QRC

// A pen of a chart part; an invisible pen draws nothing.
class TChartPen : public TPen {
    Q_OBJECT
    Q_PROPERTY(bool Visible MEMBER Visible)
public:
    // The defaults make a visible one-pixel solid black pen; parts pass their own, so a title
    // frame and legend dividing lines start invisible and a grid pen starts dotted.
    explicit TChartPen(QObject* parent = nullptr, TColor color = QR::clBlack, int width = 1,
                       QR::TPenStyle style = QR::psSolid, bool visible = true);
    // Copies colour, width, style and Visible from the other pen; the QObject parent stays as it
    // is.
    void Assign(const TChartPen& other);
    // Published through MEMBER with no setter, so a property write goes straight to the field with
    // no check or signal.
    bool Visible = true;
};

// The chart's background gradient, held by TDBChart as Gradient; all its values are plain fields.
class TChartGradient : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool Visible MEMBER Visible)
    Q_PROPERTY(QRC::TGradientDirection Direction MEMBER Direction)
    Q_PROPERTY(TColor StartColor MEMBER StartColor)
    Q_PROPERTY(TColor EndColor MEMBER EndColor)
public:
    explicit TChartGradient(QObject* parent = nullptr) : QObject(parent) {}
    bool Visible = false;
    QRC::TGradientDirection Direction = QRC::gdTopBottom;
    TColor StartColor = QR::clWhite;
    TColor EndColor = 0x00FFFF; // yellow
};

// The look of the chart's title or foot; their lines are the chart's Title and Foot.
// Color clDefault: no background.
class TChartTitle : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool Visible MEMBER Visible)
    Q_PROPERTY(bool AdjustFrame MEMBER AdjustFrame)
    Q_PROPERTY(QR::TAlignment Alignment MEMBER Alignment)
    Q_PROPERTY(TColor Color MEMBER Color)
    Q_PROPERTY(TFont* Font READ Font)
    Q_PROPERTY(TChartPen* Frame READ Frame)
public:
    // fontColor only sets the font's colour: TDBChart builds its title format with clBlue and its
    // foot format with clRed.
    explicit TChartTitle(QObject* parent = nullptr, TColor fontColor = QR::clBlue);
    TFont* Font() { return &FFont; }
    const TFont* Font() const { return &FFont; }
    TChartPen* Frame() { return &FFrame; }
    const TChartPen* Frame() const { return &FFrame; }

    bool Visible = true;
    bool AdjustFrame = true;
    QR::TAlignment Alignment = QR::taCenter;
    TColor Color = QR::clDefault;

private:
    TFont FFont;
    // Built invisible, so a title has no border until Frame.Visible is set.
    TChartPen FFrame{this, QR::clBlack, 1, QR::psSolid, false};
};

// The legend; whether it shows is the chart's LegendVisible.
class TChartLegend : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool ResizeChart MEMBER ResizeChart)
    Q_PROPERTY(bool Inverted MEMBER Inverted)
    Q_PROPERTY(QRC::TLegendStyle LegendStyle MEMBER LegendStyle)
    Q_PROPERTY(QRC::TLegendTextStyle TextStyle MEMBER TextStyle)
    Q_PROPERTY(int TopPos MEMBER TopPos)
    Q_PROPERTY(int ColorWidth MEMBER ColorWidth)
    Q_PROPERTY(int HorizMargin MEMBER HorizMargin)
    Q_PROPERTY(QRC::TLegendAlignment Alignment MEMBER Alignment)
    Q_PROPERTY(int ShadowSize MEMBER ShadowSize)
    Q_PROPERTY(TColor ShadowColor MEMBER ShadowColor)
    Q_PROPERTY(TColor Color MEMBER Color)
    Q_PROPERTY(TChartPen* Frame READ Frame)
    Q_PROPERTY(TFont* Font READ Font)
    Q_PROPERTY(TChartPen* DividingLines READ DividingLines)
public:
    // The parent is the owning chart; the legend, like the other parts, is a member held by value,
    // so it is destroyed before the chart's QObject part and leaves the children list first
    // instead of being deleted twice.
    explicit TChartLegend(QObject* parent = nullptr) : QObject(parent) {}
    TChartPen* Frame() { return &FFrame; }
    const TChartPen* Frame() const { return &FFrame; }
    TFont* Font() { return &FFont; }
    const TFont* Font() const { return &FFont; }
    TChartPen* DividingLines() { return &FDividingLines; }
    const TChartPen* DividingLines() const { return &FDividingLines; }

    bool ResizeChart = true;
    bool Inverted = false;
    QRC::TLegendStyle LegendStyle = QRC::lsAuto;
    QRC::TLegendTextStyle TextStyle = QRC::ltsLeftValue;
    int TopPos = 10;
    int ColorWidth = 25;
    int HorizMargin = 0;
    QRC::TLegendAlignment Alignment = QRC::laRight;
    int ShadowSize = 3;
    TColor ShadowColor = QR::clBlack;
    TColor Color = QR::clWhite;

private:
    // Keeps the TChartPen defaults, so the legend frame starts visible while its dividing lines
    // below start hidden.
    TChartPen FFrame{this};
    TFont FFont;
    TChartPen FDividingLines{this, QR::clBlack, 1, QR::psSolid, false};
};

// The title of one axis, owned by its TChartAxis as Title.
class TChartAxisTitle : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString Caption MEMBER Caption)
    Q_PROPERTY(int Angle MEMBER Angle)
    Q_PROPERTY(TFont* Font READ Font)
public:
    explicit TChartAxisTitle(QObject* parent = nullptr) : QObject(parent) {}
    TFont* Font() { return &FFont; }
    const TFont* Font() const { return &FFont; }
    QString Caption;
    // TChartAxis turns it to 90 for vertical axes; horizontal ones keep 0.
    int Angle = 0;

private:
    TFont FFont;
};

// One of the four axes. Minimum, Maximum and Increment count while Automatic (and the automatic
// flag of the end) is off; SetMinMax refuses a maximum below the minimum.
class TChartAxis : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool Visible MEMBER Visible)
    Q_PROPERTY(bool Automatic MEMBER Automatic)
    Q_PROPERTY(bool AutomaticMinimum MEMBER AutomaticMinimum)
    Q_PROPERTY(bool AutomaticMaximum MEMBER AutomaticMaximum)
    Q_PROPERTY(double Minimum MEMBER Minimum)
    Q_PROPERTY(double Maximum MEMBER Maximum)
    Q_PROPERTY(double Increment MEMBER Increment)
    Q_PROPERTY(bool Logarithmic MEMBER Logarithmic)
    Q_PROPERTY(bool Inverted MEMBER Inverted)
    Q_PROPERTY(TChartAxisTitle* Title READ Title)
    Q_PROPERTY(int TitleSize MEMBER TitleSize)
    Q_PROPERTY(bool Labels MEMBER Labels)
    Q_PROPERTY(bool LabelsMultiLine MEMBER LabelsMultiLine)
    Q_PROPERTY(bool RoundFirstLabel MEMBER RoundFirstLabel)
    Q_PROPERTY(bool LabelsOnAxis MEMBER LabelsOnAxis)
    Q_PROPERTY(int LabelsSize MEMBER LabelsSize)
    Q_PROPERTY(int LabelsAngle MEMBER LabelsAngle)
    Q_PROPERTY(int LabelsSeparation MEMBER LabelsSeparation)
    Q_PROPERTY(QString AxisValuesFormat MEMBER AxisValuesFormat)
    Q_PROPERTY(QRC::TAxisLabelStyle LabelStyle MEMBER LabelStyle)
    Q_PROPERTY(TFont* LabelsFont READ LabelsFont)
    Q_PROPERTY(TChartPen* Axis READ Axis)
    Q_PROPERTY(TChartPen* Grid READ Grid)
    Q_PROPERTY(TChartPen* Ticks READ Ticks)
    Q_PROPERTY(TChartPen* TicksInner READ TicksInner)
    Q_PROPERTY(int TickLength MEMBER TickLength)
    Q_PROPERTY(int TickInnerLength MEMBER TickInnerLength)
    Q_PROPERTY(bool TickOnLabelsOnly MEMBER TickOnLabelsOnly)
    Q_PROPERTY(TChartPen* MinorTicks READ MinorTicks)
    Q_PROPERTY(TChartPen* MinorGrid READ MinorGrid)
    Q_PROPERTY(int MinorTickLength MEMBER MinorTickLength)
    Q_PROPERTY(int MinorTickCount MEMBER MinorTickCount)
    Q_PROPERTY(double PositionPercent MEMBER PositionPercent)
    Q_PROPERTY(double StartPosition MEMBER StartPosition)
    Q_PROPERTY(double EndPosition MEMBER EndPosition)
public:
    // vertical only sets the title angle; TDBChart passes true for its left and right axes and
    // false for its top and bottom axes.
    explicit TChartAxis(QObject* parent = nullptr, bool vertical = false);
    TChartAxisTitle* Title() { return &FTitle; }
    const TChartAxisTitle* Title() const { return &FTitle; }
    TFont* LabelsFont() { return &FLabelsFont; }
    const TFont* LabelsFont() const { return &FLabelsFont; }
    TChartPen* Axis() { return &FAxis; }
    const TChartPen* Axis() const { return &FAxis; }
    TChartPen* Grid() { return &FGrid; }
    const TChartPen* Grid() const { return &FGrid; }
    TChartPen* Ticks() { return &FTicks; }
    const TChartPen* Ticks() const { return &FTicks; }
    TChartPen* TicksInner() { return &FTicksInner; }
    const TChartPen* TicksInner() const { return &FTicksInner; }
    TChartPen* MinorTicks() { return &FMinorTicks; }
    const TChartPen* MinorTicks() const { return &FMinorTicks; }
    TChartPen* MinorGrid() { return &FMinorGrid; }
    const TChartPen* MinorGrid() const { return &FMinorGrid; }

    // Sets an end of the scale; false (nothing changed) when the maximum would fall below the
    // minimum. The automatic flags are left as they are.
    bool SetMinimum(double value);
    // Refused only while the minimum is fixed (Automatic and AutomaticMinimum off) and value is
    // below it; otherwise Maximum is set as given.
    bool SetMaximum(double value);

    bool Visible = true;
    // While on, both setters accept any value, whatever the per-end flags say.
    bool Automatic = true;
    bool AutomaticMinimum = true;
    bool AutomaticMaximum = true;
    // Both ends start at 0 with Automatic on, so a first SetMinimum or SetMaximum succeeds; with
    // Automatic and AutomaticMaximum turned off first, SetMinimum(5) fails against the Maximum of
    // 0.
    double Minimum = 0;
    double Maximum = 0;
    // Written straight through MEMBER, so no setter ever checks it.
    double Increment = 0;
    bool Logarithmic = false;
    bool Inverted = false;
    int TitleSize = 0;
    bool Labels = true;
    bool LabelsMultiLine = false;
    bool RoundFirstLabel = true;
    bool LabelsOnAxis = true;
    int LabelsSize = 0;
    int LabelsAngle = 0;
    int LabelsSeparation = 10;
    QString AxisValuesFormat = QStringLiteral("#,##0.###");
    QRC::TAxisLabelStyle LabelStyle = QRC::talAuto;
    int TickLength = 4;
    int TickInnerLength = 0;
    bool TickOnLabelsOnly = true;
    int MinorTickLength = 2;
    int MinorTickCount = 3;
    double PositionPercent = 0;
    double StartPosition = 0;
    double EndPosition = 100;

private:
    TChartAxisTitle FTitle{this};
    TFont FLabelsFont;
    // The axis line is two pixels wide and the grid dotted; of the six pens only MinorGrid starts
    // invisible.
    TChartPen FAxis{this, QR::clBlack, 2};
    TChartPen FGrid{this, 0x808080, 1, QR::psDot};
    TChartPen FTicks{this, 0x808080};
    TChartPen FTicksInner{this, 0x808080};
    TChartPen FMinorTicks{this, 0x808080};
    TChartPen FMinorGrid{this, 0x808080, 1, QR::psDot, false};
};

// One of the three walls of a TDBChart (LeftWall, BottomWall, BackWall), whose drawing is switched
// as a whole by the chart's View3DWalls.
class TChartWall : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool Visible MEMBER Visible)
    Q_PROPERTY(int Size MEMBER Size)
    Q_PROPERTY(TColor Color MEMBER Color)
    Q_PROPERTY(TChartPen* Pen READ Pen)
public:
    explicit TChartWall(QObject* parent = nullptr) : QObject(parent) {}
    TChartPen* Pen() { return &FPen; }
    const TChartPen* Pen() const { return &FPen; }
    bool Visible = true;
    int Size = 0;
    // clDefault: the wall is not filled.
    TColor Color = QR::clDefault;

private:
    // Keeps the TChartPen defaults: visible, one pixel, solid black.
    TChartPen FPen{this};
};

// The 3D view settings, held by TDBChart as View3DOptions; like the other parts its values are
// MEMBER fields with no range check, so any integer is stored as given.
class TChartView3D : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool Orthogonal MEMBER Orthogonal)
    Q_PROPERTY(int Zoom MEMBER Zoom)
    Q_PROPERTY(int Rotation MEMBER Rotation)
    Q_PROPERTY(int Elevation MEMBER Elevation)
    Q_PROPERTY(int HorizOffset MEMBER HorizOffset)
    Q_PROPERTY(int VertOffset MEMBER VertOffset)
    Q_PROPERTY(int Perspective MEMBER Perspective)
public:
    explicit TChartView3D(QObject* parent = nullptr) : QObject(parent) {}
    bool Orthogonal = true;
    int Zoom = 100;
    int Rotation = 345;
    int Elevation = 345;
    int HorizOffset = 0;
    int VertOffset = 0;
    int Perspective = 15;
};

// The labels a series writes next to its points. Whether they show is the series' MarksVisible.
class TSeriesMarks : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool Transparent MEMBER Transparent)
    Q_PROPERTY(bool Clip MEMBER Clip)
    Q_PROPERTY(QRC::TSeriesMarksStyle Style MEMBER Style)
    Q_PROPERTY(int ArrowLength MEMBER ArrowLength)
    Q_PROPERTY(TColor BackColor MEMBER BackColor)
    Q_PROPERTY(TColor ArrowColor MEMBER ArrowColor)
    Q_PROPERTY(TFont* Font READ Font)
    Q_PROPERTY(TChartPen* Frame READ Frame)
public:
    // Parented to its series, which owns it as a member in the same way a chart owns its parts.
    explicit TSeriesMarks(QObject* parent = nullptr) : QObject(parent) {}
    TFont* Font() { return &FFont; }
    const TFont* Font() const { return &FFont; }
    TChartPen* Frame() { return &FFrame; }
    const TChartPen* Frame() const { return &FFrame; }
    bool Transparent = false;
    bool Clip = false;
    QRC::TSeriesMarksStyle Style = QRC::smsLabel;
    int ArrowLength = 8;
    TColor BackColor = 0xE1FFFF; // light yellow
    TColor ArrowColor = QR::clWhite;

private:
    TFont FFont;
    // Keeps the TChartPen defaults, so the marks frame starts visible.
    TChartPen FFrame{this};
};

// The figure drawn at each point of line, area, point and similar series.
// Color clDefault: the series' colour.
class TSeriesPointer : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool Visible MEMBER Visible)
    Q_PROPERTY(bool Draw3D MEMBER Draw3D)
    Q_PROPERTY(bool InflateMargins MEMBER InflateMargins)
    Q_PROPERTY(int HorizSize MEMBER HorizSize)
    Q_PROPERTY(int VertSize MEMBER VertSize)
    Q_PROPERTY(QRC::TSeriesPointerStyle Style MEMBER Style)
    Q_PROPERTY(TColor Color MEMBER Color)
    Q_PROPERTY(TChartPen* Pen READ Pen)
public:
    explicit TSeriesPointer(QObject* parent = nullptr) : QObject(parent) {}
    TChartPen* Pen() { return &FPen; }
    const TChartPen* Pen() const { return &FPen; }
    // Starts hidden, unlike the Visible flags of the other parts here, which start true.
    bool Visible = false;
    bool Draw3D = true;
    bool InflateMargins = true;
    int HorizSize = 4;
    int VertSize = 4;
    QRC::TSeriesPointerStyle Style = QRC::psRectangle;
    TColor Color = QR::clDefault;

private:
    // Keeps the TChartPen defaults: visible, one pixel, solid black.
    TChartPen FPen{this};
};
