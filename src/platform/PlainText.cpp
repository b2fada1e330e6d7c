/*
 * Makes labels, tool tips, message boxes and input dialogs show a text as written, never read as
 * HTML. Each function either sets the widget's text format to plain before giving it the text, or
 * escapes the text.
 */
#include "platform/PlainText.h"
#include <QInputDialog>
#include <QLabel>
#include <QMessageBox>
#include <QTextDocument>

namespace platform {

QLabel* PlainLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(parent);
    setPlainText(label, text);
    return label;
}

void setPlainText(QLabel* label, const QString& text)
{
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
}

QString PlainToolTip(const QString& text)
{
    if (!Qt::mightBeRichText(text))
        return text;
    // Escaping turns the text into HTML that shows the same characters, and pre-wrap keeps its
    // spaces and line breaks.
    return QStringLiteral("<p style=\"white-space:pre-wrap\">") + text.toHtmlEscaped() + QStringLiteral("</p>");
}

void setPlainText(QMessageBox& box, const QString& text)
{
    box.setTextFormat(Qt::PlainText);
    box.setText(text);
}

void setPlainLabelText(QInputDialog& dialog, const QString& text)
{
    // The dialog makes its label on the first text; an empty one reads nothing.
    dialog.setLabelText(QString());
    // Every label child is switched, so the real text set next is shown as written.
    for (QLabel* label : dialog.findChildren<QLabel*>())
        label->setTextFormat(Qt::PlainText);
    dialog.setLabelText(text);
}

} // namespace platform
