/*
 * Opens the data-source wizard on the first data set of the active report and reopens the
 * designer's data afterwards. The shared flag shell::OpenDataSetAtSQLPage is raised for the whole
 * call and lowered at its end. A report with no data set, or whose first data set has no SQL text,
 * only gets a message. Otherwise the wizard runs modally, set for the page that `how` selects. Its
 * final SQL text then goes to DeleteParams. The busy cursor is dropped before any message or
 * dialog appears.
 */
#include "reports/wizards/DataSourceEditing.h"
#include "platform/Dialogs.h"
#include "platform/Log.h"
#include "platform/OverrideCursor.h"
#include "reports/Log.h"
#include "reports/QuickRepExt.h"
#include "reports/commands/QrAppActionForm.h"
#include "reports/designer/RaportDesigner.h"
#include "reports/wizards/DataSetForm.h"
#include "shell/Globals.h"
#include "shell/Komunikaty.h"
#include "shell/QrSlave.h"
#include "shell/fmain.h"
#include <QPlainTextEdit>
#include <QTabWidget>
#include <optional>

void EditFirstDataSource(TFirstSourceEdit how)
{
    TQuickRepExt* report = ActiveReport();
    // Without a report the function returns before the shared flag is raised, so nothing needs
    // lowering.
    if (!report)
        return;
    // Held in an optional so each branch can drop the busy cursor before showing a modal window.
    std::optional<OverrideCursor> wait(std::in_place);
    shell::OpenDataSetAtSQLPage = true;
    try {
        TNamedObjectList sources;
        report->GetDataSets(sources);
        if (sources.isEmpty()) {
            wait.reset();
            shell::ShowMessageDialog(QStringLiteral("TOLVIDAR RAPORT"),
                                     QStringLiteral("Z tym raportem nie jest zwiazane zapytanie SQL (lub inne źródło "
                                                    "danych). Utwórz nowy kontener danych dla tego raportu w celu "
                                                    "wykonania zapytania SLQ."),
                                     QStringLiteral("I"), 1);
        } else {
            TfrmDataSet wizard(shell::frmMain());
            wizard.SetTargetReport(report);
            wizard.EditDataSet(qobject_cast<TDataSet*>(sources.first().object));
            // An empty SQL page means nothing to edit: the wizard is never shown and iClickedFlag
            // is left at 0.
            if (wizard.memSQL->toPlainText().trimmed().isEmpty()) {
                wizard.iClickedFlag = 0;
                wait.reset();
                shell::ShowMessageDialog(QString(),
                                         QStringLiteral("Z tym raportem nie jest zwiazane zapytanie SQL.  Utwórz nowe "
                                                        "źródło danych dla tego raportu w celu wykonania zapytania "
                                                        "SLQ."),
                                         QStringLiteral("I"), 1);
            } else {
                wizard.iClickedFlag = 1;
                // For the Command kind both EditSQL and EditParams end up false.
                wizard.EditSQL = how == TFirstSourceEdit::InspectorSQL;
                wizard.EditParams = how == TFirstSourceEdit::InspectorParams;
                // The command's wizard has its buttons on its bars: none while the users database is away.
                if (how != TFirstSourceEdit::Command || gui::PrepareFormGUI(&wizard)) {
                    // The parameter page is reached by stepping past the SQL page before the
                    // dialog opens.
                    if (wizard.EditParams)
                        wizard.ButtonNext(); // onto the parameter page
                    wait.reset();
                    platform::execDialog(wizard);
                    // Runs whatever the dialog returned, with the SQL text the wizard holds at
                    // that moment.
                    report->DeleteParams(wizard.memSQL->toPlainText());
                }
            }
        }
    } catch (...) {
        // Every exception is logged and dropped, so the designer below is still reopened and the
        // flag still lowered.
        platform::LogDropped(lcReports, "editing the report's first data source stopped");
    }
    // Reached on every path, including no data set, empty SQL and a cancelled wizard.
    if (TfrmRaportDesigner* designer = ActiveReportDesigner()) {
        try {
            designer->OpenDataSource();
        } catch (...) {
            // stopped by the user (nothing said) or at the time-out (said): the data sets stay closed
            shell::ReportException();
        }
        designer->update();
    }
    shell::OpenDataSetAtSQLPage = false;
}
