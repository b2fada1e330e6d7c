#include "platform/Registry.h"
#include "platform/SystemReason.h"
#include "platform/AppPaths.h"
#include "platform/AtomicFile.h"
#include "platform/Dialogs.h"
#include "platform/Log.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace platform {

namespace {

QString rootName(RegistryRoot root)
{
    switch (root) {
    case RegistryRoot::ClassesRoot: return QStringLiteral("HKEY_CLASSES_ROOT");
    case RegistryRoot::CurrentUser: return QStringLiteral("HKEY_CURRENT_USER");
    case RegistryRoot::LocalMachine: return QStringLiteral("HKEY_LOCAL_MACHINE");
    case RegistryRoot::Users: return QStringLiteral("HKEY_USERS");
    }
    return {};
}

// Key paths are stored with backslashes, without leading or trailing separators, case folded.
QString keyId(RegistryRoot root, const QString& key)
{
    QString k = key;
    k.replace('/', '\\');
    while (k.startsWith('\\'))
        k.remove(0, 1);
    while (k.endsWith('\\'))
        k.chop(1);
    return rootName(root) + '\\' + k.toLower();
}

// Store layout: { "<root>\\<key lower>": { "name": "<key as first written>", "values": { "<name lower>":
// {"name":..,"value":..} } } }
//
// The file is read and parsed once and kept in memory; it is read again only when another
// program has replaced it (its identity, size or times changed). Every change is written
// through the atomic writer.

// What identifies one state of the file on the disk.
struct Stamp {
    bool exists = false;
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec modified{};
    timespec changed{};
    bool operator==(const Stamp& o) const
    {
        return exists == o.exists && device == o.device && inode == o.inode && size == o.size
               && modified.tv_sec == o.modified.tv_sec && modified.tv_nsec == o.modified.tv_nsec
               && changed.tv_sec == o.changed.tv_sec && changed.tv_nsec == o.changed.tv_nsec;
    }
};

Stamp stampOf(const QString& path, struct stat* info = nullptr)
{
    struct stat st {};
    Stamp s;
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return s;
    s.exists = true;
    s.device = st.st_dev;
    s.inode = st.st_ino;
    s.size = st.st_size;
    s.modified = st.st_mtim;
    s.changed = st.st_ctim;
    if (info)
        *info = st;
    return s;
}

struct Store {
    bool loaded = false;
    QString path;
    Stamp stamp;
    QJsonObject values;
    // Why the file that is there could not be read; such a file is never replaced.
    QString unreadable;
};

Store& store()
{
    static Store s;
    return s;
}

std::recursive_mutex& storeMutex()
{
    static std::recursive_mutex m;
    return m;
}

// The whole file, or the system's reason why it cannot be read. Only a plain file is opened (a
// pipe at the store's place would block the start).
std::optional<QByteArray> readStoreFile(const QString& path, QString& why)
{
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) {
        why = SystemReason(errno);
        return std::nullopt;
    }
    if (S_ISDIR(st.st_mode)) {
        why = SystemReason(EISDIR);
        return std::nullopt;
    }
    if (!S_ISREG(st.st_mode)) {
        why = QStringLiteral("to nie jest zwykły plik");
        return std::nullopt;
    }
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        why = SystemReason(errno);
        return std::nullopt;
    }
    QByteArray bytes;
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            why = SystemReason(errno);
            ::close(fd);
            return std::nullopt;
        }
        if (n == 0)
            break;
        bytes.append(buffer, n);
    }
    ::close(fd);
    return bytes;
}

// The first of "<store>.bad", "<store>.bad.1", ... that no file has.
QString keepAside(const QString& path)
{
    for (int i = 0; i < 1000; ++i) {
        const QString bad = path + QStringLiteral(".bad") + (i ? QStringLiteral(".%1").arg(i) : QString());
        if (QFileInfo::exists(bad) || QFileInfo(bad).isSymLink())
            continue;
        try {
            if (moveToNewName(path, bad))
                return bad;
        } catch (const FileWriteError& e) {
            qCWarning(lcPlatform).noquote() << e.message();
            return {};
        }
    }
    return {};
}

// What the user is told about the store; shown after the store's lock is released.
struct Notice {
    QString text;
    QString kind;
};

void show(const std::optional<Notice>& notice)
{
    if (!notice)
        return;
    qCWarning(lcPlatform).noquote() << notice->text;
    showMessageDialog(QStringLiteral("TOLVIDAR"), notice->text, notice->kind, 1);
}

// Brings the store in memory up to the file; a notice when the file could not be taken.
std::optional<Notice> refresh()
{
    Store& s = store();
    const QString path = Registry::storePath();
    const Stamp now = stampOf(path);
    if (s.loaded && s.path == path && s.stamp == now)
        return std::nullopt;
    s = Store{};
    s.loaded = true;
    s.path = path;
    s.stamp = now;
    if (!now.exists)
        return std::nullopt;
    const QString shown = QDir::toNativeSeparators(path);
    QString why;
    const std::optional<QByteArray> bytes = readStoreFile(path, why);
    if (!bytes) {
        s.unreadable = why;
        return Notice{QStringLiteral("Nie można odczytać pliku ustawień %1 (%2).\nPlik pozostaje na miejscu i nie "
                                     "zostanie zastąpiony; program używa ustawień domyślnych.")
                          .arg(shown, why),
                      QStringLiteral("W")};
    }
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(*bytes, &error);
    if (error.error == QJsonParseError::NoError && doc.isObject()) {
        s.values = doc.object();
        return std::nullopt;
    }
    why = error.error != QJsonParseError::NoError
              ? QStringLiteral("%1, znak %2").arg(error.errorString()).arg(error.offset)
              : QStringLiteral("brak obiektu JSON");
    // Kept aside, so that the next write does not replace it.
    const QString bad = keepAside(path);
    s.stamp = stampOf(path);
    if (bad.isEmpty()) {
        s.unreadable = why;
        return Notice{QStringLiteral("Plik ustawień %1 jest uszkodzony (%2) i nie można go odłożyć; program używa "
                                     "ustawień domyślnych.")
                          .arg(shown, why),
                      QStringLiteral("W")};
    }
    return Notice{QStringLiteral("Plik ustawień %1 jest uszkodzony (%2).\nZachowano go jako %3, a program używa "
                                 "ustawień domyślnych.")
                      .arg(shown, why, QDir::toNativeSeparators(bad)),
                  QStringLiteral("W")};
}

// A read of the store: fn sees the values in memory.
template <typename F>
auto read(F&& fn)
{
    std::optional<Notice> notice;
    std::unique_lock lock(storeMutex());
    notice = refresh();
    auto result = fn(std::as_const(store().values));
    lock.unlock();
    show(notice);
    return result;
}

// A change of the store: fn changes a copy of the values and says whether there is anything to
// write; the copy is written and kept only when the file took it. False when it was not written
// (the user has been told which file and why).
template <typename F>
bool change(F&& fn)
{
    std::optional<Notice> before;
    std::optional<Notice> after;
    bool written = false;
    {
        std::lock_guard lock(storeMutex());
        before = refresh();
        Store& s = store();
        QJsonObject values = s.values;
        if (!fn(values)) {
            // nothing to write
        } else if (!s.unreadable.isEmpty()) {
            after = Notice{
                FileWriteError(s.path, QStringLiteral("pliku, którego nie można odczytać, program nie zastępuje"))
                    .message(),
                QStringLiteral("L")};
        } else {
            try {
                writeFileAtomically(s.path, QJsonDocument(values).toJson(),
                                    QFileDevice::ReadOwner | QFileDevice::WriteOwner);
                s.values = std::move(values);
                s.stamp = stampOf(s.path);
                written = true;
            } catch (const FileWriteError& e) {
                after = Notice{e.message(), QStringLiteral("L")};
            }
        }
    }
    show(before);
    show(after);
    return written;
}

} // namespace

QString Registry::storePath()
{
    return configDir() + QStringLiteral("/registry.json");
}

bool Registry::keyExists(RegistryRoot root, const QString& key)
{
    return read([&](const QJsonObject& values) { return values.contains(keyId(root, key)); });
}

std::optional<QVariant> Registry::readValue(RegistryRoot root, const QString& key, const QString& name)
{
    return read([&](const QJsonObject& values) -> std::optional<QVariant> {
        const QJsonValue v =
            values.value(keyId(root, key)).toObject().value(QLatin1String("values")).toObject().value(name.toLower());
        if (v.isUndefined())
            return std::nullopt;
        return v.toObject().value(QLatin1String("value")).toVariant();
    });
}

bool Registry::valueExists(RegistryRoot root, const QString& key, const QString& name)
{
    return readValue(root, key, name).has_value();
}

QString Registry::readString(RegistryRoot root, const QString& key, const QString& name, const QString& fallback)
{
    const auto v = readValue(root, key, name);
    return v ? v->toString() : fallback;
}

bool Registry::createKey(RegistryRoot root, const QString& key)
{
    bool exists = false;
    const bool written = change([&](QJsonObject& values) {
        const QString id = keyId(root, key);
        exists = values.contains(id);
        if (!exists)
            values.insert(id, QJsonObject{{"name", key}, {"values", QJsonObject{}}});
        return !exists;
    });
    return exists || written;
}

bool Registry::writeValue(RegistryRoot root, const QString& key, const QString& name, const QVariant& value)
{
    return change([&](QJsonObject& values) {
        const QString id = keyId(root, key);
        QJsonObject k = values.value(id).toObject();
        if (k.isEmpty())
            k.insert("name", key);
        QJsonObject named = k.value("values").toObject();
        named.insert(name.toLower(), QJsonObject{{"name", name}, {"value", QJsonValue::fromVariant(value)}});
        k.insert("values", named);
        values.insert(id, k);
        return true;
    });
}

bool Registry::deleteValue(RegistryRoot root, const QString& key, const QString& name)
{
    return change([&](QJsonObject& values) {
        const QString id = keyId(root, key);
        QJsonObject k = values.value(id).toObject();
        QJsonObject named = k.value("values").toObject();
        if (!named.contains(name.toLower()))
            return false;
        named.remove(name.toLower());
        k.insert("values", named);
        values.insert(id, k);
        return true;
    });
}

bool Registry::deleteKey(RegistryRoot root, const QString& key)
{
    return change([&](QJsonObject& values) {
        const QString id = keyId(root, key);
        if (!values.contains(id))
            return false;
        // Sub-keys go with their key.
        for (const QString& other : values.keys())
            if (other == id || other.startsWith(id + '\\'))
                values.remove(other);
        return true;
    });
}

QStringList Registry::valueNames(RegistryRoot root, const QString& key)
{
    return read([&](const QJsonObject& values) {
        QStringList names;
        const QJsonObject named = values.value(keyId(root, key)).toObject().value(QLatin1String("values")).toObject();
        for (const QJsonValue v : named)
            names << v.toObject().value(QLatin1String("name")).toString();
        return names;
    });
}

} // namespace platform
