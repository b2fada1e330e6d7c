// The meta-SQL text: the builder's container with the parameter definitions, followed
// by the object "MetaSql1" that holds the query.
#include "query/MetaSQL.h"
#include "query/ObjectText.h"
#include <QHash>

namespace query {

namespace {

// Each array is indexed by the enum's value, e.g. AggregateNames[agSum] is "agSum", and Enum reads
// a name back as its index, so entries must follow the enum declarations.
const char* const AggregateNames[] = {"agNone", "agCount", "agSum", "agAvg", "agMin", "agMax"};
const char* const JoinNames[] = {"jkInner", "jkLeftOuter", "jkRightOuter", "jkFullOuter"};
const char* const NullsNames[] = {"noDefault", "noFirst", "noLast"};

// Empty values are not written; Text returns an empty string for a missing property, so they read
// back unchanged.
void OptString(TObjectTextWriter& w, const char* name, const QString& value)
{
    if (!value.isEmpty())
        w.String(QLatin1String(name), value);
}

// An empty condition list writes no collection at all; Items gives an empty list for it when read.
void WriteConditions(TObjectTextWriter& w, const char* name, const QList<TSQLCondition>& conditions)
{
    if (conditions.isEmpty())
        return;
    w.BeginItems(QLatin1String(name));
    for (const TSQLCondition& c : conditions) {
        w.BeginItem();
        OptString(w, "Connector", c.Connector);
        w.String(QStringLiteral("Expression"), c.Expression);
        w.EndItem();
    }
    w.EndItems();
}

// Every reading error raises EMetaSQLError with the reason after a fixed prefix; [[noreturn]] lets
// Enum end without a return.
[[noreturn]] void Fail(const QString& reason)
{
    throw EMetaSQLError(QStringLiteral("Błędna definicja kreatora zapytań: ") + reason);
}

using TProps = std::vector<TObjectTextProp>;

// A missing property reads as empty text; a collection or list raises, and any other kind yields
// the text it was read as.
QString Text(const TProps& props, const char* name)
{
    const TObjectTextValue* v = FindProp(props, QLatin1String(name));
    if (!v)
        return {};
    if (v->kind == TObjectTextValue::Items || v->kind == TObjectTextValue::List)
        Fail(QStringLiteral("właściwość %1 nie jest wartością").arg(QLatin1String(name)));
    return v->text;
}

// Missing or empty gives 0, so a table without Left sits at x 0; text that is not a whole number,
// such as 12a, raises.
int Number(const TProps& props, const char* name)
{
    const QString t = Text(props, name);
    if (t.isEmpty())
        return 0;
    bool ok = false;
    const int n = t.toInt(&ok);
    if (!ok)
        Fail(QStringLiteral("właściwość %1 nie jest liczbą").arg(QLatin1String(name)));
    return n;
}

// Only True, in any case, is true; a missing or other value is false.
bool Flag(const TProps& props, const char* name)
{
    return Text(props, name).compare(QLatin1String("True"), Qt::CaseInsensitive) == 0;
}

// Missing gives index 0, the first name (agNone, jkInner, noDefault); names match
// case-insensitively and an unknown one raises.
template <std::size_t N>
int Enum(const TProps& props, const char* name, const char* const (&names)[N])
{
    const QString t = Text(props, name);
    if (t.isEmpty())
        return 0;
    for (std::size_t i = 0; i < N; ++i)
        if (t.compare(QLatin1String(names[i]), Qt::CaseInsensitive) == 0)
            return int(i);
    Fail(QStringLiteral("nieznana wartość %1 właściwości %2").arg(t, QLatin1String(name)));
}

// A missing collection yields a shared empty list so callers can loop over it; any other kind
// raises. The result refers into props and lives as long as it does.
const std::vector<TProps>& Items(const TProps& props, const char* name)
{
    static const std::vector<TProps> none;
    const TObjectTextValue* v = FindProp(props, QLatin1String(name));
    if (!v)
        return none;
    if (v->kind != TObjectTextValue::Items)
        Fail(QStringLiteral("właściwość %1 nie jest kolekcją").arg(QLatin1String(name)));
    return v->items;
}

// A condition without Expression reads as an empty one rather than raising.
QList<TSQLCondition> ReadConditions(const TProps& props, const char* name)
{
    QList<TSQLCondition> out;
    for (const TProps& item : Items(props, name))
        out.append({Text(item, "Connector"), Text(item, "Expression")});
    return out;
}

// Fills m without clearing it, so parameters read earlier stay. Only tables and fields are checked
// for a name or source; joins, conditions and order are taken as found.
void ReadQuery(const TProps& p, TatMetaSQL& m)
{
    m.With = Text(p, "With");
    m.Distinct = Flag(p, "Distinct");
    for (const TProps& item : Items(p, "Tables")) {
        TSQLTable t;
        t.Name = Text(item, "Name");
        t.Source = Text(item, "Source");
        t.Alias = Text(item, "Alias");
        t.Position = QPoint(Number(item, "Left"), Number(item, "Top"));
        if (t.Name.isEmpty() && t.Source.isEmpty())
            Fail(QStringLiteral("tabela bez nazwy"));
        m.Tables.append(t);
    }
    for (const TProps& item : Items(p, "Fields")) {
        TSQLField f;
        f.Table = Text(item, "Table");
        f.Field = Text(item, "Field");
        f.Expression = Text(item, "Expression");
        f.Aggregate = TAggregate(Enum(item, "Aggregate", AggregateNames));
        f.Alias = Text(item, "Alias");
        if (f.Field.isEmpty() && f.Expression.isEmpty())
            Fail(QStringLiteral("pole bez nazwy"));
        m.Fields.append(f);
    }
    for (const TProps& item : Items(p, "Joins")) {
        TSQLJoin j;
        j.Kind = TJoinKind(Enum(item, "Kind", JoinNames));
        j.Table = Text(item, "Table");
        for (const TProps& l : Items(item, "Links"))
            j.Links.append({Text(l, "LeftTable"), Text(l, "LeftField"), Text(l, "RightTable"), Text(l, "RightField")});
        j.Condition = Text(item, "Condition");
        m.Joins.append(j);
    }
    m.Where = ReadConditions(p, "Where");
    for (const TProps& item : Items(p, "GroupBy"))
        m.GroupBy << Text(item, "Expression");
    m.Having = ReadConditions(p, "Having");
    for (const TProps& item : Items(p, "OrderBy")) {
        TSQLOrder o;
        o.Expression = Text(item, "Expression");
        o.Descending = Flag(item, "Descending");
        o.Nulls = TNullsOrder(Enum(item, "Nulls", NullsNames));
        m.OrderBy.append(o);
    }
}

} // namespace

// Writes the container with one MetaSqlDefs item naming MetaSql1 and holding the parameters, then
// MetaSql1 nested inside the container with the query; LoadFromText reads both parts back.
QString TatMetaSQL::SaveToText() const
{
    TObjectTextWriter w;
    w.BeginObject(QString(), QStringLiteral("TatQueryDefContainer"));
    w.BeginItems(QStringLiteral("MetaSqlDefs"));
    w.BeginItem();
    w.String(QStringLiteral("MetaSQLName"), QStringLiteral("MetaSql1"));
    w.String(QStringLiteral("Title"), QStringLiteral("Uzyj kreatora by utworzyc zapytanie SQL"));
    w.BeginItems(QStringLiteral("ParamDefs"));
    for (const TSQLParam& p : Params) {
        w.BeginItem();
        w.String(QStringLiteral("Name"), p.Name);
        w.String(QStringLiteral("Caption"), p.Caption);
        w.String(QStringLiteral("Value"), p.Value);
        // The value is written again under Text; reading takes only Value.
        w.String(QStringLiteral("Text"), p.Value);
        w.EndItem();
    }
    w.EndItems();
    w.EndItem();
    w.EndItems();

    w.BeginObject(QStringLiteral("MetaSql1"), QStringLiteral("TatMetaSQL"));
    OptString(w, "With", With);
    // Flags are written only when true, as the identifier True that Flag reads; false is left out.
    if (Distinct)
        w.Ident(QStringLiteral("Distinct"), QStringLiteral("True"));
    if (!Tables.isEmpty()) {
        w.BeginItems(QStringLiteral("Tables"));
        for (const TSQLTable& t : Tables) {
            w.BeginItem();
            OptString(w, "Name", t.Name);
            OptString(w, "Source", t.Source);
            OptString(w, "Alias", t.Alias);
            // Canvas positions are always written, zero included.
            w.Integer(QStringLiteral("Left"), t.Position.x());
            w.Integer(QStringLiteral("Top"), t.Position.y());
            w.EndItem();
        }
        w.EndItems();
    }
    if (!Fields.isEmpty()) {
        w.BeginItems(QStringLiteral("Fields"));
        for (const TSQLField& f : Fields) {
            w.BeginItem();
            OptString(w, "Table", f.Table);
            OptString(w, "Field", f.Field);
            OptString(w, "Expression", f.Expression);
            // agNone is left out, matching Enum's default of index 0.
            if (f.Aggregate != agNone)
                w.Ident(QStringLiteral("Aggregate"), QLatin1String(AggregateNames[f.Aggregate]));
            OptString(w, "Alias", f.Alias);
            w.EndItem();
        }
        w.EndItems();
    }
    if (!Joins.isEmpty()) {
        w.BeginItems(QStringLiteral("Joins"));
        for (const TSQLJoin& j : Joins) {
            w.BeginItem();
            w.Ident(QStringLiteral("Kind"), QLatin1String(JoinNames[j.Kind]));
            // The join's Table is written even when empty.
            w.String(QStringLiteral("Table"), j.Table);
            if (!j.Links.isEmpty()) {
                w.BeginItems(QStringLiteral("Links"));
                for (const TSQLJoinLink& l : j.Links) {
                    w.BeginItem();
                    w.String(QStringLiteral("LeftTable"), l.LeftTable);
                    w.String(QStringLiteral("LeftField"), l.LeftField);
                    w.String(QStringLiteral("RightTable"), l.RightTable);
                    w.String(QStringLiteral("RightField"), l.RightField);
                    w.EndItem();
                }
                w.EndItems();
            }
            OptString(w, "Condition", j.Condition);
            w.EndItem();
        }
        w.EndItems();
    }
    WriteConditions(w, "Where", Where);
    if (!GroupBy.isEmpty()) {
        w.BeginItems(QStringLiteral("GroupBy"));
        for (const QString& g : GroupBy) {
            w.BeginItem();
            w.String(QStringLiteral("Expression"), g);
            w.EndItem();
        }
        w.EndItems();
    }
    WriteConditions(w, "Having", Having);
    if (!OrderBy.isEmpty()) {
        w.BeginItems(QStringLiteral("OrderBy"));
        for (const TSQLOrder& o : OrderBy) {
            w.BeginItem();
            w.String(QStringLiteral("Expression"), o.Expression);
            if (o.Descending)
                w.Ident(QStringLiteral("Descending"), QStringLiteral("True"));
            if (o.Nulls != noDefault)
                w.Ident(QStringLiteral("Nulls"), QLatin1String(NullsNames[o.Nulls]));
            w.EndItem();
        }
        w.EndItems();
    }
    // Closes MetaSql1 first, then the container.
    w.EndObject();
    w.EndObject();
    return w.Text();
}

// Accepts either a bare TatMetaSQL object or the container SaveToText writes; class names compare
// case-insensitively and any other class raises. Parameters are read before the query, then the
// With text is checked and parameters synchronised with the SQL.
TatMetaSQL TatMetaSQL::LoadFromText(const QString& text)
{
    const TObjectTextNode root = ReadObjectText(text);
    TatMetaSQL m;
    const TObjectTextNode* query = nullptr;
    if (root.className.compare(QLatin1String("TatMetaSQL"), Qt::CaseInsensitive) == 0) {
        query = &root;
    } else if (root.className.compare(QLatin1String("TatQueryDefContainer"), Qt::CaseInsensitive) == 0) {
        // No break: when several children are named MetaSql1, the last one is read.
        for (const TObjectTextNode& child : root.children)
            if (child.name.compare(QLatin1String("MetaSql1"), Qt::CaseInsensitive) == 0)
                query = &child;
        // Parameters come from the first definition named MetaSql1 or left unnamed; definitions
        // for other names are skipped, and parameters without a name are dropped.
        for (const TProps& def : Items(root.props, "MetaSqlDefs")) {
            const QString name = Text(def, "MetaSQLName");
            if (!name.isEmpty() && name.compare(QLatin1String("MetaSql1"), Qt::CaseInsensitive) != 0)
                continue;
            for (const TProps& p : Items(def, "ParamDefs")) {
                const QString paramName = Text(p, "Name");
                if (!paramName.isEmpty())
                    m.Params.append({paramName, Text(p, "Caption"), Text(p, "Value")});
            }
            break;
        }
    } else {
        Fail(QStringLiteral("nieznana klasa ") + root.className);
    }
    if (!query)
        Fail(QStringLiteral("brak obiektu MetaSql1"));
    ReadQuery(query->props, m);
    // A WITH clause from a file is taken only when it reads as one, and as nothing more.
    if (!m.With.isEmpty() && !IsWithClause(m.With))
        Fail(QStringLiteral("błędna klauzula WITH"));
    // Read parameters survive only under names the SQL still uses, keeping their caption and
    // value; if the SQL cannot be parsed, the read list stays as it is.
    m.SyncParams();
    return m;
}

} // namespace query
