// Whether a file changed on disk since it was read or written: its device and inode (a file put in
// its place by a rename is another one), its size and its modification time to the nanosecond.
#pragma once
#include <QString>
#include <QtGlobal>
#include <optional>

namespace platform {

struct TFileStamp {
    quint64 device = 0;
    quint64 inode = 0;
    qint64 size = 0;
    qint64 modifiedSeconds = 0;
    qint64 modifiedNanoseconds = 0;
    bool operator==(const TFileStamp&) const = default;
};

// The stamp of a regular file; none for anything else or a file that cannot be reached.
std::optional<TFileStamp> FileStampOf(const QString& fileName);
// The same for a file already open (the one actually read).
std::optional<TFileStamp> FileStampOf(int fd);

} // namespace platform
