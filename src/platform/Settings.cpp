/*
 * Reads and writes two settings as registry values under one key: the SYSDBA password under the
 * local-machine root, which falls back to a built-in default when unset, and the external SQL
 * editor under the current-user root, which is empty when unset.
 */
#include "platform/Settings.h"
#include "platform/Registry.h"

namespace platform {

namespace {
const QString kKey = QStringLiteral("Software\\PelWarth\\Tolvidar");
const QString kName = QStringLiteral("FirebirdPassword");
const QString kDefault = QStringLiteral("plumtrove");
const QString kSqlEditor = QStringLiteral("SqlEditor");
} // namespace

QString sysdbaPassword()
{
    return Registry::readString(RegistryRoot::LocalMachine, kKey, kName, kDefault);
}

QString defaultSysdbaPassword()
{
    return kDefault;
}

void setSysdbaPassword(const QString& password)
{
    // The result of writeValue is dropped; when the write fails, Registry has already told the
    // user.
    Registry::writeValue(RegistryRoot::LocalMachine, kKey, kName, password);
}

QString sqlEditorProgram()
{
    return Registry::readString(RegistryRoot::CurrentUser, kKey, kSqlEditor);
}

void setSqlEditorProgram(const QString& programFile)
{
    Registry::writeValue(RegistryRoot::CurrentUser, kKey, kSqlEditor, programFile);
}

} // namespace platform
