#include "platform/Registry.h"
#include "platform/AppPaths.h"
#include "platform/AtomicFile.h"
#include "platform/Dialogs.h"
#include "platform/Log.h"
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMessageBox>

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
// Tells the user once per run that the store was damaged and where it was kept.
void reportDamaged(const QString& path, const QString& why, bool kept)
{
    static bool told = false;
    if (told)
        return;
    told = true;
    const QString shown = QDir::toNativeSeparators(path);
    const QString text =
        kept ? QStringLiteral("Plik ustawień %1 jest uszkodzony (%2).\nZachowano go jako %3, a program używa ustawień "
                              "domyślnych.")
                   .arg(shown, why, shown + QStringLiteral(".bad"))
             : QStringLiteral("Plik ustawień %1 jest uszkodzony (%2) i nie można go odłożyć; program używa ustawień "
                              "domyślnych.")
                   .arg(shown, why);
    qCWarning(lcPlatform).noquote() << text;
    ask(Question{QStringLiteral("message"),
                 QStringLiteral("TOLVIDAR"),
                 text,
                 {{QStringLiteral("kind"), QStringLiteral("W")}, {QStringLiteral("buttons"), 1}}},
        [&] {
            if (qobject_cast<QApplication*>(QCoreApplication::instance()))
                QMessageBox::warning(nullptr, QStringLiteral("TOLVIDAR"), text);
            return Answer{1, {}, {}};
        });
}

// A store that cannot be read is moved aside to "<store>.bad", so that the next write does
// not replace it, and reads as empty.
QJsonObject load()
{
    const QString path = Registry::storePath();
    QFile f(path);
    if (!f.exists())
        return {};
    QString why;
    QJsonObject store;
    if (!f.open(QIODevice::ReadOnly)) {
        why = f.errorString();
    } else {
        QJsonParseError error{};
        const QJsonDocument doc = QJsonDocument::fromJson(f.readAll(), &error);
        f.close();
        if (error.error != QJsonParseError::NoError)
            why = QStringLiteral("%1, znak %2").arg(error.errorString()).arg(error.offset);
        else if (!doc.isObject())
            why = QStringLiteral("brak obiektu JSON");
        else
            store = doc.object();
    }
    if (why.isEmpty())
        return store;
    const QString bad = path + QStringLiteral(".bad");
    QFile::remove(bad);
    reportDamaged(path, why, QFile::rename(path, bad));
    return {};
}

bool save(const QJsonObject& obj)
{
    try {
        writeFileAtomically(Registry::storePath(), QJsonDocument(obj).toJson(),
                            QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        return true;
    } catch (const FileWriteError& e) {
        qCWarning(lcPlatform).noquote() << e.message();
        return false;
    }
}

} // namespace

QString Registry::storePath()
{
    return configDir() + QStringLiteral("/registry.json");
}

bool Registry::keyExists(RegistryRoot root, const QString& key)
{
    return load().contains(keyId(root, key));
}

std::optional<QVariant> Registry::readValue(RegistryRoot root, const QString& key, const QString& name)
{
    const QJsonObject k = load().value(keyId(root, key)).toObject();
    const QJsonValue v = k.value("values").toObject().value(name.toLower());
    if (v.isUndefined())
        return std::nullopt;
    return v.toObject().value("value").toVariant();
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
    QJsonObject store = load();
    const QString id = keyId(root, key);
    if (store.contains(id))
        return true;
    store.insert(id, QJsonObject{{"name", key}, {"values", QJsonObject{}}});
    return save(store);
}

bool Registry::writeValue(RegistryRoot root, const QString& key, const QString& name, const QVariant& value)
{
    QJsonObject store = load();
    const QString id = keyId(root, key);
    QJsonObject k = store.value(id).toObject();
    if (k.isEmpty())
        k.insert("name", key);
    QJsonObject values = k.value("values").toObject();
    values.insert(name.toLower(), QJsonObject{{"name", name}, {"value", QJsonValue::fromVariant(value)}});
    k.insert("values", values);
    store.insert(id, k);
    return save(store);
}

bool Registry::deleteValue(RegistryRoot root, const QString& key, const QString& name)
{
    QJsonObject store = load();
    const QString id = keyId(root, key);
    QJsonObject k = store.value(id).toObject();
    QJsonObject values = k.value("values").toObject();
    if (!values.contains(name.toLower()))
        return false;
    values.remove(name.toLower());
    k.insert("values", values);
    store.insert(id, k);
    return save(store);
}

bool Registry::deleteKey(RegistryRoot root, const QString& key)
{
    QJsonObject store = load();
    const QString id = keyId(root, key);
    if (!store.contains(id))
        return false;
    // Sub-keys go with their key.
    for (const QString& other : store.keys())
        if (other == id || other.startsWith(id + '\\'))
            store.remove(other);
    return save(store);
}

QStringList Registry::valueNames(RegistryRoot root, const QString& key)
{
    QStringList names;
    const QJsonObject values = load().value(keyId(root, key)).toObject().value("values").toObject();
    for (const QJsonValue v : values)
        names << v.toObject().value("name").toString();
    return names;
}

} // namespace platform
