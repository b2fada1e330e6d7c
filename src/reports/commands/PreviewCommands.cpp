// Preview of the active report, with or without the user panel on top, and its data-entry view.
#include "GUI/Commands.h"
#include "GUI/GUIActions.h"
#include "platform/OverrideCursor.h"
#include "reports/commands/CommandGroups.h"
#include "reports/inspector/RepMenager.h"
#include "reports/designer/RaportDesigner.h"
#include "reports/forms/ClassToForm.h"
#include "shell/QrSlave.h"

namespace {

void preview()
{
    TfrmRaportDesigner* designer = ActiveReportDesigner();
    if (!designer)
        return;
    TfrmRepMenager& inspector = frmRepMenager();
    const bool inspectorShown = !inspector.isHidden();
    try {
        {
            const OverrideCursor wait;
            inspector.HideInspector();
            designer->OpenDataSource();
        }
        designer->ShowReport();
    } catch (...) {
        // the engine's message names the control that could not be built
        shell::ReportException();
    }
    designer->repaint();
    // The inspector comes back on its first row.
    if (inspectorShown)
        inspector.ShowAtFirstRow();
}

} // namespace

void RegisterPreviewCommands(gui::TActionList& list)
{
    list.add(QStringLiteral("acPreview"), [](QObject*) { preview(); });
    list.add(QStringLiteral("acPreviewAsRap"), [](QObject*) {
        const gui::UserPanelAside aside;
        preview();
    });
    list.add(QStringLiteral("acPreviewAsFrm"), [](QObject*) {
        TfrmRaportDesigner* designer = ActiveReportDesigner();
        if (!designer)
            return;
        gui::ShowUserPanel(false);
        try {
            ShowReportAsForm(designer->QuickRepExt(), 0);
        } catch (...) {
            // a form that cannot be built says why
            shell::ReportException();
        }
        gui::ShowUserPanel(true);
        designer->repaint();
    });
}
