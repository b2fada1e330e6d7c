// The chart editor's chart pages: general, axes, title and foot, legend, panel, paging, walls
// and 3D view.
#include "platform/Dialogs.h"
#include "platform/PictureReader.h"
#include "reports/QRExtPrintables.h"
#include "reports/QuickRepExt.h"
#include "reports/chart/ChartDialogs.h"
#include "reports/chart/ChartEditorParts.h"
#include <QGridLayout>
#include <QGroupBox>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>
#include <cmath>

using namespace chartui;

namespace {

// Every chart page uses this layout: margins of 6 and vertical spacing of 3, installed on the page
// it is made for.
QGridLayout* Grid(QWidget* page)
{
    auto* grid = new QGridLayout(page);
    grid->setContentsMargins(6, 6, 6, 6);
    grid->setVerticalSpacing(3);
    return grid;
}

QGroupBox* Group(QWidget* parent, const QString& caption)
{
    return new QGroupBox(caption, parent);
}

// Passed to platform::getOpenFileName by the panel page's picture button.
const QString PictureFilter = QStringLiteral("Obrazki (*.png, *.jpg, *.bmp, *.gif)|*.png;*.jpg;*.jpeg;*.bmp;*.gif");

} // namespace

// Each control writes to the chart as it changes through Write, which does nothing while the
// controls are being loaded; the zoom group is built and wired but kept hidden.
QWidget* TfrmChartProp::BuildMainPage()
{
    auto* page = new QWidget;
    QGridLayout* grid = Grid(page);
    // Caption order is the TPanningMode order: index i is written as TPanningMode(i), and
    // LoadChartSettings shows the mode by the same index.
    rbAllowScroll = Radio(page, "rbAllowScroll", QStringLiteral("Zezwalaj na przewijanie"),
                          {QStringLiteral("Nie zezwalaj"), QStringLiteral("Poziomo"), QStringLiteral("Pionowo"),
                           QStringLiteral("Poziomo i pionowo")});
    auto* margins = Group(page, QStringLiteral("Marginesy [%]"));
    auto* marginsGrid = new QGridLayout(margins);
    // Margins are percents, 0..100 as the group caption says.
    seMTop = Spin(margins, "seMTop", 0, 100);
    seMLeft = Spin(margins, "seMLeft", 0, 100);
    seMRight = Spin(margins, "seMRight", 0, 100);
    seMBottom = Spin(margins, "seMBottom", 0, 100);
    marginsGrid->addWidget(Labelled(margins, QStringLiteral("&Górny"), seMTop), 0, 1);
    marginsGrid->addWidget(Labelled(margins, QStringLiteral("&Lewy"), seMLeft), 1, 0);
    marginsGrid->addWidget(Labelled(margins, QStringLiteral("&Prawy"), seMRight), 1, 2);
    marginsGrid->addWidget(Labelled(margins, QStringLiteral("&Dolny"), seMBottom), 2, 1);
    cbClipPoints = Check(page, "cbClipPoints", QStringLiteral("&Obcinaj punkty"));
    auto* zoom = Named(Group(page, QStringLiteral("Zoom")), "gbZoom");
    gbZoom = zoom;
    auto* zoomLayout = new QVBoxLayout(zoom);
    cbAllowZoom = Check(zoom, "cbAllowZoom", QStringLiteral("Zezwalaj na powiększenie"));
    cbAnimeZoom = Check(zoom, "cbAnimeZoom", QStringLiteral("Animuj powiększenie"));
    seSteps = Spin(zoom, "seSteps", 1, 100);
    zoomLayout->addWidget(cbAllowZoom);
    zoomLayout->addWidget(cbAnimeZoom);
    zoomLayout->addWidget(Labelled(zoom, QStringLiteral("&Kroki"), seSteps));
    // Hidden, yet LoadChartSettings still loads its three controls.
    zoom->setVisible(false);
    grid->addWidget(rbAllowScroll, 0, 0);
    grid->addWidget(margins, 0, 1);
    grid->addWidget(cbClipPoints, 1, 0);
    grid->addWidget(zoom, 1, 1);
    grid->setRowStretch(2, 1);

    connect(rbAllowScroll, &TRadioGroup::Clicked, this,
            [this](int i) { Write([this, i] { Chart()->AllowPanning = QRC::TPanningMode(i); }); });
    // Binds one spin to one int member of TDBChart by pointer to member, so the four margins share
    // one handler; e.g. seMTop at 5 sets chart->MarginTop to 5. The chart is taken when the value
    // changes, not when the handler is made.
    const auto margin = [this](TSpinEdit* spin, int TDBChart::*field) {
        connect(spin, &QSpinBox::valueChanged, this, [this, field](int v) {
            if (TDBChart* chart = Chart())
                Write([chart, field, v] { chart->*field = v; });
        });
    };
    margin(seMTop, &TDBChart::MarginTop);
    margin(seMLeft, &TDBChart::MarginLeft);
    margin(seMRight, &TDBChart::MarginRight);
    margin(seMBottom, &TDBChart::MarginBottom);
    connect(cbClipPoints, &QCheckBox::clicked, this,
            [this](bool on) { Write([this, on] { Chart()->ClipPoints = on; }); });
    connect(cbAllowZoom, &QCheckBox::clicked, this,
            [this](bool on) { Write([this, on] { Chart()->SetAllowZoom(on); }); });
    connect(cbAnimeZoom, &QCheckBox::clicked, this,
            [this](bool on) { Write([this, on] { Chart()->AnimatedZoom = on; }); });
    // valueChanged also fires on setValue during loading; the Chart() check and Write's loading
    // test keep that from writing.
    connect(seSteps, &QSpinBox::valueChanged, this, [this](int v) {
        if (Chart())
            Write([this, v] { Chart()->AnimatedZoomSteps = v; });
    });
    return page;
}

// Every handler acts on the axis SelectedAxis returns when it runs, so choosing another axis in
// rgAxis needs only LoadAxisSettings to refresh the controls.
QWidget* TfrmChartProp::BuildAxesPage()
{
    auto* page = new QWidget;
    QGridLayout* grid = Grid(page);
    // Index order matches SelectedAxis: 0 left, 1 right, 2 top, 3 bottom.
    rgAxis = Radio(page, "rgAxis", QStringLiteral("Oś"),
                   {QStringLiteral("Lewa"), QStringLiteral("Prawa"), QStringLiteral("Górna"), QStringLiteral("Dolna")});
    cbShowAxis = Check(page, "cbShowAxis", QStringLiteral("Pokaż osie"));
    cbAxisVisible = Check(page, "cbAxisVisible", QStringLiteral("Widoczne"));
    pcAxis = Named(new QTabWidget(page), "pcAxis");
    grid->addWidget(rgAxis, 0, 0);
    grid->addWidget(cbShowAxis, 1, 0);
    grid->addWidget(cbAxisVisible, 2, 0);
    grid->addWidget(pcAxis, 0, 1, 4, 1);
    grid->setRowStretch(3, 1);
    grid->setColumnStretch(1, 1);

    // Scale.
    auto* scale = new QWidget;
    {
        QGridLayout* g = Grid(scale);
        cbAutom = Check(scale, "cbAutom", QStringLiteral("Automatycznie"));
        cbAutomMin = Check(scale, "cbAutomMin", QStringLiteral("Automatycznie"));
        cbAutoMax = Check(scale, "cbAutoMax", QStringLiteral("Automatycznie"));
        cbLog = Check(scale, "cbLog", QStringLiteral("Logarytmiczna"));
        cbInvert = Check(scale, "cbInvert", QStringLiteral("Odwrócona"));
        // These labels show the axis values as text and change only through the Zmień buttons,
        // which call ChangeAxisValue.
        lbMin = Named(new QLabel(scale), "lbMin");
        lbMax = Named(new QLabel(scale), "lbMax");
        lbDesired = Named(new QLabel(scale), "lbDesired");
        btMinChange = Button(scale, "btMinChange", QStringLiteral("Zmień"));
        btMaxChange = Button(scale, "btMaxChange", QStringLiteral("Zmień"));
        btDesired = Button(scale, "btDesired", QStringLiteral("Zmień"));
        g->addWidget(cbAutom, 0, 0, 1, 3);
        g->addWidget(new QLabel(QStringLiteral("Minimum"), scale), 1, 0);
        g->addWidget(lbMin, 1, 1);
        g->addWidget(btMinChange, 1, 2);
        g->addWidget(cbAutomMin, 2, 1, 1, 2);
        g->addWidget(new QLabel(QStringLiteral("Maksimum"), scale), 3, 0);
        g->addWidget(lbMax, 3, 1);
        g->addWidget(btMaxChange, 3, 2);
        g->addWidget(cbAutoMax, 4, 1, 1, 2);
        g->addWidget(new QLabel(QStringLiteral("Przyrost"), scale), 5, 0);
        g->addWidget(lbDesired, 5, 1);
        g->addWidget(btDesired, 5, 2);
        g->addWidget(cbLog, 6, 0, 1, 2);
        g->addWidget(cbInvert, 7, 0, 1, 2);
        g->setRowStretch(8, 1);
        g->setColumnStretch(1, 1);
    }
    pcAxis->addTab(scale, QStringLiteral("Skala"));
    // Title.
    auto* title = new QWidget;
    auto* titleFont = Button(title, "btAxisTitleFont", QStringLiteral("Czcionka..."));
    {
        QGridLayout* g = Grid(title);
        edTitle = Edit(title, "edTitle");
        // Title angle runs 0..360.
        seAngle = Spin(title, "seAngle", 0, 360);
        seSize = Spin(title, "seSize", 0, 1000);
        g->addWidget(Labelled(title, QStringLiteral("&Tytuł"), edTitle), 0, 0, 1, 2);
        g->addWidget(Labelled(title, QStringLiteral("&Kąt"), seAngle), 1, 0);
        g->addWidget(Labelled(title, QStringLiteral("&Rozmiar"), seSize), 1, 1);
        g->addWidget(titleFont, 2, 0, Qt::AlignLeft);
        g->setRowStretch(3, 1);
    }
    pcAxis->addTab(title, QStringLiteral("Tytuł"));
    // Labels.
    auto* labels = new QWidget;
    auto* labelsFont = Button(labels, "btAxisLabelsFont", QStringLiteral("Czcionka..."));
    {
        QGridLayout* g = Grid(labels);
        cbLabelVisible = Check(labels, "cbLabelVisible", QStringLiteral("Widoczne"));
        cbLabelMultiLine = Check(labels, "cbLabelMultiLine", QStringLiteral("Multi-wiersze"));
        cbLabelRoundFirst = Check(labels, "cbLabelRoundFirst", QStringLiteral("Zaokrągl pierwszą"));
        cbLabelOnAxis = Check(labels, "cbLabelOnAxis", QStringLiteral("Opis na osi"));
        seLabelSize = Spin(labels, "seLabelSize", 0, 1000);
        seLabelAngle = Spin(labels, "seLabelAngle", 0, 360);
        // The minimum label separation starts at 1.
        seLabelMinSep = Spin(labels, "seLabelMinSep", 1, 100);
        edLabelFormat = Edit(labels, "edLabelFormat");
        rbLabelStyle = Radio(labels, "rbLabelStyle", QStringLiteral("Styl"),
                             {QStringLiteral("Automatycznie"), QStringLiteral("Brak"), QStringLiteral("Wartość"),
                              QStringLiteral("Oznakowanie"), QStringLiteral("Tekst")});
        g->addWidget(cbLabelVisible, 0, 0);
        g->addWidget(cbLabelMultiLine, 1, 0);
        g->addWidget(cbLabelRoundFirst, 2, 0);
        g->addWidget(cbLabelOnAxis, 3, 0);
        g->addWidget(Labelled(labels, QStringLiteral("&Rozmiar"), seLabelSize), 4, 0);
        g->addWidget(Labelled(labels, QStringLiteral("&Kąt"), seLabelAngle), 5, 0);
        g->addWidget(Labelled(labels, QStringLiteral("&Minimalna odległość"), seLabelMinSep), 6, 0);
        g->addWidget(Labelled(labels, QStringLiteral("&Format"), edLabelFormat), 7, 0);
        g->addWidget(rbLabelStyle, 0, 1, 5, 1);
        g->addWidget(labelsFont, 5, 1);
        g->setRowStretch(8, 1);
    }
    pcAxis->addTab(labels, QStringLiteral("Opisy"));
    // Ticks.
    auto* ticks = new QWidget;
    auto* axisLine = Button(ticks, "btAxisBorder", QStringLiteral("Linia osi"));
    auto* gridLines = Button(ticks, "btGridBorder", QStringLiteral("Linie siatki"));
    auto* tickLines = Button(ticks, "btTick", QStringLiteral("Linie wskaźnika"));
    auto* innerLines = Button(ticks, "btInner", QStringLiteral("Linie wewnętrzne"));
    {
        QGridLayout* g = Grid(ticks);
        seTicksLen = Spin(ticks, "seTicksLen", 0, 1000);
        seInnerLen = Spin(ticks, "seInnerLen", 0, 1000);
        cbTicksAlLabelOnly = Check(ticks, "cbTicksAlLabelOnly", QStringLiteral("Tylko na opisach"));
        // Shown as it always was; it changes nothing.
        auto* centre = Check(ticks, "cbTicksCenter", QStringLiteral("Centruj"));
        g->addWidget(axisLine, 0, 0);
        g->addWidget(gridLines, 1, 0);
        g->addWidget(centre, 1, 1);
        g->addWidget(tickLines, 2, 0);
        g->addWidget(Labelled(ticks, QStringLiteral("Długość"), seTicksLen), 2, 1);
        g->addWidget(innerLines, 3, 0);
        g->addWidget(Labelled(ticks, QStringLiteral("Długość"), seInnerLen), 3, 1);
        g->addWidget(cbTicksAlLabelOnly, 4, 0, 1, 2);
        g->setRowStretch(5, 1);
    }
    pcAxis->addTab(ticks, QStringLiteral("Wskaźnik osi"));
    // Minor.
    auto* minor = new QWidget;
    auto* minorTicks = Button(minor, "btMinorTicks", QStringLiteral("Wskaźniki minorów"));
    auto* minorGrid = Button(minor, "btMinorGrid", QStringLiteral("Siatka minorów"));
    {
        QGridLayout* g = Grid(minor);
        seMinorLen = Spin(minor, "seMinorLen", 0, 1000);
        seMinorCount = Spin(minor, "seMinorCount", 0, 1000);
        g->addWidget(minorTicks, 0, 0);
        g->addWidget(Labelled(minor, QStringLiteral("Długość"), seMinorLen), 0, 1);
        g->addWidget(minorGrid, 1, 0);
        g->addWidget(Labelled(minor, QStringLiteral("&Liczba"), seMinorCount), 1, 1);
        g->setRowStretch(2, 1);
    }
    pcAxis->addTab(minor, QStringLiteral("Minor"));
    // Position.
    auto* position = new QWidget;
    {
        QGridLayout* g = Grid(position);
        // Position, start and end are percents but accept -1000..1000; LoadAxisSettings rounds the
        // axis' double values into these spins.
        sePosPos = Spin(position, "sePosPos", -1000, 1000);
        sePosStart = Spin(position, "sePosStart", -1000, 1000);
        sePosEnd = Spin(position, "sePosEnd", -1000, 1000);
        g->addWidget(Labelled(position, QStringLiteral("&Pozycja %"), sePosPos), 0, 0);
        g->addWidget(Labelled(position, QStringLiteral("P&oczątek %"), sePosStart), 1, 0);
        g->addWidget(Labelled(position, QStringLiteral("&Koniec %"), sePosEnd), 2, 0);
        g->setRowStretch(3, 1);
        g->setColumnStretch(1, 1);
    }
    pcAxis->addTab(position, QStringLiteral("Pozycja"));

    // Applies a change to the selected axis through Write; without a chart SelectedAxis gives
    // nullptr and nothing happens.
    const auto axis = [this](const std::function<void(TChartAxis&)>& apply) {
        if (TChartAxis* a = SelectedAxis())
            Write([&] { apply(*a); });
    };
    // Connects a check box to one bool member of TChartAxis by pointer to member; e.g. ticking
    // cbLog sets Logarithmic on the axis chosen at that moment.
    const auto check = [this, axis](QCheckBox* box, bool TChartAxis::*field) {
        connect(box, &QCheckBox::clicked, this,
                [axis, field](bool on) { axis([&](TChartAxis& a) { a.*field = on; }); });
    };
    // Takes a setter rather than a member pointer because some targets are nested, such as the
    // title's Angle.
    const auto spin = [this, axis](TSpinEdit* box, const std::function<void(TChartAxis&, int)>& set) {
        connect(box, &QSpinBox::valueChanged, this, [axis, set](int v) { axis([&](TChartAxis& a) { set(a, v); }); });
    };
    // Choosing an axis writes nothing; it only reloads the controls.
    connect(rgAxis, &TRadioGroup::Clicked, this, [this] { LoadAxisSettings(); });
    connect(cbShowAxis, &QCheckBox::clicked, this,
            [this](bool on) { Write([this, on] { Chart()->AxisVisible = on; }); });
    check(cbAxisVisible, &TChartAxis::Visible);
    // Besides writing Automatic, turning it on disables the per-end automatic boxes and the
    // minimum and maximum buttons, the same rule LoadAxisSettings applies when it loads an axis;
    // the increment button stays enabled.
    connect(cbAutom, &QCheckBox::clicked, this, [this, axis](bool on) {
        axis([on](TChartAxis& a) { a.Automatic = on; });
        for (QWidget* w : {static_cast<QWidget*>(cbAutomMin), static_cast<QWidget*>(cbAutoMax),
                           static_cast<QWidget*>(btMinChange), static_cast<QWidget*>(btMaxChange)})
            w->setEnabled(!on);
    });
    check(cbAutomMin, &TChartAxis::AutomaticMinimum);
    check(cbAutoMax, &TChartAxis::AutomaticMaximum);
    check(cbLog, &TChartAxis::Logarithmic);
    check(cbInvert, &TChartAxis::Inverted);
    connect(btMinChange, &QPushButton::clicked, this, [this] { ChangeAxisValue(0); });
    connect(btMaxChange, &QPushButton::clicked, this, [this] { ChangeAxisValue(1); });
    connect(btDesired, &QPushButton::clicked, this, [this] { ChangeAxisValue(2); });
    // textEdited fires only on typing, so setText in LoadAxisSettings does not write the caption
    // back.
    connect(edTitle, &QLineEdit::textEdited, this,
            [axis](const QString& t) { axis([&](TChartAxis& a) { a.Title()->Caption = t; }); });
    spin(seAngle, [](TChartAxis& a, int v) { a.Title()->Angle = v; });
    spin(seSize, [](TChartAxis& a, int v) { a.TitleSize = v; });
    connect(titleFont, &QPushButton::clicked, this, [this] {
        if (TChartAxis* a = SelectedAxis())
            EditFont(a->Title()->Font());
    });
    check(cbLabelVisible, &TChartAxis::Labels);
    check(cbLabelMultiLine, &TChartAxis::LabelsMultiLine);
    check(cbLabelRoundFirst, &TChartAxis::RoundFirstLabel);
    check(cbLabelOnAxis, &TChartAxis::LabelsOnAxis);
    spin(seLabelSize, [](TChartAxis& a, int v) { a.LabelsSize = v; });
    spin(seLabelAngle, [](TChartAxis& a, int v) { a.LabelsAngle = v; });
    spin(seLabelMinSep, [](TChartAxis& a, int v) { a.LabelsSeparation = v; });
    connect(edLabelFormat, &QLineEdit::textEdited, this,
            [axis](const QString& t) { axis([&](TChartAxis& a) { a.AxisValuesFormat = t; }); });
    connect(rbLabelStyle, &TRadioGroup::Clicked, this,
            [axis](int i) { axis([i](TChartAxis& a) { a.LabelStyle = QRC::TAxisLabelStyle(i); }); });
    connect(labelsFont, &QPushButton::clicked, this, [this] {
        if (TChartAxis* a = SelectedAxis())
            EditFont(a->LabelsFont());
    });
    // Connects a button to one pen getter of TChartAxis by pointer to member function; EditPen
    // then edits the pen of the axis chosen at click time.
    const auto pen = [this](QPushButton* button, TChartPen* (TChartAxis::*get)()) {
        connect(button, &QPushButton::clicked, this, [this, get] {
            if (TChartAxis* a = SelectedAxis())
                EditPen((a->*get)());
        });
    };
    pen(axisLine, &TChartAxis::Axis);
    pen(gridLines, &TChartAxis::Grid);
    pen(tickLines, &TChartAxis::Ticks);
    pen(innerLines, &TChartAxis::TicksInner);
    pen(minorTicks, &TChartAxis::MinorTicks);
    pen(minorGrid, &TChartAxis::MinorGrid);
    spin(seTicksLen, [](TChartAxis& a, int v) { a.TickLength = v; });
    spin(seInnerLen, [](TChartAxis& a, int v) { a.TickInnerLength = v; });
    check(cbTicksAlLabelOnly, &TChartAxis::TickOnLabelsOnly);
    spin(seMinorLen, [](TChartAxis& a, int v) { a.MinorTickLength = v; });
    spin(seMinorCount, [](TChartAxis& a, int v) { a.MinorTickCount = v; });
    // The int is stored in a double member; LoadAxisSettings reads it back with std::lround.
    spin(sePosPos, [](TChartAxis& a, int v) { a.PositionPercent = v; });
    spin(sePosStart, [](TChartAxis& a, int v) { a.StartPosition = v; });
    spin(sePosEnd, [](TChartAxis& a, int v) { a.EndPosition = v; });
    return page;
}

// Title and foot share all controls: cbTitleFoot index 1 means the foot, anything else the title,
// and each handler reads that choice when it fires.
QWidget* TfrmChartProp::BuildTitlePage()
{
    auto* page = new QWidget;
    QGridLayout* grid = Grid(page);
    cbTitleFoot = Combo(page, "cbTitleFoot", {QStringLiteral("Tytuł"), QStringLiteral("Stopka")});
    cbTitleVisible = Check(page, "cbTitleVisible", QStringLiteral("Widoczny"));
    cbTitleAdjustFrame = Check(page, "cbTitleAdjustFrame", QStringLiteral("Wyrównaj ramkę"));
    rgTitleAlignment = Radio(page, "rgTitleAlignment", QStringLiteral("Wyrównanie"),
                             {QStringLiteral("Do lewej"), QStringLiteral("Do prawej"), QStringLiteral("Po środku")});
    mmTitle = Named(new QPlainTextEdit(page), "mmTitle");
    auto* font = Button(page, "btTitleFont", QStringLiteral("Czcionka ..."));
    auto* frame = Button(page, "btTitleFrame", QStringLiteral("Ramka ..."));
    auto* back = Button(page, "btTitleBackColor", QStringLiteral("Kolor tła ..."));
    grid->addWidget(cbTitleFoot, 0, 0);
    grid->addWidget(cbTitleVisible, 1, 0);
    grid->addWidget(cbTitleAdjustFrame, 2, 0);
    grid->addWidget(rgTitleAlignment, 3, 0);
    grid->addWidget(mmTitle, 0, 1, 5, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(font);
    buttons->addWidget(frame);
    buttons->addWidget(back);
    grid->addLayout(buttons, 5, 0, 1, 2);
    grid->setColumnStretch(1, 1);

    // The chosen title's look, and its lines.
    const auto format = [this]() -> TChartTitle* {
        TDBChart* chart = Chart();
        return !chart ? nullptr : cbTitleFoot->currentIndex() == 1 ? chart->FootFormat() : chart->TitleFormat();
    };
    // activated fires only on a user choice; the other controls are then reloaded for the chosen
    // one.
    connect(cbTitleFoot, &QComboBox::activated, this, [this] { LoadTitleSettings(); });
    connect(cbTitleVisible, &QCheckBox::clicked, this, [this, format](bool on) {
        if (TChartTitle* t = format())
            Write([t, on] { t->Visible = on; });
    });
    // Shown only; the frame follows the text as it always did.
    connect(rgTitleAlignment, &TRadioGroup::Clicked, this, [this, format](int i) {
        if (TChartTitle* t = format())
            Write([t, i] { t->Alignment = QR::TAlignment(i); });
    });
    // Also fires when LoadTitleSettings calls setPlainText, where Write does nothing. An empty
    // memo gives an empty list rather than the single empty line split would give; text with one
    // newline gives two lines.
    connect(mmTitle, &QPlainTextEdit::textChanged, this, [this] {
        TDBChart* chart = Chart();
        if (!chart)
            return;
        const QString text = mmTitle->toPlainText();
        const QStringList lines = text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n'));
        // The lines go through SetFoot or SetTitle on the chart, not through the TChartTitle the
        // other handlers use.
        Write([&] { cbTitleFoot->currentIndex() == 1 ? chart->SetFoot(lines) : chart->SetTitle(lines); });
    });
    connect(font, &QPushButton::clicked, this, [this, format] {
        if (TChartTitle* t = format())
            EditFont(t->Font());
    });
    connect(frame, &QPushButton::clicked, this, [this, format] {
        if (TChartTitle* t = format())
            EditPen(t->Frame());
    });
    // The picker opens on white when the color is clDefault; the chosen color is stored as picked.
    connect(back, &QPushButton::clicked, this, [this, format] {
        if (TChartTitle* t = format())
            EditColor([t] { return t->Color == QR::clDefault ? QR::clWhite : t->Color; },
                      [t](TColor c) { t->Color = c; });
    });
    return page;
}

// Every control but the visibility box writes a member of chart->Legend(); visibility goes through
// the chart's SetLegendVisible instead.
QWidget* TfrmChartProp::BuildLegendPage()
{
    auto* page = new QWidget;
    QGridLayout* grid = Grid(page);
    cbLegendVisible = Check(page, "cbLegendVisible", QStringLiteral("Widoczne"));
    cbResizeChart = Check(page, "cbResizeChart", QStringLiteral("Przemymiaruj wykres"));
    cbLegendInvert = Check(page, "cbLegendInvert", QStringLiteral("Odwróć"));
    // Index i is written as TLegendStyle(i), and LoadChartSettings shows the style by the same
    // index.
    cbLegendStyle = Combo(page, "cbLegendStyle",
                          {QStringLiteral("Automatyczny"), QStringLiteral("Nazwy w seri"),
                           QStringLiteral("Wartości w seri"), QStringLiteral("Ostatnia wartość")});
    // The same index rule holds with TLegendTextStyle.
    cbLegendTextStyle = Combo(page, "cbLegendTextStyle",
                              {QStringLiteral("Plain"), QStringLiteral("Lewa wartość"), QStringLiteral("Prawa wartość"),
                               QStringLiteral("Lewy procent"), QStringLiteral("Prawy procent"),
                               QStringLiteral("Wartość X")});
    // Top position and color width are percents, 0..100 as their captions say.
    seLegendTopPos = Spin(page, "seLegendTopPos", 0, 100);
    seLegendColorWidth = Spin(page, "seLegendColorWidth", 0, 100);
    seLegendMargin = Spin(page, "seLegendMargin", 0, 1000);
    // Index order is the TLegendAlignment order used by the handler and by LoadChartSettings.
    rgLegendPos = Radio(
        page, "rgLegendPos", QStringLiteral("Pozycja"),
        {QStringLiteral("Lewo"), QStringLiteral("Prawo"), QStringLiteral("Góra"), QStringLiteral("Dół")});
    auto* shadow = Group(page, QStringLiteral("Cień"));
    auto* shadowLayout = new QHBoxLayout(shadow);
    seLegendSize = Spin(shadow, "seLegendSize", 0, 100);
    auto* shadowColor = Button(shadow, "btLegendShadowColor", QStringLiteral("Kolor ..."));
    shadowLayout->addWidget(Labelled(shadow, QStringLiteral("&Rozmiar"), seLegendSize));
    shadowLayout->addWidget(shadowColor);
    auto* back = Button(page, "btLegendColor", QStringLiteral("Kolor tła"));
    auto* frame = Button(page, "btLegendBorder", QStringLiteral("Ramka ..."));
    auto* font = Button(page, "btLegendFont", QStringLiteral("Czcionka ..."));
    auto* divider = Button(page, "btLegendDivLine", QStringLiteral("Linia dzieląca"));
    grid->addWidget(cbLegendVisible, 0, 0);
    grid->addWidget(cbResizeChart, 1, 0);
    grid->addWidget(cbLegendInvert, 2, 0);
    grid->addWidget(Labelled(page, QStringLiteral("&Styl legendy"), cbLegendStyle), 3, 0);
    grid->addWidget(Labelled(page, QStringLiteral("Styl &tekstu"), cbLegendTextStyle), 4, 0);
    grid->addWidget(Labelled(page, QStringLiteral("% &Górna pozycja"), seLegendTopPos), 5, 0);
    grid->addWidget(Labelled(page, QStringLiteral("% &Szerokość koloru"), seLegendColorWidth), 6, 0);
    grid->addWidget(Labelled(page, QStringLiteral("&Margines"), seLegendMargin), 7, 0);
    grid->addWidget(rgLegendPos, 0, 1, 3, 1);
    grid->addWidget(shadow, 3, 1, 2, 1);
    auto* buttons = new QGridLayout;
    buttons->addWidget(back, 0, 0);
    buttons->addWidget(frame, 0, 1);
    buttons->addWidget(font, 1, 0);
    buttons->addWidget(divider, 1, 1);
    grid->addLayout(buttons, 5, 1, 3, 1);
    grid->setRowStretch(8, 1);

    // Applies a change to the chart's legend through Write; without a chart nothing happens.
    const auto legend = [this](const std::function<void(TChartLegend&)>& apply) {
        if (TDBChart* chart = Chart())
            Write([&] { apply(*chart->Legend()); });
    };
    connect(cbLegendVisible, &QCheckBox::clicked, this,
            [this](bool on) { Write([this, on] { Chart()->SetLegendVisible(on); }); });
    connect(cbResizeChart, &QCheckBox::clicked, this,
            [legend](bool on) { legend([on](TChartLegend& l) { l.ResizeChart = on; }); });
    connect(cbLegendInvert, &QCheckBox::clicked, this,
            [legend](bool on) { legend([on](TChartLegend& l) { l.Inverted = on; }); });
    connect(cbLegendStyle, &QComboBox::activated, this, [this, legend] {
        const int i = SelectedComboIndex(cbLegendStyle);
        legend([i](TChartLegend& l) { l.LegendStyle = QRC::TLegendStyle(i); });
    });
    connect(cbLegendTextStyle, &QComboBox::activated, this, [this, legend] {
        const int i = SelectedComboIndex(cbLegendTextStyle);
        legend([i](TChartLegend& l) { l.TextStyle = QRC::TLegendTextStyle(i); });
    });
    connect(seLegendTopPos, &QSpinBox::valueChanged, this,
            [legend](int v) { legend([v](TChartLegend& l) { l.TopPos = v; }); });
    connect(seLegendColorWidth, &QSpinBox::valueChanged, this,
            [legend](int v) { legend([v](TChartLegend& l) { l.ColorWidth = v; }); });
    // The margin spin writes HorizMargin.
    connect(seLegendMargin, &QSpinBox::valueChanged, this,
            [legend](int v) { legend([v](TChartLegend& l) { l.HorizMargin = v; }); });
    connect(rgLegendPos, &TRadioGroup::Clicked, this,
            [legend](int i) { legend([i](TChartLegend& l) { l.Alignment = QRC::TLegendAlignment(i); }); });
    connect(seLegendSize, &QSpinBox::valueChanged, this,
            [legend](int v) { legend([v](TChartLegend& l) { l.ShadowSize = v; }); });
    // Color buttons hand EditColor a getter and a setter on the chart taken at click time.
    connect(shadowColor, &QPushButton::clicked, this, [this] {
        if (TDBChart* chart = Chart())
            EditColor([chart] { return chart->Legend()->ShadowColor; },
                      [chart](TColor c) { chart->Legend()->ShadowColor = c; });
    });
    connect(back, &QPushButton::clicked, this, [this] {
        if (TDBChart* chart = Chart())
            EditColor([chart] { return chart->Legend()->Color; }, [chart](TColor c) { chart->Legend()->Color = c; });
    });
    connect(frame, &QPushButton::clicked, this, [this] {
        if (TDBChart* chart = Chart())
            EditPen(chart->Legend()->Frame());
    });
    connect(font, &QPushButton::clicked, this, [this] {
        if (TDBChart* chart = Chart())
            EditFont(chart->Legend()->Font());
    });
    connect(divider, &QPushButton::clicked, this, [this] {
        if (TDBChart* chart = Chart())
            EditPen(chart->Legend()->DividingLines());
    });
    return page;
}

// Bevels, widths, background picture and gradient write the chart's own members through Write; the
// picture file is read and stored directly.
QWidget* TfrmChartProp::BuildPanelPage()
{
    auto* page = new QWidget;
    QGridLayout* grid = Grid(page);
    // One caption list serves both bevels; index i is written as TBevelCut(i).
    const QStringList cuts = {QStringLiteral("Brak"), QStringLiteral("Malejący"), QStringLiteral("Rosnący")};
    rgBevelOuter = Radio(page, "rgBevelOuter", QStringLiteral("Krawędz zewnętrzna"), cuts);
    rgBevelInner = Radio(page, "rgBevelInner", QStringLiteral("Krawędz wewnętrzna"), cuts);
    // The outer width spin writes BevelWidth and the inner one BorderWidth.
    sePanelWidthBevelOuter = Spin(page, "sePanelWidthBevelOuter", 0, 100);
    sePanelWidthBevelInner = Spin(page, "sePanelWidthBevelInner", 0, 100);
    auto* color = Button(page, "btPanelColor", QStringLiteral("Kolor ..."));
    // Shown as it always was; it changes nothing.
    auto* border = Button(page, "btPanelBorder", QStringLiteral("Ramka"));
    auto* picture = Group(page, QStringLiteral("Obrazek"));
    auto* pictureLayout = new QVBoxLayout(picture);
    auto* file = Button(picture, "btPanelBackImage", QStringLiteral("Plik ..."));
    cbPanelInside = Check(picture, "cbPanelInside", QStringLiteral("Wewnątrz"));
    rgPanelImageStyle = Radio(picture, "rgPanelImageStyle", QStringLiteral("Styl"),
                              {QStringLiteral("Rozciągnij"), QStringLiteral("Tytuł"), QStringLiteral("Centruj")});
    pictureLayout->addWidget(file);
    pictureLayout->addWidget(cbPanelInside);
    pictureLayout->addWidget(rgPanelImageStyle);
    auto* gradient = Group(page, QStringLiteral("Gradient"));
    auto* gradientLayout = new QVBoxLayout(gradient);
    cbPanelGradientVisible = Check(gradient, "cbPanelGradientVisible", QStringLiteral("Widoczny"));
    // Seven directions, each index written as TGradientDirection(i); LoadChartSettings shows only
    // the first four.
    cbPanelGradientDirection = Combo(gradient, "cbPanelGradientDirection",
                                     {QStringLiteral("Góra -> Dół"), QStringLiteral("Dół -> Góra"),
                                      QStringLiteral("Lewo -> Prawo"), QStringLiteral("Prawo -> Lewo"),
                                      QStringLiteral("Od środka"), QStringLiteral("Od Lewego górnego rogu"),
                                      QStringLiteral("Od Lewego dolnego rogu")});
    auto* start = Button(gradient, "sbPanelGradientStartColor", QStringLiteral("Początkowy kolor"));
    auto* stop = Button(gradient, "sbPanelGradientStopColor", QStringLiteral("Końcowy kolor"));
    gradientLayout->addWidget(cbPanelGradientVisible);
    gradientLayout->addWidget(Labelled(gradient, QStringLiteral("&Kierunek"), cbPanelGradientDirection));
    gradientLayout->addWidget(start);
    gradientLayout->addWidget(stop);
    grid->addWidget(rgBevelOuter, 0, 0);
    grid->addWidget(Labelled(page, QStringLiteral("&Szerokość"), sePanelWidthBevelOuter), 1, 0);
    grid->addWidget(rgBevelInner, 2, 0);
    grid->addWidget(Labelled(page, QStringLiteral("S&zerokość"), sePanelWidthBevelInner), 3, 0);
    grid->addWidget(color, 4, 0);
    grid->addWidget(border, 5, 0);
    grid->addWidget(picture, 0, 1, 3, 1);
    grid->addWidget(gradient, 0, 2, 3, 1);
    grid->setRowStretch(6, 1);

    connect(rgBevelOuter, &TRadioGroup::Clicked, this,
            [this](int i) { Write([this, i] { Chart()->BevelOuter = QRC::TBevelCut(i); }); });
    connect(rgBevelInner, &TRadioGroup::Clicked, this,
            [this](int i) { Write([this, i] { Chart()->BevelInner = QRC::TBevelCut(i); }); });
    connect(sePanelWidthBevelOuter, &QSpinBox::valueChanged, this, [this](int v) {
        if (Chart())
            Write([this, v] { Chart()->BevelWidth = v; });
    });
    connect(sePanelWidthBevelInner, &QSpinBox::valueChanged, this, [this](int v) {
        if (Chart())
            Write([this, v] { Chart()->BorderWidth = v; });
    });
    connect(color, &QPushButton::clicked, this, [this] {
        if (TDBChart* chart = Chart())
            EditColor([chart] { return chart->Color(); }, [chart](TColor c) { chart->SetColor(c); });
    });
    // File name, then read, then store: an empty name or a cancelled read ends quietly, a reported
    // problem shows a warning and leaves the image as it was, and only a read with no problem
    // replaces the data.
    connect(file, &QPushButton::clicked, this, [this] {
        TDBChart* chart = Chart();
        if (!chart)
            return;
        const QString name = platform::getOpenFileName(this, QString(), QString(), PictureFilter);
        if (name.isEmpty())
            return;
        const TPictureFile picture = ReadPictureFileShown(this, name);
        if (picture.cancelled)
            return;
        if (!picture.problem.isEmpty()) {
            platform::messageBox(this, QStringLiteral("Uwaga"), PictureFileMessage(name, picture.problem),
                                 QMessageBox::Ok, QMessageBox::Warning);
            return;
        }
        // Stored without Write, so Changed is called here directly.
        chart->BackImage()->SetData(picture.data);
        Changed();
    });
    connect(cbPanelInside, &QCheckBox::clicked, this,
            [this](bool on) { Write([this, on] { Chart()->BackImageInside = on; }); });
    connect(rgPanelImageStyle, &TRadioGroup::Clicked, this,
            [this](int i) { Write([this, i] { Chart()->BackImageMode = QRC::TBackImageMode(i); }); });
    connect(cbPanelGradientVisible, &QCheckBox::clicked, this,
            [this](bool on) { Write([this, on] { Chart()->Gradient()->Visible = on; }); });
    connect(cbPanelGradientDirection, &QComboBox::activated, this, [this] {
        const int i = SelectedComboIndex(cbPanelGradientDirection);
        Write([this, i] { Chart()->Gradient()->Direction = QRC::TGradientDirection(i); });
    });
    connect(start, &QPushButton::clicked, this, [this] {
        if (TDBChart* chart = Chart())
            EditColor([chart] { return chart->Gradient()->StartColor; },
                      [chart](TColor c) { chart->Gradient()->StartColor = c; });
    });
    connect(stop, &QPushButton::clicked, this, [this] {
        if (TDBChart* chart = Chart())
            EditColor([chart] { return chart->Gradient()->EndColor; },
                      [chart](TColor c) { chart->Gradient()->EndColor = c; });
    });
    return page;
}

QWidget* TfrmChartProp::BuildPagingPage()
{
    auto* page = new QWidget;
    QGridLayout* grid = Grid(page);
    // Zero is allowed; MaxPointsPerPage takes the spin value as it stands.
    sePagingPointsPerPage = Spin(page, "sePagingPointsPerPage", 0, 100000);
    cbPagingScaleLastPage = Check(page, "cbPagingScaleLastPage", QStringLiteral("Skaluj ostatnią strone"));
    auto* previous = Button(page, "btPagingPrevious", QStringLiteral("Wstecz"));
    auto* next = Button(page, "btPagingNext", QStringLiteral("Do przodu"));
    // Shown as they always were; they change nothing.
    auto* first = Button(page, "btPagingFirst", QStringLiteral("Pierwsza"));
    auto* last = Button(page, "btPagingLast", QStringLiteral("Ostatnia"));
    grid->addWidget(Labelled(page, QStringLiteral("&Ilość punktów na strone"), sePagingPointsPerPage), 0, 0, 1, 4);
    grid->addWidget(cbPagingScaleLastPage, 1, 0, 1, 4);
    grid->addWidget(first, 2, 0);
    grid->addWidget(previous, 2, 1);
    grid->addWidget(next, 2, 2);
    grid->addWidget(last, 2, 3);
    grid->setRowStretch(3, 1);
    connect(sePagingPointsPerPage, &QSpinBox::valueChanged, this, [this](int v) {
        if (Chart())
            Write([this, v] { Chart()->MaxPointsPerPage = v; });
    });
    connect(cbPagingScaleLastPage, &QCheckBox::clicked, this,
            [this](bool on) { Write([this, on] { Chart()->ScaleLastPage = on; }); });
    // Page moves go through Write so the chart is repainted on the new page.
    connect(previous, &QPushButton::clicked, this, [this] {
        if (Chart())
            Write([this] { Chart()->PreviousPage(); });
    });
    connect(next, &QPushButton::clicked, this, [this] {
        if (Chart())
            Write([this] { Chart()->NextPage(); });
    });
    return page;
}

// The tab bar picks a wall; visibility is the chart-wide View3DWalls flag, while size, color and
// pen belong to the chosen wall.
QWidget* TfrmChartProp::BuildWallsPage()
{
    auto* page = new QWidget;
    QGridLayout* grid = Grid(page);
    // Tab order matches SelectedWall: 0 left, 1 bottom, 2 back.
    tcWalls = Named(new QTabBar(page), "tcWalls");
    tcWalls->addTab(QStringLiteral("Lewa"));
    tcWalls->addTab(QStringLiteral("Dolna"));
    tcWalls->addTab(QStringLiteral("Tylnia"));
    cbWallsVisible = Check(page, "cbWallsVisible", QStringLiteral("Widoczne"));
    seWallsSize = Spin(page, "seWallsSize", 0, 1000);
    auto* back = Button(page, "btWallColor", QStringLiteral("Tło ..."));
    auto* frame = Button(page, "btWallBorder", QStringLiteral("Ramka ..."));
    auto* pattern = Button(page, "btWallPattern", QStringLiteral("Wzór ..."));
    grid->addWidget(tcWalls, 0, 0, 1, 3);
    grid->addWidget(cbWallsVisible, 1, 0);
    grid->addWidget(Labelled(page, QStringLiteral("&Rozmiar"), seWallsSize), 2, 0);
    grid->addWidget(back, 3, 0);
    grid->addWidget(frame, 3, 1);
    grid->addWidget(pattern, 3, 2);
    grid->setRowStretch(4, 1);
    // Switching tabs reloads the controls from the newly chosen wall.
    connect(tcWalls, &QTabBar::currentChanged, this, [this] { LoadWallSettings(); });
    connect(cbWallsVisible, &QCheckBox::clicked, this,
            [this](bool on) { Write([this, on] { Chart()->View3DWalls = on; }); });
    connect(seWallsSize, &QSpinBox::valueChanged, this, [this](int v) {
        if (TChartWall* w = SelectedWall())
            Write([w, v] { w->Size = v; });
    });
    connect(back, &QPushButton::clicked, this, [this] {
        if (TChartWall* w = SelectedWall())
            EditColor([w] { return w->Color == QR::clDefault ? QR::clWhite : w->Color; },
                      [w](TColor c) { w->Color = c; });
    });
    // Both the frame and the pattern button open the wall's pen.
    for (QPushButton* button : {frame, pattern})
        connect(button, &QPushButton::clicked, this, [this] {
            if (TChartWall* w = SelectedWall())
                EditPen(w->Pen());
        });
    return page;
}

// The six view bars are built from one table, each writing its own int member of TChartView3D; the
// 3D switch, the orthogonal box and the depth percent are wired one by one.
QWidget* TfrmChartProp::Build3DPage()
{
    auto* page = new QWidget;
    QGridLayout* grid = Grid(page);
    cb3D = Check(page, "cb3D", QStringLiteral("3D"));
    cb3DOrthogonal = Check(page, "cb3DOrthogonal", QStringLiteral("Orthogonal"));
    // Depth as a percent, 0..100, written to Chart3DPercent.
    se3D = Spin(page, "se3D", 0, 100);
    grid->addWidget(cb3D, 0, 0);
    grid->addWidget(cb3DOrthogonal, 1, 0);
    grid->addWidget(Labelled(page, QStringLiteral("3D %"), se3D), 2, 0);
    // One row of the table: object names for the bar and its value label, the caption, the bar
    // maximum, the view member it writes, and the member pointers the made widgets are stored
    // into.
    struct Bar {
        const char* name;
        const char* label;
        const char* valueName;
        QString caption;
        int maximum;
        int TChartView3D::*field;
        QScrollBar** bar;
        QLabel** value;
    };
    // Rotation and elevation run 0..360, the other four 0..100.
    const Bar bars[] = {
        {"sb3DZoom", "lb3DZoom", nullptr, QStringLiteral("&Powiększenie"), 100, &TChartView3D::Zoom, &sb3DZoom,
         &lb3DZoom},
        {"sb3DAngle", "lb3DAngle", nullptr, QStringLiteral("&Obrót"), 360, &TChartView3D::Rotation, &sb3DAngle,
         &lb3DAngle},
        {"sb3DElevation", "lb3DElevation", nullptr, QStringLiteral("&Podniesienie"), 360, &TChartView3D::Elevation,
         &sb3DElevation, &lb3DElevation},
        {"sb3DHorizOfs", "lb3DHorizOfs", nullptr, QStringLiteral("P&rzesunięcie poziome"), 100,
         &TChartView3D::HorizOffset, &sb3DHorizOfs, &lb3DHorizOfs},
        {"sb3DVertOfs", "lbVertOfs", nullptr, QStringLiteral("Pr&zesunięcie pionowe"), 100, &TChartView3D::VertOffset,
         &sb3DVertOfs, &lbVertOfs},
        {"sb3DPerspective", "lb3DPerspective", nullptr, QStringLiteral("P&erspektywa"), 100, &TChartView3D::Perspective,
         &sb3DPerspective, &lb3DPerspective},
    };
    int row = 0;
    for (const Bar& b : bars) {
        auto* bar = Named(new QScrollBar(Qt::Horizontal, page), b.name);
        bar->setRange(0, b.maximum);
        bar->setMinimumWidth(160);
        auto* value = Named(new QLabel(page), b.label);
        value->setMinimumWidth(30);
        auto* label = new QLabel(b.caption, page);
        // The buddy lets the caption's & shortcut focus the bar.
        label->setBuddy(bar);
        grid->addWidget(label, row, 1);
        grid->addWidget(bar, row, 2);
        grid->addWidget(value, row, 3);
        *b.bar = bar;
        *b.value = value;
        const auto field = b.field;
        // FLoading is checked here as well because the label update after Write would otherwise
        // also run during LoadChartSettings' setValue calls; that loader sets the labels itself.
        connect(bar, &QScrollBar::valueChanged, this, [this, field, value](int v) {
            TDBChart* chart = Chart();
            if (!chart || FLoading)
                return;
            Write([chart, field, v] { chart->View3DOptions()->*field = v; });
            // The value the view holds now.
            value->setText(QString::number(chart->View3DOptions()->*field));
        });
        ++row;
    }
    grid->setRowStretch(row, 1);
    grid->setColumnStretch(2, 1);
    // 3D is switched through SetView3D, while the orthogonal box and the bars write into
    // View3DOptions().
    connect(cb3D, &QCheckBox::clicked, this, [this](bool on) { Write([this, on] { Chart()->SetView3D(on); }); });
    connect(cb3DOrthogonal, &QCheckBox::clicked, this,
            [this](bool on) { Write([this, on] { Chart()->View3DOptions()->Orthogonal = on; }); });
    connect(se3D, &QSpinBox::valueChanged, this, [this](int v) {
        if (Chart())
            Write([this, v] { Chart()->Chart3DPercent = v; });
    });
    return page;
}

// Loads every chart page with FLoading set, so the handlers that fire on setValue and setChecked
// write nothing back.
void TfrmChartProp::LoadChartSettings()
{
    TDBChart* chart = Chart();
    if (!chart)
        return;
    FLoading = true;
    // The guard clears FLoading on every way out of the function.
    const auto restore = qScopeGuard([this] { FLoading = false; });
    // The binding page's data set list is refilled from the report on each load, each item
    // carrying its data set, which the binding page finds by exact text.
    cbDataSets->clear();
    if (TQuickRepExt* report = Report()) {
        TNamedObjectList sets;
        report->GetDataSets(sets);
        for (const TNamedObject& set : sets)
            cbDataSets->addItem(set.text, QVariant::fromValue(set.object));
    }
    // Enum values are shown as radio indexes, the reverse of the casts in the handlers.
    rbAllowScroll->SetItemIndex(int(chart->AllowPanning));
    seMLeft->setValue(chart->MarginLeft);
    seMTop->setValue(chart->MarginTop);
    seMRight->setValue(chart->MarginRight);
    seMBottom->setValue(chart->MarginBottom);
    cbClipPoints->setChecked(chart->ClipPoints);
    cbAllowZoom->setChecked(chart->AllowZoom());
    cbAnimeZoom->setChecked(chart->AnimatedZoom);
    seSteps->setValue(chart->AnimatedZoomSteps);
    cbShowAxis->setChecked(chart->AxisVisible);

    // The legend is read once by reference; its visibility comes from the chart instead.
    const TChartLegend& legend = *chart->Legend();
    cbLegendVisible->setChecked(chart->LegendVisible());
    cbResizeChart->setChecked(legend.ResizeChart);
    cbLegendInvert->setChecked(legend.Inverted);
    ShowComboIndex(cbLegendStyle, int(legend.LegendStyle));
    ShowComboIndex(cbLegendTextStyle, int(legend.TextStyle));
    seLegendTopPos->setValue(legend.TopPos);
    seLegendColorWidth->setValue(legend.ColorWidth);
    seLegendMargin->setValue(legend.HorizMargin);
    rgLegendPos->SetItemIndex(int(legend.Alignment));
    seLegendSize->setValue(legend.ShadowSize);

    rgBevelOuter->SetItemIndex(int(chart->BevelOuter));
    rgBevelInner->SetItemIndex(int(chart->BevelInner));
    sePanelWidthBevelOuter->setValue(chart->BevelWidth);
    sePanelWidthBevelInner->setValue(chart->BorderWidth);
    cbPanelInside->setChecked(chart->BackImageInside);
    rgPanelImageStyle->SetItemIndex(int(chart->BackImageMode));
    cbPanelGradientVisible->setChecked(chart->Gradient()->Visible);
    // The direction shows when it is one of the first four; the combo stays as it was otherwise.
    if (int(chart->Gradient()->Direction) < 4)
        cbPanelGradientDirection->setCurrentIndex(int(chart->Gradient()->Direction));

    sePagingPointsPerPage->setValue(chart->MaxPointsPerPage);
    cbPagingScaleLastPage->setChecked(chart->ScaleLastPage);

    cb3D->setChecked(chart->View3D());
    cb3DOrthogonal->setChecked(chart->View3DOptions()->Orthogonal);
    se3D->setValue(chart->Chart3DPercent);
    const TChartView3D& view = *chart->View3DOptions();
    const std::pair<QScrollBar*, QLabel*> bars[] = {{sb3DZoom, lb3DZoom},           {sb3DAngle, lb3DAngle},
                                                    {sb3DElevation, lb3DElevation}, {sb3DHorizOfs, lb3DHorizOfs},
                                                    {sb3DVertOfs, lbVertOfs},       {sb3DPerspective, lb3DPerspective}};
    const int values[] = {view.Zoom,        view.Rotation,   view.Elevation,
                          view.HorizOffset, view.VertOffset, view.Perspective};
    // Bar and label get the same value in one loop; values keeps the order of bars.
    for (int i = 0; i < 6; ++i) {
        bars[i].first->setValue(values[i]);
        bars[i].second->setText(QString::number(values[i]));
    }

    // Loading turns to the title, and FLoading is cleared before LoadTitleSettings and
    // LoadWallSettings, which each set it and clear it with their own guard.
    cbTitleFoot->setCurrentIndex(0);
    FLoading = false;
    LoadTitleSettings();
    // Setting index 0 may already reload the walls through currentChanged; the explicit call
    // covers a tab bar that was already at 0.
    tcWalls->setCurrentIndex(0);
    LoadWallSettings();
}

// Any index other than 1, 2 or 3 gives the left axis.
TChartAxis* TfrmChartProp::SelectedAxis() const
{
    TDBChart* chart = Chart();
    if (!chart)
        return nullptr;
    switch (rgAxis->ItemIndex()) {
    case 1: return chart->RightAxis();
    case 2: return chart->TopAxis();
    case 3: return chart->BottomAxis();
    default: return chart->LeftAxis();
    }
}

// Loads the chosen axis into every axis control with FLoading set; without a chart nothing
// changes.
void TfrmChartProp::LoadAxisSettings()
{
    const TChartAxis* a = SelectedAxis();
    if (!a)
        return;
    FLoading = true;
    const auto restore = qScopeGuard([this] { FLoading = false; });
    cbAxisVisible->setChecked(a->Visible);
    cbAutom->setChecked(a->Automatic);
    cbAutomMin->setChecked(a->AutomaticMinimum);
    cbAutoMax->setChecked(a->AutomaticMaximum);
    // Same enabling rule as the cbAutom handler.
    for (QWidget* w : {static_cast<QWidget*>(cbAutomMin), static_cast<QWidget*>(cbAutoMax),
                       static_cast<QWidget*>(btMinChange), static_cast<QWidget*>(btMaxChange)})
        w->setEnabled(!a->Automatic);
    cbLog->setChecked(a->Logarithmic);
    cbInvert->setChecked(a->Inverted);
    // Values go in as text through ChartNumberText; the buttons next to them are the only way to
    // change them.
    lbMin->setText(ChartNumberText(a->Minimum));
    lbMax->setText(ChartNumberText(a->Maximum));
    lbDesired->setText(ChartNumberText(a->Increment));
    edTitle->setText(a->Title()->Caption);
    seAngle->setValue(a->Title()->Angle);
    seSize->setValue(a->TitleSize);
    cbLabelVisible->setChecked(a->Labels);
    cbLabelMultiLine->setChecked(a->LabelsMultiLine);
    cbLabelRoundFirst->setChecked(a->RoundFirstLabel);
    cbLabelOnAxis->setChecked(a->LabelsOnAxis);
    seLabelSize->setValue(a->LabelsSize);
    seLabelAngle->setValue(a->LabelsAngle);
    seLabelMinSep->setValue(a->LabelsSeparation);
    rbLabelStyle->SetItemIndex(int(a->LabelStyle));
    seTicksLen->setValue(a->TickLength);
    seInnerLen->setValue(a->TickInnerLength);
    cbTicksAlLabelOnly->setChecked(a->TickOnLabelsOnly);
    seMinorLen->setValue(a->MinorTickLength);
    seMinorCount->setValue(a->MinorTickCount);
    // The double positions are rounded to the nearest int, halves away from zero: 12.5 shows as
    // 13.
    sePosPos->setValue(static_cast<int>(std::lround(a->PositionPercent)));
    sePosStart->setValue(static_cast<int>(std::lround(a->StartPosition)));
    sePosEnd->setValue(static_cast<int>(std::lround(a->EndPosition)));
}

// Prompts with the current value as text; the answer is parsed by ReadChartNumber and, for minimum
// and maximum, kept only if SetMinimum or SetMaximum reports success, while an increment is kept
// when not negative. Any refusal shows the warning and leaves the label as it was; an accepted
// value goes straight to the axis, not through Write, and Changed follows.
void TfrmChartProp::ChangeAxisValue(int which)
{
    TChartAxis* a = SelectedAxis();
    if (!a)
        return;
    static const QString captions[] = {QStringLiteral("Minimum"), QStringLiteral("Maximum"),
                                       QStringLiteral("Przyrost")};
    QLabel* shown[] = {lbMin, lbMax, lbDesired};
    const double current = which == 0 ? a->Minimum : which == 1 ? a->Maximum : a->Increment;
    QString text = ChartNumberText(current);
    // A cancelled prompt changes nothing.
    if (!chartdialogs::PromptValue(this, captions[which], text))
        return;
    double value = 0;
    bool accepted = ReadChartNumber(text, value);
    // Example: an increment of -1 parses but is refused, while an increment of 0 is stored.
    if (accepted) {
        if (which == 0)
            accepted = a->SetMinimum(value);
        else if (which == 1)
            accepted = a->SetMaximum(value);
        else
            accepted = value >= 0 ? (a->Increment = value, true) : false;
    }
    if (!accepted) {
        ShowInvalidValue();
        return;
    }
    // The label shows the text as typed, not reformatted.
    shown[which]->setText(text);
    Changed();
}

// Index 1 of cbTitleFoot loads the foot, otherwise the title.
void TfrmChartProp::LoadTitleSettings()
{
    TDBChart* chart = Chart();
    if (!chart)
        return;
    const bool foot = cbTitleFoot->currentIndex() == 1;
    const TChartTitle& t = foot ? *chart->FootFormat() : *chart->TitleFormat();
    FLoading = true;
    const auto restore = qScopeGuard([this] { FLoading = false; });
    cbTitleVisible->setChecked(t.Visible);
    cbTitleAdjustFrame->setChecked(t.AdjustFrame);
    rgTitleAlignment->SetItemIndex(int(t.Alignment));
    // Lines are joined with newlines, the reverse of the split in the memo handler; the
    // textChanged that setPlainText raises writes nothing because FLoading is set.
    mmTitle->setPlainText((foot ? chart->Foot() : chart->Title()).join(QLatin1Char('\n')));
}

// Any tab other than 1 or 2 gives the left wall.
TChartWall* TfrmChartProp::SelectedWall() const
{
    TDBChart* chart = Chart();
    if (!chart)
        return nullptr;
    switch (tcWalls->currentIndex()) {
    case 1: return chart->BottomWall();
    case 2: return chart->BackWall();
    default: return chart->LeftWall();
    }
}

// Loads the chosen wall's own Visible and Size; the size spin's valueChanged writes nothing while
// FLoading is set.
void TfrmChartProp::LoadWallSettings()
{
    const TChartWall* w = SelectedWall();
    if (!w)
        return;
    FLoading = true;
    const auto restore = qScopeGuard([this] { FLoading = false; });
    cbWallsVisible->setChecked(w->Visible);
    seWallsSize->setValue(w->Size);
}
