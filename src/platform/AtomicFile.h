// Writing a user's file so that it is never left half-written: the bytes go to a temporary
// file in the target's folder, every write and the final sync are checked, and only then
// does the temporary take the target's place. On any failure the temporary is removed and
// the old file stays as it was, byte for byte. The folder is held open while the file is
// written: the temporary is reached through it wherever the folder has gone meanwhile.
//
//   platform::writeFileAtomically(path, bytes);           // the whole content at once
//
//   platform::AtomicFile file(path);                       // content produced through a device
//   QPdfWriter writer(&file.device());
//   ...
//   file.commit();                                          // throws FileWriteError
#pragma once
#include <QByteArray>
#include <QFileDevice>
#include <QString>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>

class QIODevice;

namespace platform {

// A file that could not be written: its name and the operating system's reason.
class FileWriteError : public std::runtime_error {
public:
    FileWriteError(const QString& fileName, const QString& reason);
    const QString& fileName() const { return m_fileName; }
    const QString& reason() const { return m_reason; }
    // "Nie można zapisać pliku <name>: <reason>"
    QString message() const;

private:
    QString m_fileName;
    QString m_reason;
};

struct MadeRecord;
class ScratchFile;

class AtomicFile {
public:
    // Creates the temporary beside fileName; throws FileWriteError when it cannot be created
    // (missing or read-only folder ...). The temporary is created with the new file's permissions
    // at once: the old file's, or the given ones, or the usual ones for a new file. Leftovers of
    // earlier runs beside fileName go first (removeLeftovers).
    explicit AtomicFile(const QString& fileName, std::optional<QFileDevice::Permissions> permissions = {});
    // Without a commit the temporary is removed and the target is left alone.
    ~AtomicFile();
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    // The target's name as given.
    QString fileName() const { return m_fileName; }
    // The temporary's path when the folder was opened, for a program that fills the file by its name (a database
    // engine) before commit().
    QString temporaryName() const { return m_tempName; }
    // An unbuffered device over the temporary, open for writing. A failed write returns -1
    // and is remembered, so that commit() refuses even when the writer ignored it.
    QIODevice& device();
    // Writes all bytes; throws FileWriteError at once when they do not all reach the file.
    void write(const QByteArray& bytes);
    // Marks the content as unusable (a writer that failed in its own way); commit() then
    // throws with this reason.
    void fail(const QString& reason);
    // Why a write failed so far (empty while none did), for writers that stop at once.
    const QString& failure() const { return m_failure; }
    // Syncs the temporary to the disk and renames it over the target; throws FileWriteError
    // naming the target and the reason, with the target unchanged. A folder moved or removed
    // since the file was begun is such a reason: the file goes nowhere else.
    void commit();

private:
    friend class ScratchFile;
    struct Device;
    [[noreturn]] void abandon(const QString& reason);
    void removeTemporary();

    QString m_fileName;
    QString m_target; // the file actually replaced (a symbolic link's target)
    QString m_tempName;
    QByteArray m_tempBase; // the temporary's name in its folder
    int m_dirFd = -1;      // the folder, held open
    int m_fd = -1;
    std::unique_ptr<Device> m_device;
    QString m_failure;
    bool m_done = false;
    std::unique_ptr<MadeRecord> m_made;
};

// Bytes a writer keeps beside a file it writes until it joins them into it (the parts of a
// document drawn by several threads): a file without a name in the folder the file is written
// in, so that nothing of it is left however the program ends, whatever happens to the folder
// meanwhile. Written and read back through device(); a failure names the target.
class ScratchFile {
public:
    // Throws FileWriteError naming the file's target.
    explicit ScratchFile(const AtomicFile& beside);
    ~ScratchFile();
    ScratchFile(const ScratchFile&) = delete;
    ScratchFile& operator=(const ScratchFile&) = delete;

    QString target() const { return m_target; }
    // Open for reading and writing, unbuffered; a failed write returns -1 and is remembered.
    QIODevice& device();
    // Why a write or read failed so far (empty while none did).
    const QString& failure() const { return m_failure; }
    // Bytes read for the last time: the disk blocks they and the bytes released before wholly
    // cover are given back (they read as zeros after), where the file system can, so that the
    // bytes need no room while the file they go into grows.
    void release(qint64 offset, qint64 length);

private:
    struct Device;
    std::map<qint64, qint64> m_released; // start to end, apart from each other
    QString m_target;
    int m_fd = -1;
    QString m_failure;
    std::unique_ptr<Device> m_device;
};

// The whole content at once; throws FileWriteError.
void writeFileAtomically(const QString& fileName, const QByteArray& bytes,
                         std::optional<QFileDevice::Permissions> permissions = {});

// A name beside fileName that no file has now: "<folder>/.<name>.<random>.tmp".
QString uniqueSiblingName(const QString& fileName);

// Removes what killed runs left beside fileName: files and work folders the program made there
// (".<name>.<8 hex digits>.tmp", recorded in the settings folder when made), owned by this user,
// last changed before this run began and held open by no process. Anything else, a file or folder
// of the user's with such a name included, is left alone.
void removeLeftovers(const QString& fileName);
// The same for every target the settings folder's record names a leftover of, whether or not it is
// ever written again; records of what is gone are dropped. Called when the program starts.
void removeRecordedLeftovers();

// A folder of the program's own beside a target (".<name>.<random>.tmp", mode 0700), for files
// that another program fills by their names (a database engine makes its files readable by its
// group): nobody else reaches them while they are made. Removed with the files named by file()
// unless a file has been moved out. Leftovers beside the target go first.
class WorkFolder {
public:
    // Throws FileWriteError naming the target.
    explicit WorkFolder(const QString& target);
    ~WorkFolder();
    WorkFolder(const WorkFolder&) = delete;
    WorkFolder& operator=(const WorkFolder&) = delete;

    QString path() const { return m_path; }
    // A file of that name inside the folder.
    QString file(const QString& name) const;
    // The target's name as given.
    QString target() const { return m_target; }
    // The permissions a file put in the target's place gets: the target's, else those of a new file.
    QFileDevice::Permissions targetPermissions() const { return m_permissions; }
    // A text that names files of the folder with the target's name instead (engine messages).
    QString namingTheTarget(const QString& text) const;

private:
    QString m_target;
    QString m_path;
    QByteArray m_base; // the folder's name in its parent
    int m_parentFd = -1;
    QFileDevice::Permissions m_permissions;
    std::unique_ptr<MadeRecord> m_made;
};

// Puts a finished file (in a work folder) in the target's place, replacing it: the file gets the
// permissions, is synced, renamed over the target and the rename synced with its folder. Throws
// FileWriteError naming the target.
void replaceWith(const QString& from, const QString& target, QFileDevice::Permissions permissions);

// Puts a finished file under a name that no file has: given the permissions (when given), synced,
// moved in one step that never replaces a file, the move synced with its folder. False when a file
// of that name exists (the file stays where it was); throws FileWriteError naming `to` for any
// other failure.
bool moveToNewName(const QString& from, const QString& to, std::optional<QFileDevice::Permissions> permissions = {});

} // namespace platform
