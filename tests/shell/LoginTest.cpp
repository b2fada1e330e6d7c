/*
 * Tests LoginUser in its two modes against a small users database. In interactive mode the login
 * dialog is answered, and in silent mode the -sl command-line values are used. ScriptedDialogs
 * gives prepared answers in order and records each dialog that was asked, so a test checks both
 * the result and the order of dialogs. The fixture stores passwords in several forms, as plain
 * text or as a digest, to cover each comparison rule. The rights checks and the position of the
 * login dialog are tested too.
 */
#include "shell/Globals.h"
#include "shell/IBDMLOG.h"
#include "shell/Komunikaty.h"
#include "shell/Login.h"
#include "shell/ModalResult.h"
#include "shell/QrSlave.h"
#include "shell/StartMode.h"
#include "platform/Dialogs.h"
#include "UsersDbFixture.h"
#include <QGuiApplication>
#include <QScreen>
#include <gtest/gtest.h>

using namespace shell;
using testsupport::UserRow;

namespace {
// The exact text shown after a failed interactive login, with its CR LF line break.
const QString kWrong = QString::fromUtf8(
    "Podane hasło lub login jest błędne ! \r\nSpróbuj jeszcze raz [mają znaczenie duże i małe litery]");

// Builds what a filled-in login dialog returns: result 1, with the user and password fields.
platform::Answer loginAnswer(const QString& user, const QString& password)
{
    return platform::Answer{1, {}, {{"user", user}, {"password", password}}};
}
} // namespace

class LoginTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Clears start values left by an earlier parse, such as those from -sl.
        ResetStartValues();
        CurrentUserKey = -1;
        // Fields: key, login, plain-text password, digest, then the three rights checked in
        // SaveRightsAreGrantedOnlyForOne.
        db.addUser({1, "JAN", "tajne", {}, 1, 0, 2});
        // ANNA has both a plain password and a digest. The digest is the one checked.
        db.addUser({2, "ANNA", "stare", MD5Hex(QString::fromUtf8("hasło")), {}, 1, 1});
        db.addUser({3, "PUSTY", "", {}, 0, {}, {}});
        db.addUser({4, "EWA", {}, "C63FDA27BC6AE9BA5001E926407BB00E", {}, {}, {}}); // "hasło" as the family stores it
        db.open();
    }
    void TearDown() override { ResetStartValues(); }
    testsupport::TempDir tmp;
    testsupport::UsersDb db{tmp};
};

TEST_F(LoginTest, InteractiveDecisionTable)
{
    struct Case {
        const char* user;
        const char* password;
        bool ok;
        int key;
    };
    const Case cases[] = {
        {"JAN", "tajne", true, 1},    // PASS null: HASLO in plain text
        {"jan", "tajne", false, -1},  // the login's case matters
        {"JAN", "TAJNE", false, -1},  // and the password's
        {"ANNA", "hasło", true, 2},   // digest: the plain password is hashed
        {"ANNA", "stare", false, -1}, // PASS wins over HASLO
        {"EWA", "hasło", true, 4},    // a digest written by another program of the family
        {"PUSTY", "", true, 3},       // an empty stored password
        {"NIKT", "", false, -1},      // not in the table
    };
    for (const Case& c : cases) {
        CurrentUserKey = -1;
        platform::ScriptedDialogs script;
        script.answer(loginAnswer(QString::fromUtf8(c.user), QString::fromUtf8(c.password)));
        // A failure produces three dialogs: the login, the error message answered OK, and the
        // login again, which is cancelled.
        if (!c.ok)
            script.answerResult(mrOk).cancel(); // the message, then the dialog again: given up
        QString u, p;
        EXPECT_EQ(LoginUser(u, p), c.ok) << c.user;
        EXPECT_EQ(CurrentUserKey, c.key) << c.user;
        if (!c.ok) {
            ASSERT_EQ(script.asked().size(), 3u) << c.user;
            EXPECT_EQ(script.asked()[1].text, kWrong);
            EXPECT_EQ(script.asked()[2].kind, "login");
            EXPECT_EQ(script.asked()[2].details.value("user").toString(), ""); // the edits were cleared
        }
    }
}

TEST_F(LoginTest, AServerErrorIsShownAndTheDialogComesBackAsItWas)
{
    // With no users database connection, the lookup fails with a server error instead of a
    // wrong-password result.
    delete IBDLOG(); // the users database is gone
    SetIBDLOG(nullptr);
    platform::ScriptedDialogs script;
    script.answer(loginAnswer("JAN", "tajne")).answerResult(mrOk).cancel();
    QString u, p;
    EXPECT_FALSE(LoginUser(u, p));
    ASSERT_EQ(script.asked().size(), 3u);
    EXPECT_EQ(script.asked()[1].kind, "message");
    EXPECT_EQ(script.asked()[2].kind, "login");
    EXPECT_EQ(script.asked()[2].details.value("user").toString(), "JAN");
}

TEST_F(LoginTest, DigestTextItselfFailsInteractivelyAndAWrongTryCanBeFollowedByARightOne)
{
    platform::ScriptedDialogs script;
    // The digest typed as a password is hashed again and does not match. The plain password typed
    // next does.
    script.answer(loginAnswer("ANNA", MD5Hex(QString::fromUtf8("hasło"))))
        .answerResult(mrOk)
        .answer(loginAnswer("ANNA", QString::fromUtf8("hasło")));
    QString u, p;
    EXPECT_TRUE(LoginUser(u, p));
    EXPECT_EQ(CurrentUserKey, 2);
    EXPECT_EQ(u, "ANNA");
}

TEST_F(LoginTest, SilentLoginComparesPlainText)
{
    struct Case {
        const char* user;
        QString password;
        bool ok;
    };
    const Case cases[] = {
        {"JAN", "tajne", true},
        {"JAN", "zle", false},
        {"ANNA", QString::fromUtf8("hasło"), false}, // a digest matches only itself
        {"ANNA", MD5Hex(QString::fromUtf8("hasło")), true},
        {"", "", false},
    };
    for (const Case& c : cases) {
        ResetStartValues();
        // The -sl switch followed by the login and password makes LoginUser skip the dialog.
        ParseCommandLine({"-sl", c.user, c.password});
        platform::ScriptedDialogs script;
        if (!c.ok)
            script.answerResult(mrOk);
        QString u, p;
        EXPECT_EQ(LoginUser(u, p), c.ok) << c.user;
        if (!c.ok) {
            ASSERT_EQ(script.asked().size(), 1u);
            EXPECT_EQ(script.asked()[0].text,
                      QString::fromUtf8("Podano błędne dane do logowania interaktywnego do TOLVIDAR.BI ! "));
            // A failed silent login shows a single message of kind W and no login dialog.
            EXPECT_EQ(script.asked()[0].details.value("kind").toString(), "W");
        }
    }
}

TEST_F(LoginTest, SaveRightsAreGrantedOnlyForOne)
{
    // A right is granted only when its column holds 1. The values 0, 2 and NULL, and a missing
    // user, all deny it.
    EXPECT_TRUE(UserMayCreateReport(1));    // 1
    EXPECT_FALSE(UserMayCreateTemplate(1)); // 0
    EXPECT_FALSE(UserMayCreateForm(1));     // 2
    EXPECT_FALSE(UserMayCreateReport(2));   // NULL
    EXPECT_TRUE(UserMayCreateTemplate(2));
    EXPECT_FALSE(UserMayCreateReport(99)); // no row
}

TEST(LoginEmptyTable, EndsWithTheNoUsersMessage)
{
    testsupport::TempDir tmp;
    testsupport::UsersDb db(tmp);
    db.open();
    ResetStartValues();
    platform::ScriptedDialogs script;
    // With no users at all, the first attempt ends with one message and no second dialog.
    script.answer(loginAnswer("JAN", "x")).answerResult(mrOk);
    QString u, p;
    EXPECT_FALSE(LoginUser(u, p));
    ASSERT_EQ(script.asked().size(), 2u);
    EXPECT_EQ(script.asked()[1].text, QString::fromUtf8("Brak listy uzytkownikow ! Proszę zdefiniować użytkowników "));
}

TEST(LoginDialog, OpensCentredOnTheScreen)
{
    TfrmLogin dialog;
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    const QPoint offset = dialog.geometry().center() - screen.center();
    // The dialog's centre may be off the screen's centre by at most 2 pixels in total, to allow
    // for rounding.
    EXPECT_LE(offset.manhattanLength(), 2) << offset.x() << "," << offset.y();
}
