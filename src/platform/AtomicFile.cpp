/*
 * Replaces a file by writing a new one beside it under the hidden name ".<base>.<8 hex>.tmp", then
 * syncing it, closing it and renaming it over the target, so readers see either the old content or
 * the whole new content. Writes go through a QIODevice that keeps the first failure, and commit()
 * reports that failure. Each temporary file or work folder is noted in a small record in the
 * settings folder. removeLeftovers() deletes, by those records, what killed runs left, but only
 * files this user owns, older than this run and not held open by any process. ScratchFile gives a
 * nameless scratch file in the same folder, and WorkFolder a private work folder beside the
 * target.
 */
#include "platform/AtomicFile.h"
#include "platform/SystemReason.h"
#include "platform/AppPaths.h"
#include <QDir>
#include <QFileInfo>
#include <QIODevice>
#include <QRandomGenerator>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <set>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace platform {

// Identity of a noted file or folder; ino 0 means nothing was noted (noteMade returns {} on any
// failure), and forgetMade then does nothing.
struct MadeRecord {
    dev_t dev = 0;
    ino_t ino = 0;
};

namespace {

// Maps only the Owner, Group and Other flags to POSIX bits; the User flags are not read. For
// example, ReadOwner|WriteOwner|ReadGroup gives 0640.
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

// The reverse of modeOf, and it also sets the User flags from the owner bits. For example, 0755
// gives every Owner flag, ReadGroup, ExeGroup, ReadOther, ExeOther and all three User flags.
QFileDevice::Permissions permissionsOf(mode_t m)
{
    QFileDevice::Permissions p;
    const std::pair<QFileDevice::Permission, mode_t> bits[] = {
        {QFileDevice::ReadOwner, S_IRUSR}, {QFileDevice::WriteOwner, S_IWUSR}, {QFileDevice::ExeOwner, S_IXUSR},
        {QFileDevice::ReadGroup, S_IRGRP}, {QFileDevice::WriteGroup, S_IWGRP}, {QFileDevice::ExeGroup, S_IXGRP},
        {QFileDevice::ReadOther, S_IROTH}, {QFileDevice::WriteOther, S_IWOTH}, {QFileDevice::ExeOther, S_IXOTH}};
    for (const auto& [flag, bit] : bits)
        if (m & bit)
            p |= flag;
    if (m & S_IRUSR)
        p |= QFileDevice::ReadUser;
    if (m & S_IWUSR)
        p |= QFileDevice::WriteUser;
    if (m & S_IXUSR)
        p |= QFileDevice::ExeUser;
    return p;
}

// The mode a new file gets (0666 without the process's umask), read without changing the umask,
// which other threads may be creating files under.
mode_t newFileMode()
{
    // 022 is kept when /proc/self/status cannot be opened or has no "Umask:" line.
    mode_t mask = 022;
    if (FILE* f = std::fopen("/proc/self/status", "re")) {
        char line[256];
        while (std::fgets(line, sizeof line, f)) {
            unsigned value = 0;
            if (std::sscanf(line, "Umask: %o", &value) == 1) {
                mask = mode_t(value);
                break;
            }
        }
        std::fclose(f);
    }
    // For example, a umask of 027 gives 0666 & ~027 = 0640.
    return 0666 & ~mask;
}

// When this run began: what killed runs left is older.
const timespec kRunStart = [] {
    timespec t{};
    clock_gettime(CLOCK_REALTIME, &t);
    return t;
}();

// Strictly earlier than kRunStart, compared by seconds and then nanoseconds, so a file last
// changed at or after the moment this run began counts as this run's and is never removed.
bool olderThanRun(const struct stat& st)
{
    return st.st_mtim.tv_sec < kRunStart.tv_sec
           || (st.st_mtim.tv_sec == kRunStart.tv_sec && st.st_mtim.tv_nsec < kRunStart.tv_nsec);
}

using FileId = std::pair<dev_t, ino_t>;

// Which of the files some process holds open (of the processes this user may look into).
std::set<FileId> heldOpen(const std::set<FileId>& files)
{
    std::set<FileId> held;
    // Looks at every /proc/<pid>/fd entry. Directories of processes this user may not read fail to
    // open and are skipped, so a file that only such processes hold counts as free.
    DIR* proc = ::opendir("/proc");
    if (!proc)
        return files; // cannot tell: every one counts as held
    while (const dirent* p = ::readdir(proc)) {
        if (p->d_name[0] < '1' || p->d_name[0] > '9')
            continue;
        const std::string fdDir = std::string("/proc/") + p->d_name + "/fd";
        DIR* fds = ::opendir(fdDir.c_str());
        if (!fds)
            continue;
        while (const dirent* fd = ::readdir(fds)) {
            if (fd->d_name[0] == '.')
                continue;
            struct stat st {};
            // stat follows the fd link to the open file itself, and its device and inode are
            // matched against the set.
            if (::stat((fdDir + "/" + fd->d_name).c_str(), &st) == 0 && files.count({st.st_dev, st.st_ino}))
                held.insert({st.st_dev, st.st_ino});
        }
        ::closedir(fds);
    }
    ::closedir(proc);
    return held;
}

// What the program made beside a target, until it is gone: one small file per temporary or work
// folder in the user's settings folder, named by the file's device and inode and holding its path
// and birth time. A file or folder of a leftover's name without its record is the user's, never
// taken away.

QByteArray recordOf(dev_t dev, ino_t ino)
{
    // For example, device 0x803 and inode 0x1f2a give "<config>/temporaries/803-1f2a". configDir()
    // also makes its folder, with mode 0700, on each call.
    return QFile::encodeName(configDir()) + "/temporaries/" + QByteArray::number(quint64(dev), 16) + '-'
           + QByteArray::number(quint64(ino), 16);
}

// Birth time of a file where the file system keeps it; 0 elsewhere.
qint64 bornAt(const QByteArray& path)
{
    // AT_SYMLINK_NOFOLLOW describes a link itself. The value is nanoseconds since the epoch, so a
    // later file that reuses the inode gets a different record text on file systems that keep
    // birth times.
    struct statx sx {};
    if (::statx(AT_FDCWD, path.constData(), AT_SYMLINK_NOFOLLOW, STATX_BTIME, &sx) != 0 || !(sx.stx_mask & STATX_BTIME))
        return 0;
    return qint64(sx.stx_btime.tv_sec) * 1000000000 + sx.stx_btime.tv_nsec;
}

QByteArray recordText(const QByteArray& path)
{
    // madeHere compares this text byte for byte with the record's content.
    return path + '\n' + QByteArray::number(bornAt(path));
}

// Notes a file or folder just made; an unwritable settings folder leaves it unnoted (it then stays
// when a killed run leaves it).
MadeRecord noteMade(const QByteArray& path)
{
    struct stat st {};
    if (::lstat(path.constData(), &st) != 0)
        return {};
    ::mkdir(QFile::encodeName(configDir() + QStringLiteral("/temporaries")).constData(), 0700);
    const QByteArray record = recordOf(st.st_dev, st.st_ino);
    // O_TRUNC overwrites a record left for an earlier file with the same device and inode.
    const int fd = ::open(record.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return {};
    const QByteArray text = recordText(path);
    const bool written = ::write(fd, text.constData(), size_t(text.size())) == text.size();
    ::close(fd);
    // A partial record could never match recordText, so it is removed rather than kept.
    if (!written) {
        ::unlink(record.constData());
        return {};
    }
    return {st.st_dev, st.st_ino};
}

void forgetMade(const MadeRecord& made)
{
    if (made.ino != 0)
        ::unlink(recordOf(made.dev, made.ino).constData());
}

// Whether the program made this file or folder (and it is still the one it made).
bool madeHere(const QByteArray& path, const struct stat& st)
{
    // A record that is missing or unreadable, or that holds another path or birth time, means the
    // file was not made here. Only the first 4096 bytes are compared.
    QFile record(QFile::decodeName(recordOf(st.st_dev, st.st_ino)));
    return record.open(QIODevice::ReadOnly) && record.read(4096) == recordText(path);
}

// ".<base>.<8 hex digits>.tmp"
bool isLeftoverName(const QByteArray& name, const QByteArray& base)
{
    // The prefix counts the leading dot, the base and the dot before the hex. For base "a.txt" it
    // is 7, so the name must be 7+8+4 = 19 characters long, as in ".a.txt.1a2b3c4d.tmp". Only
    // lowercase hex is accepted, which is what uniqueSiblingName produces.
    const qsizetype prefix = 1 + base.size() + 1;
    if (name.size() != prefix + 8 + 4 || name.front() != '.' || !name.endsWith(".tmp"))
        return false;
    if (name.mid(1, base.size()) != base || name.at(prefix - 1) != '.')
        return false;
    for (qsizetype i = prefix; i < prefix + 8; ++i) {
        const char c = name.at(i);
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return false;
    }
    return true;
}

// A leftover file, or a work folder and the plain files in it, with the files to check.
struct Leftover {
    // path is the leftover itself. files lists every plain file to check against heldOpen, with
    // its identity. made is the record to forget once the path is gone.
    QByteArray path;
    bool folder = false;
    std::vector<std::pair<QByteArray, FileId>> files;
    MadeRecord made;
};

// A file of this user's that this run did not make; fills its identity.
bool leftoverFile(const QByteArray& path, FileId& id)
{
    // lstat rejects symbolic links. Files owned by another user, or changed since this run began,
    // are refused.
    struct stat st {};
    if (::lstat(path.constData(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid() || !olderThanRun(st))
        return false;
    id = {st.st_dev, st.st_ino};
    return true;
}

bool readLeftoverFolder(Leftover& leftover)
{
    DIR* dir = ::opendir(leftover.path.constData());
    if (!dir)
        return false;
    bool ok = true;
    while (const dirent* e = ::readdir(dir)) {
        const QByteArray name(e->d_name);
        if (name == "." || name == "..")
            continue;
        FileId id;
        const QByteArray path = leftover.path + '/' + name;
        // A single entry that is not a plain file of this user older than the run (a subfolder, a
        // link, a file touched now) leaves the whole folder alone.
        if (!leftoverFile(path, id)) {
            ok = false;
            break;
        }
        leftover.files.push_back({path, id});
    }
    ::closedir(dir);
    return ok;
}

// A rename reaches the disk with the folder of the file renamed.
void syncFolderOf(const QString& file)
{
    // A failed open or fsync is ignored; the rename has already happened.
    const int dir = ::open(QFile::encodeName(QFileInfo(file).absolutePath()).constData(), O_RDONLY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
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
        // A write of zero bytes is reported as ENOSPC, so the loop cannot spin without progress.
        // EINTR is retried.
        if (n == 0)
            return ENOSPC;
        data += n;
        size -= n;
    }
    return 0;
}

} // namespace

// The message joins the native-separator name with the reason; the name and the reason are also
// kept apart for callers.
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
    // Write-only: readData always fails.
    explicit Device(AtomicFile& owner) : file(owner) {}
    AtomicFile& file;

    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 size) override
    {
        // After the first failure every later write is refused, so no later bytes follow a gap;
        // commit() reads m_failure too.
        if (!file.m_failure.isEmpty())
            return -1;
        if (const int error = writeAll(file.m_fd, data, size)) {
            file.m_failure = SystemReason(error);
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
    // symLinkTarget() gives the absolute path of the linked file, and m_fileName is still used in
    // messages.
    if (info.isSymLink()) // replace the file the link names, keep the link
        m_target = info.symLinkTarget();
    const QString folder = QFileInfo(m_target).absolutePath();
    const QString base = QFileInfo(m_target).fileName();
    // An empty file name means the path names a folder (for example, it ends in a slash).
    if (base.isEmpty())
        throw FileWriteError(fileName, SystemReason(EISDIR));

    struct stat old {};
    // stat follows links, so these checks apply to m_target.
    const bool exists = ::stat(QFile::encodeName(m_target).constData(), &old) == 0;
    if (exists && S_ISDIR(old.st_mode))
        throw FileWriteError(fileName, SystemReason(EISDIR));
    // A file the user made read-only stays as it is.
    if (exists && ::access(QFile::encodeName(m_target).constData(), W_OK) != 0)
        throw FileWriteError(fileName, SystemReason(errno));
    // Clears what killed runs left for this target before a new temporary is added beside it.
    removeLeftovers(m_target);
    // The open folder lets the temporary be made, removed and renamed through the folder it lives
    // in, even if that folder is moved.
    m_dirFd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (m_dirFd < 0)
        throw FileWriteError(fileName, SystemReason(errno));
    // Created with the new file's permissions: the old one's, the given ones or a new file's (the
    // umask may take bits away, given back below; nothing is ever narrowed after creation).
    const mode_t mode = permissions ? modeOf(*permissions) : exists ? (old.st_mode & 07777) : 0666;
    // Up to 100 random names are tried. O_EXCL refuses a name that already exists, and any error
    // other than EEXIST stops at once. The create mode is limited to 0777, so setuid, setgid and
    // sticky bits come only from the fchmod below.
    for (int attempt = 0; attempt < 100 && m_fd < 0; ++attempt) {
        m_tempName = uniqueSiblingName(m_target);
        m_tempBase = QFile::encodeName(QFileInfo(m_tempName).fileName());
        m_fd = ::openat(m_dirFd, m_tempBase.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode & 0777);
        if (m_fd < 0 && errno != EEXIST)
            break;
    }
    if (m_fd < 0) {
        const int error = errno;
        ::close(m_dirFd);
        throw FileWriteError(fileName, SystemReason(error));
    }
    // Noted at once, so a temporary left by a killed run can later be told apart from the user's
    // files.
    m_made = std::make_unique<MadeRecord>(noteMade(QFile::encodeName(m_tempName)));
    struct stat made {};
    // For example, an old file of 0664 under umask 022 is created as 0644, and fchmod restores
    // 0664. A new file without given permissions keeps what the umask left.
    if ((permissions || exists) && ::fstat(m_fd, &made) == 0 && (made.st_mode & 07777) != mode)
        ::fchmod(m_fd, mode);
    // The new file keeps, where allowed, the old one's owner.
    if (exists && (old.st_uid != ::geteuid() || old.st_gid != ::getegid())) {
        // A failed fchown is ignored: the file stays owned by this process's user.
        if (::fchown(m_fd, old.st_uid, old.st_gid) != 0) {
            // a file we may not give away becomes ours, as any new file would
        }
    }
    // Unbuffered, so each write reaches writeAll at once and a failure shows up on the write that
    // caused it.
    m_device = std::make_unique<Device>(*this);
    m_device->open(QIODevice::WriteOnly | QIODevice::Unbuffered);
}

// Removes the temporary unless commit() or abandon() marked the write done. The record is removed
// in every case, including after commit, when the file has become the target.
AtomicFile::~AtomicFile()
{
    if (m_device)
        m_device->close();
    if (m_fd >= 0)
        ::close(m_fd);
    if (!m_done)
        removeTemporary();
    if (m_dirFd >= 0)
        ::close(m_dirFd);
    if (m_made)
        forgetMade(*m_made);
}

// Through the folder it was made in, wherever that folder is now.
void AtomicFile::removeTemporary()
{
    // Clearing m_tempBase makes later calls do nothing.
    if (m_dirFd >= 0 && !m_tempBase.isEmpty())
        ::unlinkat(m_dirFd, m_tempBase.constData(), 0);
    m_tempBase.clear();
}

// Writes through this device do not throw; their first failure is reported by commit().
QIODevice& AtomicFile::device()
{
    return *m_device;
}

void AtomicFile::write(const QByteArray& bytes)
{
    // A short write removes the temporary and throws. The kept failure reason is preferred over
    // the device's own error text.
    if (m_device->write(bytes) != bytes.size())
        abandon(m_failure.isEmpty() ? m_device->errorString() : m_failure);
}

// Lets a caller mark the write as failed without writing; commit() then abandons with the first
// reason given.
void AtomicFile::fail(const QString& reason)
{
    if (m_failure.isEmpty())
        m_failure = reason;
}

// Marks the write done, so the destructor does not try to remove again, and it always throws.
void AtomicFile::abandon(const QString& reason)
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    removeTemporary();
    m_done = true;
    throw FileWriteError(m_fileName, reason);
}

// The order matters. Earlier failures are reported first. fsync makes the content durable before
// the rename, and EINVAL (a file that cannot be synced) is not treated as an error. close() can
// still report a delayed write error. Only then is the name replaced. A second commit, or a commit
// after abandon, throws.
void AtomicFile::commit()
{
    if (m_done)
        throw FileWriteError(m_fileName, QStringLiteral("zapis został już zakończony"));
    m_device->close();
    if (!m_failure.isEmpty())
        abandon(m_failure);
    if (::fsync(m_fd) != 0 && errno != EINVAL)
        abandon(SystemReason(errno));
    // m_fd is set to -1 before close, so neither abandon nor the destructor closes it a second
    // time.
    const int fd = m_fd;
    m_fd = -1;
    if (::close(fd) != 0)
        abandon(SystemReason(errno));
    // To the target's name: a folder moved meanwhile does not take the file along.
    if (::renameat(m_dirFd, m_tempBase.constData(), AT_FDCWD, QFile::encodeName(m_target).constData()) != 0) {
        // errno is saved before the QFileInfo calls below can change it.
        const int error = errno;
        const QString folder = QFileInfo(m_target).absolutePath();
        // The temporary is found through the open folder, but the target is resolved by its path.
        // If the folder was moved, the rename fails instead of landing in the moved folder, and
        // ENOENT with no folder at the old path gets its own message.
        abandon(error == ENOENT && !QFileInfo(folder).isDir()
                    ? QStringLiteral("folder %1 został przeniesiony lub usunięty").arg(QDir::toNativeSeparators(folder))
                    : SystemReason(error));
    }
    // From here on the destructor keeps the file, which now has the target's name.
    m_done = true;
    syncFolderOf(m_target);
}

// Reads and writes at the device's position, straight to the descriptor.
struct ScratchFile::Device : QIODevice {
    // Random access: pread and pwrite at QIODevice's pos(), so there is no shared file offset to
    // keep in step.
    explicit Device(ScratchFile& owner) : file(owner) {}
    ScratchFile& file;

    bool isSequential() const override { return false; }
    // 0 when fstat fails.
    qint64 size() const override
    {
        struct stat st {};
        return ::fstat(file.m_fd, &st) == 0 ? qint64(st.st_size) : 0;
    }
    qint64 readData(char* data, qint64 size) override
    {
        for (;;) {
            // EINTR is retried; any other error is kept as the first failure, if none was kept
            // before.
            const ssize_t n = ::pread(file.m_fd, data, size_t(size), off_t(pos()));
            if (n >= 0)
                return n;
            if (errno != EINTR) {
                if (file.m_failure.isEmpty())
                    file.m_failure = SystemReason(errno);
                setErrorString(file.m_failure);
                return -1;
            }
        }
    }
    qint64 writeData(const char* data, qint64 size) override
    {
        if (!file.m_failure.isEmpty())
            return -1;
        // Writes from pos() on, looping over short writes; a write of zero bytes counts as ENOSPC.
        qint64 at = pos(), left = size;
        while (left > 0) {
            const ssize_t n = ::pwrite(file.m_fd, data, size_t(left), off_t(at));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0) {
                file.m_failure = SystemReason(n < 0 ? errno : ENOSPC);
                setErrorString(file.m_failure);
                return -1;
            }
            data += n;
            left -= n;
            at += n;
        }
        return size;
    }
};

// Made in the target's folder through the AtomicFile's open folder descriptor, so it sits on the
// same file system. O_TMPFILE gives a file without a name, which is gone when it is closed.
ScratchFile::ScratchFile(const AtomicFile& beside) : m_target(beside.fileName())
{
    const int dir = beside.m_dirFd;
    m_fd = ::openat(dir, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    // These errors mean the file system has no nameless files. A named 0600 file is made with
    // O_EXCL and unlinked right away, which leaves the same nameless file.
    if (m_fd < 0 && (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL)) {
        // A file system without nameless files: a named one, its name taken away at once.
        for (int attempt = 0; attempt < 100 && m_fd < 0; ++attempt) {
            const QByteArray name = QFile::encodeName(QFileInfo(uniqueSiblingName(m_target)).fileName());
            m_fd = ::openat(dir, name.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
            if (m_fd >= 0)
                ::unlinkat(dir, name.constData(), 0);
            else if (errno != EEXIST)
                break;
        }
    }
    // errno is that of the last attempt.
    if (m_fd < 0)
        throw FileWriteError(m_target, SystemReason(errno));
    m_device = std::make_unique<Device>(*this);
    m_device->open(QIODevice::ReadWrite | QIODevice::Unbuffered);
}

// The constructor throws without a descriptor, so m_fd is always valid here.
ScratchFile::~ScratchFile()
{
    if (m_device)
        m_device->close();
    ::close(m_fd);
}

QIODevice& ScratchFile::device()
{
    return *m_device;
}

// m_released holds disjoint ranges, start to end, merged whenever they overlap or touch. Only
// blocks this call reaches are punched, and only as far as released bytes fill them.
void ScratchFile::release(qint64 offset, qint64 length)
{
    if (length <= 0 || offset < 0)
        return;
    // Joined with the released bytes it touches.
    qint64 start = offset, end = offset + length;
    // upper_bound gives the first range starting after start. The one before it joins when its end
    // reaches start; for example, [0,100) and release(100,50) give [0,150).
    auto at = m_released.upper_bound(start);
    if (at != m_released.begin() && std::prev(at)->second >= start)
        --at;
    while (at != m_released.end() && at->first <= end) {
        start = std::min(start, at->first);
        end = std::max(end, at->second);
        at = m_released.erase(at);
    }
    m_released.emplace(start, end);
    // The blocks the new bytes reach into, as far as released bytes fill them. A file system that
    // cannot punch holes keeps the bytes until the file closes.
    constexpr qint64 kBlock = 4096;
    const auto down = [](qint64 v) { return v / kBlock * kBlock; };
    // first is the start of the first whole block inside the merged range, but no earlier than the
    // block of offset; last is the end of the last whole block. For release(4000,5000) with
    // nothing released before, the range is [4000,9000), first = 4096 and last = 8192, so one
    // block is punched. Had [0,4000) been released already, the range would be [0,9000), first =
    // 0, and blocks 0 to 8192 would be punched.
    const qint64 first = down(std::max(start, down(offset)) + kBlock - 1);
    const qint64 last = down(std::min(end, down(offset + length + kBlock - 1)));
    // KEEP_SIZE keeps the file length, and a failed fallocate is ignored.
    if (last > first)
        ::fallocate(m_fd, FALLOC_FL_PUNCH_HOLE | FALLOC_FL_KEEP_SIZE, first, last - first);
}

// Random 32-bit value as 8 lowercase hex digits, zero-padded. The name is only checked, not
// reserved, so callers create it with O_EXCL and retry.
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

// Returns false, leaving the source in place, when the target already exists, so an existing file
// is never replaced. The source's content is synced before the move.
bool moveToNewName(const QString& from, const QString& to, std::optional<QFileDevice::Permissions> permissions)
{
    const QByteArray source = QFile::encodeName(from);
    const QByteArray target = QFile::encodeName(to);
    const int fd = ::open(source.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        throw FileWriteError(to, SystemReason(errno));
    if (permissions && ::fchmod(fd, modeOf(*permissions)) != 0) {
        const int error = errno;
        ::close(fd);
        throw FileWriteError(to, SystemReason(error));
    }
    // The fsync error is saved before close can change errno; EINVAL is not an error.
    const bool synced = ::fsync(fd) == 0 || errno == EINVAL;
    const int syncError = errno;
    ::close(fd);
    if (!synced)
        throw FileWriteError(to, SystemReason(syncError));
    if (::renameat2(AT_FDCWD, source.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE) != 0) {
        if (errno == EEXIST)
            return false;
        // EINVAL or ENOSYS means the kernel or file system lacks RENAME_NOREPLACE.
        if (errno != EINVAL && errno != ENOSYS)
            throw FileWriteError(to, SystemReason(errno));
        // A file system without that kind of rename: a second link is made, which never replaces either.
        if (::link(source.constData(), target.constData()) != 0) {
            // link fails with EEXIST on an existing target. After it succeeds, both names exist
            // until the unlink.
            if (errno == EEXIST)
                return false;
            throw FileWriteError(to, SystemReason(errno));
        }
        ::unlink(source.constData());
    }
    syncFolderOf(to);
    return true;
}

// Replaces an existing target: the source takes the target's owner where allowed, and the given
// permissions. fchmod runs after fchown, which may clear the setuid and setgid bits.
void replaceWith(const QString& from, const QString& target, QFileDevice::Permissions permissions)
{
    const QByteArray source = QFile::encodeName(from);
    const QByteArray to = QFile::encodeName(target);
    const int fd = ::open(source.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        throw FileWriteError(target, SystemReason(errno));
    struct stat old {};
    if (::stat(to.constData(), &old) == 0 && (old.st_uid != ::geteuid() || old.st_gid != ::getegid())) {
        // Ignoring failure leaves the file owned by this process's user.
        if (::fchown(fd, old.st_uid, old.st_gid) != 0) {
            // a file we may not give away stays ours
        }
    }
    // Short-circuits, so error holds the errno of whichever step failed.
    const bool done = ::fchmod(fd, modeOf(permissions)) == 0 && (::fsync(fd) == 0 || errno == EINVAL);
    const int error = errno;
    ::close(fd);
    if (!done)
        throw FileWriteError(target, SystemReason(error));
    if (::rename(source.constData(), to.constData()) != 0)
        throw FileWriteError(target, SystemReason(errno));
    syncFolderOf(target);
}

// First it collects candidates. A name must fit the leftover pattern, be this user's, be older
// than this run and have a matching record. A folder also needs every entry to be such a file.
// Then a single /proc scan covers all their files, and a leftover with any file still open is kept
// whole.
void removeLeftovers(const QString& fileName)
{
    const QFileInfo info(fileName);
    const QByteArray folder = QFile::encodeName(info.absolutePath());
    const QByteArray base = QFile::encodeName(info.fileName());
    if (base.isEmpty())
        return;
    std::vector<Leftover> found;
    if (DIR* dir = ::opendir(folder.constData())) {
        while (const dirent* e = ::readdir(dir)) {
            const QByteArray name(e->d_name);
            if (!isLeftoverName(name, base))
                continue;
            Leftover leftover{folder + '/' + name, false, {}, {}};
            struct stat st {};
            // lstat, so a link with a leftover's name is never followed; anything that is neither
            // a plain file nor a folder is skipped below.
            if (::lstat(leftover.path.constData(), &st) != 0 || st.st_uid != ::geteuid() || !olderThanRun(st)
                || !madeHere(leftover.path, st))
                continue;
            leftover.made = {st.st_dev, st.st_ino};
            if (S_ISDIR(st.st_mode)) {
                leftover.folder = true;
                if (!readLeftoverFolder(leftover))
                    continue;
            } else if (S_ISREG(st.st_mode)) {
                leftover.files.push_back({leftover.path, {st.st_dev, st.st_ino}});
            } else {
                continue;
            }
            found.push_back(std::move(leftover));
        }
        ::closedir(dir);
    }
    if (found.empty())
        return;
    std::set<FileId> ids;
    for (const Leftover& l : found)
        for (const auto& f : l.files)
            ids.insert(f.second);
    // One /proc scan for all candidates, not one per file.
    const std::set<FileId> held = heldOpen(ids);
    for (const Leftover& l : found) {
        bool free = true;
        for (const auto& f : l.files)
            free = free && !held.count(f.second);
        if (!free)
            continue;
        for (const auto& f : l.files)
            ::unlink(f.first.constData());
        if (l.folder)
            ::rmdir(l.path.constData());
        // If the unlink or rmdir failed, the record stays so a later call can try again.
        struct stat gone {};
        if (::lstat(l.path.constData(), &gone) != 0)
            forgetMade(l.made);
    }
}

// Goes through every record. Records whose path is gone (ENOENT or ENOTDIR) or now holds another
// file are deleted. For the rest, the target's path is rebuilt from the name, and removeLeftovers
// makes every other check. The set means each target is cleaned once, however many leftovers it
// has.
void removeRecordedLeftovers()
{
    const QByteArray folder = QFile::encodeName(configDir()) + "/temporaries";
    std::set<QByteArray> targets;
    std::vector<QByteArray> stale;
    if (DIR* dir = ::opendir(folder.constData())) {
        while (const dirent* e = ::readdir(dir)) {
            const QByteArray record = folder + '/' + e->d_name;
            QFile file(QFile::decodeName(record));
            if (e->d_name[0] == '.' || !file.open(QIODevice::ReadOnly))
                continue;
            const QByteArray text = file.read(4096);
            const QByteArray path = text.left(text.indexOf('\n'));
            struct stat st {};
            // Other lstat errors, such as EACCES, keep the record.
            if (::lstat(path.constData(), &st) != 0) {
                if (errno == ENOENT || errno == ENOTDIR)
                    stale.push_back(record);
                continue;
            }
            // The record's own name is compared with the one the current file would get, so a
            // different device or inode means another file.
            if (recordOf(st.st_dev, st.st_ino) != record) {
                stale.push_back(record); // the name holds another file now
                continue;
            }
            const qsizetype slash = path.lastIndexOf('/');
            const QByteArray name = path.mid(slash + 1);
            // Drops the leading dot and the 13 characters ".<8 hex>.tmp"; ".a.txt.1a2b3c4d.tmp"
            // (19) gives "a.txt". A length above 14 keeps the base non-empty.
            const QByteArray base = name.mid(1, name.size() - 1 - 13); // ".<base>.<8 hex>.tmp"
            if (slash >= 0 && name.size() > 14 && isLeftoverName(name, base))
                targets.insert(path.left(slash + 1) + base);
        }
        ::closedir(dir);
    }
    for (const QByteArray& record : stale)
        ::unlink(record.constData());
    for (const QByteArray& target : targets)
        removeLeftovers(QFile::decodeName(target));
}

// Removes older leftovers, then makes a 0700 folder with a random sibling name through the open
// parent folder, retrying up to 100 times on EEXIST. m_permissions is the existing target's 0777
// bits or the mode a new file would get.
WorkFolder::WorkFolder(const QString& target) : m_target(target)
{
    removeLeftovers(target);
    struct stat old {};
    const QByteArray name = QFile::encodeName(target);
    m_permissions = permissionsOf(::stat(name.constData(), &old) == 0 ? (old.st_mode & 0777) : newFileMode());
    m_parentFd = ::open(QFile::encodeName(QFileInfo(target).absolutePath()).constData(),
                        O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (m_parentFd < 0)
        throw FileWriteError(target, SystemReason(errno));
    for (int attempt = 0; attempt < 100; ++attempt) {
        m_path = uniqueSiblingName(target);
        m_base = QFile::encodeName(QFileInfo(m_path).fileName());
        if (::mkdirat(m_parentFd, m_base.constData(), 0700) == 0) {
            m_made = std::make_unique<MadeRecord>(noteMade(QFile::encodeName(m_path)));
            return;
        }
        if (errno != EEXIST)
            break;
    }
    const int error = errno;
    ::close(m_parentFd);
    // Emptied before throwing.
    m_path.clear();
    throw FileWriteError(target, SystemReason(error));
}

// Files are removed with flag 0, so a subfolder inside stays. The rmdir then fails, and the record
// is kept.
WorkFolder::~WorkFolder()
{
    // Through the folder it was made in, wherever that folder is now.
    const int folder = ::openat(m_parentFd, m_base.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    // O_NOFOLLOW, so a link put in the folder's place is not followed.
    if (folder >= 0) {
        std::vector<QByteArray> names;
        // The duplicate belongs to the DIR, so closedir leaves folder open. Names are gathered
        // first and removed after reading ends.
        if (DIR* dir = ::fdopendir(::dup(folder))) {
            while (const dirent* e = ::readdir(dir)) {
                const QByteArray name(e->d_name);
                if (name != "." && name != "..")
                    names.push_back(name);
            }
            ::closedir(dir);
        }
        for (const QByteArray& name : names)
            ::unlinkat(folder, name.constData(), 0);
        ::close(folder);
    }
    ::unlinkat(m_parentFd, m_base.constData(), AT_REMOVEDIR);
    // The record is forgotten only once the folder's name is really gone.
    struct stat gone {};
    if (m_made && ::fstatat(m_parentFd, m_base.constData(), &gone, AT_SYMLINK_NOFOLLOW) != 0)
        forgetMade(*m_made);
    ::close(m_parentFd);
}

// Full path of a name inside the work folder; nothing is made.
QString WorkFolder::file(const QString& name) const
{
    return m_path + QLatin1Char('/') + name;
}

// Replaces each mention of the work folder path, with any "/name" made of letters, digits, '.',
// '_' or '-' after it, by the target's native path. For example, with the folder
// "/d/.out.pdf.1a2b3c4d.tmp", "error in /d/.out.pdf.1a2b3c4d.tmp/page1.ps: x" becomes "error in
// /d/out.pdf: x".
QString WorkFolder::namingTheTarget(const QString& text) const
{
    QString result = text;
    for (qsizetype at = result.indexOf(m_path); at >= 0; at = result.indexOf(m_path, at)) {
        qsizetype end = at + m_path.size();
        if (end < result.size() && result.at(end) == u'/')
            for (++end; end < result.size(); ++end) {
                const char16_t c = result.at(end).unicode();
                if (!((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'.'
                      || c == u'_' || c == u'-'))
                    break;
            }
        const QString name = QDir::toNativeSeparators(m_target);
        result.replace(at, end - at, name);
        // The search goes on after the inserted name, so a target path that contains m_path is not
        // replaced again.
        at += name.size();
    }
    return result;
}

// If write throws, the AtomicFile's destructor removes the temporary and the target stays as it
// was.
void writeFileAtomically(const QString& fileName, const QByteArray& bytes,
                         std::optional<QFileDevice::Permissions> permissions)
{
    AtomicFile file(fileName, permissions);
    file.write(bytes);
    file.commit();
}

} // namespace platform
