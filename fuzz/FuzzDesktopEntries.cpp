// The user's mimeapps.list and desktop entries (written by other programs too): a value read, one
// set and one removed, and the program of an Exec line.
#include "platform/DesktopEntries.h"
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    const QString group = QStringLiteral("Default Applications");
    const QString key = QStringLiteral("application/x-tolvidar-rap");
    (void)platform::MimeAppsValue(text, group, key);
    const QString set = platform::SetMimeAppsValue(text, group, key, QStringLiteral("tolvidar-rap.desktop"));
    (void)platform::RemoveMimeAppsValue(set, group, key);
    (void)platform::ExecProgram(text);
    return 0;
}
