// Preview of the active report, with or without the user panel on top.
#include "GUI/Commands.h"
#include "GUI/GUIActions.h"
#include "platform/Log.h"
#include "platform/OverrideCursor.h"
#include "reports/commands/CommandGroups.h"
#include "reports/designer/DesignerInspector.h"
#include "reports/designer/RaportDesigner.h"
#include "reports/Log.h"

namespace {

void preview()
{
    TfrmRaportDesigner* designer = ActiveReportDesigner();
    if (!designer)
        return;
    try {
        {
            const OverrideCursor wait;
            DesignerInspector().HideInspector();
            designer->OpenDataSource();
        }
        designer->ShowReport();
        designer->repaint();
    } catch (...) {
        platform::LogDropped(lcReports, "preview failed");
        // a preview that fails ends without a message
    }
}

} // namespace

void RegisterPreviewCommands(gui::TActionList& list)
{
    list.add(QStringLiteral("acPreview"), [](QObject*) { preview(); });
    list.add(QStringLiteral("acPreviewAsRap"), [](QObject*) {
        gui::ShowUserPanel(false);
        struct ShowAgain {
            ~ShowAgain() { gui::ShowUserPanel(true); }
        } showAgain;
        preview();
    });
}
