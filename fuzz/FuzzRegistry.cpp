// The settings store (registry.json in the user's configuration folder; other programs and users
// may have written it) of any content: read as the program reads it at start (a value of each
// root, the names of a key's values), then a value written over it. A file that does not read is
// kept aside and never replaced. No crash and no undefined behaviour.
#include "FuzzReportFile.h"
#include "platform/AppPaths.h"
#include "platform/Registry.h"
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    static QCoreApplication app(*argc, *argv);
    fuzzdata::AnswerEveryQuestion();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using platform::Registry;
    using platform::RegistryRoot;
    // A folder of its own per input: the store reads the file again when it is another file.
    static int count = 0;
    const QString dir = fuzzdata::WorkDir().filePath(QString::number(++count));
    QDir().mkpath(dir);
    platform::setConfigDir(dir);
    QFile file(Registry::storePath());
    if (!file.open(QIODevice::WriteOnly)
        || file.write(reinterpret_cast<const char*>(data), qint64(size)) != qint64(size) || !file.flush())
        std::abort();
    file.close();

    for (const RegistryRoot root :
         {RegistryRoot::ClassesRoot, RegistryRoot::CurrentUser, RegistryRoot::LocalMachine, RegistryRoot::Users}) {
        (void)Registry::keyExists(root, QStringLiteral("Software\\PelWarth\\Tolvidar"));
        (void)Registry::readValue(root, QStringLiteral("Software\\PelWarth\\Tolvidar"),
                                  QStringLiteral("FirebirdPassword"));
        (void)Registry::readString(root, QStringLiteral("\\Software\\PelWarth\\Tolvidar\\"),
                                   QStringLiteral("SqlEditor"));
        (void)Registry::valueNames(root, QStringLiteral("Software\\PelWarth\\Tolvidar"));
    }
    (void)Registry::writeValue(RegistryRoot::CurrentUser, QStringLiteral("Software\\PelWarth\\Tolvidar"),
                               QStringLiteral("FirebirdPassword"), QStringLiteral("masterkey"));
    (void)Registry::deleteValue(RegistryRoot::CurrentUser, QStringLiteral("Software\\PelWarth\\Tolvidar"),
                                QStringLiteral("Inna"));
    QDir(dir).removeRecursively();
    return 0;
}
