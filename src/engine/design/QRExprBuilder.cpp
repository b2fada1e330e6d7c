/*
 * A dialog for writing a report expression. It has a line edit, lists of the report's data sets
 * and strings bands with their fields, the expression functions, and operator buttons that insert
 * text at the cursor. Checking parses the text with TQRExpression against CheckEnvironment, which
 * judges field names by what the report knows of its data, without reading values, and turns
 * unknown names into EQRError messages. OK closes the dialog only when the check passes.
 * EditExpression runs the dialog through platform::ask and copies the text back only when it is
 * accepted.
 */
#include "engine/design/QRExprBuilder.h"
#include "engine/generation/QRExpression.h"
#include "engine/model/QRBands.h"
#include "engine/model/QuickRep.h"
#include "platform/Dialogs.h"
#include "platform/PlainText.h"
#include "platform/data/DataSet.h"
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>

namespace {

// Names the report's data by what is known of it, without reading any data.
class CheckEnvironment : public TQRExprEnvironment {
public:
    explicit CheckEnvironment(TQuickRep& report) : FReport(report) {}

    // Every resolver returned yields an empty value: only whether the name can exist matters here.
    std::function<QVariant()> ResolveField(const QString& dataSet, const QString& name) override
    {
        const auto none = [] { return QVariant(); };
        // A qualified name. A strings band of that name accepts only Item, with both compared
        // case-insensitively.
        if (!dataSet.isEmpty()) {
            for (TQRCustomBand* band : FReport.Bands())
                if (qobject_cast<TQRStringsBand*>(band) && band->Name().compare(dataSet, Qt::CaseInsensitive) == 0
                    && name.compare(QLatin1String("Item"), Qt::CaseInsensitive) == 0)
                    return none;
            // An open data set must have the field; a closed one is accepted, since its fields are
            // not known.
            for (TDataSet* ds : FReport.DataSets())
                if (ds->Name().compare(dataSet, Qt::CaseInsensitive) == 0) {
                    if (ds->Active() && !ds->FindField(name))
                        throw EQRError(
                            QStringLiteral("nie znaleziono pola \"%1\" w zbiorze danych \"%2\"").arg(name, ds->Name()));
                    return none;
                }
            // A strings band asked for a field other than Item also ends here, unless a data set
            // shares its name.
            throw EQRError(QStringLiteral("nie znaleziono zbioru danych \"%1\"").arg(dataSet));
        }
        // An unqualified name is accepted as soon as any open data set has it.
        bool anyClosed = false;
        for (TDataSet* ds : FReport.DataSets()) {
            if (!ds->Active())
                anyClosed = true;
            else if (ds->FindField(name))
                return none;
        }
        // Closed data sets may well hold the field.
        if (!anyClosed)
            throw EQRError(QStringLiteral("nie znaleziono pola \"%1\"").arg(name));
        return none;
    }

private:
    TQuickRep& FReport;
};

// A name as expressions write it: in brackets unless it is a plain identifier.
QString ExprName(const QString& name)
{
    // A letter or underscore, then letters, digits or underscores in any script; e.g. Price stays
    // as it is, while "Unit price" becomes [Unit price].
    static const QRegularExpression plain(QStringLiteral("^[\\p{L}_][\\p{L}\\p{N}_]*$"));
    return plain.match(name).hasMatch() ? name : QLatin1Char('[') + name + QLatin1Char(']');
}

} // namespace

TQRExprBuilder::TQRExprBuilder(TQuickRep& report, QWidget* parent)
    : QDialog(parent), FReport(report), FEdit(new QLineEdit(this)), FDataSets(new QListWidget(this)),
      FFields(new QListWidget(this)), FFunctions(new QListWidget(this)), FCheck(platform::PlainLabel(QString(), this))
{
    setWindowTitle(QStringLiteral("Edytor wyrażeń"));
    resize(640, 420);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Wyrażenie:"), this));
    layout->addWidget(FEdit);

    auto* lists = new QGridLayout;
    lists->addWidget(new QLabel(QStringLiteral("Zbiory danych"), this), 0, 0);
    lists->addWidget(new QLabel(QStringLiteral("Pola"), this), 0, 1);
    lists->addWidget(new QLabel(QStringLiteral("Funkcje"), this), 0, 2);
    lists->addWidget(FDataSets, 1, 0);
    lists->addWidget(FFields, 1, 1);
    lists->addWidget(FFunctions, 1, 2);
    layout->addLayout(lists, 1);

    auto* operators = new QHBoxLayout;
    for (const char* op : {"+", "-", "*", "/", "=", "<>", "<", ">", "<=", ">=", "(", ")", "AND", "OR", "NOT"}) {
        auto* button = new QPushButton(QString::fromLatin1(op), this);
        // Not auto-default, so pressing Enter does not press an operator button.
        button->setAutoDefault(false);
        button->setMaximumWidth(44);
        const QString text = QString::fromLatin1(op);
        connect(button, &QPushButton::clicked, this, [this, text] {
            // Word operators such as AND are padded with spaces so they do not run into the names
            // beside them.
            const bool word = text.at(0).isLetter();
            Insert(word ? QLatin1Char(' ') + text + QLatin1Char(' ') : text);
        });
        operators->addWidget(button);
    }
    operators->addStretch();
    layout->addLayout(operators);

    FCheck->setWordWrap(true);
    layout->addWidget(FCheck);
    auto* buttons = new QDialogButtonBox(this);
    // An action-role button leaves the dialog open.
    QPushButton* check = buttons->addButton(QStringLiteral("Sprawdź"), QDialogButtonBox::ActionRole);
    buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("Anuluj"), QDialogButtonBox::RejectRole);
    layout->addWidget(buttons);
    connect(check, &QPushButton::clicked, this, &TQRExprBuilder::ShowCheck);
    // Goes to the overridden accept, which checks the expression first.
    connect(buttons, &QDialogButtonBox::accepted, this, &TQRExprBuilder::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &TQRExprBuilder::reject);

    // The report's data sets, then the strings bands whose line controls can show.
    for (TDataSet* ds : report.DataSets()) {
        auto* item = new QListWidgetItem(ds->Name(), FDataSets);
        // The object is kept in the item so ShowFields can tell a data set from a band.
        item->setData(Qt::UserRole, QVariant::fromValue<QObject*>(ds));
    }
    for (TQRCustomBand* band : report.Bands())
        if (qobject_cast<TQRStringsBand*>(band)) {
            auto* item = new QListWidgetItem(band->Name(), FDataSets);
            item->setData(Qt::UserRole, QVariant::fromValue<QObject*>(band));
        }
    for (const QString& name : QRExpressionFunctions())
        FFunctions->addItem(name);
    connect(FDataSets, &QListWidget::currentRowChanged, this, [this] { ShowFields(); });
    connect(FFields, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) {
        const QListWidgetItem* set = FDataSets->currentItem();
        // Qualified by the selected list entry when there is one, each part bracketed when needed;
        // e.g. Orders.[Unit price].
        Insert((set ? ExprName(set->text()) + QLatin1Char('.') : QString()) + ExprName(item->text()));
    });
    connect(FFunctions, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) {
        Insert(item->text() + QStringLiteral("()"));
        // One step back puts the cursor between the parentheses.
        FEdit->cursorBackward(false);
    });
    // Selecting the first row fills the field list at once.
    if (FDataSets->count() > 0)
        FDataSets->setCurrentRow(0);
    FEdit->setFocus();
}

QString TQRExprBuilder::Expression() const
{
    return FEdit->text();
}

void TQRExprBuilder::SetExpression(const QString& expression)
{
    FEdit->setText(expression);
}

void TQRExprBuilder::Insert(const QString& text)
{
    // Inserts at the cursor, replacing any selection, and gives focus back to the edit so typing
    // can go on.
    FEdit->insert(text);
    FEdit->setFocus();
}

void TQRExprBuilder::ShowFields()
{
    FFields->clear();
    const QListWidgetItem* item = FDataSets->currentItem();
    if (!item)
        return;
    QObject* object = item->data(Qt::UserRole).value<QObject*>();
    if (qobject_cast<TQRStringsBand*>(object)) {
        // A strings band offers only Item, as CheckEnvironment accepts.
        FFields->addItem(QStringLiteral("Item"));
    } else if (auto* ds = qobject_cast<TDataSet*>(object)) {
        for (const QString& name : ds->FieldNames())
            FFields->addItem(name);
    }
}

QString TQRExprBuilder::Check() const
{
    if (Expression().trimmed().isEmpty())
        return QStringLiteral("wyrażenie jest puste");
    try {
        // Building the expression is the check: any EQRError it raises becomes the returned
        // message, and an empty string means no error.
        CheckEnvironment environment(FReport);
        TQRExpression expression(Expression(), environment);
        return QString();
    } catch (const EQRError& e) {
        return e.Message();
    }
}

QString TQRExprBuilder::CheckText() const
{
    return FCheck->text();
}

void TQRExprBuilder::ShowCheck()
{
    const QString error = Check();
    platform::setPlainText(FCheck, error.isEmpty() ? QStringLiteral("Wyrażenie jest poprawne.")
                                                   : QStringLiteral("Błąd: ") + error);
}

void TQRExprBuilder::accept()
{
    // A failing expression keeps the dialog open and shows why.
    if (!Check().isEmpty()) {
        ShowCheck();
        return;
    }
    QDialog::accept();
}

bool EditExpression(QString& expression, TQuickRep& report, QWidget* parent)
{
    platform::Question question;
    question.kind = QStringLiteral("expression");
    question.title = QStringLiteral("Edytor wyrażeń");
    // The question carries the current expression; the function given to ask builds and runs the
    // real dialog.
    question.text = expression;
    const platform::Answer answer = platform::ask(question, [&] {
        TQRExprBuilder builder(report, parent);
        builder.SetExpression(expression);
        platform::Answer a;
        // Result 1 means accepted; the text is reported either way.
        a.result = builder.exec() == QDialog::Accepted ? 1 : 0;
        a.text = builder.Expression();
        return a;
    });
    // On cancel the caller's expression is left unchanged.
    if (!answer.accepted())
        return false;
    expression = answer.text;
    return true;
}
