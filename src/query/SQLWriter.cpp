// The SQL of the meta-SQL object.
#include "query/MetaSQL.h"
#include "query/SQLNames.h"
#include <QHash>
#include <QSet>
#include <set>
#include <vector>

namespace query {

namespace {

// Maps an aggregate to its SQL function name; agNone, and any value the switch does not list, give
// an empty string.
const char* AggregateName(TAggregate a)
{
    switch (a) {
    case agCount: return "COUNT";
    case agSum: return "SUM";
    case agAvg: return "AVG";
    case agMin: return "MIN";
    case agMax: return "MAX";
    case agNone: break;
    }
    return "";
}

const char* JoinWords(TJoinKind k)
{
    // Only the three outer kinds have their own words; jkInner and any unlisted kind give "INNER
    // JOIN".
    switch (k) {
    case jkLeftOuter: return "LEFT OUTER JOIN";
    case jkRightOuter: return "RIGHT OUTER JOIN";
    case jkFullOuter: return "FULL OUTER JOIN";
    case jkInner: break;
    }
    return "INNER JOIN";
}

QString TableText(const TSQLTable& t)
{
    // Name wins over Source, and the alias follows after one space: Name "orders" with Alias "o"
    // gives "orders o".
    QString s = t.Name.isEmpty() ? t.Source : t.Name;
    if (!t.Alias.isEmpty())
        s += u' ' + t.Alias;
    return s;
}

// Blank conditions are skipped. The first one kept gets a new line and the keyword, and each later
// one gets its own connector, or AND when it has none. The first condition's connector is never
// written. For example, "a=1" and then "b=2" with connector OR give "\nWHERE a=1 OR b=2". When
// every condition is blank, nothing is written.
void AppendConditions(QString& out, const char* keyword, const QList<TSQLCondition>& conditions)
{
    bool first = true;
    for (const TSQLCondition& c : conditions) {
        if (c.Expression.trimmed().isEmpty())
            continue;
        if (first)
            out += u'\n' + QLatin1String(keyword) + u' ';
        else
            out += u' ' + (c.Connector.isEmpty() ? QStringLiteral("AND") : c.Connector) + u' ';
        out += c.Expression;
        first = false;
    }
}

} // namespace

QString TSQLField::BaseText() const
{
    // A raw expression replaces the table and field reference.
    if (!Expression.isEmpty())
        return Expression;
    return Table.isEmpty() ? Field : Table + u'.' + Field;
}

QString TSQLField::ValueText() const
{
    // Only a field reference gets an aggregate; an expression is written as it stands even with an
    // aggregate set. For example, agSum on Table "o" and Field "qty" gives "SUM(o.qty)".
    if (Aggregate == agNone || !Expression.isEmpty())
        return BaseText();
    return QLatin1String(AggregateName(Aggregate)) + u'(' + BaseText() + u')';
}

QString TSQLJoin::OnText() const
{
    // The links, joined by AND, override Condition; Condition is used only when the join has no
    // links.
    if (Links.isEmpty())
        return Condition;
    QStringList parts;
    for (const TSQLJoinLink& l : Links)
        parts << l.LeftTable + u'.' + l.LeftField + QStringLiteral(" = ") + l.RightTable + u'.' + l.RightField;
    return parts.join(QStringLiteral(" AND "));
}

QHash<QString, qsizetype> TatMetaSQL::TableIndex() const
{
    QHash<QString, qsizetype> index;
    // QHash::insert replaces an existing key, so when two tables share a reference key the index
    // keeps the later one.
    for (qsizetype t = 0; t < Tables.size(); ++t)
        index.insert(NameKey(Tables[t].RefName()), t);
    return index;
}

QList<qsizetype> TatMetaSQL::WrittenOrder(QStringList* from) const
{
    // Tables that no join brings in stand in the FROM list, the rest follow their joins,
    // each join after the tables its condition names.
    const QHash<QString, qsizetype> tableAt = TableIndex();
    QHash<QString, qsizetype> joinOf;
    // Each joined table maps to its first join only; joins whose table is not in the query are
    // left out.
    for (qsizetype j = 0; j < Joins.size(); ++j)
        if (tableAt.contains(NameKey(Joins[j].Table)) && !joinOf.contains(NameKey(Joins[j].Table)))
            joinOf.insert(NameKey(Joins[j].Table), j);
    QStringList tables;
    QSet<QString> written;
    // Tables that no join brings in are written in their own order.
    for (const TSQLTable& t : Tables) {
        if (joinOf.contains(NameKey(t.RefName())))
            continue;
        tables << TableText(t);
        written.insert(NameKey(t.RefName()));
    }
    if (tables.isEmpty() && !Tables.isEmpty()) {
        // Every table came in by a join: the first one opens the list.
        tables << TableText(Tables.first());
        written.insert(NameKey(Tables.first().RefName()));
    }
    // The FROM list is handed out before the joins are ordered, so it holds only the base tables.
    if (from)
        *from = tables;
    // Each join waits for the tables of the query its links name; of the joins ready, the first in the
    // query's order goes next, and when none is ready (links in a circle) the first left.
    std::vector<int> waiting(std::size_t(Joins.size()), 0);
    QHash<QString, QList<qsizetype>> waiters; // table -> joins waiting for it
    std::set<qsizetype> ready, left;
    // A join is skipped when it is not the first for its table, or when its table already stands
    // in FROM. It waits for each other query table its links name that is not written yet.
    for (qsizetype j = 0; j < Joins.size(); ++j) {
        if (joinOf.value(NameKey(Joins[j].Table), -1) != j || written.contains(NameKey(Joins[j].Table)))
            continue;
        QSet<QString> needs;
        for (const TSQLJoinLink& l : Joins[j].Links)
            for (const QString& t : {l.LeftTable, l.RightTable})
                if (!SameName(t, Joins[j].Table) && tableAt.contains(NameKey(t)) && !written.contains(NameKey(t)))
                    needs.insert(NameKey(t));
        for (const QString& t : needs)
            waiters[t].append(j);
        waiting[std::size_t(j)] = int(needs.size());
        (needs.isEmpty() ? ready : left).insert(j);
    }
    QList<qsizetype> order;
    while (!ready.empty() || !left.empty()) {
        // std::set keeps indices sorted, so the lowest ready join goes first; with none ready, the
        // lowest join still waiting breaks the circle.
        const qsizetype at = ready.empty() ? *left.begin() : *ready.begin();
        ready.erase(at);
        left.erase(at);
        order << at;
        written.insert(NameKey(Joins[at].Table));
        // take() removes the entry, so each written table releases its waiters only once. Only
        // joins still waiting are counted down. For example, with Tables A, B and C, where j0
        // brings C linking B to C and j1 brings B linking A to B, FROM holds A, j1 is ready, and
        // j0 waits for B. The order then comes out as j1, j0.
        for (const qsizetype w : waiters.take(NameKey(Joins[at].Table))) {
            if (left.count(w) && --waiting[std::size_t(w)] == 0) {
                left.erase(w);
                ready.insert(w);
            }
        }
    }
    return order;
}

QString TatMetaSQL::SQL() const
{
    // A query without tables yields an empty string, not a bare SELECT.
    if (Tables.isEmpty())
        return {};
    QString out = QStringLiteral("SELECT ");
    if (Distinct)
        out += QStringLiteral("DISTINCT ");
    if (Fields.isEmpty()) {
        out += u'*';
    } else {
        for (qsizetype i = 0; i < Fields.size(); ++i) {
            if (i)
                out += QStringLiteral(", ");
            out += Fields[i].ValueText();
            if (!Fields[i].Alias.isEmpty())
                out += QStringLiteral(" AS ") + Fields[i].Alias;
        }
    }

    QStringList from;
    const QList<qsizetype> joins = WrittenOrder(&from);
    const QHash<QString, qsizetype> tableAt = TableIndex();
    // Every join in the order names a table in the index, since joinOf admits only those, so the
    // fallback to table 0 is not reached for them.
    const auto tableOf = [&](const QString& ref) -> const TSQLTable& { return Tables[tableAt.value(NameKey(ref), 0)]; };
    out += QStringLiteral("\nFROM ") + from.join(QStringLiteral(", "));
    for (const qsizetype at : joins) {
        const TSQLJoin& j = Joins[at];
        out += u'\n' + QLatin1String(JoinWords(j.Kind)) + u' ' + TableText(tableOf(j.Table));
        const QString on = j.OnText();
        if (!on.isEmpty())
            out += QStringLiteral(" ON ") + on;
    }

    AppendConditions(out, "WHERE", Where);
    QStringList groups;
    // Blank GROUP BY entries are dropped, and the clause is left out when none remain.
    for (const QString& g : GroupBy)
        if (!g.trimmed().isEmpty())
            groups << g;
    if (!groups.isEmpty())
        out += QStringLiteral("\nGROUP BY ") + groups.join(QStringLiteral(", "));
    AppendConditions(out, "HAVING", Having);
    QStringList orders;
    for (const TSQLOrder& o : OrderBy) {
        if (o.Expression.trimmed().isEmpty())
            continue;
        QString s = o.Expression;
        if (o.Descending)
            s += QStringLiteral(" DESC");
        // noDefault writes nothing, so the database's own order of nulls applies.
        if (o.Nulls != noDefault)
            s += o.Nulls == noFirst ? QStringLiteral(" NULLS FIRST") : QStringLiteral(" NULLS LAST");
        orders << s;
    }
    if (!orders.isEmpty())
        out += QStringLiteral("\nORDER BY ") + orders.join(QStringLiteral(", "));
    // A WITH clause stands on its own line before the SELECT.
    return With.isEmpty() ? out : With + u'\n' + out;
}

} // namespace query
