// Zoom of the active report, arrangement of the designer windows and the end of the program.
#include "GUI/Commands.h"
#include "engine/model/QRPage.h"
#include "reports/QuickRepExt.h"
#include "reports/commands/CommandGroups.h"
#include "reports/designer/RaportDesigner.h"
#include "shell/Globals.h"
#include "shell/QrSlave.h"
#include "shell/fmain.h"
#include <QMdiArea>
#include <QMdiSubWindow>
#include <algorithm>
#include <cmath>

namespace {

// The status text shows the zoom read back from the report, which is not necessarily the value
// requested. Panels 0 to 4 are then refreshed and the designer's report is selected again.
void setZoom(TfrmRaportDesigner& designer, int zoom)
{
    TQuickRepExt* report = designer.QuickRepExt();
    report->SetZoom(zoom);
    shell::StatusPanelTexts[0] = QStringLiteral("| Podgląd ") + QString::number(report->Zoom())
                                 + QStringLiteral("% | ");
    if (shell::TfrmMain* main = shell::frmMain())
        main->ChangePanelText({0, 1, 2, 3, 4});
    designer.SelRaport();
}

void zoomToPage(TfrmRaportDesigner& designer)
{
    // Non-positive densities would divide by zero or give negative sizes, so the zoom is left as
    // it is.
    const QPointF perMM = shell::PixelsPerMM(&designer);
    if (perMM.x() <= 0 || perMM.y() <= 0)
        return;
    // For example, an 800-pixel-wide designer at 4 pixels per mm is 200 mm wide.
    const QSizeF windowMM(designer.width() / perMM.x(), designer.height() / perMM.y());
    setZoom(designer, PageFitZoom(windowMM, designer.QuickRepExt()->Page()->PageSizeMM()));
}

// Lines the minimised designer windows up along the bottom of the main window's MDI area.
void arrangeIcons(QMdiArea* area)
{
    int left = 0;
    const int bottom = area->viewport()->height();
    // Creation order keeps the row the same between runs. Each minimised window sits right of the
    // previous one, and the others are not moved.
    for (QMdiSubWindow* w : area->subWindowList(QMdiArea::CreationOrder)) {
        if (!w->isMinimized())
            continue;
        w->move(left, bottom - w->height());
        left += w->width();
    }
}

void onMdiArea(void (*arrange)(QMdiArea*))
{
    // Without a main window there is no MDI area, and nothing happens.
    if (shell::TfrmMain* main = shell::frmMain()) {
        arrange(main->MdiArea());
        main->repaint();
    }
}

} // namespace

// For a 200×150 mm window and a 210×297 mm page, the ratios are 0.952 and 0.505, giving 50. Zero
// or negative page sizes give 100.
int PageFitZoom(QSizeF windowMM, QSizeF pageMM)
{
    if (pageMM.width() <= 0 || pageMM.height() <= 0)
        return 100;
    // the smaller ratio, rounded down, so that neither side of the page leaves the window
    const double fit = std::min(windowMM.width() / pageMM.width(), windowMM.height() / pageMM.height());
    // The tiny addend keeps a ratio such as 0.5 that is computed a hair low from dropping to 49.
    // The result is never below 1.
    return std::max(1, static_cast<int>(std::floor(fit * 100.0 + 1e-9)));
}

void RegisterViewCommands(gui::TActionList& list)
{
    list.add(QStringLiteral("acView100"),
             [](QObject*) { OnActiveDesigner([](TfrmRaportDesigner& d) { setZoom(d, 100); }); });
    list.add(QStringLiteral("acViewPageAlign"), [](QObject*) { OnActiveDesigner(&zoomToPage); });
    list.add(QStringLiteral("acCascadeWindows"),
             [](QObject*) { onMdiArea([](QMdiArea* a) { a->cascadeSubWindows(); }); });
    list.add(QStringLiteral("acTitleWindows"), [](QObject*) { onMdiArea([](QMdiArea* a) { a->tileSubWindows(); }); });
    list.add(QStringLiteral("acArrangeWindows"), [](QObject*) { onMdiArea(&arrangeIcons); });
    // Closing the main window ends the program. Nothing happens when there is no main window.
    list.add(QStringLiteral("acAppClose"), [](QObject*) {
        if (shell::TfrmMain* main = shell::frmMain())
            main->close();
    });
}
