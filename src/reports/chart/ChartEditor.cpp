// The chart editor's window, its series list and how it opens from the inspector.
#include "reports/chart/ChartEditor.h"
#include "GUI/GUIActions.h"
#include "platform/Dialogs.h"
#include "reports/QRExtPrintables.h"
#include "reports/QuickRepExt.h"
#include "reports/chart/ChartDialogs.h"
#include "reports/chart/ChartEditorParts.h"
#include <QEvent>
#include <QFontDialog>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QListWidget>
#include <QMessageBox>
#include <QPainter>
#include <QScreen>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace chartui {

QCheckBox* Check(QWidget* parent, const char* name, const QString& text)
{
    return Named(new QCheckBox(text, parent), name);
}

TSpinEdit* Spin(QWidget* parent, const char* name, int minimum, int maximum)
{
    return Named(new TSpinEdit(minimum, maximum, parent), name);
}

QComboBox* Combo(QWidget* parent, const char* name, const QStringList& items, bool editable)
{
    auto* combo = Named(new QComboBox(parent), name);
    combo->setEditable(editable);
    combo->addItems(items);
    return combo;
}

QLineEdit* Edit(QWidget* parent, const char* name)
{
    return Named(new QLineEdit(parent), name);
}

// With a null name, the button keeps an empty object name.
QPushButton* Button(QWidget* parent, const char* name, const QString& text)
{
    auto* button = new QPushButton(text, parent);
    if (name)
        button->setObjectName(QString::fromLatin1(name));
    return button;
}

TRadioGroup* Radio(QWidget* parent, const char* name, const QString& caption, const QStringList& items, int columns)
{
    return Named(new TRadioGroup(caption, items, parent, columns), name);
}

// The field is reparented into a margin-less row that stretches it. As the label's buddy, it
// receives focus from the label's mnemonic.
QWidget* Labelled(QWidget* parent, const QString& label, QWidget* field)
{
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* text = new QLabel(label, row);
    text->setBuddy(field);
    layout->addWidget(text);
    field->setParent(row);
    layout->addWidget(field, 1);
    return row;
}

// This is the index of the item exactly matching the shown text. Text matching no item, e.g. "C"
// typed into an editable combo holding "A" and "B", gives 0, not -1.
int SelectedComboIndex(const QComboBox* combo)
{
    const int index = combo->findText(combo->currentText(), Qt::MatchExactly);
    return index < 0 ? 0 : index;
}

// An index outside 0..count-1 clears the selection: with 3 items, index 5 becomes -1.
void ShowComboIndex(QComboBox* combo, int index)
{
    combo->setCurrentIndex(index >= 0 && index < combo->count() ? index : -1);
}

} // namespace chartui

using namespace chartui;

namespace {

// Each series row stores its series here as a QObject pointer.
constexpr int kSeriesRole = Qt::UserRole + 1;
// The window manager's borders around a window, beyond its title bar.
constexpr int kWindowBorders = 8;

// The pointer is cast without a type check, so this role must only ever hold series. A null item
// gives null.
TChartSeries* SeriesOf(const QListWidgetItem* item)
{
    return item ? static_cast<TChartSeries*>(item->data(kSeriesRole).value<QObject*>()) : nullptr;
}

// A series item: the tick, then from 10 to 40 pixels a swatch of the series' colour, and from 60
// pixels its text (at 70 pixels).
class TSeriesItemDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // The tick box is 14 by 14 pixels, 2 pixels from the left, vertically centred, and drawn
    // without focus state; with no widget style it is not drawn. Past the 18-pixel box, the swatch
    // spans 28 to 58 pixels from the item's left, the background fill starts at 78 and the text at
    // 88. Rows not holding a series get no swatch.
    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyleOptionViewItem check = option;
        initStyleOption(&check, index);
        const QStyle* style = option.widget ? option.widget->style() : nullptr;
        const int box = 18;
        QRect rect = option.rect;
        if (style) {
            QStyleOptionViewItem indicator = check;
            indicator.rect = QRect(rect.left() + 2, rect.top() + (rect.height() - 14) / 2, 14, 14);
            indicator.state = (indicator.state & ~QStyle::State_HasFocus)
                              | (index.data(Qt::CheckStateRole).toInt() == Qt::Checked ? QStyle::State_On
                                                                                       : QStyle::State_Off);
            style->drawPrimitive(QStyle::PE_IndicatorItemViewItemCheck, &indicator, p, option.widget);
        }
        rect.setLeft(rect.left() + box);
        const QRect text(rect.left() + 60, rect.top(), rect.width() - 60, rect.height());
        const bool selected = option.state & QStyle::State_Selected;
        p->fillRect(text, selected ? option.palette.highlight() : option.palette.base());
        QObject* object = index.data(kSeriesRole).value<QObject*>();
        if (auto* series = qobject_cast<TChartSeries*>(object)) {
            p->fillRect(QRect(rect.left() + 10, rect.top() + 5, 30, rect.height() - 10),
                        ColorToQColor(series->DrawColor()));
            p->setPen(Qt::black);
            p->drawRect(QRect(rect.left() + 10, rect.top() + 5, 30, rect.height() - 10));
        }
        p->setPen(selected ? option.palette.highlightedText().color() : option.palette.text().color());
        p->drawText(QRect(rect.left() + 70, rect.top() + 2, rect.width() - 70, rect.height() - 2),
                    Qt::AlignLeft | Qt::AlignVCenter, index.data(Qt::DisplayRole).toString());
    }
    // Rows are at least 22 pixels high, which keeps the swatch (row height less 10) at least 12
    // pixels tall.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        size.setHeight(std::max(size.height(), 22));
        return size;
    }
};

// This returns the first "SeriesN" name, counting from 1, that no component of the owner has. With
// Series1 and Series2 taken, it gives "Series3", and a gap such as a free Series1 is reused.
QString FreeSeriesName(const TComponent& owner)
{
    for (int n = 1;; ++n) {
        const QString name = QStringLiteral("Series%1").arg(n);
        if (!owner.FindComponent(name))
            return name;
    }
}

} // namespace

// The wait cursor set here stays until the dialog is first activated or destroyed; FCursorShown
// makes sure exactly one restore happens. The paging tab is built but hidden at once. The window
// is at least 560 by 430 pixels and is placed 256 pixels left of the screen's centre. For a
// 1080-pixel screen whose available area ends at 1039, a 430-pixel dialog and a 20-pixel title
// bar, the top is max(0, min(640, 1040 - 430 - 28)) = 582.
TfrmChartProp::TfrmChartProp(QWidget* owner) : QDialog(owner)
{
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    FCursorShown = true;
    setObjectName(QStringLiteral("frmChartProp"));
    setWindowTitle(QStringLiteral("Wykres"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    PageControl1 = Named(new QTabWidget(this), "PageControl1");
    tsChartProps = new QWidget;
    auto* chartLayout = new QVBoxLayout(tsChartProps);
    chartLayout->setContentsMargins(2, 2, 2, 2);
    pcChart = Named(new QTabWidget(tsChartProps), "pcChart");
    chartLayout->addWidget(pcChart);
    pcChart->addTab(BuildSeriesListPage(), QStringLiteral("Serie"));
    pcChart->addTab(BuildMainPage(), QStringLiteral("Główne"));
    pcChart->addTab(BuildAxesPage(), QStringLiteral("Osie"));
    pcChart->addTab(BuildTitlePage(), QStringLiteral("Tytuł"));
    pcChart->addTab(BuildLegendPage(), QStringLiteral("Legenda"));
    pcChart->addTab(BuildPanelPage(), QStringLiteral("Panel"));
    const int paging = pcChart->addTab(BuildPagingPage(), QStringLiteral("Strony"));
    pcChart->setTabVisible(paging, false);
    pcChart->addTab(BuildWallsPage(), QStringLiteral("Ściany"));
    pcChart->addTab(Build3DPage(), QStringLiteral("3D"));
    PageControl1->addTab(tsChartProps, QStringLiteral("Właściwości wykresu"));

    tsSeriesProps = Named(new QWidget, "tsSeriesProps");
    auto* seriesLayout = new QVBoxLayout(tsSeriesProps);
    seriesLayout->setContentsMargins(2, 2, 2, 2);
    pcSeries = Named(new QTabWidget(tsSeriesProps), "pcSeries");
    seriesLayout->addWidget(pcSeries);
    BuildSeriesPages();
    PageControl1->addTab(tsSeriesProps, QStringLiteral("Właściwości serii"));
    layout->addWidget(PageControl1, 1);

    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    btOK = Button(this, "btOK", QStringLiteral("OK"));
    connect(btOK, &QPushButton::clicked, this, &QDialog::accept);
    bottom->addWidget(btOK);
    layout->addLayout(bottom);
    connect(PageControl1, &QTabWidget::currentChanged, this, [this](int index) { MainPageChanged(index); });
    connect(pcSeries, &QTabWidget::currentChanged, this, [this](int index) { SeriesPageChanged(index); });

    resize(std::max(560, sizeHint().width()), std::max(430, sizeHint().height()));
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->geometry();
        // 440 pixels above the screen's bottom, but never with the title bar or the OK button below it.
        const int frame = style()->pixelMetric(QStyle::PM_TitleBarHeight) + kWindowBorders;
        const QRect room = screen->availableGeometry();
        const int top = std::max(room.top(), std::min(area.height() - 440, room.bottom() + 1 - height() - frame));
        move(area.width() / 2 - 256, top);
    }
    // The series list gets focus first, so the keyboard starts on the Series page.
    clbChartSeries->setFocus();
}

// This only matters when the dialog was never activated; otherwise event() has already restored
// the cursor.
TfrmChartProp::~TfrmChartProp()
{
    if (FCursorShown)
        QGuiApplication::restoreOverrideCursor();
}

TQRChartExt* TfrmChartProp::QRChartExt() const
{
    return FQRChartExt;
}

TDBChart* TfrmChartProp::Chart() const
{
    return FQRChartExt ? FQRChartExt->Chart() : nullptr;
}

// A null owner, or an owner whose object is not a TQuickRepExt, gives null.
TQuickRepExt* TfrmChartProp::Report() const
{
    if (!FQRChartExt || !FQRChartExt->Owner())
        return nullptr;
    return qobject_cast<TQuickRepExt*>(FQRChartExt->Owner()->Object());
}

TChartSeries* TfrmChartProp::SelectedSeries() const
{
    return SeriesOf(clbChartSeries->currentItem());
}

// The order matters: the list and chart settings are loaded first, and the axis group is set to
// its first entry before LoadAxisSettings reads it.
void TfrmChartProp::SetQRChartExt(TQRChartExt* value)
{
    FQRChartExt = value;
    RefreshSeriesList();
    LoadChartSettings();
    rgAxis->SetItemIndex(0);
    LoadAxisSettings();
}

// The selection is kept by series pointer, not by row. If the selected series is no longer in the
// chart, no row is current afterwards. FLoading is set because setCheckState fires itemChanged,
// and the handler must not write back. Rows are named class name plus 1-based position, e.g.
// "TLineSeries2".
void TfrmChartProp::RefreshSeriesList()
{
    TChartSeries* selected = SelectedSeries();
    FLoading = true;
    clbChartSeries->clear();
    if (TDBChart* chart = Chart()) {
        int position = 0;
        for (TChartSeries* s : chart->SeriesList()) {
            auto* item = new QListWidgetItem(s->ClassName() + QString::number(++position), clbChartSeries);
            item->setData(kSeriesRole, QVariant::fromValue<QObject*>(s));
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            item->setCheckState(s->Active() ? Qt::Checked : Qt::Unchecked);
            if (s == selected)
                clbChartSeries->setCurrentItem(item);
        }
    }
    FLoading = false;
}

QWidget* TfrmChartProp::BuildSeriesListPage()
{
    auto* page = new QWidget;
    auto* layout = new QHBoxLayout(page);
    clbChartSeries = Named(new QListWidget(page), "clbChartSeries");
    clbChartSeries->setItemDelegate(new TSeriesItemDelegate(clbChartSeries));
    layout->addWidget(clbChartSeries, 1);
    auto* buttons = new QVBoxLayout;
    btAddSeries = Button(page, "btAddSeries", QStringLiteral("Dodaj..."));
    btDeleteSeries = Button(page, "btDeleteSeries", QStringLiteral("Usuń"));
    sbSeriesUp = Named(new QToolButton(page), "sbSeriesUp");
    sbSeriesUp->setArrowType(Qt::UpArrow);
    sbSeriesDown = Named(new QToolButton(page), "sbSeriesDown");
    sbSeriesDown->setArrowType(Qt::DownArrow);
    buttons->addWidget(btAddSeries);
    buttons->addWidget(btDeleteSeries);
    auto* arrows = new QHBoxLayout;
    arrows->addWidget(sbSeriesUp);
    arrows->addWidget(sbSeriesDown);
    arrows->addStretch();
    buttons->addLayout(arrows);
    buttons->addStretch();
    layout->addLayout(buttons);
    connect(btAddSeries, &QPushButton::clicked, this, [this] { AddSeries(); });
    connect(btDeleteSeries, &QPushButton::clicked, this, [this] { DeleteSeries(); });
    connect(sbSeriesUp, &QToolButton::clicked, this, [this] { MoveSelectedSeries(-1); });
    connect(sbSeriesDown, &QToolButton::clicked, this, [this] { MoveSelectedSeries(1); });
    // itemChanged also fires for text and data changes, so the series is only touched when its
    // Active flag really differs from the tick.
    connect(clbChartSeries, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
        if (FLoading)
            return;
        if (TChartSeries* s = SeriesOf(item); s && s->Active() != (item->checkState() == Qt::Checked)) {
            s->SetActive(item->checkState() == Qt::Checked);
            Changed();
        }
    });
    return page;
}

// Nothing happens without both a chart and an owner, since the new series is inserted into the
// owner. The series is inserted before it is named, so the name search sees every existing
// component. The palette index is the series count before adding: with two series, the third gets
// palette colour 2. The row's number, count + 1, matches RefreshSeriesList's numbering when the
// new series is appended last.
void TfrmChartProp::AddSeries()
{
    TDBChart* chart = Chart();
    TComponent* owner = FQRChartExt ? FQRChartExt->Owner() : nullptr;
    if (!chart || !owner)
        return;
    QRC::TSeriesKind kind = QRC::skLine;
    if (!chartdialogs::ChooseSeriesKind(this, kind))
        return;
    TChartSeries* series = CreateSeriesOfKind(kind);
    owner->InsertComponent(series);
    // The new series has no name yet, so FreeSeriesName cannot match it.
    series->SetName(FreeSeriesName(*owner));
    series->SetSeriesColor(ChartPaletteColor(static_cast<int>(chart->SeriesList().size())));
    series->SetParentChart(chart);
    series->FillSampleValues(20);
    FLoading = true;
    auto* item = new QListWidgetItem(series->ClassName() + QString::number(clbChartSeries->count() + 1),
                                     clbChartSeries);
    item->setData(kSeriesRole, QVariant::fromValue<QObject*>(series));
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(Qt::Checked);
    clbChartSeries->setCurrentItem(item);
    FLoading = false;
    Changed();
}

// The order is needed: the series is detached from the chart and its row removed, then its name is
// struck from every other series' SourceSeries in the same owner, and only then is it deleted,
// because Name() is read in the loop.
void TfrmChartProp::DeleteSeries()
{
    QListWidgetItem* item = clbChartSeries->currentItem();
    TChartSeries* series = SeriesOf(item);
    if (!series || !AskQuestion(QStringLiteral("Czy chcesz usunąć serię z wykresu?")))
        return;
    series->SetParentChart(nullptr);
    delete item;
    // The series leaves the report too, and no series computes from it any more.
    if (TComponent* owner = series->Owner())
        for (TComponent* c : owner->Components())
            if (auto* other = dynamic_cast<TChartSeries*>(c))
                other->SourceSeries.removeAll(series->Name());
    delete series;
    Changed();
}

// The selected series' position is found by pointer, and the target is that position plus step.
// For example, the third series (index 2) with step -1 goes to index 1.
void TfrmChartProp::MoveSelectedSeries(int step)
{
    TChartSeries* series = SelectedSeries();
    TDBChart* chart = Chart();
    if (!series || !chart)
        return;
    const std::vector<TChartSeries*> list = chart->SeriesList();
    const auto at = std::find(list.begin(), list.end(), series) - list.begin();
    chart->MoveSeries(series, static_cast<int>(at) + step);
    Changed();
}

// setCurrentIndex below emits currentChanged again, so FInPageChange stops that from re-entering,
// and the scope guard clears it on every return. FMainPage holds the page being left, which is
// used both to refuse the switch and to run the data-source leave hook.
void TfrmChartProp::MainPageChanged(int index)
{
    if (FInPageChange)
        return;
    FInPageChange = true;
    const auto restore = qScopeGuard([this] { FInPageChange = false; });
    // A refused switch goes back to the page that was showing.
    if (index == PageControl1->indexOf(tsSeriesProps) && !SelectedSeries()) {
        // Nothing to show without a selected series.
        PageControl1->setCurrentIndex(FMainPage);
        return;
    }
    if (FMainPage == PageControl1->indexOf(tsSeriesProps) && pcSeries->currentWidget() == tsDataSource)
        LeaveDataSourcePage();
    FMainPage = index;
    // Entering the series tab reloads the selected series, then picks its format pages.
    // FSeriesPage is then resynchronised, because ShowFormatPages changes the current page while
    // signals are ignored.
    if (index == PageControl1->indexOf(tsSeriesProps)) {
        LoadSeriesSettings();
        ShowFormatPages();
        FSeriesPage = pcSeries->currentIndex();
        if (pcSeries->currentWidget() == tsDataSource)
            SetupDataSourcePage();
    }
}

// This is ignored while ShowFormatPages or MainPageChanged is switching pages. The leave hook runs
// only when the remembered page is the data-source page and the new one is not.
void TfrmChartProp::SeriesPageChanged(int index)
{
    if (FInPageChange)
        return;
    if (FSeriesPage >= 0 && pcSeries->widget(FSeriesPage) == tsDataSource && pcSeries->widget(index) != tsDataSource)
        LeaveDataSourcePage();
    FSeriesPage = index;
    if (pcSeries->widget(index) == tsDataSource)
        SetupDataSourcePage();
}

// The format pages that fit the selected series' class are shown and the rest hidden. Several can
// be shown at once, e.g. a class that is both a line and a point series.
void TfrmChartProp::ShowFormatPages()
{
    TChartSeries* s = SelectedSeries();
    if (!s)
        return;
    FInPageChange = true;
    const auto restore = qScopeGuard([this] { FInPageChange = false; });
    struct Format {
        QWidget* page;
        bool shown;
    };
    const bool point = qobject_cast<TPointSeries*>(s) != nullptr;
    const Format formats[] = {
        {tsLineFormat, qobject_cast<TLineSeries*>(s) || qobject_cast<THorizLineSeries*>(s)},
        {tsBarFormat, qobject_cast<TCustomBarSeries*>(s) != nullptr},
        {tsAreaFormat, qobject_cast<TAreaSeries*>(s) != nullptr},
        {tsPointFormat, point},
        {tsPieFormat, qobject_cast<TPieSeries*>(s) != nullptr},
        {tsShapeFormat, qobject_cast<TChartShape*>(s) != nullptr},
        {tsGanttFormat, qobject_cast<TGanttSeries*>(s) != nullptr},
        {tsArrowFormat, qobject_cast<TArrowSeries*>(s) != nullptr},
    };
    // plSize is hidden only for bubble series.
    plSize->setVisible(!qobject_cast<TBubbleSeries*>(s));
    // Each shown page is made active in turn, so the last one shown stays active.
    for (const Format& f : formats) {
        pcSeries->setTabVisible(pcSeries->indexOf(f.page), f.shown);
        if (f.shown)
            pcSeries->setCurrentWidget(f.page);
    }
    // The points page is hidden for bar and pie series and shown for the others, except fast-line
    // series, where its visibility is left unchanged.
    if (qobject_cast<TCustomBarSeries*>(s) || qobject_cast<TPieSeries*>(s))
        pcSeries->setTabVisible(pcSeries->indexOf(tsPoints), false);
    else if (!qobject_cast<TFastLineSeries*>(s))
        pcSeries->setTabVisible(pcSeries->indexOf(tsPoints), true);
    // Page changes above bypassed SeriesPageChanged, so the remembered page is set here.
    FSeriesPage = pcSeries->currentIndex();
}

// Closing while the data-source page is showing runs the same leave step as switching away from
// it. FSeriesPage is cleared first.
void TfrmChartProp::done(int result)
{
    if (PageControl1->currentWidget() == tsSeriesProps && pcSeries->currentWidget() == tsDataSource) {
        // The binding is asked for as when its page is left.
        FSeriesPage = -1;
        LeaveDataSourcePage();
    }
    QDialog::done(result);
}

// Each activation reloads the series list, e.g. when the dialog regains focus from another window.
// The first activation also drops the wait cursor set in the constructor.
bool TfrmChartProp::event(QEvent* event)
{
    if (event->type() == QEvent::WindowActivate) {
        RefreshSeriesList();
        if (FCursorShown) {
            FCursorShown = false;
            QGuiApplication::restoreOverrideCursor();
        }
    }
    return QDialog::event(event);
}

// apply is skipped while controls are being filled (FLoading) so that loading never writes back,
// and when there is no chart to write to.
void TfrmChartProp::Write(const std::function<void()>& apply)
{
    if (FLoading || !Chart())
        return;
    apply();
    Changed();
}

// A selected series without a pointer gets the invalid-value warning instead of the change.
void TfrmChartProp::WritePointer(const std::function<void(TChartSeries&)>& apply)
{
    if (FLoading)
        return;
    TChartSeries* s = SelectedSeries();
    if (!s)
        return;
    if (!s->HasPointer()) {
        ShowInvalidValue();
        return;
    }
    apply(*s);
    Changed();
}

void TfrmChartProp::ShowInvalidValue()
{
    platform::messageBox(this, QStringLiteral("Uwaga"), QStringLiteral("Niepoprawna wartość"), QMessageBox::Ok,
                         QMessageBox::Warning);
}

bool TfrmChartProp::AskQuestion(const QString& text)
{
    return platform::messageBox(this, QStringLiteral("Pytanie"), text, QMessageBox::Yes | QMessageBox::No,
                                QMessageBox::Question)
           == QMessageBox::Yes;
}

// The list viewport is repainted too, so the colour swatches follow colour changes.
void TfrmChartProp::Changed()
{
    if (TDBChart* chart = Chart())
        chart->update();
    clbChartSeries->viewport()->update();
}

void TfrmChartProp::EditPen(TChartPen* pen)
{
    if (pen)
        chartdialogs::EditChartPen(this, *pen, [this] { Changed(); });
}

// A cancelled picker leaves the value alone and triggers no repaint.
void TfrmChartProp::EditColor(const std::function<TColor()>& get, const std::function<void(TColor)>& set)
{
    QColor color = ColorToQColor(get());
    if (platform::getColor(this, QString(), color)) {
        set(QColorToColor(color));
        Changed();
    }
}

// A cancelled font dialog leaves the font alone.
void TfrmChartProp::EditFont(TFont* font)
{
    if (!font)
        return;
    QFont qfont = font->ToQFont();
    if (!platform::getFont(this, QString(), qfont))
        return;
    font->AssignQFont(qfont);
    Changed();
}

// Text that ReadChartNumber rejects shows the warning and puts the current value's text back into
// the edit. A valid value is written only if it differs from get(), so re-entering the same number
// does not trigger Changed.
void TfrmChartProp::EditNumber(QLineEdit* edit, const std::function<double()>& get,
                               const std::function<void(double)>& set)
{
    if (FLoading)
        return;
    double value = 0;
    if (!ReadChartNumber(edit->text(), value)) {
        ShowInvalidValue();
        edit->setText(ChartNumberText(get()));
        return;
    }
    if (value != get()) {
        set(value);
        Changed();
    }
}

// The UserPanelAside and the editor both live on the stack for the whole modal run, and both end
// when it returns.
void ShowChartEditor(QWidget* owner, TQRChartExt* chart)
{
    const gui::UserPanelAside aside;
    TfrmChartProp editor(owner);
    editor.SetQRChartExt(chart);
    platform::execDialog(editor);
}
