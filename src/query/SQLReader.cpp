// Reading a SELECT statement into the meta-SQL object through the statement parser.
#include "SQL_Parser/AdvancedSQLParser.h"
#include "SQL_Parser/Exceptions.h"
#include "SQL_Parser/SelectSQLStatement.h"
#include "query/MetaSQL.h"
#include "query/SQLNames.h"
#include "query/SQLTokens.h"
#include <QHash>
#include <QSet>
#include <vector>

namespace query {

namespace {

using namespace sqlparser;

// The statement parser with the place where its next token starts.
class TQueryParser : public TgaAdvancedSQLParser {
public:
    qsizetype NextStart() const { return FSourcePtr; }
};

// The first significant token, or the end of the text.
qsizetype FirstWordAt(const QString& text, const std::vector<TSQLTok>& tokens)
{
    for (const TSQLTok& t : tokens)
        if (!t.IsBlank())
            return t.Start;
    return text.size();
}

// The place of the first top-level word, or -1.
qsizetype TopLevelWord(const QString& text, const std::vector<TSQLTok>& tokens, const char* word)
{
    int depth = 0;
    for (const TSQLTok& t : tokens) {
        if (t.Kind == stLParen)
            ++depth;
        else if (t.Kind == stRParen)
            --depth;
        else if (depth == 0 && t.Kind == stSymbol
                 && TokString(text, t).compare(QLatin1String(word), Qt::CaseInsensitive) == 0)
            return t.Start;
    }
    return -1;
}

// The place of an empty item in the top-level select list (a comma after SELECT, DISTINCT,
// ALL or another comma, or just before FROM), or -1.
qsizetype EmptySelectItem(const QString& text, const std::vector<TSQLTok>& tokens)
{
    int depth = 0;
    bool inList = false;
    const TSQLTok* before = nullptr; // the last significant top-level token of the list
    for (const TSQLTok& t : tokens) {
        if (t.IsBlank())
            continue;
        if (t.Kind == stLParen)
            ++depth;
        else if (t.Kind == stRParen)
            --depth;
        if (depth != 0) {
            before = &t;
            continue;
        }
        const QString word = t.Kind == stSymbol ? TokString(text, t).toUpper() : QString();
        if (!inList) {
            inList = word == u"SELECT";
            before = nullptr;
            continue;
        }
        if (word == u"FROM")
            return before && before->Kind == stComma ? before->Start : -1;
        const bool opens = !before
                           || (before->Kind == stSymbol
                               && (TokString(text, *before).toUpper() == u"DISTINCT"
                                   || TokString(text, *before).toUpper() == u"ALL"));
        if (t.Kind == stComma && (opens || before->Kind == stComma))
            return t.Start;
        before = &t;
    }
    return -1;
}

// Parses the whole text as one SELECT statement; the parser owns the result.
TgaSelectSQLStatement* ParseSelect(TQueryParser& parser, const QString& text, const std::vector<TSQLTok>& tokens,
                                   bool unionAllowed)
{
    qsizetype at = 0;
    try {
        parser.SetText(text);
        if (text.isEmpty())
            parser.Reset();
        while (parser.TokenType() != stEnd) {
            at = parser.NextStart();
            parser.NextToken();
        }
    } catch (const sqlparser::Exception& e) {
        // At the end of the text the statement was cut short, whatever state the parser was
        // left in; elsewhere its first line says what went wrong (the rest is its own state).
        qsizetype end = 0;
        for (const TSQLTok& t : tokens)
            if (!t.IsBlank())
                end = t.End;
        if (at >= end && !tokens.empty())
            FailAt(text, text.size(), QStringLiteral("zapytanie urywa się przed końcem"));
        FailAt(text, at, e.Message().section(u'\n', 0, 0));
    }
    // One statement, its brackets paired: after a closing ";" only blanks and comments may follow.
    int depth = 0;
    bool ended = false;
    for (const TSQLTok& t : tokens) {
        if (t.Kind == stLParen)
            ++depth;
        else if (t.Kind == stRParen && --depth < 0)
            FailAt(text, t.Start, QStringLiteral("nawias zamykający bez otwierającego"));
        if (ended && !t.IsBlank())
            FailAt(text, t.Start, QStringLiteral("tekst po końcu zapytania"));
        ended = ended || (depth == 0 && t.Kind == stOther && TokString(text, t) == u';');
    }
    // The parser lets a bracket that is never closed pass when a clause word follows it.
    if (depth > 0)
        FailAt(text, text.size(), QStringLiteral("zapytanie urywa się przed końcem"));
    auto* stm = dynamic_cast<TgaSelectSQLStatement*>(parser.CurrentStatement());
    if (!stm)
        FailAt(text, FirstWordAt(text, tokens), QStringLiteral("kreator zapytań czyta tylko zapytania SELECT"));
    if (stm->StatusCode() != 0 || stm->StatementState() != sssStatementComplete)
        FailAt(text, text.size(), QStringLiteral("zapytanie jest niepełne"));
    if (!unionAllowed && stm->NextUnionPart())
        FailAt(text, std::max<qsizetype>(0, TopLevelWord(text, tokens, "UNION")),
               QStringLiteral("kreator zapytań nie łączy zapytań przez UNION"));
    return stm;
}

template <class T, class F>
void ForEachItem(TgaListOfSQLTokenLists* list, F&& f)
{
    if (!list)
        return;
    for (TdllNode* n = list->Head()->dllnNext; n && n != list->Tail(); n = n->dllnNext)
        if (auto* item = dynamic_cast<T*>(n->dllnData))
            f(item);
}

bool IsStatementWord(const QString& word);

// A leading WITH clause: what it covers of the text and what it defines.
struct TWithClause {
    qsizetype End = 0; // where the main SELECT begins; 0 without a WITH clause
    QString Text;      // from WITH to the bracket that closes the last definition, as written
    QStringList Names; // the names it defines
    std::vector<std::pair<qsizetype, qsizetype>> Bodies; // each definition's query, inside its brackets
};

// Reads "WITH [RECURSIVE] name [(columns)] AS (query) [, ...]" before the main SELECT.
TWithClause ReadWith(const QString& text, const std::vector<TSQLTok>& tokens)
{
    TWithClause with;
    std::vector<std::size_t> sig;
    for (std::size_t i = 0; i < tokens.size(); ++i)
        if (!tokens[i].IsBlank())
            sig.push_back(i);
    const auto tok = [&](std::size_t k) -> const TSQLTok* { return k < sig.size() ? &tokens[sig[k]] : nullptr; };
    const auto isWord = [&](std::size_t k, const char* word) {
        const TSQLTok* t = tok(k);
        return t && t->Kind == stSymbol && TokString(text, *t).compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
    };
    const auto at = [&](std::size_t k) { return tok(k) ? tok(k)->Start : text.size(); };
    if (!isWord(0, "WITH"))
        return with;
    std::size_t k = 1;
    if (isWord(k, "RECURSIVE"))
        ++k;
    // The bracket closing the one opened at token k.
    const auto closing = [&](std::size_t open) {
        int depth = 0;
        for (std::size_t j = open; j < sig.size(); ++j) {
            if (tok(j)->Kind == stLParen)
                ++depth;
            else if (tok(j)->Kind == stRParen && --depth == 0)
                return j;
        }
        FailAt(text, text.size(), QStringLiteral("zapytanie urywa się przed końcem"));
    };
    for (;;) {
        const TSQLTok* name = tok(k);
        if (!name || (name->Kind != stSymbol && name->Kind != stQuotedSymbol)
            || IsStatementWord(TokString(text, *name)))
            FailAt(text, at(k), QStringLiteral("klauzula WITH: brak nazwy zapytania"));
        with.Names << TokString(text, *name);
        ++k;
        if (tok(k) && tok(k)->Kind == stLParen)
            k = closing(k) + 1; // the column names
        if (!isWord(k, "AS"))
            FailAt(text, at(k), QStringLiteral("klauzula WITH: brak słowa AS"));
        ++k;
        if (!tok(k) || tok(k)->Kind != stLParen)
            FailAt(text, at(k), QStringLiteral("klauzula WITH: zapytanie musi stać w nawiasach"));
        const std::size_t close = closing(k);
        with.Bodies.push_back({tok(k)->End, tok(close)->Start});
        with.Text = text.left(tok(close)->End).trimmed();
        k = close + 1;
        if (tok(k) && tok(k)->Kind == stComma) {
            ++k;
            continue;
        }
        break;
    }
    if (!isWord(k, "SELECT"))
        FailAt(text, at(k), QStringLiteral("po klauzuli WITH musi stać zapytanie SELECT"));
    with.End = tok(k)->Start;
    return with;
}

// The text with everything outside [from, to) blanked, lines kept: places in it stay those of the
// whole text.
QString Blanked(const QString& text, qsizetype from, qsizetype to)
{
    QString out = text;
    for (qsizetype i = 0; i < out.size(); ++i)
        if ((i < from || i >= to) && out.at(i) != u'\n')
            out[i] = u' ';
    return out;
}

// A WITH clause alone, as a statement to read it in.
QString WithProbe(const QString& with)
{
    return with + QStringLiteral("\nSELECT * FROM t");
}

// Each definition of a WITH clause reads as a query (UNION allowed); calls f with its statement.
template <class F>
void ForEachWithBody(const QString& text, const TWithClause& with, F&& f)
{
    for (const auto& [from, to] : with.Bodies) {
        const QString body = Blanked(text, from, to);
        const std::vector<TSQLTok> tokens = ScanSQL(body);
        TQueryParser parser;
        TgaSelectSQLStatement* stm = ParseSelect(parser, body, tokens, true);
        bool tables = false;
        ForEachItem<TgaSQLTable>(stm->StatementTables(), [&](TgaSQLTable*) { tables = true; });
        if (const qsizetype at = TopLevelWord(body, tokens, "FROM"); at >= 0 && !tables)
            FailAt(text, at, QStringLiteral("klauzula FROM nie wymienia żadnej tabeli"));
        f(stm);
    }
}

// The significant tokens of a text.
struct TWords {
    QString text;
    std::vector<TSQLTok> all;
    std::vector<std::size_t> at; // indexes of the significant ones

    explicit TWords(const QString& t) : text(t), all(ScanSQL(t))
    {
        for (std::size_t i = 0; i < all.size(); ++i)
            if (!all[i].IsBlank())
                at.push_back(i);
    }
    std::size_t size() const { return at.size(); }
    const TSQLTok& operator[](std::size_t i) const { return all[at[i]]; }
    QString str(std::size_t i) const { return TokString(text, (*this)[i]); }
    bool is(std::size_t i, const char* word) const
    {
        return i < size() && (*this)[i].Kind == stSymbol
               && str(i).compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
    }
    bool isName(std::size_t i) const
    {
        return i < size() && ((*this)[i].Kind == stSymbol || (*this)[i].Kind == stQuotedSymbol);
    }
    bool isStar(std::size_t i) const { return i < size() && (*this)[i].Kind == stOther && str(i) == u'*'; }
    // The text from word first to word last.
    QString span(std::size_t first, std::size_t last) const { return TokenText(text, all, at[first], at[last]); }
};

// "name", "t.name", "s.t.name", "t.*" or "*" over words [from, to): the table part and the field.
bool ReadFieldRef(const TWords& w, std::size_t from, std::size_t to, QString& table, QString& field)
{
    if (to == from + 1 && w.isStar(from)) {
        table.clear();
        field = QStringLiteral("*");
        return true;
    }
    QStringList parts;
    for (std::size_t i = from; i < to; ++i) {
        const bool namePlace = (i - from) % 2 == 0;
        if (namePlace) {
            const bool last = i + 1 == to;
            if (!(w.isName(i) || (last && i > from && w.isStar(i))))
                return false;
            parts << w.str(i);
        } else if (w[i].Kind != stPeriod) {
            return false;
        }
    }
    if (parts.isEmpty() || (to - from) % 2 == 0)
        return false;
    field = parts.takeLast();
    table = parts.join(u'.');
    return true;
}

TAggregate AggregateOf(const QString& name)
{
    static const QHash<QString, TAggregate> names{{QStringLiteral("COUNT"), agCount},
                                                  {QStringLiteral("SUM"), agSum},
                                                  {QStringLiteral("AVG"), agAvg},
                                                  {QStringLiteral("MIN"), agMin},
                                                  {QStringLiteral("MAX"), agMax}};
    return names.value(name.toUpper(), agNone);
}

// Words that end an expression rather than name its alias.
bool IsExpressionWord(const TWords& w, std::size_t i)
{
    static const char* const words[] = {"END", "NULL", "TRUE", "FALSE", "UNKNOWN"};
    for (const char* word : words)
        if (w.is(i, word))
            return true;
    return false;
}

// Words after which a value still goes on.
bool IsOperatorWord(const TWords& w, std::size_t i)
{
    static const char* const words[] = {"AND",  "OR",   "NOT", "IS",       "LIKE", "IN",     "BETWEEN", "CASE",  "WHEN",
                                        "THEN", "ELSE", "AS",  "DISTINCT", "ALL",  "ESCAPE", "COLLATE", "SELECT"};
    for (const char* word : words)
        if (w.is(i, word))
            return true;
    return false;
}

// A name as SQL text: names joined by periods (one name only when not qualified), no blanks.
bool IsWrittenName(const QString& text, bool qualified)
{
    const std::vector<TSQLTok> tokens = ScanSQL(text);
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        const sqlparser::TSQLToken k = tokens[i].Kind;
        const bool ok = i % 2 == 0 ? (k == stSymbol || k == stQuotedSymbol) : (qualified && k == stPeriod);
        if (!ok)
            return false;
    }
    return tokens.size() % 2 == 1;
}

// Words that shape a SELECT statement; plain, they never name a table.
bool IsStatementWord(const QString& word)
{
    static const QSet<QString> words = [] {
        QSet<QString> s;
        for (const char* w : {"SELECT", "FROM", "WHERE", "GROUP", "ORDER",   "HAVING", "JOIN",    "INNER",    "LEFT",
                              "RIGHT",  "FULL", "OUTER", "CROSS", "NATURAL", "ON",     "UNION",   "AS",       "BY",
                              "AND",    "OR",   "NOT",   "IN",    "IS",      "LIKE",   "BETWEEN", "DISTINCT", "ALL",
                              "EXISTS", "NULL", "CASE",  "WHEN",  "THEN",    "ELSE",   "END",     "ASC",      "DESC"})
            s.insert(QString::fromLatin1(w));
        return s;
    }();
    return words.contains(word.toUpper());
}

// One item of the select list: its value and its alias ("value AS alias" or "value alias").
void SplitAlias(const QString& item, QString& value, QString& alias)
{
    const TWords w(item);
    const std::size_t n = w.size();
    value = item;
    alias.clear();
    if (n >= 3 && w.is(n - 2, "AS") && w.isName(n - 1)) {
        value = w.span(0, n - 3);
        alias = w.str(n - 1);
        return;
    }
    if (n < 2 || !w.isName(n - 1) || IsExpressionWord(w, n - 1))
        return;
    const TSQLToken before = w[n - 2].Kind;
    const bool valueEnds = (before == stSymbol && !IsOperatorWord(w, n - 2)) || before == stQuotedSymbol
                           || before == stNumber || before == stString || before == stRParen || before == stParameter;
    if (valueEnds) {
        value = w.span(0, n - 2);
        alias = w.str(n - 1);
    }
}

TSQLField ReadField(const QString& item)
{
    TSQLField f;
    QString value;
    SplitAlias(item, value, f.Alias);
    const QString alias = f.Alias;
    const TWords w(value);
    const std::size_t n = w.size();
    if (ReadFieldRef(w, 0, n, f.Table, f.Field))
        return f;
    if (n >= 4 && w[0].Kind == stSymbol && w[1].Kind == stLParen && w[n - 1].Kind == stRParen) {
        const TAggregate a = AggregateOf(w.str(0));
        if (a != agNone && ReadFieldRef(w, 2, n - 1, f.Table, f.Field) && (f.Field != u'*' || a == agCount)) {
            f.Aggregate = a;
            return f;
        }
    }
    f = TSQLField();
    f.Alias = alias;
    f.Expression = value;
    return f;
}

// Conditions cut at the top-level AND and OR (not the AND of BETWEEN, nor inside CASE).
// gap, when given, tells whether AND or OR stood with no condition before or after it.
QList<TSQLCondition> ReadConditions(const QString& text, bool* gap = nullptr)
{
    QList<TSQLCondition> out;
    const TWords w(text);
    int depth = 0, caseDepth = 0;
    bool between = false;
    std::size_t from = 0;
    QString connector;
    for (std::size_t i = 0; i <= w.size(); ++i) {
        bool cut = i == w.size();
        if (!cut) {
            const TSQLToken k = w[i].Kind;
            if (k == stLParen)
                ++depth;
            else if (k == stRParen)
                --depth;
            if (depth != 0 || k != stSymbol)
                continue;
            if (w.is(i, "CASE"))
                ++caseDepth;
            else if (w.is(i, "END") && caseDepth > 0)
                --caseDepth;
            else if (caseDepth == 0 && w.is(i, "BETWEEN"))
                between = true;
            else if (caseDepth == 0 && w.is(i, "AND") && between)
                between = false;
            else if (caseDepth == 0 && (w.is(i, "AND") || w.is(i, "OR")))
                cut = true;
        }
        if (!cut)
            continue;
        if (i > from)
            out.append({connector, w.span(from, i - 1)});
        else if (gap && w.size() > 0)
            *gap = true;
        if (i < w.size())
            connector = w.str(i).toUpper();
        from = i + 1;
    }
    return out;
}

// "a.x = b.y AND ..." as links; false when the condition is anything else.
bool ReadLinks(const QString& text, QList<TSQLJoinLink>& links)
{
    for (const TSQLCondition& c : ReadConditions(text)) {
        if (!c.Connector.isEmpty() && c.Connector != QLatin1String("AND"))
            return false;
        const TWords w(c.Expression);
        std::size_t eq = 0;
        while (eq < w.size() && w[eq].Kind != stEQ)
            ++eq;
        TSQLJoinLink l;
        if (eq == w.size() || !ReadFieldRef(w, 0, eq, l.LeftTable, l.LeftField)
            || !ReadFieldRef(w, eq + 1, w.size(), l.RightTable, l.RightField) || l.LeftTable.isEmpty()
            || l.RightTable.isEmpty() || l.LeftField == u'*' || l.RightField == u'*')
            return false;
        links.append(l);
    }
    return !links.isEmpty();
}

QList<TSQLOrder> ReadOrder(const QString& text)
{
    QList<TSQLOrder> out;
    for (const QString& item : SplitAtCommas(text)) {
        const TWords w(item);
        std::size_t end = w.size();
        TSQLOrder o;
        if (end >= 2 && w.is(end - 2, "NULLS") && (w.is(end - 1, "FIRST") || w.is(end - 1, "LAST"))) {
            o.Nulls = w.is(end - 1, "FIRST") ? noFirst : noLast;
            end -= 2;
        }
        if (end >= 1 && (w.is(end - 1, "ASC") || w.is(end - 1, "DESC"))) {
            o.Descending = w.is(end - 1, "DESC");
            --end;
        }
        o.Expression = end > 0 ? w.span(0, end - 1) : QString();
        out.append(o);
    }
    return out;
}

// A token held by a bookmark as written, quotes included.
QString Written(TgaSQLTokenListBookmark* b)
{
    return b && b->IsValid() && b->CursorNode() && b->TokenObj() ? b->TokenObj()->TokenAsString() : QString();
}

QString TableName(TgaSQLTable* t)
{
    TgaSQLTableReference* named = t->NamedTable();
    return named ? named->TablePrefix() + Written(named->TableNameToken()) : QString();
}

TSQLTable ReadTable(TgaSQLTable* t)
{
    TSQLTable r;
    if (t->NamedTable())
        r.Name = TableName(t);
    else if (t->DataReference())
        r.Source = TrimSQL(t->DataReference()->AsString());
    r.Alias = Written(t->TableAliasToken());
    return r;
}

QString ClauseText(TgaSQLTokenList* clause)
{
    return clause ? TrimSQL(clause->AsString()) : QString();
}

QString ClauseText(TgaListOfSQLTokenLists* clause)
{
    return clause ? TrimSQL(clause->AsString()) : QString();
}

} // namespace

TatMetaSQL TatMetaSQL::FromSQL(const QString& text)
{
    // Control characters (NUL among them) belong to no SQL; the parser would pass over some of them.
    for (qsizetype i = 0; i < text.size(); ++i)
        if (text.at(i).unicode() < 0x20 && !QStringView(u"\t\n\r\f").contains(text.at(i)))
            FailAt(text, i, QStringLiteral("niedozwolony znak w tekście zapytania"));
    const std::vector<TSQLTok> all = ScanSQL(text);
    // A WITH clause stays as written; the builder works on the SELECT after it.
    const TWithClause with = ReadWith(text, all);
    ForEachWithBody(text, with, [](TgaSelectSQLStatement*) {});
    // Places in the blanked text are those of the whole: the checks below read both alike.
    const QString main = with.End ? Blanked(text, with.End, text.size()) : text;
    const std::vector<TSQLTok> tokens = with.End ? ScanSQL(main) : all;
    TQueryParser parser;
    TgaSelectSQLStatement* stm = ParseSelect(parser, main, tokens, false);
    TatMetaSQL m;
    m.With = with.Text;
    m.Distinct = stm->SelectType() == sstSelectDistinct;
    ForEachItem<TgaSQLTable>(stm->StatementTables(), [&](TgaSQLTable* t) { m.Tables.append(ReadTable(t)); });
    if (m.Tables.isEmpty())
        FailAt(text, std::max<qsizetype>(0, TopLevelWord(text, tokens, "FROM")),
               QStringLiteral("klauzula FROM nie wymienia żadnej tabeli"));
    ForEachItem<TgaJoinClause>(stm->JoinCaluses(), [&](TgaJoinClause* j) {
        TSQLJoin join;
        switch (j->JoinType()) {
        case jtInnerJoin: join.Kind = jkInner; break;
        case jtLeftOuterJoin: join.Kind = jkLeftOuter; break;
        case jtRightOuterJoin: join.Kind = jkRightOuter; break;
        case jtFullOuterJoin: join.Kind = jkFullOuter; break;
        default:
            FailAt(text, std::max<qsizetype>(0, TopLevelWord(text, tokens, "JOIN")),
                   QStringLiteral("nieznany rodzaj złączenia"));
        }
        if (!j->JoinTable())
            FailAt(text, text.size(), QStringLiteral("złączenie bez tabeli"));
        const TSQLTable table = ReadTable(j->JoinTable());
        m.Tables.append(table);
        join.Table = table.RefName();
        const QString on = j->JoinOnPredicate() ? ClauseText(j->JoinOnPredicate()) : QString();
        if (!ReadLinks(on, join.Links)) {
            join.Links.clear();
            join.Condition = on;
        }
        m.Joins.append(join);
    });
    // Each table goes by a well-formed name of its own.
    const auto failAtFrom = [&](const QString& reason) {
        FailAt(text, std::max<qsizetype>(0, TopLevelWord(text, tokens, "FROM")), reason);
    };
    QSet<QString> refs;
    for (const TSQLTable& t : m.Tables) {
        if ((!t.Name.isEmpty() && !IsWrittenName(t.Name, true))
            || (!t.Alias.isEmpty() && !IsWrittenName(t.Alias, false)))
            failAtFrom(QStringLiteral("błędna nazwa tabeli %1").arg(t.Name + u' ' + t.Alias));
        for (const QString& part : NameParts(t.Name) + QStringList{t.Alias})
            if (IsStatementWord(part))
                failAtFrom(QStringLiteral("słowo %1 nie może być nazwą tabeli").arg(part.toUpper()));
        if (refs.contains(NameKey(t.RefName())))
            failAtFrom(QStringLiteral("tabela %1 stoi w zapytaniu dwa razy pod tą samą nazwą").arg(t.RefName()));
        refs.insert(NameKey(t.RefName()));
    }
    // The select list is cut at its commas here: the parser takes the words of CASE for aliases.
    const QStringList items = SplitAtCommas(ClauseText(stm->StatementFields()));
    // The parser passes over empty items; written back, what stood between them reads otherwise.
    if (const qsizetype empty = EmptySelectItem(text, tokens); empty >= 0)
        FailAt(text, empty, QStringLiteral("pusta pozycja listy pól"));
    if (items != QStringList{QStringLiteral("*")})
        for (const QString& item : items)
            m.Fields.append(ReadField(item));
    const QString where = ClauseText(stm->WhereClause());
    const QString groupBy = ClauseText(stm->GroupByClause());
    const QString having = ClauseText(stm->HavingClause());
    const QString orderBy = ClauseText(stm->OrderByClause());
    // A clause word with nothing after it would be lost on the way back.
    const std::pair<const char*, const QString*> clauses[] = {
        {"WHERE", &where}, {"GROUP", &groupBy}, {"HAVING", &having}, {"ORDER", &orderBy}};
    for (const auto& [word, clause] : clauses) {
        const qsizetype at = TopLevelWord(text, tokens, word);
        if (at < 0 || !clause->isEmpty())
            continue;
        if (TrimSQL(text.mid(at)).size() <= int(qstrlen(word)) + 3)
            FailAt(text, text.size(), QStringLiteral("zapytanie urywa się przed końcem"));
        FailAt(text, at, QStringLiteral("klauzula %1 jest pusta").arg(QLatin1String(word)));
    }
    // A condition missing beside AND or OR would be written without its connector.
    bool gap = false;
    m.Where = ReadConditions(where, &gap);
    if (gap)
        FailAt(text, std::max<qsizetype>(0, TopLevelWord(text, tokens, "WHERE")),
               QStringLiteral("klauzula WHERE ma AND lub OR bez warunku"));
    m.GroupBy = SplitAtCommas(groupBy);
    m.Having = ReadConditions(having, &gap);
    if (gap)
        FailAt(text, std::max<qsizetype>(0, TopLevelWord(text, tokens, "HAVING")),
               QStringLiteral("klauzula HAVING ma AND lub OR bez warunku"));
    m.OrderBy = ReadOrder(orderBy);
    // "ORDER BY DESC" has a direction and nothing to order by: written back, it would be lost.
    for (const TSQLOrder& o : m.OrderBy)
        if (o.Expression.isEmpty())
            FailAt(text, std::max<qsizetype>(0, TopLevelWord(text, tokens, "ORDER")),
                   QStringLiteral("pozycja klauzuli ORDER nie ma wyrażenia"));
    // Joins in the order they are written, so that what is read from the written SQL is the same
    // model; parameters as the written SQL names them (text the reader skipped names none).
    const QList<qsizetype> order = m.WrittenOrder();
    QList<TSQLJoin> joins;
    for (const qsizetype j : order)
        joins << m.Joins[j];
    for (qsizetype j = 0; j < m.Joins.size(); ++j)
        if (!order.contains(j))
            joins << m.Joins[j];
    m.Joins = joins;
    // Tables as the written SQL brings them: the FROM list, then each join's table.
    QSet<QString> joined;
    for (qsizetype j = 0; j < order.size(); ++j)
        joined.insert(NameKey(m.Joins[j].Table));
    QList<TSQLTable> tables;
    std::vector<bool> taken(std::size_t(m.Tables.size()), false);
    const auto take = [&](qsizetype i) {
        if (i >= 0 && !taken[std::size_t(i)]) {
            taken[std::size_t(i)] = true;
            tables << m.Tables[i];
        }
    };
    for (qsizetype i = 0; i < m.Tables.size(); ++i)
        if (!joined.contains(NameKey(m.Tables[i].RefName())))
            take(i);
    const QHash<QString, qsizetype> tableAt = m.TableIndex();
    for (qsizetype j = 0; j < order.size(); ++j)
        take(tableAt.value(NameKey(m.Joins[j].Table), -1));
    for (qsizetype i = 0; i < m.Tables.size(); ++i)
        take(i);
    m.Tables = tables;
    for (const QString& name : ParamNames(m.SQL()))
        m.Params.append({name, name, QString()});
    for (qsizetype i = 0; i < m.Tables.size(); ++i)
        m.Tables[i].Position = QPoint(20 + int(i % 4) * 280, 20 + int(i / 4) * 240);
    return m;
}

QStringList WrittenTablesOfSQL(const QString& text)
{
    const std::vector<TSQLTok> all = ScanSQL(text);
    const TWithClause with = ReadWith(text, all);
    QSet<QString> defined;
    for (const QString& name : with.Names)
        defined.insert(NameKey(name));
    QStringList names;
    QSet<QString> seen;
    // The queries of a WITH clause first; the names it defines are no tables of the database.
    const auto collect = [&](TgaSelectSQLStatement* stm) {
        ForEachItem<TgaSQLTable>(stm->AllTables(), [&](TgaSQLTable* t) {
            if (!t->NamedTable())
                return;
            const QString name = TableName(t);
            if (seen.contains(NameKey(name)) || defined.contains(NameKey(name)))
                return;
            seen.insert(NameKey(name));
            names << name;
        });
    };
    ForEachWithBody(text, with, collect);
    const QString main = with.End ? Blanked(text, with.End, text.size()) : text;
    TQueryParser parser;
    collect(ParseSelect(parser, main, with.End ? ScanSQL(main) : all, true));
    return names;
}

bool IsWithClause(const QString& text)
{
    try {
        const QString probe = WithProbe(text);
        const TWithClause with = ReadWith(probe, ScanSQL(probe));
        ForEachWithBody(probe, with, [](TgaSelectSQLStatement*) {});
        return with.End > 0 && with.Text == text.trimmed();
    } catch (const EQuerySyntaxError&) {
        return false;
    }
}

QStringList TablesOfSQL(const QString& text)
{
    QStringList names = WrittenTablesOfSQL(text);
    for (QString& name : names)
        name = PlainName(name);
    return names;
}

QStringList TatMetaSQL::WithNames() const
{
    if (With.isEmpty())
        return {};
    const QString probe = WithProbe(With);
    try {
        return ReadWith(probe, ScanSQL(probe)).Names;
    } catch (const EQuerySyntaxError&) {
        return {};
    }
}

QStringList TatMetaSQL::TablesRead() const
{
    return IsEmpty() ? QStringList() : TablesOfSQL(SQL());
}

} // namespace query
