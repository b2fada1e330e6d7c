/*
 * Opens, checks, creates and closes Firebird databases, through Qt's QIBASE driver or directly
 * through the client library, turning each failure into an FbError with the server's text and SQL
 * code. open() checks the name, sets the login and options, and may register the name for
 * read-committed nowait transactions or arm NoDbTriggers before db.open(); on failure it removes
 * the named connection before throwing. Before each close or detach, errno is cleared.
 * FbTransaction rolls back in its destructor unless commit() succeeded.
 */
#include "platform/Firebird.h"
#include "platform/SystemReason.h"
#include "platform/DriverText.h"
#include "platform/FirebirdAttach.h"
#include "platform/Settings.h"
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlError>
#include <cerrno>
#include <ibase.h>
#include <optional>

namespace platform {

namespace {

// Detaching, the engine opens a file of its own and retries while errno says EINTR, even once the
// call has succeeded: an EINTR left by an earlier interrupted call made it spin for ever.
void ClearInterrupted()
{
    errno = 0;
}

} // namespace

FbError::FbError(const QString& message, const QString& serverMessage, int code)
    : std::runtime_error(message.toStdString()), m_serverMessage(serverMessage), m_code(code)
{
}

QString FbError::shortServerMessage() const
{
    // Qt's driver joins the client's lines with " - ".
    const QStringList lines = m_serverMessage.split(QStringLiteral(" - "));
    // For lines "I/O error ...", "X", "Y" (three parts, more than two) the result is the first
    // part, ": ", and SystemReason("Y"); a two-part message keeps only its first part.
    QString first = lines.value(0);
    // A file the server could not read or write: the system's reason, the last line, goes with it.
    if (first.startsWith(QLatin1String("I/O error")) && lines.size() > 2)
        first += QStringLiteral(": ") + SystemReason(lines.last());
    return FirstDiagnostic(first);
}

FbError FbError::fromSqlError(const QSqlError& error, const QString& context)
{
    // The driver's database text is preferred; the general text stands in when it is empty.
    QString server = error.databaseText().trimmed();
    if (server.isEmpty())
        server = error.text().trimmed();
    bool ok = false;
    // A native code that is not a number gives 0, the same code the other throws use for none.
    const int code = error.nativeErrorCode().toInt(&ok);
    const QString message = context.isEmpty() ? server : context + QStringLiteral(": ") + server;
    return FbError(message, server, ok ? code : 0);
}

bool Firebird::isServerName(const QString& databaseName)
{
    // "host:/path", "host/3050:/path", "host:C:\path"; a lone drive letter ("C:\...") is local.
    static const QRegularExpression re(QStringLiteral("^[A-Za-z0-9._\\-\\[\\]]{2,}(/[0-9A-Za-z]+)?:"));
    return re.match(databaseName).hasMatch();
}

QSqlDatabase Firebird::open(const QString& connectionName, const FbConnectParams& params)
{
    const QString name = params.databaseName;
    if (name.isEmpty())
        throw FbError(QStringLiteral("Nie wskazano pliku bazy danych."), {}, 0);
    // Only a local name can be checked here: it must be an existing regular file, so a directory
    // fails too.
    if (!isServerName(name) && !QFileInfo(name).isFile())
        throw FbError(QStringLiteral("Nie znaleziono pliku bazy danych: %1").arg(name), {}, 0);

    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QIBASE"), connectionName);
    db.setDatabaseName(name);
    db.setUserName(params.user);
    // Empty with settingPassword: the SYSDBA setting; otherwise the given password, even an empty
    // one.
    db.setPassword(params.password.isEmpty() && params.settingPassword ? sysdbaPassword() : params.password);
    db.setConnectOptions(QStringLiteral("ISC_DPB_LC_CTYPE=UTF8"));
    // Registered before db.open(), since the attach hook looks the name up at attach time to note
    // the new handle.
    if (params.readCommittedNoWait)
        UseReadCommittedNoWait(name);
    // The guard lives until open() returns or throws, so only this attach is asked to skip
    // triggers.
    std::optional<NoDbTriggers> noTriggers;
    if (params.noDbTriggers)
        noTriggers.emplace();
    const bool opened = db.open();
    // applied() stays false when the attach did not add the no-triggers item (a parameter block of
    // another version); the opened connection is then closed, not kept.
    if (opened && noTriggers && !noTriggers->applied()) {
        ClearInterrupted();
        db.close();
        // The last handle is dropped before removeDatabase, so no copy of the connection is still
        // in use when it is removed.
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(connectionName);
        throw FbError(QStringLiteral("Nie można otworzyć bazy danych %1 bez uruchamiania jej wyzwalaczy.").arg(name),
                      {}, 0);
    }
    if (!opened) {
        FbError err = FbError::fromSqlError(db.lastError(),
                                            QStringLiteral("Nie można otworzyć bazy danych %1").arg(name));
        // Embedded, the engine holds the file for one process: say who and what to do.
        if (!isServerName(name) && err.serverMessage().contains(QLatin1String("already opened"), Qt::CaseInsensitive))
            err = FbError(QStringLiteral("Baza danych %1 jest używana przez inną kopię programu.\n"
                                         "Bez serwera Firebird plik bazy może otwierać tylko jeden program naraz; aby "
                                         "kilka stanowisk pracowało na wspólnej bazie, potrzebny jest serwer Firebird "
                                         "(w pliku boot.xml baza wskazana jako serwer:/ścieżka).")
                              .arg(name),
                          {}, err.code());
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(connectionName);
        throw err;
    }
    return db;
}

void Firebird::close(const QString& connectionName)
{
    {
        // false looks the name up without opening it; an unknown name gives an invalid handle,
        // which is skipped. The block ends db before removeDatabase.
        QSqlDatabase db = QSqlDatabase::database(connectionName, false);
        ClearInterrupted();
        if (db.isValid())
            db.close();
    }
    QSqlDatabase::removeDatabase(connectionName);
}

bool Firebird::ping(const QSqlDatabase& db)
{
    // A closed connection is false and an embedded one true, with no round trip.
    if (!db.isOpen() || !isServerName(db.databaseName()))
        return db.isOpen();
    const QVariant handle = db.driver() ? db.driver()->handle() : QVariant();
    // A handle of another size cannot be read as isc_db_handle; the connection then counts as
    // alive rather than lost.
    if (!handle.isValid() || handle.metaType().sizeOf() != sizeof(isc_db_handle))
        return true;
    isc_db_handle h = *static_cast<const isc_db_handle*>(handle.data());
    ISC_STATUS_ARRAY status{};
    return fb_ping(status, &h) == 0;
}

bool Firebird::isConnectionLost(const FbError& error)
{
    // -902 is also a refused login or a missing file; the texts tell a lost connection apart. Once
    // the client has seen the connection fail, the attachment reads as no active connection (-904).
    static const QRegularExpression lost(
        QStringLiteral("connection (lost|shutdown|rejected)|Error (reading|writing) data (from|to) the connection|"
                       "Unable to complete network request|connection is not active|network error|"
                       "no active connection"),
        QRegularExpression::CaseInsensitiveOption);
    // Both the code and a matching text are needed: -902 with "Unable to complete network request"
    // is lost, -902 with a text matching none of the patterns is not.
    return (error.code() == -902 || error.code() == -904)
           && lost.match(error.serverMessage() + u' ' + error.message()).hasMatch();
}

QString FbStatusText(const std::intptr_t* status)
{
    static_assert(sizeof(ISC_STATUS) == sizeof(std::intptr_t));
    QString text;
    char buf[1024];
    const ISC_STATUS* p = status;
    // fb_interpret moves p past each message and returns 0 at the end; each message fits the
    // 1024-byte buffer and goes on its own line.
    while (fb_interpret(buf, sizeof buf, &p)) {
        if (!text.isEmpty())
            text += '\n';
        text += QString::fromLocal8Bit(buf);
    }
    return text;
}

namespace {

QByteArray quoted(const QString& s)
{
    // Doubles single quotes for an SQL string literal: a'b becomes 'a''b'.
    QString q = s;
    q.replace('\'', QStringLiteral("''"));
    return "'" + q.toUtf8() + "'";
}

} // namespace

void Firebird::createDatabase(const QString& databaseName, const QString& user, const QString& password,
                              const QString& charset, int pageSize)
{
    // The charset goes into the statement unquoted, so only letters, digits and underscores pass.
    static const QRegularExpression charsetRe(QStringLiteral("^[A-Za-z0-9_]+$"));
    if (!charsetRe.match(charset).hasMatch())
        throw FbError(QStringLiteral("Nieprawidłowy zestaw znaków: %1").arg(charset), {}, 0);
    // An existing local file is never overwritten; a server path is left to the server.
    if (!isServerName(databaseName) && QFileInfo::exists(databaseName))
        throw FbError(QStringLiteral("Plik bazy danych już istnieje: %1").arg(databaseName), {}, 0);

    const QByteArray sql = "CREATE DATABASE " + quoted(databaseName) + " USER " + quoted(user) + " PASSWORD "
                           + quoted(password.isEmpty() ? sysdbaPassword() : password) + " PAGE_SIZE "
                           + QByteArray::number(pageSize) + " DEFAULT CHARACTER SET " + charset.toLatin1();

    ISC_STATUS_ARRAY status{};
    isc_db_handle db = 0;
    isc_tr_handle tr = 0;
    // With db and tr at 0, the CREATE DATABASE statement runs without an attachment and leaves the
    // new attachment in db; 3 is the SQL dialect.
    if (isc_dsql_execute_immediate(status, &db, &tr, 0, sql.constData(), 3, nullptr)) {
        const QString server = FbStatusText(status);
        throw FbError(QStringLiteral("Nie można utworzyć bazy danych %1: %2").arg(databaseName, server), server,
                      static_cast<int>(isc_sqlcode(status)));
    }
    ClearInterrupted();
    // The attachment the create left open is detached at once.
    isc_detach_database(status, &db);
}

void Firebird::setForcedWrites(const QString& databaseName, bool on)
{
    QByteArray dpb;
    dpb.append(char(isc_dpb_version1));
    // Each version-1 item is a tag, one length byte and the value, which is why the password is
    // cut to 255 bytes.
    const auto add = [&dpb](char item, const QByteArray& value) {
        dpb.append(item);
        dpb.append(char(value.size()));
        dpb.append(value);
    };
    add(char(isc_dpb_user_name), QByteArrayLiteral("SYSDBA"));
    add(char(isc_dpb_password), sysdbaPassword().toUtf8().left(255));
    add(char(isc_dpb_force_write), QByteArray(1, on ? char(1) : char(0)));
    add(char(isc_dpb_no_db_triggers), QByteArray(1, char(1)));
    const QByteArray name = databaseName.toUtf8();
    ISC_STATUS_ARRAY status{};
    isc_db_handle db = 0;
    // This name resolves to the program's own isc_attach_database wrapper, so a server name also
    // gets its login-method and program-name items.
    if (isc_attach_database(status, short(name.size()), name.constData(), &db, short(dpb.size()), dpb.constData())) {
        const QString server = FbStatusText(status);
        throw FbError(QStringLiteral("Nie można otworzyć bazy danych %1: %2").arg(databaseName, server), server,
                      static_cast<int>(isc_sqlcode(status)));
    }
    ClearInterrupted();
    isc_detach_database(status, &db);
}

FbTransaction::FbTransaction(QSqlDatabase db) : m_db(std::move(db))
{
    if (!m_db.transaction())
        throw FbError::fromSqlError(m_db.lastError(), QStringLiteral("Nie można rozpocząć transakcji"));
    // m_open is set only once the transaction began; a failed begin throws from the constructor,
    // so no destructor runs.
    m_open = true;
}

FbTransaction::~FbTransaction()
{
    // A destructor cannot report failure, so the rollback's result goes unused.
    if (m_open)
        m_db.rollback();
}

void FbTransaction::commit()
{
    if (!m_db.commit())
        throw FbError::fromSqlError(m_db.lastError(), QStringLiteral("Nie można zatwierdzić transakcji"));
    // Cleared only after a successful commit: when commit throws, m_open stays true and the
    // destructor still rolls back.
    m_open = false;
}

} // namespace platform
