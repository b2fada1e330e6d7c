// The users database on a Firebird server: a server restart is survived; while the server is away
// the user is told once an action, the rights read at the login stand and an open report is saved at
// once; workstations' transactions read what is committed and never wait for each other.
#include "TestSupport.h"
#include "ReportFixtures.h"
#include "ServerFixtures.h"
#include "UsersDbFixture.h"
#include "platform/Dialogs.h"
#include "platform/Firebird.h"
#include "reports/QuickRepExt.h"
#include "reports/ReportOperations.h"
#include "reports/designer/RaportDesigner.h"
#include "shell/Globals.h"
#include "shell/StartMode.h"
#include "shell/Login.h"
#include "shell/ModalResult.h"
#include "shell/QrSlave.h"
#include "shell/IBDMLOG.h"
#include <QCoreApplication>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <chrono>
#include <future>
#include <gtest/gtest.h>
#include <thread>

using namespace servertest;

namespace {

class UsersOnServer : public ::testing::Test {
protected:
    void SetUp() override
    {
        db.addUser({1, "DEMO", "demo", {}, 1, 1, 1});
        db.open(2, server.Address()); // the program's own tables: the designer's bars need them
        shell::CurrentUserKey = 1;
    }
    void TearDown() override
    {
        server.Start();
        shell::CurrentUserKey = -1;
    }
    TFirebirdServer& server = TFirebirdServer::Instance();
    testsupport::TempDir tmp;
    testsupport::UsersDb db{tmp};
};

TEST_F(UsersOnServer, ARestartedServerIsReachedAgainWithoutAQuestion)
{
    ASSERT_TRUE(shell::UsersDatabase().databaseName().startsWith(server.Address()));
    EXPECT_TRUE(shell::UserExists("DEMO"));
    server.Stop();
    server.Start();
    platform::ScriptedDialogs none; // any question fails the test
    EXPECT_TRUE(shell::UserExists("DEMO"));
    EXPECT_TRUE(shell::UserMayCreateReport(1));
    EXPECT_TRUE(none.asked().empty());
}

TEST_F(UsersOnServer, WhileTheServerIsAwayEachActionIsToldOnceAndNothingIsDropped)
{
    EXPECT_TRUE(shell::UserExists("DEMO"));
    server.Stop();
    platform::ScriptedDialogs script;
    script.answerResult(shell::mrOk).answerResult(shell::mrOk);
    const auto failingAction = [] {
        for (int i = 0; i < 3; ++i) {
            try {
                shell::UsersTableEmpty();
                ADD_FAILURE() << "a query on a stopped server succeeded";
            } catch (const platform::FbError& e) {
                EXPECT_TRUE(platform::Firebird::isConnectionLost(e)) << e.message().toStdString();
                shell::ReportException();
            }
        }
    };
    testsupport::LogCapture log;
    failingAction();
    ASSERT_EQ(script.asked().size(), 1u);
    EXPECT_TRUE(script.asked()[0].text.startsWith("Brak połączenia z serwerem bazy danych ("))
        << script.asked()[0].text.toStdString();
    EXPECT_TRUE(script.asked()[0].text.contains("można je zapisać"));
    // The statements after the first of one action fail for the same cause: written to the log.
    EXPECT_EQ(log.count("not shown, the lost connection was told in this action"), 2);
    // The next action is told again, in short: it was not done.
    QCoreApplication::processEvents();
    failingAction();
    ASSERT_EQ(script.asked().size(), 2u);
    EXPECT_TRUE(script.asked()[1].text.contains("polecenie wymaga tej bazy i nie zostało wykonane"))
        << script.asked()[1].text.toStdString();
    // The driver's words are its first diagnostic only: one line, short.
    for (const platform::Question& q : script.asked()) {
        const QString reason = q.text.section('(', 1).section(')', 0, 0);
        EXPECT_FALSE(reason.isEmpty());
        EXPECT_FALSE(reason.contains('\n') || reason.contains(" - ")) << reason.toStdString();
        EXPECT_LE(reason.size(), 201);
    }
    server.Start();
    EXPECT_FALSE(shell::UsersTableEmpty());
}

TEST_F(UsersOnServer, WhileTheServerIsAwayTheRightsReadAtTheLoginStand)
{
    db.addUser({2, "BEZ", "x", {}, 0, 1, 0});
    struct Login {
        const char* user;
        const char* password;
        bool report, templ, form;
    };
    for (const Login& l : {Login{"DEMO", "demo", true, true, true}, Login{"BEZ", "x", false, true, false}}) {
        shell::SilentLogin = true;
        shell::SilentLoginUser = l.user;
        shell::SilentLoginPassword = l.password;
        QString user, password;
        ASSERT_TRUE(shell::LoginUser(user, password)) << l.user;
        shell::SilentLogin = false;
        server.Stop();
        platform::ScriptedDialogs none; // no question: the rights stand
        EXPECT_EQ(shell::UserMayCreateReport(shell::CurrentUserKey), l.report) << l.user;
        EXPECT_EQ(shell::UserMayCreateTemplate(shell::CurrentUserKey), l.templ) << l.user;
        EXPECT_EQ(shell::UserMayCreateForm(shell::CurrentUserKey), l.form) << l.user;
        EXPECT_TRUE(none.asked().empty());
        server.Start();
    }
    // A user whose rights were never read: told, and nothing is saved.
    server.Stop();
    platform::ScriptedDialogs script;
    script.answerResult(shell::mrOk);
    EXPECT_THROW(shell::UserMayCreateReport(7), EAbort);
    ASSERT_EQ(script.asked().size(), 1u);
    EXPECT_TRUE(script.asked()[0].text.startsWith("Nie można sprawdzić prawa do zapisu pliku"));
}

TEST_F(UsersOnServer, WhileTheServerIsAwayAReportIsSavedAtOnceAndNewReportSaysWhyNot)
{
    shell::SilentLogin = true;
    shell::SilentLoginUser = "DEMO";
    shell::SilentLoginPassword = "demo";
    QString user, password;
    ASSERT_TRUE(shell::LoginUser(user, password));
    shell::SilentLogin = false;
    MainWindowFixture window;
    MainWindowFixture::NewReport();
    ASSERT_TRUE(ActiveReportDesigner());
    server.Stop();
    // Ctrl+S and the ribbon's save: the file dialog at once, the file written.
    const QString first = tmp.file("bez-serwera.rap");
    const QString second = tmp.file("bez-serwera-2.rap");
    {
        platform::ScriptedDialogs script;
        script.answerText(first);
        acSaveExecute();
        script.answerText(second);
        MainWindowFixture::Run("acSaveAsRap");
        ASSERT_EQ(script.asked().size(), 2u);
        EXPECT_EQ(script.asked()[0].kind, "saveFile");
        EXPECT_EQ(script.asked()[1].kind, "saveFile");
    }
    EXPECT_GT(QFileInfo(first).size(), 0);
    EXPECT_GT(QFileInfo(second).size(), 0);
    // "Nowy raport": told that the command needs the users database; no wizard without buttons.
    const int designers = int(ReportDesigners().size());
    {
        platform::ScriptedDialogs script;
        script.answerResult(shell::mrOk);
        MainWindowFixture::Run("acNewReport");
        ASSERT_EQ(script.asked().size(), 1u);
        EXPECT_EQ(script.asked()[0].kind, "message");
        EXPECT_TRUE(script.asked()[0].text.startsWith("Brak połączenia z serwerem bazy danych"))
            << script.asked()[0].text.toStdString();
    }
    EXPECT_EQ(int(ReportDesigners().size()), designers);
}

TEST_F(UsersOnServer, AWriteThatMeetsAnotherWorkstationsFailsAtOnceAndReadsSeeWhatIsCommitted)
{
    QSqlDatabase mine = shell::UsersDatabase();
    shell::ExecIBQuery("insert into QRP_GUI_HOT_KEY (UZYTKOWNIK, ITEM_TAG, ITEM_HOT_KEY) values (1, 5, 'F5')", mine);
    // This workstation changes the row and has not committed yet.
    shell::StartIBTransaction(mine);
    shell::ExecIBQuery("update QRP_GUI_HOT_KEY set ITEM_HOT_KEY = 'F6' where UZYTKOWNIK = 1", mine);

    struct Seen {
        bool updated = true;
        QString error;
        QString before, after;
    };
    std::promise<Seen> firstSteps;
    std::promise<void> committed;
    std::promise<QString> lastRead;
    std::future<Seen> seen = firstSteps.get_future();
    std::future<QString> seenLast = lastRead.get_future();
    // Another workstation: a connection of its own, made as the program makes it, on a thread.
    std::thread other([name = mine.databaseName(), &firstSteps, &lastRead, done = committed.get_future()] {
        {
            QSqlDatabase db = platform::Firebird::open("druga-stacja", shell::UsersConnectParams(name));
            db.transaction();
            const auto read = [&db] {
                QSqlQuery r(db);
                r.exec("select ITEM_HOT_KEY from QRP_GUI_HOT_KEY where UZYTKOWNIK = 1");
                return r.next() ? r.value(0).toString() : QString();
            };
            Seen result;
            {
                QSqlQuery q(db);
                result.updated = q.exec("update QRP_GUI_HOT_KEY set ITEM_HOT_KEY = 'F7' where UZYTKOWNIK = 1");
                result.error = q.lastError().databaseText();
            }
            result.before = read();
            firstSteps.set_value(result);
            done.wait();
            lastRead.set_value(read()); // in the same transaction
            db.rollback();
        }
        platform::Firebird::close("druga-stacja");
    });
    if (seen.wait_for(std::chrono::seconds(60)) != std::future_status::ready) {
        shell::RollbackIBTransaction(mine); // lets the waiting one go
        committed.set_value();
        other.join();
        FAIL() << "the other workstation waited for this one's transaction";
    }
    const Seen first = seen.get();
    EXPECT_FALSE(first.updated);
    EXPECT_TRUE(first.error.contains("lock conflict") || first.error.contains("deadlock")) << first.error.toStdString();
    EXPECT_EQ(first.before, "F5"); // nothing uncommitted is read
    shell::CommitIBTransaction(mine);
    committed.set_value();
    EXPECT_EQ(seenLast.get(), "F6"); // what was committed meanwhile is read at once
    other.join();
}

} // namespace
