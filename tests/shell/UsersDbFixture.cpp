/*
 * Builds a throwaway users database for the shell tests. The constructor points the config and
 * executable folders into the temporary directory, creates the Firebird file with the two tables
 * the program reads, and closes its setup connection again. addUser inserts rows, either through
 * that setup connection or, after open, through the program's own connection. open installs a
 * global data module, and the destructor deletes it only if open was called. writeBootFile writes
 * the boot.xml that makes startup find this database.
 */
#include "UsersDbFixture.h"
#include "platform/AppPaths.h"
#include "platform/Firebird.h"
#include "platform/MemTable.h"
#include "shell/BootXmlDialog.h"
#include "shell/IBDMLOG.h"
#include <QDir>
#include <QSqlQuery>
#include <stdexcept>

namespace testsupport {

namespace {
// This name is kept apart from the program's own connection so that setup never disturbs it.
const char* kConnection = "fixture-setup";
}

UsersDb::UsersDb(const TempDir& dir) : m_dir(dir)
{
    platform::setConfigDir(dir.file("cfg"));
    platform::setExecutableDir(dir.file("bin"));
    // Only the folders are created; the cfg folder is left to be made by whatever writes to it.
    QDir().mkpath(dir.file("bin"));
    QDir().mkpath(dir.file("TOLVIDAR/BAZY"));
    m_path = dir.file("TOLVIDAR/BAZY/USERS.GDB");
    platform::Firebird::createDatabase(m_path, "SYSDBA", {});
    QSqlDatabase db = platform::Firebird::open(kConnection, platform::FbConnectParams(m_path));
    QSqlQuery q(db);
    const char* ddl[] = {
        "CREATE TABLE UZYTKOWNICY (KLUCZ INTEGER NOT NULL PRIMARY KEY, IDENTYFIKATOR VARCHAR(10), HASLO VARCHAR(10), "
        "PASS BLOB SUB_TYPE 1, DOSTEP_TOLVIDAR_BI_RAP INTEGER, DOSTEP_TOLVIDAR_BI_SZB INTEGER, DOSTEP_TOLVIDAR_BI_FRM INTEGER)",
        "CREATE TABLE APP_IMAGE (KLUCZ INTEGER NOT NULL PRIMARY KEY, UZYTKOWNIK INTEGER, ITEM_CAPTION VARCHAR(100), "
        "APP_IMAGE BLOB SUB_TYPE 0 SEGMENT SIZE 4096)",
    };
    for (const char* s : ddl)
        if (!q.exec(s))
            throw std::runtime_error("fixture DDL failed");
    // Both handles are released first so that no copy of the connection is still in use when it is
    // closed.
    db = QSqlDatabase();
    q = QSqlQuery();
    platform::Firebird::close(kConnection);
}

UsersDb::~UsersDb()
{
    // The module exists only after open, so a fixture that was never opened must not delete
    // anything.
    if (m_opened) {
        delete shell::IBDLOG();
        shell::SetIBDLOG(nullptr);
    }
    // Empty values undo the redirection, so later tests do not write into a folder that has
    // already been removed.
    platform::setConfigDir({});
    platform::setExecutableDir({});
}

void UsersDb::addUser(const UserRow& r)
{
    // After open, the row goes through the program's live connection, so the program sees it at
    // once.
    QSqlDatabase db = m_opened ? shell::UsersDatabase()
                               : platform::Firebird::open(kConnection, platform::FbConnectParams(m_path));
    {
        QSqlQuery q(db);
        q.prepare("INSERT INTO UZYTKOWNICY (KLUCZ, IDENTYFIKATOR, HASLO, PASS, DOSTEP_TOLVIDAR_BI_RAP, "
                  "DOSTEP_TOLVIDAR_BI_SZB, DOSTEP_TOLVIDAR_BI_FRM) VALUES (?, ?, ?, ?, ?, ?, ?)");
        // Typed null variants make an invalid field bind as NULL of its column's type. For
        // example, a row with an invalid haslo stores NULL in HASLO.
        const QVariant nullText{QMetaType::fromType<QString>()};
        const QVariant nullInt{QMetaType::fromType<int>()};
        q.addBindValue(r.key);
        q.addBindValue(r.login);
        q.addBindValue(r.haslo.isValid() ? r.haslo : nullText);
        q.addBindValue(r.pass.isValid() ? r.pass : nullText);
        q.addBindValue(r.rap.isValid() ? r.rap : nullInt);
        q.addBindValue(r.szb.isValid() ? r.szb : nullInt);
        q.addBindValue(r.frm.isValid() ? r.frm : nullInt);
        if (!q.exec())
            throw std::runtime_error("fixture insert failed");
    }
    // Only the temporary setup connection is closed; the program's connection stays open.
    if (!m_opened) {
        db = QSqlDatabase();
        platform::Firebird::close(kConnection);
    }
}

void UsersDb::open(int startMode, const QString& server, bool ownTables)
{
    auto* module = new shell::TIBDLOG;
    shell::SetIBDLOG(module);
    // With a server, the target becomes "host/port:path", for example
    // "localhost/3050:/tmp/x/TOLVIDAR/BAZY/USERS.GDB"; without one, the plain file path is used.
    module->Open(server.isEmpty() ? m_path : server + QLatin1Char(':') + m_path, startMode);
    m_opened = true;
    // Mode 2 creates the tables inside Open itself, as UsersSchemaTest shows. In every mode except
    // 2 and 5, each own table is created here one at a time.
    if (ownTables && startMode != 2 && startMode != 5)
        for (const shell::OwnTable& t : shell::OwnTables())
            module->CreateOwnTable(t);
}

void UsersDb::writeBootFile(const QString& server)
{
    // The boot data set holds a single row: the Linux server is switched on, and the users folder
    // is prefixed with "server:" when a server is given.
    platform::MemTable t;
    shell::CreateBootDataSet(t);
    t.append();
    t.setValue("SERVER_WINDOWS_ON", 0);
    t.setValue("SERVER_LINUX_ON", 1);
    t.setValue("PATH_TO_USERS_LINUX",
               (server.isEmpty() ? QString() : server + QLatin1Char(':')) + m_dir.file("TOLVIDAR/BAZY"));
    t.setValue("UNC_PATH_TO_USERS", m_dir.file("TOLVIDAR"));
    t.post();
    t.saveToFile(shell::BootFileName());
}

} // namespace testsupport
