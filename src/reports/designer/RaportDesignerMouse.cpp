// The designer's mouse: select, Shift-select, move a selection, insert the armed control.
#include "engine/design/QRDesignText.h"
#include "engine/model/QRControl.h"
#include "platform/Log.h"
#include "reports/inspector/RepMenager.h"
#include "reports/designer/FocusOutline.h"
#include "reports/designer/RaportDesigner.h"
#include "reports/designer/ReportClassNames.h"
#include "reports/Log.h"
#include "reports/ReportClasses.h"
#include "shell/Globals.h"
#include "shell/MainHooks.h"
#include <QGuiApplication>
#include <algorithm>
#include <climits>

namespace {

// shell::PendingInsertTool holds the armed insert code; this value means none is armed.
constexpr int NoInsertTool = -1;

bool InsertToolPending()
{
    return shell::PendingInsertTool != NoInsertTool;
}

// Screen pixels per logical pixel inside a control.
double ViewScale(const QWidget* control)
{
    // Widgets that are not report controls count as unscaled.
    const auto* qr = qobject_cast<const TQRControl*>(control);
    return qr ? qr->ZoomScale() : 1.0;
}

} // namespace

// A Shift-press only arms multi-select; the selection changes on release in ApplyMouseUp. A plain
// left press picks between inserting and moving. A press on the report itself leaves FRDState as
// it was.
void TfrmRaportDesigner::ControlMouseDown(QObject* sender, TMouseButton button, TShiftState shift, int X, int Y)
{
    auto* S = qobject_cast<QWidget*>(SenderControl(sender));
    if (!S)
        return;
    TfrmRepMenager& inspector = frmRepMenager();
    if (button == mbLeft && shift.testFlag(ssShift)) {
        FRDState = rdsMultiSel;
    } else if (button == mbLeft) {
        if (shell::Hooks().closeExpMenus)
            shell::Hooks().closeExpMenus();
        // A press on a control that is already selected keeps the whole selection, so several
        // controls can be dragged together.
        if (!inspector.FindSelObject(S)) {
            FGML->GrabControl(S);
            FGML->SetState(gmsSelected);
            inspector.SetSelectedObject(S);
        }
        // ARect starts as an empty rectangle at the press point; a move or the release widens or
        // replaces it.
        ClickPoint = QPoint(X, Y);
        ARect = {X, Y, X, Y};
        FGML->SetState(gmsHide);
        if (InsertToolPending())
            FRDState = rdsAdding;
        else if (S != FQuickRepExt)
            FRDState = rdsMoving;
    } else if (button == mbRight) {
        if (shell::Hooks().showUserPrivPanel)
            shell::Hooks().showUserPrivPanel();
        inspector.ShowInspector();
    }
    update();
}

// Outlines every selected, grabbed control. The sender gets ARect. Each other control gets an
// outline of its own size placed at ARect's top-left corner.
void TfrmRaportDesigner::DrawMoveGhosts(QWidget* sender)
{
    const TfrmRepMenager& inspector = frmRepMenager();
    for (QObject* object : inspector.SelectedObjects()) {
        auto* control = qobject_cast<QWidget*>(object);
        if (!control || !FGML->IsGrabbed(control))
            continue;
        if (control == sender)
            PaintControlFocusRect(sender, ARect);
        else
            PaintControlFocusRect(
                control, {ARect.Left, ARect.Top, ARect.Left + control->width(), ARect.Top + control->height()});
    }
}

// Repaints what the last move drew, only when FocusRect says something was drawn. It runs before
// ARect changes so that the same rectangles are painted again.
void TfrmRaportDesigner::EraseDrawn(QWidget* sender)
{
    if (!FocusRect)
        return;
    if (FRDState == rdsMoving)
        DrawMoveGhosts(sender);
    else
        PaintControlFocusRect(sender, ARect);
}

void TfrmRaportDesigner::ControlMouseMove(QObject* sender, TShiftState shift, int X, int Y)
{
    // Only drags with the left button held do anything.
    if (!shift.testFlag(ssLeft))
        return;
    try {
        auto* S = qobject_cast<QWidget*>(SenderControl(sender));
        if (!S)
            return;
        EraseDrawn(S);
        if (FRDState == rdsAdding) {
            // The rubber band starts only after the pointer leaves the press point by more than
            // RubberBandThreshold on either axis. Below that, FocusRect stays false and the
            // release inserts the control at its own size.
            if (std::abs(X - ClickPoint.x()) > RubberBandThreshold
                || std::abs(Y - ClickPoint.y()) > RubberBandThreshold) {
                ARect.Right = X;
                ARect.Bottom = Y;
                FocusRect = true;
                PaintControlFocusRect(S, ARect);
            } else {
                FocusRect = false;
            }
        } else if (FRDState == rdsMoving) {
            // The override cursor is set once per drag and restored once in ControlMouseUp;
            // FMoveCursor keeps the set and the restore paired.
            if (!FMoveCursor) {
                QGuiApplication::setOverrideCursor(Qt::SizeAllCursor);
                FMoveCursor = true;
            }
            const QPoint d = KeptOffset(X - ClickPoint.x(), Y - ClickPoint.y());
            const int dx = d.x();
            const int dy = d.y();
            // The outline is S's own size, shifted by the kept offset in S's coordinates, so it
            // shows where S will land.
            ARect = {dx, dy, dx + S->width(), dy + S->height()};
            FocusRect = true;
            DrawMoveGhosts(S);
        } else {
            FocusRect = false;
        }
    } catch (...) {
        platform::LogDropped(lcReports, "designer mouse move dropped");
    }
}

// Takes the armed code and resets it before anything can fail, so a code is used once. An
// out-of-range code gives an empty class name, and FindFactoryControlKind decides on it. On
// success, sender becomes the new control so the caller grabs it.
void TfrmRaportDesigner::InsertPendingControl(QWidget*& sender)
{
    const int code = shell::PendingInsertTool;
    shell::PendingInsertTool = NoInsertTool;
    const QStringList& classes = ReportClassNames();
    const QString className = code >= 0 && code < ReportClassCount ? classes[code] : QString();
    if (!FindFactoryControlKind(className))
        return;
    // The snapshot precedes creation, so an undo removes the new control.
    SaveUndoSnapshot();
    // The mouse gives screen pixels; the new control's bounds are logical.
    const double scale = ViewScale(sender);
    // For example, at scale 2.0 a click at (101, 40) gives left qRound(50.5) = 51 and top 20.
    const auto logical = [scale](int v) { return qRound(v / scale); };
    const int left = logical(ClickPoint.x());
    const int top = logical(ClickPoint.y());
    TQRControl* control = FQuickRepExt->CreateQRControl(className, sender, left, top);
    if (!control)
        return;
    SetControlEvents(control);
    FitAutoSize(*control);
    // A drawn band overrides the automatic size. The absolute values give a positive size when
    // dragging up or left, while left and top stay at the press point.
    if (FocusRect)
        control->SetBounds(left, top, logical(std::abs(ARect.Right - ClickPoint.x())),
                           logical(std::abs(ARect.Bottom - ClickPoint.y())));
    control->show();
    control->update();
    sender = control;
}

namespace {

// Where a control may stand in its parent: wholly inside when it fits, else at the parent's top left.
QRect KeptInParent(const QWidget& control, QRect r)
{
    // For example, in a parent 200 wide, a rectangle 50 wide at left 180 is clamped to 150. A
    // rectangle wider than its parent goes to 0.
    const QWidget* parent = control.parentWidget();
    if (!parent)
        return r;
    r.moveLeft(std::clamp(r.left(), 0, std::max(0, parent->width() - r.width())));
    r.moveTop(std::clamp(r.top(), 0, std::max(0, parent->height() - r.height())));
    return r;
}

} // namespace

// Intersects each control's allowed range. For example, a control at x 10, width 30, in a parent
// 100 wide allows -10 to 60, so a dx of -25 becomes -10. The report itself is skipped.
QPoint TfrmRaportDesigner::KeptOffset(int dx, int dy) const
{
    // The largest part of the offset that keeps every moved control within its band, so that
    // none leaves the band's area and disappears; the controls keep their places to one another.
    int loX = INT_MIN, hiX = INT_MAX, loY = INT_MIN, hiY = INT_MAX;
    for (QObject* object : frmRepMenager().SelectedObjects()) {
        const auto* control = qobject_cast<QWidget*>(object);
        const QWidget* parent = control ? control->parentWidget() : nullptr;
        if (!parent || control == FQuickRepExt)
            continue;
        const QRect g = control->geometry();
        loX = std::max(loX, -g.left());
        hiX = std::min(hiX, parent->width() - g.left() - g.width());
        loY = std::max(loY, -g.top());
        hiY = std::min(hiY, parent->height() - g.top() - g.height());
    }
    // An axis on which some control cannot stand wholly inside is left to MoveSelection.
    if (loX <= hiX)
        dx = std::clamp(dx, loX, hiX);
    if (loY <= hiY)
        dy = std::clamp(dy, loY, hiY);
    return {dx, dy};
}

// Returns how many widgets were moved; ApplyMouseUp uses that count to choose between single and
// multi-select handles.
int TfrmRaportDesigner::MoveSelection(int dx, int dy)
{
    // Taken before the move so that an undo restores the old places.
    SaveUndoSnapshot();
    const QPoint kept = KeptOffset(dx, dy);
    int moved = 0;
    for (QObject* object : frmRepMenager().SelectedObjects()) {
        auto* control = qobject_cast<QWidget*>(object);
        if (!control)
            continue;
        SetControlScreenBounds(control, KeptInParent(*control, control->geometry().translated(kept)));
        ++moved;
    }
    FGML->UpdatePosition();
    return moved;
}

// The cursor restore and the reset to rdsNormal run even when applying the release failed, so the
// next press starts clean.
void TfrmRaportDesigner::ControlMouseUp(QObject* sender, TMouseButton button, TShiftState, int X, int Y)
{
    auto* S = qobject_cast<QWidget*>(SenderControl(sender));
    TfrmRepMenager& inspector = frmRepMenager();
    try {
        if (S)
            ApplyMouseUp(S, button, X, Y);
    } catch (...) {
        platform::LogDropped(lcReports, "designer mouse release dropped");
    }
    if (FMoveCursor) {
        QGuiApplication::restoreOverrideCursor();
        FMoveCursor = false;
    }
    // A control a Shift-click took out of the selection hands the inspector what stays selected
    // (the report when it was the only one).
    if (S && !FGML->IsGrabbed(S) && FGML->Count() > 0)
        S = FGML->GetControl(FGML->Count() - 1);
    inspector.SetSelectedObject(S);
    FRDState = rdsNormal;
    FocusRect = false;
}

// S is passed by reference because an insert replaces it with the new control.
void TfrmRaportDesigner::ApplyMouseUp(QWidget*& S, TMouseButton button, int X, int Y)
{
    EraseDrawn(S);
    switch (FRDState) {
    case rdsAdding:
        InsertPendingControl(S);
        FGML->GrabControl(S);
        FGML->SetState(gmsSelected);
        break;
    case rdsMoving: {
        // A release at the press point moves nothing, so the count is 0 and S alone is grabbed; a
        // click on one of several selected controls narrows the selection to it.
        const int moved = QPoint(X, Y) != ClickPoint ? MoveSelection(X - ClickPoint.x(), Y - ClickPoint.y()) : 0;
        if (moved < 2) {
            FGML->GrabControl(S);
            FGML->SetState(gmsSelected);
        } else {
            FGML->SetState(gmsMultiSelect);
        }
        break;
    }
    case rdsMultiSel:
        // A Shift-click toggles S in the selection.
        if (FGML->IsGrabbed(S)) {
            // The selection never ends empty: the report stands in for the last control.
            if (FGML->Count() == 1) {
                // When the report is the only one grabbed and is clicked again, nothing changes.
                if (S != FQuickRepExt)
                    FGML->GrabControl(FQuickRepExt);
            } else {
                FGML->Remove(S);
            }
        } else {
            FGML->Add(S);
            FGML->UpdatePosition();
        }
        FGML->SetState(FGML->Count() > 1 ? gmsMultiSelect : gmsSelected);
        break;
    case rdsNormal:
        // A press on the report hid the handles; show them again.
        if (button == mbLeft)
            FGML->SetState(FGML->Count() > 1 ? gmsMultiSelect : gmsSelected);
        break;
    }
    // A right-click on an unselected control selects it alone before the inspector shows it.
    if (button == mbRight && !frmRepMenager().FindSelObject(S)) {
        FGML->GrabControl(S);
        FGML->SetState(gmsSelected);
    }
    // The parent repaints so the move outlines and handles are redrawn.
    if (QWidget* parent = S->parentWidget())
        parent->update();
}
