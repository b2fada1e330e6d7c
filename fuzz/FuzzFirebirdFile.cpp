// Files a data set names as Firebird databases: the first page read to tell a database from anything
// else, before the engine is given the file.
#include "platform/data/DatabaseTrust.h"
#include <QFile>
#include <QTemporaryDir>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static QTemporaryDir dir;
    static const QString path = dir.filePath(QStringLiteral("baza.fdb"));
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        file.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size));
    }
    (void)platform::FirebirdFileRefusal(path);
    return 0;
}
