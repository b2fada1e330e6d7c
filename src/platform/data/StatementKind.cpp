#include "platform/data/StatementKind.h"
#include <QHash>
#include <QSet>
#include <QStringView>

namespace {

constexpr int kMaxCommentDepth = 64;

// [name]: not a name at all, closed by the first "]", or with "]]" standing for one "]".
enum class TBrackets { None, FirstClose, Doubled };

// How an engine reads the text between quotes and where its comments end.
struct TDialect {
    bool qStrings = false;         // q'{...}' and the like
    bool dollarQuotes = false;     // $$...$$, $tag$...$tag$; $1 parameters
    bool escapeStrings = false;    // E'...' with backslash escapes
    bool unicodeNames = false;     // U&"..." whose escapes may spell any name
    bool backslashEscapes = false; // backslash escapes in '...' and "..."
    bool backquotes = false;       // `name`
    TBrackets brackets = TBrackets::None;
    bool hashComments = false;       // # to the end of the line
    bool dashNeedsBlank = false;     // "--" opens a comment only before a blank
    bool nestedComments = false;     // /* /* */ */
    bool executableComments = false; // /*! ... */ runs its text
    bool variables = false;          // $name, @name, :name, #name with a (...) suffix
};

const TDialect kDialects[] = {
    {.qStrings = true},                                                                          // Firebird
    {.dollarQuotes = true, .escapeStrings = true, .unicodeNames = true, .nestedComments = true}, // PostgreSQL
    {.backslashEscapes = true,
     .backquotes = true,
     .hashComments = true,
     .dashNeedsBlank = true,
     .executableComments = true},                                               // MySQL, MariaDB
    {.backquotes = true, .brackets = TBrackets::FirstClose, .variables = true}, // SQLite
    {.brackets = TBrackets::Doubled, .nestedComments = true},                   // SQL Server
};

const QSet<QString>& WritingWords()
{
    static const QSet<QString> words = {
        QStringLiteral("INSERT"), QStringLiteral("UPDATE"),   QStringLiteral("DELETE"), QStringLiteral("MERGE"),
        QStringLiteral("UPSERT"), QStringLiteral("INTO"),     QStringLiteral("CREATE"), QStringLiteral("ALTER"),
        QStringLiteral("DROP"),   QStringLiteral("TRUNCATE"), QStringLiteral("EXEC"),   QStringLiteral("EXECUTE"),
        QStringLiteral("CALL"),   QStringLiteral("GRANT"),    QStringLiteral("REVOKE"), QStringLiteral("RECREATE")};
    return words;
}

// Functions whose call does what no transaction takes back: move a generator or sequence, take a lock
// the session keeps after the statement, load a library.
const QHash<QString, TStatementKind::TReason>& SideEffectFunctions()
{
    static const QHash<QString, TStatementKind::TReason> names = {
        {QStringLiteral("GEN_ID"), TStatementKind::srMovesSequence},
        {QStringLiteral("NEXTVAL"), TStatementKind::srMovesSequence},
        {QStringLiteral("SETVAL"), TStatementKind::srMovesSequence},
        {QStringLiteral("GET_LOCK"), TStatementKind::srLocks},
        {QStringLiteral("PG_ADVISORY_LOCK"), TStatementKind::srLocks},
        {QStringLiteral("PG_ADVISORY_LOCK_SHARED"), TStatementKind::srLocks},
        {QStringLiteral("PG_TRY_ADVISORY_LOCK"), TStatementKind::srLocks},
        {QStringLiteral("PG_TRY_ADVISORY_LOCK_SHARED"), TStatementKind::srLocks},
        {QStringLiteral("LOAD_EXTENSION"), TStatementKind::srLoads},
    };
    return names;
}

const QSet<QString>& LockHints()
{
    static const QSet<QString> words = {QStringLiteral("UPDLOCK"), QStringLiteral("XLOCK"), QStringLiteral("HOLDLOCK"),
                                        QStringLiteral("TABLOCK"), QStringLiteral("TABLOCKX")};
    return words;
}

// Keywords are ASCII to every engine: other letters never make one.
QString AsciiUpper(QStringView text)
{
    QString up(text.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        up[i] = QChar(c >= u'a' && c <= u'z' ? char16_t(c - 32) : c);
    }
    return up;
}

bool IsDigit(QChar c)
{
    return c.unicode() >= u'0' && c.unicode() <= u'9';
}

bool IsLetter(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || u == u'_' || u >= 0x80;
}

bool IsWordChar(QChar c)
{
    return IsLetter(c) || IsDigit(c) || c == u'$';
}

bool IsBlank(QChar c)
{
    return c.unicode() <= 0x20;
}

enum class TToken { Word, Name, Literal, Char };

// Judges the significant tokens of one reading, in order.
class TJudge {
public:
    bool Decided() const { return FDecided; }
    void Unclear(const QString& construct) { Decide(TStatementKind::srUnclear, construct); }

    void Token(TToken kind, QStringView text)
    {
        if (FDecided)
            return;
        const bool isChar = kind == TToken::Char;
        if (FEnded) { // only further ";" may follow the end of the statement
            if (!(isChar && text == u";"))
                Decide(TStatementKind::srSeveral, QStringLiteral(";"));
            return;
        }
        if (!FCall.isEmpty()) {
            if (isChar && text == u"(")
                return Decide(SideEffectFunctions().value(FCall), FCall);
            FCall.clear();
        }
        if (!FStarted) {
            if (isChar && text == u"(")
                return;
            FStarted = true;
            const QString first = kind == TToken::Word ? AsciiUpper(text) : text.toString();
            if (kind != TToken::Word || (first != QLatin1String("SELECT") && first != QLatin1String("WITH")))
                return Decide(TStatementKind::srNotSelect, first);
            FResult.Word = first;
            FPrev = first;
            return;
        }
        if (isChar && text == u";") {
            FEnded = true;
            return;
        }
        const QString up = kind == TToken::Word || kind == TToken::Name ? AsciiUpper(text) : QString();
        if (kind == TToken::Word) {
            Word(up);
            if (FDecided)
                return;
        } else if (kind == TToken::Name && SideEffectFunctions().contains(up)) {
            FCall = up; // a quoted name calls the function as well
        }
        FPrevPrev = FPrev;
        FPrev = kind == TToken::Word ? up : QString();
    }

    TStatementKind Result()
    {
        if (!FDecided && !FStarted)
            Decide(TStatementKind::srNotSelect, QString());
        if (!FDecided) {
            FResult.Reading = true;
            FResult.Reason = TStatementKind::srReads;
        }
        return FResult;
    }

private:
    void Decide(TStatementKind::TReason reason, const QString& word)
    {
        FDecided = true;
        FResult.Reading = false;
        FResult.Reason = reason;
        FResult.Word = word;
    }

    void Word(const QString& up)
    {
        const auto after = [&](const char* previous, const char* word) {
            return FPrev == QLatin1String(previous) && up == QLatin1String(word);
        };
        if (FPrevPrev == QLatin1String("LOCK") && after("IN", "SHARE"))
            return Decide(TStatementKind::srLocks, QStringLiteral("LOCK IN SHARE"));
        if (after("FOR", "UPDATE") || after("FOR", "SHARE") || after("FOR", "KEY") || after("KEY", "UPDATE")
            || after("WITH", "LOCK"))
            return Decide(TStatementKind::srLocks, FPrev + QLatin1Char(' ') + up);
        if (LockHints().contains(up))
            return Decide(TStatementKind::srLocks, up);
        if (WritingWords().contains(up))
            return Decide(TStatementKind::srWrites, up);
        if (FPrevPrev == QLatin1String("NEXT") && after("VALUE", "FOR"))
            return Decide(TStatementKind::srMovesSequence, QStringLiteral("NEXT VALUE FOR"));
        if (SideEffectFunctions().contains(up))
            FCall = up;
    }

    TStatementKind FResult;
    bool FDecided = false;
    bool FStarted = false;
    bool FEnded = false; // a ";" closed the statement
    QString FPrev;       // the last two significant tokens, upper case when words, else empty
    QString FPrevPrev;
    QString FCall; // a function of SideEffectFunctions waiting for its "("
};

enum class TBackslash {
    Plain,    // a backslash is a character
    Escapes,  // a backslash escapes the next character
    Doubtful, // plain here, but another reading escapes with it: a backslash before the quote is unclear
};

// The place after the closing quote of the text that opens at `open`; -1 when it does not close or
// its end is not certain.
qsizetype QuotedEnd(const QString& s, qsizetype open, QChar close, TBackslash backslash, bool doubling)
{
    const qsizetype n = s.size();
    for (qsizetype j = open + 1; j < n; ++j) {
        const QChar c = s.at(j);
        if (c == u'\\' && backslash == TBackslash::Escapes) {
            ++j;
        } else if (c == u'\\' && backslash == TBackslash::Doubtful && j + 1 < n && s.at(j + 1) == close) {
            return -1;
        } else if (c == close) {
            if (!doubling || j + 1 >= n || s.at(j + 1) != close)
                return j + 1;
            ++j;
        }
    }
    return -1;
}

// The line break ending a line comment (or the text's end); -1 at a lone carriage return, where
// some engines end the comment and others do not.
qsizetype LineCommentEnd(const QString& s, qsizetype i)
{
    const qsizetype n = s.size();
    for (; i < n; ++i) {
        if (s.at(i) == u'\n')
            return i;
        if (s.at(i) == u'\r' && i + 1 < n && s.at(i + 1) != u'\n')
            return -1;
    }
    return n;
}

// The place after the comment opening at i; -1 when it does not close or nests too deep.
qsizetype BlockCommentEnd(const QString& s, qsizetype i, bool nested)
{
    const qsizetype n = s.size();
    int depth = 0;
    while (i + 1 < n) {
        if (s.at(i) == u'/' && s.at(i + 1) == u'*' && (nested || depth == 0)) {
            if (++depth > kMaxCommentDepth)
                return -1;
            i += 2;
        } else if (s.at(i) == u'*' && s.at(i + 1) == u'/') {
            i += 2;
            if (--depth == 0)
                return i;
        } else {
            ++i;
        }
    }
    return -1;
}

QChar ClosingOf(QChar open)
{
    switch (open.unicode()) {
    case u'(': return u')';
    case u'[': return u']';
    case u'{': return u'}';
    case u'<': return u'>';
    default: return open;
    }
}

// One engine's reading of the text, its tokens handed to the judge until it decides.
class TReading {
public:
    TReading(const QString& text, const TDialect& dialect, TJudge& judge) : s(text), d(dialect), judge(judge) {}

    void Run()
    {
        while (i < n && !judge.Decided())
            Step();
    }

private:
    QChar At(qsizetype k) const { return k < n ? s.at(k) : QChar(); }
    void Emit(TToken kind, qsizetype from, qsizetype to)
    {
        judge.Token(kind, QStringView(s).mid(from, to - from));
        i = to;
    }
    // A quoted text from `open`: a token of its own without its quotes, or unclear.
    void Quoted(qsizetype open, QChar close, TBackslash backslash, bool doubling, TToken kind, const QString& shown)
    {
        const qsizetype end = QuotedEnd(s, open, close, backslash, doubling);
        if (end < 0)
            return Stop(shown);
        Emit(kind, open + 1, end - 1);
        i = end;
    }
    void Stop(const QString& construct)
    {
        judge.Unclear(construct);
        i = n;
    }

    void Step()
    {
        const QChar c = s.at(i);
        const char16_t u = c.unicode();
        if (IsBlank(c)) {
            ++i;
        } else if ((u == u'-' && At(i + 1) == u'-' && !(d.dashNeedsBlank && i + 2 < n && !IsBlank(s.at(i + 2))))
                   || (u == u'#' && d.hashComments)) {
            const qsizetype end = LineCommentEnd(s, i);
            if (end < 0)
                return Stop(QStringLiteral("\\r"));
            i = end;
        } else if (u == u'/' && At(i + 1) == u'*') {
            if (d.executableComments
                && (At(i + 2) == u'!' || ((At(i + 2).unicode() | 0x20) == u'm' && At(i + 3) == u'!')))
                return Stop(QStringLiteral("/*!"));
            const qsizetype end = BlockCommentEnd(s, i, d.nestedComments);
            if (end < 0)
                return Stop(QStringLiteral("/*"));
            i = end;
        } else if (u == u'\'' || u == u'"') {
            const TBackslash backslash = d.backslashEscapes ? TBackslash::Escapes : TBackslash::Doubtful;
            Quoted(i, c, backslash, true, u == u'"' ? TToken::Name : TToken::Literal, QString(c));
        } else if (u == u'`' && d.backquotes) {
            Quoted(i, c, TBackslash::Plain, true, TToken::Name, QString(c));
        } else if (u == u'[' && d.brackets != TBrackets::None) {
            Quoted(i, u']', TBackslash::Plain, d.brackets == TBrackets::Doubled, TToken::Name, QString(c));
        } else if (IsDigit(c) || (u == u'.' && IsDigit(At(i + 1)))) {
            Number();
        } else if (u == u'$' && d.dollarQuotes) {
            Dollar();
        } else if (d.variables && (u == u'$' || u == u'@' || u == u':' || u == u'#')) {
            Variable();
        } else if (IsLetter(c) || u == u'$') {
            Word();
        } else {
            Emit(TToken::Char, i, i + 1);
        }
    }

    void Number()
    {
        qsizetype j = i + 1;
        while (j < n && (IsDigit(s.at(j)) || s.at(j) == u'.'))
            ++j;
        if ((At(j).unicode() | 0x20) == u'e'
            && (IsDigit(At(j + 1)) || ((At(j + 1) == u'+' || At(j + 1) == u'-') && IsDigit(At(j + 2))))) {
            j += 2;
            while (j < n && IsDigit(s.at(j)))
                ++j;
        }
        Emit(TToken::Literal, i, j); // letters right after a number start a word of their own
    }

    void Word()
    {
        qsizetype j = i + 1;
        while (j < n && IsWordChar(s.at(j)))
            ++j;
        if (j == i + 1) {
            const char16_t w = s.at(i).unicode() | 0x20;
            if (At(j) == u'\'' && d.qStrings && w == u'q')
                return QLiteral(j);
            if (At(j) == u'\'' && d.escapeStrings && w == u'e')
                return Quoted(j, u'\'', TBackslash::Escapes, true, TToken::Literal, QStringLiteral("E'"));
            if (At(j) == u'&' && At(j + 1) == u'"' && d.unicodeNames && w == u'u')
                return Stop(QStringLiteral("U&\""));
        }
        Emit(TToken::Word, i, j);
    }

    // q'<c>...<c>': the text runs to the closing character followed by an apostrophe.
    void QLiteral(qsizetype quote)
    {
        if (quote + 1 >= n)
            return Stop(QStringLiteral("q'"));
        const QChar close = ClosingOf(s.at(quote + 1));
        for (qsizetype k = quote + 2; k + 1 < n; ++k)
            if (s.at(k) == close && s.at(k + 1) == u'\'')
                return Emit(TToken::Literal, quote + 2, k + 2);
        Stop(QStringLiteral("q'"));
    }

    // $1, or a dollar-quoted text $tag$...$tag$; a "$" inside a word belongs to the word.
    void Dollar()
    {
        qsizetype j = i + 1;
        if (IsDigit(At(j))) {
            while (j < n && IsDigit(s.at(j)))
                ++j;
            return Emit(TToken::Literal, i, j);
        }
        if (j < n && IsLetter(s.at(j)))
            while (j < n && (IsLetter(s.at(j)) || IsDigit(s.at(j))))
                ++j;
        if (At(j) != u'$')
            return Emit(TToken::Char, i, i + 1);
        const QStringView tag = QStringView(s).mid(i, j + 1 - i);
        const qsizetype close = s.indexOf(tag, j + 1);
        if (close < 0)
            return Stop(tag.toString());
        Emit(TToken::Literal, j + 1, close);
        i = close + tag.size();
    }

    // $name, @name, :name, #name; "::" joins parts, a "(...)" without blanks ends it.
    void Variable()
    {
        qsizetype j = i + 1;
        int chars = 0;
        while (j < n) {
            const QChar c = s.at(j);
            if (IsWordChar(c)) {
                ++chars;
                ++j;
            } else if (c == u'(' && chars > 0) {
                ++j;
                while (j < n && !IsBlank(s.at(j)) && s.at(j) != u')')
                    ++j;
                if (At(j) != u')')
                    return Stop(s.mid(i, j - i));
                ++j;
                break;
            } else if (c == u':' && At(j + 1) == u':') {
                j += 2;
            } else {
                break;
            }
        }
        Emit(TToken::Literal, i, j);
    }

    const QString& s;
    const TDialect& d;
    TJudge& judge;
    const qsizetype n = s.size();
    qsizetype i = 0;
};

} // namespace

TStatementKind ClassifyStatement(const QString& sql)
{
    if (sql.contains(QChar(u'\0')))
        return {false, TStatementKind::srUnclear, QStringLiteral("\\0")};
    TStatementKind reading;
    for (const TDialect& dialect : kDialects) {
        TJudge judge;
        TReading(sql, dialect, judge).Run();
        const TStatementKind kind = judge.Result();
        if (!kind.Reading)
            return kind;
        reading = kind;
    }
    return reading;
}

QString StatementRefusal(const TStatementKind& kind, const QString& dataSetName)
{
    QString text;
    switch (kind.Reason) {
    case TStatementKind::srReads: return {};
    case TStatementKind::srNotSelect:
    case TStatementKind::srWrites: text = QStringLiteral("Zapytanie źródła danych%1 nie jest zapytaniem SELECT"); break;
    case TStatementKind::srMovesSequence:
        text = QStringLiteral("Zapytanie źródła danych%1 zmienia wartość generatora lub sekwencji");
        break;
    case TStatementKind::srLocks: text = QStringLiteral("Zapytanie źródła danych%1 zakłada blokadę"); break;
    case TStatementKind::srLoads: text = QStringLiteral("Zapytanie źródła danych%1 wczytuje bibliotekę"); break;
    case TStatementKind::srSeveral:
        text = QStringLiteral("Zapytanie źródła danych%1 zawiera więcej niż jedno polecenie");
        break;
    case TStatementKind::srUnclear:
        text = QStringLiteral("Tekstu zapytania źródła danych%1 nie da się odczytać jednoznacznie: niezamknięty "
                              "cudzysłów lub komentarz albo zapis, który bazy danych czytają różnie");
        break;
    }
    return (text
            + QStringLiteral(" (\"%2\"): źródło danych raportu tylko odczytuje dane, więc zapytania nie "
                             "wykonano."))
        .arg(dataSetName.isEmpty() ? QString() : QLatin1Char(' ') + dataSetName, kind.Word.left(40));
}
