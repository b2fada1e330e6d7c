// The text of a message box kept within the screen.
#pragma once
#include <QString>

class QMessageBox;

namespace platform {

// Gives a message box a text that keeps it within the screen: a long text shows its first lines,
// each cut (and marked) to a width that fits, and the whole text scrolls in its details.
void setFittedText(QMessageBox& box, const QString& text);

} // namespace platform
