// A designer window on a small report of two bands and four labels, and the mouse on it.
#pragma once
#include "reports/QuickRepExt.h"
#include "reports/ReportClasses.h"
#include "reports/designer/GrabControl.h"
#include "reports/designer/RaportDesigner.h"
#include "shell/Globals.h"
#include "shell/MainHooks.h"
#include <QPointer>
#include <QTest>

namespace designertest {

// A designer on a report with two bands: labels A, B, C on the first, D on the second.
struct Designer {
    // A QPointer, so the destructor's delete does nothing when a test has already closed or
    // deleted the window: the pointer is then null.
    QPointer<TfrmRaportDesigner> window;
    QWidget* band1 = nullptr;
    QWidget* band2 = nullptr;
    TQRControl* a = nullptr;
    TQRControl* b = nullptr;
    TQRControl* c = nullptr;
    TQRControl* d = nullptr;

    Designer()
    {
        RegisterReportClasses();
        // The shell's hooks and pending insert tool are global, so they are reset here and again
        // in the destructor. A hook or tool left by one test would otherwise reach the next
        // designer. A value of -1 means no tool is pending, so a click selects instead of
        // inserting.
        shell::Hooks() = shell::MainHooks{};
        shell::PendingInsertTool = -1;
        auto report = std::make_unique<TQuickRepExt>();
        report->SetName(QStringLiteral("PROJEKT"));
        // Both bands are created with no parent control. The labels land as A and B at y 5 and C
        // at y 10 on the first band, and D on the second.
        band1 = report->CreateQRControl("TQRBandExt", nullptr, 0, 40);
        band2 = report->CreateQRControl("TQRBandExt", nullptr, 0, 120);
        a = report->CreateQRControl("TQRLabelExt", band1, 10, 5);
        b = report->CreateQRControl("TQRLabelExt", band1, 100, 5);
        c = report->CreateQRControl("TQRLabelExt", band1, 200, 10);
        d = report->CreateQRControl("TQRLabelExt", band2, 10, 5);
        // The window takes the report by move; report() fetches it back through the window from
        // then on.
        window = new TfrmRaportDesigner(std::move(report));
        window->resize(500, 400);
        window->show();
    }
    ~Designer()
    {
        delete window.data();
        shell::Hooks() = shell::MainHooks{};
        shell::PendingInsertTool = -1;
    }
    TQuickRepExt* report() const { return window->QuickRepExt(); }
    TGrabMenagerList& gml() const { return window->GML(); }
    // Built in the grab list's order, so index 0 is the anchor, the control the others were added
    // to.
    QList<QWidget*> selection() const
    {
        QList<QWidget*> s;
        for (int i = 0; i < gml().Count(); ++i)
            s << gml().GetControl(i);
        return s;
    }
    // Reads only the north handle of the i-th control; tests use it as the colour of that
    // control's whole handle set.
    TGrabCtrlStyle style(int i = 0) const { return gml().Menager(i)->GrabControl(gpN)->Style(); }
};

// The modifiers go with both press and release so a shift-click reaches the designer as one. The
// default point (3,3) lies inside any control shown here.
inline void Click(QWidget* w, QPoint p = {3, 3}, Qt::KeyboardModifiers mods = {})
{
    QTest::mousePress(w, Qt::LeftButton, mods, p);
    QTest::mouseRelease(w, Qt::LeftButton, mods, p);
}

inline void Drag(QWidget* w, QPoint from, const QList<QPoint>& path)
{
    QTest::mousePress(w, Qt::LeftButton, {}, from);
    for (const QPoint& p : path)
        QTest::mouseMove(w, p);
    // With an empty path the release falls where the press was, so the drag becomes a plain press
    // and release.
    QTest::mouseRelease(w, Qt::LeftButton, {}, path.isEmpty() ? from : path.last());
}

} // namespace designertest
