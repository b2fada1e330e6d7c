// The program's banner texts: version, the maker's notice and web address.
#pragma once
#include <QString>

namespace shell {
inline const QString kAppTitle = QStringLiteral("TOLVIDAR.BI - 14.90");
inline const QString kVersionText = QStringLiteral("ver.14.90");
inline const QString kMakerNotice = QStringLiteral("(c) PELWARTH Systemy Informatyczne");
inline const QString kMakerWebAddress = QStringLiteral("www.pelwarth.pl");
} // namespace shell
