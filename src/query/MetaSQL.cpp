/*
 * Carries out the editing operations of the query model and keeps its lists consistent with each
 * other. A table's reference name ties it to fields, join links, grouping and order, so removing a
 * table or changing its alias walks each list that names it. Grouping and order entries are
 * matched by value text, so removing or re-aggregating a field edits them too. AddJoinLink puts a
 * link in an existing join or a new one, refusing a join that Needs shows the other table already
 * depends on, and SyncParams rebuilds parameters from the written SQL.
 */
#include "query/MetaSQL.h"
#include "platform/Log.h"
#include "query/Log.h"
#include "query/SQLNames.h"
#include "query/SQLTokens.h"
#include <QSet>

namespace query {

EQuerySyntaxError::EQuerySyntaxError(int row, int column, const QString& reason)
    : std::runtime_error(reason.toStdString()), FRow(row), FColumn(column), FReason(reason)
{
}

QString EQuerySyntaxError::Message() const
{
    // what() carries only the reason; Message puts the 1-based row and column before it.
    return QStringLiteral("Błąd składni SQL (wiersz %1, kolumna %2): %3").arg(FRow).arg(FColumn).arg(FReason);
}

EMetaSQLError::EMetaSQLError(const QString& message) : std::runtime_error(message.toStdString()), FMessage(message) {}

namespace {

bool SameText(const QString& a, const QString& b)
{
    // Value texts match ignoring case and runs of whitespace: " SUM(o.amount) " equals
    // "sum(o.amount)", but "SUM( o.amount )" does not, as inner spaces are collapsed, not removed.
    return a.simplified().compare(b.simplified(), Qt::CaseInsensitive) == 0;
}

} // namespace

int TatMetaSQL::FindTable(const QString& ref) const
{
    for (qsizetype i = 0; i < Tables.size(); ++i)
        if (SameName(Tables[i].RefName(), ref))
            return int(i);
    return -1;
}

TSQLTable& TatMetaSQL::AddTable(const QString& name, QPoint position)
{
    TSQLTable t;
    t.Name = name;
    t.Position = position;
    // A repeated name gets the first free alias built from its last name part plus _n: adding
    // orders a third time tries orders_1, finds it taken, and takes orders_2.
    if (FindTable(name) >= 0) {
        const QString base = PlainName(NameParts(name).last());
        for (int n = 1;; ++n) {
            const QString alias = SQLName(base + u'_' + QString::number(n));
            if (FindTable(alias) < 0) {
                t.Alias = alias;
                break;
            }
        }
    }
    Tables.append(t);
    return Tables.last();
}

void TatMetaSQL::RemoveTable(const QString& ref)
{
    const int at = FindTable(ref);
    if (at < 0)
        return;
    // With a single table, unqualified fields belong to it and are removed as well; computed
    // fields are never removed here.
    const bool only = Tables.size() == 1;
    // Walking backwards keeps the indices still to visit valid after removeAt.
    for (qsizetype i = Fields.size() - 1; i >= 0; --i) {
        const TSQLField& f = Fields[i];
        if (f.Expression.isEmpty() && (SameName(f.Table, ref) || (only && f.Table.isEmpty()))) {
            // A removed field also loses its grouping and ordering entries, matched by its texts.
            SetGrouped(f.BaseText(), false);
            SetOrder(f.ValueText(), 0);
            Fields.removeAt(i);
        }
    }
    for (qsizetype j = Joins.size() - 1; j >= 0; --j) {
        TSQLJoin& join = Joins[j];
        if (SameName(join.Table, ref)) {
            Joins.removeAt(j);
            continue;
        }
        const bool linked = !join.Links.isEmpty();
        join.Links.removeIf(
            [&](const TSQLJoinLink& l) { return SameName(l.LeftTable, ref) || SameName(l.RightTable, ref); });
        // A join left without links has nothing to join on and goes; one that never had links,
        // only a written Condition, stays.
        if (linked && join.Links.isEmpty())
            Joins.removeAt(j);
    }
    Tables.removeAt(at);
}

bool TatMetaSQL::SetTableAlias(const QString& ref, const QString& alias)
{
    const int at = FindTable(ref);
    if (at < 0)
        return false;
    TSQLTable& t = Tables[at];
    // An empty alias falls back to the table's name; a derived table without a name cannot drop
    // its alias, so this returns false.
    const QString newRef = alias.isEmpty() ? t.Name : alias;
    if (newRef.isEmpty())
        return false;
    const int other = FindTable(newRef);
    // Setting the reference the table already has is allowed.
    if (other >= 0 && other != at)
        return false;
    const QString oldRef = t.RefName();
    t.Alias = alias;
    auto follow = [&](QString& name) {
        if (SameName(name, oldRef))
            name = newRef;
    };
    for (TSQLField& f : Fields) {
        if (!f.Expression.isEmpty() || !SameName(f.Table, oldRef))
            continue;
        // The old texts are taken before Table changes so matching GroupBy and OrderBy entries can
        // be rewritten, e.g. o.amount becoming ord.amount when alias o turns into ord.
        const QString oldBase = f.BaseText(), oldValue = f.ValueText();
        f.Table = newRef;
        for (QString& g : GroupBy)
            if (SameText(g, oldBase))
                g = f.BaseText();
        for (TSQLOrder& o : OrderBy)
            if (SameText(o.Expression, oldValue))
                o.Expression = f.ValueText();
    }
    for (TSQLJoin& j : Joins) {
        follow(j.Table);
        for (TSQLJoinLink& l : j.Links) {
            follow(l.LeftTable);
            follow(l.RightTable);
        }
    }
    return true;
}

void TatMetaSQL::SetFieldAggregate(int index, TAggregate aggregate)
{
    if (index < 0 || index >= Fields.size() || !Fields[index].Expression.isEmpty())
        return;
    TSQLField& f = Fields[index];
    // The order entry is found by the old value text and rewritten to the new one, so ordering on
    // o.amount becomes ordering on SUM(o.amount) after agSum.
    const int order = OrderIndex(f.ValueText());
    f.Aggregate = aggregate;
    if (order >= 0)
        OrderBy[order].Expression = f.ValueText();
}

void TatMetaSQL::MoveField(int index, int delta)
{
    const int to = index + delta;
    // A move past either end is ignored rather than clamped.
    if (index >= 0 && index < Fields.size() && to >= 0 && to < Fields.size())
        Fields.move(index, to);
}

int TatMetaSQL::FindField(const QString& table, const QString& field) const
{
    // Unqualified fields count only when the query has one table and it is the one asked for.
    const bool only = Tables.size() == 1 && SameName(Tables.first().RefName(), table);
    for (qsizetype i = 0; i < Fields.size(); ++i) {
        const TSQLField& f = Fields[i];
        if (f.Expression.isEmpty() && SameName(f.Field, field)
            && (SameName(f.Table, table) || (only && f.Table.isEmpty())))
            return int(i);
    }
    return -1;
}

void TatMetaSQL::SetFieldSelected(const QString& table, const QString& field, bool selected)
{
    const int at = FindField(table, field);
    // A field is added only for a known table and only once; removing it also clears its grouping
    // and order.
    if (selected && at < 0 && FindTable(table) >= 0) {
        TSQLField f;
        f.Table = table;
        f.Field = field;
        Fields.append(f);
    } else if (!selected && at >= 0) {
        SetGrouped(Fields[at].BaseText(), false);
        SetOrder(Fields[at].ValueText(), 0);
        Fields.removeAt(at);
    }
}

int TatMetaSQL::JoinOf(const QString& ref) const
{
    for (qsizetype j = 0; j < Joins.size(); ++j)
        if (SameName(Joins[j].Table, ref))
            return int(j);
    return -1;
}

namespace {

// The tables the join of a table needs before it, followed to the end: does `from` need `to`?
bool Needs(const TatMetaSQL& m, const QString& from, const QString& to, QSet<QString>& seen)
{
    // Depth-first over the links of the join that brings from in, with seen stopping cycles. With
    // b joined by a link a-b and c by a link b-c, Needs(c, a) goes c to b to a and is true; a
    // table in the FROM list needs only itself.
    if (SameName(from, to))
        return true;
    if (seen.contains(NameKey(from)))
        return false;
    seen.insert(NameKey(from));
    const int j = m.JoinOf(from);
    if (j < 0)
        return false;
    for (const TSQLJoinLink& l : m.Joins[j].Links)
        for (const QString& t : {l.LeftTable, l.RightTable})
            if (!SameName(t, from) && Needs(m, t, to, seen))
                return true;
    return false;
}

bool Needs(const TatMetaSQL& m, const QString& from, const QString& to)
{
    QSet<QString> seen;
    return Needs(m, from, to, seen);
}

bool Mentions(const TSQLJoin& j, const QString& ref)
{
    for (const TSQLJoinLink& l : j.Links)
        if (SameName(l.LeftTable, ref) || SameName(l.RightTable, ref))
            return true;
    return false;
}

} // namespace

int TatMetaSQL::AddJoinLink(const QString& leftTable, const QString& leftField, const QString& rightTable,
                            const QString& rightField)
{
    if (SameName(leftTable, rightTable) || FindTable(leftTable) < 0 || FindTable(rightTable) < 0)
        return -1;
    const TSQLJoinLink link{leftTable, leftField, rightTable, rightField};
    const int jr = JoinOf(rightTable);
    const int jl = JoinOf(leftTable);
    // A join between the two tables takes the link.
    for (const int j : {jr, jl}) {
        // For the right table's join the link must already mention the left table, and the other
        // way round; a join with a written Condition never takes links here.
        if (j >= 0 && Joins[j].Condition.isEmpty() && Mentions(Joins[j], j == jr ? leftTable : rightTable)) {
            if (!Joins[j].Links.contains(link))
                Joins[j].Links.append(link);
            return j;
        }
    }
    // Tables with no join of their own stand in the FROM list; a new join may take one of them
    // only while another stays there.
    qsizetype fromTables = 0;
    for (const TSQLTable& t : Tables)
        if (JoinOf(t.RefName()) < 0)
            ++fromTables;
    // Otherwise a new join brings in the table dropped on, or else the one dragged from.
    for (const QString& in : {rightTable, leftTable}) {
        const QString& other = SameName(in, rightTable) ? leftTable : rightTable;
        // A new join for in is refused when the other table already depends on in, since in's join
        // would then depend on itself.
        if (JoinOf(in) < 0 && fromTables > 1 && !Needs(*this, other, in)) {
            TSQLJoin join;
            join.Table = in;
            join.Links.append(link);
            Joins.append(join);
            return int(Joins.size() - 1);
        }
    }
    // Both came in by joins: the one that does not lead back to the other takes the link.
    for (const int j : {jr, jl}) {
        if (j < 0 || !Joins[j].Condition.isEmpty())
            continue;
        const QString& other = j == jr ? leftTable : rightTable;
        // The join of j's own table takes the link only when the other table does not lead back to
        // that table.
        if (!Needs(*this, other, Joins[j].Table)) {
            Joins[j].Links.append(link);
            return j;
        }
    }
    return -1;
}

void TatMetaSQL::RemoveJoin(int index)
{
    if (index >= 0 && index < Joins.size())
        Joins.removeAt(index);
}

bool TatMetaSQL::IsGrouped(const QString& text) const
{
    for (const QString& g : GroupBy)
        if (SameText(g, text))
            return true;
    return false;
}

void TatMetaSQL::SetGrouped(const QString& text, bool grouped)
{
    // Grouping never adds a duplicate text; ungrouping removes every matching entry.
    if (grouped && !IsGrouped(text))
        GroupBy.append(text);
    else if (!grouped)
        GroupBy.removeIf([&](const QString& g) { return SameText(g, text); });
}

int TatMetaSQL::OrderIndex(const QString& text) const
{
    for (qsizetype i = 0; i < OrderBy.size(); ++i)
        if (SameText(OrderBy[i].Expression, text))
            return int(i);
    return -1;
}

void TatMetaSQL::SetOrder(const QString& text, int order)
{
    const int at = OrderIndex(text);
    if (order == 0) {
        if (at >= 0)
            OrderBy.removeAt(at);
        return;
    }
    // An existing entry keeps its place and its Nulls setting; only the direction changes. Any
    // order other than 0 and 2 counts as ascending.
    if (at >= 0) {
        OrderBy[at].Descending = order == 2;
        return;
    }
    TSQLOrder o;
    o.Expression = text;
    o.Descending = order == 2;
    OrderBy.append(o);
}

void TatMetaSQL::SyncParams()
{
    QStringList names;
    try {
        names = ParamNames(SQL());
    } catch (const EQuerySyntaxError&) {
        // An expression typed with an open quote: the list stays until it is mended.
        platform::LogDropped(lcQuery, "parameters of the query not read");
        return;
    }
    QList<TSQLParam> params;
    for (const QString& name : names) {
        // Names match case-insensitively and keep their caption and value; a new name gets itself
        // as caption and an empty value, names the SQL no longer uses are dropped, and the order
        // follows the SQL.
        auto it = std::find_if(Params.cbegin(), Params.cend(),
                               [&](const TSQLParam& p) { return p.Name.compare(name, Qt::CaseInsensitive) == 0; });
        params.append(it != Params.cend() ? *it : TSQLParam{name, name, QString()});
    }
    Params = params;
}

} // namespace query
