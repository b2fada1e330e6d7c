// Charts of a report: the printable chart control, the chart component inside it
// and the series, which the report owns and which name their chart.
#pragma once
#include "engine/model/QRPrintables.h"
#include <vector>

class TChartSeries;

// The chart itself: titles, legend and look; its series are the components of its
// owner whose ParentChart is this chart, in component order.
class TDBChart : public TQRControl {
    Q_OBJECT
    Q_PROPERTY(QR::TAlign Align READ Align WRITE SetAlign)
    Q_PROPERTY(bool AllowZoom READ AllowZoom WRITE SetAllowZoom)
    Q_PROPERTY(TColor Color READ Color WRITE SetColor)
    Q_PROPERTY(QStringList Title READ Title WRITE SetTitle)
    Q_PROPERTY(QStringList Foot READ Foot WRITE SetFoot)
    Q_PROPERTY(bool LegendVisible READ LegendVisible WRITE SetLegendVisible)
    Q_PROPERTY(bool View3D READ View3D WRITE SetView3D)
public:
    explicit TDBChart(QWidget* parent = nullptr);
    QR::TAlign Align() const { return FAlign; }
    void SetAlign(QR::TAlign v);
    bool AllowZoom() const { return FAllowZoom; }
    void SetAllowZoom(bool v) { FAllowZoom = v; }
    TColor Color() const { return FColor; }
    void SetColor(TColor v) { FColor = v; }
    QStringList Title() const { return FTitle; }
    void SetTitle(const QStringList& v) { FTitle = v; }
    QStringList Foot() const { return FFoot; }
    void SetFoot(const QStringList& v) { FFoot = v; }
    bool LegendVisible() const { return FLegendVisible; }
    void SetLegendVisible(bool v) { FLegendVisible = v; }
    bool View3D() const { return FView3D; }
    void SetView3D(bool v) { FView3D = v; }

    std::vector<TChartSeries*> SeriesList() const;

    // With alClient, takes the whole area of the control it sits on.
    void FollowParent();

protected:
    bool event(QEvent* event) override;

private:
    QR::TAlign FAlign = QR::alNone;
    bool FAllowZoom = true;
    TColor FColor = QR::clBtnFace;
    QStringList FTitle;
    QStringList FFoot;
    bool FLegendVisible = true;
    bool FView3D = true;
};

// The chart control printed on a band; its chart is a TDBChart sitting on it.
class TQRChart : public TQRPrintable {
    Q_OBJECT
public:
    explicit TQRChart(QWidget* parent = nullptr);
    // The chart component on this control, or nullptr.
    TDBChart* Chart() const;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void BoundsChanged() override;

private:
    void FitCharts();
};

// A series of values drawn by a chart.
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
public:
    explicit TChartSeries(QObject* parent = nullptr) : QObject(parent) {}
    QObject* Object() override { return this; }

    int Tag() const { return FTag; }
    void SetTag(int v) { FTag = v; }
    bool Active() const { return FActive; }
    void SetActive(bool v) { FActive = v; }
    TDBChart* ParentChart() const { return FParentChart; }
    void SetParentChart(TDBChart* v) { FParentChart = v; }
    TColor SeriesColor() const { return FSeriesColor; }
    void SetSeriesColor(TColor v) { FSeriesColor = v; }
    QString Title() const { return FTitle; }
    void SetTitle(const QString& v) { FTitle = v; }
    bool ShowInLegend() const { return FShowInLegend; }
    void SetShowInLegend(bool v) { FShowInLegend = v; }
    bool MarksVisible() const { return FMarksVisible; }
    void SetMarksVisible(bool v) { FMarksVisible = v; }
    // The data set the values come from, and the fields of labels, X and Y values.
    TDataSet* DataSource() const { return FDataSource; }
    void SetDataSource(TDataSet* v) { FDataSource = v; }
    QString XLabelsSource() const { return FXLabelsSource; }
    void SetXLabelsSource(const QString& v) { FXLabelsSource = v; }
    QString XValuesSource() const { return FXValuesSource; }
    void SetXValuesSource(const QString& v) { FXValuesSource = v; }
    QString YValuesSource() const { return FYValuesSource; }
    void SetYValuesSource(const QString& v) { FYValuesSource = v; }

private:
    int FTag = 0;
    bool FActive = true;
    QPointer<TDBChart> FParentChart;
    TColor FSeriesColor = QR::clDefault;
    QString FTitle;
    bool FShowInLegend = true;
    bool FMarksVisible = false;
    QPointer<TDataSet> FDataSource;
    QString FXLabelsSource;
    QString FXValuesSource;
    QString FYValuesSource;
};

class TLineSeries : public TChartSeries {
    Q_OBJECT
public:
    explicit TLineSeries(QObject* parent = nullptr) : TChartSeries(parent) {}
};

class THorizLineSeries : public TChartSeries {
    Q_OBJECT
public:
    explicit THorizLineSeries(QObject* parent = nullptr) : TChartSeries(parent) {}
};

class TFastLineSeries : public TChartSeries {
    Q_OBJECT
public:
    explicit TFastLineSeries(QObject* parent = nullptr) : TChartSeries(parent) {}
};

class TAreaSeries : public TChartSeries {
    Q_OBJECT
public:
    explicit TAreaSeries(QObject* parent = nullptr) : TChartSeries(parent) {}
};

class THorizAreaSeries : public TChartSeries {
    Q_OBJECT
public:
    explicit THorizAreaSeries(QObject* parent = nullptr) : TChartSeries(parent) {}
};

class TBarSeries : public TChartSeries {
    Q_OBJECT
public:
    explicit TBarSeries(QObject* parent = nullptr) : TChartSeries(parent) {}
};

class THorizBarSeries : public TChartSeries {
    Q_OBJECT
public:
    explicit THorizBarSeries(QObject* parent = nullptr) : TChartSeries(parent) {}
};

class TPointSeries : public TChartSeries {
    Q_OBJECT
public:
    explicit TPointSeries(QObject* parent = nullptr) : TChartSeries(parent) {}
};

class TCircledSeries : public TChartSeries {
    Q_OBJECT
public:
    explicit TCircledSeries(QObject* parent = nullptr) : TChartSeries(parent) {}
};

class TChartShape : public TChartSeries {
    Q_OBJECT
public:
    explicit TChartShape(QObject* parent = nullptr) : TChartSeries(parent) {}
};

class TArrowSeries : public TChartSeries {
    Q_OBJECT
public:
    explicit TArrowSeries(QObject* parent = nullptr) : TChartSeries(parent) {}
};

class TBubbleSeries : public TChartSeries {
    Q_OBJECT
public:
    explicit TBubbleSeries(QObject* parent = nullptr) : TChartSeries(parent) {}
};

class TGanttSeries : public TChartSeries {
    Q_OBJECT
public:
    explicit TGanttSeries(QObject* parent = nullptr) : TChartSeries(parent) {}
};

// The slice that gathers the small values of a pie.
class TPieOtherSlice : public QObject {
    Q_OBJECT
    Q_PROPERTY(int Style READ Style WRITE SetStyle)
    Q_PROPERTY(QString Text READ Text WRITE SetText)
    Q_PROPERTY(double Value READ Value WRITE SetValue)
public:
    explicit TPieOtherSlice(QObject* parent = nullptr) : QObject(parent) {}
    // 0 none, 1 below a percentage, 2 below a value.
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
public:
    explicit TPieSeries(QObject* parent = nullptr) : TCircledSeries(parent), FOtherSlice(this), FPieMarks(this) {}
    TPieOtherSlice* OtherSlice() { return &FOtherSlice; }
    TPieMarks* PieMarks() { return &FPieMarks; }

private:
    TPieOtherSlice FOtherSlice;
    TPieMarks FPieMarks;
};
