// The dialog seam: every modal question of the program goes through ask().
// By default ask() runs the real dialog that the caller supplies; tests install a
// handler that answers from a script and records what was asked.
#pragma once
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <deque>
#include <functional>
#include <vector>

class QColor;
class QDialog;
class QFont;
class QWidget;

namespace platform {

struct Question {
    QString kind; // "message", "openFile", "saveFile", "input", or the dialog's own name ("login" ...)
    QString title;
    QString text;
    QVariantMap details; // kind-specific: buttons, filter, start folder, default value ...
};

struct Answer {
    int result = 0;     // modal result (message dialog) or 1 = accepted / 0 = cancelled
    QString text;       // chosen file name or entered text
    QVariantMap values; // fields of a form dialog (login: "user", "password")
    bool accepted() const { return result != 0; }
};

using RealDialog = std::function<Answer()>;
using DialogHandler = std::function<Answer(const Question&, const RealDialog&)>;

// Asks the question: the installed handler answers, or the real dialog runs.
Answer ask(const Question& question, const RealDialog& real);

// Shows a window of the program modally through the seam: the question carries the window as the
// detail "dialog" (a test works the window and answers); the real answer is the window's result with
// the text that text() gives after it closed.
Answer askDialog(const QString& kind, QDialog& dialog, QVariantMap details = {},
                 const std::function<QString()>& text = {});

// The program's message dialog: text, kind letter ("I", "W", "L", "P"), button set (1, 2, 6) in, modal
// result out; asked as kind "message" with the details "kind" and "buttons". The shell installs the
// real dialog with setMessageDialog; until then a plain message box stands in.
using MessageDialog = std::function<int(const QString& text, const QString& kind, int buttons)>;
// The button set of a question whose answer is "&NIE" unless the user chooses "&TAK" himself (a
// question whose "&TAK" replaces a file).
inline constexpr int kYesNoDefaultNo = 16;
int showMessageDialog(const QString& title, const QString& text, const QString& kind, int buttons);
void setMessageDialog(MessageDialog dialog);

// Installs a handler for every later question; an empty handler restores the real dialogs.
void setDialogHandler(DialogHandler handler);

// Runs a window of our own modally through the seam: the question has the window's name as its
// kind and the window in details "dialog"; returns the modal result.
int execDialog(QDialog& dialog);

// Where a file dialog opens when its caller names no folder (a bare file name goes into it): the
// folder the function gives; without one, the working folder.
void setFileDialogFolder(std::function<QString()> folder);
// The folder or file a file dialog opens at for the caller's dir (see setFileDialogFolder).
QString fileDialogStart(const QString& dir);

// File and text dialogs through the seam. Empty text = cancelled. Filters may be given in the
// system's form "Description|*.rap|Other|*.szb".
// filterIndex, when above 0, is the 1-based filter selected when the dialog opens (the detail "filterIndex").
QString getOpenFileName(QWidget* parent, const QString& caption, const QString& dir, const QString& filter,
                        int filterIndex = 0);
// filterIndex, when given, is the 1-based filter selected when the dialog opens and receives the
// one chosen (a scripted answer gives it as the value "filterIndex").
// The name returned is the file that will be written: savedFileName's extension rule applied.
// With Overwrite::Ask an existing file is asked about by its full name (a message of kind "P",
// buttons 6); "&NIE" opens the dialog again at that name. With Overwrite::CallerAsks the caller
// asks (or refuses) itself.
enum class Overwrite { Ask, CallerAsks };
QString getSaveFileName(QWidget* parent, const QString& caption, const QString& dir, const QString& filter,
                        int* filterIndex = nullptr, Overwrite overwrite = Overwrite::Ask);
// The file a save dialog writes for the name typed and the filter chosen (1-based, 0 = the first):
// a name whose extension one of the filters lists keeps it, and that filter becomes the chosen
// one; any other name gets the chosen filter's first extension ("grupy" with "*.rap" is
// "grupy.rap", "a.v2" is "a.v2.rap"). A filter of "*" or "*.*" adds nothing.
QString savedFileName(const QString& typed, const QString& filter, int& filterIndex);
// The question asked before an existing file is replaced.
QString overwriteQuestion(const QString& fileName);
// The framework's plain message box: the text with one OK button, no picture.
void showMessage(QWidget* parent, const QString& title, const QString& text);
// The system message box with its buttons (QMessageBox::StandardButtons) and icon
// (QMessageBox::Icon); returns the button pressed. Asked as kind "messageBox" with the
// details "buttons" and "icon"; a scripted answer's result is the button.
int messageBox(QWidget* parent, const QString& title, const QString& text, int buttons, int icon);
// Returns false when cancelled.
bool getText(QWidget* parent, const QString& caption, const QString& label, QString& value);
// A text of several lines; false when cancelled.
bool getMultiLineText(QWidget* parent, const QString& caption, const QString& label, QString& value);
// The colour dialog starting at color; the answer's text is the colour's name ("#rrggbb").
bool getColor(QWidget* parent, const QString& caption, QColor& color);
// The font dialog starting at font (a family not installed here shows as the font that stands in
// for it); the answer's text is QFont::toString(). With color the dialog also offers the text
// colour, starting at *color (the question's detail "color", the answer's value "color", both
// "#rrggbb"). The dialog comes in the question's detail "dialog": Qt's font dialog inside it, the
// colour button named "btColor" showing the colour's name.
bool getFont(QWidget* parent, const QString& caption, QFont& font, QColor* color = nullptr);
// The font dialog shows a family that is not installed here as a stand-in (shownFamily); unless
// the user picked another family, the chosen font keeps the family asked for, so a report's font
// does not change its face when only its size or style was changed.
QFont fontDialogChoice(const QFont& asked, const QString& shownFamily, QFont chosen);

// Opens the file with the desktop's program for its type (kind "openDocument", the path as text);
// false when no program took it.
bool openDocument(const QString& path);

// Scripted answers for tests: answers in order, records every question; a question with no
// answer left fails loudly (throws std::logic_error) instead of blocking. A script made while
// another is in force takes over until it ends; the other then answers again.
class ScriptedDialogs {
public:
    ScriptedDialogs();
    ~ScriptedDialogs();
    ScriptedDialogs(const ScriptedDialogs&) = delete;
    ScriptedDialogs& operator=(const ScriptedDialogs&) = delete;

    ScriptedDialogs& answer(const Answer& a);
    ScriptedDialogs& answerResult(int result);
    ScriptedDialogs& answerText(const QString& text); // a file name or entered text, accepted
    ScriptedDialogs& cancel();
    // Answers by running the real dialog function (for dialogs the test drives itself).
    ScriptedDialogs& runReal();
    // Answers with what the function returns; it sees the question (a window of our own
    // passes itself in details "dialog", so the test can work it and press its buttons).
    ScriptedDialogs& answerWith(std::function<Answer(const Question&)> respond);

    const std::vector<Question>& asked() const { return m_asked; }
    int remaining() const { return static_cast<int>(m_answers.size()); }

private:
    std::deque<std::function<Answer(const Question&, const RealDialog&)>> m_answers;
    std::vector<Question> m_asked;
    DialogHandler m_outer;
};

} // namespace platform
