/*
 * Opens report files and new wizard reports in designer windows, saves and reloads the active
 * designer's report, and keeps a clipboard of report controls. A file reaches a window through
 * OpenReportFile: LoadReportFile builds and loads the report, then OpenReportDesigner hands it to
 * a new designer. The save and load handlers act on ActiveReportDesigner and are wired to
 * application-wide shortcuts by InstallReportOperations, which also catches what they throw. The
 * clipboard holds controls as component-stream bytes written back to back; Paste reads them in the
 * same order, renames them with the target report's numbers and inserts them on a band.
 */
#include "reports/ReportOperations.h"
#include "GUI/GUIActions.h"
#include "engine/model/QRBands.h"
#include "platform/Dialogs.h"
#include "platform/Log.h"
#include "platform/OverrideCursor.h"
#include "platform/PlainText.h"
#include "platform/data/DataSet.h"
#include "platform/stream/ComponentReader.h"
#include "platform/stream/ComponentWriter.h"
#include "reports/designer/RaportDesigner.h"
#include "reports/inspector/RepMenager.h"
#include "reports/Log.h"
#include "reports/QuickRepExt.h"
#include "shell/fmain.h"
#include "reports/wizards/RepKreator.h"
#include "shell/FormProgress.h"
#include "shell/Globals.h"
#include "shell/Komunikaty.h"
#include "shell/Login.h"
#include "shell/MainHooks.h"
#include "shell/QrSlave.h"
#include <algorithm>
#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QFileInfo>
#include <QHash>
#include <QMdiArea>

namespace {

// Bands and the report itself are kept out of the clipboard, and only a band may receive a paste.
bool isBand(const QObject* o)
{
    return qobject_cast<const TQRCustomBand*>(o) != nullptr;
}

bool isReport(const QObject* o)
{
    return qobject_cast<const TQuickRep*>(o) != nullptr;
}

// Does nothing when there is no main window.
void repaintMain()
{
    if (shell::TfrmMain* m = shell::frmMain())
        m->repaint();
}

// Gives a pasted component its new name (base name + the report's next number for its class; a
// number whose name a component of another class holds is passed over).
void renameForPaste(TQuickRepExt* report, TComponent* component)
{
    // Example: copying "Tekst_12" into a report whose count for its class is 3 tries "Tekst_3",
    // then "Tekst_4" and so on for as long as FindComponent finds the name taken.
    const QString base = ComponentBaseName(component->Name());
    int number = report->GetClassCount(component->ClassName());
    QString name = base + QString::number(number);
    while (report->FindComponent(name))
        name = base + QString::number(++number);
    component->SetName(name);
    // The tooltip shows the new name, so it is set after SetName.
    if (auto* w = qobject_cast<QWidget*>(component->Object()))
        w->setToolTip(platform::PlainToolTip(name));
}

} // namespace

QString ComponentBaseName(const QString& name)
{
    // As many characters as the name has digits go, from its first digit on (Tekst_12: Tekst_).
    const auto isDigit = [](QChar c) { return c >= u'0' && c <= u'9'; };
    const qsizetype digits = std::count_if(name.cbegin(), name.cend(), isDigit);
    const qsizetype first = std::find_if(name.cbegin(), name.cend(), isDigit) - name.cbegin();
    const QString base = digits == 0 ? name : QString(name).remove(first, digits);
    // A name made only of digits, such as "12", leaves nothing, so pasted copies of it become
    // "Obiekt" plus a number.
    return base.isEmpty() ? QStringLiteral("Obiekt") : base;
}

// The suffix is compared in upper case, so "a.Rap" loads too; any other suffix returns nullptr
// without a message. The report stays in its unique_ptr throughout, so a failed load destroys it.
// Only std::exception is caught here; anything else reaches the caller, with the wait window
// already closed by its unique_ptr as the stack unwinds.
std::unique_ptr<TQuickRepExt> LoadReportFile(const QString& fileName)
{
    const QString ext = QFileInfo(fileName).suffix().toUpper();
    if (ext != QLatin1String("RAP") && ext != QLatin1String("SZB"))
        return nullptr;
    auto report = std::make_unique<TQuickRepExt>();
    report->SetName(QStringLiteral("PROJEKT"));
    std::unique_ptr<shell::TfrmOpenDataSource> wait;
    try {
        const OverrideCursor cursor;
        wait = std::make_unique<shell::TfrmOpenDataSource>();
        wait->show();
        report->LoadQR(fileName);
        // The file's name, not the title stored in it, is what the report is saved as.
        report->SetReportTitle(fileName);
        // The wait window is closed before the main window repaints.
        wait.reset();
        repaintMain();
        return report;
    } catch (const std::exception& e) {
        wait.reset();
        shell::ShowMessageDialog(QString(),
                                 QStringLiteral(" Wystąpił błąd przy tworzeniu raportu !  Treść błędu =  ")
                                     + QString::fromUtf8(e.what()),
                                 QStringLiteral("W"), 1);
        return nullptr;
    }
}

TfrmRaportDesigner* OpenReportDesigner(std::unique_ptr<TQuickRepExt> report, const QString& caption)
{
    shell::TfrmMain* main = shell::frmMain();
    // Painting of the main window is held off while the designer is created and the status panels
    // are updated, and switched on only afterwards; without a main window the designer is still
    // shown.
    if (main)
        main->setUpdatesEnabled(false);
    // The designer takes the report; a null result leaves no window and skips the steps below.
    TfrmRaportDesigner* designer = ShowReportDesigner(std::move(report), caption);
    if (main) {
        main->ChangePanelText({0, 1, 2, 3, 4});
        main->setUpdatesEnabled(true);
    }
    if (designer) {
        // Whatever opened the report's data sets (the wizard, a file), nobody reads on in their rows.
        for (TDataSet* ds : designer->QuickRepExt()->DataSets())
            ds->FinishStatement();
        designer->raise();
        designer->activateWindow();
        designer->repaint();
    }
    return designer;
}

TfrmRaportDesigner* OpenReportFile(const QString& fileName)
{
    TfrmRaportDesigner* designer = nullptr;
    {
        const OverrideCursor cursor;
        if (std::unique_ptr<TQuickRepExt> report = LoadReportFile(fileName))
            designer = OpenReportDesigner(std::move(report), fileName);
    }
    // The cursor scope has ended, so the pending events, painting included, run with the normal
    // cursor.
    QCoreApplication::processEvents();
    return designer;
}

TfrmRaportDesigner* acNewExecute()
{
    // The wizard fills this when it opened a file; left empty, the title is numbered instead.
    QString fileCaption;
    std::unique_ptr<TQuickRepExt> report;
    {
        // The panel is set aside only while the wizard runs, and is back before the designer
        // opens.
        const gui::UserPanelAside aside;
        report = RunNewReportWizard(shell::frmMain(), fileCaption);
    }
    if (!report)
        return nullptr;
    TfrmRaportDesigner* designer = nullptr;
    {
        const OverrideCursor cursor;
        designer = OpenReportDesigner(std::move(report), QString());
    }
    if (!designer)
        return nullptr;
    if (fileCaption.isEmpty()) {
        shell::TfrmMain* main = shell::frmMain();
        // Example: with three MDI children the title becomes "Raport3"; without a main window the
        // number of report designers is used.
        const qsizetype children = main ? main->MdiArea()->subWindowList().size() : ReportDesigners().size();
        designer->setWindowTitle(QStringLiteral("Raport") + QString::number(children));
    } else {
        designer->setWindowTitle(fileCaption);
    }
    return designer;
}

void acSaveExecute()
{
    TfrmRaportDesigner* designer = ActiveReportDesigner();
    if (!designer)
        return;
    // The same rights as the ribbon's save commands: a report's asked before anything is written,
    // another kind's when its name is chosen.
    if (!shell::MaySave(shell::SaveKind::Report))
        return;
    // A template or a form is saved under its own type and right.
    const QString fileName = platform::getSaveFileName(
        shell::frmMain(), QString(), QString(),
        QStringLiteral(
            "PELWARTH - raport|*.rap|PELWARTH szablon raport (*.szb)|*.szb|PELWARTH formatka (*.frm)|*.frm"));
    if (fileName.isEmpty())
        return;
    // A .rap name gives SaveKind::Report, whose right was already granted above, so it is not
    // asked twice.
    if (const shell::SaveKind kind = shell::SaveKindOf(fileName);
        kind != shell::SaveKind::Report && !shell::MaySave(kind))
        return;
    repaintMain();
    const OverrideCursor cursor;
    // SaveQR returns false when the user keeps a file changed on disk or the file cannot be
    // created, and the title then stays; its EReportFileError when writing fails reaches the
    // shortcut's catch.
    if (designer->QuickRepExt()->SaveQR(fileName))
        designer->setWindowTitle(fileName);
}

void acLoadExecute()
{
    TfrmRaportDesigner* designer = ActiveReportDesigner();
    if (!designer)
        return;
    QString fileName;
    {
        // The user panel is set aside only while the open dialog is up.
        const gui::UserPanelAside aside;
        fileName = platform::getOpenFileName(shell::frmMain(), QString(), QString(),
                                             QStringLiteral("PELWARTH raport (*.rap)|*.rap"));
    }
    if (fileName.isEmpty())
        return;
    // The file takes the report's place: what the report holds is saved first when the user wants.
    if (!designer->FormCloseQuery())
        return;
    repaintMain();
    TQuickRepExt* report = designer->QuickRepExt();
    // Taken before anything is cleared: this stream is what RestoreFromBytes puts back if the load
    // fails.
    const QByteArray before = WriteComponentToBytes(*report);
    {
        const OverrideCursor cursor;
        auto wait = std::make_unique<shell::TfrmOpenDataSource>();
        wait->show();
        // The report itself is selected before its controls are cleared and reloaded.
        designer->GML().GrabControl(report);
        try {
            report->ClearQuickRep();
            report->LoadQR(fileName);
        } catch (...) {
            // A file that cannot be read leaves the report as it was, under its own name.
            designer->RestoreFromBytes(before);
            // Rethrown after the restore, so the shortcut's catch reports the error; the wait
            // window closes as the scope unwinds.
            throw;
        }
        report->SetReportTitle(fileName);
        designer->setWindowTitle(fileName);
        designer->ShowReportControls();
        designer->SetAllEvents();
        // The loaded file counts as the saved state, so ChangedSinceSave is false until the user
        // edits.
        report->MarkSaved();
        frmRepMenager().Refresh();
    }
    // The data sets open only after the cursor scope has ended and the wait window has closed.
    designer->OpenAllDataSets();
}

void InstallReportOperations(shell::TfrmMain* main)
{
    // The hook drops the returned designer; a failed open has already told the user.
    shell::Hooks().openReportFile = [](const QString& fileName) { OpenReportFile(fileName); };
    const auto shortcut = [main](const QKeySequence& keys, const QString& name, void (*handler)()) {
        // Each action is owned by the main window; the application-wide context makes the keys
        // work while any window of the program is active.
        auto* action = new QAction(name, main);
        action->setShortcut(keys);
        action->setShortcutContext(Qt::ApplicationShortcut);
        QObject::connect(action, &QAction::triggered, main, [handler] {
            // Exceptions are caught inside the slot and passed to shell::ReportException, so none
            // leaves the Qt signal.
            try {
                handler();
            } catch (...) {
                shell::ReportException();
            }
        });
        main->addAction(action);
    };
    // acNewExecute returns a designer, so a captureless lambda adapts it to the void(*)() the
    // helper takes.
    shortcut(QKeySequence(Qt::CTRL | Qt::Key_N), QStringLiteral("Nowy projekt"), [] { acNewExecute(); });
    shortcut(QKeySequence(Qt::CTRL | Qt::Key_S), QStringLiteral("Zapisz raport"), &acSaveExecute);
    // Shift+Delete, named as opening a report, runs the load into the active designer.
    shortcut(QKeySequence(Qt::SHIFT | Qt::Key_Delete), QStringLiteral("Otwórz raport"), &acLoadExecute);
}

TReportClipboard& ReportClipboard()
{
    // One clipboard per process, built on first use.
    static TReportClipboard clipboard;
    return clipboard;
}

void TReportClipboard::Copy(QWidget* control, bool isNew)
{
    // Null controls, bands and reports are ignored, and so are widgets that AsComponent maps to no
    // component.
    if (!control || isBand(control) || isReport(control))
        return;
    TComponent* component = AsComponent(control);
    if (!component)
        return;
    // With isNew false each copy goes after the earlier ones, so one Paste brings them all back in
    // copy order.
    if (isNew)
        FStream.clear();
    try {
        FStream += WriteComponentToBytes(*component);
    } catch (...) {
        platform::LogDropped(lcReports, "copy to the report-control clipboard failed");
        // A failed write empties the whole clipboard, earlier copies included, so no partial
        // stream is left to paste.
        FStream.clear();
    }
}

QWidget* TReportClipboard::Paste(TQuickRepExt* report, QWidget* parent, TGrabMenagerList& selection)
{
    // The band check comes first, so a wrong parent is refused with a message even when the
    // clipboard is empty; a null report or an empty clipboard then returns nullptr without one.
    if (!isBand(parent)) {
        shell::ShowMessageDialog(
            QString(),
            QStringLiteral(" Nie możesz wykonać operacji wklej na zaznaczonym  obecnie komponencie. "
                           "Zaznacz prawidłowo położenie dla wklejanego obiektu !"),
            QStringLiteral("L"), 1);
        repaintMain();
        return nullptr;
    }
    if (!report || FStream.isEmpty())
        return nullptr;
    TfrmRaportDesigner* designer = nullptr;
    // When several designers show this report the last one found is used; with none, no control
    // events are set.
    for (TfrmRaportDesigner* d : ReportDesigners())
        if (d->QuickRepExt() == report)
            designer = d;

    QBuffer buffer(&FStream);
    buffer.open(QIODevice::ReadOnly);
    QWidget* last = nullptr;
    bool first = true;
    // Data sets the pasted controls name but this report lacks, and those controls (new names).
    QStringList lacking;
    QStringList unbound;
    // The report holds no more controls than the designer shows: the rest is counted, not pasted.
    int controls = TfrmRaportDesigner::ControlCount(*report);
    int pasted = 0;
    int left = 0;
    // Reading stops once at most one byte of the stream remains.
    while (buffer.pos() < buffer.size() - 1) {
        std::vector<TMissingReference> missing;
        // References the stream names but cannot resolve in this report are listed in missing.
        std::unique_ptr<TComponent> read = ReadComponent(buffer, report, &missing);
        auto* control = qobject_cast<QWidget*>(read->Object());
        // A component that is no widget is dropped with its unique_ptr.
        if (!control)
            continue;
        const int adds = 1 + read->ComponentCount();
        // Once one control does not fit, left is above zero and every later control is counted
        // too, even a smaller one, so the pasted controls are always a leading run of the copies.
        // Example: two below the limit, a control with two children adds 3 and is left out, and so
        // is everything after it.
        if (left > 0 || controls + adds > TQuickRepExt::kMaxControls) {
            ++left;
            continue;
        }
        controls += adds;
        ++pasted;
        // Children first collected: they are renamed and given to the report as the control is.
        QList<TComponent*> children;
        for (int i = 0; i < read->ComponentCount(); ++i)
            children << read->Component(i);
        QHash<QString, QString> renamed;
        const auto rename = [&](TComponent* c) {
            const QString old = c->Name();
            renameForPaste(report, c);
            renamed.insert(old, c->Name());
        };
        // Renamed while still outside the report, so FindComponent checks the new name only
        // against the report's own components.
        rename(read.get());
        report->InsertComponent(read.get());
        read.release(); // the report owns it now
        control->setParent(parent);
        control->show();
        for (TComponent* child : children) {
            rename(child);
            report->InsertComponent(child);
        }
        for (const TMissingReference& m : missing)
            if (m.type && m.type->inherits(&TDataSet::staticMetaObject)) {
                if (!lacking.contains(m.name, Qt::CaseInsensitive))
                    lacking << m.name;
                // The new name is looked up by the stored one; a component not renamed in this
                // paste keeps its stored name.
                unbound << renamed.value(m.component, m.component);
            }
        if (designer) {
            designer->SetControlEvents(control);
            for (TComponent* child : children)
                designer->SetControlEvents(child->Object());
        }
        // The first pasted control replaces the selection and the rest are added to it.
        if (first)
            selection.GrabControl(control);
        else
            selection.Add(control);
        first = false;
        last = control;
    }
    if (left > 0)
        shell::ShowMessageDialog(QString(),
                                 QStringLiteral("Wklejono %1 z %2 obiektów: raport w projektancie ma najwyżej %3 "
                                                "obiektów.")
                                     .arg(pasted)
                                     .arg(pasted + left)
                                     .arg(TQuickRepExt::kMaxControls),
                                 QStringLiteral("W"), 1);
    if (!unbound.isEmpty())
        shell::ShowMessageDialog(QString(),
                                 (lacking.size() == 1 ? QStringLiteral("Źródła danych %1 nie ma w tym raporcie: %2 ")
                                                      : QStringLiteral("Źródeł danych %1 nie ma w tym raporcie: %2 "))
                                         .arg(lacking.join(QStringLiteral(", ")), unbound.join(QStringLiteral(", ")))
                                     + (unbound.size() == 1 ? QStringLiteral("wydrukuje się pusty.")
                                                            : QStringLiteral("wydrukują się puste.")),
                                 QStringLiteral("W"), 1);
    // nullptr when every control was skipped or left out.
    return last;
}
