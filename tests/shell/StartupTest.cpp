/*
 * Drives program startup end to end against a temporary users database. The splash's behaviour
 * depends on the start mode: with -u it shows progress and creates the program's QRP_ tables, and
 * with -r it hides progress and creates none. A missing boot.xml or a missing database ends
 * startup, quietly or with an exception that names the paths. Two further tests cover Qt's dialogs
 * in Polish and the program icon that windows inherit. Each startup test deletes the global data
 * module and resets the start values so that tests do not share state.
 */
#include "shell/Application.h"
#include "shell/IBDMLOG.h"
#include "shell/Splash.h"
#include "shell/StartMode.h"
#include "shell/fmain.h"
#include "platform/Dialogs.h"
#include "UsersDbFixture.h"
#include <QApplication>
#include <QFile>
#include <QProgressBar>
#include <QSqlQuery>
#include <QTranslator>
#include <gtest/gtest.h>

using namespace shell;

TEST(Startup, ModeTwoShowsProgressCreatesTheTablesAndReachesTheMainWindow)
{
    testsupport::TempDir tmp;
    testsupport::UsersDb db(tmp);
    db.writeBootFile();
    ResetStartValues();
    ParseCommandLine({"-u"});
    // ShowSplash returns true once startup succeeds, and by then the splash is hidden again with
    // its progress bar at 99.
    ASSERT_TRUE(ShowSplash());
    EXPECT_FALSE(frmSplash()->isVisible());
    EXPECT_FALSE(frmSplash()->ProgressBar()->isHidden());
    EXPECT_EQ(frmSplash()->ProgressBar()->value(), 99);
    QSqlQuery q(UsersDatabase());
    ASSERT_TRUE(q.exec("select count(*) from RDB$RELATIONS where RDB$RELATION_NAME starting with 'QRP_'"));
    q.next();
    EXPECT_EQ(q.value(0).toInt(), 14);
    // Releases the query so that no statement stays open on the users connection while the main
    // window runs and the module is deleted.
    q = QSqlQuery();
    TfrmMain main({"-u"});
    main.show();
    EXPECT_TRUE(main.isVisible());
    // The module is a global that ShowSplash created, so it is deleted and the pointer cleared;
    // otherwise later tests would find a dangling module.
    delete IBDLOG();
    SetIBDLOG(nullptr);
    ResetStartValues();
}

TEST(Startup, ModeOneHidesTheProgressAndCreatesNothing)
{
    testsupport::TempDir tmp;
    testsupport::UsersDb db(tmp);
    db.writeBootFile();
    ResetStartValues();
    ParseCommandLine({"-r"});
    ASSERT_TRUE(ShowSplash());
    EXPECT_TRUE(frmSplash()->ProgressBar()->isHidden());
    QSqlQuery q(UsersDatabase());
    ASSERT_TRUE(q.exec("select count(*) from RDB$RELATIONS where RDB$RELATION_NAME starting with 'QRP_'"));
    q.next();
    // In mode 1 no QRP_ table is created, so the count is 0 rather than 14.
    EXPECT_EQ(q.value(0).toInt(), 0);
    q = QSqlQuery();
    delete IBDLOG();
    SetIBDLOG(nullptr);
    ResetStartValues();
}

TEST(Startup, BadBootTargetsEndWithAMessageNamingTheFile)
{
    testsupport::TempDir tmp;
    testsupport::UsersDb db(tmp);
    ResetStartValues();
    {
        // The scripted answers last only for this block, so the cancel cannot answer any dialog
        // that comes later.
        platform::ScriptedDialogs script;
        script.cancel(); // no boot.xml and the dialog is cancelled: the program ends quietly
        EXPECT_FALSE(ShowSplash());
    }
    db.writeBootFile();
    // boot.xml now exists but points at a file that is gone, so startup must fail with an
    // exception instead of showing a dialog.
    QFile::remove(db.path());
    try {
        ShowSplash();
        FAIL() << "started without a users database";
    } catch (const std::exception& e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).contains("boot.xml")) << e.what();
        // and the path where the users database was looked for
        EXPECT_TRUE(QString::fromUtf8(e.what()).contains("(sprawdzono: " + db.path() + ")")) << e.what();
    }
    delete IBDLOG();
    SetIBDLOG(nullptr);
}

TEST(Startup, QtsOwnDialogsSpeakPolish)
{
    ASSERT_TRUE(InstallQtTranslations());
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), "Anuluj");
    EXPECT_NE(QCoreApplication::translate("QFileDialog", "Save As"), "Save As");
    EXPECT_NE(QCoreApplication::translate("QPrintDialog", "Print"), "Print");
    // What Qt's translation lacks comes from the program's own texts; the rest stays Qt's.
    EXPECT_EQ(QCoreApplication::translate("QPrintSettingsOutput", "Pages"), "Strony");
    EXPECT_EQ(QCoreApplication::translate("QPrintPropertiesWidget", "Advanced"), "Zaawansowane");
    EXPECT_EQ(QCoreApplication::translate("QFileDialog", "Look in:"), "Szukaj w:");
    // Removes every installed translator so that later tests see untranslated texts.
    qDeleteAll(qApp->findChildren<QTranslator*>());
    // A session that names no language shows Qt's dialogs in Polish; one that names one keeps it.
    for (const char* none : {"", "C", "POSIX", "C.UTF-8"})
        EXPECT_FALSE(SessionNamesALanguage(none)) << none;
    for (const char* language : {"pl_PL.UTF-8", "en_US.UTF-8", "de"})
        EXPECT_TRUE(SessionNamesALanguage(language)) << language;
}

TEST(Startup, EveryWindowShowsTheProgramsIcon)
{
    // The icon is found by its theme name, and the test checks that a plain QWidget with no icon
    // of its own inherits it and renders a 32-pixel pixmap.
    shell::UseProgramIcon();
    EXPECT_EQ(QApplication::windowIcon().name(), "applications-office");
    // A window that sets no icon of its own shows the program's, not the toolkit's.
    QWidget window;
    EXPECT_FALSE(window.windowIcon().pixmap(32).isNull());
    EXPECT_EQ(window.windowIcon().name(), "applications-office");
}
