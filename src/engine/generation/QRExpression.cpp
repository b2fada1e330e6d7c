#include "engine/generation/QRExpression.h"
#include "engine/generation/FormatMask.h"
#include <QDateTime>
#include <cmath>

namespace qrexpr {

struct Node {
    virtual ~Node() = default;
    virtual QVariant Eval() const = 0;
};
using NodePtr = std::unique_ptr<Node>;

namespace {

bool IsNumber(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::Double: case QMetaType::Float: case QMetaType::Int: case QMetaType::UInt:
    case QMetaType::LongLong: case QMetaType::ULongLong: case QMetaType::Short: case QMetaType::UShort:
    case QMetaType::Long: case QMetaType::ULong:
        return true;
    default:
        return false;
    }
}

bool IsText(const QVariant& v)
{
    return v.typeId() == QMetaType::QString || v.typeId() == QMetaType::QByteArray;
}

double ToNumber(const QVariant& v)
{
    if (v.isNull())
        return 0;
    if (v.typeId() == QMetaType::Bool)
        return v.toBool() ? 1 : 0;
    if (IsText(v)) {
        QString s = v.toString().trimmed();
        s.replace(QLatin1Char(','), QLatin1Char('.'));
        return s.toDouble();
    }
    return v.toDouble();
}

bool ToBool(const QVariant& v)
{
    if (v.isNull())
        return false;
    if (v.typeId() == QMetaType::Bool)
        return v.toBool();
    if (IsText(v)) {
        const QString s = v.toString().trimmed();
        return s.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 || s == QLatin1String("1");
    }
    return ToNumber(v) != 0;
}

QString ToText(const QVariant& v)
{
    return QRValueToText(v, QString());
}

// Fields give their own types; numbers become doubles for arithmetic.
QVariant Normal(const QVariant& v)
{
    if (IsNumber(v))
        return v.isNull() ? QVariant() : QVariant(v.toDouble());
    return v;
}

int Compare(const QVariant& a, const QVariant& b)
{
    if (a.isNull() && b.isNull())
        return 0;
    const auto numeric = [](const QVariant& v) { return v.isNull() || IsNumber(v) || v.typeId() == QMetaType::Bool; };
    if (numeric(a) && numeric(b)) {
        const double x = ToNumber(a), y = ToNumber(b);
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    const auto isDate = [](const QVariant& v) {
        return v.typeId() == QMetaType::QDateTime || v.typeId() == QMetaType::QDate;
    };
    if (isDate(a) && isDate(b)) {
        const QDateTime x = a.toDateTime(), y = b.toDateTime();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    return QString::compare(ToText(a), ToText(b));
}

struct Constant : Node {
    QVariant value;
    explicit Constant(QVariant v) : value(std::move(v)) {}
    QVariant Eval() const override { return value; }
};

struct Field : Node {
    std::function<QVariant()> getter;
    explicit Field(std::function<QVariant()> g) : getter(std::move(g)) {}
    QVariant Eval() const override { return Normal(getter()); }
};

struct Unary : Node {
    QChar op; // '-' or '!'
    NodePtr arg;
    QVariant Eval() const override
    {
        const QVariant v = arg->Eval();
        if (op == QLatin1Char('!'))
            return !ToBool(v);
        return v.isNull() ? QVariant() : QVariant(-ToNumber(v));
    }
};

struct Binary : Node {
    QString op;
    NodePtr left, right;
    QVariant Eval() const override
    {
        if (op == QLatin1String("AND"))
            return ToBool(left->Eval()) && ToBool(right->Eval());
        if (op == QLatin1String("OR"))
            return ToBool(left->Eval()) || ToBool(right->Eval());
        const QVariant a = left->Eval(), b = right->Eval();
        if (op == QLatin1String("+")) {
            if (IsText(a) || IsText(b))
                return ToText(a) + ToText(b);
            return ToNumber(a) + ToNumber(b);
        }
        if (op == QLatin1String("-"))
            return ToNumber(a) - ToNumber(b);
        if (op == QLatin1String("*"))
            return ToNumber(a) * ToNumber(b);
        if (op == QLatin1String("/")) {
            const double d = ToNumber(b);
            return d == 0 ? QVariant() : QVariant(ToNumber(a) / d);
        }
        const int c = Compare(a, b);
        if (op == QLatin1String("="))
            return c == 0;
        if (op == QLatin1String("<>"))
            return c != 0;
        if (op == QLatin1String("<"))
            return c < 0;
        if (op == QLatin1String(">"))
            return c > 0;
        if (op == QLatin1String("<="))
            return c <= 0;
        return c >= 0;
    }
};

struct Function : Node {
    QString name;
    std::vector<NodePtr> args;
    QVariant Arg(size_t i) const { return args.at(i)->Eval(); }
    QVariant Eval() const override
    {
        if (name == QLatin1String("IF"))
            return ToBool(Arg(0)) ? Arg(1) : Arg(2);
        if (name == QLatin1String("UPPER"))
            return ToText(Arg(0)).toUpper();
        if (name == QLatin1String("LOWER"))
            return ToText(Arg(0)).toLower();
        if (name == QLatin1String("STR"))
            return ToText(Arg(0));
        if (name == QLatin1String("COPY"))
            return ToText(Arg(0)).mid(std::max(0, static_cast<int>(ToNumber(Arg(1))) - 1),
                                      static_cast<int>(ToNumber(Arg(2))));
        if (name == QLatin1String("INT"))
            return std::trunc(ToNumber(Arg(0)));
        if (name == QLatin1String("FRAC")) {
            const double v = ToNumber(Arg(0));
            return v - std::trunc(v);
        }
        if (name == QLatin1String("SQRT"))
            return std::sqrt(ToNumber(Arg(0)));
        if (name == QLatin1String("DATE"))
            return QDate::currentDate();
        if (name == QLatin1String("TIME"))
            return QTime::currentTime();
        if (name == QLatin1String("FORMATNUMERIC"))
            return FormatFloatMask(ToText(Arg(0)), ToNumber(Arg(1)));
        return {};
    }
};

struct FunctionSpec {
    const char* name;
    int minArgs;
    int maxArgs;
};
constexpr FunctionSpec kFunctions[] = {
    {"IF", 3, 3}, {"UPPER", 1, 1}, {"LOWER", 1, 1}, {"STR", 1, 1}, {"COPY", 3, 3}, {"INT", 1, 1},
    {"FRAC", 1, 1}, {"SQRT", 1, 1}, {"DATE", 0, 0}, {"TIME", 0, 0}, {"FORMATNUMERIC", 2, 2},
    {"SUM", 1, 1}, {"COUNT", 0, 1}, {"MIN", 1, 1}, {"MAX", 1, 1}, {"AVERAGE", 1, 1},
};

} // namespace

struct AggregateNode : Node {
    QString name;
    NodePtr arg; // null for COUNT without argument
    double sum = 0;
    int count = 0;
    QVariant min, max;

    void Update()
    {
        if (!arg) {
            ++count;
            return;
        }
        const QVariant v = arg->Eval();
        if (name == QLatin1String("COUNT")) {
            ++count;
            return;
        }
        if (v.isNull())
            return;
        ++count;
        sum += ToNumber(v);
        if (min.isNull() || Compare(v, min) < 0)
            min = v;
        if (max.isNull() || Compare(v, max) > 0)
            max = v;
    }
    void Reset()
    {
        sum = 0;
        count = 0;
        min = max = QVariant();
    }
    QVariant Eval() const override
    {
        if (name == QLatin1String("SUM"))
            return sum;
        if (name == QLatin1String("COUNT"))
            return double(count);
        if (name == QLatin1String("MIN"))
            return min;
        if (name == QLatin1String("MAX"))
            return max;
        return count == 0 ? QVariant() : QVariant(sum / count);
    }
};

namespace {

struct Token {
    enum Kind { End, Number, String, Name, Op } kind = End;
    QString text;
    double number = 0;
    qsizetype pos = 0;
};

class Parser {
public:
    Parser(const QString& text, TQRExprEnvironment& env, std::vector<AggregateNode*>& aggregates)
        : FText(text), FEnv(env), FAggregates(aggregates)
    {
        Advance();
    }

    NodePtr ParseAll()
    {
        if (FTok.kind == Token::End)
            Fail(QStringLiteral("wyrażenie jest puste"));
        NodePtr node = ParseOr();
        if (FTok.kind != Token::End)
            Fail(QStringLiteral("nieoczekiwany tekst \"%1\" w pozycji %2").arg(FTok.text).arg(FTok.pos + 1));
        return node;
    }

private:
    [[noreturn]] void Fail(const QString& cause) { throw EQRError(cause); }

    bool IsKeyword(const char* word) const
    {
        return FTok.kind == Token::Name && FTok.text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
    }
    bool IsOp(const char* op) const { return FTok.kind == Token::Op && FTok.text == QLatin1String(op); }

    void Expect(const char* op)
    {
        if (!IsOp(op)) {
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
                Fail(QStringLiteral("zła liczba \"%1\" w pozycji %2").arg(FTok.text).arg(i + 1));
            FPos = j;
            return;
        }
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            QString value;
            qsizetype j = i + 1;
            for (;;) {
                if (j >= s.size())
                    Fail(QStringLiteral("niezamknięty tekst od pozycji %1").arg(i + 1));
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
            FPos = j + 1;
            return;
        }
        if (c == QLatin1Char('[')) {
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

    NodePtr MakeBinary(const QString& op, NodePtr left, NodePtr right)
    {
        auto node = std::make_unique<Binary>();
        node->op = op;
        node->left = std::move(left);
        node->right = std::move(right);
        return node;
    }

    NodePtr ParseOr()
    {
        NodePtr left = ParseAnd();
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
        if (IsKeyword("NOT")) {
            Advance();
            auto node = std::make_unique<Unary>();
            node->op = QLatin1Char('!');
            node->arg = ParseNot();
            return node;
        }
        return ParseComparison();
    }

    NodePtr ParseComparison()
    {
        NodePtr left = ParseSum();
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
        if (IsOp("-") || IsOp("+")) {
            const bool negate = IsOp("-");
            Advance();
            NodePtr arg = ParseUnary();
            if (!negate)
                return arg;
            auto node = std::make_unique<Unary>();
            node->op = QLatin1Char('-');
            node->arg = std::move(arg);
            return node;
        }
        return ParsePrimary();
    }

    NodePtr ParsePrimary()
    {
        const Token tok = FTok;
        switch (tok.kind) {
        case Token::End:
            Fail(QStringLiteral("nieoczekiwany koniec wyrażenia"));
        case Token::Number:
            Advance();
            return std::make_unique<Constant>(tok.number);
        case Token::String:
            Advance();
            return std::make_unique<Constant>(tok.text);
        case Token::Op:
            if (tok.text == QLatin1String("(")) {
                Advance();
                NodePtr inner = ParseOr();
                Expect(")");
                return inner;
            }
            Fail(QStringLiteral("nieoczekiwany znak \"%1\" w pozycji %2").arg(tok.text).arg(tok.pos + 1));
        case Token::Name:
            break;
        }
        Advance();
        if (tok.text.compare(QLatin1String("TRUE"), Qt::CaseInsensitive) == 0)
            return std::make_unique<Constant>(true);
        if (tok.text.compare(QLatin1String("FALSE"), Qt::CaseInsensitive) == 0)
            return std::make_unique<Constant>(false);
        if (IsOp("("))
            return ParseCall(tok);
        if (tok.text.compare(QLatin1String("COUNT"), Qt::CaseInsensitive) == 0) {
            auto node = std::make_unique<AggregateNode>();
            node->name = QStringLiteral("COUNT");
            FAggregates.push_back(node.get());
            return node;
        }
        if (IsOp(".")) {
            Advance();
            if (FTok.kind != Token::Name)
                Fail(QStringLiteral("oczekiwano nazwy pola po \"%1.\"").arg(tok.text));
            const QString field = FTok.text;
            Advance();
            return std::make_unique<Field>(FEnv.ResolveField(tok.text, field));
        }
        return std::make_unique<Field>(FEnv.ResolveField(QString(), tok.text));
    }

    NodePtr ParseCall(const Token& nameTok)
    {
        const QString name = nameTok.text.toUpper();
        const FunctionSpec* spec = nullptr;
        for (const FunctionSpec& f : kFunctions)
            if (name == QLatin1String(f.name))
                spec = &f;
        if (!spec)
            Fail(QStringLiteral("nieznana funkcja \"%1\"").arg(nameTok.text));
        Advance(); // (
        std::vector<NodePtr> args;
        if (!IsOp(")")) {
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
        if (static_cast<int>(args.size()) < spec->minArgs || static_cast<int>(args.size()) > spec->maxArgs)
            Fail(QStringLiteral("zła liczba argumentów funkcji \"%1\"").arg(name));
        if (IsAggregate(name)) {
            auto node = std::make_unique<AggregateNode>();
            node->name = name;
            if (!args.empty())
                node->arg = std::move(args.front());
            FAggregates.push_back(node.get());
            return node;
        }
        auto node = std::make_unique<Function>();
        node->name = name;
        node->args = std::move(args);
        return node;
    }

    static bool IsAggregate(const QString& name)
    {
        return name == QLatin1String("SUM") || name == QLatin1String("COUNT") || name == QLatin1String("MIN")
            || name == QLatin1String("MAX") || name == QLatin1String("AVERAGE");
    }

    const QString& FText;
    TQRExprEnvironment& FEnv;
    std::vector<AggregateNode*>& FAggregates;
    qsizetype FPos = 0;
    Token FTok;
    bool FInAggregate = false;
};

} // namespace
} // namespace qrexpr

TQRExpression::TQRExpression(const QString& text, TQRExprEnvironment& environment) : FText(text)
{
    qrexpr::Parser parser(FText, environment, FAggregates);
    FRoot = parser.ParseAll();
}

TQRExpression::~TQRExpression() = default;

QVariant TQRExpression::Value() const
{
    return FRoot->Eval();
}

void TQRExpression::UpdateAggregates()
{
    for (qrexpr::AggregateNode* a : FAggregates)
        a->Update();
}

void TQRExpression::ResetAggregates()
{
    for (qrexpr::AggregateNode* a : FAggregates)
        a->Reset();
}

QString QRValueToText(const QVariant& value, const QString& mask)
{
    if (value.isNull())
        return QString();
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QMetaType::QDate:
        return value.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    case QMetaType::QTime:
        return value.toTime().toString(QStringLiteral("HH:mm:ss"));
    case QMetaType::QDateTime: {
        const QDateTime dt = value.toDateTime();
        if (dt.time() == QTime(0, 0))
            return dt.date().toString(QStringLiteral("yyyy-MM-dd"));
        return dt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    }
    default:
        break;
    }
    if (qrexpr::IsNumber(value))
        return FormatFloatMask(mask, value.toDouble());
    return value.toString();
}
