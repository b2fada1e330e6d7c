#include "shell/QrSlave.h"
#include "platform/Win1250.h"
#include <QCryptographicHash>

namespace shell {

QString MD5Hex(const QString& text)
{
    return QString::fromLatin1(
        QCryptographicHash::hash(platform::toWin1250(text), QCryptographicHash::Md5).toHex().toUpper());
}

} // namespace shell
