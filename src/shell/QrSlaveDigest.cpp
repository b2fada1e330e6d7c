#include "shell/QrSlave.h"
#include "platform/Win1250.h"
#include <QCryptographicHash>

namespace shell {

QString MD5Hex(const QString& text)
{
    // As the program family stores it: the text in the ANSI code page, then 7-bit ASCII.
    QByteArray bytes = platform::toWin1250(text);
    for (char& b : bytes)
        if (static_cast<unsigned char>(b) >= 0x80)
            b = '?';
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex().toUpper());
}

} // namespace shell
