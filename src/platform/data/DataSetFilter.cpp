/*
 * Parses a filter text by recursive descent into a tree of Node and evaluates that tree for each
 * row. Expression reads OR chains of Terms, Term reads AND chains of Factors (so AND binds
 * tighter), and a Factor is either a parenthesised Expression or one comparison. Field names are
 * resolved to row indexes once, while parsing, so Matches only indexes into the row. Depth is
 * capped during parsing, by tree depth in Join and by parenthesis nesting in Factor, because
 * evaluating and freeing the tree recurse once per level.
 */
#include "platform/data/DataSetFilter.h"
#include "platform/data/DataSet.h"
#include "platform/QuotedText.h"
#include <QDateTime>
#include <algorithm>

struct TDataSetFilter::Node {
    enum Kind { And, Or, Compare };
    enum Op { Eq, Ne, Lt, Gt, Le, Ge, Like };
    Kind kind = Compare;
    std::unique_ptr<Node> left, right;
    // The index of the compared value in the row, in the data set's field order.
    int field = -1;
    Op op = Eq;
    QVariant value;  // null QVariant for NULL
    QString pattern; // LIKE, case-folded, with every run of wildcards as one '*'
    // A Compare node has depth 1, and each join adds one level above its deeper side.
    int depth = 1;   // levels of the tree below and including this node
};

namespace {

using Node = TDataSetFilter::Node;

// Deepest filter tree: matching and freeing a tree recurse once per level.
constexpr int kMaxDepth = 400;

EDatabaseError FilterError(const QString& text)
{
    return EDatabaseError(QStringLiteral("Błędny filtr: %1").arg(platform::QuotedText(text)));
}

class Parser {
public:
    Parser(const QString& text, const QStringList& fields) : FText(text), FFields(fields) {}

    // Text left after a complete expression is an error, so "A = 1 B" fails rather than ignoring
    // the B.
    std::unique_ptr<Node> Parse()
    {
        auto root = Expression();
        SkipSpace();
        if (FPos < FText.size())
            throw FilterError(FText);
        return root;
    }

private:
    void SkipSpace()
    {
        while (FPos < FText.size() && FText.at(FPos).isSpace())
            ++FPos;
    }

    // Matches a whole word ignoring case, so "ORDER" is not read as OR: the letter after the word
    // rejects it. Whitespace before the word is consumed even when the word does not match.
    bool Keyword(const char* word)
    {
        SkipSpace();
        const QString w = QString::fromLatin1(word);
        if (FText.mid(FPos, w.size()).compare(w, Qt::CaseInsensitive) != 0)
            return false;
        const qsizetype end = FPos + w.size();
        if (end < FText.size() && (FText.at(end).isLetterOrNumber() || FText.at(end) == u'_'))
            return false;
        FPos = end;
        return true;
    }

    std::unique_ptr<Node> Expression()
    {
        auto left = Term();
        // Chains associate to the left: "a=1 OR b=2 OR c=3" becomes Or(Or(a,b),c), so a flat chain
        // deepens the tree by one level per join.
        while (Keyword("OR"))
            left = Join(Node::Or, std::move(left), Term());
        return left;
    }

    std::unique_ptr<Node> Term()
    {
        auto left = Factor();
        while (Keyword("AND"))
            left = Join(Node::And, std::move(left), Factor());
        return left;
    }

    [[noreturn]] void TooDeep() const
    {
        throw EDatabaseError(QStringLiteral("Błędny filtr: zagnieżdżenie głębsze niż %1 poziomów (pozycja %2)")
                                 .arg(kMaxDepth)
                                 .arg(FPos + 1));
    }

    std::unique_ptr<Node> Join(Node::Kind kind, std::unique_ptr<Node> left, std::unique_ptr<Node> right) const
    {
        auto n = std::make_unique<Node>();
        n->kind = kind;
        // Worked example of the cap: after k joins a flat chain has depth k+1. So 400 conditions
        // reach depth 400 and pass, and a 401st condition makes depth 401, which throws.
        n->depth = std::max(left->depth, right->depth) + 1;
        n->left = std::move(left);
        n->right = std::move(right);
        if (n->depth > kMaxDepth)
            TooDeep();
        return n;
    }

    std::unique_ptr<Node> Factor()
    {
        SkipSpace();
        if (FPos < FText.size() && FText.at(FPos) == u'(') {
            // FLevels counts open parentheses apart from tree depth. "((a=1))" adds no nodes, yet
            // each parenthesis recurses through Expression, Term and Factor while parsing.
            if (++FLevels > kMaxDepth)
                TooDeep();
            ++FPos;
            auto inner = Expression();
            --FLevels;
            SkipSpace();
            if (FPos >= FText.size() || FText.at(FPos) != u')')
                throw FilterError(FText);
            ++FPos;
            return inner;
        }
        auto n = std::make_unique<Node>();
        const QString name = FieldName();
        n->field = -1;
        // The loop has no break, so when several field names match ignoring case the last one is
        // used.
        for (int i = 0; i < FFields.size(); ++i)
            if (FFields.at(i).compare(name, Qt::CaseInsensitive) == 0)
                n->field = i;
        if (n->field < 0)
            throw EDatabaseError(QStringLiteral("Nie znaleziono pola '%1'").arg(platform::QuotedText(name)));
        n->op = Operator();
        n->value = Value();
        // The LIKE pattern is case-folded and each run of * or % becomes a single '*'. For
        // example, 'A%%b*' gives "a*b*". A numeric literal becomes a pattern through its string
        // form.
        if (n->op == Node::Like) {
            for (const QChar c : n->value.toString().toCaseFolded()) {
                const bool wildcard = c == u'*' || c == u'%';
                if (!wildcard)
                    n->pattern += c;
                else if (!n->pattern.endsWith(u'*'))
                    n->pattern += u'*';
            }
        }
        return n;
    }

    QString FieldName()
    {
        SkipSpace();
        // A bracketed name may hold spaces or symbols and ends at the first ']', with no way to
        // escape one.
        if (FPos < FText.size() && FText.at(FPos) == u'[') {
            const qsizetype end = FText.indexOf(u']', FPos);
            if (end < 0)
                throw FilterError(FText);
            const QString name = FText.mid(FPos + 1, end - FPos - 1);
            FPos = end + 1;
            return name;
        }
        const qsizetype start = FPos;
        while (FPos < FText.size() && (FText.at(FPos).isLetterOrNumber() || FText.at(FPos) == u'_'))
            ++FPos;
        if (start == FPos)
            throw FilterError(FText);
        return FText.mid(start, FPos - start);
    }

    Node::Op Operator()
    {
        SkipSpace();
        // Two-character operators are tried first, so "<=" is not read as "<" followed by a value
        // starting with "=".
        static const std::pair<const char*, Node::Op> ops[] = {{"<>", Node::Ne}, {"<=", Node::Le}, {">=", Node::Ge},
                                                               {"=", Node::Eq},  {"<", Node::Lt},  {">", Node::Gt}};
        for (const auto& [text, op] : ops) {
            const QString t = QString::fromLatin1(text);
            if (FText.mid(FPos, t.size()) == t) {
                FPos += t.size();
                return op;
            }
        }
        if (Keyword("LIKE"))
            return Node::Like;
        throw FilterError(FText);
    }

    QVariant Value()
    {
        SkipSpace();
        if (FPos >= FText.size())
            throw FilterError(FText);
        const QChar c = FText.at(FPos);
        // The value may be quoted with ' or ", and the quote doubled inside stands for itself:
        // 'O''Brien' reads as O'Brien.
        if (c == u'\'' || c == u'"') {
            QString value;
            ++FPos;
            for (;;) {
                if (FPos >= FText.size())
                    throw FilterError(FText);
                const QChar d = FText.at(FPos++);
                if (d == c) {
                    if (FPos < FText.size() && FText.at(FPos) == c) {
                        value += c;
                        ++FPos;
                        continue;
                    }
                    return value;
                }
                value += d;
            }
        }
        if (c == u'#') {
            const qsizetype end = FText.indexOf(u'#', FPos + 1);
            if (end < 0)
                throw FilterError(FText);
            const QString text = FText.mid(FPos + 1, end - FPos - 1).trimmed();
            FPos = end + 1;
            // The formats are tried in this order and the first one that parses wins. Text that
            // none of them parses is an error.
            for (const char* format : {"yyyy-MM-dd HH:mm:ss", "yyyy-MM-dd HH:mm", "yyyy-MM-dd", "dd.MM.yyyy HH:mm:ss",
                                       "dd.MM.yyyy", "M/d/yyyy H:mm:ss", "M/d/yyyy"}) {
                const QDateTime dt = QDateTime::fromString(text, QString::fromLatin1(format));
                if (dt.isValid())
                    return dt;
            }
            throw FilterError(FText);
        }
        // NULL is checked before numbers. It yields an invalid QVariant, which Evaluate treats as
        // the NULL literal.
        if (Keyword("NULL"))
            return QVariant();
        const qsizetype start = FPos;
        while (FPos < FText.size()
               && (FText.at(FPos).isDigit() || FText.at(FPos) == u'.' || FText.at(FPos) == u'-'
                   || FText.at(FPos) == u'+' || FText.at(FPos) == u'e' || FText.at(FPos) == u'E'))
            ++FPos;
        bool ok = false;
        const double number = FText.mid(start, FPos - start).toDouble(&ok);
        if (!ok)
            throw FilterError(FText);
        return number;
    }

    QString FText;
    QStringList FFields;
    qsizetype FPos = 0;
    int FLevels = 0;
};

// LIKE: '*' stands for any run of characters; text and pattern are case-folded. One pass
// with a single backtrack point, so at worst text length times pattern length.
bool Like(const QString& text, const QString& pattern)
{
    // starP is the last '*' seen and starT is the text position it currently starts to cover. On a
    // mismatch, the star takes one more character and matching resumes after it. Trace with
    // "abcbd" against "a*bd": the 'b' fails on 'c', the star takes "bc", then "bd" matches.
    qsizetype t = 0, p = 0, starP = -1, starT = 0;
    while (t < text.size()) {
        if (p < pattern.size() && pattern.at(p) == u'*') {
            starP = p++;
            starT = t;
        } else if (p < pattern.size() && pattern.at(p) == text.at(t)) {
            ++p;
            ++t;
        } else if (starP >= 0) {
            p = starP + 1;
            t = ++starT;
        } else {
            return false;
        }
    }
    // Trailing stars match an empty rest, so "ab" matches "ab*".
    while (p < pattern.size() && pattern.at(p) == u'*')
        ++p;
    return p == pattern.size();
}

int CompareValues(const QVariant& field, const QVariant& literal)
{
    // The literal's type decides the comparison. A number literal compares the field as a double,
    // so non-numeric text counts as 0. A quoted '5' compares as text ignoring case, so "10" sorts
    // before "5".
    if (literal.typeId() == QMetaType::Double) {
        const double a = field.toDouble(), b = literal.toDouble();
        return a < b ? -1 : a > b ? 1 : 0;
    }
    if (literal.typeId() == QMetaType::QDateTime) {
        const QDateTime a = field.toDateTime(), b = literal.toDateTime();
        return a < b ? -1 : a > b ? 1 : 0;
    }
    return QString::compare(field.toString(), literal.toString(), Qt::CaseInsensitive);
}

bool Evaluate(const Node& n, const QList<QVariant>& row)
{
    switch (n.kind) {
    // The operators short-circuit, so the right side is not evaluated once the left side decides.
    case Node::And: return Evaluate(*n.left, row) && Evaluate(*n.right, row);
    case Node::Or: return Evaluate(*n.left, row) || Evaluate(*n.right, row);
    case Node::Compare: break;
    }
    // A field index beyond the row's length reads as null.
    const QVariant v = n.field < row.size() ? row.at(n.field) : QVariant();
    const bool fieldNull = !v.isValid() || v.isNull();
    // Against NULL, only = and <> mean anything: they test for a null field, and every other
    // operator is false.
    if (!n.value.isValid()) { // NULL literal
        if (n.op == Node::Eq)
            return fieldNull;
        if (n.op == Node::Ne)
            return !fieldNull;
        return false;
    }
    // A null field fails every comparison with a value, <> included.
    if (fieldNull)
        return false;
    if (n.op == Node::Like)
        return Like(v.toString().toCaseFolded(), n.pattern);
    const int c = CompareValues(v, n.value);
    switch (n.op) {
    case Node::Eq: return c == 0;
    case Node::Ne: return c != 0;
    case Node::Lt: return c < 0;
    case Node::Gt: return c > 0;
    case Node::Le: return c <= 0;
    case Node::Ge: return c >= 0;
    case Node::Like: break;
    }
    return false;
}

} // namespace

// A parse error throws out of the constructor, so no half-built filter exists.
TDataSetFilter::TDataSetFilter(const QString& text, const QStringList& fieldNames)
    : FRoot(Parser(text, fieldNames).Parse())
{
}

TDataSetFilter::~TDataSetFilter() = default;
TDataSetFilter::TDataSetFilter(TDataSetFilter&&) noexcept = default;
TDataSetFilter& TDataSetFilter::operator=(TDataSetFilter&&) noexcept = default;

bool TDataSetFilter::Matches(const QList<QVariant>& row) const
{
    return Evaluate(*FRoot, row);
}
