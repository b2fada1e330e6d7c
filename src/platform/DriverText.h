// A driver's or server's message as a message box shows it.
#pragma once
#include <QString>

namespace platform {

// The first diagnostic of a message chain: its first line up to where the next diagnostic's tags
// begin, without the bracketed tags that driver managers and drivers put before it
// ("[unixODBC][Driver Manager]"), at most 200 characters (cut at a blank, with "…").
QString FirstDiagnostic(const QString& text);

} // namespace platform
