// The script editor "Skrypt projektu": edits the script of the active designer's report, saves
// it into the report's memo and runs it, writing the outcome to its log line. One instance
// lives from start to end and keeps its text between uses.
#pragma once
#include <QWidget>

class QPlainTextEdit;
class QToolButton;
class QsciScintilla;
class TQuickRepExt;

class TfrmScriptEditor : public QWidget {
    Q_OBJECT
public:
    explicit TfrmScriptEditor(QWidget* parent = nullptr);

    QString Text() const;
    void SetText(const QString& text);
    QString LogText() const;

    // Replaces the script of the active designer's report with the editor's text (the memo is
    // created when the report has none); "Brak projektu" without a designer.
    void btnSaveClick();
    // Saves, then runs the script as at the start of a print and logs the time with
    // " compilation finished." or the error with its line.
    void btnCompileClick();

    QWidget* pEdit = nullptr;
    QToolButton* btnSave = nullptr;
    QToolButton* btnCompile = nullptr;
    QsciScintilla* Editor = nullptr;
    QPlainTextEdit* EditorLog = nullptr;

private:
    // The report saved into; nullptr (after the message) without a designer.
    TQuickRepExt* SaveToActiveReport();
};

// The editor of the run, created with the main window as its owner on first use.
TfrmScriptEditor* frmScriptEditor();
// The plain message box "Brak projektu".
void ShowNoProject();
