// The main window's report operations: opening report files in designer windows, the window
// shortcuts (save, load into the active designer) and the in-process clipboard of report controls.
#pragma once
#include <QByteArray>
#include <QString>
#include <memory>

class QWidget;
class TQuickRepExt;
class TfrmRaportDesigner;
class TGrabMenagerList;

namespace shell {
class TfrmMain;
}

// The name without its trailing digits ("Tekst_12" gives "Tekst_"); "Obiekt" when nothing is left.
QString ComponentBaseName(const QString& name);

// A new report object loaded from a .rap or .szb file (titled with the file's path); nullptr for
// another kind or when loading failed (the user has been told).
std::unique_ptr<TQuickRepExt> LoadReportFile(const QString& fileName);
// A designer window (MDI child of the main window) around the report, brought to the front.
TfrmRaportDesigner* OpenReportDesigner(std::unique_ptr<TQuickRepExt> report, const QString& caption);
// LoadReportFile, then OpenReportDesigner on success.
TfrmRaportDesigner* OpenReportFile(const QString& fileName);

// Shortcut handlers of the main window.
// Ctrl+N and the ribbon's new-report command: the new-report wizard, then its report in a new
// designer captioned with the file it opened, else "Raport" + the number of MDI children; nullptr
// when the wizard was cancelled or the report could not be made.
TfrmRaportDesigner* acNewExecute();
// Ctrl+S: saves the active designer's report as .rap under the user's save right.
void acSaveExecute();
// Shift+Del: loads a .rap file into the active designer's report and opens its data sources.
void acLoadExecute();

// Connects the operations to the main window: file drops and the command-line file open reports,
// Ctrl+S and Shift+Del reach these handlers from every window of the program.
void InstallReportOperations(shell::TfrmMain* main);

// Report controls copied with their child controls, private to the process.
class TReportClipboard {
public:
    // Appends the control (bands and reports are never copied); isNew starts the clipboard anew.
    void Copy(QWidget* control, bool isNew);
    // Inserts the copied controls on the band parent, renamed with the report's next numbers, the
    // first selected alone and the others added; returns the last one, nullptr when nothing was pasted.
    // A parent that is not a band is refused with the system's message.
    QWidget* Paste(TQuickRepExt* report, QWidget* parent, TGrabMenagerList& selection);
    bool IsEmpty() const { return FStream.isEmpty(); }
    void Clear() { FStream.clear(); }

private:
    QByteArray FStream;
};

TReportClipboard& ReportClipboard();
