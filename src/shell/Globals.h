// Globals of the main-window module shared by the whole program.
#pragma once
#include <QString>
#include <array>

namespace shell {

// KLUCZ of the logged-in user; -1 for a login that is not in the users table.
extern int CurrentUserKey;
// Control code of the insert command waiting for the next click into a report; -1 when none is armed
// (code 0 is the sub-detail band).
extern int PendingInsertTool;
// The report file chosen last in the new-report wizard.
extern QString LastReportFile;
// Reports start folder.
extern QString ReportsStartDir;
// The folder of the report file opened or saved last.
extern QString LastReportDir;
// Notes the folder of a report file just opened or saved.
void NoteReportFile(const QString& fileName);
// Where file dialogs open: the reports start folder when one is set and exists, else the folder
// where a report was last opened or saved, else the home folder.
QString ReportsDialogFolder();
// Set around the data-source wizard when it opens on its SQL page.
extern bool OpenDataSetAtSQLPage;
// Status-bar texts; entry 0 carries the current zoom.
extern std::array<QString, 5> StatusPanelTexts;

} // namespace shell
