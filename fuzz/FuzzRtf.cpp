// RTF of rich-text controls (it comes with report files and database fields): read into a
// document, laid out as a rich-text control lays it out, and taken back as plain text. The bytes
// are read as UTF-8, so that every character, not only those up to U+00FF, reaches the reader.
#include "engine/text/QRRichDocument.h"
#include <QGuiApplication>
#include <QTextDocument>
#include <cstddef>
#include <cstdint>

// Fontconfig keeps a pattern's elements at an offset from the pattern, not behind a pointer, so
// the leak checker takes the elements of the patterns Qt's font cache holds for lost.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Laying text out needs fonts, which need the application object.
    static int argc = 1;
    static char name[] = "fuzz_rtf";
    static char* argv[] = {name, nullptr};
    static QGuiApplication* app = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        return new QGuiApplication(argc, argv);
    }();
    (void)app;
    TQRRichSpec spec;
    spec.text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    spec.source = TQRRichSource::Rtf;
    spec.width = 300;
    const std::unique_ptr<QTextDocument> doc = MakeRichDocument(spec);
    (void)RichDocumentHeight(*doc);
    (void)doc->toPlainText();
    return 0;
}
