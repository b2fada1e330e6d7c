// Reports whose data set runs a given statement, previewed through the preview command while the
// test watches for the statement's progress window and presses its "Anuluj".
#pragma once
#include <QString>

class TADOQuery;

namespace stoptest {

// Makes a new report in the main window (MainWindowFixture): one query "qDane" over `connection`
// running `sql`, its first field printed on a detail band. Returns the query.
TADOQuery* NewQueryReport(const QString& connection, const QString& sql, const QString& user = {},
                          const QString& password = {});

// Adds the detail count ("Dane systemowe", qrsDetailCount) to the detail band of the active designer.
void ShowDetailCount();

enum class TPress {
    Nothing,
    AnulujOfTheProgressWindow, // once the statement's progress window shows
    AnulujOfThePreview,        // once the preview, generating, waits for the statement
};

struct TPreviewRun {
    bool progressShown = false;    // the statement's progress window came up
    bool previewWaitShown = false; // the preview, generating, showed that it waits for a statement
    QString pages;                 // what the preview showed (page dump); empty when none came up
    QString pageText;              // the preview's page text ("Strona 1 z 1 (przerwano)")
};

// Runs the preview command on the active designer, pressing `press`; the preview is closed as soon
// as it has stopped generating.
TPreviewRun Preview(TPress press);

} // namespace stoptest
