#include "shell/QrSlave.h"
#include <QSqlQuery>

namespace shell {

QSqlQuery CreateIBQuery(QSqlDatabase db)
{
    return QSqlQuery(db);
}

void StartIBTransaction(QSqlDatabase db)
{
    if (db.isOpen())
        db.transaction(); // false when one is already running: nothing to start
}

void CommitIBTransaction(QSqlDatabase db)
{
    if (db.isOpen())
        db.commit();
}

void RollbackIBTransaction(QSqlDatabase db)
{
    if (db.isOpen())
        db.rollback();
}

} // namespace shell
