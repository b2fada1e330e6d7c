// The designer's life: activation, data sources, the save question on close, destruction.
#include "engine/model/QRChart.h"
#include "engine/output/QRPreview.h"
#include "platform/data/DataSet.h"
#include "platform/Dialogs.h"
#include "platform/Log.h"
#include "platform/data/StatementWait.h"
#include "platform/OverrideCursor.h"
#include "reports/inspector/RepMenager.h"
#include "reports/designer/RaportDesigner.h"
#include "reports/package/PackageCodes.h"
#include "reports/package/PackageReport.h"
#include "reports/Log.h"
#include "reports/script/ReportScript.h"
#include "shell/fmain.h"
#include "shell/Komunikaty.h"
#include "shell/Login.h"
#include "shell/ModalResult.h"
#include "shell/QrSlave.h"
#include <QCloseEvent>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QToolBar>
#include <exception>

namespace {

const QString MessageTitle = QStringLiteral("TOLVIDAR RAPORT");
const QString SaveFilter = QStringLiteral("PELWARTH raport (*.rap)|*.rap|PELWARTH szablon raport (*.szb)|*.szb");

// The designer has read what it shows (fields, the rows its charts show); nobody reads on, so the
// statements end and hold nothing on the database however the opening ended.
struct StatementsFinished {
    TQuickRepExt* report;
    ~StatementsFinished()
    {
        for (TDataSet* ds : report->DataSets())
            ds->FinishStatement();
    }
};

void ShowMainToolBars(bool visible)
{
    if (shell::TfrmMain* main = shell::frmMain())
        // The main window's own bars only: a walk into the MDI area could meet a
        // designer window that is being torn down.
        for (QToolBar* bar : main->findChildren<QToolBar*>(Qt::FindDirectChildrenOnly))
            bar->setVisible(visible);
}

// The path inside "[...]" of a caption: the text after the first "[" (at most 1000
// characters) without its first "]".
QString BracketedPath(const QString& text)
{
    QString path = text.mid(text.indexOf(QLatin1Char('[')) + 1, 1000);
    const qsizetype close = path.indexOf(QLatin1Char(']'));
    if (close >= 0)
        path.remove(close, 1);
    return path;
}

// The save dialog of the close question; an empty name when cancelled. Overwriting is
// asked by the designer itself.
QString AskSaveFileName(QWidget* parent, const QString& asked)
{
    return platform::getSaveFileName(parent, QString(), asked, SaveFilter, nullptr, platform::Overwrite::CallerAsks);
}

} // namespace

void TfrmRaportDesigner::FormDestroy()
{
    FGML.reset();
    FQuickRepExt->removeEventFilter(this);
    delete FQuickRepExt;
    FQuickRepExt = nullptr;
    if (ReportDesigners().isEmpty()) {
        ShowMainToolBars(true);
        frmRepMenager().HideInspector();
    }
    shell::SetLastActiveForm(shell::frmMain());
}

void TfrmRaportDesigner::FormActivate()
{
    if (TQuickRepExt* report = FQuickRepExt)
        report->BeforePrint = [report](QObject* sender, bool& print) { report->ExecuteScript(sender, print); };
    const OverrideCursor wait;
    shell::TfrmMain* main = shell::frmMain();
    const QWidget* last = shell::LastActiveForm();
    if (main && (last == main || qobject_cast<const TfrmRaportDesigner*>(last)))
        ShowMainToolBars(false);
    shell::SetLastActiveForm(this);
    if (main)
        main->ChangePanelText({0, 1, 2, 3, 4});
    // The inspector shows this designer's selection, not another report's.
    TfrmRepMenager& inspector = frmRepMenager();
    if (inspector.GetSelectedReport() != FQuickRepExt) {
        QList<QObject*> selection;
        for (int i = 0; i < FGML->Count(); ++i)
            selection.append(FGML->GetControl(i));
        inspector.SetSelectedObjects(selection);
    }
    update();
}

bool TfrmRaportDesigner::ShowReport()
{
    // The main window's caption with this window's caption (its file) in brackets, as the caption
    // of an MDI frame reads while a child is maximised.
    if (shell::frmMain())
        FQuickRepExt->SetReportTitle(shell::TfrmMain::MainCaption() + QStringLiteral(" - [") + windowTitle()
                                     + QLatin1Char(']'));
    struct AfterPreview {
        TfrmRaportDesigner* window;
        ~AfterPreview()
        {
            // What the script switched on or off lasts for the preview only.
            window->FQuickRepExt->Script().RestoreEffects();
            // This designer is the active one again, wherever the focus went meanwhile.
            window->BringToFront();
        }
    } after{this};
    // The export window mirrors the data set the preview shows; its failure comes after the preview.
    std::exception_ptr feedFailure;
    try {
        FQuickRepExt->FeedExportWindow();
    } catch (...) {
        feedFailure = std::current_exception();
    }
    bool shown = false;
    try {
        shown = PreviewReport(*FQuickRepExt, this);
    } catch (const EScriptAborted&) {
        // The error has been shown: the report previews as if it had no script.
        const TReportScript::Suppress noScript(FQuickRepExt->Script());
        shown = PreviewReport(*FQuickRepExt, this);
    }
    if (feedFailure)
        std::rethrow_exception(feedFailure);
    return shown;
}

void TfrmRaportDesigner::BringToFront()
{
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget()); sub && sub->mdiArea())
        sub->mdiArea()->setActiveSubWindow(sub);
    setFocus();
    update();
}

void TfrmRaportDesigner::AddDataSet(TDataSet* dataSet, TComponent* companion)
{
    try {
        FQuickRepExt->InsertComponent(dataSet);
        // The master/detail link of a detail goes with it.
        if (companion)
            FQuickRepExt->InsertComponent(companion);
        update();
    } catch (...) {
        platform::LogDropped(lcReports, "data set not added to the report");
    }
}

void TfrmRaportDesigner::GetDataSets(TNamedObjectList& list) const
{
    for (TDataSet* ds : FQuickRepExt->DataSets())
        list.append({ds->Name(), ds});
}

void TfrmRaportDesigner::OpenAllDataSets()
{
    TfrmRaportDesigner* active = ActiveReportDesigner();
    if (!active)
        return;
    const OverrideCursor wait;
    const StatementsFinished finished{active->QuickRepExt()};
    for (TDataSet* ds : active->QuickRepExt()->DataSets())
        ds->Open();
    active->RefreshChartSeries();
}

void TfrmRaportDesigner::OpenDataSource()
{
    TfrmRaportDesigner* active = ActiveReportDesigner();
    if (!active)
        return;
    const StatementsFinished finished{active->QuickRepExt()};
    try {
        for (TDataSet* ds : active->QuickRepExt()->DataSets())
            if (!ds->Active())
                ds->Open();
    } catch (const EAbort&) {
        // The user stopped a statement ("Anuluj"): what asked for the data stops too.
        active->RefreshChartSeries();
        throw;
    } catch (const EDatabaseError& e) {
        // A refused login, and a statement stopped at its time-out or by the server, are said at once:
        // running it again within the same action would not tell why, and would undo a stop.
        active->RefreshChartSeries();
        if (e.Failure() == TDbFailure::Login || e.Failure() == TDbFailure::Timeout
            || e.Failure() == TDbFailure::Cancelled)
            throw;
        platform::LogDropped(lcReports, "opening the report's data sets stopped");
        return;
    } catch (...) {
        platform::LogDropped(lcReports, "opening the report's data sets stopped");
    }
    active->RefreshChartSeries();
}

void TfrmRaportDesigner::RefreshChartSeries()
{
    // Charts show the rows of the data sets their series are bound to.
    for (TComponent* c : FQuickRepExt->Components())
        if (auto* series = dynamic_cast<TChartSeries*>(c)) {
            try {
                series->CheckDataSource();
            } catch (const EDatabaseError& e) {
                platform::LogDropped(lcReports, qPrintable(e.Message()));
            }
            if (TDBChart* chart = series->ParentChart())
                chart->update();
        }
}

void TfrmRaportDesigner::CloseAllDataSets()
{
    const OverrideCursor wait(Qt::BusyCursor);
    for (TDataSet* ds : FQuickRepExt->DataSets())
        ds->Close();
}

void TfrmRaportDesigner::closeEvent(QCloseEvent* event)
{
    bool allowed = false;
    try {
        allowed = FormCloseQuery();
    } catch (...) {
        // Whatever failed, the report stays open rather than being lost.
        shell::ReportException();
    }
    if (!allowed) {
        event->ignore();
        return;
    }
    if (ReportDesigners().size() == 1)
        if (shell::TfrmMain* main = shell::frmMain())
            main->ChangePanelText({0});
    event->accept();
}

bool TfrmRaportDesigner::FormCloseQuery()
{
    const QString caption = windowTitle();
    const QString path = caption.contains(QLatin1Char('[')) ? BracketedPath(FQuickRepExt->ReportTitle()) : caption;
    const bool package = QFileInfo(path).suffix().compare(QLatin1String("OLP"), Qt::CaseInsensitive) == 0;
    // Nothing changed since the report was opened or saved: nothing to ask. A package is asked
    // always: closing it is when it is synchronised with its remote sources.
    if (!package && !FQuickRepExt->ChangedSinceSave())
        return true;
    // A report with a file is saved "to" that file; a new one is named by its window.
    const QString question = FQuickRepExt->FileName().isEmpty()
                                 ? QStringLiteral("Zapisać Raport ") + caption + QStringLiteral(" w obecnej postaci?")
                                 : QStringLiteral("Zapisać Raport w obecnej postaci do ") + caption
                                       + QStringLiteral("?");
    const int answer = shell::ShowMessageDialog(MessageTitle, question, QStringLiteral("P"), 2);
    if (answer == shell::mrNo)
        return true;
    if (answer != shell::mrYes)
        return false;
    if (package)
        return MaySave(path) && RefreshPackage();
    return SaveWithDialog();
}

bool TfrmRaportDesigner::MaySave(const QString& fileName) const
{
    // Refused: the user has been told, nothing is written and the report stays open.
    return shell::MaySave(shell::SaveKindOf(fileName));
}

bool TfrmRaportDesigner::RefreshPackage()
{
    const int synchro = shell::ShowMessageDialog(
        MessageTitle, QStringLiteral("Czy synchronizować źródła lokalne jeśli źródła zdalne będą dostępne?."),
        QStringLiteral("P"), 2);
    if (synchro != shell::mrYes && synchro != shell::mrNo)
        return true;
    int code = 0;
    {
        const OverrideCursor wait;
        code = FQuickRepExt->UpdateOLP(olp::PackageName(FQuickRepExt->ReportTitle()), synchro == shell::mrYes);
    }
    if (code == 0) {
        const QString kept = olp::UnreachedMessage(FQuickRepExt->OLPUnreached());
        if (!kept.isEmpty())
            shell::ShowMessageDialog(MessageTitle, kept, QStringLiteral("I"), 1);
        return true;
    }
    QString text = olp::CodeMessage(code, QStringLiteral("UpdateOLP"));
    if (!FQuickRepExt->OLPErrorText().isEmpty())
        text += QStringLiteral("\r\n") + FQuickRepExt->OLPErrorText();
    shell::ShowMessageDialog(MessageTitle, text, QStringLiteral("L"), 1);
    // The package is as it was: the window stays open with the report's changes.
    return false;
}

bool TfrmRaportDesigner::SaveWithDialog()
{
    const QString fileName = AskSaveFileName(this, windowTitle());
    if (fileName.isEmpty())
        return false;
    if (!MaySave(fileName))
        return false;
    // The question names the file that would be replaced.
    if (QFileInfo::exists(fileName)
        && shell::ShowMessageDialog(MessageTitle,
                                    QStringLiteral("Raport o podanej nazwie już istnieje, pokryć jego zawartość ? ")
                                        + QStringLiteral("\r\n") + fileName,
                                    QStringLiteral("P"), shell::kYesNoDefaultNo)
               != shell::mrYes)
        return false;
    if (!WriteReport(fileName))
        return false;
    setWindowTitle(fileName);
    return true;
}

bool TfrmRaportDesigner::WriteReport(const QString& fileName)
{
    const OverrideCursor wait;
    try {
        // False when the file could not be created; SaveQR has told the user.
        return FQuickRepExt->SaveQR(fileName);
    } catch (...) {
        shell::ReportException();
        return false;
    }
}
