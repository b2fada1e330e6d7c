// An ADO connection: a connection string that opens on demand, with hooks before and
// after connecting (the login session plugs in there). Data sets may share it.
#pragma once
#include "platform/data/ConnectionString.h"
#include <QObject>
#include <functional>
#include <memory>

class TDbConnection;

class TADOConnection : public QObject {
    Q_OBJECT
public:
    explicit TADOConnection(QObject* parent = nullptr) : QObject(parent) {}
    ~TADOConnection() override;

    QString ConnectionString() const { return FConnectionString; }
    // Closes an open connection first.
    void SetConnectionString(const QString& value);

    bool Connected() const { return FDb != nullptr; }
    // Connects: OnWillConnect may fill user and password or refuse (EAbort, nothing opens);
    // a connection that fails throws EDatabaseError with the driver's message.
    void Open();
    void Close();

    // Credentials the current connection was opened with (never part of ConnectionString).
    QString UserID() const { return FUserID; }
    QString Password() const { return FPassword; }

    // The items of the connection string; empty for a data-link file ("FILE NAME=").
    QStringList ConnectionParams() const;

    // The open database behind the connection; nullptr while closed.
    std::shared_ptr<TDbConnection> DbConnection() const { return FDb; }

    // Runs before each connect with empty user and password; false refuses the connect.
    std::function<bool(QString& userID, QString& password)> OnWillConnect;
    std::function<void()> OnAfterConnect;
    // What the connection is in a failure's sentence ("aliasu FIRMA"), when it is something.
    std::function<QString()> SourceName;
    // Runs when the database refused the login OnWillConnect gave (the login layer forgets it).
    std::function<void()> OnLoginRefused;

private:
    QString FConnectionString;
    QString FUserID;
    QString FPassword;
    std::shared_ptr<TDbConnection> FDb;
};
