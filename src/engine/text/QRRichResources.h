// What a formatted text names outside its report. A rich text's document (MakeRichDocument)
// loads nothing from outside the report: a picture is taken only from a data: address of limited
// size; a path, a device, a file: or any other address (pictures, style sheets, backgrounds) is
// not read, and a picture shows as a missing one.
#pragma once
#include <QString>
#include <QStringList>

class QTextDocument;

// What the document's text named outside the report and did not get (each once, in text order);
// empty for a document not made by MakeRichDocument.
QStringList RefusedResources(const QTextDocument& document);
// Drops from a document what would make a reader of its HTML fetch something from outside the
// report: every address of a picture, a background or a link that is not held in the text itself
// (data:, or a link within the text). For writing a document out, as the HTML export does.
void DropOutsideAddresses(QTextDocument& document);
// The message that tells the user of them, naming the control: empty when there are none.
QString RefusedResourcesMessage(const QString& controlName, const QStringList& refused);
