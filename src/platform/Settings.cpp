#include "platform/Settings.h"
#include "platform/Registry.h"

namespace platform {

namespace {
const QString kKey = QStringLiteral("Software\\PelWarth\\Tolvidar");
const QString kName = QStringLiteral("FirebirdPassword");
const QString kDefault = QStringLiteral("plumtrove");
} // namespace

QString sysdbaPassword()
{
    return Registry::readString(RegistryRoot::LocalMachine, kKey, kName, kDefault);
}

void setSysdbaPassword(const QString& password)
{
    Registry::writeValue(RegistryRoot::LocalMachine, kKey, kName, password);
}

} // namespace platform
