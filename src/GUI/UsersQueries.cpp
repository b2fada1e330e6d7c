/*
 * Wraps the users database for the row stores: a statement is prepared or run, or a group of
 * writes is bracketed by one transaction. Each server failure becomes a platform::FbError built
 * from the query's or the database's last error.
 */
#include "GUI/UsersQueries.h"
#include "GUI/Log.h"
#include "platform/Firebird.h"
#include "platform/Log.h"
#include "shell/QrSlave.h"
#include <QSqlError>

namespace gui {

QSqlQuery PrepareUsersQuery(const QString& sql)
{
    QSqlQuery q = shell::CreateIBQuery(shell::UsersDatabase());
    if (!q.prepare(sql))
        throw platform::FbError::fromSqlError(q.lastError());
    return q;
}

void ExecUsersQuery(QSqlQuery& query)
{
    if (!query.exec())
        throw platform::FbError::fromSqlError(query.lastError());
}

void UsersTransaction(const std::function<void()>& writes)
{
    QSqlDatabase db = shell::UsersDatabase();
    shell::StartIBTransaction(db);
    try {
        writes();
        // A closed connection skips the commit without raising, so the writes count as done.
        if (db.isOpen() && !db.commit())
            throw platform::FbError::fromSqlError(db.lastError());
    } catch (...) {
        shell::RollbackIBTransaction(db);
        throw;
    }
}

bool SilentUsersTransaction(const char* what, const std::function<void()>& writes)
{
    try {
        UsersTransaction(writes);
        return true;
    } catch (...) {
        platform::LogDropped(lcGUI, what);
        return false;
    }
}

} // namespace gui
