// A users database for tests: an embedded Firebird file with the users table and its rows.
#pragma once
#include "TestSupport.h"
#include <QString>
#include <QVariant>

namespace testsupport {

struct UserRow {
    int key;
    QString login;
    QVariant haslo; // HASLO, null when invalid
    QVariant pass;  // PASS, null when invalid
    QVariant rap, szb, frm;
};

class UsersDb {
public:
    // Creates <dir>/TOLVIDAR/BAZY/USERS.GDB with UZYTKOWNICY and APP_IMAGE, the config folder
    // redirected to <dir>/cfg and the executable folder to <dir>/bin.
    explicit UsersDb(const TempDir& dir);
    ~UsersDb();
    void addUser(const UserRow& row);
    // Opens the connection of the program (IBDBTolvidarA) in the given start mode; on a Firebird
    // server when `server` ("host/port") is given, else embedded. The program's own tables are there,
    // as after its first start with -u, unless ownTables is false.
    void open(int startMode = 0, const QString& server = {}, bool ownTables = true);
    // boot.xml in the executable folder, pointing at the database (on the server when given).
    void writeBootFile(const QString& server = {});
    QString path() const { return m_path; }

private:
    const TempDir& m_dir;
    QString m_path;
    bool m_opened = false;
};

} // namespace testsupport
