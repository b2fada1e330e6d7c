/*
 * Two editing pages over a TatMetaSQL: the selected-fields grid and a grid for one condition list.
 * Show refills a page from the model with FShowing set, so the signals raised while filling write
 * nothing back; user edits run through the owner's Guard and Edit with the model passed in. Table
 * rows stand index for index for the model's fields or conditions, and the combo handlers capture
 * their row number when Show builds them.
 */
#include "query/QueryGrids.h"
#include "platform/Dialogs.h"
#include "query/SQLNames.h"
#include "query/VisualQuery.h"
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace query {

namespace {

// The aggregate combo's index is cast straight to TAggregate, and f.Aggregate is used as its
// index, so this order must match that enumeration, with the blank entry at zero.
const char* const AggregateTexts[] = {"", "COUNT", "SUM", "AVG", "MIN", "MAX"};

QTableWidget* MakeTable(QWidget* parent, const QStringList& headers)
{
    auto* t = new QTableWidget(0, int(headers.size()), parent);
    t->setHorizontalHeaderLabels(headers);
    t->setSelectionBehavior(QAbstractItemView::SelectRows);
    t->setSelectionMode(QAbstractItemView::SingleSelection);
    // Row height follows the font: a 16-pixel font gives 24-pixel rows.
    t->verticalHeader()->setDefaultSectionSize(t->fontMetrics().height() + 8);
    return t;
}

QTableWidgetItem* ReadOnlyItem(const QString& text)
{
    auto* item = new QTableWidgetItem(text);
    // Without ItemIsEditable the user cannot type into the Field column.
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    return item;
}

// The index is set before any handler is connected, and the handlers listen to activated, which
// only a user's choice raises, so filling never writes back.
QComboBox* CellCombo(const QStringList& texts, int current, bool enabled)
{
    auto* c = new QComboBox;
    c->addItems(texts);
    c->setCurrentIndex(current);
    c->setEnabled(enabled);
    return c;
}

// An alias as typed, as SQL text: quoted when it is no plain name.
QString AliasText(const QString& typed)
{
    // Empty stays empty and an alias already in double quotes stays as typed; anything else goes
    // through SQLName, so total stays total, order becomes "order" and Net sum becomes "Net sum".
    const QString t = typed.trimmed();
    if (t.isEmpty() || (t.size() >= 2 && t.startsWith(u'"') && t.endsWith(u'"')))
        return t;
    return SQLName(t);
}

} // namespace

TQueryFieldGrid::TQueryFieldGrid(TatVisualQuery* owner) : QWidget(owner), FOwner(owner)
{
    auto* layout = new QVBoxLayout(this);
    FDistinct = new QCheckBox(QStringLiteral("Bez powtórzeń (DISTINCT)"), this);
    layout->addWidget(FDistinct);
    FTable = MakeTable(this, {QStringLiteral("Pole"), QStringLiteral("Alias"), QStringLiteral("Funkcja"),
                              QStringLiteral("Sortowanie"), QStringLiteral("Grupuj")});
    FTable->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    layout->addWidget(FTable);
    auto* buttons = new QHBoxLayout;
    auto* up = new QPushButton(QStringLiteral("W górę"), this);
    auto* down = new QPushButton(QStringLiteral("W dół"), this);
    auto* remove = new QPushButton(QStringLiteral("Usuń pole"), this);
    auto* expression = new QPushButton(QStringLiteral("Dodaj wyrażenie..."), this);
    for (QPushButton* b : {up, down, remove, expression})
        buttons->addWidget(b);
    buttons->addStretch();
    layout->addLayout(buttons);

    // Show's setChecked raises toggled too; FShowing keeps that from editing the model.
    connect(FDistinct, &QCheckBox::toggled, this, [this](bool on) {
        if (!FShowing)
            FOwner->Guard([&] { FOwner->Edit([on](TatMetaSQL& m) { m.Distinct = on; }); });
    });
    // After the move the selection goes to row+delta, held within the table: row 4 moved down in a
    // five-row table stays on row 4.
    auto move = [this](int delta) {
        const int row = CurrentRow();
        if (row < 0)
            return;
        FOwner->Guard([&] { FOwner->Edit([&](TatMetaSQL& m) { m.MoveField(row, delta); }); });
        FTable->selectRow(std::clamp(row + delta, 0, FTable->rowCount() - 1));
    };
    connect(up, &QPushButton::clicked, this, [move] { move(-1); });
    connect(down, &QPushButton::clicked, this, [move] { move(1); });
    connect(remove, &QPushButton::clicked, this, [this] {
        const int row = CurrentRow();
        if (row < 0)
            return;
        FOwner->Guard([&] {
            FOwner->Edit([&](TatMetaSQL& m) {
                // Grouping and ordering are cleared by the field's own texts before removeAt,
                // which must come last because both calls read m.Fields[row]; order 0 is the blank
                // sort choice.
                m.SetGrouped(m.Fields[row].BaseText(), false);
                m.SetOrder(m.Fields[row].ValueText(), 0);
                m.Fields.removeAt(row);
            });
        });
    });
    // A cancelled or blank input adds nothing; the new field has only Expression set, so Show
    // disables its aggregate combo.
    connect(expression, &QPushButton::clicked, this, [this] {
        QString text;
        if (!platform::getText(this, QStringLiteral("Wyrażenie"), QStringLiteral("Wyrażenie SQL:"), text)
            || text.trimmed().isEmpty())
            return;
        FOwner->Guard([&] {
            FOwner->Edit([&](TatMetaSQL& m) {
                TSQLField f;
                f.Expression = text.trimmed();
                m.Fields.append(f);
            });
        });
    });
    // Only Alias (column 1) and Grouped (column 4) are handled; row is used directly as the index
    // into m.Fields.
    connect(FTable, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        if (FShowing)
            return;
        const int row = item->row();
        if (item->column() == 1) {
            const QString alias = AliasText(item->text());
            FOwner->Guard([&] { FOwner->Edit([&](TatMetaSQL& m) { m.Fields[row].Alias = alias; }); });
        } else if (item->column() == 4) {
            const bool on = item->checkState() == Qt::Checked;
            FOwner->Guard([&] { FOwner->Edit([&](TatMetaSQL& m) { m.SetGrouped(m.Fields[row].BaseText(), on); }); });
        }
    });
}

int TQueryFieldGrid::CurrentRow() const
{
    const int row = FTable->currentRow();
    // Also -1 when the table shows more rows than the model has fields, so move and remove never
    // index past Fields.
    return row >= 0 && row < FOwner->MetaSQL().Fields.size() ? row : -1;
}

void TQueryFieldGrid::Show(const TatMetaSQL& meta)
{
    // Held for the whole refill: setChecked below would otherwise reach the toggled handler, and
    // the itemChanged handler returns while it is set.
    FShowing = true;
    FDistinct->setChecked(meta.Distinct);
    FTable->setRowCount(int(meta.Fields.size()));
    QStringList aggregates;
    for (const char* a : AggregateTexts)
        aggregates << QString::fromLatin1(a);
    for (int row = 0; row < meta.Fields.size(); ++row) {
        const TSQLField& f = meta.Fields[row];
        FTable->setItem(row, 0, ReadOnlyItem(f.BaseText()));
        FTable->setItem(row, 1, new QTableWidgetItem(f.Alias));
        // Aggregates are offered only for plain field references; an expression row shows its
        // combo disabled.
        auto* aggregate = CellCombo(aggregates, f.Aggregate, f.Expression.isEmpty());
        connect(aggregate, &QComboBox::activated, this, [this, row](int index) {
            FOwner->Guard([&] { FOwner->Edit([&](TatMetaSQL& m) { m.SetFieldAggregate(row, TAggregate(index)); }); });
        });
        FTable->setCellWidget(row, 2, aggregate);
        // OrderIndex -1 shows the blank choice; a found order shows 2 when descending, else 1, the
        // same numbers the sort handler passes to SetOrder.
        const int order = meta.OrderIndex(f.ValueText());
        auto* sort = CellCombo({QString(), QStringLiteral("rosnąco"), QStringLiteral("malejąco")},
                               order < 0 ? 0 : (meta.OrderBy[order].Descending ? 2 : 1), true);
        connect(sort, &QComboBox::activated, this, [this, row](int index) {
            FOwner->Guard([&] { FOwner->Edit([&](TatMetaSQL& m) { m.SetOrder(m.Fields[row].ValueText(), index); }); });
        });
        FTable->setCellWidget(row, 3, sort);
        auto* group = new QTableWidgetItem;
        group->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
        group->setCheckState(meta.IsGrouped(f.BaseText()) ? Qt::Checked : Qt::Unchecked);
        FTable->setItem(row, 4, group);
    }
    FShowing = false;
}

// list picks which TatMetaSQL condition list this grid edits, e.g. &TatMetaSQL::Where; every read
// and write goes through m.*FList.
TQueryConditionGrid::TQueryConditionGrid(TatVisualQuery* owner, TList list) : QWidget(owner), FOwner(owner), FList(list)
{
    auto* layout = new QVBoxLayout(this);
    FTable = MakeTable(this, {QStringLiteral("Łącznik"), QStringLiteral("Warunek")});
    FTable->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    layout->addWidget(FTable);
    auto* row = new QHBoxLayout;
    FField = new QComboBox(this);
    FField->setEditable(true);
    FField->setMinimumWidth(200);
    FOperator = new QComboBox(this);
    // IS NULL and IS NOT NULL take no value; AddCondition tells them apart by their leading IS.
    FOperator->addItems({"=", "<>", "<", "<=", ">", ">=", "LIKE", "IN", "IS NULL", "IS NOT NULL"});
    FValue = new QLineEdit(this);
    FValue->setPlaceholderText(QStringLiteral("wartość, np. 10, 'tekst' lub :parametr"));
    auto* add = new QPushButton(QStringLiteral("Dodaj warunek"), this);
    auto* remove = new QPushButton(QStringLiteral("Usuń warunek"), this);
    row->addWidget(FField);
    row->addWidget(FOperator);
    row->addWidget(FValue, 1);
    row->addWidget(add);
    row->addWidget(remove);
    layout->addLayout(row);

    connect(add, &QPushButton::clicked, this, [this] { FOwner->Guard([this] { AddCondition(); }); });
    connect(FValue, &QLineEdit::returnPressed, this, [this] { FOwner->Guard([this] { AddCondition(); }); });
    connect(remove, &QPushButton::clicked, this, [this] {
        const int at = FTable->currentRow();
        // Checked against the model's list, so a row the model has no condition for is ignored.
        if (at < 0 || at >= (FOwner->MetaSQL().*FList).size())
            return;
        FOwner->Guard([&] { FOwner->Edit([&](TatMetaSQL& m) { (m.*FList).removeAt(at); }); });
    });
    connect(FTable, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        if (FShowing || item->column() != 1)
            return;
        const int at = item->row();
        const QString text = item->text().trimmed();
        FOwner->Guard([&] {
            FOwner->Edit([&](TatMetaSQL& m) {
                // Clearing a condition's text removes it; otherwise only its Expression changes
                // and its connector stays.
                if (text.isEmpty())
                    (m.*FList).removeAt(at);
                else
                    (m.*FList)[at].Expression = text;
            });
        });
    });
}

void TQueryConditionGrid::AddCondition()
{
    // Nothing is added without a field, nor without a value for an operator not starting with IS.
    // Example: a.x, IN, 1, 2 gives a.x IN (1, 2); a.x, IS NULL gives a.x IS NULL whatever the
    // value box holds.
    const QString field = FField->currentText().trimmed();
    if (field.isEmpty())
        return;
    const QString op = FOperator->currentText();
    QString condition = field + u' ' + op;
    if (!op.startsWith(QLatin1String("IS"))) {
        const QString value = FValue->text().trimmed();
        if (value.isEmpty())
            return;
        condition += u' ' + (op == QLatin1String("IN") && !value.startsWith(u'(') ? u'(' + value + u')' : value);
    }
    // New conditions always take AND; Edit is called bare here, and the button and Return key wrap
    // this call in Guard.
    FOwner->Edit([&](TatMetaSQL& m) { (m.*FList).append(TSQLCondition{QStringLiteral("AND"), condition}); });
    FValue->clear();
}

void TQueryConditionGrid::Show(const TatMetaSQL& meta, const QStringList& fields)
{
    FShowing = true;
    // clear() would wipe the editable combo's typed text, so it is kept and put back after the
    // field names are reloaded.
    const QString typed = FField->currentText();
    FField->clear();
    FField->addItems(fields);
    FField->setCurrentText(typed);
    const QList<TSQLCondition>& list = meta.*FList;
    FTable->setRowCount(int(list.size()));
    for (int row = 0; row < list.size(); ++row) {
        // Only OR, in any case, shows as OR; any other connector shows as AND, and the first row's
        // connector cannot be chosen.
        const bool or_ = list[row].Connector.compare(QLatin1String("OR"), Qt::CaseInsensitive) == 0;
        auto* connector = CellCombo({QStringLiteral("I (AND)"), QStringLiteral("LUB (OR)")}, or_ ? 1 : 0, row > 0);
        connect(connector, &QComboBox::activated, this, [this, row](int index) {
            FOwner->Guard([&] {
                FOwner->Edit([&](TatMetaSQL& m) {
                    (m.*FList)[row].Connector = index == 1 ? QStringLiteral("OR") : QStringLiteral("AND");
                });
            });
        });
        FTable->setCellWidget(row, 0, connector);
        FTable->setItem(row, 1, new QTableWidgetItem(list[row].Expression));
    }
    FShowing = false;
}

} // namespace query
