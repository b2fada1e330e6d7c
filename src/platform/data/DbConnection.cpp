#include "platform/data/DbConnection.h"
#include "platform/Firebird.h"
#include "platform/data/DataSet.h"
#include "platform/data/OdbcCursor.h"
#include "platform/data/OdbcDrivers.h"
#include "platform/data/OdbcSession.h"
#include <QHash>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>

namespace {

QHash<QString, std::weak_ptr<TDbConnection>>& Pool()
{
    static QHash<QString, std::weak_ptr<TDbConnection>> pool;
    return pool;
}

QString DriverMessage(const QSqlError& error)
{
    QString text = error.databaseText().trimmed();
    const QString driver = error.driverText().trimmed();
    if (text.isEmpty())
        text = driver;
    return text;
}

// QODBC passes a name holding "DRIVER=" or "SERVER=" as it is and puts "DSN=" before
// any other; a DSN string therefore goes without its own "DSN=" key, the DSN first.
QString QodbcDatabaseName(const QString& odbc)
{
    if (odbc.contains(QLatin1String("DRIVER="), Qt::CaseInsensitive)
        || odbc.contains(QLatin1String("SERVER="), Qt::CaseInsensitive))
        return odbc;
    TConnectionItems items = TConnectionItems::Parse(odbc);
    const QString dsn = items.Value(QStringLiteral("DSN"));
    items.Remove(QStringLiteral("DSN"));
    QStringList parts{OdbcValue(dsn)};
    parts << items.ToPairs();
    return parts.join(u';');
}

} // namespace

std::shared_ptr<TDbConnection> TDbConnection::Acquire(const TDbTarget& target)
{
    const QString key = target.Key();
    if (auto existing = Pool().value(key).lock()) {
        if (!existing->Lost())
            return existing;
        existing->Forget();
    }

    static int counter = 0;
    const QString name = QStringLiteral("tolvidar-data-%1").arg(++counter);
    if (target.kind == TDbTarget::Firebird) {
        platform::FbConnectParams params(target.database);
        if (!target.user.isEmpty())
            params.user = target.user;
        params.password = target.password;
        // A file here (an offline package's copies among them) opens without its own triggers; only
        // the administrator may ask that, which a local file's SYSDBA is.
        params.noDbTriggers = !platform::Firebird::isServerName(target.database)
                              && params.user.compare(QLatin1String("SYSDBA"), Qt::CaseInsensitive) == 0;
        try {
            platform::Firebird::open(name, params);
        } catch (const platform::FbError& e) {
            throw EDatabaseError(e.message());
        }
    } else {
        // A missing SQLite database is an error naming it, never a new empty file.
        const QString odbc = WithStreamingSwitch(WithoutCreatingDatabase(WithoutConnectStatements(target.odbc)));
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QODBC"), name);
            db.setDatabaseName(QodbcDatabaseName(odbc));
            db.setConnectOptions(QStringLiteral("SQL_ATTR_ACCESS_MODE=SQL_MODE_READ_ONLY"));
            QString message;
            if (!db.open()) {
                message = QStringLiteral("Nie można połączyć się z bazą danych: %1").arg(DriverMessage(db.lastError()));
            } else {
                try {
                    MakeSessionReadOnly(db);
                } catch (const EDatabaseError& e) {
                    message = e.Message();
                    db.close();
                }
            }
            if (!message.isEmpty()) {
                db = QSqlDatabase();
                QSqlDatabase::removeDatabase(name);
                throw EDatabaseError(message);
            }
        }
    }
    auto connection = std::make_shared<TDbConnection>(name, target);
    Pool().insert(key, connection);
    return connection;
}

TDbConnection::TDbConnection(QString connectionName, TDbTarget target)
    : FConnectionName(std::move(connectionName)), FTarget(std::move(target))
{
}

TDbConnection::~TDbConnection()
{
    // The pool may already hold a newer connection of the same target.
    const auto entry = Pool().constFind(FTarget.Key());
    if (entry != Pool().cend() && entry->expired())
        Pool().remove(FTarget.Key());
    if (IsFirebird()) {
        platform::Firebird::close(FConnectionName);
        return;
    }
    {
        QSqlDatabase db = QSqlDatabase::database(FConnectionName, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(FConnectionName);
}

std::shared_ptr<const TOdbcConnectionInfo> TDbConnection::OdbcInfo() const
{
    if (!FOdbcInfo)
        FOdbcInfo = TOdbcConnectionInfo::Read(Database());
    return FOdbcInfo;
}

bool TDbConnection::StopReachesEveryStatement() const
{
    return !IsFirebird() && OdbcInfo()->dbmsName.compare(QLatin1String("SQLite"), Qt::CaseInsensitive) == 0;
}

bool TDbConnection::Lost() const
{
    if (IsFirebird())
        return !platform::Firebird::ping(Database());
    return OdbcConnectionDead(Database());
}

void TDbConnection::Forget()
{
    if (Pool().value(FTarget.Key()).lock().get() == this)
        Pool().remove(FTarget.Key());
}

QSqlDatabase TDbConnection::Database() const
{
    return QSqlDatabase::database(FConnectionName, false);
}

QChar TDbConnection::QuoteChar() const
{
    const QSqlDatabase db = Database();
    const QString probe = db.driver() ? db.driver()->escapeIdentifier(QStringLiteral("a"), QSqlDriver::TableName)
                                      : QString();
    if (probe.size() == 3 && probe.at(0) == probe.at(2) && !probe.at(0).isLetterOrNumber())
        return probe.at(0);
    return u'"';
}

QString TDbConnection::QuoteName(const QString& name) const
{
    const QChar q = QuoteChar();
    QStringList parts;
    for (QString part : name.split(u'.')) {
        part = part.trimmed();
        if (part.size() >= 2
            && ((part.front() == q && part.back() == q) || (part.front() == u'[' && part.back() == u']')))
            part = part.mid(1, part.size() - 2);
        part.replace(q, QString(q) + q);
        parts << QString(q) + part + q;
    }
    return parts.join(u'.');
}
