// Statements of the configurable GUI on the users database: prepared queries that raise the
// server's error, and writes in a short transaction of their own.
#pragma once
#include "GUI/Log.h"
#include "platform/Firebird.h"
#include "platform/Log.h"
#include "shell/QrSlave.h"
#include <QSqlError>
#include <QSqlQuery>
#include <utility>

namespace gui {

inline QSqlQuery PreparedUsersQuery(const QString& sql)
{
    QSqlQuery q = shell::CreateIBQuery(shell::UsersDatabase());
    if (!q.prepare(sql))
        throw platform::FbError::fromSqlError(q.lastError());
    return q;
}

inline void ExecOrThrow(QSqlQuery& q)
{
    if (!q.exec())
        throw platform::FbError::fromSqlError(q.lastError());
}

// Runs the writes in their own transaction; a failure is rolled back and raised again.
template <class Writes>
void InOwnTransactionOrThrow(Writes&& writes)
{
    QSqlDatabase db = shell::UsersDatabase();
    shell::StartIBTransaction(db);
    try {
        writes();
        if (db.isOpen() && !db.commit())
            throw platform::FbError::fromSqlError(db.lastError());
    } catch (...) {
        shell::RollbackIBTransaction(db);
        throw;
    }
}

// The same, with the failure logged as what: false.
template <class Writes>
bool InOwnTransaction(const char* what, Writes&& writes)
{
    try {
        InOwnTransactionOrThrow(std::forward<Writes>(writes));
        return true;
    } catch (...) {
        platform::LogDropped(lcGUI, what);
        return false;
    }
}

} // namespace gui
