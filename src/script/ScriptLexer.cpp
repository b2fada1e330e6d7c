/*
 * Splits script text into tokens in one pass. Tokenize builds a Lexer over the text and Run loops:
 * it skips blanks and comments, records the line and column where the token starts, then picks
 * Word, Number, Text or Symbol by the first character. Those methods advance the shared position
 * FPos and fill the token. Lines are counted in FLine and FLineStart as each '\n' is passed, so
 * columns come from the distance to the current line's start. Every error throws a Compile
 * EScriptError, and the loop ends by appending one Eof token.
 */
#include "script/ScriptLexer.h"
#include "script/ScriptTypes.h"
#include <QHash>
#include <limits>

namespace script {

namespace {

// The table is built once, on first use, as a function-local static. Word looks up the upper-cased
// spelling, so "begin", "Begin" and "BEGIN" all give TTok::Begin, and any other spelling becomes
// an identifier.
const QHash<QString, TTok>& ReservedWords()
{
    // clang-format off
    static const QHash<QString, TTok> words{
        {QStringLiteral("AND"), TTok::And},           {QStringLiteral("BEGIN"), TTok::Begin},
        {QStringLiteral("DIV"), TTok::Div},           {QStringLiteral("DO"), TTok::Do},
        {QStringLiteral("DOWNTO"), TTok::Downto},     {QStringLiteral("ELSE"), TTok::Else},
        {QStringLiteral("END"), TTok::End},           {QStringLiteral("EXIT"), TTok::Exit},
        {QStringLiteral("FALSE"), TTok::False},       {QStringLiteral("FOR"), TTok::For},
        {QStringLiteral("FUNCTION"), TTok::Function}, {QStringLiteral("IF"), TTok::If},
        {QStringLiteral("MOD"), TTok::Mod},           {QStringLiteral("NOT"), TTok::Not},
        {QStringLiteral("OR"), TTok::Or},             {QStringLiteral("PROCEDURE"), TTok::Procedure},
        {QStringLiteral("PROGRAM"), TTok::Program},   {QStringLiteral("REPEAT"), TTok::Repeat},
        {QStringLiteral("THEN"), TTok::Then},         {QStringLiteral("TO"), TTok::To},
        {QStringLiteral("TRUE"), TTok::True},         {QStringLiteral("UNTIL"), TTok::Until},
        {QStringLiteral("USES"), TTok::Uses},         {QStringLiteral("VAR"), TTok::Var},
        {QStringLiteral("WHILE"), TTok::While},
    };
    // clang-format on
    return words;
}

bool IsLetter(QChar c)
{
    // Only ASCII letters and '_' qualify. An accented letter starts no token, falls through to
    // Symbol and fails there as an unexpected character.
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'_';
}

bool IsDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// Gives 0–15 for a hex digit of either case ('b' and 'B' both give 11), and -1 otherwise; the
// callers' loops stop on the -1.
int HexValue(QChar c)
{
    if (IsDigit(c))
        return c.unicode() - u'0';
    if (c >= u'a' && c <= u'f')
        return c.unicode() - u'a' + 10;
    if (c >= u'A' && c <= u'F')
        return c.unicode() - u'A' + 10;
    return -1;
}

class Lexer {
public:
    // FText is a reference, so the text must outlive the Lexer. Tokenize meets this by
    // constructing and running it in one expression.
    explicit Lexer(const QString& text) : FText(text), FSize(text.size()) {}

    std::vector<TToken> Run()
    {
        std::vector<TToken> tokens;
        for (;;) {
            SkipBlanksAndComments();
            TToken t;
            // The position is taken after skipping, so it is the token's first character. The Eof
            // token gets the position just past the last blank or comment.
            t.line = FLine;
            t.col = Column();
            if (FPos >= FSize) {
                tokens.push_back(std::move(t));
                return tokens;
            }
            const QChar c = FText[FPos];
            if (IsLetter(c))
                Word(t);
            else if (IsDigit(c) || (c == u'$' && FPos + 1 < FSize && HexValue(FText[FPos + 1]) >= 0))
                Number(t);
            else if (c == u'\'' || c == u'#')
                Text(t);
            else
                Symbol(t);
            tokens.push_back(std::move(t));
        }
    }

private:
    // Gives a 1-based column: with FLineStart 10 and FPos 13 the column is 4. A tab counts as one
    // column.
    int Column() const { return int(FPos - FLineStart) + 1; }

    [[noreturn]] void Fail(const QString& message, int line, int col) const
    {
        throw EScriptError(EScriptError::Compile, message, line, col);
    }

    // Called while FPos still points at the '\n', which is why the next line starts at FPos + 1.
    void NewLine()
    {
        ++FLine;
        FLineStart = FPos + 1;
    }

    void SkipBlanksAndComments()
    {
        while (FPos < FSize) {
            const QChar c = FText[FPos];
            if (c == u'\n') {
                NewLine();
                ++FPos;
            } else if (c.isSpace()) {
                ++FPos;
            } else if (c == u'/' && FPos + 1 < FSize && FText[FPos + 1] == u'/') {
                // Stops before the '\n', so that the next pass of the loop counts the new line.
                while (FPos < FSize && FText[FPos] != u'\n')
                    ++FPos;
            } else if (c == u'{') {
                SkipComment(1, u'}', QChar());
            } else if (c == u'(' && FPos + 1 < FSize && FText[FPos + 1] == u'*') {
                SkipComment(2, u'*', u')');
            } else {
                return;
            }
        }
    }

    // Skips a comment whose opening has `open` characters up to its closing (one or two characters).
    void SkipComment(int open, QChar close1, QChar close2)
    {
        // The opening's position is saved so that an unterminated comment is reported where it
        // began.
        const int line = FLine;
        const int col = Column();
        FPos += open;
        while (FPos < FSize) {
            const QChar c = FText[FPos];
            // A null close2 means a one-character closing. For "(* *)" the '*' must be followed by
            // ')'. Comments do not nest: "{ a { b }" ends at the first '}'.
            if (c == close1 && (close2.isNull() || (FPos + 1 < FSize && FText[FPos + 1] == close2))) {
                FPos += close2.isNull() ? 1 : 2;
                return;
            }
            // Line breaks inside a comment still advance the line count, so later tokens keep
            // their true lines.
            if (c == u'\n')
                NewLine();
            ++FPos;
        }
        Fail(QStringLiteral("Niezakończony komentarz"), line, col);
    }

    void Word(TToken& t)
    {
        const qsizetype start = FPos;
        while (FPos < FSize && (IsLetter(FText[FPos]) || IsDigit(FText[FPos])))
            ++FPos;
        t.text = FText.mid(start, FPos - start);
        // t.text keeps the spelling as written; only the lookup uses upper case.
        t.kind = ReservedWords().value(t.text.toUpper(), TTok::Ident);
    }

    void Number(TToken& t)
    {
        const qsizetype start = FPos;
        constexpr qint64 kMax = std::numeric_limits<qint64>::max();
        if (FText[FPos] == u'$') {
            ++FPos;
            qint64 v = 0;
            // Checks before each step that v * 16 + h stays within qint64. "$7FFFFFFFFFFFFFFF"
            // passes, and any further digit fails. A hex literal is never negative.
            for (int h; FPos < FSize && (h = HexValue(FText[FPos])) >= 0; ++FPos) {
                if (v > (kMax - h) / 16)
                    Fail(QStringLiteral("Liczba poza zakresem"), t.line, t.col);
                v = v * 16 + h;
            }
            t.kind = TTok::IntLit;
            t.integer = v;
            t.text = FText.mid(start, FPos - start);
            return;
        }
        while (FPos < FSize && IsDigit(FText[FPos]))
            ++FPos;
        bool real = false;
        // A point makes a real number only when a digit follows ("1." ends a program).
        if (FPos + 1 < FSize && FText[FPos] == u'.' && IsDigit(FText[FPos + 1])) {
            real = true;
            ++FPos;
            while (FPos < FSize && IsDigit(FText[FPos]))
                ++FPos;
        }
        // An exponent is taken only when digits follow it. For "2ex", p lands on 'x', so FPos
        // stays on the 'e': the result is IntLit "2" and then the identifier "ex".
        if (FPos < FSize && (FText[FPos] == u'e' || FText[FPos] == u'E')) {
            qsizetype p = FPos + 1;
            if (p < FSize && (FText[p] == u'+' || FText[p] == u'-'))
                ++p;
            if (p < FSize && IsDigit(FText[p])) {
                real = true;
                FPos = p;
                while (FPos < FSize && IsDigit(FText[FPos]))
                    ++FPos;
            }
        }
        t.text = FText.mid(start, FPos - start);
        if (real) {
            t.kind = TTok::FloatLit;
            // The value is parsed from the written text, so "1.5e3" gives 1500.
            t.number = t.text.toDouble();
            return;
        }
        bool ok = false;
        // toLongLong fails beyond qint64, so "9223372036854775808" is rejected. A minus sign is a
        // separate Minus token and never part of the literal.
        t.integer = t.text.toLongLong(&ok);
        if (!ok)
            Fail(QStringLiteral("Liczba poza zakresem"), t.line, t.col);
        t.kind = TTok::IntLit;
    }

    // Quoted parts ('it''s') and character codes (#13, #$0A) written together make one text.
    void Text(TToken& t)
    {
        // Keeps adding parts for as long as the next character is a quote or '#'. So 'a'#13'b'
        // gives a, CR, b, but a blank between parts ends the token.
        t.kind = TTok::StrLit;
        while (FPos < FSize) {
            if (FText[FPos] == u'\'') {
                ++FPos;
                for (;;) {
                    // A quoted part may not run past the end of a line or of the text.
                    if (FPos >= FSize || FText[FPos] == u'\n' || FText[FPos] == u'\r')
                        Fail(QStringLiteral("Niezakończony tekst"), t.line, t.col);
                    if (FText[FPos] == u'\'') {
                        // A doubled quote inside a quoted part adds one quote and continues the
                        // same part.
                        if (FPos + 1 < FSize && FText[FPos + 1] == u'\'') {
                            t.text += u'\'';
                            FPos += 2;
                            continue;
                        }
                        ++FPos;
                        break;
                    }
                    t.text += FText[FPos++];
                }
            } else if (FText[FPos] == u'#') {
                // The column of the '#' is used, so that the error points at the code, not at the
                // start of the whole text.
                const int col = Column();
                ++FPos;
                qint64 code = 0;
                int digits = 0;
                if (FPos < FSize && FText[FPos] == u'$') {
                    ++FPos;
                    // The value is capped at 0x10000 after each digit, so any number of digits
                    // cannot overflow. The cap is then rejected below. "#70000" runs 7, 70, 700,
                    // 7000 and then caps at 65536, which fails.
                    for (int h; FPos < FSize && (h = HexValue(FText[FPos])) >= 0; ++FPos, ++digits)
                        code = std::min<qint64>(code * 16 + h, 0x10000);
                } else {
                    for (; FPos < FSize && IsDigit(FText[FPos]); ++FPos, ++digits)
                        code = std::min<qint64>(code * 10 + (FText[FPos].unicode() - u'0'), 0x10000);
                }
                // A "#" or "#$" with no digits fails, as does any value past one UTF-16 code unit.
                if (digits == 0 || code > 0xFFFF)
                    Fail(QStringLiteral("Nieprawidłowy kod znaku"), t.line, col);
                t.text += QChar(char16_t(code));
            } else {
                break;
            }
        }
    }

    void Symbol(TToken& t)
    {
        const QChar c = FText[FPos];
        // The next character is null at the end of the text, where it matches none of the
        // two-character forms.
        const QChar n = FPos + 1 < FSize ? FText[FPos + 1] : QChar();
        int length = 1;
        switch (c.unicode()) {
        case u';': t.kind = TTok::Semicolon; break;
        case u',': t.kind = TTok::Comma; break;
        case u'.': t.kind = TTok::Dot; break;
        case u'(': t.kind = TTok::LParen; break;
        case u')': t.kind = TTok::RParen; break;
        case u'+': t.kind = TTok::Plus; break;
        case u'-': t.kind = TTok::Minus; break;
        case u'*': t.kind = TTok::Star; break;
        case u'/': t.kind = TTok::Slash; break;
        case u'=': t.kind = TTok::Eq; break;
        // The longest match wins: ":=" before ":", and likewise "<>", "<=" and ">=" below.
        case u':':
            t.kind = n == u'=' ? TTok::Assign : TTok::Colon;
            length = n == u'=' ? 2 : 1;
            break;
        case u'<':
            t.kind = n == u'>' ? TTok::Ne : n == u'=' ? TTok::Le : TTok::Lt;
            length = n == u'>' || n == u'=' ? 2 : 1;
            break;
        case u'>':
            t.kind = n == u'=' ? TTok::Ge : TTok::Gt;
            length = n == u'=' ? 2 : 1;
            break;
        // Fail does not return, so this case needs no break.
        default: Fail(QStringLiteral("Nieoczekiwany znak '%1'").arg(c), t.line, t.col);
        }
        t.text = FText.mid(FPos, length);
        FPos += length;
    }

    const QString& FText;
    const qsizetype FSize;
    // FPos is the index of the next unread character. FLineStart is the index of the current
    // line's first character, and FLine is 1-based.
    qsizetype FPos = 0;
    qsizetype FLineStart = 0;
    int FLine = 1;
};

} // namespace

std::vector<TToken> Tokenize(const QString& text)
{
    return Lexer(text).Run();
}

// The Eof token and text literals get fixed descriptions instead of their contents; every other
// token is shown quoted as written.
QString TokenText(const TToken& token)
{
    switch (token.kind) {
    case TTok::Eof: return QStringLiteral("koniec tekstu");
    case TTok::StrLit: return QStringLiteral("tekst");
    default: return QLatin1Char('\'') + token.text + QLatin1Char('\'');
    }
}

} // namespace script
