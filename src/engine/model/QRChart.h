// Charts of a report: the printable chart control, the chart component inside it with its
// titles, legend, axes, panel, paging, walls and 3D view, and (QRChartSeries.h) the series,
// which the report owns and which name their chart.
#pragma once
#include "engine/model/QRChartParts.h"
#include "engine/model/QRChartSeries.h"
#include "engine/model/QRPrintables.h"
#include <vector>

// The chart itself; its series are the components of its owner whose ParentChart is this
// chart, in component order, which is the order they are drawn in. Title and Foot are the
// lines of the title and the foot; TitleFormat and FootFormat their look.
class TDBChart : public TQRControl {
    Q_OBJECT
    Q_PROPERTY(QR::TAlign Align READ Align WRITE SetAlign)
    Q_PROPERTY(bool AllowZoom READ AllowZoom WRITE SetAllowZoom)
    Q_PROPERTY(TColor Color READ Color WRITE SetColor)
    Q_PROPERTY(QStringList Title READ Title WRITE SetTitle)
    Q_PROPERTY(QStringList Foot READ Foot WRITE SetFoot)
    Q_PROPERTY(bool LegendVisible READ LegendVisible WRITE SetLegendVisible)
    Q_PROPERTY(bool View3D READ View3D WRITE SetView3D)
    Q_PROPERTY(TChartTitle* TitleFormat READ TitleFormat)
    Q_PROPERTY(TChartTitle* FootFormat READ FootFormat)
    Q_PROPERTY(TChartLegend* Legend READ Legend)
    Q_PROPERTY(bool AxisVisible MEMBER AxisVisible)
    Q_PROPERTY(TChartAxis* LeftAxis READ LeftAxis)
    Q_PROPERTY(TChartAxis* RightAxis READ RightAxis)
    Q_PROPERTY(TChartAxis* TopAxis READ TopAxis)
    Q_PROPERTY(TChartAxis* BottomAxis READ BottomAxis)
    Q_PROPERTY(QRC::TPanningMode AllowPanning MEMBER AllowPanning)
    Q_PROPERTY(bool AnimatedZoom MEMBER AnimatedZoom)
    Q_PROPERTY(int AnimatedZoomSteps MEMBER AnimatedZoomSteps)
    Q_PROPERTY(bool ClipPoints MEMBER ClipPoints)
    Q_PROPERTY(int MarginLeft MEMBER MarginLeft)
    Q_PROPERTY(int MarginTop MEMBER MarginTop)
    Q_PROPERTY(int MarginRight MEMBER MarginRight)
    Q_PROPERTY(int MarginBottom MEMBER MarginBottom)
    Q_PROPERTY(QRC::TBevelCut BevelOuter MEMBER BevelOuter)
    Q_PROPERTY(QRC::TBevelCut BevelInner MEMBER BevelInner)
    Q_PROPERTY(int BevelWidth MEMBER BevelWidth)
    Q_PROPERTY(int BorderWidth MEMBER BorderWidth)
    Q_PROPERTY(TPicture* BackImage READ BackImage)
    Q_PROPERTY(bool BackImageInside MEMBER BackImageInside)
    Q_PROPERTY(QRC::TBackImageMode BackImageMode MEMBER BackImageMode)
    Q_PROPERTY(TChartGradient* Gradient READ Gradient)
    Q_PROPERTY(int MaxPointsPerPage MEMBER MaxPointsPerPage)
    Q_PROPERTY(bool ScaleLastPage MEMBER ScaleLastPage)
    Q_PROPERTY(int Page MEMBER Page)
    Q_PROPERTY(bool View3DWalls MEMBER View3DWalls)
    Q_PROPERTY(TChartWall* LeftWall READ LeftWall)
    Q_PROPERTY(TChartWall* BottomWall READ BottomWall)
    Q_PROPERTY(TChartWall* BackWall READ BackWall)
    Q_PROPERTY(TChartView3D* View3DOptions READ View3DOptions)
    Q_PROPERTY(int Chart3DPercent MEMBER Chart3DPercent)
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

    TChartTitle* TitleFormat() { return &FTitleFormat; }
    const TChartTitle* TitleFormat() const { return &FTitleFormat; }
    TChartTitle* FootFormat() { return &FFootFormat; }
    const TChartTitle* FootFormat() const { return &FFootFormat; }
    TChartLegend* Legend() { return &FLegend; }
    const TChartLegend* Legend() const { return &FLegend; }
    TChartAxis* LeftAxis() { return &FLeftAxis; }
    const TChartAxis* LeftAxis() const { return &FLeftAxis; }
    TChartAxis* RightAxis() { return &FRightAxis; }
    const TChartAxis* RightAxis() const { return &FRightAxis; }
    TChartAxis* TopAxis() { return &FTopAxis; }
    const TChartAxis* TopAxis() const { return &FTopAxis; }
    TChartAxis* BottomAxis() { return &FBottomAxis; }
    const TChartAxis* BottomAxis() const { return &FBottomAxis; }
    TPicture* BackImage() { return &FBackImage; }
    const TPicture* BackImage() const { return &FBackImage; }
    TChartGradient* Gradient() { return &FGradient; }
    const TChartGradient* Gradient() const { return &FGradient; }
    TChartWall* LeftWall() { return &FLeftWall; }
    const TChartWall* LeftWall() const { return &FLeftWall; }
    TChartWall* BottomWall() { return &FBottomWall; }
    const TChartWall* BottomWall() const { return &FBottomWall; }
    TChartWall* BackWall() { return &FBackWall; }
    const TChartWall* BackWall() const { return &FBackWall; }
    TChartView3D* View3DOptions() { return &FView3DOptions; }
    const TChartView3D* View3DOptions() const { return &FView3DOptions; }

    std::vector<TChartSeries*> SeriesList() const;
    // Puts the series at `index` of the chart's series (the drawing order) by moving it among
    // its owner's components.
    void MoveSeries(TChartSeries* series, int index);

    // Paging: the number of pages the points of the series make, at least 1.
    int NumPages() const;
    void PreviousPage();
    void NextPage();

    // With alClient, takes the whole area of the control it sits on.
    void FollowParent();

    bool AxisVisible = true;
    QRC::TPanningMode AllowPanning = QRC::pmBoth;
    bool AnimatedZoom = false;
    int AnimatedZoomSteps = 8;
    bool ClipPoints = true;
    // Percent of the chart's width (left, right) or height (top, bottom).
    int MarginLeft = 3;
    int MarginTop = 4;
    int MarginRight = 3;
    int MarginBottom = 4;
    QRC::TBevelCut BevelOuter = QRC::bvRaised;
    QRC::TBevelCut BevelInner = QRC::bvNone;
    int BevelWidth = 1;
    int BorderWidth = 0;
    bool BackImageInside = false;
    QRC::TBackImageMode BackImageMode = QRC::pbmStretch;
    // 0: every point on one page.
    int MaxPointsPerPage = 0;
    bool ScaleLastPage = true;
    int Page = 1;
    bool View3DWalls = true;
    int Chart3DPercent = 15;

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
    TChartTitle FTitleFormat{this, QR::clBlue};
    TChartTitle FFootFormat{this, QR::clRed};
    TChartLegend FLegend{this};
    TChartAxis FLeftAxis{this, true};
    TChartAxis FRightAxis{this, true};
    TChartAxis FTopAxis{this, false};
    TChartAxis FBottomAxis{this, false};
    TPicture FBackImage{this};
    TChartGradient FGradient{this};
    TChartWall FLeftWall{this};
    TChartWall FBottomWall{this};
    TChartWall FBackWall{this};
    TChartView3D FView3DOptions{this};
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
