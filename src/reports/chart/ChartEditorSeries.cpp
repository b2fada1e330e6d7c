// The chart editor's series pages: pointer, general, marks and the format page of each kind.
#include "reports/chart/ChartEditorParts.h"
#include "engine/chart/QRChartRenderer.h"
#include <QGridLayout>
#include <QGroupBox>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QVBoxLayout>

using namespace chartui;

namespace {

// Each entry's position is a pointer style ordinal. The Points page casts the chosen index
// straight to QRC::TSeriesPointerStyle, and LoadSeriesSettings selects an entry by int(p.Style).
// Moving an entry therefore changes which style gets stored, not just how the list looks.
const QStringList kPointerStyles = {"Kwadraty",        "Koła",     "Trójkąty", "Odwrócone trójkąty", "Krzyżyki",
                                    "Ukośne krzyżyki", "Gwiazdki", "Romby",    "Małe kropki"};
// The Point format page's list. It has nine entries like kPointerStyles and is read by ordinal in
// the same way, so a given index means the same TSeriesPointerStyle on either page.
const QStringList kPointStyles = {"Kwadrat",        "Koło",     "Trójkąt", "Odwrócony trójkąt", "Krzyżyk",
                                  "Ukośny krzyżyk", "Gwiazdka", "Romb",    "Małe kropki"};
// The chosen index becomes QR::TBrushStyle for a line series' LineBrush, and the stored LineBrush
// ordinal picks the entry on load. The order must follow that enum.
const QStringList kLinePatterns = {"Jednolicie",     "Przeźroczyście", "Poziome linie", "Pionowe linie",
                                   "Ukośne w prawo", "Ukośne w lewo",  "Krzyżyki",      "Ukośne krzyżyki"};
// Same scheme for an area series' AreaBrush: the index is cast to QR::TBrushStyle both ways. It
// has eight entries, as kLinePatterns does.
const QStringList kAreaPatterns = {"Jednolite",      "Przeźroczyste", "Poziome",    "Pionowe",
                                   "Ukośne w prawo", "Ukośne w lewo", "Krzyżykowe", "Kratkowe"};
// Fourteen shape styles. The combo position is cast to QRC::TChartShapeStyle when written, and
// int(shape->Style) picks the entry when a shape is loaded.
const QStringList kShapeStyles = {"Kwadrat",           "Koło",    "Pionowa linia", "Pozioma linia",     "Trójkąt",
                                  "Odwrócony trójkąt", "Linia",   "Romb",          "Sześcian",          "Krzyżyk",
                                  "Ukośny krzyżyk",    "Gwiazda", "Piramida",      "Odwrócona piramida"};

// The shape alignment group lists left, centre and right.
constexpr QR::TAlignment kShapeAlignments[] = {QR::taLeftJustify, QR::taCenter, QR::taRightJustify};

// Every series page is built on a grid from here, with 6-pixel margins and 3-pixel row gaps.
QGridLayout* Grid(QWidget* page)
{
    // Constructing the grid with the page as parent installs it as that page's layout, so callers
    // only add widgets to the returned grid.
    auto* grid = new QGridLayout(page);
    grid->setContentsMargins(6, 6, 6, 6);
    grid->setVerticalSpacing(3);
    return grid;
}

// The radius the pie is drawn with in its chart: the pie is a circle, fitted to the plot unless a
// custom radius is set.
int PieRadiusShown(const TDBChart* chart, const TPieSeries& pie)
{
    // With no chart there is nothing to fit the pie into, so 0 is shown. Otherwise the radius in
    // use for the chart's logical rect size is rounded for a spin box, e.g. 87.5 gives 88 and 87.4
    // gives 87.
    return chart ? qRound(PieRadiusInUse(*chart, pie, QSizeF(chart->LogicalRect().size()))) : 0;
}

} // namespace

// The format tabs are added first. pcSeries thus holds the eight kind-specific pages (line, bar,
// area, point, pie, shape, gantt, arrow) ahead of Points, General, Marks and Data Source, and tab
// indexes follow this order.
void TfrmChartProp::BuildSeriesPages()
{
    BuildFormatPages();
    // Each returned page is also kept in a member (tsPoints here, and the same for the next
    // three), so the page stays reachable after it is handed to the tab widget.
    tsPoints = BuildPointsPage();
    pcSeries->addTab(tsPoints, QStringLiteral("Punkty"));
    tsGeneral = BuildGeneralPage();
    pcSeries->addTab(tsGeneral, QStringLiteral("Główny"));
    tsMarks = BuildMarksPage();
    pcSeries->addTab(tsMarks, QStringLiteral("Oznaczenia"));
    tsDataSource = BuildDataSourcePage();
    pcSeries->addTab(tsDataSource, QStringLiteral("Źródło danych"));
}

// Builds the pointer page. Every control writes through WritePointer with a lambda that takes the
// whole series and reaches the pointer via s.Pointer(). LoadSeriesSettings fills these controls
// only when the series reports HasPointer().
QWidget* TfrmChartProp::BuildPointsPage()
{
    auto* page = Named(new QWidget, "tsPoints");
    QGridLayout* grid = Grid(page);
    cbLinePointVisible = Check(page, "cbLinePointVisible", QStringLiteral("Widoczny"));
    cbLinePont3D = Check(page, "cbLinePont3D", QStringLiteral("3D"));
    cbLinePointInflateMargins = Check(page, "cbLinePointInflateMargins", QStringLiteral("Zachowaj marginesy"));
    // The spin boxes accept only 1..100. A stored size outside that range is shown clamped, and
    // because that happens while FLoading is set, it is not written back.
    seLinePointWidth = Spin(page, "seLinePointWidth", 1, 100);
    seLinePointHeight = Spin(page, "seLinePointHeight", 1, 100);
    cbLinePointStyle = Combo(page, "cbLinePointStyle", kPointerStyles);
    auto* border = Button(page, "btPointsBorder", QStringLiteral("Ramka..."));
    auto* color = Button(page, "btPointsColor", QStringLiteral("Kolor..."));
    grid->addWidget(cbLinePointVisible, 0, 0);
    grid->addWidget(cbLinePont3D, 1, 0);
    grid->addWidget(cbLinePointInflateMargins, 2, 0);
    grid->addWidget(Labelled(page, QStringLiteral("&Szerokość"), seLinePointWidth), 0, 1);
    grid->addWidget(Labelled(page, QStringLiteral("&Wysokość"), seLinePointHeight), 1, 1);
    grid->addWidget(Labelled(page, QStringLiteral("&Styl"), cbLinePointStyle), 2, 1);
    grid->addWidget(border, 3, 0);
    grid->addWidget(color, 3, 1, Qt::AlignLeft);
    // The empty row below the controls takes all spare height, which keeps the controls packed at
    // the top; the other pages end the same way.
    grid->setRowStretch(4, 1);

    // QCheckBox::clicked is emitted only by user action, never by setChecked, so filling these
    // boxes in LoadSeriesSettings cannot write into the series.
    connect(cbLinePointVisible, &QCheckBox::clicked, this,
            [this](bool on) { WritePointer([on](TChartSeries& s) { s.Pointer()->Visible = on; }); });
    connect(cbLinePont3D, &QCheckBox::clicked, this,
            [this](bool on) { WritePointer([on](TChartSeries& s) { s.Pointer()->Draw3D = on; }); });
    connect(cbLinePointInflateMargins, &QCheckBox::clicked, this,
            [this](bool on) { WritePointer([on](TChartSeries& s) { s.Pointer()->InflateMargins = on; }); });
    // As the page always did: its width box sets the vertical size and its height box the horizontal.
    connect(seLinePointWidth, &QSpinBox::valueChanged, this,
            [this](int v) { WritePointer([v](TChartSeries& s) { s.Pointer()->VertSize = v; }); });
    // LoadSeriesSettings fills these two boxes with the same swap (VertSize into the width box,
    // HorizSize into the height box). A load followed by an edit therefore keeps each size in its
    // own field.
    connect(seLinePointHeight, &QSpinBox::valueChanged, this,
            [this](int v) { WritePointer([v](TChartSeries& s) { s.Pointer()->HorizSize = v; }); });
    // activated fires only when the user picks an entry, not when ShowComboIndex selects one
    // during loading.
    connect(cbLinePointStyle, &QComboBox::activated, this, [this] {
        // SelectedComboIndex compares the combo's text with its entries and returns 0 when none
        // matches, so an unmatched text stores the first style.
        const int index = SelectedComboIndex(cbLinePointStyle);
        WritePointer([index](TChartSeries& s) { s.Pointer()->Style = QRC::TSeriesPointerStyle(index); });
    });
    // EditPen receives the pen from Pointer()->Pen() of whichever series WritePointer passes to
    // the lambda.
    connect(border, &QPushButton::clicked, this,
            [this] { WritePointer([this](TChartSeries& s) { EditPen(s.Pointer()->Pen()); }); });
    connect(color, &QPushButton::clicked, this, [this] {
        WritePointer([this](TChartSeries& s) {
            // The dialog starts from the pointer's own colour. If that is QR::clDefault it starts
            // from the series' drawing colour instead, and the setter stores the chosen colour
            // into the pointer only.
            EditColor([&s] { return s.Pointer()->Color == QR::clDefault ? s.DrawColor() : s.Pointer()->Color; },
                      [&s](TColor c) { s.Pointer()->Color = c; });
        });
    });
    return page;
}

// General page: value and percent format strings, which horizontal and vertical axes the series
// uses, date-time axes and legend visibility. Every write goes through WriteSeries<TChartSeries>,
// so any selected series qualifies.
QWidget* TfrmChartProp::BuildGeneralPage()
{
    auto* page = Named(new QWidget, "tsGeneral");
    QGridLayout* grid = Grid(page);
    edLineGeneralValues = Edit(page, "edLineGeneralValues");
    edLineGeneralPercents = Edit(page, "edLineGeneralPercents");
    // The clicked index is cast to QRC::THorizAxis, and SetItemIndex(int(HorizAxis)) shows it on
    // load, so these three captions must stay in that enum's order.
    rgGeneralHorizAxis = Radio(page, "rgGeneralHorizAxis", QStringLiteral("Pozioma oś"),
                               {QStringLiteral("Góra"), QStringLiteral("Dół"), QStringLiteral("Góra i dół")});
    // Same mapping, onto QRC::TVertAxis.
    rgGeneralVertAxis = Radio(page, "rgGeneralVertAxis", QStringLiteral("Pionowa oś"),
                              {QStringLiteral("Lewa"), QStringLiteral("Prawa"), QStringLiteral("Lewa i prawa")});
    cbLineGeneralHorizAxDT = Check(page, "cbLineGeneralHorizAxDT", QStringLiteral("Data"));
    cbLineGeneralVertAxDT = Check(page, "cbLineGeneralVertAxDT", QStringLiteral("Data"));
    cbLineGeneralShowInLegend = Check(page, "cbLineGeneralShowInLegend", QStringLiteral("Pokaż w legędzie"));
    auto* formats = new QGroupBox(QStringLiteral("Formaty"), page);
    auto* formatsLayout = new QVBoxLayout(formats);
    formatsLayout->addWidget(Labelled(formats, QStringLiteral("&Wartości"), edLineGeneralValues));
    formatsLayout->addWidget(Labelled(formats, QStringLiteral("&Procenty"), edLineGeneralPercents));
    grid->addWidget(formats, 0, 0, 1, 2);
    grid->addWidget(rgGeneralHorizAxis, 1, 0);
    grid->addWidget(rgGeneralVertAxis, 1, 1);
    grid->addWidget(cbLineGeneralHorizAxDT, 2, 0);
    grid->addWidget(cbLineGeneralVertAxDT, 2, 1);
    grid->addWidget(cbLineGeneralShowInLegend, 3, 0, 1, 2);
    grid->setRowStretch(4, 1);

    // textEdited fires on each user keystroke but not on setText. The format is rewritten while
    // typing, and loading the box does not echo back into the series.
    connect(edLineGeneralValues, &QLineEdit::textEdited, this,
            [this](const QString& t) { WriteSeries<TChartSeries>([t](TChartSeries& s) { s.ValueFormat = t; }); });
    connect(edLineGeneralPercents, &QLineEdit::textEdited, this,
            [this](const QString& t) { WriteSeries<TChartSeries>([t](TChartSeries& s) { s.PercentFormat = t; }); });
    connect(rgGeneralHorizAxis, &TRadioGroup::Clicked, this,
            [this](int i) { WriteSeries<TChartSeries>([i](TChartSeries& s) { s.HorizAxis = QRC::THorizAxis(i); }); });
    connect(rgGeneralVertAxis, &TRadioGroup::Clicked, this,
            [this](int i) { WriteSeries<TChartSeries>([i](TChartSeries& s) { s.VertAxis = QRC::TVertAxis(i); }); });
    connect(cbLineGeneralHorizAxDT, &QCheckBox::clicked, this,
            [this](bool on) { WriteSeries<TChartSeries>([on](TChartSeries& s) { s.XDateTime = on; }); });
    connect(cbLineGeneralVertAxDT, &QCheckBox::clicked, this,
            [this](bool on) { WriteSeries<TChartSeries>([on](TChartSeries& s) { s.YDateTime = on; }); });
    connect(cbLineGeneralShowInLegend, &QCheckBox::clicked, this,
            [this](bool on) { WriteSeries<TChartSeries>([on](TChartSeries& s) { s.SetShowInLegend(on); }); });
    return page;
}

// Marks page: visibility, transparency, clipping, mark style, arrow length and the marks'
// background colour, font, frame and arrow colour, all on the selected series.
QWidget* TfrmChartProp::BuildMarksPage()
{
    auto* page = Named(new QWidget, "tsMarks");
    QGridLayout* grid = Grid(page);
    cbLinesMarksVisible = Check(page, "cbLinesMarksVisible", QStringLiteral("Widoczny"));
    cbLineMarksTrans = Check(page, "cbLineMarksTrans", QStringLiteral("Przeźroczysty"));
    cbLineMarksClipped = Check(page, "cbLineMarksClipped", QStringLiteral("Obcinaj"));
    // Nine styles in two columns. The clicked index is cast to QRC::TSeriesMarksStyle, so the
    // captions follow that enum's order.
    rgLineMarksStyle = Radio(page, "rgLineMarksStyle", QStringLiteral("Styl"),
                             {QStringLiteral("Wartość"), QStringLiteral("Procent"), QStringLiteral("Opis"),
                              QStringLiteral("Opisl i procent"), QStringLiteral("Opis i wartość"),
                              QStringLiteral("Legenda"), QStringLiteral("Całkowity procent"),
                              QStringLiteral("Opis i całkowity procent"), QStringLiteral("Wartość X")},
                             2);
    edLineMarksLength = Edit(page, "edLineMarksLength");
    auto* back = Button(page, "btMarksBackgr", QStringLiteral("Kolor tła..."));
    auto* font = Button(page, "btMarksFont", QStringLiteral("Czcionka"));
    auto* border = Button(page, "btMarksBorder", QStringLiteral("Ramka"));
    auto* arrow = Button(page, "btMarksArrowColor", QStringLiteral("Kolor..."));
    grid->addWidget(cbLinesMarksVisible, 0, 0);
    grid->addWidget(cbLineMarksTrans, 1, 0);
    grid->addWidget(cbLineMarksClipped, 2, 0);
    // The style group spans rows 0 to 3 and columns 1 to 2, beside the three check boxes and the
    // row below them.
    grid->addWidget(rgLineMarksStyle, 0, 1, 4, 2);
    grid->addWidget(back, 4, 0);
    grid->addWidget(font, 4, 1);
    grid->addWidget(border, 5, 0);
    auto* arrows = new QGroupBox(QStringLiteral("Strzałka"), page);
    auto* arrowsLayout = new QHBoxLayout(arrows);
    arrowsLayout->addWidget(Labelled(arrows, QStringLiteral("&Długość"), edLineMarksLength));
    arrowsLayout->addWidget(arrow);
    grid->addWidget(arrows, 5, 1, 1, 2);
    grid->setRowStretch(6, 1);

    connect(cbLinesMarksVisible, &QCheckBox::clicked, this,
            [this](bool on) { WriteSeries<TChartSeries>([on](TChartSeries& s) { s.SetMarksVisible(on); }); });
    connect(cbLineMarksTrans, &QCheckBox::clicked, this,
            [this](bool on) { WriteSeries<TChartSeries>([on](TChartSeries& s) { s.Marks()->Transparent = on; }); });
    connect(cbLineMarksClipped, &QCheckBox::clicked, this,
            [this](bool on) { WriteSeries<TChartSeries>([on](TChartSeries& s) { s.Marks()->Clip = on; }); });
    connect(rgLineMarksStyle, &TRadioGroup::Clicked, this, [this](int i) {
        WriteSeries<TChartSeries>([i](TChartSeries& s) { s.Marks()->Style = QRC::TSeriesMarksStyle(i); });
    });
    // The arrow length is committed when editing finishes, not per keystroke. It does not go
    // through WriteSeries, so this handler makes the selected-series and FLoading checks itself.
    connect(edLineMarksLength, &QLineEdit::editingFinished, this, [this] {
        TChartSeries* s = SelectedSeries();
        if (!s || FLoading)
            return;
        // EditNumber takes the field plus a getter and a setter. This setter limits the value to
        // -1000..1000, then truncates toward zero: 2500.7 stores 1000 and -12.9 stores -12.
        EditNumber(
            edLineMarksLength, [s] { return double(s->Marks()->ArrowLength); },
            [s](double v) { s->Marks()->ArrowLength = static_cast<int>(std::clamp(v, -1000.0, 1000.0)); });
    });
    // This and the next three button handlers act on any selected series without going through
    // WriteSeries, so neither its FLoading check nor its Changed call happens here.
    connect(back, &QPushButton::clicked, this, [this] {
        if (TChartSeries* s = SelectedSeries())
            EditColor([s] { return s->Marks()->BackColor; }, [s](TColor c) { s->Marks()->BackColor = c; });
    });
    connect(font, &QPushButton::clicked, this, [this] {
        if (TChartSeries* s = SelectedSeries())
            EditFont(s->Marks()->Font());
    });
    connect(border, &QPushButton::clicked, this, [this] {
        if (TChartSeries* s = SelectedSeries())
            EditPen(s->Marks()->Frame());
    });
    connect(arrow, &QPushButton::clicked, this, [this] {
        if (TChartSeries* s = SelectedSeries())
            EditColor([s] { return s->Marks()->ArrowColor; }, [s](TColor c) { s->Marks()->ArrowColor = c; });
    });
    return page;
}

// Builds the eight kind-specific format pages, each in its own block with its own grid, and adds
// each to pcSeries right after building it. The typed WriteSeries<T> and dynamic_cast in each
// block make a page's controls do nothing unless the selected series is of that kind.
void TfrmChartProp::BuildFormatPages()
{
    // Line.
    tsLineFormat = Named(new QWidget, "tsLineFormat");
    {
        QWidget* page = tsLineFormat;
        QGridLayout* grid = Grid(page);
        cbLineColorEach = Check(page, "cbLineColorEach", QStringLiteral("Koloruj każdy"));
        cbLineStairs = Check(page, "cbLineStairs", QStringLiteral("Schodki"));
        cbLineInverted = Check(page, "cbLineInverted", QStringLiteral("Odwrócony"));
        cbLinePattern = Combo(page, "cbLinePattern", kLinePatterns);
        auto* border = Button(page, "btLineBorder", QStringLiteral("Ramka..."));
        auto* color = Button(page, "btLineColor", QStringLiteral("&Kolor..."));
        grid->addWidget(cbLineColorEach, 0, 0);
        grid->addWidget(cbLineStairs, 1, 0);
        grid->addWidget(cbLineInverted, 2, 0);
        grid->addWidget(Labelled(page, QStringLiteral("&Wzór"), cbLinePattern), 0, 1);
        grid->addWidget(border, 1, 1);
        grid->addWidget(color, 2, 1);
        grid->setRowStretch(3, 1);
        // ColorEachPoint, Stairs, InvertedStairs and LineBrush are written through TCustomSeries,
        // so these handlers act on any series that casts to it.
        connect(cbLineColorEach, &QCheckBox::clicked, this,
                [this](bool on) { WriteSeries<TCustomSeries>([on](TCustomSeries& s) { s.ColorEachPoint = on; }); });
        // The inverted box is usable only while stairs are on, matching what LoadSeriesSettings
        // sets from the series. The enabling runs before WriteSeries, so it changes even when no
        // TCustomSeries is selected or FLoading is set.
        connect(cbLineStairs, &QCheckBox::clicked, this, [this](bool on) {
            cbLineInverted->setEnabled(on);
            WriteSeries<TCustomSeries>([on](TCustomSeries& s) { s.Stairs = on; });
        });
        connect(cbLineInverted, &QCheckBox::clicked, this,
                [this](bool on) { WriteSeries<TCustomSeries>([on](TCustomSeries& s) { s.InvertedStairs = on; }); });
        // The combo position is cast to QR::TBrushStyle, following kLinePatterns' order.
        connect(cbLinePattern, &QComboBox::activated, this, [this] {
            const int i = SelectedComboIndex(cbLinePattern);
            WriteSeries<TCustomSeries>([i](TCustomSeries& s) { s.LineBrush = QR::TBrushStyle(i); });
        });
        // The border button edits LinePen. For any other selected kind the cast gives null and no
        // dialog opens.
        connect(border, &QPushButton::clicked, this, [this] {
            if (auto* s = dynamic_cast<TCustomSeries*>(SelectedSeries()))
                EditPen(s->LinePen());
        });
        // Colour is edited on any selected series: the dialog starts from DrawColor() and
        // SetSeriesColor stores the choice. The colour and background buttons on the other format
        // pages repeat this.
        connect(color, &QPushButton::clicked, this, [this] {
            if (TChartSeries* s = SelectedSeries())
                EditColor([s] { return s->DrawColor(); }, [s](TColor c) { s->SetSeriesColor(c); });
        });
    }
    pcSeries->addTab(tsLineFormat, QStringLiteral("Format"));

    // Bar.
    tsBarFormat = Named(new QWidget, "tsBarFormat");
    {
        QWidget* page = tsBarFormat;
        QGridLayout* grid = Grid(page);
        // Eight bar styles whose positions are cast to QRC::TBarStyle on write and selected by
        // int(BarStyle) on load.
        cbBarStyle = Combo(page, "cbBarStyle",
                           {QStringLiteral("Prostokąty"), QStringLiteral("Piramidy"),
                            QStringLiteral("Odwrócone piramidy"), QStringLiteral("Cylindry"), QStringLiteral("Elipsy"),
                            QStringLiteral("Strzałki"), QStringLiteral("Prostogąty cieniowane"),
                            QStringLiteral("Stożki")});
        cbBarEachColor = Check(page, "cbBarEachColor", QStringLiteral("Każdy kolor"));
        cbBarUseOrgin = Check(page, "cbBarUseOrgin", QStringLiteral("Użyj przesunięcia"));
        edBarOrgin = Edit(page, "edBarOrgin");
        // Bar width is limited to 1..100 and the offset below to -100..100 by their spin boxes.
        seBarWidth = Spin(page, "seBarWidth", 1, 100);
        seBarOffset = Spin(page, "seBarOffset", -100, 100);
        // Four ways of placing several bar series, cast by position to QRC::TMultiBar.
        rgBarMultiple = Radio(
            page, "rgBarMultiple", QStringLiteral("Multi Bar"),
            {QStringLiteral("Brak"), QStringLiteral("Bok"), QStringLiteral("Sterta"), QStringLiteral("Sterta100%")});
        cbBar3DSides = Check(page, "cbBar3DSides", QStringLiteral("Cieniuj boki"));
        cbBarSideM = Check(page, "cbBarSideM", QStringLiteral("Marginesy boków"));
        auto* border = Button(page, "btBarBorder", QStringLiteral("Ramka..."));
        auto* color = Button(page, "btBarColor", QStringLiteral("Kolor..."));
        grid->addWidget(Labelled(page, QStringLiteral("Styl"), cbBarStyle), 0, 0);
        grid->addWidget(cbBarEachColor, 1, 0);
        grid->addWidget(cbBarUseOrgin, 2, 0);
        grid->addWidget(edBarOrgin, 3, 0);
        grid->addWidget(Labelled(page, QStringLiteral("% Bar szerokość"), seBarWidth), 0, 1);
        grid->addWidget(Labelled(page, QStringLiteral("% Przesunięcie"), seBarOffset), 1, 1);
        grid->addWidget(rgBarMultiple, 2, 1, 3, 1);
        grid->addWidget(cbBar3DSides, 4, 0);
        grid->addWidget(cbBarSideM, 5, 0);
        grid->addWidget(border, 6, 0);
        grid->addWidget(color, 6, 1, Qt::AlignLeft);
        grid->setRowStretch(7, 1);
        connect(cbBarStyle, &QComboBox::activated, this, [this] {
            const int i = SelectedComboIndex(cbBarStyle);
            WriteSeries<TCustomBarSeries>([i](TCustomBarSeries& s) { s.BarStyle = QRC::TBarStyle(i); });
        });
        connect(cbBarEachColor, &QCheckBox::clicked, this, [this](bool on) {
            WriteSeries<TCustomBarSeries>([on](TCustomBarSeries& s) { s.ColorEachPoint = on; });
        });
        connect(cbBarUseOrgin, &QCheckBox::clicked, this,
                [this](bool on) { WriteSeries<TCustomBarSeries>([on](TCustomBarSeries& s) { s.UseOrigin = on; }); });
        // The origin is a double typed as text. It is committed when editing finishes, through
        // EditNumber with getter and setter on Origin, and only for a bar series.
        connect(edBarOrgin, &QLineEdit::editingFinished, this, [this] {
            if (auto* s = dynamic_cast<TCustomBarSeries*>(SelectedSeries()))
                EditNumber(
                    edBarOrgin, [s] { return s->Origin; }, [s](double v) { s->Origin = v; });
        });
        connect(seBarWidth, &QSpinBox::valueChanged, this,
                [this](int v) { WriteSeries<TCustomBarSeries>([v](TCustomBarSeries& s) { s.BarWidthPercent = v; }); });
        connect(seBarOffset, &QSpinBox::valueChanged, this,
                [this](int v) { WriteSeries<TCustomBarSeries>([v](TCustomBarSeries& s) { s.OffsetPercent = v; }); });
        connect(rgBarMultiple, &TRadioGroup::Clicked, this, [this](int i) {
            WriteSeries<TCustomBarSeries>([i](TCustomBarSeries& s) { s.MultiBar = QRC::TMultiBar(i); });
        });
        connect(cbBar3DSides, &QCheckBox::clicked, this,
                [this](bool on) { WriteSeries<TCustomBarSeries>([on](TCustomBarSeries& s) { s.Dark3D = on; }); });
        connect(cbBarSideM, &QCheckBox::clicked, this,
                [this](bool on) { WriteSeries<TCustomBarSeries>([on](TCustomBarSeries& s) { s.SideMargins = on; }); });
        // The border button edits BarPen; a non-bar selection leaves the cast null and nothing
        // opens.
        connect(border, &QPushButton::clicked, this, [this] {
            if (auto* s = dynamic_cast<TCustomBarSeries*>(SelectedSeries()))
                EditPen(s->BarPen());
        });
        connect(color, &QPushButton::clicked, this, [this] {
            if (TChartSeries* s = SelectedSeries())
                EditColor([s] { return s->DrawColor(); }, [s](TColor c) { s->SetSeriesColor(c); });
        });
    }
    pcSeries->addTab(tsBarFormat, QStringLiteral("Format"));

    // Area.
    tsAreaFormat = Named(new QWidget, "tsAreaFormat");
    {
        QWidget* page = tsAreaFormat;
        QGridLayout* grid = Grid(page);
        cbAreaPattern = Combo(page, "cbAreaPattern", kAreaPatterns);
        cbAreaStairs = Check(page, "cbAreaStairs", QStringLiteral("Schodki"));
        cbAreaInverted = Check(page, "cbAreaInverted", QStringLiteral("Odwrócone"));
        // Three options, cast by position to QRC::TMultiArea.
        rbAreaMultiple = Radio(page, "rbAreaMultiple", QStringLiteral("Multiple Areas"),
                               {QStringLiteral("Brak"), QStringLiteral("Sterta"), QStringLiteral("Sterta 100%")});
        cbAreaColorEachPoint = Check(page, "cbAreaColorEachPoint", QStringLiteral("Koloruj każdy punkt"));
        auto* border = Button(page, "btAreaBorder", QStringLiteral("Ramka..."));
        auto* lines = Button(page, "btAreaLines", QStringLiteral("Linie powierzchni..."));
        auto* color = Button(page, "btAtraColor", QStringLiteral("Kolor..."));
        grid->addWidget(Labelled(page, QStringLiteral("Wzór"), cbAreaPattern), 0, 0);
        grid->addWidget(cbAreaStairs, 1, 0);
        grid->addWidget(cbAreaInverted, 2, 0);
        grid->addWidget(cbAreaColorEachPoint, 3, 0);
        grid->addWidget(rbAreaMultiple, 0, 1, 3, 1);
        grid->addWidget(border, 4, 0);
        grid->addWidget(lines, 4, 1);
        grid->addWidget(color, 5, 0);
        grid->setRowStretch(6, 1);
        // The combo position is cast to QR::TBrushStyle, following kAreaPatterns' order.
        connect(cbAreaPattern, &QComboBox::activated, this, [this] {
            const int i = SelectedComboIndex(cbAreaPattern);
            WriteSeries<TAreaSeries>([i](TAreaSeries& s) { s.AreaBrush = QR::TBrushStyle(i); });
        });
        connect(cbAreaStairs, &QCheckBox::clicked, this,
                [this](bool on) { WriteSeries<TAreaSeries>([on](TAreaSeries& s) { s.Stairs = on; }); });
        connect(cbAreaInverted, &QCheckBox::clicked, this,
                [this](bool on) { WriteSeries<TAreaSeries>([on](TAreaSeries& s) { s.InvertedStairs = on; }); });
        connect(rbAreaMultiple, &TRadioGroup::Clicked, this,
                [this](int i) { WriteSeries<TAreaSeries>([i](TAreaSeries& s) { s.MultiArea = QRC::TMultiArea(i); }); });
        connect(cbAreaColorEachPoint, &QCheckBox::clicked, this,
                [this](bool on) { WriteSeries<TAreaSeries>([on](TAreaSeries& s) { s.ColorEachPoint = on; }); });
        // The border button edits LinePen and the next button AreaLinesPen; both require an area
        // series.
        connect(border, &QPushButton::clicked, this, [this] {
            if (auto* s = dynamic_cast<TAreaSeries*>(SelectedSeries()))
                EditPen(s->LinePen());
        });
        connect(lines, &QPushButton::clicked, this, [this] {
            if (auto* s = dynamic_cast<TAreaSeries*>(SelectedSeries()))
                EditPen(s->AreaLinesPen());
        });
        connect(color, &QPushButton::clicked, this, [this] {
            if (TChartSeries* s = SelectedSeries())
                EditColor([s] { return s->DrawColor(); }, [s](TColor c) { s->SetSeriesColor(c); });
        });
    }
    pcSeries->addTab(tsAreaFormat, QStringLiteral("Format"));

    // Point.
    tsPointFormat = Named(new QWidget, "tsPointFormat");
    {
        QWidget* page = tsPointFormat;
        QGridLayout* grid = Grid(page);
        cbPointVisible = Check(page, "cbPointVisible", QStringLiteral("Widoczne"));
        cbPoint3D = Check(page, "cbPoint3D", QStringLiteral("3D"));
        cbPointInflateMargins = Check(page, "cbPointInflateMargins", QStringLiteral("Zachowaj marginesy"));
        cbPointStyle = Combo(page, "cbPointStyle", kPointStyles);
        // plSize holds both size boxes so they can share two grid rows as one cell. Its zero
        // margins keep their labels in line with the rest of the page.
        plSize = Named(new QWidget(page), "plSize");
        auto* sizeLayout = new QVBoxLayout(plSize);
        sizeLayout->setContentsMargins(0, 0, 0, 0);
        // On this page the width box writes HorizSize and the height box VertSize, the reverse of
        // the Points page. Loading below uses the same pairing.
        sePointWidth = Spin(plSize, "sePointWidth", 1, 100);
        sePointHeight = Spin(plSize, "sePointHeight", 1, 100);
        sizeLayout->addWidget(Labelled(plSize, QStringLiteral("Szerokość:"), sePointWidth));
        sizeLayout->addWidget(Labelled(plSize, QStringLiteral("Wysokość:"), sePointHeight));
        auto* back = Button(page, "btPointBackground", QStringLiteral("Tło..."));
        auto* border = Button(page, "btPointBorder", QStringLiteral("Ramka..."));
        // Shown as they always were; they change nothing.
        auto* shade = Check(page, "cbPointDark", QStringLiteral("Cieniuj"));
        auto* defaults = Button(page, "btPointDefault", QStringLiteral("Domyślnie"));
        grid->addWidget(cbPointVisible, 0, 0);
        grid->addWidget(cbPoint3D, 1, 0);
        grid->addWidget(cbPointInflateMargins, 2, 0);
        grid->addWidget(shade, 3, 0);
        grid->addWidget(Labelled(page, QStringLiteral("&Styl:"), cbPointStyle), 0, 1);
        grid->addWidget(plSize, 1, 1, 2, 1);
        grid->addWidget(back, 4, 0);
        grid->addWidget(border, 4, 1);
        grid->addWidget(defaults, 5, 0);
        grid->setRowStretch(6, 1);
        // A helper taking a change to a TSeriesPointer. WriteSeries<TPointSeries> narrows to point
        // series and passes that series' pointer to the change; the connections below each hold a
        // copy of this helper.
        const auto pointer = [this](const std::function<void(TSeriesPointer&)>& apply) {
            // apply is captured by reference, which works because WriteSeries runs the lambda
            // before it returns.
            WriteSeries<TPointSeries>([&](TPointSeries& s) { apply(*s.Pointer()); });
        };
        connect(cbPointVisible, &QCheckBox::clicked, this,
                [pointer](bool on) { pointer([on](TSeriesPointer& p) { p.Visible = on; }); });
        connect(cbPoint3D, &QCheckBox::clicked, this,
                [pointer](bool on) { pointer([on](TSeriesPointer& p) { p.Draw3D = on; }); });
        connect(cbPointInflateMargins, &QCheckBox::clicked, this,
                [pointer](bool on) { pointer([on](TSeriesPointer& p) { p.InflateMargins = on; }); });
        // This page's own combo index is cast to TSeriesPointerStyle, in the same order as on the
        // Points page.
        connect(cbPointStyle, &QComboBox::activated, this, [this, pointer] {
            const int i = SelectedComboIndex(cbPointStyle);
            pointer([i](TSeriesPointer& p) { p.Style = QRC::TSeriesPointerStyle(i); });
        });
        connect(sePointWidth, &QSpinBox::valueChanged, this,
                [pointer](int v) { pointer([v](TSeriesPointer& p) { p.HorizSize = v; }); });
        connect(sePointHeight, &QSpinBox::valueChanged, this,
                [pointer](int v) { pointer([v](TSeriesPointer& p) { p.VertSize = v; }); });
        // The background button edits the series colour, like the other pages' colour buttons.
        connect(back, &QPushButton::clicked, this, [this] {
            if (TChartSeries* s = SelectedSeries())
                EditColor([s] { return s->DrawColor(); }, [s](TColor c) { s->SetSeriesColor(c); });
        });
        // The border button edits the pointer pen of a point series only.
        connect(border, &QPushButton::clicked, this, [this] {
            if (auto* s = dynamic_cast<TPointSeries*>(SelectedSeries()))
                EditPen(s->Pointer()->Pen());
        });
    }
    pcSeries->addTab(tsPointFormat, QStringLiteral("Format"));

    // Pie.
    tsPieFormat = Named(new QWidget, "tsPieFormat");
    {
        QWidget* page = tsPieFormat;
        QGridLayout* grid = Grid(page);
        cbPieCircledPie = Check(page, "cbPieCircledPie", QStringLiteral("Okrągłe kawałki"));
        cbPieDark3D = Check(page, "cbPieDark3D", QStringLiteral("Ciniuj boki"));
        cbPiePatterns = Check(page, "cbPiePatterns", QStringLiteral("Wzory"));
        auto* pie3D = Check(page, "cbPie3D", QStringLiteral("3D"));
        // Explode is limited to 0..100, rotation to 0..360 and each radius to 0..10000 by the spin
        // boxes.
        sePieExplodeBiggest = Spin(page, "sePieExplodeBiggest", 0, 100);
        sePieRotation = Spin(page, "sePieRotation", 0, 360);
        sePieXRadius = Spin(page, "sePieXRadius", 0, 10000);
        sePieYRadius = Spin(page, "sePieYRadius", 0, 10000);
        cbPieStyle = Combo(page, "cbPieStyle",
                           {QStringLiteral("Brak"), QStringLiteral("Poniżej %"), QStringLiteral("Poniżej wartości")});
        edPieValue = Edit(page, "edPieValue");
        edPieLabel = Edit(page, "edPieLabel");
        auto* back = Button(page, "btPieBackColor", QStringLiteral("Kolor tła..."));
        auto* border = Button(page, "btPieBorder", QStringLiteral("Ramka..."));
        grid->addWidget(cbPieCircledPie, 0, 0);
        grid->addWidget(cbPieDark3D, 1, 0);
        grid->addWidget(cbPiePatterns, 2, 0);
        grid->addWidget(pie3D, 3, 0);
        grid->addWidget(Labelled(page, QStringLiteral("Zaznacz największy"), sePieExplodeBiggest), 0, 1);
        grid->addWidget(Labelled(page, QStringLiteral("Obrót:"), sePieRotation), 1, 1);
        grid->addWidget(Labelled(page, QStringLiteral("Promień X:"), sePieXRadius), 2, 1);
        grid->addWidget(Labelled(page, QStringLiteral("Promień Y:"), sePieYRadius), 3, 1);
        auto* other = new QGroupBox(QStringLiteral("Inne"), page);
        auto* otherLayout = new QGridLayout(other);
        otherLayout->addWidget(Labelled(other, QStringLiteral("Styl:"), cbPieStyle), 0, 0);
        otherLayout->addWidget(Labelled(other, QStringLiteral("Wartość:"), edPieValue), 0, 1);
        otherLayout->addWidget(Labelled(other, QStringLiteral("Opis"), edPieLabel), 1, 0, 1, 2);
        grid->addWidget(other, 4, 0, 1, 2);
        grid->addWidget(back, 5, 0);
        grid->addWidget(border, 5, 1, Qt::AlignLeft);
        grid->setRowStretch(6, 1);
        connect(cbPieCircledPie, &QCheckBox::clicked, this,
                [this](bool on) { WriteSeries<TPieSeries>([on](TPieSeries& s) { s.Circled = on; }); });
        connect(cbPieDark3D, &QCheckBox::clicked, this,
                [this](bool on) { WriteSeries<TPieSeries>([on](TPieSeries& s) { s.Dark3D = on; }); });
        connect(cbPiePatterns, &QCheckBox::clicked, this,
                [this](bool on) { WriteSeries<TPieSeries>([on](TPieSeries& s) { s.UsePatterns = on; }); });
        connect(sePieExplodeBiggest, &QSpinBox::valueChanged, this,
                [this](int v) { WriteSeries<TPieSeries>([v](TPieSeries& s) { s.ExplodeBiggest = v; }); });
        connect(sePieRotation, &QSpinBox::valueChanged, this,
                [this](int v) { WriteSeries<TPieSeries>([v](TPieSeries& s) { s.RotationAngle = v; }); });
        // A radius written, the other box shows the radius now in use.
        const auto writeRadius = [this](int TPieSeries::*radius, TSpinEdit* other) {
            // Each call returns a fresh slot for one radius box. The member pointer picks
            // CustomXRadius or CustomYRadius, and `other` is the box to refresh afterwards.
            return [this, radius, other](int v) {
                WriteSeries<TPieSeries>([&](TPieSeries& s) {
                    s.*radius = v;
                    // With FLoading set, the other box's valueChanged reaches WriteSeries and
                    // returns at once. Showing the radius in use is thus not stored as that box's
                    // custom radius, and the flag is cleared right after.
                    FLoading = true;
                    // PieRadiusShown is computed after the new custom radius is set, so the other
                    // box shows the radius the pie is now drawn with.
                    other->setValue(PieRadiusShown(Chart(), s));
                    FLoading = false;
                });
            };
        };
        // The X box writes CustomXRadius and refreshes the Y box; the next line mirrors this for
        // Y.
        connect(sePieXRadius, &QSpinBox::valueChanged, this, writeRadius(&TPieSeries::CustomXRadius, sePieYRadius));
        connect(sePieYRadius, &QSpinBox::valueChanged, this, writeRadius(&TPieSeries::CustomYRadius, sePieXRadius));
        // The combo position, one of three, goes to the other-slice style through SetStyle;
        // ShowComboIndex with Style() shows it on load.
        connect(cbPieStyle, &QComboBox::activated, this, [this] {
            const int i = SelectedComboIndex(cbPieStyle);
            WriteSeries<TPieSeries>([i](TPieSeries& s) { s.OtherSlice()->SetStyle(i); });
        });
        // The other-slice value is a double committed when editing ends, and only for a pie
        // series.
        connect(edPieValue, &QLineEdit::editingFinished, this, [this] {
            if (auto* s = dynamic_cast<TPieSeries*>(SelectedSeries()))
                EditNumber(
                    edPieValue, [s] { return s->OtherSlice()->Value(); },
                    [s](double v) { s->OtherSlice()->SetValue(v); });
        });
        // The other-slice label is rewritten on every user keystroke.
        connect(edPieLabel, &QLineEdit::textEdited, this, [this](const QString& t) {
            WriteSeries<TPieSeries>([t](TPieSeries& s) { s.OtherSlice()->SetText(t); });
        });
        connect(back, &QPushButton::clicked, this, [this] {
            if (TChartSeries* s = SelectedSeries())
                EditColor([s] { return s->DrawColor(); }, [s](TColor c) { s->SetSeriesColor(c); });
        });
        connect(border, &QPushButton::clicked, this, [this] {
            if (auto* s = dynamic_cast<TPieSeries*>(SelectedSeries()))
                EditPen(s->PiePen());
        });
    }
    pcSeries->addTab(tsPieFormat, QStringLiteral("Format"));

    // Shape.
    tsShapeFormat = Named(new QWidget, "tsShapeFormat");
    {
        QWidget* page = tsShapeFormat;
        QGridLayout* grid = Grid(page);
        cbShapeTransparent = Check(page, "cbShapeTransparent", QStringLiteral("Przeźroczysty"));
        // The three captions are in kShapeAlignments order, which both the write below and the
        // load lookup rely on.
        rgShapeAlignment = Radio(page, "rgShapeAlignment", QStringLiteral("Wyrównanie"),
                                 {QStringLiteral("Do lewej"), QStringLiteral("Centruj"), QStringLiteral("Do prawej")});
        cbShapeStyle = Combo(page, "cbShapeStyle", kShapeStyles);
        edShapeLeft = Edit(page, "edShapeLeft");
        edShapeRight = Edit(page, "edShapeRight");
        edShapeTop = Edit(page, "edShapeTop");
        edShapeBottom = Edit(page, "edShapeBottom");
        memShapeText = Named(new QPlainTextEdit(page), "memShapeText");
        memShapeText->setMaximumHeight(60);
        auto* back = Button(page, "btShapeBackground", QStringLiteral("Tło..."));
        auto* border = Button(page, "btShapeBorder", QStringLiteral("Ramka..."));
        auto* font = Button(page, "btShapeFont", QStringLiteral("Czcionka..."));
        grid->addWidget(cbShapeTransparent, 0, 0);
        grid->addWidget(Labelled(page, QStringLiteral("Styl:"), cbShapeStyle), 1, 0);
        grid->addWidget(rgShapeAlignment, 0, 1, 3, 1);
        grid->addWidget(Labelled(page, QStringLiteral("Lewy:"), edShapeLeft), 3, 0);
        grid->addWidget(Labelled(page, QStringLiteral("Prawy:"), edShapeRight), 3, 1);
        grid->addWidget(Labelled(page, QStringLiteral("Góra:"), edShapeTop), 4, 0);
        grid->addWidget(Labelled(page, QStringLiteral("Dół:"), edShapeBottom), 4, 1);
        grid->addWidget(Labelled(page, QStringLiteral("Tekst:"), memShapeText), 5, 0, 1, 2);
        auto* buttons = new QHBoxLayout;
        buttons->addWidget(back);
        buttons->addWidget(border);
        buttons->addWidget(font);
        grid->addLayout(buttons, 6, 0, 1, 2);
        grid->setRowStretch(7, 1);
        connect(cbShapeTransparent, &QCheckBox::clicked, this,
                [this](bool on) { WriteSeries<TChartShape>([on](TChartShape& s) { s.Transparent = on; }); });
        connect(rgShapeAlignment, &TRadioGroup::Clicked, this, [this](int i) {
            // The clicked index is clamped to 0..2 before indexing kShapeAlignments, so it can
            // never read past the table: 5 gives taRightJustify and -1 gives taLeftJustify.
            WriteSeries<TChartShape>([i](TChartShape& s) { s.Alignment = kShapeAlignments[std::clamp(i, 0, 2)]; });
        });
        connect(cbShapeStyle, &QComboBox::activated, this, [this] {
            const int i = SelectedComboIndex(cbShapeStyle);
            WriteSeries<TChartShape>([i](TChartShape& s) { s.Style = QRC::TChartShapeStyle(i); });
        });
        // Wires one coordinate box to a TChartShape getter and setter given as member pointers.
        // The value is committed on editingFinished through EditNumber, and only when a shape is
        // selected.
        const auto corner = [this](QLineEdit* edit, double (TChartShape::*get)() const,
                                   void (TChartShape::*set)(double)) {
            connect(edit, &QLineEdit::editingFinished, this, [this, edit, get, set] {
                if (auto* s = dynamic_cast<TChartShape*>(SelectedSeries()))
                    EditNumber(
                        edit, [s, get] { return (s->*get)(); }, [s, set](double v) { (s->*set)(v); });
            });
        };
        // Left and right edit X0 and X1; top and bottom edit Y0 and Y1. LoadSeriesSettings fills
        // the boxes from the same getters.
        corner(edShapeLeft, &TChartShape::X0, &TChartShape::SetX0);
        corner(edShapeRight, &TChartShape::X1, &TChartShape::SetX1);
        corner(edShapeTop, &TChartShape::Y0, &TChartShape::SetY0);
        corner(edShapeBottom, &TChartShape::Y1, &TChartShape::SetY1);
        // textChanged also fires on setPlainText. When LoadSeriesSettings fills the memo,
        // WriteSeries returns on FLoading and nothing is written.
        connect(memShapeText, &QPlainTextEdit::textChanged, this, [this] {
            const QString text = memShapeText->toPlainText();
            // An empty memo stores an empty list rather than one empty line. Otherwise the text is
            // split at each newline, e.g. "A\nB" gives {"A", "B"}, which loading joins back into
            // the same text.
            WriteSeries<TChartShape>(
                [&text](TChartShape& s) { s.Text = text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n')); });
        });
        connect(back, &QPushButton::clicked, this, [this] {
            if (TChartSeries* s = SelectedSeries())
                EditColor([s] { return s->DrawColor(); }, [s](TColor c) { s->SetSeriesColor(c); });
        });
        connect(border, &QPushButton::clicked, this, [this] {
            if (auto* s = dynamic_cast<TChartShape*>(SelectedSeries()))
                EditPen(s->Pen());
        });
        connect(font, &QPushButton::clicked, this, [this] {
            if (auto* s = dynamic_cast<TChartShape*>(SelectedSeries()))
                EditFont(s->Font());
        });
    }
    pcSeries->addTab(tsShapeFormat, QStringLiteral("Format"));

    // Gantt.
    tsGanttFormat = Named(new QWidget, "tsGanttFormat");
    {
        QWidget* page = tsGanttFormat;
        QGridLayout* grid = Grid(page);
        cbGanttEachColor = Check(page, "cbGanttEachColor", QStringLiteral("Każdy inny kolor"));
        // The Gantt bar height is stored in the pointer's VertSize and limited to 1..100.
        seGanttHeight = Spin(page, "seGanttHeight", 1, 100);
        auto* lines = Button(page, "btGanttConnectingLines", QStringLiteral("Linie łączące..."));
        auto* color = Button(page, "btGanttColor", QStringLiteral("Kolor..."));
        grid->addWidget(cbGanttEachColor, 0, 0);
        grid->addWidget(Labelled(page, QStringLiteral("Wysokość"), seGanttHeight), 1, 0);
        grid->addWidget(lines, 2, 0);
        grid->addWidget(color, 3, 0, Qt::AlignLeft);
        grid->setRowStretch(4, 1);
        // Column 1 takes the spare width, so the controls in column 0 keep their natural width.
        grid->setColumnStretch(1, 1);
        connect(cbGanttEachColor, &QCheckBox::clicked, this,
                [this](bool on) { WriteSeries<TGanttSeries>([on](TGanttSeries& s) { s.ColorEachPoint = on; }); });
        connect(seGanttHeight, &QSpinBox::valueChanged, this,
                [this](int v) { WriteSeries<TGanttSeries>([v](TGanttSeries& s) { s.Pointer()->VertSize = v; }); });
        // The connecting-lines button edits ConnectingPen of a Gantt series only.
        connect(lines, &QPushButton::clicked, this, [this] {
            if (auto* s = dynamic_cast<TGanttSeries*>(SelectedSeries()))
                EditPen(s->ConnectingPen());
        });
        connect(color, &QPushButton::clicked, this, [this] {
            if (TChartSeries* s = SelectedSeries())
                EditColor([s] { return s->DrawColor(); }, [s](TColor c) { s->SetSeriesColor(c); });
        });
    }
    pcSeries->addTab(tsGanttFormat, QStringLiteral("Gantt"));

    // Arrow.
    tsArrowFormat = Named(new QWidget, "tsArrowFormat");
    {
        QWidget* page = tsArrowFormat;
        QGridLayout* grid = Grid(page);
        cbArrowColorEach = Check(page, "cbArrowColorEach", QStringLiteral("Koloruj każdy"));
        seArrowWidth = Spin(page, "seArrowWidth", 1, 100);
        seArrowHeight = Spin(page, "seArrowHeight", 1, 100);
        auto* border = Button(page, "btArrowBorder", QStringLiteral("Ramka..."));
        auto* color = Button(page, "btArrowColor", QStringLiteral("Kolor..."));
        // Shown as it always was; it changes nothing.
        auto* pattern = Button(page, "btArrowPattern", QStringLiteral("Wzór..."));
        grid->addWidget(cbArrowColorEach, 0, 0);
        grid->addWidget(Labelled(page, QStringLiteral("Szerokość:"), seArrowWidth), 1, 0);
        grid->addWidget(Labelled(page, QStringLiteral("Wysokość:"), seArrowHeight), 2, 0);
        grid->addWidget(border, 0, 1);
        grid->addWidget(color, 1, 1);
        grid->addWidget(pattern, 2, 1);
        grid->setRowStretch(3, 1);
        connect(cbArrowColorEach, &QCheckBox::clicked, this,
                [this](bool on) { WriteSeries<TArrowSeries>([on](TArrowSeries& s) { s.ColorEachPoint = on; }); });
        connect(seArrowWidth, &QSpinBox::valueChanged, this,
                [this](int v) { WriteSeries<TArrowSeries>([v](TArrowSeries& s) { s.SetArrowWidth(v); }); });
        connect(seArrowHeight, &QSpinBox::valueChanged, this,
                [this](int v) { WriteSeries<TArrowSeries>([v](TArrowSeries& s) { s.SetArrowHeight(v); }); });
        connect(border, &QPushButton::clicked, this, [this] {
            // The border button edits the pointer pen of an arrow series only.
            if (auto* s = dynamic_cast<TArrowSeries*>(SelectedSeries()))
                EditPen(s->Pointer()->Pen());
        });
        connect(color, &QPushButton::clicked, this, [this] {
            if (TChartSeries* s = SelectedSeries())
                EditColor([s] { return s->DrawColor(); }, [s](TColor c) { s->SetSeriesColor(c); });
        });
    }
    // The Gantt and arrow pages get their own tab captions, unlike the six pages labelled
    // "Format".
    pcSeries->addTab(tsArrowFormat, QStringLiteral("Strzałki"));
}

// Copies the selected series' settings into every page that fits its kind. FLoading stays set
// throughout so the signals this raises write nothing back. With no series selected, every control
// keeps what it showed before.
void TfrmChartProp::LoadSeriesSettings()
{
    TChartSeries* s = SelectedSeries();
    if (!s)
        return;
    FLoading = true;
    // The scope guard clears FLoading on every exit from this point, including an exception thrown
    // while filling the controls.
    const auto restore = qScopeGuard([this] { FLoading = false; });
    // The data source page is also set up while FLoading is set.
    SetupDataSourcePage();

    edLineGeneralValues->setText(s->ValueFormat);
    edLineGeneralPercents->setText(s->PercentFormat);
    rgGeneralHorizAxis->SetItemIndex(int(s->HorizAxis));
    rgGeneralVertAxis->SetItemIndex(int(s->VertAxis));
    cbLineGeneralHorizAxDT->setChecked(s->XDateTime);
    cbLineGeneralVertAxDT->setChecked(s->YDateTime);
    cbLineGeneralShowInLegend->setChecked(s->ShowInLegend());

    cbLinesMarksVisible->setChecked(s->MarksVisible());
    cbLineMarksTrans->setChecked(s->Marks()->Transparent);
    cbLineMarksClipped->setChecked(s->Marks()->Clip);
    rgLineMarksStyle->SetItemIndex(int(s->Marks()->Style));
    // The arrow length is shown as integer text, the same field the length handler reads back
    // through EditNumber.
    edLineMarksLength->setText(QString::number(s->Marks()->ArrowLength));

    // Only a series with a pointer fills the Points page, since Pointer() is dereferenced.
    if (s->HasPointer()) {
        const TSeriesPointer& p = *s->Pointer();
        cbLinePointVisible->setChecked(p.Visible);
        cbLinePont3D->setChecked(p.Draw3D);
        cbLinePointInflateMargins->setChecked(p.InflateMargins);
        // VertSize goes to the width box and HorizSize to the height box, the same swap the Points
        // page writes with.
        seLinePointWidth->setValue(p.VertSize);
        seLinePointHeight->setValue(p.HorizSize);
        ShowComboIndex(cbLinePointStyle, int(p.Style));
    }
    // A TCustomSeries that is also a TPointSeries is left off the line page; its pointer values go
    // to the point page below.
    if (auto* line = qobject_cast<TCustomSeries*>(s); line && !qobject_cast<TPointSeries*>(s)) {
        cbLineColorEach->setChecked(line->ColorEachPoint);
        cbLineStairs->setChecked(line->Stairs);
        cbLineInverted->setChecked(line->InvertedStairs);
        // Same rule as the stairs handler: the inverted box is usable only when the series has
        // stairs.
        cbLineInverted->setEnabled(line->Stairs);
        ShowComboIndex(cbLinePattern, int(line->LineBrush));
    }
    // The kind blocks are separate ifs, not else-ifs, so a series that matches several casts fills
    // every page it matches.
    if (auto* bar = qobject_cast<TCustomBarSeries*>(s)) {
        ShowComboIndex(cbBarStyle, int(bar->BarStyle));
        cbBarEachColor->setChecked(bar->ColorEachPoint);
        cbBarUseOrgin->setChecked(bar->UseOrigin);
        // The double origin is turned into text with ChartNumberText, as are the pie value and
        // shape corners below.
        edBarOrgin->setText(ChartNumberText(bar->Origin));
        seBarWidth->setValue(bar->BarWidthPercent);
        seBarOffset->setValue(bar->OffsetPercent);
        rgBarMultiple->SetItemIndex(int(bar->MultiBar));
        cbBarSideM->setChecked(bar->SideMargins);
    }
    if (auto* area = qobject_cast<TAreaSeries*>(s)) {
        ShowComboIndex(cbAreaPattern, int(area->AreaBrush));
        cbAreaStairs->setChecked(area->Stairs);
        cbAreaInverted->setChecked(area->InvertedStairs);
        rbAreaMultiple->SetItemIndex(int(area->MultiArea));
        cbAreaColorEachPoint->setChecked(area->ColorEachPoint);
    }
    if (auto* point = qobject_cast<TPointSeries*>(s)) {
        const TSeriesPointer& p = *point->Pointer();
        cbPointVisible->setChecked(p.Visible);
        cbPoint3D->setChecked(p.Draw3D);
        cbPointInflateMargins->setChecked(p.InflateMargins);
        ShowComboIndex(cbPointStyle, int(p.Style));
        // On the point page the width box shows HorizSize and the height box VertSize, matching
        // its handlers.
        sePointWidth->setValue(p.HorizSize);
        sePointHeight->setValue(p.VertSize);
    }
    if (auto* pie = qobject_cast<TPieSeries*>(s)) {
        cbPieCircledPie->setChecked(pie->Circled);
        cbPieDark3D->setChecked(pie->Dark3D);
        cbPiePatterns->setChecked(pie->UsePatterns);
        sePieExplodeBiggest->setValue(pie->ExplodeBiggest);
        sePieRotation->setValue(pie->RotationAngle);
        // Both radius boxes show the same number, the one radius PieRadiusShown gives, not the
        // separate custom X and Y values.
        sePieXRadius->setValue(PieRadiusShown(Chart(), *pie));
        sePieYRadius->setValue(PieRadiusShown(Chart(), *pie));
        ShowComboIndex(cbPieStyle, pie->OtherSlice()->Style());
        edPieValue->setText(ChartNumberText(pie->OtherSlice()->Value()));
    }
    if (auto* shape = qobject_cast<TChartShape*>(s)) {
        cbShapeTransparent->setChecked(shape->Transparent);
        // Reverse lookup in kShapeAlignments: the position of the shape's alignment becomes the
        // radio index, and an alignment missing from the table gives -1.
        const auto* at = std::find(std::begin(kShapeAlignments), std::end(kShapeAlignments), shape->Alignment);
        rgShapeAlignment->SetItemIndex(at == std::end(kShapeAlignments) ? -1 : int(at - std::begin(kShapeAlignments)));
        ShowComboIndex(cbShapeStyle, int(shape->Style));
        edShapeLeft->setText(ChartNumberText(shape->X0()));
        edShapeRight->setText(ChartNumberText(shape->X1()));
        edShapeTop->setText(ChartNumberText(shape->Y0()));
        edShapeBottom->setText(ChartNumberText(shape->Y1()));
        // The lines are joined with newlines, the inverse of the split in the memo's textChanged
        // handler.
        memShapeText->setPlainText(shape->Text.join(QLatin1Char('\n')));
    }
    if (auto* gantt = qobject_cast<TGanttSeries*>(s)) {
        cbGanttEachColor->setChecked(gantt->ColorEachPoint);
        // The height box shows the pointer's VertSize, the field its handler writes.
        seGanttHeight->setValue(gantt->Pointer()->VertSize);
    }
    if (auto* arrow = qobject_cast<TArrowSeries*>(s)) {
        cbArrowColorEach->setChecked(arrow->ColorEachPoint);
        // The arrow sizes come from ArrowWidth() and ArrowHeight(), the readers matching
        // SetArrowWidth and SetArrowHeight.
        seArrowWidth->setValue(arrow->ArrowWidth());
        seArrowHeight->setValue(arrow->ArrowHeight());
    }
}
