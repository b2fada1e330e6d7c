/*
 * The script editor window: a tool bar with save and run buttons above a Pascal-highlighted editor
 * and a read-only log. Saving strips carriage returns from the editor's text and writes its lines
 * into the script memo of the active designer's report, creating the memo when missing. Running
 * saves first. It then hangs an OnError handler on the report's TReportScript that captures the
 * error text, and runs the script. A scope guard removes that handler and puts back every Enabled
 * flag the script changed. frmScriptEditor keeps a single window, created on first use.
 */
#include "reports/script/ScriptEditor.h"
#include "platform/Abort.h"
#include "platform/Dialogs.h"
#include "reports/QRExtPrintables.h"
#include "reports/designer/RaportDesigner.h"
#include "reports/script/ReportScript.h"
#include "shell/Banner.h"
#include "shell/QrSlave.h"
#include "shell/fmain.h"
#include <Qsci/qscilexerpascal.h>
#include <Qsci/qsciscintilla.h>
#include <QApplication>
#include <QHBoxLayout>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPointer>
#include <QStyle>
#include <QTime>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Text of a new editor: a comment line and an empty begin/end block, joined with '\n' into seven
// lines by the constructor.
const QStringList InitialText{QStringLiteral("//TOLVIDAR.BI SCRIPT ENGINE"),
                              QString(),
                              QStringLiteral("begin"),
                              QString(),
                              QString(),
                              QString(),
                              QStringLiteral("end.")};

// A flat tool button showing a 22-pixel icon from the parent's style; the parent owns it, and its
// object name lets it be found by name.
QToolButton* PictureButton(QWidget* parent, const QString& name, QStyle::StandardPixmap picture, const QString& hint)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(name);
    b->setIcon(parent->style()->standardIcon(picture));
    b->setIconSize(QSize(22, 22));
    b->setAutoRaise(true);
    b->setToolTip(hint);
    return b;
}

} // namespace

TfrmScriptEditor::TfrmScriptEditor(QWidget* parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("frmScriptEditor"));
    setWindowTitle(QStringLiteral("Skrypt projektu"));
    resize(974, 543);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    pEdit = new QWidget(this);
    pEdit->setObjectName(QStringLiteral("pEdit"));
    pEdit->setFixedHeight(33);
    auto* bar = new QHBoxLayout(pEdit);
    bar->setContentsMargins(4, 2, 4, 2);
    btnSave = PictureButton(pEdit, QStringLiteral("btnSave"), QStyle::SP_DialogSaveButton, QStringLiteral("Zapisz"));
    btnCompile = PictureButton(pEdit, QStringLiteral("btnCompile"), QStyle::SP_MediaPlay, QStringLiteral("Uruchom"));
    bar->addWidget(btnSave);
    bar->addWidget(btnCompile);
    bar->addStretch();
    layout->addWidget(pEdit);

    Editor = new QsciScintilla(this);
    Editor->setObjectName(QStringLiteral("Editor"));
    // The monospace style hint lets a fixed-pitch face stand in when this font is not installed.
    QFont font(QStringLiteral("Courier New"));
    font.setStyleHint(QFont::Monospace);
    // 13 pixels on a 96 dpi screen; the editor component sizes its fonts in points.
    font.setPointSizeF(13 * 72.0 / 96);
    auto* lexer = new QsciLexerPascal(Editor);
    lexer->setDefaultFont(font);
    lexer->setFont(font, -1);
    Editor->setLexer(lexer);
    Editor->setUtf8(true);
    Editor->setEolMode(QsciScintilla::EolUnix);
    Editor->setMarginType(0, QsciScintilla::NumberMargin);
    Editor->setMarginLineNumbers(0, true);
    Editor->setMarginsFont(font);
    // The number margin is as wide as the text "00000", room for five-digit line numbers.
    Editor->setMarginWidth(0, QStringLiteral("00000"));
    // The horizontal scroll bar follows the longest line.
    Editor->SendScintilla(QsciScintilla::SCI_SETSCROLLWIDTH, 1);
    Editor->SendScintilla(QsciScintilla::SCI_SETSCROLLWIDTHTRACKING, 1);
    Editor->setText(InitialText.join(QLatin1Char('\n')));
    layout->addWidget(Editor, 1);

    EditorLog = new QPlainTextEdit(this);
    EditorLog->setObjectName(QStringLiteral("EditorLog"));
    EditorLog->setReadOnly(true);
    EditorLog->setFixedHeight(89);
    EditorLog->setLineWrapMode(QPlainTextEdit::NoWrap);
    EditorLog->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    EditorLog->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    layout->addWidget(EditorLog);

    // Exceptions must not leave the slot, so each click handler hands them to
    // shell::ReportException.
    connect(btnSave, &QToolButton::clicked, this, [this] {
        try {
            btnSaveClick();
        } catch (...) {
            shell::ReportException();
        }
    });
    connect(btnCompile, &QToolButton::clicked, this, [this] {
        try {
            btnCompileClick();
        } catch (...) {
            shell::ReportException();
        }
    });
}

QString TfrmScriptEditor::Text() const
{
    return Editor->text();
}

void TfrmScriptEditor::SetText(const QString& text)
{
    Editor->setText(text);
}

QString TfrmScriptEditor::LogText() const
{
    return EditorLog->toPlainText();
}

TQuickRepExt* TfrmScriptEditor::SaveToActiveReport()
{
    TfrmRaportDesigner* designer = ActiveReportDesigner();
    TQuickRepExt* report = designer ? designer->QuickRepExt() : nullptr;
    if (!report) {
        ShowNoProject();
        return nullptr;
    }
    QString text = Text();
    // Carriage returns go before the split on '\n', so "begin\r\nend." becomes the lines "begin"
    // and "end." with no trailing '\r'.
    text.remove(QLatin1Char('\r'));
    // When QR_SCRIPT names a component that is not a memo, nothing is stored, yet the report is
    // still returned to the caller.
    if (TQRMemoExt* memo = EnsureScriptMemo(*report))
        memo->SetLines(text.split(QLatin1Char('\n')));
    return report;
}

void TfrmScriptEditor::btnSaveClick()
{
    SaveToActiveReport();
}

void TfrmScriptEditor::btnCompileClick()
{
    TQuickRepExt* report = SaveToActiveReport();
    if (!report)
        return;
    // Clearing the log first leaves only this run's outcome in it.
    EditorLog->clear();
    QString failure;
    TReportScript& script = report->Script();
    // The guard's destructor runs on every exit, including exceptions that are not caught below,
    // so the handler holding a reference to the local failure never outlives this call.
    struct Restore {
        TReportScript& s;
        ~Restore()
        {
            s.OnError = nullptr;
            // A run from the editor leaves the report as designed.
            s.RestoreEffects();
        }
    } restore{script};
    // Fail hands the error to this handler instead of showing a message box, then throws
    // EScriptAborted, which is caught below.
    script.OnError = [&failure](const script::EScriptError& e) { failure = ScriptErrorText(e); };
    try {
        bool print = true;
        // The report itself is passed as the caller and print starts true; the value print has
        // after the call is not used.
        report->ExecuteScript(report, print);
    } catch (const EScriptAborted&) {
        // reported through OnError
    } catch (const EAbort&) {
        // stopped at the user's request
    }
    // The current time in the locale's short format begins the log line.
    const QString time = QLocale().toString(QTime::currentTime(), QLocale::ShortFormat);
    // An empty failure means no error was reported, so a run stopped through EAbort also logs "
    // compilation finished."
    EditorLog->appendPlainText(failure.isEmpty() ? time + QStringLiteral(" compilation finished.")
                                                 : time + QLatin1Char(' ') + failure);
}

TfrmScriptEditor* frmScriptEditor()
{
    // The QPointer turns null when the window is destroyed, so the next call builds a new one
    // owned by the main window.
    static QPointer<TfrmScriptEditor> editor;
    if (!editor)
        editor = new TfrmScriptEditor(shell::frmMain());
    return editor;
}

void ShowNoProject()
{
    platform::showMessage(QApplication::activeWindow(), shell::kAppTitle, QStringLiteral("Brak projektu"));
}
