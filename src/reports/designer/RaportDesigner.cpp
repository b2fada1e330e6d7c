// The designer window: creation, hooking the controls' mouse handlers, keys and the edit
// operations that the commands call.
#include "reports/designer/RaportDesigner.h"
#include "engine/design/QRDesignText.h"
#include "engine/model/QRBands.h"
#include "engine/model/QRChart.h"
#include "platform/Log.h"
#include "platform/OverrideCursor.h"
#include "platform/stream/ComponentReader.h"
#include "platform/stream/ComponentWriter.h"
#include "reports/inspector/RepMenager.h"
#include "reports/designer/ReportClassNames.h"
#include "reports/Log.h"
#include "shell/fmain.h"
#include "shell/Komunikaty.h"
#include "shell/MainHooks.h"
#include <QChildEvent>
#include <QEvent>
#include <QHash>
#include <QPointer>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <QVBoxLayout>

namespace {

// Each designer adds itself in its constructor and removes itself in its destructor;
// ReportDesigners returns a copy of this list.
QList<TfrmRaportDesigner*>& Designers()
{
    static QList<TfrmRaportDesigner*> designers;
    return designers;
}

// Classes the designer edits with the mouse (the report-control classes); every other
// class cannot be picked.
const QSet<QString>& MouseEventClasses()
{
    // Built once, on first use, from the first ReportClassCount names of ReportClassNames.
    static const QSet<QString> classes(ReportClassNames().cbegin(), ReportClassNames().cbegin() + ReportClassCount);
    return classes;
}

// The chart drawn inside a chart control, whose clicks belong to the chart control.
QWidget* ChartControlOf(QObject* object)
{
    // Only a TDBChart whose direct parent is a TQRChartExt counts; any other object gives nullptr.
    if (!qobject_cast<TDBChart*>(object))
        return nullptr;
    QObject* parent = object->parent();
    const TComponent* c = AsComponent(parent);
    return c && c->ClassName() == QLatin1String("TQRChartExt") ? static_cast<QWidget*>(parent) : nullptr;
}

} // namespace

TfrmRaportDesigner::TfrmRaportDesigner(std::unique_ptr<TQuickRepExt> report, QWidget* parent) : QWidget(parent)
{
    // The wait cursor stays until the constructor returns.
    const OverrideCursor wait;
    setObjectName(QStringLiteral("frmRaportDesigner"));
    setWindowTitle(QStringLiteral("PROJEKT"));
    setAttribute(Qt::WA_DeleteOnClose);
    setFocusPolicy(Qt::StrongFocus);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    FScroll = new QScrollArea(this);
    FScroll->setFocusPolicy(Qt::NoFocus);
    FScroll->setFrameShape(QFrame::NoFrame);
    FScroll->verticalScrollBar()->setSingleStep(31);
    FScroll->setBackgroundRole(QPalette::Mid);
    layout->addWidget(FScroll);
    FPage = new QWidget;
    FPage->setObjectName(QStringLiteral("ReportPage"));
    FScroll->setWidget(FPage);

    // From here the report is held as a raw pointer and made a Qt child of FPage, below the scroll
    // area and this window.
    FQuickRepExt = report.release();
    // Runs before the report is shown and hooked, so controls beyond the limit are freed before
    // they get mouse handlers.
    HoldToControlLimit();
    FQuickRepExt->setParent(FPage);
    FQuickRepExt->SetLeft(ReportOffset);
    FQuickRepExt->SetTop(ReportOffset);
    FQuickRepExt->show();
    // The filter lets eventFilter refit the page when the report moves or resizes, and hook bands
    // the report creates later.
    FQuickRepExt->installEventFilter(this);
    FQuickRepExt->ArrangeBands();
    FitPage();
    Designers().append(this);

    // SetAllEvents runs before FGML exists, so FitAutoSized skips its handle update here because
    // it checks FGML first.
    SetAllEvents();
    FGML = std::make_unique<TGrabMenagerList>();
    // A handle drag saves a snapshot before the size changes, so undo brings back the old size;
    // afterwards the inspector shows the new values.
    FGML->OnBeforeHandleResize = [this](QWidget*) { SaveUndoSnapshot(); };
    FGML->OnAfterHandleResize = [](QWidget* control) { frmRepMenager().ValuesChanged(control); };
    FQuickRepExt->OnBandsArranged = [this] {
        if (FGML)
            FGML->UpdatePosition();
    };
    FGML->Add(FQuickRepExt);
    frmRepMenager().SetSelectedObject(FQuickRepExt);
    // The first snapshot holds the report as it comes: there is nothing to undo yet.
    SaveUndoSnapshot();
    FUndo.SetNumberVersion(0);
    // A report read from a file is saved as the designer shows it.
    if (!FQuickRepExt->FileName().isEmpty())
        FQuickRepExt->MarkSaved();
}

TfrmRaportDesigner::~TfrmRaportDesigner()
{
    Designers().removeAll(this);
    FormDestroy();
}

void TfrmRaportDesigner::FitPage()
{
    const QRect r = FQuickRepExt->geometry();
    // Example: a report 600 wide at x 8 has right() 607, so the page is 607 + 1 + 8 = 616 wide,
    // the same 8-pixel margin on the right as on the left.
    FPage->resize(r.right() + 1 + ReportOffset, r.bottom() + 1 + ReportOffset);
}

void TfrmRaportDesigner::SetControlEvents(QObject* control)
{
    auto* widget = qobject_cast<QWidget*>(control);
    const TComponent* component = AsComponent(control);
    // Objects that are not both a widget and a report component are left untouched.
    if (!widget || !component)
        return;
    // A click belongs to the control under the mouse alone, never to the band behind it.
    widget->setAttribute(Qt::WA_NoMousePropagation);
    const QString cls = component->ClassName();
    // Classes outside the mouse-event set still stop propagation but get no handlers, so clicks on
    // them reach neither the designer nor the band behind.
    if (!MouseEventClasses().contains(cls))
        return;
    auto* events = dynamic_cast<TQRDesignEvents*>(widget);
    if (!events)
        return;
    events->SetOnMouseDown(
        [this](QObject* s, TMouseButton b, TShiftState sh, int x, int y) { ControlMouseDown(s, b, sh, x, y); });
    events->SetOnMouseUp(
        [this](QObject* s, TMouseButton b, TShiftState sh, int x, int y) { ControlMouseUp(s, b, sh, x, y); });
    events->SetOnMouseMove([this](QObject* s, TShiftState sh, int x, int y) { ControlMouseMove(s, sh, x, y); });
    // Only the chart control's direct TDBChart children get the filter, which passes their clicks
    // on as clicks on the chart control.
    if (cls == QLatin1String("TQRChartExt")) {
        for (auto* chart : widget->findChildren<TDBChart*>(QString(), Qt::FindDirectChildrenOnly)) {
            chart->setAttribute(Qt::WA_NoMousePropagation);
            chart->installEventFilter(this);
        }
    }
}

void TfrmRaportDesigner::SetAllEvents(bool keepSizes)
{
    SetControlEvents(FQuickRepExt);
    for (TComponent* c : FQuickRepExt->Components())
        SetControlEvents(c->Object());
    // With keepSizes false the auto-sized controls are fitted; otherwise KeepAutoSize runs for
    // each control.
    if (!keepSizes) {
        FitAutoSized();
        return;
    }
    for (TComponent* c : FQuickRepExt->Components())
        if (auto* control = qobject_cast<TQRControl*>(c->Object()))
            KeepAutoSize(*control);
}

void TfrmRaportDesigner::FitAutoSized()
{
    // Whatever changed a text (a file, the inspector, a paste), an auto-sized control shows it as
    // it prints.
    bool fitted = false;
    for (TComponent* c : FQuickRepExt->Components())
        if (auto* control = qobject_cast<TQRControl*>(c->Object()))
            fitted = FitAutoSize(*control) || fitted;
    if (fitted && FGML)
        FGML->UpdatePosition();
}

QObject* TfrmRaportDesigner::SenderControl(QObject* sender) const
{
    QWidget* chartControl = ChartControlOf(sender);
    return chartControl ? chartControl : sender;
}

bool TfrmRaportDesigner::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == FQuickRepExt) {
        if (event->type() == QEvent::Resize || event->type() == QEvent::Move)
            FitPage();
        // A band the report makes itself (the child band HasChild asks for) can be picked too;
        // hooked once it is whole.
        if (event->type() == QEvent::ChildAdded)
            QMetaObject::invokeMethod(
                this,
                [this, child = QPointer<QObject>(static_cast<QChildEvent*>(event)->child())] {
                    if (child && child->parent() == FQuickRepExt)
                        SetControlEvents(child);
                },
                Qt::QueuedConnection);
        // Report events are never consumed, so the report still handles them itself.
        return false;
    }
    QWidget* chartControl = ChartControlOf(watched);
    if (!chartControl)
        return false;
    const QEvent::Type type = event->type();
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonRelease && type != QEvent::MouseMove)
        return false;
    // Clicks on the drawn chart reach the designer as clicks on its chart control.
    const auto* me = static_cast<QMouseEvent*>(event);
    // The position is mapped from the chart into the chart control, so the handlers get
    // coordinates in the control they treat as clicked.
    const QPoint p = static_cast<QWidget*>(watched)->mapTo(chartControl, me->position().toPoint());
    const TShiftState shift = ShiftStateFromKeys(me->buttons(), me->modifiers());
    if (type == QEvent::MouseMove) {
        ControlMouseMove(chartControl, shift, p.x(), p.y());
        return true;
    }
    TMouseButton button = mbLeft;
    if (me->button() == Qt::RightButton)
        button = mbRight;
    else if (me->button() == Qt::MiddleButton)
        button = mbMiddle;
    else if (me->button() != Qt::LeftButton)
        return true;
    if (type == QEvent::MouseButtonPress)
        ControlMouseDown(chartControl, button, shift, p.x(), p.y());
    else
        ControlMouseUp(chartControl, button, shift, p.x(), p.y());
    return true;
}

void TfrmRaportDesigner::SelRaport()
{
    try {
        // Trimming, grabbing and adding the report again leaves two managers on it, so Add
        // switches both to grey handles.
        FGML->DeleteAllButFirst();
        FGML->GrabControl(FQuickRepExt);
        FGML->Add(FQuickRepExt);
    } catch (...) {
        platform::LogDropped(lcReports, "selecting the report failed");
    }
}

void TfrmRaportDesigner::keyPressEvent(QKeyEvent* event)
{
    FormKeyDown(event->key(), event->modifiers());
}

void TfrmRaportDesigner::FormKeyDown(int key, Qt::KeyboardModifiers modifiers)
{
    // Only these four modifiers count; other flags, such as the keypad one, are masked off so the
    // equality tests below match.
    const Qt::KeyboardModifiers mods = modifiers
                                       & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    QScrollBar* vertical = FScroll->verticalScrollBar();
    switch (key) {
    case Qt::Key_Up: vertical->setValue(vertical->value() - KeyScrollStep); return;
    case Qt::Key_Down: vertical->setValue(vertical->value() + KeyScrollStep); return;
    case Qt::Key_Delete: RunEditCommand("acDelete"); return;
    case Qt::Key_C:
    case Qt::Key_V:
    case Qt::Key_X:
    case Qt::Key_Z:
        // Alt with these letters is a hot key the user may choose; any other state but Ctrl does nothing.
        if (mods == Qt::AltModifier)
            break;
        if (mods == Qt::ControlModifier)
            RunEditCommand(key == Qt::Key_C   ? "acCopy"
                           : key == Qt::Key_V ? "acPaste"
                           : key == Qt::Key_X ? "acCut"
                                              : "acUndo");
        return;
    case Qt::Key_Control:
    case Qt::Key_Shift:
    case Qt::Key_Alt:
    case Qt::Key_Meta: return;
    default: break;
    }
    // Keys not handled above go to the main window's hot keys; a missing hook means no hot key
    // ran.
    const shell::MainHooks& hooks = shell::Hooks();
    bool ran = false;
    if (hooks.hotKeyText && hooks.executeHotKey) {
        const QString text = hooks.hotKeyText(key, modifiers);
        ran = !text.isEmpty() && hooks.executeHotKey(text);
    }
    // F10 and F12 do what the status bar says, unless the user gave the key to a button.
    if (!ran && key == Qt::Key_F12 && mods == Qt::NoModifier)
        frmRepMenager().ShowInspector();
    if (!ran && key == Qt::Key_F10 && mods == Qt::NoModifier && hooks.toggleAlignPalette)
        hooks.toggleAlignPalette();
}

void TfrmRaportDesigner::RunEditCommand(const char* name)
{
    const shell::MainHooks& hooks = shell::Hooks();
    // With a command runner installed, every edit key goes through it with this designer passed
    // along.
    if (hooks.runCommand) {
        hooks.runCommand(QString::fromLatin1(name), this);
        return;
    }
    // Without the command form the designer serves delete and undo itself; copy, cut and
    // paste need its clipboard of report controls.
    const QLatin1String command(name);
    if (command == QLatin1String("acDelete"))
        DeleteSelectedControls();
    else if (command == QLatin1String("acUndo"))
        UndoEdit();
}

void TfrmRaportDesigner::DeleteSelectedControls()
{
    QWidget* first = FGML->GetControl(0);
    if (!first)
        return;
    // The parent is read first, because first may be freed by DeleteControls.
    QWidget* parent = first->parentWidget();
    // When the anchor is the report nothing is freed and no snapshot is taken, yet the selection
    // below is still reset.
    if (first != FQuickRepExt) {
        SaveUndoSnapshot();
        FGML->DeleteControls();
    }
    // The parent is selected only when it is a report component; otherwise the selection
    // DeleteControls left stays.
    if (parent && AsComponent(parent))
        FGML->GrabControl(parent);
    FGML->SetState(gmsSelected);
    frmRepMenager().SetSelectedObject(FGML->GetControl(0));
    update();
}

int TfrmRaportDesigner::ControlCount(const TQuickRepExt& report)
{
    int count = 0;
    for (TComponent* c : report.Components())
        count += qobject_cast<const TQRControl*>(c->Object()) != nullptr;
    return count;
}

void TfrmRaportDesigner::HoldToControlLimit()
{
    // An entry turns null when a band freed before it took the control along, making that later
    // delete do nothing.
    std::vector<QPointer<QObject>> beyond;
    int count = 0;
    for (TComponent* c : FQuickRepExt->Components())
        if (qobject_cast<TQRControl*>(c->Object()) && ++count > TQuickRepExt::kMaxControls)
            beyond.emplace_back(c->Object());
    if (beyond.empty())
        return;
    // Last first: a band freed takes its own controls along.
    for (auto it = beyond.rbegin(); it != beyond.rend(); ++it)
        delete it->data();
    shell::ShowMessageDialog(QStringLiteral("TOLVIDAR RAPORT"), TQuickRepExt::ControlLimitText(count),
                             QStringLiteral("W"), 1);
}

void TfrmRaportDesigner::ShowReportControls()
{
    for (TQRControl* control : FQuickRepExt->findChildren<TQRControl*>())
        control->show();
}

void TfrmRaportDesigner::SaveUndoSnapshot()
{
    FUndo.SaveSnapshot([this] { return WriteComponentToBytes(*FQuickRepExt); });
    update();
}

void SaveUndoSnapshot(TfrmRaportDesigner* designer)
{
    if (designer)
        designer->SaveUndoSnapshot();
}

void TfrmRaportDesigner::EditStep(const std::function<void()>& edit)
{
    QByteArray before;
    try {
        // If the report cannot be written, before stays empty and no undo step is kept, but the
        // edit still runs.
        before = WriteComponentToBytes(*FQuickRepExt);
    } catch (...) {
        platform::LogDropped(lcReports, "report not kept before an edit; the edit goes on");
    }
    // The report is compared before and after the edit; an edit that changed nothing adds no
    // snapshot.
    const auto keep = [&] {
        try {
            if (!before.isEmpty() && WriteComponentToBytes(*FQuickRepExt) != before)
                FUndo.SaveSnapshot([&] { return before; });
        } catch (...) {
            platform::LogDropped(lcReports, "undo step of an edit not kept");
        }
        update();
    };
    try {
        edit();
    } catch (...) {
        keep();
        throw;
    }
    keep();
}

void TfrmRaportDesigner::AlignSelection(TControlAlign align)
{
    EditStep([&] { FGML->SetAlign(align); });
    // The inspector is refreshed after the edit so it shows the aligned positions.
    frmRepMenager().Refresh();
}

void TfrmRaportDesigner::RestoreSnapshot(int index)
{
    RestoreFromBytes(FUndo.Stream(index));
}

void TfrmRaportDesigner::RestoreFromBytes(const QByteArray& stream)
{
    // The report alone is selected and shown in the inspector, as read back.
    try {
        // The selection and the inspector move to the report before ClearQuickRep frees the
        // controls they may point to.
        FGML->GrabControl(FQuickRepExt);
        frmRepMenager().SetSelectedObject(FQuickRepExt);
        // Painting stays off while the report is emptied and read, and is switched back on even
        // when reading failed.
        setUpdatesEnabled(false);
        FQuickRepExt->ClearQuickRep();
        ReadRootComponentWhole(stream, *FQuickRepExt);
        ShowReportControls();
        // The sizes come back as they were, those given with the handles too.
        SetAllEvents(true);
    } catch (...) {
        platform::LogDropped(lcReports, "undo snapshot read in part");
        // The report keeps what could be read.
    }
    setUpdatesEnabled(true);
    // Back to single selection with black handles placed on the report's bounds as read.
    FGML->SetState(gmsSelected);
    FGML->UpdatePosition();
    frmRepMenager().Refresh();
    update();
}

void TfrmRaportDesigner::UndoEdit()
{
    const OverrideCursor wait;
    FGML->GrabControl(FQuickRepExt);
    FGML->SetState(gmsSelected);
    frmRepMenager().SetSelectedObject(FQuickRepExt);
    // A nonzero index is read back into the report; zero restores nothing.
    if (const int stream = FUndo.StepBack([this] { return WriteComponentToBytes(*FQuickRepExt); }))
        RestoreSnapshot(stream);
}

void TfrmRaportDesigner::RepeatEdit()
{
    const OverrideCursor wait;
    FGML->GrabControl(FQuickRepExt);
    FGML->SetState(gmsSelected);
    frmRepMenager().SetSelectedObject(FQuickRepExt);
    if (const int stream = FUndo.StepForward())
        RestoreSnapshot(stream);
}

QList<TfrmRaportDesigner*> ReportDesigners()
{
    return Designers();
}

TfrmRaportDesigner* ActiveReportDesigner()
{
    const shell::TfrmMain* main = shell::frmMain();
    // Without a main window there is no MDI area to ask.
    if (!main)
        return nullptr;
    QMdiSubWindow* sub = main->MdiArea()->activeSubWindow();
    // activeSubWindow is null while the main window is not the active window, so the current
    // sub-window is asked next.
    if (!sub)
        sub = main->MdiArea()->currentSubWindow();
    // qobject_cast gives nullptr when the sub-window holds another kind of form.
    return sub ? qobject_cast<TfrmRaportDesigner*>(sub->widget()) : nullptr;
}

TfrmRaportDesigner* ShowReportDesigner(std::unique_ptr<TQuickRepExt> report, const QString& caption)
{
    auto* designer = new TfrmRaportDesigner(std::move(report));
    designer->setWindowTitle(caption);
    shell::TfrmMain* main = shell::frmMain();
    if (!main) {
        designer->showMaximized();
        return designer;
    }
    QMdiArea* area = main->MdiArea();
    // Only activation of this designer's own sub-window calls FormActivate; the designer as
    // context ends the connection when it is destroyed.
    QObject::connect(area, &QMdiArea::subWindowActivated, designer, [designer](QMdiSubWindow* sub) {
        if (sub && sub->widget() == designer)
            designer->FormActivate();
    });
    QMdiSubWindow* sub = area->addSubWindow(designer);
    // The sub-window is freed when it closes, as the designer is when it closes.
    sub->setAttribute(Qt::WA_DeleteOnClose);
    sub->showMaximized();
    return designer;
}
