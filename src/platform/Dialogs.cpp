#include "platform/Dialogs.h"
#include <QColorDialog>
#include <QDesktopServices>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFontDialog>
#include <QFontInfo>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>
#include <QInputDialog>
#include <QMessageBox>
#include <QUrl>
#include <stdexcept>

namespace platform {

namespace {
DialogHandler& handler()
{
    static DialogHandler h;
    return h;
}
// "Description|*.rap|Other|*.szb" (the system's filter form) as a Qt name filter.
QString qtFilter(const QString& filter)
{
    if (!filter.contains(QLatin1Char('|')))
        return filter;
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList out;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        const QString desc = parts.at(i);
        const QString patterns = QString(parts.at(i + 1)).replace(QLatin1Char(';'), QLatin1Char(' '));
        out << (desc.contains(QLatin1Char('(')) ? desc : desc + QStringLiteral(" (") + patterns + QLatin1Char(')'));
    }
    return out.join(QStringLiteral(";;"));
}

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
                   QMessageBox box(kind.compare(QLatin1String("L"), Qt::CaseInsensitive) == 0 ? QMessageBox::Critical
                                                                                              : QMessageBox::Warning,
                                   title, text, QMessageBox::Ok);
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
    const Question q{dialog.objectName(),
                     dialog.windowTitle(),
                     {},
                     {{QStringLiteral("dialog"), QVariant::fromValue<QObject*>(&dialog)}}};
    return ask(q, [&] { return Answer{dialog.exec(), {}, {}}; }).result;
}

namespace {
std::function<QString()>& FileDialogFolder()
{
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
                   QString selected = filters.split(QStringLiteral(";;")).value(filterIndex - 1);
                   const QString f = QFileDialog::getOpenFileName(parent, caption, dir, filters,
                                                                  selected.isEmpty() ? nullptr : &selected);
                   return Answer{f.isEmpty() ? 0 : 1, f, {}};
               })
        .text;
}

QString getSaveFileName(QWidget* parent, const QString& caption, const QString& asked, const QString& filter,
                        int* filterIndex)
{
    const QString dir = fileDialogStart(asked);
    Question q{"saveFile", caption, {}, {{"dir", dir}, {"filter", filter}}};
    if (filterIndex)
        q.details.insert(QStringLiteral("filterIndex"), *filterIndex);
    const Answer a = ask(q, [&] {
        const QStringList filters = qtFilter(filter).split(QStringLiteral(";;"));
        QString selected = filterIndex ? filters.value(*filterIndex - 1) : QString();
        const QString f = QFileDialog::getSaveFileName(parent, caption, dir, filters.join(QStringLiteral(";;")),
                                                       filterIndex ? &selected : nullptr);
        return Answer{f.isEmpty() ? 0 : 1, f, {{"filterIndex", int(filters.indexOf(selected)) + 1}}};
    });
    if (filterIndex && a.accepted() && a.values.contains(QStringLiteral("filterIndex")))
        *filterIndex = a.values.value(QStringLiteral("filterIndex")).toInt();
    return a.text;
}

Answer askDialog(const QString& kind, QDialog& dialog, QVariantMap details, const std::function<QString()>& text)
{
    details.insert(QStringLiteral("dialog"), QVariant::fromValue<QObject*>(&dialog));
    return ask(Question{kind, dialog.windowTitle(), {}, details}, [&] {
        const int result = dialog.exec();
        return Answer{result == QDialog::Accepted ? 1 : 0, text ? text() : QString(), {}};
    });
}

bool openDocument(const QString& path)
{
    return ask(Question{"openDocument", {}, path, {}},
               [&] {
                   return Answer{QDesktopServices::openUrl(QUrl::fromLocalFile(path)) ? 1 : 0, {}, {}};
               })
        .accepted();
}

void showMessage(QWidget* parent, const QString& title, const QString& text)
{
    ask(Question{"showMessage", title, text, {}}, [&] {
        QMessageBox box(QMessageBox::NoIcon, title, text, QMessageBox::Ok, parent);
        box.exec();
        return Answer{1, {}, {}};
    });
}

int messageBox(QWidget* parent, const QString& title, const QString& text, int buttons, int icon)
{
    const Question q{"messageBox", title, text, {{"buttons", buttons}, {"icon", icon}}};
    return ask(q,
               [&] {
                   QMessageBox box(QMessageBox::Icon(icon), title, text, QMessageBox::StandardButtons(buttons), parent);
                   return Answer{box.exec(), {}, {}};
               })
        .result;
}

bool getText(QWidget* parent, const QString& caption, const QString& label, QString& value)
{
    const Question q{"input", caption, label, {{"value", value}}};
    const Answer a = ask(q, [&] {
        bool ok = false;
        const QString t = QInputDialog::getText(parent, caption, label, QLineEdit::Normal, value, &ok);
        return Answer{ok ? 1 : 0, t, {}};
    });
    if (a.accepted())
        value = a.text;
    return a.accepted();
}

bool getMultiLineText(QWidget* parent, const QString& caption, const QString& label, QString& value)
{
    const Question q{"multiLineText", caption, label, {{"value", value}}};
    const Answer a = ask(q, [&] {
        bool ok = false;
        const QString t = QInputDialog::getMultiLineText(parent, caption, label, value, &ok);
        return Answer{ok ? 1 : 0, t, {}};
    });
    if (a.accepted())
        value = a.text;
    return a.accepted();
}

bool getColor(QWidget* parent, const QString& caption, QColor& color)
{
    const Question q{"color", caption, {}, {{"color", color.name()}}};
    const Answer a = ask(q, [&] {
        const QColor c = QColorDialog::getColor(color, parent, caption);
        return Answer{c.isValid() ? 1 : 0, c.isValid() ? c.name() : QString(), {}};
    });
    if (!a.accepted() || !QColor::isValidColorName(a.text))
        return false;
    color = QColor::fromString(a.text);
    return true;
}

namespace {

// Qt's font dialog inside a dialog of ours, with the text colour below it.
class TFontColorDialog : public QDialog {
public:
    TFontColorDialog(const QFont& font, const QColor* color, QWidget* parent) : QDialog(parent)
    {
        auto* layout = new QVBoxLayout(this);
        FFonts = new QFontDialog(this);
        FFonts->setOptions(QFontDialog::NoButtons | QFontDialog::DontUseNativeDialog);
        FFonts->setWindowFlags(Qt::Widget);
        FFonts->setCurrentFont(font);
        layout->addWidget(FFonts);
        if (color) {
            FColor = *color;
            auto* row = new QHBoxLayout;
            row->addWidget(new QLabel(QStringLiteral("Kolor:"), this));
            FColorButton = new QPushButton(this);
            FColorButton->setObjectName(QStringLiteral("btColor"));
            FColorButton->setMinimumWidth(120);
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
    const QFontInfo resolved(font);
    const QString shownFamily = resolved.family();
    shown.setFamily(shownFamily);
    // By its style's own name ("Regular", "Bold"): the dialog's list of styles knows no other.
    shown.setStyleName(resolved.styleName());
    TFontColorDialog dialog(shown, color, parent);
    dialog.setWindowTitle(caption.isEmpty() ? QStringLiteral("Czcionka") : caption);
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
    if (!a.accepted() || !chosen.fromString(a.text))
        return false;
    font = chosen;
    if (color && a.values.contains(QStringLiteral("color"))) {
        const QColor answered(a.values.value(QStringLiteral("color")).toString());
        if (answered.isValid())
            *color = answered;
    }
    return true;
}

QFont fontDialogChoice(const QFont& asked, const QString& shownFamily, QFont chosen)
{
    if (shownFamily != asked.family() && chosen.family() == shownFamily)
        chosen.setFamily(asked.family());
    return chosen;
}

ScriptedDialogs::ScriptedDialogs() : m_outer(handler())
{
    setDialogHandler([this](const Question& q, const RealDialog& real) {
        m_asked.push_back(q);
        if (m_answers.empty())
            throw std::logic_error("unexpected dialog: " + q.kind.toStdString() + " " + q.title.toStdString() + " "
                                   + q.text.toStdString());
        auto next = std::move(m_answers.front());
        m_answers.pop_front();
        return next(q, real);
    });
}

ScriptedDialogs::~ScriptedDialogs()
{
    setDialogHandler(m_outer);
}

ScriptedDialogs& ScriptedDialogs::answer(const Answer& a)
{
    m_answers.push_back([a](const Question&, const RealDialog&) { return a; });
    return *this;
}

ScriptedDialogs& ScriptedDialogs::answerResult(int result)
{
    return answer(Answer{result, {}, {}});
}

ScriptedDialogs& ScriptedDialogs::answerText(const QString& text)
{
    return answer(Answer{1, text, {}});
}

ScriptedDialogs& ScriptedDialogs::cancel()
{
    return answer(Answer{0, {}, {}});
}

ScriptedDialogs& ScriptedDialogs::runReal()
{
    m_answers.push_back([](const Question&, const RealDialog& real) { return real(); });
    return *this;
}

ScriptedDialogs& ScriptedDialogs::answerWith(std::function<Answer(const Question&)> respond)
{
    m_answers.push_back([respond = std::move(respond)](const Question& q, const RealDialog&) { return respond(q); });
    return *this;
}

} // namespace platform
