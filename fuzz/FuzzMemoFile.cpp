// A text or RTF file of any content opened in the memo editor ("Wczytaj z pliku"): read as the
// editor reads it (UTF-8, else the Windows code page; an RTF file as its text), shown in the
// editor and taken back as the memo's lines. No crash and no undefined behaviour.
#include "FuzzReportFile.h"
#include "reports/editors/TextEditor.h"
#include <QApplication>
#include <QTemporaryDir>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication app(*argc, *argv);
    fuzzdata::AnswerEveryQuestion();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // An RTF file's name or a text file's: the editor reads both by their content.
    const QString fileName = fuzzdata::InputFile("notatka.txt", data, size);
    TfrmStrings editor;
    editor.LoadFromFile(fileName);
    (void)editor.Lines();
    return 0;
}
