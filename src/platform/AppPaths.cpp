#include "platform/AppPaths.h"
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <sys/stat.h>
#include <unistd.h>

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
// Makes the folder and its missing parents with mode 0700 (the settings are the user's alone); a
// folder of the program's own left more open by an earlier version is narrowed to 0700.
void makePrivateDir(const QString& dir)
{
    const QString path = QDir::cleanPath(QDir(dir).absolutePath());
    const QStringList parts = path.split(u'/', Qt::SkipEmptyParts);
    QString at;
    for (const QString& part : parts) {
        at += u'/' + part;
        ::mkdir(QFile::encodeName(at).constData(), 0700);
    }
    struct stat st {};
    const QByteArray name = QFile::encodeName(path);
    if (::stat(name.constData(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() && (st.st_mode & 077))
        ::chmod(name.constData(), st.st_mode & 0700);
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
    makePrivateDir(dir);
    return dir;
}

QString tempDir()
{
    const QString dir = QDir::tempPath() + "/tolvidar";
    QDir().mkpath(dir);
    return dir;
}

} // namespace platform
