/*
 * Opens and closes one database connection for the data sets that share it. Open keeps a live
 * connection and replaces a lost one. It asks OnWillConnect for credentials, acquires the database
 * from the translated string and keeps the credentials only once that succeeds. A failure is
 * tagged with SourceName and, on a refused login, calls OnLoginRefused.
 */
#include "platform/data/ADOConnection.h"
#include "platform/data/DataSet.h"
#include "platform/data/DbConnection.h"

TADOConnection::~TADOConnection() = default;

void TADOConnection::SetConnectionString(const QString& value)
{
    Close();
    FConnectionString = value;
}

void TADOConnection::Open()
{
    // A connection the server dropped is opened again.
    if (FDb && !FDb->Lost())
        return;
    // The dropped connection is forgotten before Close releases this object's reference to it.
    if (FDb)
        FDb->Forget();
    Close();
    QString user, password;
    if (OnWillConnect && !OnWillConnect(user, password))
        throw EAbort();
    try {
        FDb = TDbConnection::Acquire(TranslateConnectionString(FConnectionString, user, password));
    } catch (EDatabaseError& e) {
        if (SourceName)
            e.NameSource(SourceName());
        if (e.Failure() == TDbFailure::Login && OnLoginRefused)
            OnLoginRefused();
        throw;
    }
    // Stored only after Acquire returned, so a failed open leaves the credentials that Close
    // cleared.
    FUserID = user;
    FPassword = password;
    if (OnAfterConnect)
        OnAfterConnect();
}

void TADOConnection::Close()
{
    FDb.reset();
    FUserID.clear();
    FPassword.clear();
}

QStringList TADOConnection::ConnectionParams() const
{
    const TConnectionReading reading = ReadConnectionString(FConnectionString);
    if (reading.Ado && reading.AdoItems.Has(QStringLiteral("FILE NAME")))
        return {};
    return ::ConnectionParams(FConnectionString);
}
