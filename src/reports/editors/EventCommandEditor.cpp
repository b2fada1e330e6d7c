/*
 * Builds the modal dialog that edits a data-entry button's SQL command. On the left is a
 * QScintilla editor with SQL colouring and simple completion; on the right is a filterable list of
 * the report's quoted data-set fields. FillDataFieldList fills the list from the report, the find
 * box hides items as its text changes, and a double click replaces the editor's selection with the
 * item. An event filter keeps the editor's wrap margin in step with its width and sends F3 from
 * the list or the find box to the find box. EditEventCommand runs the whole cycle and writes the
 * text back only on SAVE.
 */
#include "reports/editors/EventCommandEditor.h"
#include "platform/Dialogs.h"
#include "platform/OverrideCursor.h"
#include "reports/QuickRepExt.h"
#include "reports/commands/QrAppActionForm.h"
#include "shell/ModalResult.h"
#include <Qsci/qsciabstractapis.h>
#include <Qsci/qscilexersql.h>
#include <Qsci/qsciscintilla.h>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QSplitter>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The column of the edge line, and the wrap point that FitWrapColumn computes.
constexpr int kWrapColumn = 50;

// Colours below are given as integers with red in the low byte: 0x008000 gives (0, 128, 0) and
// 0xFF0000 gives (0, 0, 255).
QColor FromBGR(int color)
{
    return QColor(color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF);
}

// The words the editor completes as they are typed.
class TSqlWords : public QsciAbstractAPIs {
public:
    using QsciAbstractAPIs::QsciAbstractAPIs;
    // The last context word is the part being typed. SELECT and WHERE are the only completions,
    // matched by case-insensitive prefix, so "se" yields SELECT. An empty context gives an empty
    // prefix, which both words start with.
    void updateAutoCompletionList(const QStringList& context, QStringList& list) override
    {
        const QString typed = context.isEmpty() ? QString() : context.last();
        for (const QString& word : {QStringLiteral("SELECT"), QStringLiteral("WHERE")})
            if (word.startsWith(typed, Qt::CaseInsensitive))
                list << word;
    }
    // No call tips are offered.
    QStringList callTips(const QStringList&, int, QsciScintilla::CallTipsStyle, QList<int>&) override { return {}; }
};

QsciLexerSQL* SqlLexer(QObject* parent, const QFont& font)
{
    auto* lexer = new QsciLexerSQL(parent);
    lexer->setDefaultFont(font);
    // Style -1 applies the font to every style before the individual overrides below.
    lexer->setFont(font, -1);
    lexer->setColor(FromBGR(0x008000), QsciLexerSQL::Keyword);
    lexer->setColor(FromBGR(0xFF0000), QsciLexerSQL::DoubleQuotedString);
    lexer->setColor(FromBGR(0x808000), QsciLexerSQL::Operator);
    QFont italic = font;
    italic.setItalic(true);
    for (int style : {QsciLexerSQL::Comment, QsciLexerSQL::CommentLine, QsciLexerSQL::CommentDoc}) {
        lexer->setColor(FromBGR(0x800000), style);
        lexer->setFont(italic, style);
    }
    QFont bold = font;
    bold.setBold(true);
    lexer->setColor(FromBGR(0xFF00FF), QsciLexerSQL::Number);
    lexer->setFont(bold, QsciLexerSQL::Number);
    // The QsciAbstractAPIs constructor registers the object with the lexer as its completion
    // source. It is a child of the lexer and is deleted with it.
    new TSqlWords(lexer);
    return lexer;
}

QToolButton* Button(QWidget* parent, const QString& name, const QString& caption)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(name);
    button->setText(caption);
    button->setMinimumSize(90, 26);
    return button;
}

} // namespace

TfrmEdytorEvents::TfrmEdytorEvents(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmEdytorEvents"));
    setWindowTitle(QStringLiteral("frmEdytorEvents"));
    setFont(QFont(QStringLiteral("Arial")));
    resize(817, 436);
    auto* layout = new QVBoxLayout(this);

    Splitter = new QSplitter(Qt::Horizontal, this);
    Edytor = new QsciScintilla(Splitter);
    Edytor->setObjectName(QStringLiteral("Edytor"));
    QFont mono(QStringLiteral("Courier New"));
    mono.setStyleHint(QFont::Monospace);
    mono.setPointSize(10);
    Edytor->setLexer(SqlLexer(Edytor, mono));
    Edytor->setUtf8(true);
    Edytor->setEolMode(QsciScintilla::EolUnix);
    Edytor->setEdgeMode(QsciScintilla::EdgeLine);
    Edytor->setEdgeColumn(kWrapColumn);
    Edytor->setWrapMode(QsciScintilla::WrapWord);
    Edytor->setAutoCompletionSource(QsciScintilla::AcsAPIs);
    // Completion pops up after two typed characters and uses the case-insensitive matching of
    // TSqlWords.
    Edytor->setAutoCompletionThreshold(2);
    Edytor->setAutoCompletionCaseSensitivity(false);
    // The filter watches Resize and Show on the editor to refit the wrap margin.
    Edytor->installEventFilter(this);

    auto* right = new QWidget(Splitter);
    auto* rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    FindEdit = new QLineEdit(right);
    FindEdit->setObjectName(QStringLiteral("FindEdit"));
    FindEdit->setPlaceholderText(QStringLiteral("Wyszukaj \"pole\" (F3)"));
    FindEdit->setClearButtonEnabled(true);
    DataFieldList = new QListWidget(right);
    DataFieldList->setObjectName(QStringLiteral("DataFieldList"));
    DataFieldList->setToolTip(QStringLiteral("Wyszukaj \"pole\""));
    rightLayout->addWidget(FindEdit);
    rightLayout->addWidget(DataFieldList, 1);
    Splitter->addWidget(Edytor);
    Splitter->addWidget(right);
    // The editor takes three parts of the width to the field list's one.
    Splitter->setStretchFactor(0, 3);
    Splitter->setStretchFactor(1, 1);
    layout->addWidget(Splitter, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    sbSave = Button(this, QStringLiteral("sbSave"), QStringLiteral("SAVE"));
    sbEsc = Button(this, QStringLiteral("sbEsc"), QStringLiteral("CANCEL"));
    buttons->addWidget(sbSave);
    buttons->addWidget(sbEsc);
    layout->addLayout(buttons);

    connect(FindEdit, &QLineEdit::textChanged, this, [this] { ApplyFilter(); });
    connect(DataFieldList, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) { InsertField(item); });
    connect(sbSave, &QToolButton::clicked, this, [this] { done(shell::mrOk); });
    connect(sbEsc, &QToolButton::clicked, this, [this] { done(shell::mrCancel); });
    // Only these two widgets get F3; eventFilter ignores key presses on the editor itself.
    for (QWidget* w : {static_cast<QWidget*>(DataFieldList), static_cast<QWidget*>(FindEdit)})
        w->installEventFilter(this);
}

void TfrmEdytorEvents::FillDataFieldList(const TQuickRepExt* report)
{
    // The wait cursor is restored when the function returns, including the early return on a null
    // report.
    OverrideCursor wait;
    DataFieldList->clear();
    if (!report)
        return;
    TNamedObjectList dataSets;
    report->GetDataSets(dataSets);
    for (const TNamedObject& ds : dataSets) {
        QStringList fields;
        report->GetFields(qobject_cast<const TDataSet*>(ds.object), fields);
        for (const QString& field : fields)
            DataFieldList->addItem(QLatin1Char('"') + ds.text + QLatin1Char('.') + field + QLatin1Char('"'));
    }
    // Reapplies the current find text, so a refill keeps the filter.
    ApplyFilter();
}

QString TfrmEdytorEvents::Text() const
{
    return Edytor->text();
}

void TfrmEdytorEvents::SetText(const QString& text)
{
    Edytor->setText(text);
}

QStringList TfrmEdytorEvents::ShownFields() const
{
    QStringList out;
    for (int i = 0; i < DataFieldList->count(); ++i)
        if (!DataFieldList->item(i)->isHidden())
            out << DataFieldList->item(i)->text();
    return out;
}

void TfrmEdytorEvents::InsertField(const QListWidgetItem* item)
{
    if (!item)
        return;
    // Replaces the selection, or inserts at the caret when nothing is selected, then gives focus
    // back to the editor so typing can continue.
    Edytor->replaceSelectedText(item->text());
    Edytor->setFocus();
}

void TfrmEdytorEvents::ApplyFilter()
{
    const QString find = FindEdit->text();
    for (int i = 0; i < DataFieldList->count(); ++i) {
        QListWidgetItem* item = DataFieldList->item(i);
        // An empty find text shows every item. Otherwise an item stays visible when it contains
        // the text anywhere, ignoring case.
        item->setHidden(!find.isEmpty() && !item->text().contains(find, Qt::CaseInsensitive));
    }
}

// Lines wrap at the margin column: the text area ends just after it, so the margin line shows.
void TfrmEdytorEvents::FitWrapColumn()
{
    // The width of fifty 'M' characters in the default style stands for the width of the wrap
    // column.
    const QByteArray columns(kWrapColumn, 'M');
    const int columnsWidth = static_cast<int>(
        Edytor->SendScintilla(QsciScintilla::SCI_TEXTWIDTH, QsciScintilla::STYLE_DEFAULT, columns.constData()));
    int margins = 0;
    for (int m = 0; m < Edytor->margins(); ++m)
        margins += Edytor->marginWidth(m);
    const int textWidth = Edytor->viewport()->width() - margins;
    // The right margin takes the rest of the text area less 4 pixels, so lines wrap at the column.
    // For example, a 600-pixel text area with 400-pixel columns gives a margin of 196. A text area
    // narrower than the columns clamps the margin to 0.
    Edytor->SendScintilla(QsciScintilla::SCI_SETMARGINRIGHT, 0UL,
                          static_cast<long>(std::max(0, textWidth - columnsWidth - 4)));
}

bool TfrmEdytorEvents::eventFilter(QObject* watched, QEvent* event)
{
    // Resize and Show still pass on to the base filter after the refit; they are never consumed.
    if (watched == Edytor && (event->type() == QEvent::Resize || event->type() == QEvent::Show))
        FitWrapColumn();
    if (event->type() == QEvent::KeyPress && watched != Edytor) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // F3 on the list or the find box moves focus, selects the find text and is consumed. Other
        // keys fall through to the base filter.
        if (key == Qt::Key_F3) {
            FindEdit->setFocus();
            FindEdit->selectAll();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

bool EditEventCommand(QString& text, QWidget* parent, const TQuickRepExt* report)
{
    TfrmEdytorEvents editor(parent);
    // A null report falls back to ActiveReport; the list stays empty if that is null too.
    editor.FillDataFieldList(report ? report : ActiveReport());
    editor.SetText(text);
    // Cancelling or closing the dialog leaves text untouched.
    if (platform::execDialog(editor) != shell::mrOk)
        return false;
    text = editor.Text();
    return true;
}
