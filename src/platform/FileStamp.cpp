/*
 * Builds a file's stamp by name (stat) or by open descriptor (fstat), both through one conversion
 * that turns down anything but a regular file.
 */
#include "platform/FileStamp.h"
#include <QFile>
#include <sys/stat.h>

namespace platform {

namespace {

std::optional<TFileStamp> StampOf(const struct stat& st)
{
    if (!S_ISREG(st.st_mode))
        return std::nullopt;
    // Nanoseconds come from st_mtim, so two writes within one second can still give different
    // stamps.
    return TFileStamp{quint64(st.st_dev), quint64(st.st_ino), qint64(st.st_size), qint64(st.st_mtim.tv_sec),
                      qint64(st.st_mtim.tv_nsec)};
}

} // namespace

std::optional<TFileStamp> FileStampOf(const QString& fileName)
{
    struct stat st {};
    if (fileName.isEmpty() || ::stat(QFile::encodeName(fileName).constData(), &st) != 0)
        return std::nullopt;
    return StampOf(st);
}

std::optional<TFileStamp> FileStampOf(int fd)
{
    struct stat st {};
    if (fd < 0 || ::fstat(fd, &st) != 0)
        return std::nullopt;
    return StampOf(st);
}

} // namespace platform
