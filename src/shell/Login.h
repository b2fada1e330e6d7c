// Login against the users table and the per-user save rights.
#pragma once
#include <QDialog>

class QLabel;
class QLineEdit;
class QToolButton;

namespace shell {

// Interactive (login dialog, retried until the data are right or the user gives up) or, with
// SilentLogin, against the command-line values. Sets CurrentUserKey on success.
bool LoginUser(QString& userName, QString& password);
// The login name the program was started with (its first LoginUser).
extern QString ProgramLogin;

bool UsersTableEmpty();
bool UserExists(const QString& login);
QString GetUserPassword(const QString& login);
int GetUserKey(const QString& login);

// Save rights: granted only when the user's column holds 1. While the users database's server is
// away the right read last (at the login at the latest) stands; without one the user is told and
// EAbort is thrown (nothing is saved).
bool UserMayCreateReport(int userKey);
bool UserMayCreateTemplate(int userKey);
bool UserMayCreateForm(int userKey);

// The kinds of file a save right covers, by extension: "szb" print templates, "frm" forms, anything
// else (reports, offline packages) reports.
enum class SaveKind { Report, Template, Form };
SaveKind SaveKindOf(const QString& fileName);
// Whether CurrentUserKey may save a file of that kind; without the right the refusal is shown
// (message dialog). Throws EAbort when the right cannot be read.
bool MaySave(SaveKind kind);

// The login dialog: one submission per showing; the checks run in LoginUser.
class TfrmLogin : public QDialog {
    Q_OBJECT
public:
    explicit TfrmLogin(QWidget* parent = nullptr);
    QLineEdit* User = nullptr;
    QLineEdit* Pass = nullptr;
    QToolButton* sbEnter = nullptr;
    QToolButton* sbExit = nullptr;
    QLabel* LoginPicture = nullptr;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
};

} // namespace shell
