// The report designer window: one report on a scrolled page, edited with the mouse
// (select, multi-select, move, insert, resize by the handles) and the keys, with an undo
// ring of report snapshots and a save question when it closes.
#pragma once
#include "reports/QuickRepExt.h"
#include "reports/designer/GrabMenagerList.h"
#include "reports/designer/UndoRing.h"
#include <QPoint>
#include <QWidget>
#include <functional>
#include <memory>

class QScrollArea;
class TDataSet;

enum TRaportDesignerState { rdsNormal, rdsAdding, rdsMoving, rdsMultiSel };

class TfrmRaportDesigner : public QWidget {
    Q_OBJECT
public:
    // Distance the mouse must travel before a rubber band is drawn while inserting.
    static constexpr int RubberBandThreshold = 10;
    static constexpr int ReportOffset = 8;
    static constexpr int KeyScrollStep = 12;
    // The report's controls, bands included.
    static int ControlCount(const TQuickRepExt& report);

    // The window around a loaded or new report, which it owns from now on; the report is
    // selected and the first undo snapshot is taken.
    explicit TfrmRaportDesigner(std::unique_ptr<TQuickRepExt> report, QWidget* parent = nullptr);
    ~TfrmRaportDesigner() override;

    TQuickRepExt* QuickRepExt() const { return FQuickRepExt; }
    TGrabMenagerList& GML() { return *FGML; }
    const TGrabMenagerList& GML() const { return *FGML; }
    TRaportDesignerState RDState() const { return FRDState; }
    QScrollArea* ScrollArea() const { return FScroll; }
    // The widget the report sits on.
    QWidget* Page() const { return FPage; }

    // Editing.
    // Hooks the designer's mouse handlers on the report and on every control it owns.
    // Shows every control of the report: controls read into a report already on screen
    // stay hidden until shown.
    void ShowReportControls();
    // keepSizes: the auto-sized controls keep the sizes they have (an undo), else they are fitted.
    void SetAllEvents(bool keepSizes = false);
    // Auto-sized text controls take the size of their text.
    void FitAutoSized();
    void SetControlEvents(QObject* control);
    // Selects the report twice over (grey handles), as after a zoom change.
    void SelRaport();
    void ControlMouseDown(QObject* sender, TMouseButton button, TShiftState shift, int X, int Y);
    void ControlMouseMove(QObject* sender, TShiftState shift, int X, int Y);
    void ControlMouseUp(QObject* sender, TMouseButton button, TShiftState shift, int X, int Y);
    void FormKeyDown(int key, Qt::KeyboardModifiers modifiers);

    // Asks whether to save the report when it changed (and a package always): false when the user
    // cancelled or the save failed, so that the report must stay.
    bool FormCloseQuery();

    // Edit operations of the commands.
    // Frees the selected controls (never the report) after a snapshot; selects their parent.
    void DeleteSelectedControls();
    // Brings back the report as it was before the last edit.
    void UndoEdit();
    // Brings back the edit the last undo took away.
    void RepeatEdit();

    // Runs an edit as one undo step: the report as it was before is kept when the edit changed it.
    void EditStep(const std::function<void()>& edit);
    // Aligns the selected controls (the ribbon's and the palette's commands) as one undo step.
    void AlignSelection(TControlAlign align);

    // Undo ring.
    void SaveUndoSnapshot();
    // Reads snapshot index back into the report; failures leave what was read. The controls the
    // snapshot changed become the selection, shown in the inspector (the report when none did).
    void RestoreSnapshot(int index);
    // The same for a stream of the report (a report as it was before a file that failed to load).
    void RestoreFromBytes(const QByteArray& stream);
    int NumberVersion() const { return FUndo.NumberVersion(); }
    void SetNumberVersion(int index) { FUndo.SetNumberVersion(index); }
    const TUndoRing& UndoRing() const { return FUndo; }

    // Data sources.
    // The report takes the data set (and the master/detail link that goes with it).
    void AddDataSet(TDataSet* dataSet, TComponent* companion = nullptr);
    void GetDataSets(TNamedObjectList& list) const;
    // Opens every data set of the active designer's report; a failure reaches the caller.
    void OpenAllDataSets();
    // Opens the closed data sets of the active designer's report; stops silently at a failure, and
    // passes on a statement the user stopped (EAbort) or the command time-out stopped.
    void OpenDataSource();
    // Series bound to open data sets read their rows again.
    void RefreshChartSeries();
    void CloseAllDataSets();

    // Preview of the report in the report engine's modal preview (print and export from there);
    // false when the report's before-print event cancelled it. Generation errors reach the caller.
    // After a script error (shown) the report is previewed again without its script; what the
    // script switched on or off is put back afterwards.
    bool ShowReport();

    // Activation: binds the report's before-print event to its script, hides the main window's
    // tool bars, becomes the last active form and shows every status text.
    void FormActivate();
    // Makes this the main window's active designer, with the focus.
    void BringToFront();

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QObject* SenderControl(QObject* sender) const;
    void DrawMoveGhosts(QWidget* sender);
    void EraseDrawn(QWidget* sender);
    void InsertPendingControl(QWidget*& sender);
    void ApplyMouseUp(QWidget*& sender, TMouseButton button, int X, int Y);
    int MoveSelection(int dx, int dy);
    QPoint KeptOffset(int dx, int dy) const;
    void RunEditCommand(const char* name);
    void FitPage();
    // Frees the controls beyond TQuickRepExt::kMaxControls (in component order; a report made in
    // memory) and tells the user their number.
    void HoldToControlLimit();
    // The user's save right for a file of that name's kind, asked before it is written.
    bool MaySave(const QString& fileName) const;
    bool SaveWithDialog();
    // The close question's package branch: the synchronise question, then the refresh.
    bool RefreshPackage();
    bool WriteReport(const QString& fileName);
    void FormDestroy();

    TRaportDesignerState FRDState = rdsNormal;
    QPoint ClickPoint;
    TRect ARect;
    bool FocusRect = false;
    bool FMoveCursor = false;
    QScrollArea* FScroll = nullptr;
    QWidget* FPage = nullptr;
    TQuickRepExt* FQuickRepExt = nullptr;
    std::unique_ptr<TGrabMenagerList> FGML;
    TUndoRing FUndo;
};

// Takes a snapshot of the designer's report; nothing without a designer.
void SaveUndoSnapshot(TfrmRaportDesigner* designer);
// The designer of the main window's active MDI child, nullptr when there is none.
TfrmRaportDesigner* ActiveReportDesigner();
// The designer windows alive, in creation order.
QList<TfrmRaportDesigner*> ReportDesigners();
// Creates a designer around the report as a maximised MDI child of the main window (a
// window of its own without one), with the caption.
TfrmRaportDesigner* ShowReportDesigner(std::unique_ptr<TQuickRepExt> report, const QString& caption);
