// An SQL file of any content opened on the data-source wizard's query page ("Wczytaj"): read as
// the page reads it (UTF-8, else the Windows code page), put in the page's text and read into the
// visual query builder, which draws its tables and joins from it. No crash and no undefined
// behaviour.
#include "FuzzReportFile.h"
#include "reports/wizards/DataSetForm.h"
#include <QApplication>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <cstddef>
#include <cstdint>

namespace {

QString gFile;
// One wizard for the run, as a user opens one file after another on its page.
TfrmDataSet* gWizard = nullptr;

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication app(*argc, *argv);
    fuzzdata::ReadOdbcRegistryOnce();
    gFile = fuzzdata::WorkDir().filePath(QStringLiteral("zapytanie.sql"));
    // The open dialog names the input's file; messages are taken in.
    platform::setDialogHandler([](const platform::Question& q, const platform::RealDialog&) {
        platform::Answer a;
        if (q.kind == QLatin1String("openFile")) {
            a.result = 1;
            a.text = gFile;
        } else if (q.kind == QLatin1String("message")) {
            a.result = 1;
        }
        return a;
    });
    gWizard = new TfrmDataSet;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzzdata::InputFile("zapytanie.sql", data, size);
    gWizard->OpenSQL();
    (void)gWizard->memSQL->toPlainText();
    return 0;
}
