// A boot.xml of any content: the data packet read into an in-memory table, its
// record read as the users-database lookup reads it, and written back.
#include "platform/MemTable.h"
#include <QByteArray>
#include <stdexcept>

using platform::MemTable;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray xml(reinterpret_cast<const char*>(data), qsizetype(size));
    MemTable table;
    try {
        table.loadFromXml(xml, QStringLiteral("boot.xml"));
        table.first();
        for (const char* name : {"SERVER_WINDOWS_ON", "SERVER_LINUX_ON"})
            (void)table.asInteger(QString::fromLatin1(name));
        for (const char* name : {"PATH_TO_USERS_WINDOWS", "PATH_TO_USERS_LINUX", "UNC_PATH_TO_USERS", "APP_FOLDER"})
            (void)table.asString(QString::fromLatin1(name));
        (void)table.saveToXml();
    } catch (const std::exception&) {
    }
    return 0;
}
