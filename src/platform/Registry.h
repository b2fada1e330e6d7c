// Registry values: a key/value store under the user's configuration folder.
// Keys and value names are compared ignoring case, as the system registry does.
#pragma once
#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>

namespace platform {

enum class RegistryRoot { ClassesRoot, CurrentUser, LocalMachine, Users };

class Registry {
public:
    // The store file; tests point it elsewhere through setConfigDir.
    static QString storePath();

    static bool keyExists(RegistryRoot root, const QString& key);
    static bool valueExists(RegistryRoot root, const QString& key, const QString& name);
    static std::optional<QVariant> readValue(RegistryRoot root, const QString& key, const QString& name);
    static QString readString(RegistryRoot root, const QString& key, const QString& name, const QString& fallback = {});
    // Creates the key when missing; false when the store cannot be written.
    static bool writeValue(RegistryRoot root, const QString& key, const QString& name, const QVariant& value);
    static bool createKey(RegistryRoot root, const QString& key);
    static bool deleteValue(RegistryRoot root, const QString& key, const QString& name);
    static bool deleteKey(RegistryRoot root, const QString& key);
    static QStringList valueNames(RegistryRoot root, const QString& key);
};

} // namespace platform
