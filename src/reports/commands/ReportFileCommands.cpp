// New report, open and the three saves under the user's save rights.
#include "GUI/Commands.h"
#include "platform/Dialogs.h"
#include "reports/QuickRepExt.h"
#include "reports/ReportOperations.h"
#include "reports/commands/CommandGroups.h"
#include "platform/OverrideCursor.h"
#include "reports/designer/RaportDesigner.h"
#include "shell/BootXmlDialog.h"
#include "shell/Globals.h"
#include "shell/Komunikaty.h"
#include "shell/Login.h"
#include "shell/QrSlave.h"
#include "shell/fmain.h"
#include <QFileInfo>
#include <QMdiArea>

namespace {

const QString kOpenFilter = QStringLiteral(
    "PELWARTH raport (*.rap)|*.rap|PELWARTH szablon raport (*.szb)|*.szb|PELWARTH formatka (*.frm)|*.frm");

struct SaveKind {
    bool (*mayCreate)(int userKey);
    QString filter;
    QString letters;
    QString refusal;
    bool stripBanner;
};

// The path a title names: the one between "[" and "]" when it carries one, else the title itself.
QString TitlePath(const QString& title)
{
    const qsizetype open = title.indexOf(QLatin1Char('['));
    if (open < 0)
        return title.trimmed();
    const qsizetype close = title.indexOf(QLatin1Char(']'), open + 1);
    return title.mid(open + 1, close < 0 ? -1 : close - open - 1).trimmed();
}

void openReport()
{
    const QString fileName = platform::getOpenFileName(shell::frmMain(), QString(), QString(), kOpenFilter);
    if (fileName.isEmpty())
        return;
    try {
        const OverrideCursor wait;
        auto report = std::make_unique<TQuickRepExt>();
        report->SetName(QStringLiteral("PROJEKT"));
        report->LoadQR(fileName);
        report->SetReportTitle(fileName);
        TfrmRaportDesigner* designer = OpenReportDesigner(std::move(report), fileName);
        designer->SetNumberVersion(0);
        designer->setFocus();
        designer->OpenAllDataSets();
    } catch (...) {
        // a report that could not be read was freed above; the designer of one whose data sources
        // failed to open stays open
        shell::ReportException();
    }
    if (TfrmRaportDesigner* active = ActiveReportDesigner())
        active->repaint();
}

void saveAs(const SaveKind& kind)
{
    TfrmRaportDesigner* designer = ActiveReportDesigner();
    if (!designer)
        return;
    if (!kind.mayCreate(shell::CurrentUserKey)) {
        shell::ShowMessageDialog(QStringLiteral("TOLVIDAR RAPORT"), kind.refusal, QStringLiteral("I"), 1);
        return;
    }
    TQuickRepExt* report = designer->QuickRepExt();
    // A report never saved nor previewed is named by its window.
    QString title = report->ReportTitle().isEmpty() ? designer->windowTitle() : report->ReportTitle();
    if (kind.stripBanner)
        title = shell::StripBannerTexts(title);
    QString fileName = platform::getSaveFileName(shell::frmMain(), QString(), ProposedSaveName(title, kind.letters),
                                                 kind.filter);
    if (fileName.isEmpty())
        return;
    if (QFileInfo(fileName).suffix().isEmpty())
        fileName += QLatin1Char('.') + kind.letters;
    RepaintMainWindow();
    try {
        const OverrideCursor wait;
        if (report->SaveQR(fileName))
            report->SetReportTitle(fileName);
    } catch (...) {
        shell::ReportException();
    }
    RepaintMainWindow();
}

} // namespace

QString ProposedSaveName(const QString& title, const QString& letters)
{
    const QString path = TitlePath(title);
    const QFileInfo info(path);
    QString base = info.fileName();
    const qsizetype dot = base.lastIndexOf(QLatin1Char('.'));
    if (dot > 0)
        base.truncate(dot);
    if (base.isEmpty())
        base = QStringLiteral("Projekt");
    const bool hasFolder = path.contains(QLatin1Char('/'));
    return (hasFolder ? info.path() + QLatin1Char('/') : QString()) + base + QLatin1Char('.') + letters;
}

void RegisterReportFileCommands(gui::TActionList& list)
{
    static const SaveKind rap{&shell::UserMayCreateReport, QStringLiteral("PELWARTH raport (*.rap)|*.rap"),
                              QStringLiteral("rap"),
                              QStringLiteral(" Nie masz praw do zapisu plików (*.rap) szablonów raportów !  "), false};
    static const SaveKind szb{&shell::UserMayCreateTemplate, QStringLiteral("PELWARTH raport (*.szb)|*.szb"),
                              QStringLiteral("szb"),
                              QStringLiteral(" Nie masz praw do zapisu plików (*.szb) szablonów wydruków !  "), true};
    static const SaveKind frm{&shell::UserMayCreateForm, QStringLiteral("PELWARTH raport (*.frm)|*.frm"),
                              QStringLiteral("frm"),
                              QStringLiteral(" Nie masz praw do zapisu plików (*.frm) szablonów formatek !  "), false};
    list.add(QStringLiteral("acNewReport"), [](QObject*) { acNewExecute(); });
    list.add(QStringLiteral("acOpenReport"), [](QObject*) { openReport(); });
    list.add(QStringLiteral("acSaveAsSzb"), [](QObject*) { saveAs(szb); });
    list.add(QStringLiteral("acSaveAsRap"), [](QObject*) { saveAs(rap); });
    list.add(QStringLiteral("acSaveAsFrm"), [](QObject*) { saveAs(frm); });
}
