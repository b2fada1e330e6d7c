// Statements of the GUI's row stores on the users database.
#pragma once
#include <QSqlQuery>
#include <QString>
#include <functional>

namespace gui {

// A statement prepared on the users database; a server error raises platform::FbError.
QSqlQuery PrepareUsersQuery(const QString& sql);
// Runs a prepared statement; a server error raises platform::FbError.
void ExecUsersQuery(QSqlQuery& query);
// Runs the writes in one transaction of the users database; a failure (the commit's too) rolls it
// back and raises again.
void UsersTransaction(const std::function<void()>& writes);
// The same, the failure only logged (what: what was not written): false.
bool SilentUsersTransaction(const char* what, const std::function<void()>& writes);

} // namespace gui
