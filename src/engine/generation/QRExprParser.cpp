/*
 * Turns the text of an expression into a tree of nodes in one left-to-right pass, reading one
 * token ahead. Advance lexes the next token into FTok, and the Parse methods descend from the
 * loosest binding to the tightest: OR, AND, NOT, comparison, sum, product, unary sign, primary.
 * Field names are bound to getters through the environment while parsing. Every aggregate node
 * built is also appended to the caller's vector as a raw pointer, while the tree owns the node.
 * Two depth guards bound the recursion, and every error is thrown as EQRError, with a 1-based
 * position where one applies.
 */
#include "engine/generation/QRExprParser.h"
#include "engine/generation/QRExprNodes.h"
#include "engine/generation/QRExpression.h"
#include "platform/QuotedText.h"
#include <algorithm>

namespace qrexpr {

namespace {

// Arity bounds, checked in ParseCall only after the closing parenthesis is read; the table's order
// is also the order QRExpressionFunctions returns.
struct FunctionSpec {
    const char* name;
    int minArgs;
    int maxArgs;
};
constexpr FunctionSpec kFunctions[] = {
    {"IF", 3, 3},    {"UPPER", 1, 1}, {"LOWER", 1, 1}, {"STR", 1, 1},     {"COPY", 3, 3},          {"INT", 1, 1},
    {"FRAC", 1, 1},  {"SQRT", 1, 1},  {"DATE", 0, 0},  {"TIME", 0, 0},    {"FORMATNUMERIC", 2, 2}, {"SUM", 1, 1},
    {"COUNT", 0, 1}, {"MIN", 1, 1},   {"MAX", 1, 1},   {"AVERAGE", 1, 1},
};

// pos is the index of the token's first character after skipped spaces, and messages add 1 to show
// it 1-based; an End token's pos is the length of the text.
struct Token {
    enum Kind { End, Number, String, Name, Op } kind = End;
    QString text;
    double number = 0;
    qsizetype pos = 0;
};

class Parser {
public:
    // Advance here primes FTok, so every Parse method starts with its first token already read.
    // FText is kept by reference, so the text must outlive the parser.
    Parser(const QString& text, TQRExprEnvironment& env, std::vector<AggregateNode*>& aggregates)
        : FText(text), FEnv(env), FAggregates(aggregates)
    {
        Advance();
    }

    // An empty or all-space text is refused up front. After the top rule returns, any token left
    // over fails: "1 2" stops at "2", in position 3.
    NodePtr ParseAll()
    {
        if (FTok.kind == Token::End)
            Fail(QStringLiteral("wyrażenie jest puste"));
        NodePtr node = ParseOr();
        if (FTok.kind != Token::End)
            Fail(QStringLiteral("nieoczekiwany tekst \"%1\" w pozycji %2")
                     .arg(platform::QuotedText(FTok.text))
                     .arg(FTok.pos + 1));
        return node;
    }

private:
    // Marked noreturn so callers, such as the switch in ParsePrimary, need no return or break
    // after it.
    [[noreturn]] void Fail(const QString& cause) { throw EQRError(cause); }

    // Counts a level of nesting for the recursion of the parser itself.
    class Level {
    public:
        // Guards rules that recurse but may add no node. Parentheses and a unary plus leave the
        // tree no deeper, so Deepen alone would not bound "((((...))))".
        explicit Level(Parser& parser) : FParser(parser)
        {
            // Checked before the recursion goes further, so entering level 401 throws; the
            // destructor undoes the count both on return and on a throw.
            if (++FParser.FLevels > MaxDepth)
                FParser.TooDeep();
        }
        ~Level() { --FParser.FLevels; }
        Level(const Level&) = delete;
        Level& operator=(const Level&) = delete;

    private:
        Parser& FParser;
    };

    [[noreturn]] void TooDeep()
    {
        Fail(QStringLiteral("wyrażenie jest zagnieżdżone zbyt głęboko (ponad %1 poziomów) w pozycji %2")
                 .arg(MaxDepth)
                 .arg(FTok.pos + 1));
    }

    // Gives the node its depth from its children; refuses a tree deeper than the limit.
    void Deepen(Node& node, const Node* child)
    {
        // A node's depth is one more than that of its deepest child: in 1+2*3 the constants are 1,
        // the product 2 and the sum 3. Left-associative loops such as ParseSum build chains
        // without recursing, so this is their only limit: n operands joined by "+" make depth n,
        // and 401 of them fail.
        if (child)
            node.depth = std::max(node.depth, child->depth + 1);
        if (node.depth > MaxDepth)
            TooDeep();
    }

    bool IsKeyword(const char* word) const
    {
        // Keywords are Name tokens matched case-insensitively, so "or" and "Or" work as OR.
        return FTok.kind == Token::Name && FTok.text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
    }
    bool IsOp(const char* op) const { return FTok.kind == Token::Op && FTok.text == QLatin1String(op); }

    void Expect(const char* op)
    {
        if (!IsOp(op)) {
            // At the end of the text the message names no position.
            if (FTok.kind == Token::End)
                Fail(QStringLiteral("oczekiwano \"%1\" na końcu wyrażenia").arg(QLatin1String(op)));
            Fail(QStringLiteral("oczekiwano \"%1\" w pozycji %2").arg(QLatin1String(op)).arg(FTok.pos + 1));
        }
        Advance();
    }

    void Advance()
    {
        const QString& s = FText;
        qsizetype i = FPos;
        while (i < s.size() && s.at(i).isSpace())
            ++i;
        FTok = Token();
        FTok.pos = i;
        if (i >= s.size()) {
            FPos = i;
            return;
        }
        const QChar c = s.at(i);
        if (c.isDigit()) {
            qsizetype j = i;
            while (j < s.size() && (s.at(j).isDigit() || s.at(j) == QLatin1Char('.')))
                ++j;
            FTok.kind = Token::Number;
            FTok.text = s.mid(i, j - i);
            bool ok = false;
            FTok.number = FTok.text.toDouble(&ok);
            if (!ok)
                Fail(QStringLiteral("zła liczba \"%1\" w pozycji %2").arg(platform::QuotedText(FTok.text)).arg(i + 1));
            FPos = j;
            return;
        }
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            QString value;
            qsizetype j = i + 1;
            for (;;) {
                if (j >= s.size())
                    Fail(QStringLiteral("niezamknięty tekst od pozycji %1").arg(i + 1));
                // Either quote opens a text that only the same quote closes; a doubled quote
                // inside stands for one, so 'it''s' gives it's.
                if (s.at(j) == c) {
                    if (j + 1 < s.size() && s.at(j + 1) == c) {
                        value += c;
                        j += 2;
                        continue;
                    }
                    break;
                }
                value += s.at(j++);
            }
            FTok.kind = Token::String;
            FTok.text = value;
            // j is on the closing quote here, so the next token starts one past it.
            FPos = j + 1;
            return;
        }
        if (c == QLatin1Char('[')) {
            // A bracketed name is taken verbatim, spaces included, up to the first "]", with no
            // escape for "]" itself: "[Order date]" gives the name Order date.
            const qsizetype end = s.indexOf(QLatin1Char(']'), i);
            if (end < 0)
                Fail(QStringLiteral("niezamknięty nawias \"[\" od pozycji %1").arg(i + 1));
            FTok.kind = Token::Name;
            FTok.text = s.mid(i + 1, end - i - 1);
            FPos = end + 1;
            return;
        }
        if (c.isLetter() || c == QLatin1Char('_')) {
            qsizetype j = i;
            while (j < s.size() && (s.at(j).isLetterOrNumber() || s.at(j) == QLatin1Char('_')))
                ++j;
            FTok.kind = Token::Name;
            FTok.text = s.mid(i, j - i);
            FPos = j;
            return;
        }
        // Two-character operators are tried first, so "<=" is not read as "<" followed by "=".
        // Near the end of the text mid returns a shorter string, which simply fails to match.
        static const QStringList ops = {"<>", "<=", ">=", "+", "-", "*", "/", "=", "<", ">", "(", ")", ",", "."};
        for (const QString& op : ops) {
            if (s.mid(i, op.size()) == op) {
                FTok.kind = Token::Op;
                FTok.text = op;
                FPos = i + op.size();
                return;
            }
        }
        Fail(QStringLiteral("nieoczekiwany znak \"%1\" w pozycji %2").arg(c).arg(i + 1));
    }

    // Both children count towards the new node's depth, whichever of them is deeper.
    NodePtr MakeBinary(const QString& op, NodePtr left, NodePtr right)
    {
        auto node = std::make_unique<Binary>();
        node->op = op;
        node->left = std::move(left);
        node->right = std::move(right);
        Deepen(*node, node->left.get());
        Deepen(*node, node->right.get());
        return node;
    }

    NodePtr ParseOr()
    {
        NodePtr left = ParseAnd();
        // The loop makes OR left-associative: a OR b OR c becomes (a OR b) OR c.
        while (IsKeyword("OR")) {
            Advance();
            left = MakeBinary(QStringLiteral("OR"), std::move(left), ParseAnd());
        }
        return left;
    }

    NodePtr ParseAnd()
    {
        NodePtr left = ParseNot();
        while (IsKeyword("AND")) {
            Advance();
            left = MakeBinary(QStringLiteral("AND"), std::move(left), ParseNot());
        }
        return left;
    }

    NodePtr ParseNot()
    {
        // NOT binds looser than comparison, so NOT a = b negates a = b. It recurses for NOT NOT x
        // and takes a Level for that recursion.
        if (IsKeyword("NOT")) {
            const Level level(*this);
            Advance();
            auto node = std::make_unique<Unary>();
            node->op = QLatin1Char('!');
            node->arg = ParseNot();
            Deepen(*node, node->arg.get());
            return node;
        }
        return ParseComparison();
    }

    NodePtr ParseComparison()
    {
        NodePtr left = ParseSum();
        // Comparisons also associate left, so a < b < c compares the result of a < b with c.
        while (IsOp("=") || IsOp("<>") || IsOp("<") || IsOp(">") || IsOp("<=") || IsOp(">=")) {
            const QString op = FTok.text;
            Advance();
            left = MakeBinary(op, std::move(left), ParseSum());
        }
        return left;
    }

    NodePtr ParseSum()
    {
        NodePtr left = ParseProduct();
        while (IsOp("+") || IsOp("-")) {
            const QString op = FTok.text;
            Advance();
            left = MakeBinary(op, std::move(left), ParseProduct());
        }
        return left;
    }

    NodePtr ParseProduct()
    {
        NodePtr left = ParseUnary();
        while (IsOp("*") || IsOp("/")) {
            const QString op = FTok.text;
            Advance();
            left = MakeBinary(op, std::move(left), ParseUnary());
        }
        return left;
    }

    NodePtr ParseUnary()
    {
        // A sign binds tighter than * and /, so -2*3 is (-2)*3. A plus sign adds no node and
        // yields its operand unchanged.
        if (IsOp("-") || IsOp("+")) {
            const Level level(*this);
            const bool negate = IsOp("-");
            Advance();
            NodePtr arg = ParseUnary();
            if (!negate)
                return arg;
            auto node = std::make_unique<Unary>();
            node->op = QLatin1Char('-');
            node->arg = std::move(arg);
            Deepen(*node, node->arg.get());
            return node;
        }
        return ParsePrimary();
    }

    NodePtr ParsePrimary()
    {
        // The token is copied because Advance overwrites FTok before the name is examined.
        const Token tok = FTok;
        switch (tok.kind) {
        case Token::End: Fail(QStringLiteral("nieoczekiwany koniec wyrażenia"));
        case Token::Number: Advance(); return std::make_unique<Constant>(tok.number);
        case Token::String: Advance(); return std::make_unique<Constant>(tok.text);
        case Token::Op:
            if (tok.text == QLatin1String("(")) {
                const Level level(*this);
                Advance();
                NodePtr inner = ParseOr();
                Expect(")");
                return inner;
            }
            Fail(QStringLiteral("nieoczekiwany znak \"%1\" w pozycji %2")
                     .arg(platform::QuotedText(tok.text))
                     .arg(tok.pos + 1));
        case Token::Name: break;
        }
        Advance();
        // TRUE and FALSE, in any case, are constants and are checked before the call and field
        // forms.
        if (tok.text.compare(QLatin1String("TRUE"), Qt::CaseInsensitive) == 0)
            return std::make_unique<Constant>(true);
        if (tok.text.compare(QLatin1String("FALSE"), Qt::CaseInsensitive) == 0)
            return std::make_unique<Constant>(false);
        if (IsOp("("))
            return ParseCall(tok);
        // COUNT without parentheses counts records like COUNT(): it gets no argument and is
        // registered as an aggregate.
        if (tok.text.compare(QLatin1String("COUNT"), Qt::CaseInsensitive) == 0) {
            auto node = std::make_unique<AggregateNode>();
            node->name = QStringLiteral("COUNT");
            FAggregates.push_back(node.get());
            return node;
        }
        // Name "." Name binds a field of the named data set, and a lone name passes an empty data
        // set. ResolveField throws when there is no such field, which ends the parse.
        if (IsOp(".")) {
            Advance();
            if (FTok.kind != Token::Name)
                Fail(QStringLiteral("oczekiwano nazwy pola po \"%1.\"").arg(platform::QuotedText(tok.text)));
            const QString field = FTok.text;
            Advance();
            return std::make_unique<Field>(FEnv.ResolveField(tok.text, field));
        }
        return std::make_unique<Field>(FEnv.ResolveField(QString(), tok.text));
    }

    NodePtr ParseCall(const Token& nameTok)
    {
        // Function names match case-insensitively through upper case; an unknown name fails before
        // "(" is consumed.
        const QString name = nameTok.text.toUpper();
        const FunctionSpec* spec = nullptr;
        for (const FunctionSpec& f : kFunctions)
            if (name == QLatin1String(f.name))
                spec = &f;
        if (!spec)
            Fail(QStringLiteral("nieznana funkcja \"%1\"").arg(platform::QuotedText(nameTok.text)));
        const Level level(*this);
        Advance(); // (
        std::vector<NodePtr> args;
        if (!IsOp(")")) {
            // Arguments are read only when the next token is not ")", so F() yields none.
            // FInAggregate stays set through an aggregate's arguments, including calls nested in
            // them, so SUM(INT(MAX(x))) is refused while IF(c, SUM(x), 0) is accepted.
            const bool aggregate = IsAggregate(name);
            if (aggregate && FInAggregate)
                Fail(QStringLiteral("funkcja \"%1\" wewnątrz innej funkcji sumującej").arg(name));
            FInAggregate = FInAggregate || aggregate;
            args.push_back(ParseOr());
            while (IsOp(",")) {
                Advance();
                args.push_back(ParseOr());
            }
            if (aggregate)
                FInAggregate = false;
        }
        Expect(")");
        // The count is checked once ")" is read: IF(a, b) fails here, while DATE() and COUNT()
        // pass with no arguments.
        if (static_cast<int>(args.size()) < spec->minArgs || static_cast<int>(args.size()) > spec->maxArgs)
            Fail(QStringLiteral("zła liczba argumentów funkcji \"%1\"").arg(name));
        // An aggregate keeps at most its one argument. For COUNT() arg stays null, and Deepen then
        // checks only the node's own depth. The pointer pushed to FAggregates stays owned by the
        // tree being returned.
        if (IsAggregate(name)) {
            auto node = std::make_unique<AggregateNode>();
            node->name = name;
            if (!args.empty())
                node->arg = std::move(args.front());
            Deepen(*node, node->arg.get());
            FAggregates.push_back(node.get());
            return node;
        }
        auto node = std::make_unique<Function>();
        node->name = name;
        node->args = std::move(args);
        for (const NodePtr& arg : node->args)
            Deepen(*node, arg.get());
        return node;
    }

    static bool IsAggregate(const QString& name)
    {
        return name == QLatin1String("SUM") || name == QLatin1String("COUNT") || name == QLatin1String("MIN")
               || name == QLatin1String("MAX") || name == QLatin1String("AVERAGE");
    }

    const QString& FText;
    TQRExprEnvironment& FEnv;
    // The caller's vector, appended to as aggregates are built.
    std::vector<AggregateNode*>& FAggregates;
    qsizetype FPos = 0;
    Token FTok;
    // True while the arguments of an aggregate call are parsed. It is not restored on a throw,
    // since the parser is discarded then.
    bool FInAggregate = false;
    // The number of Level guards currently open.
    int FLevels = 0;
};

} // namespace

NodePtr Parse(const QString& text, TQRExprEnvironment& environment, std::vector<AggregateNode*>& aggregates)
{
    // A fresh Parser on each call, so no token or guard state carries over between texts.
    return Parser(text, environment, aggregates).ParseAll();
}

} // namespace qrexpr

// Names in the table's order, upper case as written there.
QStringList QRExpressionFunctions()
{
    QStringList names;
    for (const qrexpr::FunctionSpec& f : qrexpr::kFunctions)
        names << QString::fromLatin1(f.name);
    return names;
}
