/*
 * Checks users against the UZYTKOWNICY table of the users database and decides, per file kind,
 * whether the current user may save. LoginUser either compares the silent-login pair directly or
 * repeats the login dialog through platform::ask until a login succeeds, is cancelled or finds no
 * users; on success it sets CurrentUserKey and remembers the user's three save rights. Each save
 * check reads its right again and updates that memory; when the server connection is lost the
 * remembered right is used, and without one the user is told and EAbort is thrown. TfrmLogin
 * confirms on Enter or F12 and cancels on Escape, even while an edit has focus.
 */
#include "shell/Login.h"
#include "platform/Dialogs.h"
#include "platform/Firebird.h"
#include "shell/AppImage.h"
#include "shell/Globals.h"
#include "platform/Log.h"
#include "shell/Komunikaty.h"
#include "shell/Log.h"
#include "shell/ModalResult.h"
#include "shell/QrSlave.h"
#include "shell/StartMode.h"
#include <QApplication>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QSqlError>
#include <QSqlQuery>
#include <QToolButton>
#include <algorithm>
#include <map>
#include <string>

namespace shell {

namespace {

QSqlQuery byLogin(const QString& sql, const QString& login)
{
    // The login is bound as a parameter; a failed prepare or exec throws FbError. The query
    // returns before its first row, so callers call next().
    QSqlQuery q(UsersDatabase());
    if (!q.prepare(sql))
        throw platform::FbError::fromSqlError(q.lastError());
    q.bindValue(QStringLiteral(":IDENTYFIKATOR"), login);
    if (!q.exec())
        throw platform::FbError::fromSqlError(q.lastError());
    return q;
}

QString textOf(const QVariant& v)
{
    // Byte-array column values are decoded as UTF-8; any other value is converted directly.
    if (v.typeId() == QMetaType::QByteArray)
        return QString::fromUtf8(v.toByteArray());
    return v.toString();
}

bool readSaveRight(const char* column, int userKey)
{
    QSqlQuery q(UsersDatabase());
    // The column name is put into the SQL text because identifiers can't be bound; every caller
    // passes a literal column name.
    if (!q.prepare(QStringLiteral("select %1\nfrom UZYTKOWNICY\nwhere klucz=:klucz").arg(QLatin1String(column))))
        throw platform::FbError::fromSqlError(q.lastError());
    q.bindValue(QStringLiteral(":klucz"), userKey);
    if (!q.exec())
        throw platform::FbError::fromSqlError(q.lastError());
    // Granted only for a row whose value is non-null and exactly 1: 0, 2, NULL or an unknown key
    // all give false.
    return q.next() && !q.value(0).isNull() && q.value(0).toInt() == 1;
}

const char* const kRightColumns[] = {"DOSTEP_TOLVIDAR_BI_RAP", "DOSTEP_TOLVIDAR_BI_SZB", "DOSTEP_TOLVIDAR_BI_FRM"};

// The rights as the users database last gave them, by user key and column: what stands while its
// server is away.
std::map<std::pair<int, std::string>, bool>& KnownRights()
{
    // Created on first use and never cleared, so rights read for earlier user keys stay in it,
    // e.g. under {7, "DOSTEP_TOLVIDAR_BI_RAP"}.
    static std::map<std::pair<int, std::string>, bool> known;
    return known;
}

// Read from the users database; while its server is away the right read last (at the login at the
// latest) stands. Without one the user is told and nothing is saved (EAbort).
bool saveRight(const char* column, int userKey)
{
    const std::pair<int, std::string> key{userKey, column};
    try {
        const bool granted = readSaveRight(column, userKey);
        // Every successful read overwrites the memory, so a right revoked on the server is
        // remembered as false.
        KnownRights()[key] = granted;
        return granted;
    } catch (const platform::FbError& e) {
        // Errors other than a lost connection pass on unchanged.
        if (!platform::Firebird::isConnectionLost(e))
            throw;
        if (const auto known = KnownRights().find(key); known != KnownRights().end()) {
            qCWarning(lcShell, "save right %s of user %d taken as last read: %s", column, userKey,
                      qUtf8Printable(e.message()));
            return known->second;
        }
        ShowMessageDialog(QStringLiteral("TOLVIDAR"),
                          QStringLiteral("Nie można sprawdzić prawa do zapisu pliku: brak połączenia z serwerem bazy "
                                         "użytkowników (%1).\r\nRaport pozostaje otwarty; zapisz go, gdy serwer "
                                         "będzie dostępny.")
                              .arg(e.shortServerMessage()),
                          QStringLiteral("I"), 1);
        // Thrown only after the message, so the caller stops the save without showing another
        // error.
        throw EAbort();
    }
}

// The three rights of a user who has just logged in, so that they stand while the server is away.
void RememberSaveRights(int userKey)
{
    // Each column is read on its own, so one failure leaves the others remembered; failures are
    // logged and never stop the login.
    for (const char* column : kRightColumns) {
        try {
            KnownRights()[{userKey, column}] = readSaveRight(column, userKey);
        } catch (...) {
            platform::LogDropped(lcShell, "save right not read at the login");
        }
    }
}

enum class Check { Ok, Wrong, NoUsers };

Check checkInteractive(const QString& login, const QString& password)
{
    if (UsersTableEmpty())
        return Check::NoUsers;
    if (!UserExists(login))
        return Check::Wrong;
    const QString stored = GetUserPassword(login);
    // A 32-character stored value is taken as an MD5 hex digest, so the typed password is hashed
    // before comparing; any other length is compared as plain text. The comparison is
    // case-sensitive.
    const QString entered = stored.size() == 32 ? MD5Hex(password) : password;
    return stored == entered ? Check::Ok : Check::Wrong;
}

} // namespace

bool UsersTableEmpty()
{
    QSqlQuery q(UsersDatabase());
    if (!q.exec(QStringLiteral("select KLUCZ from UZYTKOWNICY")))
        throw platform::FbError::fromSqlError(q.lastError());
    // A single row is enough for the table to count as non-empty.
    return !q.next();
}

bool UserExists(const QString& login)
{
    // An empty login answers false without a query.
    if (login.isEmpty())
        return false;
    return byLogin(QStringLiteral("select KLUCZ from UZYTKOWNICY where IDENTYFIKATOR = :IDENTYFIKATOR"), login).next();
}

QString GetUserPassword(const QString& login)
{
    if (login.isEmpty())
        return {};
    QSqlQuery q = byLogin(
        QStringLiteral("select KLUCZ, PASS, HASLO from UZYTKOWNICY where IDENTYFIKATOR = :IDENTYFIKATOR"), login);
    if (!q.next())
        return {};
    // PASS is used unless it is NULL, then HASLO; an unknown login gives an empty string.
    return q.value(1).isNull() ? textOf(q.value(2)) : textOf(q.value(1));
}

int GetUserKey(const QString& login)
{
    // -1 for an empty or unknown login.
    if (login.isEmpty())
        return -1;
    QSqlQuery q = byLogin(QStringLiteral("select KLUCZ from UZYTKOWNICY where IDENTYFIKATOR = :IDENTYFIKATOR"), login);
    return q.next() ? q.value(0).toInt() : -1;
}

bool UserMayCreateReport(int userKey)
{
    return saveRight("DOSTEP_TOLVIDAR_BI_RAP", userKey);
}

bool UserMayCreateTemplate(int userKey)
{
    return saveRight("DOSTEP_TOLVIDAR_BI_SZB", userKey);
}

bool UserMayCreateForm(int userKey)
{
    return saveRight("DOSTEP_TOLVIDAR_BI_FRM", userKey);
}

SaveKind SaveKindOf(const QString& fileName)
{
    // Only the text after the last dot counts, ignoring case: "a.SZB" is a template, "a.frm" a
    // form, and any other name, even one without an extension, a report.
    const QString ext = QFileInfo(fileName).suffix();
    if (ext.compare(QLatin1String("szb"), Qt::CaseInsensitive) == 0)
        return SaveKind::Template;
    if (ext.compare(QLatin1String("frm"), Qt::CaseInsensitive) == 0)
        return SaveKind::Form;
    return SaveKind::Report;
}

bool MaySave(SaveKind kind)
{
    struct Right {
        bool (*granted)(int);
        const char* refusal;
    };
    static const Right rights[] = {
        {&UserMayCreateReport, " Nie masz praw do zapisu plików (*.rap) szablonów raportów !  "},
        {&UserMayCreateTemplate, " Nie masz praw do zapisu plików (*.szb) szablonów wydruków !  "},
        {&UserMayCreateForm, " Nie masz praw do zapisu plików (*.frm) szablonów formatek !  "},
    };
    // int(kind) picks the row, which are in the order report, template, form. EAbort or any other
    // exception from the right check passes on to the caller.
    const Right& right = rights[int(kind)];
    if (right.granted(CurrentUserKey))
        return true;
    ShowMessageDialog(QStringLiteral("TOLVIDAR RAPORT"), QString::fromUtf8(right.refusal), QStringLiteral("I"), 1);
    return false;
}

QString ProgramLogin;

bool LoginUser(QString& userName, QString& password)
{
    if (SilentLogin) {
        userName = SilentLoginUser;
        password = SilentLoginPassword;
        // The silent pair is compared with the stored value as it stands, with no MD5 step, and a
        // failure ends the login without retrying.
        if (UserExists(userName) && GetUserPassword(userName) == password) {
            CurrentUserKey = GetUserKey(userName);
            RememberSaveRights(CurrentUserKey);
            return true;
        }
        ShowMessageDialog(QString(), QStringLiteral("Podano błędne dane do logowania interaktywnego do TOLVIDAR.BI ! "),
                          QStringLiteral("W"), 1);
        return false;
    }

    QString user = userName;
    QString pass = password;
    for (;;) {
        // The question carries the last user name, and each round builds a new dialog filled with
        // the last values.
        const platform::Question q{
            QStringLiteral("login"), QStringLiteral("TOLVIDAR.BI - LOGOWANIE"), {}, {{QStringLiteral("user"), user}}};
        const platform::Answer a = platform::ask(q, [&] {
            TfrmLogin dlg;
            dlg.User->setText(user);
            dlg.Pass->setText(pass);
            const int r = dlg.exec();
            return platform::Answer{
                r == mrOk ? 1 : 0,
                {},
                {{QStringLiteral("user"), dlg.User->text()}, {QStringLiteral("password"), dlg.Pass->text()}}};
        });
        if (!a.accepted())
            return false;
        user = a.values.value(QStringLiteral("user")).toString();
        pass = a.values.value(QStringLiteral("password")).toString();
        Check check = Check::Wrong;
        try {
            check = checkInteractive(user, pass);
        } catch (...) {
            // A server error is shown and the dialog comes back as it was.
            ReportException();
            continue;
        }
        switch (check) {
        case Check::NoUsers:
            ShowMessageDialog(QString(), QStringLiteral("Brak listy uzytkownikow ! Proszę zdefiniować użytkowników "),
                              QStringLiteral("I"), 1);
            // With no users defined nobody can log in, so the login ends instead of asking again.
            return false;
        case Check::Wrong:
            ShowMessageDialog(
                QStringLiteral("Błąd"),
                QStringLiteral("Podane hasło lub login jest błędne ! \r\nSpróbuj jeszcze raz [mają znaczenie "
                               "duże i małe litery]"),
                QStringLiteral("I"), 1);
            // After a wrong login both fields come back empty.
            user.clear();
            pass.clear();
            continue;
        case Check::Ok:
            // Set before RememberSaveRights, which reads rights under this key.
            CurrentUserKey = GetUserKey(user);
            RememberSaveRights(CurrentUserKey);
            userName = user;
            password = pass;
            return true;
        }
    }
}

TfrmLogin::TfrmLogin(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmLogin"));
    setWindowTitle(QStringLiteral("TOLVIDAR.BI - LOGOWANIE"));
    setWindowFlags(Qt::Tool | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    LoginPicture = new QLabel(this);
    LoginPicture->setObjectName(QStringLiteral("LoginPicture"));
    LoginPicture->setGeometry(8, 8, 90, 90);
    LoginPicture->setScaledContents(true);
    const QImage img = LoadAppPicture(QStringLiteral("USER_LOGIN_IMAGE"));
    if (!img.isNull())
        LoginPicture->setPixmap(QPixmap::fromImage(img));

    auto* lUser = new QLabel(QStringLiteral("&Użytkownik :"), this);
    lUser->setObjectName(QStringLiteral("lUser"));
    User = new QLineEdit(this);
    User->setObjectName(QStringLiteral("User"));
    // Input limits: 10 characters for the user and 20 for the password.
    User->setMaxLength(10);
    User->setToolTip(QStringLiteral("Wpisz swój identyfikator  w programie"));
    lUser->setBuddy(User);

    auto* lPass = new QLabel(QStringLiteral("&Hasło          :"), this);
    lPass->setObjectName(QStringLiteral("lPass"));
    Pass = new QLineEdit(this);
    Pass->setObjectName(QStringLiteral("Pass"));
    Pass->setMaxLength(20);
    Pass->setEchoMode(QLineEdit::Password);
    Pass->setToolTip(QStringLiteral("Wpisz swoje haslo, aby zalogowac sie do programy"));
    lPass->setBuddy(Pass);
    // The labels as wide as their texts in the screen's font; the edits after them, the dialog
    // wider only when the font needs it.
    const int labelWidth = std::max({80, lUser->sizeHint().width(), lPass->sizeHint().width()});
    const int editLeft = 106 + labelWidth + 4;
    // At least 114 pixels, or eight 'W' widths if the font is wider.
    const int editWidth = std::max(114, User->fontMetrics().horizontalAdvance(QLatin1Char('W')) * 8);
    lUser->setGeometry(106, 16, labelWidth, 21);
    User->setGeometry(editLeft, 16, editWidth, 21);
    lPass->setGeometry(106, 46, labelWidth, 21);
    Pass->setGeometry(editLeft, 46, editWidth, 21);

    sbEnter = new QToolButton(this);
    sbEnter->setObjectName(QStringLiteral("sbEnter"));
    sbEnter->setText(QStringLiteral("&Zatwierdz"));
    sbEnter->setToolTip(QStringLiteral("Zatwierdzenie swojego logowania do baz danych"));
    sbEnter->setGeometry(106, 96, 96, 28);
    sbExit = new QToolButton(this);
    sbExit->setObjectName(QStringLiteral("sbExit"));
    sbExit->setText(QStringLiteral("&Porzuć"));
    sbExit->setToolTip(QStringLiteral("Porzucenie logowania do baz danych programu "));
    sbExit->setGeometry(208, 96, 96, 28);
    // With editLeft 190 and editWidth 114, 190 + 114 + 8 = 312, exactly the minimum width; a wider
    // font widens the dialog.
    setFixedSize(std::max(312, editLeft + editWidth + 8), 135);
    connect(sbEnter, &QToolButton::clicked, this, [this] { done(mrOk); });
    connect(sbExit, &QToolButton::clicked, this, [this] { done(mrCancel); });
    // The filters route the confirm and cancel keys to keyPressEvent even while an edit has focus.
    User->installEventFilter(this);
    Pass->installEventFilter(this);

    // Centred on the screen.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - QPoint(width() / 2, height() / 2));
}

void TfrmLogin::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    // F12 confirms the same way Enter does.
    case Qt::Key_F12: sbEnter->click(); return;
    case Qt::Key_Escape: sbExit->click(); return;
    default: QDialog::keyPressEvent(event);
    }
}

bool TfrmLogin::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Only these four keys are taken from the edits; all others reach the edit as usual.
        if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_F12 || key == Qt::Key_Escape) {
            keyPressEvent(static_cast<QKeyEvent*>(event));
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TfrmLogin::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Raised and activated so that the dialog is on top with focus in the user field.
    raise();
    activateWindow();
    User->setFocus();
    // Override cursors stack, so they are popped until none is left; otherwise a wait cursor set
    // by a caller would stay over the dialog.
    while (QApplication::overrideCursor())
        QApplication::restoreOverrideCursor();
}

} // namespace shell
