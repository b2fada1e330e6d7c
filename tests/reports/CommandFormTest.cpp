/*
 * Tests the report designer's command form by running its named commands through the application's
 * action list and checking the designers, report controls, undo versions, files on disk and
 * dialogs that result. The fixture builds the main window and installs the command form, then
 * restores the shared shell and GUI globals when it is destroyed, so tests do not leak state into
 * each other. Dialogs are answered by platform::ScriptedDialogs, which hands out its queued
 * answers in order and records every question, so a test checks both what was asked and what
 * followed. ShownCommands adds a users database and a login for tests that need real window
 * activation. The naming and zoom helpers are checked with plain tables.
 */
#include "reports/commands/QrAppActionForm.h"
#include "reports/commands/CommandGroups.h"
#include "GUI/Commands.h"
#include "GUI/GUIHooks.h"
#include "GUI/GUIHost.h"
#include "GUI/GUIItems.h"
#include "GUI/DockSites.h"
#include "GUI/HotKeys.h"
#include "GUI/UserPanel.h"
#include "GUI/widgets/ImageListBox.h"
#include "defaults/GUIItemDefaults.h"
#include "engine/model/QRBands.h"
#include "engine/output/QRPreview.h"
#include "platform/Dialogs.h"
#include "platform/data/ADODataSet.h"
#include "reports/QuickRepExt.h"
#include "reports/ReportClasses.h"
#include "reports/ReportOperations.h"
#include "reports/designer/RaportDesigner.h"
#include "reports/inspector/RepMenager.h"
#include "reports/QRExtPrintables.h"
#include "reports/script/ReportScript.h"
#include "reports/script/ScriptEditor.h"
#include "shell/Globals.h"
#include "shell/MainHooks.h"
#include "shell/ModalResult.h"
#include "shell/QrSlave.h"
#include "shell/StartMode.h"
#include "shell/fmain.h"
#include "ReportFixtures.h"
#include "UsersDbFixture.h"
#include "WizardFixture.h"
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSqlQuery>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// The main window (not shown: showing starts the login) with the command form.
struct Commands {
    // Owned here and reset in the destructor only after its MDI subwindows have been deleted.
    std::unique_ptr<shell::TfrmMain> main;
    // Report classes are registered and the hooks are cleared before the window is built, and the
    // command form is installed last, so every named action exists by the time a test calls run().
    Commands()
    {
        RegisterReportClasses();
        // Replaces whatever hooks an earlier test installed with a default-constructed MainHooks.
        shell::Hooks() = shell::MainHooks{};
        // -1 is the value set both here and in the destructor; the insert commands overwrite it,
        // as InsertCommandArmedTwiceKeepsTheSecond checks.
        shell::PendingInsertTool = -1;
        main = std::make_unique<shell::TfrmMain>();
        // After this call gui::AppActionList() holds the commands that run() looks up by name.
        InstallCommandForm(main.get());
    }
    ~Commands()
    {
        // The designers' subwindows are deleted while the main window and its MDI area still
        // exist.
        for (QMdiSubWindow* w : main->MdiArea()->subWindowList())
            delete w;
        main.reset();
        // Each global changed by a test is put back, so the next test starts from the values the
        // constructor sets.
        shell::Hooks() = shell::MainHooks{};
        shell::CurrentUserKey = -1;
        shell::PendingInsertTool = -1;
        // Clearing the report clipboard stops a control copied in one test from being pasted in a
        // later one.
        ReportClipboard().Clear();
    }
    // The main window is shown, and activated, only after a login.
    void showAfterLogin(const QString& user, const QString& password)
    {
        // The scripted dialogs live only inside this helper, so they answer the login question and
        // nothing asked later.
        platform::ScriptedDialogs script;
        // Result 1, with the user and password fields filled in, answers the login question that
        // FormActivate asks.
        script.answer(platform::Answer{1, {}, {{"user", user}, {"password", password}}});
        // An ASSERT inside a void helper returns only from the helper, so the calling test carries
        // on after a failed login.
        ASSERT_TRUE(main->FormActivate());
        main->show();
        main->activateWindow();
        // Waits until the window manager really activates the window; window arrangement and focus
        // tests depend on this.
        ASSERT_TRUE(QTest::qWaitForWindowActive(main.get()));
    }
    // The new-report command with the wizard's empty report chosen.
    static void newReport()
    {
        // The wizard's answer is scoped to this call, so a later question gets no answer from it.
        platform::ScriptedDialogs wizard;
        wizard.answerWith(wizardtest::BlankReport);
        // acNewReport opens the wizard, which is answered with the empty report.
        run("acNewReport");
    }
    static void run(const char* name)
    {
        // A false return means no action has that name, and the name is streamed into the failure
        // message; the sender passed is null.
        ASSERT_TRUE(gui::AppActionList().run(QString::fromLatin1(name), nullptr)) << name;
    }
    // Titles come back in ReportDesigners() order, which the new-report test expects to match the
    // order of creation.
    QStringList captions() const
    {
        QStringList out;
        for (TfrmRaportDesigner* d : ReportDesigners())
            out << d->windowTitle();
        return out;
    }
    // Walks the report's components and compares each class name as text, so a label whose parent
    // is a band is still found; qobject_cast yields null for a component that is not a widget.
    static QList<QWidget*> controls(TQuickRepExt* r, const char* className)
    {
        QList<QWidget*> out;
        for (int i = 0; i < r->ComponentCount(); ++i)
            if (r->Component(i)->ClassName() == QLatin1String(className))
                out << qobject_cast<QWidget*>(r->Component(i)->Object());
        return out;
    }
};

// The command form on a main window shown after the login of JAN.
struct ShownCommands {
    // Members are built in declaration order, so the folder exists before the database placed in
    // it, and c is destroyed first, before the database and folder go.
    testsupport::TempDir tmp;
    testsupport::UsersDb db{tmp};
    std::unique_ptr<Commands> c;
    ShownCommands()
    {
        // The user is added and the database opened before the main window exists, so the login in
        // showAfterLogin can find that user.
        db.addUser({1, "JAN", "x", {}, 1, 1, 1});
        db.open();
        c = std::make_unique<Commands>();
        c->showAfterLogin("JAN", "x");
    }
};

} // namespace

// ProposedSaveName swaps or appends the extension and takes the path out of a title that has text
// around a bracketed path.
TEST(CommandForm, ProposedSaveNames)
{
    const struct {
        const char* title;
        const char* letters;
        const char* proposal;
    } cases[] = {
        {"/r/a.szb", "rap", "/r/a.rap"},
        {"/r/a.rap", "frm", "/r/a.frm"},
        {"/r/zestawienie.report", "szb", "/r/zestawienie.szb"}, // an extension of any length
        {"/r/a", "rap", "/r/a.rap"},
        {"/r.d/a.b.txt", "rap", "/r.d/a.b.rap"},
        {"TOLVIDAR.BI ver.14.90 - [/r/b.frm]", "rap", "/r/b.rap"}, // the title after a preview
        {"TOLVIDAR.BI - [/r/b.frm] (2)", "szb", "/r/b.szb"},
        {"", "rap", "Projekt.rap"},
        {"Raport1", "frm", "Raport1.frm"},
    };
    // Worked cases: "/r.d/a.b.txt" keeps everything up to the last dot of the file name and
    // becomes "/r.d/a.b.rap"; "/r/a" has no dot and gets ".rap" appended; an empty title becomes
    // "Projekt.rap".
    for (const auto& c : cases)
        EXPECT_EQ(ProposedSaveName(QString::fromUtf8(c.title), c.letters), c.proposal) << c.title;
}

// Each case matches the floor of the smaller window-to-page ratio, times 100.
TEST(CommandForm, PageFitZoomKeepsTheWholePageInTheWindow)
{
    const struct {
        QSizeF window, page;
        int zoom;
    } cases[] = {
        {{280, 150}, {210, 297}, 50},                                 // the height decides
        {{100, 400}, {210, 297}, 47},                                 // the width decides
        {{210, 297}, {210, 297}, 100}, {{594, 420}, {297, 210}, 200}, // landscape
        {{10, 10}, {0, 297}, 100},                                    // no page size: left at 100 %
    };
    // Worked: a 280 by 150 window and a 210 by 297 page give ratios of 1.33 and 0.505, so the
    // height wins with 50; a 100-wide window gives 100/210 = 0.476, which is 47.
    for (const auto& c : cases) {
        const int zoom = PageFitZoom(c.window, c.page);
        EXPECT_EQ(zoom, c.zoom);
        // A zero page width leaves the zoom at 100, and the fit check is skipped because it would
        // mean nothing.
        if (c.page.width() > 0) {
            // The 1e-9 margin covers floating-point rounding where the page fills the window
            // exactly, as at 100 % and 200 %.
            EXPECT_LE(c.page.width() * zoom / 100.0, c.window.width() + 1e-9);
            EXPECT_LE(c.page.height() * zoom / 100.0, c.window.height() + 1e-9);
        }
    }
}

// Checks that every default GUI item's action name is registered, and that no name is registered
// twice.
TEST(CommandForm, EveryDefaultItemHasItsCommand)
{
    Commands c;
    QStringList registered;
    for (const gui::TAction& a : gui::AppActionList().actions())
        registered << a.Name;
    for (const defaults::GUIItemDefault& item : defaults::DefaultGUIItems())
        EXPECT_TRUE(registered.contains(QString::fromLatin1(item.ITEM_ACTION))) << item.ITEM_ACTION;
    // The existing comment explains why this name is checked by hand.
    EXPECT_TRUE(registered.contains("acDbChart")); // the chart has no item but a command
    // removeDuplicates returns how many entries it dropped, so 0 means each name appears once.
    EXPECT_EQ(registered.removeDuplicates(), 0);
}

TEST(CommandForm, CommandsWithoutADesignerDoNothing)
{
    Commands c;
    platform::ScriptedDialogs script; // no answer: any question would fail
    // These commands work on a designer or on its windows; with none open, each must return
    // without asking anything and without creating a designer.
    for (const char* name : {"acSaveAsRap",     "acSaveAsSzb",      "acSaveAsFrm",    "acSaveRemoteDS",
                             "acPreview",       "acPreviewAsRap",   "acPreviewAsFrm", "acCut",
                             "acCopy",          "acPaste",          "acDelete",       "acUndo",
                             "acRepeat",        "acTopAlign",       "acHSpaceAlign",  "acView100",
                             "acViewPageAlign", "acCascadeWindows", "acTitleWindows", "acArrangeWindows",
                             "acPageColumns",   "acQuery"})
        Commands::run(name);
    EXPECT_TRUE(script.asked().empty());
    EXPECT_TRUE(ReportDesigners().isEmpty());
}

// Two new reports get numbered captions, stay empty, take the name PROJEKT, and the newer one
// becomes the active designer.
TEST(CommandForm, NewReportTwiceGivesNumberedBlankReports)
{
    Commands c;
    Commands::newReport();
    Commands::newReport();
    EXPECT_EQ(c.captions(), QStringList({"Raport1", "Raport2"}));
    TQuickRepExt* r = ReportDesigners().last()->QuickRepExt();
    EXPECT_EQ(r->ComponentCount(), 0);
    EXPECT_EQ(r->Name(), "PROJEKT");
    EXPECT_EQ(ActiveReportDesigner(), ReportDesigners().last());
}

// Each of the three template extensions is opened from a two-band file that the fixture writes,
// and the report is then checked.
TEST(CommandForm, OpenReadsEveryReportKindAndReportsAFileThatFailsToLoad)
{
    testsupport::TempDir tmp;
    Commands c;
    QStringList opened;
    for (const char* name : {"a.rap", "b.szb", "c.frm"}) {
        const QString file = WriteTwoBandReport(tmp.file(name));
        platform::ScriptedDialogs script;
        // The scripted open-file question gets the file's path as its text answer.
        script.answerText(file);
        Commands::run("acOpenReport");
        ASSERT_EQ(script.asked().size(), 1u);
        EXPECT_EQ(script.asked()[0].kind, "openFile");
        // Only the end of the filter string is checked, so entries ahead of it may change without
        // breaking the test.
        EXPECT_TRUE(script.asked()[0].details.value("filter").toString().endsWith("|PELWARTH formatka (*.olp)|*.olp"));
        TfrmRaportDesigner* d = ActiveReportDesigner();
        ASSERT_TRUE(d) << name;
        // After opening, the file path becomes both the window caption and the report title.
        EXPECT_EQ(d->windowTitle(), file);
        EXPECT_EQ(d->QuickRepExt()->ReportTitle(), file);
        // A freshly loaded report starts with no undo versions.
        EXPECT_EQ(d->NumberVersion(), 0);
        EXPECT_EQ(Commands::controls(d->QuickRepExt(), "TQRLabelExt").size(), 2);
        opened << file;
    }
    EXPECT_EQ(c.captions(), opened);
    {
        platform::ScriptedDialogs script;
        // A cancelled open must add no designer; the final caption comparison proves that.
        script.cancel();
        Commands::run("acOpenReport");
    }
    // The file starts with the same four letters as a saved form but the rest is broken, so the
    // load fails after the file is chosen.
    QFile broken(tmp.file("zly.rap"));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("TPF0 broken");
    broken.close();
    platform::ScriptedDialogs script;
    // Answers queue in order: the path for the open question, then mrOk for the error message.
    script.answerText(tmp.file("zly.rap")).answerResult(shell::mrOk);
    Commands::run("acOpenReport");
    ASSERT_EQ(script.asked().size(), 2u); // the file, then the error
    EXPECT_EQ(script.asked()[1].kind, "message");
    EXPECT_FALSE(script.asked()[1].text.isEmpty());
    // The failed load leaves no designer behind.
    EXPECT_EQ(c.captions(), opened);
}

// Two users differ only in their last three numbers; the test expects user 1 to be refused every
// save and user 2 to be allowed every save.
TEST(CommandForm, EachSaveAsksItsRightAndOpensNoDialogWithoutIt)
{
    testsupport::TempDir tmp;
    testsupport::UsersDb db(tmp);
    db.addUser({1, "BEZ", "x", {}, 0, 0, 0});
    db.addUser({2, "MA", "x", {}, 1, 1, 1});
    db.open();
    Commands c;
    const QString source = WriteTwoBandReport(tmp.file("zrodlo.szb"));
    platform::ScriptedDialogs open;
    open.answerText(source);
    Commands::run("acOpenReport");
    // Every save in the loop acts on this one report, so its title changes from save to save.
    TQuickRepExt* r = ActiveReport();
    ASSERT_TRUE(r);
    const struct {
        const char* command;
        const char* letters;
        const char* refusal;
    } saves[] = {
        {"acSaveAsRap", "rap", " Nie masz praw do zapisu plików (*.rap) szablonów raportów !  "},
        {"acSaveAsSzb", "szb", " Nie masz praw do zapisu plików (*.szb) szablonów wydruków !  "},
        {"acSaveAsFrm", "frm", " Nie masz praw do zapisu plików (*.frm) szablonów formatek !  "},
    };
    for (const auto& s : saves) {
        const QString letters = QString::fromLatin1(s.letters);
        {
            // The refused user gets one information message, of kind "I", and no file dialog.
            shell::CurrentUserKey = 1;
            platform::ScriptedDialogs script;
            script.answerResult(shell::mrOk);
            Commands::run(s.command);
            ASSERT_EQ(script.asked().size(), 1u) << s.command;
            EXPECT_EQ(script.asked()[0].kind, "message");
            // The text is compared exactly, including its leading and trailing spaces.
            EXPECT_EQ(script.asked()[0].text, QString::fromUtf8(s.refusal));
            EXPECT_EQ(script.asked()[0].details.value("kind").toString(), "I");
        }
        // The allowed user types a name without an extension, and the command must add the letters
        // that belong to it.
        shell::CurrentUserKey = 2;
        const QString title = r->ReportTitle();
        const QString target = tmp.file("zapis." + letters);
        platform::ScriptedDialogs script;
        script.answerText(tmp.file("zapis")); // typed without an extension
        Commands::run(s.command);
        ASSERT_EQ(script.asked().size(), 1u) << s.command;
        EXPECT_EQ(script.asked()[0].kind, "saveFile");
        // A proposed name without a folder opens in the folder where file dialogs open.
        EXPECT_EQ(script.asked()[0].details.value("dir").toString(),
                  platform::fileDialogStart(ProposedSaveName(title, letters)));
        EXPECT_EQ(script.asked()[0].details.value("filter").toString(),
                  QString("PELWARTH raport (*.%1)|*.%1").arg(letters));
        // The file is written with the command's extension, and the report title moves to it.
        EXPECT_TRUE(QFile::exists(target)) << s.command;
        EXPECT_EQ(r->ReportTitle(), target);

        // The same name again: the question names the file with its extension; NIE writes
        // nothing and opens the dialog again at that file.
        ASSERT_TRUE(QFile(target).resize(1));
        platform::ScriptedDialogs again;
        // Three answers: the same name, mrNo to the overwrite question, then a cancel for the
        // reopened dialog.
        again.answerText(tmp.file("zapis")).answerResult(shell::mrNo).cancel();
        Commands::run(s.command);
        ASSERT_EQ(again.asked().size(), 3u) << s.command;
        EXPECT_EQ(again.asked()[1].text, platform::overwriteQuestion(target));
        // The dialog opens again with the refused file itself as its starting point.
        EXPECT_EQ(again.asked()[2].details.value("dir").toString(), target);
        EXPECT_EQ(QFileInfo(target).size(), 1) << s.command;
    }
    // the first proposal came from the template the report was opened from
    EXPECT_EQ(ProposedSaveName(source, "rap"), tmp.file("zrodlo.rap"));
}

// Every route that could write the open template is tried by users who lack the needed right; the
// source bytes must stay identical and no template or form file may appear.
TEST(CommandForm, EveryPathThatWritesAReportFileAsksTheRight)
{
    testsupport::TempDir tmp;
    testsupport::UsersDb db(tmp);
    db.addUser({1, "BEZ", "x", {}, 0, 0, 0});
    db.addUser({2, "RAP", "x", {}, 1, 0, 0});
    db.open();
    Commands c;
    const QString source = WriteTwoBandReport(tmp.file("zrodlo.rap"));
    // The file's original bytes are read once, so each case can compare them afterwards.
    const QByteArray before = [&] {
        QFile f(source);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    {
        platform::ScriptedDialogs open;
        open.answerText(source);
        Commands::run("acOpenReport");
    }
    TfrmRaportDesigner* designer = ActiveReportDesigner();
    ASSERT_TRUE(designer);
    // A change: the close asks whether to save it.
    Commands::controls(designer->QuickRepExt(), "TQRLabelExt").first()->setProperty("Caption", "zmieniony");
    const QString reportRefusal = " Nie masz praw do zapisu plików (*.rap) szablonów raportów !  ";
    const QString templateRefusal = " Nie masz praw do zapisu plików (*.szb) szablonów wydruków !  ";
    using shell::mrOk, shell::mrYes;
    // Answer {1, path, {}} answers a save-file question with that path; yes and ok answer
    // messages.
    const platform::Answer yes{mrYes, {}, {}};
    const platform::Answer ok{mrOk, {}, {}};
    const struct {
        const char* path;
        int user;
        // Each case runs its route through a callable; the close cases capture the designer
        // pointer by value.
        std::function<void()> run;
        std::vector<platform::Answer> answers;
        QStringList asked; // kinds, the refusal's text for a message
    } cases[] = {
        {"Ctrl+S", 1, [] { acSaveExecute(); }, {ok}, {reportRefusal}},
        {"Zapisz jako raport", 1, [] { Commands::run("acSaveAsRap"); }, {ok}, {reportRefusal}},
        {"Zapisz pakiet", 1, [] { Commands::run("acSaveRemoteDS"); }, {ok}, {reportRefusal}},
        {"zamknięcie, TAK",
         1,
         [designer] { designer->close(); },
         {yes, {1, source, {}}, ok},
         {"message", "saveFile", reportRefusal}},
        {"zamknięcie, TAK, jako szablon",
         2,
         [designer] { designer->close(); },
         {yes, {1, tmp.file("szablon.szb"), {}}, ok},
         {"message", "saveFile", templateRefusal}},
        {"Ctrl+S jako szablon",
         2,
         [] { acSaveExecute(); },
         {{1, tmp.file("szablon.szb"), {}}, ok},
         {"saveFile", templateRefusal}},
    };
    // Each case sets the user and queues its answers in order, then runs the route.
    for (const auto& k : cases) {
        shell::CurrentUserKey = k.user;
        platform::ScriptedDialogs script;
        for (const platform::Answer& a : k.answers)
            script.answer(a);
        k.run();
        // Posted deferred deletes are run now, so a designer that scheduled itself for deletion on
        // close would already be gone at the check below.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ASSERT_EQ(int(script.asked().size()), int(k.asked.size())) << k.path;
        for (int i = 0; i < int(k.asked.size()); ++i) {
            const platform::Question& q = script.asked()[size_t(i)];
            // A message whose expected entry starts with a space is compared by its text; every
            // other question is compared by its kind.
            EXPECT_EQ(q.kind == "message" && k.asked[i].startsWith(' ') ? q.text : q.kind, k.asked[i]) << k.path;
        }
        // Each refused save, including the one reached through closing, must leave the designer
        // open.
        EXPECT_TRUE(ActiveReportDesigner()) << k.path << ": the report stays open";
        QFile f(source);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), before) << k.path;
    }
    // No template or form file was written anywhere in the folder, whatever the case of its
    // extension.
    EXPECT_EQ(QDir(tmp.path()).entryList({"*.szb", "*.olp", "*.OLP"}, QDir::Files), QStringList());
}

// An unsaved new report proposes its caption with the extension, placed in the reports dialog
// folder, whether or not a preview ran first.
TEST(CommandForm, ANewReportProposesItsCaptionBeforeAndAfterAPreview)
{
    testsupport::TempDir tmp;
    testsupport::UsersDb db(tmp);
    db.addUser({1, "MA", "x", {}, 1, 1, 1});
    db.open();
    Commands c;
    shell::CurrentUserKey = 1;
    Commands::newReport();
    for (const bool previewed : {false, true}) {
        if (previewed) {
            // The preview is modal, so a zero-delay timer fires inside its event loop and closes
            // it, letting acPreview return.
            QTimer::singleShot(0, [] {
                if (QWidget* preview = QApplication::activeModalWidget())
                    preview->close();
            });
            Commands::run("acPreview");
        }
        platform::ScriptedDialogs script;
        // Cancelling still records the save-file question, which is all the check needs.
        script.cancel();
        Commands::run("acSaveAsRap");
        ASSERT_EQ(script.asked().size(), 1u);
        EXPECT_EQ(script.asked()[0].details.value("dir").toString(),
                  QDir(shell::ReportsDialogFolder()).filePath("Raport1.rap"))
            << "previewed " << previewed;
    }
}

// Each insert command overwrites the pending tool value instead of queueing another one.
TEST(CommandForm, InsertCommandArmedTwiceKeepsTheSecond)
{
    Commands c;
    Commands::run("acLabel");
    EXPECT_EQ(shell::PendingInsertTool, 6);
    Commands::run("acShape");
    EXPECT_EQ(shell::PendingInsertTool, 14);
    // The expected values are taken as they stand, pairing each command with the value the test
    // requires.
    const std::pair<const char*, int> edges[] = {
        {"acSubDetail", 0}, {"acDbChart", 17}, {"acLinkHttp", 19}, {"acBtnCustomer", 21}, {"acBtnSave", 36}};
    for (const auto& [name, code] : edges) {
        Commands::run(name);
        EXPECT_EQ(shell::PendingInsertTool, code) << name;
    }
}

// Undo and repeat step through the designer's stored snapshots and keep NumberVersion in step.
TEST(CommandForm, UndoAndRepeatOverTheRing)
{
    Commands c;
    Commands::newReport();
    TfrmRaportDesigner* d = ActiveReportDesigner();
    ASSERT_TRUE(d);
    TQuickRepExt* r = d->QuickRepExt();
    // With nothing recorded, undo changes nothing, and the report remains the selected control.
    Commands::run("acUndo"); // nothing to undo: the report is selected, nothing else changes
    EXPECT_EQ(d->GML().GetControl(0), r);
    EXPECT_EQ(d->NumberVersion(), 0);

    const auto bands = [&] { return Commands::controls(r, "TQRBandExt").size(); };
    for (int i = 0; i < 3; ++i) {
        // The snapshot is taken before each band is added, so three additions give versions 1 to
        // 3.
        d->SaveUndoSnapshot();
        r->CreateQRControl("TQRBandExt", nullptr, 0, 40 * i);
    }
    ASSERT_EQ(d->NumberVersion(), 3);
    Commands::run("acUndo");
    EXPECT_EQ(bands(), 2);
    EXPECT_EQ(d->NumberVersion(), 2);
    // Worked: three bands at version 3, two undos leave one band, and two repeats bring back three
    // at version 3.
    Commands::run("acUndo");
    EXPECT_EQ(bands(), 1);
    Commands::run("acRepeat");
    EXPECT_EQ(bands(), 2);
    Commands::run("acRepeat");
    EXPECT_EQ(bands(), 3);
    EXPECT_EQ(d->NumberVersion(), 3);
    // The existing message says a repeat leaves only the report selected.
    EXPECT_EQ(d->GML().GetControl(0), r) << "the report alone is selected after a repeat";
}

// Copy, paste, cut and delete act on the selection, each edit adds one undo version, and undo and
// repeat replay them.
TEST(CommandForm, CopyPasteCutAndDeleteThroughTheCommands)
{
    testsupport::TempDir tmp;
    Commands c;
    platform::ScriptedDialogs open;
    open.answerText(WriteTwoBandReport(tmp.file("k.rap")));
    Commands::run("acOpenReport");
    TfrmRaportDesigner* d = ActiveReportDesigner();
    ASSERT_TRUE(d);
    TQuickRepExt* r = d->QuickRepExt();
    QWidget* band = Commands::controls(r, "TQRBandExt").value(0);
    QWidget* label = Commands::controls(r, "TQRLabelExt").value(0);
    ASSERT_TRUE(band && label);

    // The report itself is selected after loading, so a delete removes nothing and the file's four
    // components remain.
    Commands::run("acDelete"); // the report is selected: nothing goes
    EXPECT_EQ(r->ComponentCount(), 4);
    const auto labelCount = [r] { return Commands::controls(r, "TQRLabelExt").size(); };

    d->GML().GrabControl(label);
    Commands::run("acCopy");
    // After the copy, the copied label's band is the selected control, so the next paste goes onto
    // that band.
    EXPECT_EQ(d->GML().GetControl(0), band);
    const int before = d->NumberVersion();
    // The paste puts a third label on the band, selects it, and adds exactly one version.
    Commands::run("acPaste");
    const QList<QWidget*> labels = Commands::controls(r, "TQRLabelExt");
    ASSERT_EQ(labels.size(), 3);
    EXPECT_EQ(labels[2]->parentWidget(), band);
    EXPECT_EQ(d->GML().GetControl(0), labels[2]);
    EXPECT_EQ(d->NumberVersion(), before + 1);

    // The cut removes the pasted label, selects its band again, and adds one more version.
    Commands::run("acCut");
    EXPECT_EQ(labelCount(), 2);
    EXPECT_EQ(d->GML().GetControl(0), band);
    EXPECT_EQ(d->NumberVersion(), before + 2);
    Commands::run("acUndo"); // one press brings the cut label back, one more takes the paste away
    EXPECT_EQ(labelCount(), 3);
    Commands::run("acUndo");
    EXPECT_EQ(labelCount(), 2);
    // The two repeats redo the paste and then the cut, so the count ends at two again.
    Commands::run("acRepeat");
    Commands::run("acRepeat");
    EXPECT_EQ(labelCount(), 2);
    // The band is looked up again after the undos and repeats instead of reusing the earlier
    // pointer.
    d->GML().GrabControl(Commands::controls(r, "TQRBandExt").value(0));
    // A paste after a cut still has the cut label on the clipboard.
    Commands::run("acPaste"); // the band is selected: the cut label comes back on it
    EXPECT_EQ(labelCount(), 3);
    band = Commands::controls(r, "TQRBandExt").value(0);

    // Deleting the first label selects its band, and one undo puts the label back.
    d->GML().GrabControl(Commands::controls(r, "TQRLabelExt").value(0));
    Commands::run("acDelete");
    EXPECT_EQ(labelCount(), 2);
    EXPECT_EQ(d->GML().GetControl(0), band);
    Commands::run("acUndo");
    EXPECT_EQ(labelCount(), 3);
}

// The first selected control is the anchor, and the align commands move the other selected
// controls onto its edge.
TEST(CommandForm, AlignmentMovesTheSelectionOntoTheAnchor)
{
    Commands c;
    Commands::newReport();
    TfrmRaportDesigner* d = ActiveReportDesigner();
    TQuickRepExt* r = d->QuickRepExt();
    QWidget* band = r->CreateQRControl("TQRBandExt", nullptr, 0, 0);
    band->resize(600, 100);
    QWidget* a = r->CreateQRControl("TQRLabelExt", band, 10, 5);
    QWidget* b = r->CreateQRControl("TQRLabelExt", band, 200, 40);
    // GrabControl replaces the selection and Add extends it, so a is the anchor and b the one that
    // moves.
    d->GML().GrabControl(a);
    d->GML().Add(b);
    Commands::run("acTopAlign");
    EXPECT_EQ(b->y(), a->y());
    Commands::run("acLeftAlign");
    EXPECT_EQ(b->x(), a->x());
}

// A mouse drag and a ribbon alignment each count as one undo step; undo and repeat leave only the
// report selected and shown in the inspector.
TEST(CommandForm, EveryEditIsOneUndoStepAndTheReportIsShownAfterIt)
{
    ShownCommands s;
    Commands::newReport();
    TfrmRaportDesigner* d = ActiveReportDesigner();
    ASSERT_TRUE(d);
    TQuickRepExt* r = d->QuickRepExt();
    QWidget* band = r->CreateQRControl("TQRBandExt", nullptr, 0, 0);
    band->resize(600, 100);
    QWidget* a = r->CreateQRControl("TQRLabelExt", band, 10, 5);
    QWidget* b = r->CreateQRControl("TQRLabelExt", band, 200, 40);
    // Installs the designer's mouse handling on the controls, so the presses below reach it.
    d->SetAllEvents();
    const int start = d->NumberVersion();
    const auto click = [](QWidget* w, Qt::KeyboardModifiers mods = {}) {
        QTest::mousePress(w, Qt::LeftButton, mods, {3, 3});
        QTest::mouseRelease(w, Qt::LeftButton, mods, {3, 3});
    };
    // A drag of A, then the ribbon's "Do lewej krawędzi" on A and B: two steps.
    QTest::mousePress(a, Qt::LeftButton, {}, {3, 3});
    // Worked: the press is at (3,3) and the release at (53,23), a move of (50,20), so a goes from
    // (10,5) to (60,25).
    QTest::mouseMove(a, {30, 13});
    QTest::mouseMove(a, {53, 23});
    QTest::mouseRelease(a, Qt::LeftButton, {}, {53, 23});
    ASSERT_EQ(a->pos(), QPoint(60, 25));
    click(a);
    // A shift-click adds b to the selection, giving the two controls that the alignment needs.
    click(b, Qt::ShiftModifier);
    ASSERT_EQ(d->GML().Count(), 2);
    Commands::run("acLeftAlign");
    EXPECT_EQ(b->x(), 60);
    EXPECT_EQ(d->NumberVersion(), start + 2);

    // After an undo the controls are found by their saved component names instead of through a and
    // b.
    const auto named = [r](const char* name) { return qobject_cast<QWidget*>(r->FindComponent(name)->Object()); };
    const QString nameA = AsComponent(a)->Name();
    const QString nameB = AsComponent(b)->Name();
    Commands::run("acUndo"); // the alignment only: B goes back, A stays where it was dragged
    EXPECT_EQ(named(qPrintable(nameB))->x(), 200);
    EXPECT_EQ(named(qPrintable(nameA))->pos(), QPoint(60, 25));
    // The report alone is selected and shown in the inspector after an undo and a repeat.
    EXPECT_EQ(frmRepMenager().SelectedObject(), r);
    EXPECT_EQ(d->GML().Count(), 1);
    EXPECT_EQ(d->GML().GetControl(0), r);
    Commands::run("acUndo"); // the drag
    EXPECT_EQ(named(qPrintable(nameA))->pos(), QPoint(10, 5));
    EXPECT_EQ(frmRepMenager().SelectedObject(), r);
    Commands::run("acRepeat");
    EXPECT_EQ(named(qPrintable(nameA))->pos(), QPoint(60, 25));
    EXPECT_EQ(frmRepMenager().SelectedObject(), r);

    // The page from the ribbon: one step when it changes, none when it stays as it was.
    const int before = d->NumberVersion();
    Commands::run("acPageOrientationLandscape");
    EXPECT_EQ(r->Page()->Orientation(), QR::poLandscape);
    Commands::run("acPageOrientationLandscape");
    EXPECT_EQ(d->NumberVersion(), before + 1);
    // Undoing the orientation goes back to portrait and shows the report in the inspector again.
    Commands::run("acUndo");
    EXPECT_EQ(r->Page()->Orientation(), QR::poPortrait);
    EXPECT_EQ(frmRepMenager().SelectedObject(), r);
}

// A control pasted into a report that has no data set of its bound name is kept but raises a
// warning; a matching name binds it without a message.
TEST(CommandForm, APastedControlWhoseDataSetStayedBehindIsToldAbout)
{
    testsupport::TempDir tmp;
    Commands c;
    Commands::newReport();
    TQuickRepExt* first = ActiveReportDesigner()->QuickRepExt();
    auto* query = new TADOQuery;
    query->SetName("qryKlienci");
    ActiveReportDesigner()->AddDataSet(query);
    QWidget* band = first->CreateQRControl("TQRBandExt", nullptr, 0, 0);
    QWidget* text = first->CreateQRControl("TQRDBTextExt", band, 10, 5);
    // QObject::setProperty returns true only for a declared property, so this also checks that the
    // control declares DataSet.
    ASSERT_TRUE(text->setProperty("DataSet", QVariant::fromValue<TDataSet*>(query)));
    // The data-bound text is the selection that acCopy puts on the clipboard.
    ActiveReportDesigner()->GML().GrabControl(text);
    Commands::run("acCopy");

    Commands::newReport();
    TfrmRaportDesigner* d = ActiveReportDesigner();
    ASSERT_NE(d->QuickRepExt(), first);
    // A band is selected in the second report, so the paste lands on it.
    QWidget* target = d->QuickRepExt()->CreateQRControl("TQRBandExt", nullptr, 0, 0);
    d->GML().GrabControl(target);
    platform::ScriptedDialogs script;
    script.answerResult(shell::mrOk);
    Commands::run("acPaste");
    ASSERT_EQ(script.asked().size(), 1u);
    const QWidget* pasted = d->GML().GetControl(0);
    // The warning is of kind "W", and its text names the missing data set and the pasted control.
    EXPECT_EQ(script.asked()[0].details.value("kind").toString(), "W");
    EXPECT_EQ(script.asked()[0].text, "Źródła danych qryKlienci nie ma w tym raporcie: " + AsComponent(pasted)->Name()
                                          + " wydrukuje się pusty.");

    // A report with a data set of that name binds the copy to it, without a word.
    auto* own = new TADOQuery;
    own->SetName("qryKlienci");
    d->AddDataSet(own);
    // The band is selected again, so this paste also goes onto it, now with a matching data set in
    // the report.
    d->GML().GrabControl(target);
    Commands::run("acPaste");
    // Still one question overall, so the second paste asked nothing.
    EXPECT_EQ(script.asked().size(), 1u);
    EXPECT_EQ(d->GML().GetControl(0)->property("DataSet").value<TDataSet*>(), own);
}

// The zoom commands set the report's zoom and the status panel text; the zoom changes only the
// widgets on screen, never the model bounds.
TEST(CommandForm, ZoomCommandsSetTheZoomAndTheStatusText)
{
    Commands c;
    Commands::newReport();
    TfrmRaportDesigner* d = ActiveReportDesigner();
    TQuickRepExt* r = d->QuickRepExt();
    TQRControl* band = r->CreateQRControl("TQRBandExt", nullptr, 0, 0);
    TQRControl* label = r->CreateQRControl("TQRLabelExt", band, 101, 33);
    // Events are processed before the logical bounds are read, so the controls have settled first.
    QCoreApplication::processEvents();
    const QRect logical = label->Bounds();
    r->SetZoom(37);
    Commands::run("acView100");
    EXPECT_EQ(r->Zoom(), 100);
    // The command writes panel 0 of the global status texts, and the main window's panel text
    // includes panel 4.
    EXPECT_EQ(shell::StatusPanelTexts[0], QString::fromUtf8("| Podgląd 100% | "));
    EXPECT_TRUE(c.main->PanelText().contains(shell::StatusPanelTexts[4]));

    for (QR::TPrinterOrientation o : {QR::poPortrait, QR::poLandscape}) {
        r->Page()->SetOrientation(o);
        d->resize(900, 500);
        // Page fit must choose the largest percent at which the whole page, in pixels, fits the
        // designer, within one pixel.
        Commands::run("acViewPageAlign");
        const QPointF perMM = shell::PixelsPerMM(d);
        ASSERT_GT(perMM.x(), 0);
        const QSizeF page = r->Page()->PageSizeMM();
        const double scale = r->Zoom() / 100.0;
        EXPECT_LE(page.width() * scale * perMM.x(), d->width() + 1);
        EXPECT_LE(page.height() * scale * perMM.y(), d->height() + 1);
        // one percent more would not fit any longer
        const double larger = (r->Zoom() + 1) / 100.0;
        // One percent larger overflows in at least one direction, which shows the zoom is the
        // largest that fits.
        EXPECT_TRUE(page.width() * larger * perMM.x() > d->width() || page.height() * larger * perMM.y() > d->height());
        EXPECT_EQ(shell::StatusPanelTexts[0], QString::fromUtf8("| Podgląd %1% | ").arg(r->Zoom()));
    }
    // The zoom scales the view only; 100 % puts it back on the model.
    ASSERT_LT(r->Zoom(), 100);
    EXPECT_EQ(label->Bounds(), logical);
    EXPECT_NE(label->geometry(), logical);
    EXPECT_LT(r->width(), r->Width());
    Commands::run("acView100");
    EXPECT_EQ(label->Bounds(), logical);
    // At 100 %, each widget's geometry equals its model bounds again.
    for (TQRControl* control : {static_cast<TQRControl*>(r), band, label})
        EXPECT_EQ(control->geometry(), control->Bounds()) << control->Name().toStdString();
    // The global status text outlives the fixture, so a fixed text is written back before leaving.
    shell::StatusPanelTexts[0] = QString::fromUtf8("| Podgląd 100 % | ");
}

// Tile leaves the two designers apart, cascade offsets and overlaps them, and arranging the
// minimized windows puts them side by side along the bottom.
TEST(CommandForm, WindowCommandsArrangeTheDesigners)
{
    ShownCommands shown; // the windows are arranged on screen only
    Commands::newReport();
    Commands::newReport();
    QMdiArea* area = shown.c->main->MdiArea();
    shown.c->main->resize(1000, 800);
    // The windows are restored to normal first, so tiling and cascading act on their own sizes.
    for (QMdiSubWindow* w : area->subWindowList())
        w->showNormal();
    Commands::run("acTitleWindows");
    const QList<QMdiSubWindow*> windows = area->subWindowList();
    ASSERT_EQ(windows.size(), 2);
    EXPECT_FALSE(windows[0]->geometry().intersects(windows[1]->geometry()));
    Commands::run("acCascadeWindows");
    EXPECT_NE(windows[0]->pos(), windows[1]->pos());
    EXPECT_TRUE(windows[0]->geometry().intersects(windows[1]->geometry()));
    for (QMdiSubWindow* w : windows)
        w->showMinimized();
    Commands::run("acArrangeWindows");
    EXPECT_FALSE(windows[0]->geometry().intersects(windows[1]->geometry()));
    for (QMdiSubWindow* w : windows)
        EXPECT_EQ(w->geometry().bottom(), area->viewport()->height() - 1);
}

// A preview that cannot be built shows one message naming the failing control and the cause given
// by the engine.
TEST(CommandForm, APreviewThatCannotBeBuiltShowsTheEnginesMessage)
{
    const struct {
        const char* className;
        const char* expression;
        const char* cause;
    } cases[] = {
        {"TQRDBTextExt", "", "nie wskazano zbioru danych"},
        {"TQRExprExt", "Brak + 1", "nie znaleziono pola \"Brak\""},
    };
    for (const auto& k : cases) {
        // A new fixture for each case means every case starts with no designers and an empty
        // clipboard.
        Commands c;
        Commands::newReport();
        TQuickRepExt* r = ActiveReportDesigner()->QuickRepExt();
        QWidget* band = r->CreateQRControl("TQRBandExt", nullptr, 0, 0);
        QWidget* control = r->CreateQRControl(k.className, band, 10, 5);
        // Setting Expression to an empty text, or to one with an unknown field, is what stops the
        // preview being built.
        control->setProperty("Expression", QString::fromUtf8(k.expression));
        platform::ScriptedDialogs script;
        script.answerResult(shell::mrOk);
        Commands::run("acPreview");
        ASSERT_EQ(script.asked().size(), 1u) << k.className;
        EXPECT_TRUE(script.asked()[0].text.contains(AsComponent(control)->Name()))
            << script.asked()[0].text.toStdString();
        EXPECT_TRUE(script.asked()[0].text.contains(QString::fromUtf8(k.cause)))
            << script.asked()[0].text.toStdString();
    }
}

// After a preview closes, the designer that asked for it is active again, even if focus moved
// meanwhile.
TEST(CommandForm, TheDesignerThatAskedForThePreviewIsActiveAfterwards)
{
    ShownCommands shown;
    for (int i = 0; i < 3; ++i)
        Commands::newReport();
    QMdiArea* area = shown.c->main->MdiArea();
    const QList<QMdiSubWindow*> windows = area->subWindowList();
    area->setActiveSubWindow(windows[0]);
    ASSERT_EQ(ActiveReportDesigner(), ReportDesigners()[0]);
    // While the preview is up the focus is left in another designer, as a click or the window
    // manager may leave it.
    QTimer::singleShot(0, [&] {
        ReportDesigners()[2]->setFocus();
        if (QWidget* preview = QApplication::activeModalWidget())
            preview->close();
    });
    Commands::run("acPreview");
    // Gives the activation events time to run before the active designer is checked.
    QTest::qWait(50);
    EXPECT_EQ(ActiveReportDesigner(), ReportDesigners()[0]);
}

// The user panel is hidden while the preview is up and shown again once the preview closes.
TEST(CommandForm, PreviewWithoutTheUserPanelShowsItAgainAfterwards)
{
    Commands c;
    Commands::newReport();
    QWidget panel;
    panel.show();
    gui::Host().userPanel = &panel;
    bool previewShown = false;
    bool panelHidden = false;
    // Checks, from inside the modal loop, that a preview window is up and the panel is hidden, and
    // then closes the preview.
    QTimer::singleShot(0, [&] {
        auto* preview = qobject_cast<TQRPreviewWindow*>(QApplication::activeModalWidget());
        previewShown = preview != nullptr;
        panelHidden = panel.isHidden();
        if (preview)
            preview->close();
    });
    Commands::run("acPreviewAsRap");
    EXPECT_TRUE(previewShown);
    EXPECT_TRUE(panelHidden);
    EXPECT_TRUE(panel.isVisible());
    // The host's pointer is cleared before the panel, a local widget, is destroyed.
    gui::Host().userPanel = nullptr;
}

// Each question asked by the wizard or the open dialog arrives while the panel is hidden, and the
// panel is shown again afterwards.
TEST(CommandForm, TheUserPanelStepsAsideWhileTheWizardOrAnOpenDialogIsUp)
{
    Commands c;
    Commands::newReport();
    QWidget panel;
    panel.show();
    gui::Host().userPanel = &panel;
    for (const char* command : {"acNewReport", "acOpenReport"}) {
        QStringList hiddenAt;
        platform::ScriptedDialogs dialogs;
        // Every question is answered with a default Answer, which cancels it, and the panel's
        // state at that moment is recorded.
        dialogs.answerWith([&](const platform::Question& q) {
            if (panel.isHidden())
                hiddenAt << q.kind;
            return platform::Answer{}; // cancelled
        });
        Commands::run(command);
        // An equal count means the panel was hidden at every question; the next check rules out
        // zero questions.
        EXPECT_EQ(hiddenAt.size(), int(dialogs.asked().size())) << command;
        EXPECT_FALSE(hiddenAt.isEmpty()) << command;
        EXPECT_TRUE(panel.isVisible()) << command;
    }
    gui::Host().userPanel = nullptr;
}

namespace {

// Collects the texts of plain showMessage questions in the order they were asked, skipping every
// other kind.
QStringList PlainMessages(const platform::ScriptedDialogs& dialogs)
{
    QStringList out;
    for (const platform::Question& q : dialogs.asked())
        if (q.kind == "showMessage")
            out << q.text;
    return out;
}

} // namespace

// The script command and the editor act on whichever designer is active, and each report keeps a
// script memo of its own.
TEST(CommandForm, ScriptCommandAndEditorWorkOnTheActiveDesigner)
{
    Commands c;
    {
        platform::ScriptedDialogs dialogs;
        // Three answers, one for each "no project" message: the command, save and compile.
        dialogs.answerResult(1).answerResult(1).answerResult(1);
        Commands::run("acEditScr");
        frmScriptEditor()->btnSaveClick();
        frmScriptEditor()->btnCompileClick();
        EXPECT_EQ(PlainMessages(dialogs), QStringList({"Brak projektu", "Brak projektu", "Brak projektu"}));
        EXPECT_TRUE(frmScriptEditor()->LogText().isEmpty());
    }
    Commands::newReport();
    Commands::newReport();
    QMdiArea* area = c.main->MdiArea();
    area->setActiveSubWindow(area->subWindowList().first());
    TQuickRepExt* first = ReportDesigners().first()->QuickRepExt();
    TQuickRepExt* second = ReportDesigners().last()->QuickRepExt();
    // Opening the editor creates a script memo in the active, first report only.
    Commands::run("acEditScr");
    EXPECT_EQ(FindScriptMemo(*second), nullptr);
    TQRMemoExt* memo = FindScriptMemo(*first);
    ASSERT_NE(memo, nullptr);
    EXPECT_EQ(memo->Owner(), first);
    EXPECT_EQ(memo->parentWidget(), first);
    // The memo is a hidden 1 by 1 control at the origin, owned by and parented to the report, and
    // it starts with an empty begin/end block.
    EXPECT_EQ(memo->Bounds(), QRect(0, 0, 1, 1));
    EXPECT_EQ(memo->Lines(), QStringList({"begin", "", "end."}));
    EXPECT_FALSE(memo->Visible());
    ReportDesigners().first()->ShowReportControls();
    // Showing the report's controls still leaves the script memo hidden.
    EXPECT_FALSE(memo->isVisible());
    EXPECT_TRUE(frmScriptEditor()->isVisible());
    EXPECT_EQ(frmScriptEditor()->Text(), "begin\n\nend.");
    frmScriptEditor()->showMinimized();
    // Running the command again brings the minimized editor back.
    Commands::run("acEditScr");
    EXPECT_FALSE(frmScriptEditor()->isMinimized());

    // the editor saves into the active designer's report too
    area->setActiveSubWindow(area->subWindowList().last());
    // The CRLF line breaks are split into separate memo lines in the second report, and the first
    // memo keeps its text.
    frmScriptEditor()->SetText("begin\r\n  Hide('x');\r\nend.");
    frmScriptEditor()->btnSaveClick();
    ASSERT_NE(FindScriptMemo(*second), nullptr);
    EXPECT_EQ(FindScriptMemo(*second)->Lines(), QStringList({"begin", "  Hide('x');", "end."}));
    EXPECT_EQ(memo->Lines(), QStringList({"begin", "", "end."}));
}

// The editor's compile writes into the log, and a run leaves the report's design as it was.
TEST(CommandForm, ScriptEditorRunLogsWhatHappened)
{
    Commands c;
    Commands::newReport();
    TfrmRaportDesigner* designer = ActiveReportDesigner();
    TQuickRepExt* report = designer->QuickRepExt();
    QWidget* band = report->CreateQRControl("TQRBandExt", nullptr, 0, 40);
    auto* label = qobject_cast<TQRPrintable*>(report->CreateQRControl("TQRLabelExt", band, 10, 5));
    const QString bandName = AsComponent(band)->Name();
    Commands::run("acEditScr");
    TfrmScriptEditor* editor = frmScriptEditor();
    // A log line starts with a time of h:mm or hh:mm, with optional seconds, followed later by a
    // space.
    const QRegularExpression logLine("^\\d{1,2}:\\d{2}(:\\d{2})?.* ");

    editor->SetText("begin\n  Hide('Tekst_0')\n  Show('Tekst_0');\nend.");
    editor->btnCompileClick();
    EXPECT_TRUE(editor->LogText().contains(logLine));
    EXPECT_TRUE(editor->LogText().endsWith(" Błąd kompilacji skryptu w wierszu 3, kolumnie 3: Oczekiwano ';', a jest "
                                           "'Show'"))
        << editor->LogText().toStdString();
    // The memo holds the four lines of the failed text, so compile stores the text in the report
    // even when it fails.
    EXPECT_EQ(FindScriptMemo(*report)->Lines().size(), 4);

    // one run per band, then one for the report; the run leaves the design as it was
    editor->SetText("begin\n  ShowMessage(GetCaller());\n  Hide('Tekst_0');\nend.");
    platform::ScriptedDialogs dialogs;
    // GetCaller is shown once per band and once for the report, so two messages need two answers.
    dialogs.answerResult(1).answerResult(1);
    editor->btnCompileClick();
    EXPECT_EQ(PlainMessages(dialogs), QStringList({bandName, "PROJEKT"}));
    EXPECT_TRUE(editor->LogText().contains(logLine));
    EXPECT_TRUE(editor->LogText().endsWith(" compilation finished.")) << editor->LogText().toStdString();
    // A successful compile leaves a single log line with no line break.
    EXPECT_EQ(editor->LogText().count('\n'), 0);
    // The Hide run during compilation does not carry over to the design.
    EXPECT_TRUE(label->Enabled());

    // the designer's activation bound the report's preview to the script
    editor->SetText("begin Hide('Tekst_0') end.");
    editor->btnSaveClick();
    // ShownPreview returns the text shown by the preview that acPreview opens; the saved script
    // hides Tekst_0 there.
    const QString shown = ShownPreview([] { Commands::run("acPreview"); });
    EXPECT_FALSE(shown.isEmpty());
    EXPECT_FALSE(shown.contains("Tekst_0")) << shown.toStdString();
    EXPECT_TRUE(label->Enabled());
}

// Hot keys reach buttons from the designer and from the user panel, and F12 shows the inspector
// only while no button is given it.
TEST(CommandForm, HotKeysInTheDesignerAndTheUserPanelWithTheInspectorDockedInIt)
{
    testsupport::TempDir tmp;
    testsupport::UsersDb db{tmp};
    db.addUser({1, "JAN", "x", {}, 1, 1, 1});
    db.open(2);
    Commands c;
    gui::InstallGUIHooks(c.main.get());
    InstallInspector(c.main.get());
    // The guard puts back the GUI host, the action table and the start values even when an
    // assertion ends the test early.
    const auto clean = qScopeGuard([] {
        gui::Host() = gui::GUIHost{};
        gui::localActionTable().close();
        shell::ResetStartValues();
    });
    // The start mode is set before the GUI items load, and the start values are reset again
    // afterwards.
    shell::StartMode = 2;
    gui::LoadGUIItems(gui::localActionTable());
    shell::ResetStartValues();
    shell::CurrentUserKey = 1;
    // the user's key of "Widok 100 %" as a build merges it, and his inspector kept in his panel
    gui::SaveButtonHotKey(90, 1, "F7 ");
    gui::LoadUserHotKeys(1, gui::localActionTable());
    QSqlQuery(shell::UsersDatabase())
        .exec("insert into QRP_GUI_UZYTKOWNIK (UZYTKOWNIK, PRIV_MENU_DOCK_ON_START) values (1, 1)");
    Commands::newReport();
    TfrmRaportDesigner* d = ActiveReportDesigner();
    TQuickRepExt* r = d->QuickRepExt();
    r->SetZoom(37);
    QTest::keyClick(d, Qt::Key_F7);
    EXPECT_EQ(r->Zoom(), 100);
    // F12 shows the inspector while no button carries the key
    TfrmRepMenager& inspector = frmRepMenager();
    QTest::keyClick(d, Qt::Key_F12);
    EXPECT_FALSE(inspector.isHidden());

    // the designer's right click shows the panel, which takes the inspector in
    EXPECT_EQ(gui::QrUserPrivGUIForm(), nullptr);
    // A right click on the report creates the panel, which did not exist before, and docks the
    // inspector in it.
    QTest::mousePress(r, Qt::RightButton, {}, QPoint(20, 20));
    QTest::mouseRelease(r, Qt::RightButton, {}, QPoint(20, 20));
    gui::TQrUserPrivGUIForm* panel = gui::QrUserPrivGUIForm();
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->isVisible());
    EXPECT_EQ(gui::DockSiteOf(&inspector), panel);
    EXPECT_FALSE(inspector.isHidden());

    // F12 given to a button runs the button, from the designer and from the panel
    gui::SaveButtonHotKey(90, 1, "F12 ");
    gui::LoadUserHotKeys(1, gui::localActionTable());
    inspector.HideInspector();
    r->SetZoom(37);
    QTest::keyClick(d, Qt::Key_F12);
    EXPECT_EQ(r->Zoom(), 100);
    r->SetZoom(37);
    // The key pressed in the panel's box also reaches the button, and the inspector stays hidden.
    QTest::keyClick(panel->Box(), Qt::Key_F12);
    EXPECT_EQ(r->Zoom(), 100);
    EXPECT_TRUE(inspector.isHidden());
}
