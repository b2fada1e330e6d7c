// The chart editor "Wykres": the series of a chart control with their formats and data, and the
// chart's own settings (axes, titles, legend, panel, paging, walls and 3D view). Every control
// writes into the live chart or series at once; "OK" only closes the window.
#pragma once
#include "engine/model/QRChartParts.h"
#include <QDialog>
#include <QPointer>
#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPlainTextEdit;
class QPushButton;
class QScrollBar;
class QStackedWidget;
class QTabBar;
class QTabWidget;
class QToolButton;
class QWidget;
class TChartAxis;
class TChartPen;
class TChartSeries;
class TChartTitle;
class TChartWall;
class TDBChart;
class TFont;
class TQRChartExt;
class TQuickRepExt;
class TRadioGroup;
class TSpinEdit;

class TfrmChartProp : public QDialog {
    Q_OBJECT
public:
    explicit TfrmChartProp(QWidget* owner);
    ~TfrmChartProp() override;

    TQRChartExt* QRChartExt() const;
    // Takes the control: lists its chart's series, loads the chart's pages, selects the left axis.
    void SetQRChartExt(TQRChartExt* value);
    TDBChart* Chart() const;
    TQuickRepExt* Report() const;
    // The series selected in the list, or nullptr.
    TChartSeries* SelectedSeries() const;
    // The series' list item text: its class name and a place number.
    void RefreshSeriesList();

    // Main pages and the series list.
    QTabWidget* PageControl1 = nullptr;
    QWidget* tsChartProps = nullptr;
    QWidget* tsSeriesProps = nullptr;
    QTabWidget* pcChart = nullptr;
    QTabWidget* pcSeries = nullptr;
    QListWidget* clbChartSeries = nullptr;
    QPushButton* btAddSeries = nullptr;
    QPushButton* btDeleteSeries = nullptr;
    QToolButton* sbSeriesUp = nullptr;
    QToolButton* sbSeriesDown = nullptr;
    QPushButton* btOK = nullptr;

    // Series pages.
    QWidget* tsLineFormat = nullptr;
    QWidget* tsBarFormat = nullptr;
    QWidget* tsAreaFormat = nullptr;
    QWidget* tsPointFormat = nullptr;
    QWidget* tsPieFormat = nullptr;
    QWidget* tsShapeFormat = nullptr;
    QWidget* tsGanttFormat = nullptr;
    QWidget* tsArrowFormat = nullptr;
    QWidget* tsPoints = nullptr;
    QWidget* tsGeneral = nullptr;
    QWidget* tsMarks = nullptr;
    QWidget* tsDataSource = nullptr;

    QCheckBox* cbLinePointVisible = nullptr;
    QCheckBox* cbLinePont3D = nullptr;
    QCheckBox* cbLinePointInflateMargins = nullptr;
    TSpinEdit* seLinePointWidth = nullptr;
    TSpinEdit* seLinePointHeight = nullptr;
    QComboBox* cbLinePointStyle = nullptr;

    QLineEdit* edLineGeneralValues = nullptr;
    QLineEdit* edLineGeneralPercents = nullptr;
    TRadioGroup* rgGeneralHorizAxis = nullptr;
    TRadioGroup* rgGeneralVertAxis = nullptr;
    QCheckBox* cbLineGeneralHorizAxDT = nullptr;
    QCheckBox* cbLineGeneralVertAxDT = nullptr;
    QCheckBox* cbLineGeneralShowInLegend = nullptr;

    QCheckBox* cbLinesMarksVisible = nullptr;
    QCheckBox* cbLineMarksTrans = nullptr;
    QCheckBox* cbLineMarksClipped = nullptr;
    TRadioGroup* rgLineMarksStyle = nullptr;
    QLineEdit* edLineMarksLength = nullptr;

    QCheckBox* cbLineColorEach = nullptr;
    QCheckBox* cbLineStairs = nullptr;
    QCheckBox* cbLineInverted = nullptr;
    QComboBox* cbLinePattern = nullptr;

    QComboBox* cbBarStyle = nullptr;
    QCheckBox* cbBarEachColor = nullptr;
    QCheckBox* cbBarUseOrgin = nullptr;
    QLineEdit* edBarOrgin = nullptr;
    TSpinEdit* seBarWidth = nullptr;
    TSpinEdit* seBarOffset = nullptr;
    TRadioGroup* rgBarMultiple = nullptr;
    QCheckBox* cbBar3DSides = nullptr;
    QCheckBox* cbBarSideM = nullptr;

    QComboBox* cbAreaPattern = nullptr;
    QCheckBox* cbAreaStairs = nullptr;
    QCheckBox* cbAreaInverted = nullptr;
    TRadioGroup* rbAreaMultiple = nullptr;
    QCheckBox* cbAreaColorEachPoint = nullptr;

    QCheckBox* cbPointVisible = nullptr;
    QCheckBox* cbPoint3D = nullptr;
    QCheckBox* cbPointInflateMargins = nullptr;
    QComboBox* cbPointStyle = nullptr;
    QWidget* plSize = nullptr;
    TSpinEdit* sePointWidth = nullptr;
    TSpinEdit* sePointHeight = nullptr;

    QCheckBox* cbPieCircledPie = nullptr;
    QCheckBox* cbPieDark3D = nullptr;
    QCheckBox* cbPiePatterns = nullptr;
    TSpinEdit* sePieExplodeBiggest = nullptr;
    TSpinEdit* sePieRotation = nullptr;
    TSpinEdit* sePieXRadius = nullptr;
    TSpinEdit* sePieYRadius = nullptr;
    QComboBox* cbPieStyle = nullptr;
    QLineEdit* edPieValue = nullptr;
    QLineEdit* edPieLabel = nullptr;

    QCheckBox* cbShapeTransparent = nullptr;
    TRadioGroup* rgShapeAlignment = nullptr;
    QComboBox* cbShapeStyle = nullptr;
    QLineEdit* edShapeLeft = nullptr;
    QLineEdit* edShapeRight = nullptr;
    QLineEdit* edShapeTop = nullptr;
    QLineEdit* edShapeBottom = nullptr;
    QPlainTextEdit* memShapeText = nullptr;

    QCheckBox* cbGanttEachColor = nullptr;
    TSpinEdit* seGanttHeight = nullptr;

    QCheckBox* cbArrowColorEach = nullptr;
    TSpinEdit* seArrowWidth = nullptr;
    TSpinEdit* seArrowHeight = nullptr;

    // Data binding.
    TRadioGroup* rgDataType = nullptr;
    QStackedWidget* pcDataType = nullptr;
    QWidget* tsDataset = nullptr;
    QWidget* tsFunction = nullptr;
    QComboBox* cbDataSets = nullptr;
    QComboBox* cbLineDataSourceLabel = nullptr;
    QComboBox* cbX = nullptr;
    QComboBox* cbY = nullptr;
    QComboBox* cbZ = nullptr;
    QComboBox* cbV = nullptr;
    QLabel* lbX = nullptr;
    QLabel* lbY = nullptr;
    QLabel* lbZ = nullptr;
    QLabel* lbV = nullptr;
    QCheckBox* cbLineDataSourceXDT = nullptr;
    QCheckBox* cbLineDataSourceYDT = nullptr;
    QCheckBox* cbLineDataSourceZDT = nullptr;
    QCheckBox* cbLineDataSourceVDT = nullptr;
    QComboBox* cbFunctions = nullptr;
    QListWidget* lbAvailableSeries = nullptr;
    QListWidget* lbSelectedSeries = nullptr;
    QPushButton* btAddFunctionSeries = nullptr;
    QPushButton* btRemoveFunctionSeries = nullptr;

    // Chart pages: "Główne".
    TRadioGroup* rbAllowScroll = nullptr;
    TSpinEdit* seMTop = nullptr;
    TSpinEdit* seMLeft = nullptr;
    TSpinEdit* seMRight = nullptr;
    TSpinEdit* seMBottom = nullptr;
    QCheckBox* cbClipPoints = nullptr;
    QWidget* gbZoom = nullptr;
    QCheckBox* cbAllowZoom = nullptr;
    QCheckBox* cbAnimeZoom = nullptr;
    TSpinEdit* seSteps = nullptr;

    // "Osie".
    TRadioGroup* rgAxis = nullptr;
    QCheckBox* cbShowAxis = nullptr;
    QCheckBox* cbAxisVisible = nullptr;
    QTabWidget* pcAxis = nullptr;
    QLabel* lbMin = nullptr;
    QLabel* lbMax = nullptr;
    QLabel* lbDesired = nullptr;
    QCheckBox* cbAutom = nullptr;
    QCheckBox* cbAutomMin = nullptr;
    QCheckBox* cbAutoMax = nullptr;
    QCheckBox* cbLog = nullptr;
    QCheckBox* cbInvert = nullptr;
    QPushButton* btMinChange = nullptr;
    QPushButton* btMaxChange = nullptr;
    QPushButton* btDesired = nullptr;
    QLineEdit* edTitle = nullptr;
    TSpinEdit* seAngle = nullptr;
    TSpinEdit* seSize = nullptr;
    QCheckBox* cbLabelVisible = nullptr;
    QCheckBox* cbLabelMultiLine = nullptr;
    QCheckBox* cbLabelRoundFirst = nullptr;
    QCheckBox* cbLabelOnAxis = nullptr;
    TSpinEdit* seLabelSize = nullptr;
    TSpinEdit* seLabelAngle = nullptr;
    TSpinEdit* seLabelMinSep = nullptr;
    QLineEdit* edLabelFormat = nullptr;
    TRadioGroup* rbLabelStyle = nullptr;
    TSpinEdit* seTicksLen = nullptr;
    TSpinEdit* seInnerLen = nullptr;
    QCheckBox* cbTicksAlLabelOnly = nullptr;
    TSpinEdit* seMinorLen = nullptr;
    TSpinEdit* seMinorCount = nullptr;
    TSpinEdit* sePosPos = nullptr;
    TSpinEdit* sePosStart = nullptr;
    TSpinEdit* sePosEnd = nullptr;

    // "Tytuł".
    QComboBox* cbTitleFoot = nullptr;
    QCheckBox* cbTitleVisible = nullptr;
    QCheckBox* cbTitleAdjustFrame = nullptr;
    TRadioGroup* rgTitleAlignment = nullptr;
    QPlainTextEdit* mmTitle = nullptr;

    // "Legenda".
    QCheckBox* cbLegendVisible = nullptr;
    QCheckBox* cbResizeChart = nullptr;
    QCheckBox* cbLegendInvert = nullptr;
    QComboBox* cbLegendStyle = nullptr;
    QComboBox* cbLegendTextStyle = nullptr;
    TSpinEdit* seLegendTopPos = nullptr;
    TSpinEdit* seLegendColorWidth = nullptr;
    TSpinEdit* seLegendMargin = nullptr;
    TRadioGroup* rgLegendPos = nullptr;
    TSpinEdit* seLegendSize = nullptr;

    // "Panel".
    TRadioGroup* rgBevelOuter = nullptr;
    TRadioGroup* rgBevelInner = nullptr;
    TSpinEdit* sePanelWidthBevelOuter = nullptr;
    TSpinEdit* sePanelWidthBevelInner = nullptr;
    QCheckBox* cbPanelInside = nullptr;
    TRadioGroup* rgPanelImageStyle = nullptr;
    QCheckBox* cbPanelGradientVisible = nullptr;
    QComboBox* cbPanelGradientDirection = nullptr;

    // "Strony", "Ściany", "3D".
    TSpinEdit* sePagingPointsPerPage = nullptr;
    QCheckBox* cbPagingScaleLastPage = nullptr;
    QCheckBox* cbWallsVisible = nullptr;
    QTabBar* tcWalls = nullptr;
    TSpinEdit* seWallsSize = nullptr;
    QCheckBox* cb3D = nullptr;
    QCheckBox* cb3DOrthogonal = nullptr;
    TSpinEdit* se3D = nullptr;
    QScrollBar* sb3DZoom = nullptr;
    QScrollBar* sb3DAngle = nullptr;
    QScrollBar* sb3DElevation = nullptr;
    QScrollBar* sb3DHorizOfs = nullptr;
    QScrollBar* sb3DVertOfs = nullptr;
    QScrollBar* sb3DPerspective = nullptr;
    QLabel* lb3DZoom = nullptr;
    QLabel* lb3DAngle = nullptr;
    QLabel* lb3DElevation = nullptr;
    QLabel* lb3DHorizOfs = nullptr;
    QLabel* lbVertOfs = nullptr;
    QLabel* lb3DPerspective = nullptr;

    // Series pages loaded for the selected series.
    void LoadSeriesSettings();
    // Chart pages loaded from the chart.
    void LoadChartSettings();
    // The axis chosen in rgAxis, and its pages loaded from it.
    TChartAxis* SelectedAxis() const;
    void LoadAxisSettings();
    // The title or foot chosen in cbTitleFoot, and its controls loaded from it.
    void LoadTitleSettings();
    TChartWall* SelectedWall() const;
    void LoadWallSettings();

    // Leaving the binding page: the question, and on Yes the binding applied.
    void LeaveDataSourcePage();

    void done(int result) override;

protected:
    bool event(QEvent* event) override;

private:
    // Page builders (ChartEditor*.cpp).
    QWidget* BuildSeriesListPage();
    void BuildSeriesPages();
    QWidget* BuildPointsPage();
    QWidget* BuildGeneralPage();
    QWidget* BuildMarksPage();
    void BuildFormatPages();
    QWidget* BuildDataSourcePage();
    QWidget* BuildMainPage();
    QWidget* BuildAxesPage();
    QWidget* BuildTitlePage();
    QWidget* BuildLegendPage();
    QWidget* BuildPanelPage();
    QWidget* BuildPagingPage();
    QWidget* BuildWallsPage();
    QWidget* Build3DPage();

    // Series list.
    void AddSeries();
    void DeleteSeries();
    void MoveSelectedSeries(int step);
    void MainPageChanged(int index);
    void SeriesPageChanged(int index);
    void ShowFormatPages();

    // Binding.
    void SetupDataSourcePage();
    void OpenChosenDataSet();
    void FillFieldCombos();
    void ApplyDataSourceBinding();

    // Value prompt of the axis scale: which is 0 minimum, 1 maximum, 2 increment.
    void ChangeAxisValue(int which);

    // Writes through `apply` when the controls are not being loaded and repaints the chart.
    void Write(const std::function<void()>& apply);
    // The same for the selected series of class T; nothing when none is selected or it is of
    // another class. Points-page changes on a series without a pointer show the warning instead.
    template <class T>
    void WriteSeries(const std::function<void(T&)>& apply);
    void WritePointer(const std::function<void(TChartSeries&)>& apply);
    // "Niepoprawna wartość" titled "Uwaga".
    void ShowInvalidValue();
    // Asks with the system message box titled "Pytanie" (Yes/No).
    bool AskQuestion(const QString& text);
    void Changed();
    void EditPen(TChartPen* pen);
    void EditColor(const std::function<TColor()>& get, const std::function<void(TColor)>& set);
    void EditFont(TFont* font);
    void EditNumber(QLineEdit* edit, const std::function<double()>& get, const std::function<void(double)>& set);

    QPointer<TQRChartExt> FQRChartExt;
    bool FLoading = false;
    bool FCursorShown = false;
    int FSeriesPage = -1; // the series page shown last, to tell when the binding page is left
    int FMainPage = 0;
    bool FInPageChange = false;
};

// Opens the editor on the chart control, modally through the dialog seam (kind "frmChartProp"):
// the inspector's editor of TQRChartExt.
void ShowChartEditor(QWidget* owner, TQRChartExt* chart);
