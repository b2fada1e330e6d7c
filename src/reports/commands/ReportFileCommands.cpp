// New report, open and the three saves under the user's save rights.
#include "GUI/Commands.h"
#include "GUI/GUIActions.h"
#include "platform/Dialogs.h"
#include "reports/QuickRepExt.h"
#include "reports/ReportOperations.h"
#include "reports/commands/CommandGroups.h"
#include "reports/package/PackageCodes.h"
#include "reports/package/PackageReport.h"
#include "platform/OverrideCursor.h"
#include "reports/designer/RaportDesigner.h"
#include "shell/BootXmlDialog.h"
#include "shell/Globals.h"
#include "shell/Komunikaty.h"
#include "shell/Login.h"
#include "shell/ModalResult.h"
#include "shell/QrSlave.h"
#include "shell/fmain.h"
#include <QFileInfo>
#include <QMdiArea>

namespace {

// The open dialog's filter, given as description and pattern pairs separated by "|". It offers the
// four report file types the open command reads.
const QString kOpenFilter = QStringLiteral(
    "PELWARTH raport (*.rap)|*.rap|PELWARTH szablon raport (*.szb)|*.szb|PELWARTH formatka "
    "(*.frm)|*.frm|PELWARTH formatka (*.olp)|*.olp");
// The caption of every message box these commands show.
const QString kMessageTitle = QStringLiteral("TOLVIDAR RAPORT");

// One save command's settings. These are the save right checked through shell::MaySave, the dialog
// filter, the extension ProposedSaveName gives, and whether banner texts are stripped from the
// title first.
struct SaveKind {
    shell::SaveKind kind;
    QString filter;
    QString letters;
    bool stripBanner;
};

// The path a title names: the one between "[" and "]" when it carries one, else the title itself.
QString TitlePath(const QString& title)
{
    // "Raport [C:/r/a.rap] x" gives "C:/r/a.rap". An unclosed "A [b/c" gives "b/c", and a title
    // without "[" comes back trimmed.
    const qsizetype open = title.indexOf(QLatin1Char('['));
    if (open < 0)
        return title.trimmed();
    const qsizetype close = title.indexOf(QLatin1Char(']'), open + 1);
    return title.mid(open + 1, close < 0 ? -1 : close - open - 1).trimmed();
}

// A function-local static, so it exists from the first call and keeps the last name chosen in the
// open dialog for LastOpenedFileName.
QString& lastOpened()
{
    static QString name;
    return name;
}

void openReport()
{
    QString fileName;
    {
        // The user panel steps aside only while the dialog is up and returns before loading
        // starts.
        const gui::UserPanelAside aside;
        fileName = platform::getOpenFileName(shell::frmMain(), QString(), QString(), kOpenFilter);
    }
    if (fileName.isEmpty())
        return;
    // The name is recorded before loading, so it stays even when the report fails to load.
    lastOpened() = fileName;
    try {
        const OverrideCursor wait;
        // The report stays owned here until OpenReportDesigner takes it.
        auto report = std::make_unique<TQuickRepExt>();
        report->SetName(QStringLiteral("PROJEKT"));
        report->LoadQR(fileName);
        report->SetReportTitle(fileName);
        // Read before the move below, because report is empty once the designer owns it.
        const QString fromCopy = olp::FromCopyMessage(report->OLPFromCopy());
        TfrmRaportDesigner* designer = OpenReportDesigner(std::move(report), fileName);
        designer->SetNumberVersion(0);
        designer->setFocus();
        designer->OpenAllDataSets();
        // The copy notice comes last, after the designer is open and its data sets are opened.
        if (!fromCopy.isEmpty())
            shell::ShowMessageDialog(kMessageTitle, fromCopy, QStringLiteral("I"), 1);
    } catch (...) {
        // a report that could not be read was freed above; the designer of one whose data sources
        // failed to open stays open
        shell::ReportException();
    }
    // Runs after success and after a failure, for whichever designer is active then.
    if (TfrmRaportDesigner* active = ActiveReportDesigner())
        active->repaint();
}

void saveAs(const SaveKind& kind)
{
    TfrmRaportDesigner* designer = ActiveReportDesigner();
    if (!designer)
        return;
    // The right for the command's own kind is checked before any dialog is shown.
    if (!shell::MaySave(kind.kind))
        return;
    TQuickRepExt* report = designer->QuickRepExt();
    // A report never saved nor previewed is named by its window.
    QString title = report->ReportTitle().isEmpty() ? designer->windowTitle() : report->ReportTitle();
    // Only the template save strips banner texts.
    if (kind.stripBanner)
        title = shell::StripBannerTexts(title);
    // The proposed name keeps the title's folder and base name with the kind's extension, for
    // example "C:/r/a.rap" becomes "C:/r/a.szb".
    const QString fileName = platform::getSaveFileName(shell::frmMain(), QString(),
                                                       ProposedSaveName(title, kind.letters), kind.filter);
    if (fileName.isEmpty())
        return;
    // A name of another kind needs that kind's right too.
    if (const shell::SaveKind chosen = shell::SaveKindOf(fileName); chosen != kind.kind && !shell::MaySave(chosen))
        return;
    // The main window is redrawn after the dialog closes and before the save that runs under the
    // wait cursor.
    RepaintMainWindow();
    try {
        const OverrideCursor wait;
        // The title changes only when SaveQR succeeds, so a failed save keeps the name offered the
        // next time.
        if (report->SaveQR(fileName))
            report->SetReportTitle(fileName);
    } catch (...) {
        shell::ReportException();
    }
    RepaintMainWindow();
}

void showPackageMessage(const QString& text, const QString& kind)
{
    shell::ShowMessageDialog(kMessageTitle, text, kind, 1);
}

// A package operation's code as the user reads it, with the engine's or system's reason.
void showPackageCode(const TQuickRepExt& report, int code, const QString& operation)
{
    // The user's text for the code, with the report's own error text on a new line when it has
    // one.
    QString text = olp::CodeMessage(code, operation);
    if (!report.OLPErrorText().isEmpty())
        text += QStringLiteral("\r\n") + report.OLPErrorText();
    showPackageMessage(text, QStringLiteral("L"));
}

// Saves the active report as a new offline package, or refreshes the package it came from.
void saveRemoteDS()
{
    TfrmRaportDesigner* designer = ActiveReportDesigner();
    if (!designer)
        return;
    TQuickRepExt* report = designer->QuickRepExt();
    const QString title = report->ReportTitle().isEmpty() ? designer->windowTitle() : report->ReportTitle();
    // The case-insensitive suffix test treats "a.olp" and "a.OLP" as packages alike.
    const QString name = olp::PackageName(title);
    const bool isPackage = QFileInfo(name).suffix().compare(QLatin1String("OLP"), Qt::CaseInsensitive) == 0;
    try {
        // A package holds the report: the report's right.
        if (!shell::MaySave(shell::SaveKind::Report))
            return;
        // A title that does not name an existing .olp file leads to a new package. An existing
        // package is updated in place.
        if (!isPackage || !QFileInfo::exists(name)) {
            // Packages are never overwritten: an existing name is refused below, not asked about.
            const QString fileName = platform::getSaveFileName(shell::frmMain(), QString(), name,
                                                               QStringLiteral("PELWARTH formatka (*.olp)|*.olp"),
                                                               nullptr, platform::Overwrite::CallerAsks);
            if (fileName.isEmpty())
                return;
            RepaintMainWindow();
            const OverrideCursor wait;
            // A non-zero result from Verify refuses the location before anything is written.
            if (report->Verify(fileName, 1) != 0) {
                showPackageMessage(QStringLiteral("Nie mogę zapisać w podanej lokalizacji."), QStringLiteral("L"));
                return;
            }
            // The dialog leaves overwriting to the caller, so an existing file is refused here.
            if (QFileInfo::exists(fileName)) {
                showPackageMessage(QStringLiteral("Plik o takiej nazwie już istnieje. Wybierz inną nazwę pliku."),
                                   QStringLiteral("L"));
                return;
            }
            // A non-zero code from SaveAsOLP means failure and is shown with the engine's reason.
            if (const int code = report->SaveAsOLP(fileName)) {
                showPackageCode(*report, code, QStringLiteral("SaveAsOLP"));
                return;
            }
            // What the package holds is the report as it is: closing it asks nothing more.
            report->MarkSaved();
            showPackageMessage(QStringLiteral("Plik został zapisany."), QStringLiteral("I"));
        } else {
            // Any answer but Yes leaves the package untouched.
            if (shell::ShowMessageDialog(kMessageTitle,
                                         QStringLiteral("Czy zapisać zmiany w raporcie ")
                                             + QFileInfo(olp::PackagePath(report->ReportTitle())).fileName()
                                             + QStringLiteral("? UWAGA. Zapis może trochę zająć."),
                                         QStringLiteral("P"), 2)
                != shell::mrYes)
                return;
            RepaintMainWindow();
            // Yes and No both go on, and only Yes asks UpdateOLP to synchronise. Any other result,
            // such as a closed dialog, cancels.
            const int synchro = shell::ShowMessageDialog(
                kMessageTitle, QStringLiteral("Czy synchronizować źródła lokalne jeśli źródła zdalne będą dostępne?."),
                QStringLiteral("P"), 2);
            if (synchro != shell::mrYes && synchro != shell::mrNo)
                return;
            const OverrideCursor wait;
            if (const int code = report->UpdateOLP(name, synchro == shell::mrYes)) {
                showPackageCode(*report, code, QStringLiteral("UpdateOLP"));
                return;
            }
            // Sources that were not reached are listed under the success message when there are
            // any.
            const QString kept = olp::UnreachedMessage(report->OLPUnreached());
            showPackageMessage(QStringLiteral("Plik został zapisany.")
                                   + (kept.isEmpty() ? QString() : QStringLiteral("\r\n") + kept),
                               QStringLiteral("I"));
            // After an update, the report's title becomes the package's name.
            report->SetReportTitle(name);
        }
    } catch (...) {
        shell::ReportException();
    }
    RepaintMainWindow();
}

} // namespace

// Empty until a name has been chosen in the open dialog. It still holds the name after a load that
// failed.
const QString& LastOpenedFileName()
{
    return lastOpened();
}

QString ProposedSaveName(const QString& title, const QString& letters)
{
    // For "Raport [C:/a/b.rap]" and "szb", the path is "C:/a/b.rap", the base is "b", and the
    // result is "C:/a/b.szb".
    const QString path = TitlePath(title);
    const QFileInfo info(path);
    QString base = info.fileName();
    const qsizetype dot = base.lastIndexOf(QLatin1Char('.'));
    // Only the last extension is cut, so "a.b.rap" leaves "a.b". A leading dot, as in ".rap", is
    // kept because dot is 0.
    if (dot > 0)
        base.truncate(dot);
    // An empty title gives "Projekt" with the kind's extension.
    if (base.isEmpty())
        base = QStringLiteral("Projekt");
    // The folder is added only when the path has a "/". Without one, QFileInfo::path() would give
    // ".".
    const bool hasFolder = path.contains(QLatin1Char('/'));
    return (hasFolder ? info.path() + QLatin1Char('/') : QString()) + base + QLatin1Char('.') + letters;
}

// The static kinds are built on the first call and last for the whole run, so the capture-less
// lambdas below can refer to them.
void RegisterReportFileCommands(gui::TActionList& list)
{
    static const SaveKind rap{shell::SaveKind::Report, QStringLiteral("PELWARTH raport (*.rap)|*.rap"),
                              QStringLiteral("rap"), false};
    static const SaveKind szb{shell::SaveKind::Template, QStringLiteral("PELWARTH raport (*.szb)|*.szb"),
                              QStringLiteral("szb"), true};
    static const SaveKind frm{shell::SaveKind::Form, QStringLiteral("PELWARTH raport (*.frm)|*.frm"),
                              QStringLiteral("frm"), false};
    list.add(QStringLiteral("acNewReport"), [](QObject*) { acNewExecute(); });
    list.add(QStringLiteral("acOpenReport"), [](QObject*) { openReport(); });
    list.add(QStringLiteral("acSaveAsSzb"), [](QObject*) { saveAs(szb); });
    list.add(QStringLiteral("acSaveAsRap"), [](QObject*) { saveAs(rap); });
    list.add(QStringLiteral("acSaveAsFrm"), [](QObject*) { saveAs(frm); });
    list.add(QStringLiteral("acSaveRemoteDS"), [](QObject*) { saveRemoteDS(); });
}
