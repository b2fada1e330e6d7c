// The series of a chart: components of the report that name their chart, with their own
// points (streamed whole as Data), the data set or source series they take values from and
// the look of their kind.
#pragma once
#include "engine/model/QRChartParts.h"
#include "platform/data/DataSet.h"
#include "platform/stream/Component.h"
#include <QByteArray>
#include <QPointer>
#include <vector>

class TDBChart;

// One value of a series. x and y place it; z and v are the third and fourth values of the
// kinds that have them (Gantt: end and next task, arrow: end x and end y, bubble: radius).
// A pie's value is y.
struct TChartPoint {
    double x = 0, y = 0, z = 0, v = 0;
    QString label;
    TColor color = QR::clDefault; // clDefault: the series' colour
    bool operator==(const TChartPoint&) const = default;
};

class TChartSeries : public QObject, public TComponent {
    Q_OBJECT
    Q_PROPERTY(QString Name READ Name WRITE SetName)
    Q_PROPERTY(int Tag READ Tag WRITE SetTag)
    Q_PROPERTY(bool Active READ Active WRITE SetActive)
    Q_PROPERTY(TDBChart* ParentChart READ ParentChart WRITE SetParentChart)
    Q_PROPERTY(TColor SeriesColor READ SeriesColor WRITE SetSeriesColor)
    Q_PROPERTY(QString Title READ Title WRITE SetTitle)
    Q_PROPERTY(bool ShowInLegend READ ShowInLegend WRITE SetShowInLegend)
    Q_PROPERTY(bool MarksVisible READ MarksVisible WRITE SetMarksVisible)
    Q_PROPERTY(TDataSet* DataSource READ DataSource WRITE SetDataSource)
    Q_PROPERTY(QString XLabelsSource READ XLabelsSource WRITE SetXLabelsSource)
    Q_PROPERTY(QString XValuesSource READ XValuesSource WRITE SetXValuesSource)
    Q_PROPERTY(QString YValuesSource READ YValuesSource WRITE SetYValuesSource)
    Q_PROPERTY(QString ZValuesSource MEMBER ZValuesSource)
    Q_PROPERTY(QString VValuesSource MEMBER VValuesSource)
    Q_PROPERTY(bool XDateTime MEMBER XDateTime)
    Q_PROPERTY(bool YDateTime MEMBER YDateTime)
    Q_PROPERTY(bool ZDateTime MEMBER ZDateTime)
    Q_PROPERTY(bool VDateTime MEMBER VDateTime)
    Q_PROPERTY(QString ValueFormat MEMBER ValueFormat)
    Q_PROPERTY(QString PercentFormat MEMBER PercentFormat)
    Q_PROPERTY(QRC::THorizAxis HorizAxis MEMBER HorizAxis)
    Q_PROPERTY(QRC::TVertAxis VertAxis MEMBER VertAxis)
    Q_PROPERTY(bool ColorEachPoint MEMBER ColorEachPoint)
    Q_PROPERTY(TSeriesMarks* Marks READ Marks)
    Q_PROPERTY(TSeriesPointer* Pointer READ Pointer)
    Q_PROPERTY(QRC::TChartFunction FunctionType MEMBER FunctionType)
    Q_PROPERTY(QStringList SourceSeries MEMBER SourceSeries)
    Q_PROPERTY(QByteArray Data READ Data WRITE SetData)
public:
    explicit TChartSeries(QObject* parent = nullptr);
    QObject* Object() override { return this; }

    virtual QRC::TSeriesKind SeriesKind() const { return QRC::skLine; }
    // Line, area, point and the point kinds draw a pointer at their points.
    virtual bool HasPointer() const { return false; }

    int Tag() const { return FTag; }
    void SetTag(int v) { FTag = v; }
    bool Active() const { return FActive; }
    void SetActive(bool v) { FActive = v; }
    TDBChart* ParentChart() const;
    void SetParentChart(TDBChart* v);
    TColor SeriesColor() const { return FSeriesColor; }
    void SetSeriesColor(TColor v) { FSeriesColor = v; }
    QString Title() const { return FTitle; }
    void SetTitle(const QString& v) { FTitle = v; }
    bool ShowInLegend() const { return FShowInLegend; }
    void SetShowInLegend(bool v) { FShowInLegend = v; }
    bool MarksVisible() const { return FMarksVisible; }
    void SetMarksVisible(bool v) { FMarksVisible = v; }
    // The data set the values come from, and the fields of labels and of the values.
    TDataSet* DataSource() const { return FDataSource; }
    void SetDataSource(TDataSet* v) { FDataSource = v; }
    QString XLabelsSource() const { return FXLabelsSource; }
    void SetXLabelsSource(const QString& v) { FXLabelsSource = v; }
    QString XValuesSource() const { return FXValuesSource; }
    void SetXValuesSource(const QString& v) { FXValuesSource = v; }
    QString YValuesSource() const { return FYValuesSource; }
    void SetYValuesSource(const QString& v) { FYValuesSource = v; }
    TSeriesMarks* Marks() { return &FMarks; }
    const TSeriesMarks* Marks() const { return &FMarks; }
    TSeriesPointer* Pointer() { return &FPointer; }
    const TSeriesPointer* Pointer() const { return &FPointer; }

    // The series' own points.
    const std::vector<TChartPoint>& Points() const { return FPoints; }
    void SetPoints(std::vector<TChartPoint> points) { FPoints = std::move(points); }
    // The points as the stream keeps them; bytes that cannot be read leave no points.
    QByteArray Data() const;
    void SetData(const QByteArray& bytes);

    // Replaces the points with `count` values made up for the look of the kind.
    virtual void FillSampleValues(int count);
    // Reads the rows of the data source into the points when it is open, the first kDesignRows of
    // them: the designer shows the look of the chart at once and in little memory, while a print
    // reads every row itself. The data set keeps its place among the rows read, else goes to the first.
    // Throws EDatabaseError.
    void CheckDataSource();
    static constexpr size_t kDesignRows = 10'000;
    // The series whose values this one computes or copies, found among its owner's components.
    std::vector<TChartSeries*> Sources() const;
    // The colour the series draws with: its own, or one of the chart palette by its place.
    TColor DrawColor() const;

    QString ZValuesSource;
    QString VValuesSource;
    bool XDateTime = false;
    bool YDateTime = false;
    bool ZDateTime = false;
    bool VDateTime = false;
    QString ValueFormat = QStringLiteral("#,##0.###");
    QString PercentFormat = QStringLiteral("##0.## %");
    QRC::THorizAxis HorizAxis = QRC::aBottomAxis;
    QRC::TVertAxis VertAxis = QRC::aLeftAxis;
    bool ColorEachPoint = false;
    QRC::TChartFunction FunctionType = QRC::tfNone;
    QStringList SourceSeries;

protected:
    // Made-up values along x = 0, 1, 2 ... rising and falling from about 100.
    void FillRandomWalk(int count);

    std::vector<TChartPoint> FPoints;

private:
    int FTag = 0;
    bool FActive = true;
    QPointer<QObject> FParentChart; // a TDBChart
    TColor FSeriesColor = QR::clDefault;
    QString FTitle;
    bool FShowInLegend = true;
    bool FMarksVisible = false;
    QPointer<TDataSet> FDataSource;
    QString FXLabelsSource;
    QString FXValuesSource;
    QString FYValuesSource;
    TSeriesMarks FMarks{this};
    TSeriesPointer FPointer{this};
};

// Series joining their points: lines, areas and points.
class TCustomSeries : public TChartSeries {
    Q_OBJECT
    Q_PROPERTY(bool Stairs MEMBER Stairs)
    Q_PROPERTY(bool InvertedStairs MEMBER InvertedStairs)
    Q_PROPERTY(QR::TBrushStyle LineBrush MEMBER LineBrush)
    Q_PROPERTY(TChartPen* LinePen READ LinePen)
public:
    explicit TCustomSeries(QObject* parent = nullptr) : TChartSeries(parent) {}
    bool HasPointer() const override { return true; }
    TChartPen* LinePen() { return &FLinePen; }
    const TChartPen* LinePen() const { return &FLinePen; }
    bool Stairs = false;
    bool InvertedStairs = false;
    QR::TBrushStyle LineBrush = QR::bsSolid;

private:
    TChartPen FLinePen{this};
};

class TLineSeries : public TCustomSeries {
    Q_OBJECT
public:
    explicit TLineSeries(QObject* parent = nullptr) : TCustomSeries(parent) {}
};

// A line whose values run along the horizontal axis.
class THorizLineSeries : public TCustomSeries {
    Q_OBJECT
public:
    explicit THorizLineSeries(QObject* parent = nullptr) : TCustomSeries(parent) {}
};

class TFastLineSeries : public TChartSeries {
    Q_OBJECT
    Q_PROPERTY(TChartPen* LinePen READ LinePen)
public:
    explicit TFastLineSeries(QObject* parent = nullptr) : TChartSeries(parent) {}
    QRC::TSeriesKind SeriesKind() const override { return QRC::skFastLine; }
    TChartPen* LinePen() { return &FLinePen; }
    const TChartPen* LinePen() const { return &FLinePen; }

private:
    TChartPen FLinePen{this, QR::clBlack};
};

class TAreaSeries : public TCustomSeries {
    Q_OBJECT
    Q_PROPERTY(QR::TBrushStyle AreaBrush MEMBER AreaBrush)
    Q_PROPERTY(TChartPen* AreaLinesPen READ AreaLinesPen)
    Q_PROPERTY(QRC::TMultiArea MultiArea MEMBER MultiArea)
public:
    explicit TAreaSeries(QObject* parent = nullptr) : TCustomSeries(parent) {}
    QRC::TSeriesKind SeriesKind() const override { return QRC::skArea; }
    TChartPen* AreaLinesPen() { return &FAreaLinesPen; }
    const TChartPen* AreaLinesPen() const { return &FAreaLinesPen; }
    QR::TBrushStyle AreaBrush = QR::bsSolid;
    QRC::TMultiArea MultiArea = QRC::maNone;

private:
    TChartPen FAreaLinesPen{this, QR::clBlack, 1, QR::psSolid, false};
};

class THorizAreaSeries : public TAreaSeries {
    Q_OBJECT
public:
    explicit THorizAreaSeries(QObject* parent = nullptr) : TAreaSeries(parent) {}
};

class TCustomBarSeries : public TChartSeries {
    Q_OBJECT
    Q_PROPERTY(QRC::TBarStyle BarStyle MEMBER BarStyle)
    Q_PROPERTY(bool UseOrigin MEMBER UseOrigin)
    Q_PROPERTY(double Origin MEMBER Origin)
    Q_PROPERTY(int BarWidthPercent MEMBER BarWidthPercent)
    Q_PROPERTY(int OffsetPercent MEMBER OffsetPercent)
    Q_PROPERTY(QRC::TMultiBar MultiBar MEMBER MultiBar)
    Q_PROPERTY(bool Dark3D MEMBER Dark3D)
    Q_PROPERTY(bool SideMargins MEMBER SideMargins)
    Q_PROPERTY(TChartPen* BarPen READ BarPen)
public:
    explicit TCustomBarSeries(QObject* parent = nullptr) : TChartSeries(parent) {}
    TChartPen* BarPen() { return &FBarPen; }
    const TChartPen* BarPen() const { return &FBarPen; }
    QRC::TBarStyle BarStyle = QRC::bsRectangle;
    bool UseOrigin = true;
    double Origin = 0;
    int BarWidthPercent = 70;
    int OffsetPercent = 0;
    QRC::TMultiBar MultiBar = QRC::mbSide;
    bool Dark3D = true;
    bool SideMargins = true;

private:
    TChartPen FBarPen{this};
};

class TBarSeries : public TCustomBarSeries {
    Q_OBJECT
public:
    explicit TBarSeries(QObject* parent = nullptr) : TCustomBarSeries(parent) {}
    QRC::TSeriesKind SeriesKind() const override { return QRC::skBar; }
};

class THorizBarSeries : public TCustomBarSeries {
    Q_OBJECT
public:
    explicit THorizBarSeries(QObject* parent = nullptr) : TCustomBarSeries(parent) {}
    QRC::TSeriesKind SeriesKind() const override { return QRC::skHBar; }
};

class TPointSeries : public TCustomSeries {
    Q_OBJECT
public:
    explicit TPointSeries(QObject* parent = nullptr);
    QRC::TSeriesKind SeriesKind() const override { return QRC::skPoint; }
};

// Bars from a start to an end value on rows of Y, joined to their next task.
class TGanttSeries : public TPointSeries {
    Q_OBJECT
    Q_PROPERTY(TChartPen* ConnectingPen READ ConnectingPen)
public:
    explicit TGanttSeries(QObject* parent = nullptr);
    QRC::TSeriesKind SeriesKind() const override { return QRC::skGantt; }
    TChartPen* ConnectingPen() { return &FConnectingPen; }
    const TChartPen* ConnectingPen() const { return &FConnectingPen; }
    void FillSampleValues(int count) override;

private:
    TChartPen FConnectingPen{this};
};

// Arrows from (x, y) to (z, v); their head is the pointer's size.
class TArrowSeries : public TPointSeries {
    Q_OBJECT
public:
    explicit TArrowSeries(QObject* parent = nullptr);
    QRC::TSeriesKind SeriesKind() const override { return QRC::skArrows; }
    int ArrowWidth() const { return Pointer()->HorizSize; }
    void SetArrowWidth(int v) { Pointer()->HorizSize = v; }
    int ArrowHeight() const { return Pointer()->VertSize; }
    void SetArrowHeight(int v) { Pointer()->VertSize = v; }
    void FillSampleValues(int count) override;
};

// Circles of radius z around (x, y).
class TBubbleSeries : public TPointSeries {
    Q_OBJECT
public:
    explicit TBubbleSeries(QObject* parent = nullptr);
    QRC::TSeriesKind SeriesKind() const override { return QRC::skBubbel; }
    void FillSampleValues(int count) override;
};

// One figure between the corners (X0, Y0) and (X1, Y1), its first two points.
class TChartShape : public TChartSeries {
    Q_OBJECT
    Q_PROPERTY(bool Transparent MEMBER Transparent)
    Q_PROPERTY(QR::TAlignment Alignment MEMBER Alignment)
    Q_PROPERTY(QRC::TChartShapeStyle Style MEMBER Style)
    Q_PROPERTY(QStringList Text MEMBER Text)
    Q_PROPERTY(TFont* Font READ Font)
    Q_PROPERTY(TChartPen* Pen READ Pen)
public:
    explicit TChartShape(QObject* parent = nullptr);
    QRC::TSeriesKind SeriesKind() const override { return QRC::skShape; }
    TFont* Font() { return &FFont; }
    const TFont* Font() const { return &FFont; }
    TChartPen* Pen() { return &FPen; }
    const TChartPen* Pen() const { return &FPen; }
    double X0() const { return Corner(0).x; }
    double Y0() const { return Corner(0).y; }
    double X1() const { return Corner(1).x; }
    double Y1() const { return Corner(1).y; }
    void SetX0(double v) { CornerRef(0).x = v; }
    void SetY0(double v) { CornerRef(0).y = v; }
    void SetX1(double v) { CornerRef(1).x = v; }
    void SetY1(double v) { CornerRef(1).y = v; }
    void FillSampleValues(int count) override;

    bool Transparent = false;
    QR::TAlignment Alignment = QR::taCenter;
    QRC::TChartShapeStyle Style = QRC::chasCircle;
    QStringList Text;

private:
    TChartPoint Corner(size_t i) const { return i < FPoints.size() ? FPoints[i] : TChartPoint{}; }
    TChartPoint& CornerRef(size_t i);

    TFont FFont;
    TChartPen FPen{this};
};

class TCircledSeries : public TChartSeries {
    Q_OBJECT
    Q_PROPERTY(bool Circled MEMBER Circled)
    Q_PROPERTY(int RotationAngle MEMBER RotationAngle)
    Q_PROPERTY(int CustomXRadius MEMBER CustomXRadius)
    Q_PROPERTY(int CustomYRadius MEMBER CustomYRadius)
public:
    explicit TCircledSeries(QObject* parent = nullptr) : TChartSeries(parent) {}
    QRC::TSeriesKind SeriesKind() const override { return QRC::skPie; }
    bool Circled = false;
    int RotationAngle = 0;
    // 0: the radius that fits the chart.
    int CustomXRadius = 0;
    int CustomYRadius = 0;
};

// The slice that gathers the small values of a pie.
class TPieOtherSlice : public QObject {
    Q_OBJECT
    Q_PROPERTY(int Style READ Style WRITE SetStyle)
    Q_PROPERTY(QString Text READ Text WRITE SetText)
    Q_PROPERTY(double Value READ Value WRITE SetValue)
public:
    explicit TPieOtherSlice(QObject* parent = nullptr) : QObject(parent) {}
    // QRC::TPieOtherStyle: 0 none, 1 below a percentage, 2 below a value.
    int Style() const { return FStyle; }
    void SetStyle(int v) { FStyle = v; }
    QString Text() const { return FText; }
    void SetText(const QString& v) { FText = v; }
    double Value() const { return FValue; }
    void SetValue(double v) { FValue = v; }

private:
    int FStyle = 0;
    QString FText;
    double FValue = 0;
};

// The labels drawn next to the slices of a pie.
class TPieMarks : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool VertCenter READ VertCenter WRITE SetVertCenter)
    Q_PROPERTY(int LegSize READ LegSize WRITE SetLegSize)
public:
    explicit TPieMarks(QObject* parent = nullptr) : QObject(parent) {}
    bool VertCenter() const { return FVertCenter; }
    void SetVertCenter(bool v) { FVertCenter = v; }
    int LegSize() const { return FLegSize; }
    void SetLegSize(int v) { FLegSize = v; }

private:
    bool FVertCenter = false;
    int FLegSize = 0;
};

class TPieSeries : public TCircledSeries {
    Q_OBJECT
    Q_PROPERTY(TPieOtherSlice* OtherSlice READ OtherSlice)
    Q_PROPERTY(TPieMarks* PieMarks READ PieMarks)
    Q_PROPERTY(bool Dark3D MEMBER Dark3D)
    Q_PROPERTY(bool UsePatterns MEMBER UsePatterns)
    Q_PROPERTY(int ExplodeBiggest MEMBER ExplodeBiggest)
    Q_PROPERTY(TChartPen* PiePen READ PiePen)
public:
    explicit TPieSeries(QObject* parent = nullptr);
    TPieOtherSlice* OtherSlice() { return &FOtherSlice; }
    const TPieOtherSlice* OtherSlice() const { return &FOtherSlice; }
    TPieMarks* PieMarks() { return &FPieMarks; }
    TChartPen* PiePen() { return &FPiePen; }
    const TChartPen* PiePen() const { return &FPiePen; }
    void FillSampleValues(int count) override;

    bool Dark3D = true;
    bool UsePatterns = false;
    // How far the biggest slice stands out, in percent of the radius.
    int ExplodeBiggest = 0;

private:
    TPieOtherSlice FOtherSlice{this};
    TPieMarks FPieMarks{this};
    TChartPen FPiePen{this};
};

// A new series of the kind, unowned; the classes the chart editor makes.
TChartSeries* CreateSeriesOfKind(QRC::TSeriesKind kind);
// The colours series and points take in turn when they have none of their own.
TColor ChartPaletteColor(int index);
