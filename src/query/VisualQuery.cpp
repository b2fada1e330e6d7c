/*
 * Builds a query visually around one TatMetaSQL that it owns. Each user step goes through Edit,
 * which applies the change to the query and then calls Changed. Changed resyncs the parameters,
 * rebuilds or updates the canvas, and rewrites the SQL page unless it holds typed text not yet
 * read in. It then schedules one RefreshViews on a zero timer, which refills the field, condition
 * and parameter grids. Guard wraps user-driven steps so that what they throw shows in the status
 * label. SetMetaSQL, ImportSQL, LoadFromText and Clear replace the whole query and reset the
 * status and the typed-text flag.
 */
#include "query/VisualQuery.h"
#include "platform/PlainText.h"
#include "platform/data/DataSet.h"
#include "query/QueryCanvas.h"
#include "query/QueryDatabase.h"
#include "query/QueryGrids.h"
#include "query/SQLNames.h"
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSplitter>
#include <QTabWidget>
#include <QTableWidget>
#include <QTextBlock>
#include <QTimer>
#include <QVBoxLayout>

namespace query {

TatVisualQuery::TatVisualQuery(QWidget* parent) : QWidget(parent)
{
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    auto* main = new QSplitter(Qt::Vertical, this);
    auto* top = new QSplitter(Qt::Horizontal, main);

    auto* left = new QWidget(top);
    auto* leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    leftLayout->addWidget(new QLabel(QStringLiteral("Tabele (przeciągnij na obszar zapytania):"), left));
    FTableList = new TQueryTableList(left);
    leftLayout->addWidget(FTableList);
    // A double-click adds the table at a free place on the canvas; failures go to the status label
    // through Guard.
    connect(FTableList, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) {
        const QString table = item->text();
        Guard([&] { AddTableAtFreePlace(table); });
    });

    auto* scroll = new QScrollArea(top);
    FCanvas = new TQueryCanvas(this);
    scroll->setWidget(FCanvas);
    scroll->setWidgetResizable(true);
    // Tall enough to show a table's box whole.
    scroll->setMinimumHeight(FCanvas->OneBoxHeight() + 2 * scroll->frameWidth());
    top->addWidget(left);
    top->addWidget(scroll);
    top->setStretchFactor(1, 1);
    top->setSizes({200, 700});

    FPages = new QTabWidget(main);
    FFieldGrid = new TQueryFieldGrid(this);
    FWhereGrid = new TQueryConditionGrid(this, &TatMetaSQL::Where);
    FHavingGrid = new TQueryConditionGrid(this, &TatMetaSQL::Having);
    FParamGrid = new QTableWidget(0, 2, this);
    FParamGrid->setHorizontalHeaderLabels({QStringLiteral("Parametr"), QStringLiteral("Wartość")});
    FParamGrid->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    // Parameter cells write back only the value column, and only outside a refresh, since
    // RefreshViews itself writes these cells. The row is checked against Params because the list
    // may have changed since the grid was filled.
    connect(FParamGrid, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        if (FRefreshPending || item->column() != 1)
            return;
        const int row = item->row();
        const QString value = item->text();
        Guard([&] {
            Edit([&](TatMetaSQL& m) {
                if (row < m.Params.size())
                    m.Params[row].Value = value;
            });
        });
    });
    auto* sqlPage = new QWidget(FPages);
    auto* sqlLayout = new QVBoxLayout(sqlPage);
    FSQLView = new QPlainTextEdit(sqlPage);
    FSQLView->setLineWrapMode(QPlainTextEdit::NoWrap);
    QFont mono(QStringLiteral("Monospace"));
    mono.setStyleHint(QFont::TypeWriter);
    FSQLView->setFont(mono);
    sqlLayout->addWidget(FSQLView);
    auto* buttons = new QHBoxLayout;
    auto* apply = new QPushButton(QStringLiteral("Wczytaj SQL do kreatora"), sqlPage);
    auto* revert = new QPushButton(QStringLiteral("Odrzuć zmiany tekstu"), sqlPage);
    buttons->addWidget(apply);
    buttons->addWidget(revert);
    buttons->addStretch();
    sqlLayout->addLayout(buttons);
    connect(apply, &QPushButton::clicked, this, [this] { Guard([this] { ApplySQLText(); }); });
    // FShowingSQL is raised around setPlainText so that this restore does not count as typing; the
    // page then shows the query's own SQL again.
    connect(revert, &QPushButton::clicked, this, [this] {
        FSQLEdited = false;
        FShowingSQL = true;
        FSQLView->setPlainText(FMeta.SQL());
        FShowingSQL = false;
        ShowStatus(QString());
    });
    // Only text the user types marks the page edited; programmatic writes are fenced by
    // FShowingSQL.
    connect(FSQLView, &QPlainTextEdit::textChanged, this, [this] {
        if (!FShowingSQL)
            FSQLEdited = true;
    });
    FPages->addTab(FFieldGrid, QStringLiteral("Pola"));
    FPages->addTab(FWhereGrid, QStringLiteral("Warunki (WHERE)"));
    FPages->addTab(FHavingGrid, QStringLiteral("Warunki grup (HAVING)"));
    FPages->addTab(FParamGrid, QStringLiteral("Parametry"));
    FPages->addTab(sqlPage, QStringLiteral("SQL"));

    main->addWidget(top);
    main->addWidget(FPages);
    main->setStretchFactor(0, 3);
    main->setStretchFactor(1, 2);
    main->setSizes({500, 260});
    root->addWidget(main, 1);
    FStatus = platform::PlainLabel(QString(), this);
    FStatus->setWordWrap(true);
    FStatus->setStyleSheet(QStringLiteral("color: #b00000"));
    FStatus->hide();
    root->addWidget(FStatus);
    // Fills the grids once at start, before any query change has scheduled a refresh.
    RefreshViews();
}

TatVisualQuery::~TatVisualQuery() = default;

// The query, meta-SQL and database errors are caught first so that their own Message is shown. A
// refused login (EAbort) passes silently. Anything that is neither these nor a std::exception
// propagates to the caller.
void TatVisualQuery::Guard(const std::function<void()>& step)
{
    try {
        step();
    } catch (const EQuerySyntaxError& e) {
        ShowStatus(e.Message());
    } catch (const EMetaSQLError& e) {
        ShowStatus(e.Message());
    } catch (const EDatabaseError& e) {
        ShowStatus(e.Message());
    } catch (const EAbort&) {
        // the login was refused: nothing to say
    } catch (const std::exception& e) {
        ShowStatus(QString::fromUtf8(e.what()));
    }
}

// An empty text hides the label instead of leaving an empty line.
void TatVisualQuery::ShowStatus(const QString& text)
{
    platform::setPlainText(FStatus, text);
    FStatus->setVisible(!text.isEmpty());
}

// The canvas is rebuilt so that its boxes read their field lists from the new database; a nullptr
// leaves the table list empty.
void TatVisualQuery::SetDatabase(TatADODatabase* database)
{
    FDatabase = database;
    FillTableList();
    FCanvas->Rebuild();
}

// The list is cleared first, so a failing or missing database leaves it empty; a read error also
// shows in the status label.
void TatVisualQuery::FillTableList()
{
    FTableList->clear();
    if (!FDatabase)
        return;
    try {
        FTableList->addItems(FDatabase->TableNames());
    } catch (const EDatabaseError& e) {
        ShowStatus(QStringLiteral("Nie można odczytać listy tabel: ") + e.Message());
    } catch (const EAbort&) {
        // the login was refused: the list stays empty
    }
}

QList<QPair<QString, QString>> TatVisualQuery::FieldsOf(const TSQLTable& table)
{
    QList<QPair<QString, QString>> fields;
    // A name the WITH clause defines is no table of the database: its fields are those the query names.
    bool defined = false;
    for (const QString& name : FMeta.WithNames())
        defined = defined || SameName(name, table.Name);
    // The database is asked only when one is set and the table has a Name that no WITH clause
    // defines; a read failure keeps whatever fields the query itself names.
    if (FDatabase && !table.Name.isEmpty() && !defined) {
        try {
            for (const QString& f : FDatabase->FieldNames(PlainName(table.Name)))
                fields.append({f, FDatabase->SQLFieldName(f)});
        } catch (const EDatabaseError& e) {
            ShowStatus(QStringLiteral("Nie można odczytać pól tabeli %1: %2").arg(PlainName(table.Name), e.Message()));
        } catch (const EAbort&) {
        }
    }
    // Fields the query names that the database did not list stay on show.
    auto add = [&](const QString& field) {
        if (field.isEmpty() || field == u'*')
            return;
        for (const auto& f : fields)
            if (SameName(f.second, field))
                return;
        // A field the database did not list is shown by its plain name and kept as SQL by the text
        // the query wrote.
        fields.append({PlainName(field), field});
    };
    const QString ref = table.RefName();
    // A selected field with no table is credited to this table only when the query has exactly one
    // table.
    const bool only = FMeta.Tables.size() == 1;
    for (const TSQLField& f : FMeta.Fields)
        if (f.Expression.isEmpty() && (SameName(f.Table, ref) || (only && f.Table.isEmpty())))
            add(f.Field);
    // Fields used by join links also stay on the box, so that the links still have both ends to
    // draw.
    for (const TSQLJoin& j : FMeta.Joins) {
        for (const TSQLJoinLink& l : j.Links) {
            if (SameName(l.LeftTable, ref))
                add(l.LeftField);
            if (SameName(l.RightTable, ref))
                add(l.RightField);
        }
    }
    return fields;
}

// Lists each canvas box's fields as ref.field from the text under Qt::UserRole + 1, skipping row 0
// of every list. It then adds the value text of every selected field not already offered. Boxes
// already destroyed are skipped.
QStringList TatVisualQuery::FieldChoices() const
{
    QStringList choices;
    for (const QPointer<TQueryTableBox>& box : FCanvas->Boxes()) {
        if (!box)
            continue;
        for (int i = 1; i < box->Fields()->count(); ++i)
            choices << box->Ref() + u'.' + box->Fields()->item(i)->data(Qt::UserRole + 1).toString();
    }
    for (const TSQLField& f : FMeta.Fields)
        if (!choices.contains(f.ValueText()))
            choices << f.ValueText();
    return choices;
}

// Steps run in this order: the parameters are synced first, then the canvas and the SQL page are
// updated, then the grids are refreshed later, and last the signal is emitted.
void TatVisualQuery::Changed(bool tablesChanged)
{
    FMeta.SyncParams();
    if (tablesChanged)
        FCanvas->Rebuild();
    else
        FCanvas->UpdateChecks();
    if (!FSQLEdited) {
        FShowingSQL = true;
        FSQLView->setPlainText(FMeta.SQL());
        FShowingSQL = false;
    }
    if (!FRefreshPending) {
        // The pages are rebuilt after the event that changed the query: it may come from
        // one of their own cells.
        FRefreshPending = true;
        QTimer::singleShot(0, this, [this] { RefreshViews(); });
    }
    emit MetaSQLChanged();
}

// FRefreshPending stays set while cells are written, so the grids' change handlers ignore them;
// clearing it at the end lets the next Changed schedule a new refresh.
void TatVisualQuery::RefreshViews()
{
    FRefreshPending = true; // cells written below are no edits
    const QStringList choices = FieldChoices();
    FFieldGrid->Show(FMeta);
    FWhereGrid->Show(FMeta, choices);
    FHavingGrid->Show(FMeta, choices);
    FParamGrid->setRowCount(int(FMeta.Params.size()));
    for (int row = 0; row < FMeta.Params.size(); ++row) {
        auto* name = new QTableWidgetItem(FMeta.Params[row].Name);
        name->setFlags(Qt::ItemIsEnabled);
        FParamGrid->setItem(row, 0, name);
        FParamGrid->setItem(row, 1, new QTableWidgetItem(FMeta.Params[row].Value));
    }
    FRefreshPending = false;
}

void TatVisualQuery::Edit(const std::function<void(TatMetaSQL&)>& change, bool tablesChanged)
{
    change(FMeta);
    Changed(tablesChanged);
}

// FSQLEdited is cleared before Changed, so the SQL page is overwritten with the new query even if
// the user had typed there.
void TatVisualQuery::SetMetaSQL(const TatMetaSQL& meta)
{
    FMeta = meta;
    FSQLEdited = false;
    ShowStatus(QString());
    Changed(true);
}

// FromSQL runs before FMeta is touched, so a throw leaves the query as it was. Parameter values
// the user entered carry over to parameters of the same name, compared case-insensitively.
void TatVisualQuery::ImportSQL(const QString& sql)
{
    TatMetaSQL m = TatMetaSQL::FromSQL(sql);
    for (TSQLParam& p : m.Params)
        for (const TSQLParam& old : FMeta.Params)
            if (old.Name.compare(p.Name, Qt::CaseInsensitive) == 0)
                p.Value = old.Value;
    SetMetaSQL(m);
}

void TatVisualQuery::LoadFromText(const QString& text)
{
    SetMetaSQL(TatMetaSQL::LoadFromText(text));
}

void TatVisualQuery::Clear()
{
    SetMetaSQL(TatMetaSQL());
}

// Only syntax errors are handled here; other errors reach the Guard of the apply button.
void TatVisualQuery::ApplySQLText()
{
    const QString text = FSQLView->toPlainText();
    try {
        ImportSQL(text);
    } catch (const EQuerySyntaxError& e) {
        // The text stays as typed, the caret goes where the reading stopped.
        ShowStatus(e.Message());
        // Row and column are 1-based. The column is clamped to the line's characters, since a
        // block's length counts its separator. For example, row 3 with column 40 on a 10-character
        // line moves min(39, 10) = 10, which puts the caret at the end of that line.
        const QTextBlock block = FSQLView->document()->findBlockByNumber(e.Row() - 1);
        if (block.isValid()) {
            QTextCursor c(block);
            c.movePosition(QTextCursor::Right, QTextCursor::MoveAnchor, std::min(e.Column() - 1, block.length() - 1));
            FSQLView->setTextCursor(c);
        }
        FSQLView->setFocus();
    }
}

bool TatVisualQuery::AddTable(const QString& table, QPoint position)
{
    const QString name = table.trimmed();
    if (name.isEmpty())
        return false;
    // Without a database, the name is quoted by SQLQualifiedName instead of by the database's own
    // rules.
    const QString sql = FDatabase ? FDatabase->SQLTableName(name) : SQLQualifiedName(name);
    Edit([&](TatMetaSQL& m) { m.AddTable(sql, position); }, true);
    return true;
}

void TatVisualQuery::AddTableAtFreePlace(const QString& table)
{
    AddTable(table, FCanvas->FreePlace());
}

void TatVisualQuery::RemoveTable(const QString& ref)
{
    Edit([&](TatMetaSQL& m) { m.RemoveTable(ref); }, true);
}

// The alias is tried on a copy of the query, so a rejected alias leaves FMeta unchanged and sends
// no change signal.
bool TatVisualQuery::SetTableAlias(const QString& ref, const QString& alias)
{
    TatMetaSQL m = FMeta;
    if (!m.SetTableAlias(ref, alias))
        return false;
    Edit([&](TatMetaSQL& meta) { meta = m; }, true);
    return true;
}

// An unknown ref or an unchanged position does nothing; a move updates the query without
// rebuilding the canvas.
void TatVisualQuery::MoveTable(const QString& ref, QPoint position)
{
    const int at = FMeta.FindTable(ref);
    if (at < 0 || FMeta.Tables[at].Position == position)
        return;
    Edit([&](TatMetaSQL& m) { m.Tables[at].Position = position; });
}

void TatVisualQuery::SetFieldChecked(const QString& ref, const QString& field, bool checked)
{
    Edit([&](TatMetaSQL& m) { m.SetFieldSelected(ref, field, checked); });
}

// Returns the index of the join that got the link, or a negative value when the link is refused.
// In that case the query is not changed and no signal is sent.
int TatVisualQuery::LinkFields(const QString& leftRef, const QString& leftField, const QString& rightRef,
                               const QString& rightField)
{
    TatMetaSQL m = FMeta;
    const int join = m.AddJoinLink(leftRef, leftField, rightRef, rightField);
    if (join >= 0)
        Edit([&](TatMetaSQL& meta) { meta = m; });
    return join;
}

void TatVisualQuery::SetJoinKind(int join, TJoinKind kind)
{
    // An out-of-range join index is ignored silently.
    if (join >= 0 && join < FMeta.Joins.size())
        Edit([&](TatMetaSQL& m) { m.Joins[join].Kind = kind; });
}

void TatVisualQuery::RemoveJoinLink(int join, int link)
{
    if (join < 0 || join >= FMeta.Joins.size() || link < 0 || link >= FMeta.Joins[join].Links.size())
        return;
    Edit([&](TatMetaSQL& m) {
        m.Joins[join].Links.removeAt(link);
        // Removing the last link of a join removes the whole join.
        if (m.Joins[join].Links.isEmpty())
            m.RemoveJoin(join);
    });
}

} // namespace query
