/*
 * Puts every dialog of the program through ask(). Each caller describes its dialog as a Question
 * and supplies a lambda that runs the real Qt dialog. An installed DialogHandler may answer
 * instead, and ScriptedDialogs installs one that answers from a queue. The file dialogs accept
 * filters in either the "Desc|*.ext" form or Qt's form. The save dialog completes the extension,
 * moves the filter to match, and asks before replacing an existing file, reopening until the user
 * confirms or cancels. Message boxes cut long texts and keep the full text in the details. The
 * font dialog embeds Qt's font dialog with an optional colour button.
 */
#include "platform/Dialogs.h"
#include "platform/MessageBoxText.h"
#include "platform/PlainText.h"
#include "platform/data/RowCursor.h"
#include <QColorDialog>
#include <QDesktopServices>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QFileDialog>
#include <QFontDialog>
#include <QFontInfo>
#include <QGuiApplication>
#include <QHeaderView>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QTreeView>
#include <QVBoxLayout>
#include <QInputDialog>
#include <QMessageBox>
#include <QUrl>
#include <algorithm>
#include <stdexcept>

namespace platform {

namespace {
// A process-wide handler held in a function-local static. It is empty by default, and while it is
// empty ask runs the real dialog.
DialogHandler& handler()
{
    static DialogHandler h;
    return h;
}
// One entry of a file filter: its Qt name filter and the extensions its patterns name.
struct FilterEntry {
    QString qt;
    QStringList extensions;
};

// Only plain "*.ext" patterns count. "*.rap;*.r*;*" yields just "rap", because patterns with
// wildcards in the extension, or without "*.", add nothing.
void addExtensions(FilterEntry& entry, const QString& patterns)
{
    const QStringList list =
        QString(patterns).replace(QLatin1Char(';'), QLatin1Char(' ')).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (const QString& pattern : list) {
        const QString ext = pattern.startsWith(QLatin1String("*.")) ? pattern.mid(2) : QString();
        if (!ext.isEmpty() && !ext.contains(QLatin1Char('*')) && !ext.contains(QLatin1Char('?')))
            entry.extensions << ext;
    }
}

// The entries of a filter in the system's form "Description|*.rap|Other|*.szb" or Qt's
// "Description (*.rap);;Other (*.szb)".
QList<FilterEntry> filterEntries(const QString& filter)
{
    QList<FilterEntry> out;
    if (filter.contains(QLatin1Char('|'))) {
        const QStringList parts = filter.split(QLatin1Char('|'));
        // Parts are taken in pairs of description and patterns; an odd trailing part is ignored.
        // "Reports|*.rap;*.szb" gives the Qt entry "Reports (*.rap *.szb)" with extensions rap and
        // szb. A description that already has '(' is used as it is.
        for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
            const QString desc = parts.at(i);
            const QString patterns = QString(parts.at(i + 1)).replace(QLatin1Char(';'), QLatin1Char(' '));
            FilterEntry entry{
                desc.contains(QLatin1Char('(')) ? desc : desc + QStringLiteral(" (") + patterns + QLatin1Char(')'), {}};
            addExtensions(entry, patterns);
            out << entry;
        }
        return out;
    }
    for (const QString& qt : filter.split(QStringLiteral(";;"), Qt::SkipEmptyParts)) {
        FilterEntry entry{qt, {}};
        // In Qt's form the patterns are read from the last parenthesised part. Without one, the
        // whole entry is parsed as patterns.
        const qsizetype open = qt.lastIndexOf(QLatin1Char('('));
        const qsizetype close = qt.lastIndexOf(QLatin1Char(')'));
        addExtensions(entry, open >= 0 && close > open ? qt.mid(open + 1, close - open - 1) : qt);
        out << entry;
    }
    return out;
}

// The filter (the system's form or Qt's) as a Qt name filter.
QString qtFilter(const QString& filter)
{
    QStringList out;
    for (const FilterEntry& entry : filterEntries(filter))
        out << entry.qt;
    return out.join(QStringLiteral(";;"));
}

bool listsExtension(const FilterEntry& entry, const QString& ext)
{
    return entry.extensions.contains(ext, Qt::CaseInsensitive);
}

// A proposed name whose extension belongs to another filter than the one selected takes the
// selected filter's extension, as the dialog does when the user switches filters.
QString matchProposal(const QString& proposal, const QString& filter, int index)
{
    // index is 1-based, as in the filter lists; 0 or an index past the end leaves the proposal
    // alone.
    const QList<FilterEntry> entries = filterEntries(filter);
    if (index < 1 || index > entries.size())
        return proposal;
    const FilterEntry& selected = entries.at(index - 1);
    const QString ext = QFileInfo(proposal).suffix();
    // The name is kept when it has no extension, when the selected filter names no plain
    // extension, when the selected filter already lists the extension, or when no filter lists it.
    // With filters rap and szb and index 1, "report.szb" becomes "report.rap", while "notes.txt"
    // stays as it is.
    if (ext.isEmpty() || selected.extensions.isEmpty() || listsExtension(selected, ext)
        || std::none_of(entries.cbegin(), entries.cend(), [&](const FilterEntry& e) { return listsExtension(e, ext); }))
        return proposal;
    // Only the extension's characters are cut, so the dot stays and the new extension follows it
    // directly.
    return proposal.left(proposal.size() - ext.size()) + selected.extensions.first();
}

// The answer "&TAK" of the message dialog.
constexpr int kYes = 6;

// Qt's file dialog, wide enough that its list shows whole names, types, sizes and dates. An
// empty name when cancelled; selected, when given, is the filter selected at the start and the
// one chosen.
QString runFileDialog(QWidget* parent, const QString& caption, const QString& start, const QString& filters,
                      QString* selected, bool save)
{
    QFileDialog dialog(parent, caption, start, filters);
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    // The program asks before a file is replaced, by the name it will write.
    if (save)
        dialog.setOption(QFileDialog::DontConfirmOverwrite);
    if (selected && !selected->isEmpty())
        dialog.selectNameFilter(*selected);
    // 860×520, shrunk to the screen's available area, using the parent's screen or else the
    // primary one.
    QSize size(860, 520);
    if (const QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen())
        size = size.boundedTo(screen->availableGeometry().size());
    dialog.resize(size);
    // The list view is looked up by its object name. When the dialog has no such child, the
    // columns keep their default sizing.
    if (auto* list = dialog.findChild<QTreeView*>(QStringLiteral("treeView"))) {
        QHeaderView* header = list->header();
        for (int column = 1; column < header->count(); ++column)
            header->setSectionResizeMode(column, QHeaderView::ResizeToContents);
    }
    if (dialog.exec() != QDialog::Accepted)
        return {};
    // The chosen filter is written back only on acceptance, so a cancel leaves the caller's
    // selection untouched.
    if (selected)
        *selected = dialog.selectedNameFilter();
    return dialog.selectedFiles().value(0);
}

// An optional replacement for the fallback message box. It is consulted only when no dialog
// handler answered first.
MessageDialog& messageDialog()
{
    static MessageDialog d;
    return d;
}

} // namespace

int showMessageDialog(const QString& title, const QString& text, const QString& kind, int buttons)
{
    const Question q{
        QStringLiteral("message"), title, text, {{QStringLiteral("kind"), kind}, {QStringLiteral("buttons"), buttons}}};
    return ask(q,
               [&] {
                   if (messageDialog())
                       return Answer{messageDialog()(text, kind, buttons), {}, {}};
                   // Kind "L", in any case, shows the critical icon, and any other kind shows the
                   // warning icon. This fallback offers only Ok and always answers 1, whatever
                   // buttons were asked for.
                   QMessageBox box(kind.compare(QLatin1String("L"), Qt::CaseInsensitive) == 0 ? QMessageBox::Critical
                                                                                              : QMessageBox::Warning,
                                   title, QString(), QMessageBox::Ok);
                   setFittedText(box, text);
                   box.exec();
                   return Answer{1, {}, {}};
               })
        .result;
}

void setMessageDialog(MessageDialog dialog)
{
    messageDialog() = std::move(dialog);
}

Answer ask(const Question& question, const RealDialog& real)
{
    if (handler())
        return handler()(question, real);
    return real();
}

void setDialogHandler(DialogHandler h)
{
    handler() = std::move(h);
}

int execDialog(QDialog& dialog)
{
    // The dialog's pointer is passed in the details so that a handler can inspect or drive the
    // dialog itself before answering.
    const Question q{dialog.objectName(),
                     dialog.windowTitle(),
                     {},
                     {{QStringLiteral("dialog"), QVariant::fromValue<QObject*>(&dialog)}}};
    return ask(q, [&] { return Answer{dialog.exec(), {}, {}}; }).result;
}

namespace {
std::function<QString()>& FileDialogFolder()
{
    // An optional provider of the default folder; when it is unset or returns empty, names are
    // used as given.
    static std::function<QString()> folder;
    return folder;
}
} // namespace

void setFileDialogFolder(std::function<QString()> folder)
{
    FileDialogFolder() = std::move(folder);
}

QString fileDialogStart(const QString& dir)
{
    const QString folder = FileDialogFolder() ? FileDialogFolder()() : QString();
    // An absolute path, or any path containing '/', is kept as it is. A bare name is placed in the
    // folder, and an empty name becomes the folder itself. With folder /home/u/rep, "a.rap"
    // becomes /home/u/rep/a.rap.
    if (folder.isEmpty() || (!dir.isEmpty() && (QDir::isAbsolutePath(dir) || dir.contains(QLatin1Char('/')))))
        return dir;
    return dir.isEmpty() ? folder : QDir(folder).filePath(dir);
}

QString getOpenFileName(QWidget* parent, const QString& caption, const QString& asked, const QString& filter,
                        int filterIndex)
{
    const QString dir = fileDialogStart(asked);
    Question q{"openFile", caption, {}, {{"dir", dir}, {"filter", filter}}};
    if (filterIndex > 0)
        q.details.insert(QStringLiteral("filterIndex"), filterIndex);
    return ask(q,
               [&] {
                   const QString filters = qtFilter(filter);
                   // filterIndex is 1-based; 0 or an index out of range yields an empty string, so
                   // no filter is preselected.
                   QString selected = filters.split(QStringLiteral(";;")).value(filterIndex - 1);
                   const QString f = runFileDialog(parent, caption, dir, filters, &selected, false);
                   return Answer{f.isEmpty() ? 0 : 1, f, {}};
               })
        .text;
}

QString savedFileName(const QString& typed, const QString& filter, int& filterIndex)
{
    const QList<FilterEntry> entries = filterEntries(filter);
    if (typed.isEmpty() || entries.isEmpty())
        return typed;
    // The index is clamped to the filter count and written back, so the caller always gets a valid
    // 1-based index.
    const int chosen = std::clamp(filterIndex, 1, int(entries.size()));
    filterIndex = chosen;
    const QString ext = QFileInfo(typed).suffix();
    if (!ext.isEmpty()) {
        // An extension listed by the chosen filter is kept. One listed by another filter is also
        // kept, and filterIndex moves to that filter: "a.rap" typed with filter 2 selects filter
        // 1.
        if (listsExtension(entries.at(chosen - 1), ext))
            return typed;
        for (qsizetype i = 0; i < entries.size(); ++i)
            if (listsExtension(entries.at(i), ext)) {
                filterIndex = int(i) + 1;
                return typed;
            }
    }
    const QStringList& own = entries.at(chosen - 1).extensions;
    if (own.isEmpty())
        return typed;
    // Otherwise the chosen filter's first extension is appended, with no second dot after a
    // trailing one. "report" with filter szb gives "report.szb", and "a.txt" with filter rap gives
    // "a.txt.rap".
    return typed + (typed.endsWith(QLatin1Char('.')) ? QString() : QStringLiteral(".")) + own.first();
}

QString overwriteQuestion(const QString& fileName)
{
    // The line break is "\r\n", and the path is shown with the platform's separators.
    return QStringLiteral("Plik %1 już istnieje.\r\nCzy zastąpić jego zawartość?")
        .arg(QDir::toNativeSeparators(fileName));
}

QString getSaveFileName(QWidget* parent, const QString& caption, const QString& asked, const QString& filter,
                        int* filterIndex, Overwrite overwrite)
{
    int index = filterIndex ? *filterIndex : 0;
    QString start = matchProposal(fileDialogStart(asked), filter, index);
    // Each round asks afresh. After a refused overwrite, the dialog reopens at the completed name,
    // with the filter that belongs to it.
    for (;;) {
        Question q{"saveFile", caption, {}, {{"dir", start}, {"filter", filter}}};
        if (filterIndex)
            q.details.insert(QStringLiteral("filterIndex"), index);
        const Answer a = ask(q, [&] {
            const QStringList filters = qtFilter(filter).split(QStringLiteral(";;"));
            // Index 0 preselects the first filter.
            QString selected = filters.value(std::max(index, 1) - 1);
            // The overwrite question comes after the extension is added, naming the file written.
            const QString f = runFileDialog(parent, caption, start, filters.join(QStringLiteral(";;")), &selected,
                                            true);
            // indexOf gives -1 for a filter not in the list, so the index becomes 0, which
            // savedFileName then clamps to 1.
            return Answer{f.isEmpty() ? 0 : 1, f, {{"filterIndex", int(filters.indexOf(selected)) + 1}}};
        });
        if (!a.accepted() || a.text.isEmpty())
            return {};
        // A handler's answer without a filterIndex keeps the index the round started with.
        int chosen = a.values.value(QStringLiteral("filterIndex"), index).toInt();
        const QString file = savedFileName(a.text, filter, chosen);
        // The question names the completed file. Only kYes accepts it, so closing the question box
        // counts as "no" and reopens the dialog.
        if (overwrite == Overwrite::Ask && QFileInfo::exists(file)
            && showMessageDialog(QStringLiteral("TOLVIDAR RAPORT"), overwriteQuestion(file), QStringLiteral("P"),
                                 kYesNoDefaultNo)
                   != kYes) {
            start = file;
            index = chosen;
            continue;
        }
        // The caller's index changes only when a file is actually returned.
        if (filterIndex)
            *filterIndex = chosen;
        return file;
    }
}

Answer askDialog(const QString& kind, QDialog& dialog, QVariantMap details, const std::function<QString()>& text)
{
    details.insert(QStringLiteral("dialog"), QVariant::fromValue<QObject*>(&dialog));
    // The text callback runs after the dialog closes, whether it was accepted or cancelled, and
    // only when a callback is given.
    return ask(Question{kind, dialog.windowTitle(), {}, details}, [&] {
        const int result = dialog.exec();
        return Answer{result == QDialog::Accepted ? 1 : 0, text ? text() : QString(), {}};
    });
}

bool openDocument(const QString& path)
{
    return ask(Question{"openDocument", {}, path, {}},
               [&] {
                   // Accepted when the desktop services report that the file was handed to an
                   // application.
                   return Answer{QDesktopServices::openUrl(QUrl::fromLocalFile(path)) ? 1 : 0, {}, {}};
               })
        .accepted();
}

void setFittedText(QMessageBox& box, const QString& text)
{
    // A box wraps a plain text only at blanks: longer lines and more lines than these go to the details.
    constexpr qsizetype kLineChars = 80, kLines = 20, kDetailChars = 100'000;
    QString shown;
    qsizetype lines = 0;
    bool cut = false;
    // Lines are counted as they come. Reaching the 21st stops the loop with lines at 21, which is
    // how the check after the loop knows that lines, not only width, were cut.
    for (const QStringView line : QStringView(text).tokenize(u'\n')) {
        if (lines++ == kLines) {
            cut = true;
            break;
        }
        if (lines > 1)
            shown += u'\n';
        if (line.size() <= kLineChars) {
            shown += line;
            continue;
        }
        qsizetype keep = kLineChars;
        // A high surrogate at the 80th unit is dropped as well, so a surrogate pair is never split
        // by the cut.
        if (line.at(keep - 1).isHighSurrogate())
            --keep;
        shown += line.left(keep);
        shown += kCutMark;
        cut = true;
    }
    // Example: a 25-line text shows its first 20 lines, then the cut mark on a line of its own.
    if (cut && lines > kLines)
        shown += QLatin1Char('\n') + kCutMark;
    setPlainText(box, shown); // as written: a text may quote a file's contents
    if (!cut)
        return;
    // The details hold the whole text up to 100,000 characters, with the cut mark added when even
    // that is shortened.
    QString details = text.left(kDetailChars);
    if (details.size() < text.size())
        details += kCutMark;
    box.setDetailedText(details);
}

void showMessage(QWidget* parent, const QString& title, const QString& text)
{
    ask(Question{"showMessage", title, text, {}}, [&] {
        // No icon and only Ok; the answer is ignored.
        QMessageBox box(QMessageBox::NoIcon, title, QString(), QMessageBox::Ok, parent);
        setFittedText(box, text);
        box.exec();
        return Answer{1, {}, {}};
    });
}

int messageBox(QWidget* parent, const QString& title, const QString& text, int buttons, int icon)
{
    const Question q{"messageBox", title, text, {{"buttons", buttons}, {"icon", icon}}};
    return ask(q,
               [&] {
                   // icon and buttons are Qt's QMessageBox enum values passed as ints. The result
                   // is the button exec reports, or the handler's result.
                   QMessageBox box(QMessageBox::Icon(icon), title, QString(), QMessageBox::StandardButtons(buttons),
                                   parent);
                   setFittedText(box, text);
                   return Answer{box.exec(), {}, {}};
               })
        .result;
}

namespace {

// The system's input box, its label shown as written.
Answer TextInput(QWidget* parent, const QString& caption, const QString& label, const QString& value, bool multiLine)
{
    QInputDialog dialog(parent);
    dialog.setWindowTitle(caption);
    setPlainLabelText(dialog, label);
    if (multiLine)
        dialog.setOption(QInputDialog::UsePlainTextEditForTextInput);
    dialog.setTextValue(value);
    const bool ok = dialog.exec() == QDialog::Accepted;
    // A cancel gives empty text, and the callers then leave their value unchanged.
    return Answer{ok ? 1 : 0, ok ? dialog.textValue() : QString(), {}};
}

} // namespace

bool getText(QWidget* parent, const QString& caption, const QString& label, QString& value)
{
    const Question q{"input", caption, label, {{"value", value}}};
    const Answer a = ask(q, [&] { return TextInput(parent, caption, label, value, false); });
    // The value changes only on acceptance, and then to the answer's text, whether the dialog or a
    // handler gave it.
    if (a.accepted())
        value = a.text;
    return a.accepted();
}

bool getMultiLineText(QWidget* parent, const QString& caption, const QString& label, QString& value)
{
    const Question q{"multiLineText", caption, label, {{"value", value}}};
    const Answer a = ask(q, [&] { return TextInput(parent, caption, label, value, true); });
    if (a.accepted())
        value = a.text;
    return a.accepted();
}

bool getColor(QWidget* parent, const QString& caption, QColor& color)
{
    // The colour travels as its name in #rrggbb form.
    const Question q{"color", caption, {}, {{"color", color.name()}}};
    const Answer a = ask(q, [&] {
        const QColor c = QColorDialog::getColor(color, parent, caption);
        return Answer{c.isValid() ? 1 : 0, c.isValid() ? c.name() : QString(), {}};
    });
    // An answer that is not a valid colour name counts as a cancel, and color is left unchanged.
    if (!a.accepted() || !QColor::isValidColorName(a.text))
        return false;
    color = QColor::fromString(a.text);
    return true;
}

namespace {

// Qt's font dialog inside a dialog of ours, with the text colour below it.
class TFontColorDialog : public QDialog {
public:
    // Qt's font dialog is embedded as a plain widget without its own buttons, so the outer OK and
    // Cancel buttons are the only ones shown.
    TFontColorDialog(const QFont& font, const QColor* color, QWidget* parent) : QDialog(parent)
    {
        auto* layout = new QVBoxLayout(this);
        FFonts = new QFontDialog(this);
        FFonts->setOptions(QFontDialog::NoButtons | QFontDialog::DontUseNativeDialog);
        FFonts->setWindowFlags(Qt::Widget);
        FFonts->setCurrentFont(font);
        // Esc or Enter in Qt's part answers the whole dialog rather than hiding that part.
        connect(FFonts, &QDialog::finished, this, &QDialog::done);
        layout->addWidget(FFonts);
        // The colour row exists only when a colour is given; FColorButton stays null otherwise,
        // and ShowColor is called only in this branch.
        if (color) {
            FColor = *color;
            auto* row = new QHBoxLayout;
            row->addWidget(new QLabel(QStringLiteral("Kolor:"), this));
            FColorButton = new QPushButton(this);
            FColorButton->setObjectName(QStringLiteral("btColor"));
            FColorButton->setMinimumWidth(120);
            // The colour picker goes through getColor and ask as well, and the button updates only
            // when a colour is accepted.
            connect(FColorButton, &QPushButton::clicked, this, [this] {
                QColor chosen = FColor;
                if (getColor(this, QStringLiteral("Kolor"), chosen))
                    ShowColor(chosen);
            });
            ShowColor(FColor);
            row->addWidget(FColorButton);
            row->addStretch(1);
            layout->addLayout(row);
        }
        auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
        connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
        connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
        layout->addWidget(buttons);
    }
    QFont SelectedFont() const { return FFonts->currentFont(); }
    QColor SelectedColor() const { return FColor; }

private:
    // Updates the stored colour together with the button's swatch and name, so SelectedColor
    // always matches what is shown.
    void ShowColor(const QColor& color)
    {
        FColor = color;
        QPixmap swatch(24, 14);
        swatch.fill(color);
        FColorButton->setIcon(QIcon(swatch));
        FColorButton->setText(color.name());
    }

    QFontDialog* FFonts = nullptr;
    QPushButton* FColorButton = nullptr;
    QColor FColor;
};

} // namespace

bool getFont(QWidget* parent, const QString& caption, QFont& font, QColor* color)
{
    // A family that is not installed is shown as the font standing in for it, at the size and
    // style asked for; unless another family is chosen the font keeps its own.
    QFont shown = font;
    // QFontInfo reports the family and style actually used, which may differ from the family that
    // was asked for.
    const QFontInfo resolved(font);
    const QString shownFamily = resolved.family();
    shown.setFamily(shownFamily);
    // By its style's own name ("Regular", "Bold"): the dialog's list of styles knows no other.
    shown.setStyleName(resolved.styleName());
    TFontColorDialog dialog(shown, color, parent);
    dialog.setWindowTitle(caption.isEmpty() ? QStringLiteral("Czcionka") : caption);
    // The asked font is passed as QFont::toString text, the form the answer must also use.
    Question q{"font", caption, {}, {{"font", font.toString()}, {"dialog", QVariant::fromValue<QObject*>(&dialog)}}};
    if (color)
        q.details.insert(QStringLiteral("color"), color->name());
    const Answer a = ask(q, [&] {
        if (dialog.exec() != QDialog::Accepted)
            return Answer{0, {}, {}};
        return Answer{1,
                      fontDialogChoice(font, shownFamily, dialog.SelectedFont()).toString(),
                      {{"color", dialog.SelectedColor().name()}}};
    });
    QFont chosen;
    // The answer text is parsed back with fromString. A cancel or an unparsable text returns false
    // and leaves font and color as they were.
    if (!a.accepted() || !chosen.fromString(a.text))
        return false;
    font = chosen;
    // The colour changes only when one was given and the answer carries a valid colour name.
    if (color && a.values.contains(QStringLiteral("color"))) {
        const QColor answered(a.values.value(QStringLiteral("color")).toString());
        if (answered.isValid())
            *color = answered;
    }
    return true;
}

QFont fontDialogChoice(const QFont& asked, const QString& shownFamily, QFont chosen)
{
    // When the asked family was replaced for display and the user kept that replacement, the asked
    // family is restored. With family A missing and shown as B, a choice of B gives A again, while
    // a choice of C stays C.
    if (shownFamily != asked.family() && chosen.family() == shownFamily)
        chosen.setFamily(asked.family());
    return chosen;
}

// The current handler is saved before the new one is installed, so the destructor can restore it
// and instances can nest.
ScriptedDialogs::ScriptedDialogs() : m_outer(handler())
{
    setDialogHandler([this](const Question& q, const RealDialog& real) {
        // Every question is recorded, including the one that finds no answer left.
        m_asked.push_back(q);
        if (m_answers.empty())
            throw std::logic_error("unexpected dialog: " + q.kind.toStdString() + " " + q.title.toStdString() + " "
                                   + q.text.toStdString());
        // Answers are used in the order they were added, one per dialog.
        auto next = std::move(m_answers.front());
        m_answers.pop_front();
        return next(q, real);
    });
}

ScriptedDialogs::~ScriptedDialogs()
{
    // Restores the handler saved at construction; the installed lambda refers to this object and
    // must not outlive it.
    setDialogHandler(m_outer);
}

ScriptedDialogs& ScriptedDialogs::answer(const Answer& a)
{
    // Answers every dialog with the same fixed answer, whatever the question.
    m_answers.push_back([a](const Question&, const RealDialog&) { return a; });
    return *this;
}

ScriptedDialogs& ScriptedDialogs::answerResult(int result)
{
    return answer(Answer{result, {}, {}});
}

ScriptedDialogs& ScriptedDialogs::answerText(const QString& text)
{
    // A text answer counts as accepted, with result 1.
    return answer(Answer{1, text, {}});
}

ScriptedDialogs& ScriptedDialogs::cancel()
{
    return answer(Answer{0, {}, {}});
}

ScriptedDialogs& ScriptedDialogs::runReal()
{
    // That turn runs the real dialog, as if no handler were installed.
    m_answers.push_back([](const Question&, const RealDialog& real) { return real(); });
    return *this;
}

ScriptedDialogs& ScriptedDialogs::answerWith(std::function<Answer(const Question&)> respond)
{
    // The callback decides the answer from the question, without the real dialog.
    m_answers.push_back([respond = std::move(respond)](const Question& q, const RealDialog&) { return respond(q); });
    return *this;
}

} // namespace platform
