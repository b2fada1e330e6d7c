// The inspector window: its parts, the selection it follows, the grid's rows and values and
// the component box.
#include "reports/inspector/RepMenager.h"
#include "reports/wizards/DataSourceEditing.h"
#include "GUI/UserPanel.h"
#include "engine/model/QRGraphics.h"
#include "engine/model/QRPage.h"
#include "platform/Log.h"
#include "platform/stream/Component.h"
#include "reports/Log.h"
#include "reports/QuickRepExt.h"
#include "reports/designer/RaportDesigner.h"
#include "reports/designer/ReportClassNames.h"
#include "reports/inspector/ComponentBox.h"
#include "reports/inspector/FramePanel.h"
#include "reports/inspector/InspectorVocabulary.h"
#include "reports/inspector/PropertyValues.h"
#include "shell/MainHooks.h"
#include "shell/fmain.h"
#include <QApplication>
#include <QHash>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QPainter>
#include <QScreen>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>
#include <QHBoxLayout>
#include <QVBoxLayout>
#include <cmath>

using namespace inspector;

namespace {

// Background of the label column; each label item gets it when the rows are built in
// FillPropertyList.
const QColor SkyBlue(166, 202, 240);
// Lower bound for the grid's row height. The default row height is the larger of this and the font
// height plus 4, so a font 16 pixels high gives rows of 20.
constexpr int RowHeight = 18;
// Width in pixels given to the dock the first time it is shown docked (see ShowInspector).
constexpr int DockedWidth = 380;
// Item data of a colour cell: the colour integer.
constexpr int ColorRole = Qt::UserRole + 1;

// Paints the value cells of colour rows with their colour and name.
class TColorCellDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // Only value cells that carry ColorRole data are painted here; every other cell takes the
    // default painting unchanged.
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const QVariant color = index.data(ColorRole);
        if (!color.isValid()) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        // The cell is filled with the colour itself. The text colour depends on lightness: a dark
        // red with lightness 60 gets white text, while a pale yellow with lightness 200 gets
        // black.
        const QColor fill = ColorToQColor(color.toInt());
        painter->fillRect(option.rect, fill);
        painter->setPen(fill.lightness() < 110 ? Qt::white : Qt::black);
        painter->setFont(option.font);
        const QFontMetrics metrics(option.font);
        // The text starts 2 pixels in from the cell's top-left corner, with its baseline one font
        // ascent lower.
        painter->drawText(option.rect.topLeft() + QPoint(2, 2 + metrics.ascent()), ColorName(color.toInt()));
        // The default painting is skipped for colour cells, so the focus mark is drawn here as a
        // dotted rectangle in the palette's highlight colour.
        if (option.state.testFlag(QStyle::State_HasFocus)) {
            painter->setPen(QPen(option.palette.color(QPalette::Highlight), 1, Qt::DotLine));
            painter->drawRect(option.rect.adjusted(0, 0, -1, -1));
        }
    }
};

// The display name of a control's class in the report-class table; the class name otherwise.
QString KindName(const QObject* object, const TComponent& component)
{
    // The cache is keyed by class, so each class is looked up in the report-class table only once
    // for the life of the program.
    static QHash<const QMetaObject*, QString> kinds;
    const auto it = kinds.constFind(object->metaObject());
    if (it != kinds.cend())
        return *it;
    const QString cls = component.ClassName();
    const int index = ReportClassIndex(cls);
    // The display name is taken ReportClassCount entries past the class's own index in the table.
    // A class that is not in the table keeps its class name.
    return *kinds.insert(object->metaObject(), index >= 0 ? ReportClassNames().at(index + ReportClassCount) : cls);
}

// Walks the owned components depth first: each control's row comes before the rows of the controls
// it owns. A component that is not a widget is skipped together with everything it owns, because
// the `continue` comes before the recursive call.
void AddControls(const TComponent& owner, TComponentBox::TRows& rows)
{
    for (TComponent* c : owner.Components()) {
        QObject* object = c->Object();
        if (!object->isWidgetType())
            continue;
        rows.append({c->Name(), KindName(object, *c)});
        AddControls(*c, rows);
    }
}

// The QPointer becomes null when the window is deleted by anyone, for example its parent main
// window, so frmRepMenager then builds a new one.
QPointer<TfrmRepMenager>& Instance()
{
    static QPointer<TfrmRepMenager> instance;
    return instance;
}

// Runs at application teardown. If the inspector is already gone, the pointer is null and the
// delete does nothing.
void DestroyInstance()
{
    delete Instance().data();
}

} // namespace

TfrmRepMenager::TfrmRepMenager(QWidget* parent) : QDockWidget(parent)
{
    setObjectName(QStringLiteral("frmRepMenager"));
    setWindowTitle(QStringLiteral("  INSPEKTOR OBIEKTU"));
    // Movable and floatable but not closable, so the dock has no close button; it is hidden only
    // through HideInspector.
    setFeatures(QDockWidget::DockWidgetMovable | QDockWidget::DockWidgetFloatable);
    setAllowedAreas(Qt::LeftDockWidgetArea | Qt::RightDockWidgetArea);

    auto* body = new QWidget(this);
    auto* layout = new QVBoxLayout(body);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(1);
    paObjName = new QWidget(body);
    paObjName->setObjectName(QStringLiteral("paObjName"));
    auto* top = new QVBoxLayout(paObjName);
    top->setContentsMargins(1, 1, 1, 1);
    cbComponentBox = new TComponentBox(paObjName);
    top->addWidget(cbComponentBox);
    // The report's query and its parameters in the data-source wizard.
    auto* query = new QHBoxLayout;
    query->setContentsMargins(0, 0, 0, 0);
    // The lambda captures `query` by reference, which is fine because it is used only inside the
    // constructor. The edit kind `how` is copied into each button's click slot.
    const auto queryButton = [&](const char* name, const QString& caption, const QString& hint, TFirstSourceEdit how) {
        auto* b = new QToolButton(paObjName);
        b->setObjectName(QString::fromLatin1(name));
        b->setText(caption);
        b->setToolTip(hint);
        // Clicking the button leaves keyboard focus where it was.
        b->setFocusPolicy(Qt::NoFocus);
        connect(b, &QToolButton::clicked, this, [how] { EditFirstDataSource(how); });
        query->addWidget(b);
    };
    queryButton("sbSQL", QStringLiteral("SQL"), QStringLiteral("Zapytanie SQL źródła danych raportu"),
                TFirstSourceEdit::InspectorSQL);
    queryButton("sbParams", QStringLiteral("Parametry"),
                QStringLiteral("Parametry zapytania SQL źródła danych raportu"), TFirstSourceEdit::InspectorParams);
    query->addStretch(1);
    top->addLayout(query);
    layout->addWidget(paObjName);

    sgProps = new QTableWidget(0, 2, body);
    sgProps->setObjectName(QStringLiteral("sgProps"));
    sgProps->horizontalHeader()->hide();
    sgProps->verticalHeader()->hide();
    sgProps->verticalHeader()->setMinimumSectionSize(RowHeight);
    sgProps->verticalHeader()->setDefaultSectionSize(std::max(RowHeight, sgProps->fontMetrics().height() + 4));
    sgProps->horizontalHeader()->setStretchLastSection(true);
    sgProps->setSelectionMode(QAbstractItemView::SingleSelection);
    // The table never opens its own editors. Values are typed into the FEdit overlay, and lists
    // and dialogs are opened through sbAction.
    sgProps->setEditTriggers(QAbstractItemView::NoEditTriggers);
    sgProps->setShowGrid(true);
    sgProps->setWordWrap(false);
    // Tab belongs to the value cell; a hidden value editor must not move the current cell.
    sgProps->setTabKeyNavigation(false);
    // The colour delegate is set on the value column only.
    sgProps->setItemDelegateForColumn(1, new TColorCellDelegate(sgProps));
    layout->addWidget(sgProps, 1);

    sbMain = new QLabel(body);
    sbMain->setObjectName(QStringLiteral("sbMain"));
    sbMain->setFrameShape(QFrame::StyledPanel);
    layout->addWidget(sbMain);
    setWidget(body);

    // The action button is a square as tall as one row.
    const int rowHeight = sgProps->verticalHeader()->defaultSectionSize();
    // The button and the line edit are children of the viewport, so they live in the grid's
    // content coordinates; PlaceEditors positions them.
    sbAction = new QToolButton(sgProps->viewport());
    sbAction->setObjectName(QStringLiteral("sbAction"));
    sbAction->setFixedSize(rowHeight, rowHeight);
    sbAction->setFocusPolicy(Qt::NoFocus);
    sbAction->hide();
    FEdit = new QLineEdit(sgProps->viewport());
    FEdit->setObjectName(QStringLiteral("edValue"));
    FEdit->setFrame(false);
    FEdit->hide();
    // Keys and events sent to the line edit, the value list and the viewport reach this window's
    // eventFilter first.
    FEdit->installEventFilter(this);
    // The value list is a child of the grid itself rather than of its viewport, and it has a fixed
    // width of 150.
    lbEnums = new QListWidget(sgProps);
    lbEnums->setObjectName(QStringLiteral("lbEnums"));
    lbEnums->setFixedWidth(150);
    lbEnums->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    lbEnums->hide();
    lbEnums->installEventFilter(this);
    paFrame = new TFramePanel(sgProps);
    paFrame->hide();

    connect(cbComponentBox, &TComponentBox::NameChosen, this, &TfrmRepMenager::ComponentChosen);
    // Only the new cell is passed on; the previous row and column are dropped.
    connect(sgProps, &QTableWidget::currentCellChanged, this,
            [this](int row, int column, int, int) { CurrentCellChanged(row, column); });
    connect(sgProps, &QTableWidget::cellDoubleClicked, this, [this] { ValueDoubleClick(); });
    // Scrolling and column resizes move the cell editors along with their row.
    connect(sgProps->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { PlaceEditors(); });
    connect(sgProps->horizontalHeader(), &QHeaderView::sectionResized, this, [this] { PlaceEditors(); });
    sgProps->viewport()->installEventFilter(this);
    connect(sbAction, &QToolButton::clicked, this, [this] { ActionButtonClick(); });
    connect(lbEnums, &QListWidget::itemPressed, this, [this] { ApplyEnumSelection(); });
    connect(paFrame, &TFramePanel::Changed, this, [this] { ApplyFrameEditor(); });
    // The focus signal is application-wide, so focus moving to any widget anywhere reaches
    // FocusChanged.
    connect(qApp, &QApplication::focusChanged, this, &TfrmRepMenager::FocusChanged);

    resize(300, 500);
    // Places the window 20 pixels from the right edge of the primary screen's available area and
    // 90 from its top: on a 1920-wide screen with the window 300 wide, x is 1600.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().width() - width() - 20, 90);
}

TfrmRepMenager::~TfrmRepMenager() = default;

TfrmRepMenager& frmRepMenager()
{
    // Builds the window on first use, and again whenever the previous one has been deleted.
    if (!Instance()) {
        static bool routineAdded = false;
        Instance() = new TfrmRepMenager;
        // The post routine is registered only once, even if the window is rebuilt. DestroyInstance
        // then deletes whichever window exists when QApplication shuts down.
        if (!routineAdded) {
            qAddPostRoutine(DestroyInstance);
            routineAdded = true;
        }
    }
    return *Instance();
}

void InstallInspector(shell::TfrmMain* main)
{
    TfrmRepMenager& inspector = frmRepMenager();
    // Reparenting to the main window ties the dock's lifetime to it; the QPointer in Instance
    // notices if the main window deletes it.
    inspector.setParent(main);
    main->addDockWidget(Qt::RightDockWidgetArea, &inspector);
    inspector.hide();
    // The user panel can take it in at its edges; a drag moves it between the panel and the main window.
    gui::SetInspectorDock(&inspector);
    // The hook calls frmRepMenager() on each use, so a rebuilt window is the one that gets shown.
    shell::Hooks().showInspector = [] { frmRepMenager().ShowInspector(); };
}

// ---- selection -------------------------------------------------------------------------

TQuickRepExt* TfrmRepMenager::GetSelectedReport() const
{
    // Only the current object itself and its direct owner are checked for being a report. Any
    // other object, or no selection, gives nullptr.
    QObject* current = FSelectedObject;
    if (auto* report = qobject_cast<TQuickRepExt*>(current))
        return report;
    const TComponent* component = AsComponent(current);
    return component && component->Owner() ? qobject_cast<TQuickRepExt*>(component->Owner()->Object()) : nullptr;
}

TfrmRaportDesigner* TfrmRepMenager::Designer() const
{
    const TQuickRepExt* report = GetSelectedReport();
    if (!report)
        return nullptr;
    // Returns the first designer showing that report, or nullptr when none does.
    for (TfrmRaportDesigner* designer : ReportDesigners())
        if (designer->QuickRepExt() == report)
            return designer;
    return nullptr;
}

void TfrmRepMenager::SetSelectedObject(QObject* object)
{
    // A value typed and not yet applied goes to the objects it was typed for.
    CommitPendingEdit();
    // The pending edit is committed before FSelectedObject changes, so typed text is written into
    // the objects it was typed for.
    HidePopups();
    FSelectedObject = object;
    if (object && !SelectedObjects().contains(object)) {
        FSelectedObjectList.append(object);
        // UniqueConnection keeps a reselected object from getting a second destroyed connection.
        connect(object, &QObject::destroyed, this, &TfrmRepMenager::ObjectDestroyed, Qt::UniqueConnection);
    }
    // With a designer, the list is cut down to what its GML holds. The current object becomes the
    // last one kept, so the object passed in may be replaced, or the current object may become
    // null if the designer does not hold it. Without a designer, the list keeps every object added
    // before.
    if (const TfrmRaportDesigner* designer = Designer()) {
        QList<QPointer<QObject>> kept;
        for (const QPointer<QObject>& o : FSelectedObjectList)
            if (o && designer->GML().IsGrabbed(o))
                kept.append(o);
        FSelectedObjectList = kept;
        FSelectedObject = kept.isEmpty() ? nullptr : kept.last().data();
    }
    WatchSelection();
    ShowRows();
}

// First disconnects the controls that are no longer selected, then connects every selected
// control. UniqueConnection makes repeated calls harmless for controls that stay selected.
void TfrmRepMenager::WatchSelection()
{
    // A selected control moved or sized by anyone (an alignment, an undo, a script) is shown
    // where it is now.
    for (const QPointer<QObject>& o : FWatched)
        if (auto* control = qobject_cast<TQRControl*>(o.data()); control && !FSelectedObjectList.contains(o))
            disconnect(control, &TQRControl::BoundsSet, this, nullptr);
    FWatched = FSelectedObjectList;
    for (const QPointer<QObject>& o : FWatched)
        if (auto* control = qobject_cast<TQRControl*>(o.data()))
            connect(control, &TQRControl::BoundsSet, this, &TfrmRepMenager::PostValuesRefresh, Qt::UniqueConnection);
}

void TfrmRepMenager::PostValuesRefresh()
{
    // Many moves at once (an alignment, a drag of a selection) read the values once.
    if (FValuesPosted)
        return;
    // The flag stays set until the zero-delay timer fires. For example, ten BoundsSet signals from
    // one alignment cause a single RefreshPropertyValues. The timer uses `this` as its context, so
    // it is dropped if the window is deleted first.
    FValuesPosted = true;
    QTimer::singleShot(0, this, [this] {
        FValuesPosted = false;
        // With no rows there are no values to read.
        if (!FRows.isEmpty())
            RefreshPropertyValues();
    });
}

void TfrmRepMenager::SetSelectedObjects(const QList<QObject*>& objects)
{
    // The edit is committed while the old list is still in place, then the list is replaced. An
    // empty list leaves no current object.
    CommitPendingEdit();
    FSelectedObjectList.clear();
    for (QObject* object : objects) {
        FSelectedObjectList.append(object);
        connect(object, &QObject::destroyed, this, &TfrmRepMenager::ObjectDestroyed, Qt::UniqueConnection);
    }
    // SetSelectedObject finds the last object already in the list, so it does not append it again;
    // it then applies the designer filter and rebuilds the grid.
    SetSelectedObject(objects.isEmpty() ? nullptr : objects.last());
}

void TfrmRepMenager::ShowRows()
{
    // The rows must exist before their values are read. The editor button then follows the current
    // row, and finally the component box is filled.
    FillPropertyList();
    RefreshPropertyValues();
    ShowPropertyEditorButton(CurrentRow());
    SetSelObject(FSelectedObject);
}

QList<QObject*> TfrmRepMenager::SelectedObjects() const
{
    QList<QObject*> objects;
    for (const QPointer<QObject>& o : FSelectedObjectList)
        if (o)
            objects.append(o.data());
    return objects;
}

bool TfrmRepMenager::FindSelObject(QObject* object)
{
    // Answers false for null or for an object not in the live selection, without touching the box.
    if (!object || !SelectedObjects().contains(object))
        return false;
    SetSelObject(object);
    return true;
}

bool TfrmRepMenager::SetSelObject(QObject* object)
{
    // A failure while filling the box or selecting in it is logged and reported as false; the grid
    // is not affected.
    try {
        FillBoxComponent(GetSelectedReport());
        const TComponent* component = AsComponent(object);
        return component && cbComponentBox->SelectName(component->Name());
    } catch (...) {
        platform::LogDropped(lcReports, "inspector component box not filled");
        return false;
    }
}

void TfrmRepMenager::FillBoxComponent(TQuickRepExt* report)
{
    // The rows stand as long as the report's components do: a selection in a large report does
    // not walk all of them again.
    if (report && report == FBoxReport && report->ListGeneration() == FBoxGeneration
        && report->Name() == FBoxReportName)
        return;
    FBoxReport = report;
    FBoxGeneration = report ? report->ListGeneration() : 0;
    FBoxReportName = report ? report->Name() : QString();
    // With no report, the box is emptied.
    if (!report) {
        cbComponentBox->Fill(QString(), {});
        return;
    }
    TComponentBox::TRows rows;
    rows.reserve(report->ComponentCount());
    AddControls(*report, rows);
    cbComponentBox->Fill(report->Name(), rows);
}

void TfrmRepMenager::ComponentChosen(const QString& name)
{
    TQuickRepExt* report = FBoxReport;
    if (!report)
        return;
    QObject* object = report;
    // The name is first matched against the report, ignoring letter case; otherwise the component
    // is looked up by name. A result that is not a widget is ignored.
    if (report->Name().compare(name, Qt::CaseInsensitive) != 0) {
        const TComponent* component = report->FindComponent(name);
        object = component ? const_cast<TComponent*>(component)->Object() : nullptr;
    }
    auto* control = qobject_cast<QWidget*>(object);
    if (!control)
        return;
    for (TfrmRaportDesigner* designer : ReportDesigners()) {
        if (designer->QuickRepExt() != report)
            continue;
        // The designer must grab the control before SetSelectedObject runs, because
        // SetSelectedObject drops selected objects the designer does not hold.
        designer->GML().GrabControl(control);
        designer->GML().SetState(gmsSelected);
        SetSelectedObject(control);
        designer->update();
        return;
    }
}

void TfrmRepMenager::Refresh()
{
    // Runs the whole selection path again with the same object: commit, designer filter, rows,
    // values and box.
    SetSelectedObject(FSelectedObject);
}

void TfrmRepMenager::ValuesChanged(const QObject* object)
{
    // Objects other than the one shown are ignored.
    if (object && object == FSelectedObject)
        RefreshPropertyValues();
}

void TfrmRepMenager::ObjectDestroyed(QObject* object)
{
    const qsizetype before = FSelectedObjectList.size();
    // Entries that are already null count as gone too. If nothing was removed, the destroyed
    // object was not selected and the grid stays as it is.
    FSelectedObjectList.removeIf([object](const QPointer<QObject>& o) { return !o || o.data() == object; });
    if (FSelectedObjectList.size() == before)
        return;
    // No row may show or edit what is gone: the grid empties now and fills again once the
    // deletion is over.
    FEditing = false;
    FEditRow = -1;
    FEdit->hide();
    sbAction->hide();
    lbEnums->hide();
    paFrame->hide();
    FRows.clear();
    sgProps->setRowCount(0);
    // Several selected objects destroyed together, as in a group delete, lead to one refill on the
    // next event-loop pass.
    if (!FRefillPosted) {
        FRefillPosted = true;
        QTimer::singleShot(0, this, &TfrmRepMenager::RefillAfterLoss);
    }
}

void TfrmRepMenager::RefillAfterLoss()
{
    FRefillPosted = false;
    // If the current object is gone, the last living selected object becomes current. ShowRows is
    // called directly, so the designer filter is not applied again.
    if (!FSelectedObject) {
        const QList<QObject*> alive = SelectedObjects();
        FSelectedObject = alive.isEmpty() ? nullptr : alive.last();
    }
    ShowRows();
}

// ---- rows and values ----------------------------------------------------------------------

bool TfrmRepMenager::AllSelectedHaveProperty(const QString& name) const
{
    // Destroyed entries are skipped, so an empty or fully destroyed selection answers true.
    for (const QPointer<QObject>& o : FSelectedObjectList)
        if (o && !FindPropertyDescriptor(o->metaObject(), name))
            return false;
    return true;
}

QList<QObject*> TfrmRepMenager::TargetsOf(const QString& property) const
{
    QList<QObject*> targets;
    for (QObject* o : SelectedObjects())
        if (FindPropertyDescriptor(o->metaObject(), property))
            targets.append(o);
    return targets;
}

void TfrmRepMenager::FillPropertyList()
{
    // Editing is abandoned without a commit; SetSelectedObject and SetSelectedObjects commit
    // before they come here.
    FEditing = false;
    FEditRow = -1;
    FEdit->hide();
    sbAction->hide();
    FRows.clear();
    if (FSelectedObject) {
        // Each class of the selection is asked once.
        QList<const QMetaObject*> classes;
        for (const QPointer<QObject>& o : FSelectedObjectList)
            if (o && !classes.contains(o->metaObject()))
                classes.append(o->metaObject());
        // Rows follow the current object's property order. A property gets a row only if it has a
        // label index and every class in the selection has it: for a label and a shape selected
        // together, only the properties of both classes are shown.
        for (const TPropertyDescriptor& p : PropertyDescriptors(FSelectedObject->metaObject())) {
            if (PropertyNameIndex(p.name) < 0)
                continue;
            const bool shared = std::all_of(classes.cbegin(), classes.cend(), [&](const QMetaObject* mo) {
                return FindPropertyDescriptor(mo, p.name) != nullptr;
            });
            if (shared)
                FRows.append({PropertyLabel(p.name), p});
        }
    }
    // Blocking signals keeps the rebuild, and the setCurrentCell below, from calling
    // CurrentCellChanged. ShowRows places the editor button afterwards.
    const QSignalBlocker block(sgProps);
    sgProps->setRowCount(static_cast<int>(FRows.size()));
    for (int r = 0; r < FRows.size(); ++r) {
        auto* label = new QTableWidgetItem(FRows[r].label);
        // Label cells can be neither selected nor edited.
        label->setFlags(Qt::ItemIsEnabled);
        label->setBackground(SkyBlue);
        sgProps->setItem(r, 0, label);
        auto* value = new QTableWidgetItem;
        value->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        sgProps->setItem(r, 1, value);
    }
    if (!FRows.isEmpty())
        sgProps->setCurrentCell(0, 1);
}

void TfrmRepMenager::RefreshPropertyValues()
{
    QObject* current = FSelectedObject;
    // Values are read from the current object only, even when several objects are selected.
    for (int r = 0; r < FRows.size() && current; ++r) {
        const TRow& row = FRows[r];
        // The page row is filled by CheckClassesPage.
        if (row.label.compare(QLatin1String("Strona"), Qt::CaseInsensitive) == 0)
            continue;
        QTableWidgetItem* item = sgProps->item(r, 1);
        try {
            // The descriptor is looked up again on the current object's class. A row whose
            // property that class lacks keeps its old text.
            const TPropertyDescriptor* p = FindPropertyDescriptor(current->metaObject(), row.property.name);
            if (!p)
                continue;
            QString text = GetPropertyText(current, *p);
            // The frame row shows the drawn edges instead of the default text.
            if (row.label == QLatin1String("Ramka")) {
                if (const auto* frame = qobject_cast<const TQRFrame*>(ReadObject(current, *p)))
                    text = FrameText(*frame);
            }
            item->setText(text);
            // Only the colour row stores its integer for the delegate. Every other row has the
            // role cleared, so it is painted normally.
            const bool colorRow = row.label.toUpper() == QLatin1String("KOLOR");
            item->setData(ColorRole, colorRow ? QVariant(p->property.read(current).toInt()) : QVariant());
        } catch (...) {
            // A failure on one row is logged, and that row keeps the text it had.
            platform::LogDropped(lcReports, "inspector value not read");
        }
    }
    CheckClassesPage();
    sbMain->setText(QStringLiteral("Liczba właściwości : ") + QString::number(FRows.size()));
    // While editing, the edit box is reset to the fresh value, which also becomes the baseline for
    // telling whether the user has typed a change.
    if (FEditing) {
        FEditOriginal = RowText(CurrentRow());
        FEdit->setText(FEditOriginal);
    }
}

void TfrmRepMenager::CheckClassesPage()
{
    try {
        const int row = RowOf(QStringLiteral("Strona"));
        const TQuickRepExt* report = GetSelectedReport();
        // Nothing is done when there is no page row or no report.
        if (row < 0 || !report)
            return;
        sgProps->item(row, 1)->setText(PageText(*report->Page()));
    } catch (...) {
        platform::LogDropped(lcReports, "inspector page row not read");
    }
}

int TfrmRepMenager::RowCount() const
{
    return static_cast<int>(FRows.size());
}

QStringList TfrmRepMenager::Labels() const
{
    QStringList labels;
    for (const TRow& row : FRows)
        labels << row.label;
    return labels;
}

QString TfrmRepMenager::RowText(int row) const
{
    // A row outside the grid gives empty text.
    const QTableWidgetItem* item = row >= 0 && row < RowCount() ? sgProps->item(row, 1) : nullptr;
    return item ? item->text() : QString();
}

int TfrmRepMenager::RowOf(const QString& label) const
{
    for (int r = 0; r < FRows.size(); ++r)
        if (FRows[r].label.compare(label, Qt::CaseInsensitive) == 0)
            return r;
    return -1;
}

QString TfrmRepMenager::StatusText() const
{
    return sbMain->text();
}

int TfrmRepMenager::CurrentRow() const
{
    return sgProps->currentRow();
}

// ---- window -----------------------------------------------------------------------------

void TfrmRepMenager::ShowInspector()
{
    show();
    // Docked the first time: wide enough for the labels and most values.
    if (auto* main = qobject_cast<QMainWindow*>(parentWidget()); main && !FWidthSet && !isFloating()) {
        FWidthSet = true;
        main->resizeDocks({this}, {DockedWidth}, Qt::Horizontal);
    }
    raise();
    // Only a floating window is activated; a docked one is raised.
    if (isFloating())
        activateWindow();
}

void TfrmRepMenager::HideInspector()
{
    HidePopups();
    hide();
}

void TfrmRepMenager::ShowAtFirstRow()
{
    if (RowCount() > 0)
        SelectRow(0);
    ShowInspector();
}

void TfrmRepMenager::showEvent(QShowEvent* event)
{
    QDockWidget::showEvent(event);
    // Every show starts on the first row.
    if (RowCount() > 0 && CurrentRow() != 0)
        SelectRow(0);
    PlaceEditors();
}

void TfrmRepMenager::resizeEvent(QResizeEvent* event)
{
    QDockWidget::resizeEvent(event);
    // The label column takes half the width minus 40, but never less than 40. A width of 380 gives
    // 170; a width of 100 gives 30, which is raised to 40.
    const int column = static_cast<int>(std::nearbyint((width() - 40) / 2.0));
    sgProps->setColumnWidth(0, std::max(column, 40));
    // The component box's columns are kept in line with the grid's columns.
    cbComponentBox->SetColumnWidths(sgProps->columnWidth(0), sgProps->columnWidth(1));
    PlaceEditors();
}
