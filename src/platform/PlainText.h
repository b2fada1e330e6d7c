// Texts from a report, a package, a database or the user, shown as written. Qt reads a label's,
// a tool tip's or a message box's text that looks like HTML as HTML, and loads the files it names.
#pragma once
#include <QString>

class QInputDialog;
class QLabel;
class QMessageBox;
class QWidget;

namespace platform {

// A label that shows its text as written.
QLabel* PlainLabel(const QString& text, QWidget* parent);
// Makes the label show its texts as written from now on, then gives it `text`.
void setPlainText(QLabel* label, const QString& text);
// A text for a tool tip, shown as written.
QString PlainToolTip(const QString& text);
// Gives the box `text`, shown as written.
void setPlainText(QMessageBox& box, const QString& text);
// Gives the dialog's label `text`, shown as written.
void setPlainLabelText(QInputDialog& dialog, const QString& text);

} // namespace platform
