// The users database on a Firebird server: a server restart is survived, and while the server is
// away the user is told once and an open report can still be saved.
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
#include "shell/Login.h"
#include "shell/ModalResult.h"
#include "shell/QrSlave.h"
#include <QFileInfo>
#include <gtest/gtest.h>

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

TEST_F(UsersOnServer, WhileTheServerIsAwayTheUserIsToldOnce)
{
    EXPECT_TRUE(shell::UserExists("DEMO"));
    server.Stop();
    platform::ScriptedDialogs script;
    script.answerResult(shell::mrOk);
    for (int i = 0; i < 3; ++i) {
        try {
            shell::UsersTableEmpty();
            ADD_FAILURE() << "a query on a stopped server succeeded";
        } catch (const platform::FbError& e) {
            EXPECT_TRUE(platform::Firebird::isConnectionLost(e)) << e.message().toStdString();
            shell::ReportException();
        }
    }
    ASSERT_EQ(script.asked().size(), 1u);
    EXPECT_TRUE(script.asked()[0].text.startsWith("Brak połączenia z serwerem bazy danych"))
        << script.asked()[0].text.toStdString();
    server.Start();
    EXPECT_FALSE(shell::UsersTableEmpty());
}

TEST_F(UsersOnServer, TheSaveRightWaitsForTheServerOrGivesUpQuietly)
{
    server.Stop();
    platform::ScriptedDialogs script;
    script.answerResult(shell::mrNo);
    EXPECT_THROW(shell::UserMayCreateReport(1), EAbort);
    ASSERT_EQ(script.asked().size(), 1u);
    EXPECT_TRUE(script.asked()[0].text.contains("Spróbować ponownie?")) << script.asked()[0].text.toStdString();

    // Asked again while the server is still away, then the server comes back before the next Yes.
    script.answerResult(shell::mrYes).answerWith([this](const platform::Question&) {
        server.Start();
        return platform::Answer{shell::mrYes, {}, {}};
    });
    EXPECT_TRUE(shell::UserMayCreateReport(1));
    EXPECT_EQ(script.asked().size(), 3u);
}

TEST_F(UsersOnServer, AReportOpenWhileTheServerRestartsIsSavedAfterwards)
{
    MainWindowFixture window;
    MainWindowFixture::NewReport();
    ASSERT_TRUE(ActiveReportDesigner());
    const QString target = tmp.file("po-restarcie.rap");
    server.Stop();
    platform::ScriptedDialogs script;
    // The right cannot be read: the user waits for the server, which comes back.
    script.answerWith([this](const platform::Question&) {
        server.Start();
        return platform::Answer{shell::mrYes, {}, {}};
    });
    script.answerText(target);
    acSaveExecute();
    ASSERT_EQ(script.asked().size(), 2u);
    EXPECT_EQ(script.asked()[1].kind, "saveFile");
    EXPECT_TRUE(QFileInfo(target).size() > 0);
    EXPECT_EQ(ActiveReportDesigner()->windowTitle(), target);
}

} // namespace
