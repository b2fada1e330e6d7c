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

void SilentUsersTransaction(const char* what, const std::function<void()>& writes)
{
    QSqlDatabase db = shell::UsersDatabase();
    shell::StartIBTransaction(db);
    try {
        writes();
        shell::CommitIBTransaction(db);
    } catch (...) {
        platform::LogDropped(lcGUI, what);
        shell::RollbackIBTransaction(db);
    }
}

} // namespace gui
