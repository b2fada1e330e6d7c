// A document for a text whose markup the program shows (a GUI item's caption) that reads nothing
// the text names: a picture it names is an empty one, a style sheet none. Qt's own document reads
// a named file, and draws a picture it did not get from the file of its name.
#pragma once
#include <QTextDocument>

namespace platform {

class ClosedTextDocument : public QTextDocument {
public:
    using QTextDocument::QTextDocument;

protected:
    QVariant loadResource(int type, const QUrl& name) override;
};

} // namespace platform
