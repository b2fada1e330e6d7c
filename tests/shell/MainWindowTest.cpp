/*
 * Tests the main window's handling of keys, dropped files, status text, command-line report, first
 * activation and closing. The Recorder swaps the global Hooks() callbacks for lambdas that append
 * a text per call, so each test compares the calls list with the expected sequence. SilentStart
 * prepares a users database and parses a command line before the window is built, which
 * FormActivate then uses to log in. Each test resets the start values and the hooks so that no
 * state carries over.
 */
#include "shell/Globals.h"
#include "shell/MainHooks.h"
#include "shell/ModalResult.h"
#include "shell/StartMode.h"
#include "shell/fmain.h"
#include "platform/Dialogs.h"
#include "UsersDbFixture.h"
#include <QDockWidget>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTest>
#include <gtest/gtest.h>

using namespace shell;

namespace {
// Records what the main window asks of the hooks.
struct Recorder {
    QStringList calls;
    Recorder()
    {
        // Starts from empty hooks, so nothing from an earlier test stays installed. The destructor
        // empties them again.
        Hooks() = MainHooks{};
        Hooks().runCommand = [this](const QString& c, QObject*) { calls << c; };
        Hooks().closeExpMenus = [this] { calls << "CloseExpMenus"; };
        // Key names come from QKeySequence, so a hot key is recorded as, for example, "hotkey F5".
        Hooks().hotKeyText = [](int key, Qt::KeyboardModifiers) { return QKeySequence(key).toString(); };
        Hooks().executeHotKey = [this](const QString& k) {
            calls << "hotkey " + k;
            // Returning true reports the hot key as handled.
            return true;
        };
        Hooks().openReportFile = [this](const QString& f) { calls << "open " + f; };
        Hooks().saveGUIMenu = [this] { calls << "SaveGUIMenu"; };
    }
    ~Recorder() { Hooks() = MainHooks{}; }
};

// A users database with the user DEMO (key 5), opened, and the command line parsed.
struct SilentStart {
    testsupport::TempDir tmp;
    testsupport::UsersDb db{tmp};
    explicit SilentStart(const QStringList& parameters)
    {
        db.addUser({5, "DEMO", "demo", {}, 1, 1, 1});
        // The database is opened before the command line is parsed, so a silent login in
        // FormActivate can find user DEMO.
        db.open();
        ResetStartValues();
        CurrentUserKey = -1;
        ParseCommandLine(parameters);
    }
    ~SilentStart() { ResetStartValues(); }
};

// A stand-in for a designer window: an MDI child with a focused edit that can refuse to close.
class Child : public QWidget {
public:
    bool refuse = false;
    QLineEdit* edit = new QLineEdit(this);
protected:
    // When refuse is set, the close is ignored, which lets a test see the main window's close
    // being cancelled.
    void closeEvent(QCloseEvent* e) override
    {
        if (refuse)
            e->ignore();
        else
            e->accept();
    }
};
} // namespace

TEST(MainWindow, KeyTable)
{
    ResetStartValues();
    Recorder rec;
    TfrmMain main;
    main.show();
    struct Case {
        int key;
        Qt::KeyboardModifiers mods;
        const char* expected;
    };
    const Case cases[] = {
        {Qt::Key_C, Qt::ControlModifier, "acCopy"},
        {Qt::Key_V, Qt::ControlModifier, "acPaste"},
        {Qt::Key_X, Qt::ControlModifier, "acCut"},
        {Qt::Key_Z, Qt::ControlModifier, "acUndo"},
        {Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier, ""}, // nothing, no hot-key lookup
        {Qt::Key_Z, Qt::AltModifier, "hotkey Z"},                 // a hot key the dialog offers
        {Qt::Key_Z, Qt::AltModifier | Qt::ShiftModifier, ""},
        {Qt::Key_Delete, Qt::NoModifier, "acDelete"},
        {Qt::Key_Delete, Qt::ControlModifier, "acDelete"},
        {Qt::Key_Delete, Qt::ShiftModifier, ""}, // the shortcut of "Otwórz raport"
        {Qt::Key_Escape, Qt::NoModifier, "CloseExpMenus"},
        {Qt::Key_F5, Qt::NoModifier, "hotkey F5"},
    };
    for (const Case& c : cases) {
        rec.calls.clear();
        // Keys are sent to the main window itself, so they pass through its own handling.
        QTest::keyClick(&main, static_cast<Qt::Key>(c.key), c.mods);
        EXPECT_EQ(rec.calls.join("|"), QString(c.expected)) << c.key << " " << int(c.mods);
    }
}

TEST(MainWindow, KeysOfADesignerWindowDoNotReachTheMainWindow)
{
    ResetStartValues();
    Recorder rec;
    TfrmMain main;
    main.show();
    auto* child = new Child;
    QMdiSubWindow* sub = main.MdiArea()->addSubWindow(child);
    sub->show();
    child->edit->setFocus();
    // With focus in an MDI child, none of these keys may reach the main window's commands.
    QTest::keyClick(child->edit, Qt::Key_C, Qt::ControlModifier);
    QTest::keyClick(child->edit, Qt::Key_Delete);
    EXPECT_TRUE(rec.calls.isEmpty()) << rec.calls.join("|").toStdString();
    QTest::keyClick(&main, Qt::Key_Delete); // the main window itself still previews
    EXPECT_EQ(rec.calls, QStringList({"acDelete"}));
}

TEST(MainWindow, AnEditBoxDockedInTheMainWindowKeepsItsKeys)
{
    ResetStartValues();
    Recorder rec;
    TfrmMain main;
    auto* dock = new QDockWidget(&main);
    auto* edit = new QLineEdit(dock);
    dock->setWidget(edit);
    main.addDockWidget(Qt::LeftDockWidgetArea, dock);
    // Plain letters, Delete and Ctrl+Z must act as editing keys in a docked edit box, not as
    // main-window commands.
    QTest::keyClicks(edit, "cvxz");
    EXPECT_EQ(edit->text(), "cvxz");
    QTest::keyClick(edit, Qt::Key_Home);
    QTest::keyClick(edit, Qt::Key_Delete);
    EXPECT_EQ(edit->text(), "vxz");
    QTest::keyClick(edit, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(edit->text(), "cvxz");
    // Escape and F5 are not editing keys, so they still reach the main window.
    QTest::keyClick(edit, Qt::Key_Escape);
    EXPECT_EQ(rec.calls, QStringList({"CloseExpMenus"})); // the main window's own keys only
    QTest::keyClick(edit, Qt::Key_F5);
    EXPECT_EQ(rec.calls.last(), "hotkey F5");
}

TEST(MainWindow, DropsOpenOnlyReportsAndTemplatesInOrder)
{
    ResetStartValues();
    Recorder rec;
    TfrmMain main;
    // A name 200 characters long is still opened, and .SZB is matched in any letter case. The .olp
    // and .txt files are skipped, and the others are opened in the order dropped.
    const QString longName = "/tmp/" + QString(200, 'a') + ".rap";
    main.DropFiles({"/tmp/a.rap", "/tmp/b.SZB", "/tmp/c.olp", "/tmp/d.txt", longName});
    EXPECT_EQ(rec.calls, QStringList({"open /tmp/a.rap", "open /tmp/b.SZB", "open " + longName}));
}

TEST(MainWindow, StatusTexts)
{
    ResetStartValues();
    TfrmMain main;
    // The panel starts with the preview-zoom segment alone, each segment ending in " | ".
    EXPECT_EQ(main.PanelText(), "  | Podgląd 100 % | ");
    // Entry 1 adds the F10 segment.
    main.ChangePanelText({0, 1});
    EXPECT_EQ(main.PanelText(), "  | Podgląd 100 % |   F10 - wyrównywanie | ");
    main.AddPanelText(4);
    // A second AddPanelText with the same entry adds nothing.
    main.AddPanelText(4);
    EXPECT_EQ(main.PanelText().count("Ctrl+S - zapis raportu |"), 1);
    main.RemovePanelText(1);
    EXPECT_FALSE(main.PanelText().contains("F10"));
    EXPECT_EQ(main.windowTitle(), "TOLVIDAR.BI ver.14.90  (c) PELWARTH Systemy Informatyczne");
}

TEST(MainWindow, CommandLineReportIsTakenOnlyWithoutASwitch)
{
    ResetStartValues();
    ParseCommandLine({"raport.rap"});
    {
        // The window is built and destroyed within this scope, so the global checked afterwards is
        // what construction left.
        TfrmMain main({"raport.rap"});
    }
    EXPECT_EQ(CommandLineReportFile, "raport.rap");
    ResetStartValues();
    ParseCommandLine({"-l", "raport.rap"});
    {
        // With -l before it, the file name counts as a switch value, not as a report to open.
        TfrmMain main({"-l", "raport.rap"});
    }
    EXPECT_EQ(CommandLineReportFile, "");
}

TEST(MainWindow, FirstActivationLogsInSilentlyAndOpensTheCommandLineReport)
{
    SilentStart start({"-sl", "DEMO", "demo", "/tmp/x.rap"});
    Recorder rec;
    Hooks().loadGUIItems = [&] { rec.calls << "LoadGUIItems"; };
    Hooks().buildMainGUI = [&] { rec.calls << "BuildMainGUI"; };
    TfrmMain main({"-sl", "DEMO", "demo", "/tmp/x.rap"});
    EXPECT_TRUE(main.FormActivate());
    EXPECT_EQ(CurrentUserKey, 5);
    // Order of the first activation: silent login, GUI items, main GUI, then the command-line
    // report.
    EXPECT_EQ(rec.calls, QStringList({"LoadGUIItems", "BuildMainGUI", "open /tmp/x.rap"}));
    rec.calls.clear();
    EXPECT_TRUE(main.FormActivate()); // later activations do nothing
    EXPECT_TRUE(rec.calls.isEmpty());
}

TEST(MainWindow, AFailingStepOfTheFirstActivationIsShownAndTheStartGoesOn)
{
    SilentStart start({"-sl", "DEMO", "demo"});
    Recorder rec;
    // Loading the GUI items throws. The error text must appear in a message while the rest of the
    // start goes on.
    Hooks().loadGUIItems = [] { throw std::runtime_error("Table unknown - QRP_GUI_IMAGE"); };
    Hooks().buildMainGUI = [&] { rec.calls << "BuildMainGUI"; };
    platform::ScriptedDialogs script;
    script.answerResult(mrOk);
    TfrmMain main;
    bool activated = false;
    EXPECT_NO_THROW(activated = main.FormActivate());
    EXPECT_TRUE(activated);
    ASSERT_EQ(script.asked().size(), 1u);
    EXPECT_TRUE(script.asked()[0].text.contains("QRP_GUI_IMAGE"));
    EXPECT_EQ(CurrentUserKey, 5); // the login still ran
    EXPECT_EQ(rec.calls, QStringList({"BuildMainGUI"}));
}

TEST(MainWindow, ALoginThatCannotReadTheUsersTableEndsTheProgram)
{
    ResetStartValues();
    // No users database is open, so the login cannot read its table. Activation returns false
    // after one message, and the GUI is never built.
    ParseCommandLine({"-sl", "DEMO", "demo"}); // no users database open
    Recorder rec;
    Hooks().buildMainGUI = [&] { rec.calls << "BuildMainGUI"; };
    platform::ScriptedDialogs script;
    script.answerResult(mrOk);
    TfrmMain main;
    bool activated = true;
    EXPECT_NO_THROW(activated = main.FormActivate());
    EXPECT_FALSE(activated);
    EXPECT_EQ(script.asked().size(), 1u);
    EXPECT_TRUE(rec.calls.isEmpty());
    ResetStartValues();
}

TEST(MainWindow, FailedSilentLoginEndsBeforeTheGuiIsBuilt)
{
    SilentStart start({"-sl", "DEMO", "zle", "/tmp/x.rap"});
    Recorder rec;
    Hooks().buildMainGUI = [&] { rec.calls << "BuildMainGUI"; };
    platform::ScriptedDialogs script;
    script.answerResult(mrOk);
    TfrmMain main;
    // A wrong silent password ends activation before the GUI is built and before the window is
    // shown.
    EXPECT_FALSE(main.FormActivate());
    EXPECT_TRUE(rec.calls.isEmpty());
    EXPECT_FALSE(main.isVisible());
}

TEST(MainWindow, CloseAsksDesignersFirstAndSavesTheLayoutOnlyWhenAllClosed)
{
    ResetStartValues();
    Recorder rec;
    TfrmMain main;
    main.show();
    auto* child = new Child;
    child->refuse = true;
    main.MdiArea()->addSubWindow(child)->show();
    // One child refusing to close cancels the whole close, and the layout is not saved.
    EXPECT_FALSE(main.close());
    EXPECT_TRUE(main.isVisible());
    EXPECT_FALSE(rec.calls.contains("SaveGUIMenu"));
    child->refuse = false;
    EXPECT_TRUE(main.close());
    // Once every child closes, the GUI menu is saved as part of the close.
    EXPECT_TRUE(rec.calls.contains("SaveGUIMenu"));
}
