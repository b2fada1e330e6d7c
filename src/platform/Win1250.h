// Conversion between Unicode text and the Windows-1250 code page of the users database.
#pragma once
#include <QByteArray>
#include <QString>

namespace platform {

// Characters that the code page lacks become '?'.
QByteArray toWin1250(const QString& text);
QString fromWin1250(const QByteArray& bytes);

} // namespace platform
