#include "platform/AppPaths.h"
#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>

namespace platform {

namespace {
QString& exeDirOverride()
{
    static QString s;
    return s;
}
QString& configDirOverride()
{
    static QString s;
    return s;
}
} // namespace

void setExecutableDir(const QString& dir)
{
    exeDirOverride() = dir;
}
void setConfigDir(const QString& dir)
{
    configDirOverride() = dir;
}

QString executableDir()
{
    if (!exeDirOverride().isEmpty())
        return exeDirOverride();
    return QCoreApplication::applicationDirPath();
}

QString configDir()
{
    QString dir = configDirOverride();
    if (dir.isEmpty())
        dir = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + "/tolvidar";
    QDir().mkpath(dir);
    return dir;
}

QString tempDir()
{
    const QString dir = QDir::tempPath() + "/tolvidar";
    QDir().mkpath(dir);
    return dir;
}

} // namespace platform
