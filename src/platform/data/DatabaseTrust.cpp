#include "platform/data/DatabaseTrust.h"
#include "platform/Firebird.h"
#include <QDir>
#include <QFileInfo>
#include <QMutex>
#include <QStringList>

namespace platform {

namespace {

QMutex& Lock()
{
    static QMutex lock;
    return lock;
}

QStringList& Trusted()
{
    static QStringList files;
    return files;
}

std::function<bool(const QString&)>& ServerRule()
{
    static std::function<bool(const QString&)> rule;
    return rule;
}

QString RealPath(const QString& path)
{
    const QFileInfo info(path);
    const QString real = info.canonicalFilePath();
    return real.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : real;
}

} // namespace

TTrustedPackageFile::TTrustedPackageFile(QString path) : FPath(RealPath(path))
{
    const QMutexLocker locked(&Lock());
    Trusted() << FPath;
}

TTrustedPackageFile::~TTrustedPackageFile()
{
    const QMutexLocker locked(&Lock());
    Trusted().removeOne(FPath);
}

bool IsTrustedPackageFile(const QString& path)
{
    const QString real = RealPath(path);
    const QMutexLocker locked(&Lock());
    return Trusted().contains(real);
}

bool IsPackageFileName(const QString& path)
{
    return QFileInfo(path).suffix().compare(QLatin1String("olp"), Qt::CaseInsensitive) == 0;
}

void SetFirebirdServerRule(std::function<bool(const QString&)> rule)
{
    const QMutexLocker locked(&Lock());
    ServerRule() = std::move(rule);
}

bool FirebirdServerAllowed(const QString& databaseName)
{
    std::function<bool(const QString&)> rule;
    {
        const QMutexLocker locked(&Lock());
        rule = ServerRule();
    }
    return rule && rule(databaseName);
}

QString FirebirdServerOf(const QString& databaseName)
{
    if (!Firebird::isServerName(databaseName))
        return {};
    const qsizetype scheme = databaseName.indexOf(QLatin1String("://"));
    if (scheme > 0 && scheme == databaseName.indexOf(u':')) { // inet://host[:port]/path and the like
        const QString rest = databaseName.mid(scheme + 3);
        QString host = rest.left(rest.indexOf(u'/')).toLower();
        const qsizetype colon = host.lastIndexOf(u':');
        if (colon > 0 && !host.endsWith(u']'))
            return host.left(colon) + u'/' + host.mid(colon + 1);
        return host + QStringLiteral("/3050");
    }
    QString server = databaseName.left(databaseName.indexOf(u':')).toLower();
    if (!server.contains(u'/'))
        server += QStringLiteral("/3050");
    return server;
}

} // namespace platform
