#include "platform/AtomicFile.h"
#include <QDir>
#include <QFileInfo>
#include <QIODevice>
#include <QRandomGenerator>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

QString systemReason(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

mode_t modeOf(QFileDevice::Permissions p)
{
    mode_t m = 0;
    const std::pair<QFileDevice::Permission, mode_t> bits[] = {
        {QFileDevice::ReadOwner, S_IRUSR}, {QFileDevice::WriteOwner, S_IWUSR}, {QFileDevice::ExeOwner, S_IXUSR},
        {QFileDevice::ReadGroup, S_IRGRP}, {QFileDevice::WriteGroup, S_IWGRP}, {QFileDevice::ExeGroup, S_IXGRP},
        {QFileDevice::ReadOther, S_IROTH}, {QFileDevice::WriteOther, S_IWOTH}, {QFileDevice::ExeOther, S_IXOTH}};
    for (const auto& [flag, bit] : bits)
        if (p.testFlag(flag))
            m |= bit;
    return m;
}

// Writes everything or returns the error number.
int writeAll(int fd, const char* data, qint64 size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size_t(size));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        if (n == 0)
            return ENOSPC;
        data += n;
        size -= n;
    }
    return 0;
}

} // namespace

FileWriteError::FileWriteError(const QString& fileName, const QString& reason)
    : std::runtime_error(
        QStringLiteral("Nie można zapisać pliku %1: %2").arg(QDir::toNativeSeparators(fileName), reason).toStdString()),
      m_fileName(fileName), m_reason(reason)
{
}

QString FileWriteError::message() const
{
    return QString::fromStdString(what());
}

// Unbuffered writes straight to the temporary's descriptor; the first failure is kept.
struct AtomicFile::Device : QIODevice {
    explicit Device(AtomicFile& owner) : file(owner) {}
    AtomicFile& file;

    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 size) override
    {
        if (!file.m_failure.isEmpty())
            return -1;
        if (const int error = writeAll(file.m_fd, data, size)) {
            file.m_failure = systemReason(error);
            setErrorString(file.m_failure);
            return -1;
        }
        return size;
    }
};

AtomicFile::AtomicFile(const QString& fileName, std::optional<QFileDevice::Permissions> permissions)
    : m_fileName(fileName), m_target(fileName)
{
    const QFileInfo info(fileName);
    if (info.isSymLink()) // replace the file the link names, keep the link
        m_target = info.symLinkTarget();
    const QString folder = QFileInfo(m_target).absolutePath();
    const QString base = QFileInfo(m_target).fileName();
    if (base.isEmpty())
        throw FileWriteError(fileName, systemReason(EISDIR));

    struct stat old {};
    const bool exists = ::stat(QFile::encodeName(m_target).constData(), &old) == 0;
    if (exists && S_ISDIR(old.st_mode))
        throw FileWriteError(fileName, systemReason(EISDIR));
    // A file the user made read-only stays as it is.
    if (exists && ::access(QFile::encodeName(m_target).constData(), W_OK) != 0)
        throw FileWriteError(fileName, systemReason(errno));
    for (int attempt = 0; attempt < 100 && m_fd < 0; ++attempt) {
        m_tempName = uniqueSiblingName(m_target);
        m_fd = ::open(QFile::encodeName(m_tempName).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (m_fd < 0 && errno != EEXIST)
            break;
    }
    if (m_fd < 0)
        throw FileWriteError(fileName, systemReason(errno));
    // The new file keeps the old one's permissions and, where allowed, its owner.
    if (permissions)
        ::fchmod(m_fd, modeOf(*permissions));
    else if (exists)
        ::fchmod(m_fd, old.st_mode & 07777);
    if (exists && (old.st_uid != ::geteuid() || old.st_gid != ::getegid())) {
        if (::fchown(m_fd, old.st_uid, old.st_gid) != 0) {
            // a file we may not give away becomes ours, as any new file would
        }
    }
    m_device = std::make_unique<Device>(*this);
    m_device->open(QIODevice::WriteOnly | QIODevice::Unbuffered);
}

AtomicFile::~AtomicFile()
{
    if (m_device)
        m_device->close();
    if (m_fd >= 0)
        ::close(m_fd);
    if (!m_done && !m_tempName.isEmpty())
        ::unlink(QFile::encodeName(m_tempName).constData());
}

QIODevice& AtomicFile::device()
{
    return *m_device;
}

void AtomicFile::write(const QByteArray& bytes)
{
    if (m_device->write(bytes) != bytes.size())
        abandon(m_failure.isEmpty() ? m_device->errorString() : m_failure);
}

void AtomicFile::fail(const QString& reason)
{
    if (m_failure.isEmpty())
        m_failure = reason;
}

void AtomicFile::abandon(const QString& reason)
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    ::unlink(QFile::encodeName(m_tempName).constData());
    m_done = true;
    throw FileWriteError(m_fileName, reason);
}

void AtomicFile::commit()
{
    if (m_done)
        throw FileWriteError(m_fileName, QStringLiteral("zapis został już zakończony"));
    m_device->close();
    if (!m_failure.isEmpty())
        abandon(m_failure);
    if (::fsync(m_fd) != 0 && errno != EINVAL)
        abandon(systemReason(errno));
    const int fd = m_fd;
    m_fd = -1;
    if (::close(fd) != 0)
        abandon(systemReason(errno));
    if (::rename(QFile::encodeName(m_tempName).constData(), QFile::encodeName(m_target).constData()) != 0)
        abandon(systemReason(errno));
    m_done = true;
    // The rename itself reaches the disk with the folder.
    const int dir = ::open(QFile::encodeName(QFileInfo(m_target).absolutePath()).constData(), O_RDONLY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
}

QString uniqueSiblingName(const QString& fileName)
{
    const QFileInfo info(fileName);
    QString name;
    do {
        name = QStringLiteral("%1/.%2.%3.tmp")
                   .arg(info.absolutePath(), info.fileName())
                   .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
    } while (QFileInfo::exists(name));
    return name;
}

bool moveToNewName(const QString& from, const QString& to)
{
    const QByteArray source = QFile::encodeName(from);
    const QByteArray target = QFile::encodeName(to);
    const int fd = ::open(source.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        throw FileWriteError(to, systemReason(errno));
    const bool synced = ::fsync(fd) == 0 || errno == EINVAL;
    const int syncError = errno;
    ::close(fd);
    if (!synced)
        throw FileWriteError(to, systemReason(syncError));
    if (::renameat2(AT_FDCWD, source.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE) != 0) {
        if (errno == EEXIST)
            return false;
        if (errno != EINVAL && errno != ENOSYS)
            throw FileWriteError(to, systemReason(errno));
        // A file system without that kind of rename: a second link is made, which never replaces either.
        if (::link(source.constData(), target.constData()) != 0) {
            if (errno == EEXIST)
                return false;
            throw FileWriteError(to, systemReason(errno));
        }
        ::unlink(source.constData());
    }
    const int dir = ::open(QFile::encodeName(QFileInfo(to).absolutePath()).constData(), O_RDONLY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

void writeFileAtomically(const QString& fileName, const QByteArray& bytes,
                         std::optional<QFileDevice::Permissions> permissions)
{
    AtomicFile file(fileName, permissions);
    file.write(bytes);
    file.commit();
}

} // namespace platform
