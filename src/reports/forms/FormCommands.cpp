/*
 * Runs a data-entry button's SQL commands over the form's in-memory tables through the FSql
 * engine; any table a command names must first be given to it with AddTable. Each command is
 * sorted first: one with a FOR word is a loop, split into its bounds and body, and any other runs
 * once. Before a command runs, each bracketed sub-query in it is run and replaced by its first
 * value as a quoted text literal. Errors carry the button's name when one is set, and are shown
 * through FReportError when it is set, otherwise through the shell.
 */
#include "reports/forms/FormCommands.h"
#include "platform/Abort.h"
#include "platform/MemTable.h"
#include "platform/data/SqlParameters.h"
#include "platform/data/StatementWait.h"
#include "shell/QrSlave.h"
#include "platform/QuotedText.h"
#include <QDateTime>
#include <limits>

namespace {

// Bound to the form's cursor number, and only for commands run once; a loop's body runs without
// it.
const QString kSqlCursor = QStringLiteral("SqlCursor");

// The next `c` at or past `from` outside quoted texts, or -1: a placeholder's "[" and the "]"
// that closes it.
qsizetype FindOutsideQuotes(const QString& text, qsizetype from, QChar c)
{
    for (qsizetype i = from; i < text.size();) {
        const QChar at = text.at(i);
        if (at == QLatin1Char('\'') || at == QLatin1Char('"'))
            i = SqlQuotedEnd(text, i);
        else if (at == c)
            return i;
        else
            ++i;
    }
    return -1;
}

bool IsWordChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_');
}

// The words of a command outside quoted texts and placeholders, with their places, in text order.
struct TWord {
    qsizetype start, end;
    QString upper;
};

// A "[" skips to just past its closing "]", or to the end of the text when none closes it, so
// words inside sub-queries never count. Words longer than five characters are dropped: "SELECT" is
// not kept, "BEGIN" is, and FOR, TO, BEGIN and END all fit.
QVector<TWord> CommandWords(const QString& text)
{
    QVector<TWord> words;
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            i = SqlQuotedEnd(text, i);
        } else if (c == QLatin1Char('[')) {
            const qsizetype close = FindOutsideQuotes(text, i + 1, QLatin1Char(']'));
            i = close < 0 ? n : close + 1;
        } else if (IsWordChar(c)) {
            const qsizetype start = i;
            while (i < n && IsWordChar(text.at(i)))
                ++i;
            // only the loop's words matter
            if (i - start <= 5)
                words.append({start, i, text.mid(start, i - start).toUpper()});
        } else {
            ++i;
        }
    }
    return words;
}

// Returns an index into the word list, not into the text, compared in upper case.
qsizetype FindWord(const QVector<TWord>& words, const char* word, qsizetype from)
{
    for (qsizetype k = from; k < words.size(); ++k)
        if (words[k].upper == QLatin1String(word))
            return k;
    return -1;
}

} // namespace

// FOR anywhere outside quotes and brackets makes a loop. A "[" outside quotes gives xqSelect, and
// so does a command with neither "[" nor ":". Only a ":", which may sit inside quotes, gives
// xqParameter.
TSQLXQueryExpression GetSQLXQueryExpression(const QString& command)
{
    if (FindWord(CommandWords(command), "FOR", 0) >= 0)
        return xqForSelect;
    if (FindOutsideQuotes(command, 0, QLatin1Char('[')) >= 0)
        return xqSelect;
    if (command.contains(QLatin1Char(':')))
        return xqParameter;
    return xqSelect;
}

// FOR is the first such word, TO the first after it and BEGIN the first after TO, while END is the
// last one after BEGIN, so an END inside the body stays in it. The parts are left untrimmed: "FOR
// 1 TO [select n from t] BEGIN delete from t END" gives " 1 ", " [select n from t] " and " delete
// from t ". A missing word returns the parts without setting complete.
TFormLoopParts SplitForLoop(const QString& command)
{
    TFormLoopParts parts;
    const QVector<TWord> words = CommandWords(command);
    const qsizetype forAt = FindWord(words, "FOR", 0);
    const qsizetype toAt = forAt < 0 ? -1 : FindWord(words, "TO", forAt + 1);
    const qsizetype beginAt = toAt < 0 ? -1 : FindWord(words, "BEGIN", toAt + 1);
    qsizetype endAt = -1;
    if (beginAt >= 0)
        for (qsizetype k = words.size() - 1; k > beginAt && endAt < 0; --k)
            if (words[k].upper == QLatin1String("END"))
                endAt = k;
    if (endAt < 0)
        return parts;
    const auto between = [&](qsizetype a, qsizetype b) {
        return command.mid(words[a].end, words[b].start - words[a].end);
    };
    parts.from = between(forAt, toAt);
    parts.to = between(toAt, beginAt);
    parts.body = between(beginAt, endAt);
    parts.complete = true;
    return parts;
}

// An invalid or null value gives an empty string. True becomes "-1", and float, currency and BCD
// values go through FloatToSQL with 4 decimals. Blob, graphic and unknown fields give an empty
// string.
QString FieldDataValueToStr(platform::FieldType type, const QVariant& value)
{
    using platform::FieldType;
    if (!value.isValid() || value.isNull())
        return {};
    switch (type) {
    case FieldType::String:
    case FieldType::WideString:
    case FieldType::Memo:
    case FieldType::WideMemo: return platform::valueToText(value);
    case FieldType::SmallInt:
    case FieldType::Integer:
    case FieldType::LargeInt: return QString::number(value.toLongLong());
    case FieldType::Boolean: return value.toBool() ? QStringLiteral("-1") : QStringLiteral("0");
    case FieldType::Float:
    case FieldType::Currency:
    case FieldType::FMTBcd: return shell::FloatToSQL(value.toDouble(), 4);
    case FieldType::Date: return shell::DateToSQL(value.toDate());
    case FieldType::Time: return value.toTime().toString(QStringLiteral("HH:mm:ss"));
    case FieldType::DateTime: return value.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    case FieldType::Blob:
    case FieldType::Graphic:
    case FieldType::Unknown: break;
    }
    return {};
}

// Each apostrophe is doubled, so O'Brien becomes 'O''Brien', and an empty value becomes ''.
QString SqlTextLiteral(const QString& value)
{
    return QLatin1Char('\'') + QString(value).replace(QLatin1Char('\''), QLatin1String("''")) + QLatin1Char('\'');
}

// Removes every apostrophe, space and line break, not just those at the ends, so "'1 2'" gives
// "12"; tabs stay.
QString StripQuotesAndSpaces(QString text)
{
    text.remove(QLatin1Char('\''));
    text.remove(QLatin1Char(' '));
    text.remove(QLatin1Char('\r'));
    text.remove(QLatin1Char('\n'));
    return text;
}

TFormCommands::TFormCommands(int sqlCursor) : FSqlCursor(sqlCursor)
{
    shell::SetLocalSQLFormats(FSql);
}

void TFormCommands::AddTable(platform::MemTable* table)
{
    FSql.addTable(table->name(), table);
}

// ReportMessage raises and catches its own error so that this always runs inside a handler, as it
// does when called from ParseSqlCommand.
void TFormCommands::Report()
{
    if (FReportError)
        FReportError();
    else
        shell::ReportException();
}

QString TFormCommands::Named(const QString& text) const
{
    return FButtonName.isEmpty() ? text : QStringLiteral("Przycisk %1: %2").arg(FButtonName, text);
}

void TFormCommands::ReportMessage(const QString& text)
{
    try {
        throw EFormCommandError(Named(text));
    } catch (const EFormCommandError&) {
        Report();
    }
}

// The sub-query runs with no parameters. No columns is an error, no rows gives an empty string,
// and otherwise the first row's first column is converted by that column's type.
QString TFormCommands::GetSQLXQueryExpressionValue(const QString& query)
{
    const std::unique_ptr<platform::MemTable> result = Exec(query, {});
    if (!result || result->fieldCount() == 0)
        throw EFormCommandError(
            QStringLiteral("Zapytanie [%1] nie zwraca żadnej kolumny.").arg(platform::QuotedText(query)));
    if (!result->first())
        return {};
    return FieldDataValueToStr(result->fieldDefs().first().type, result->value(0));
}

// Text outside brackets is copied as is, and each [query] becomes its value as a literal: "update
// t set a=[select max(a) from t]" gives "update t set a='7'" when the maximum is 7. A failing
// sub-query other than an abort is reported, and '' takes its place while the command goes on. A
// "[" without its "]" throws.
QString TFormCommands::ParseSqlCommand(const QString& text)
{
    QString out;
    qsizetype pos = 0;
    for (;;) {
        const qsizetype open = FindOutsideQuotes(text, pos, QLatin1Char('['));
        if (open < 0)
            break;
        const qsizetype close = FindOutsideQuotes(text, open + 1, QLatin1Char(']'));
        if (close < 0)
            throw EFormCommandError(
                Named(QStringLiteral("W poleceniu SQL brakuje znaku ] zamykającego zapytanie rozpoczęte znakiem [:\n%1")
                          .arg(platform::QuotedText(text.mid(open)))));
        out += QStringView(text).mid(pos, open - pos);
        QString value;
        try {
            value = GetSQLXQueryExpressionValue(text.mid(open + 1, close - open - 1));
        } catch (const EAbort&) {
            throw; // "Anuluj" ends the command
        } catch (const std::exception& e) {
            if (FButtonName.isEmpty())
                Report();
            else
                ReportMessage(QString::fromUtf8(e.what()));
        }
        out += SqlTextLiteral(value);
        pos = close + 1;
    }
    out += QStringView(text).mid(pos);
    return out;
}

// "[select count(*) from t]" becomes "'5'" after substitution and then 5. A non-number or a value
// outside the int range is reported and gives false.
bool TFormCommands::GetForSelectVar(const QString& text, qint64& value)
{
    const QString bound = StripQuotesAndSpaces(ParseSqlCommand(text));
    bool ok = false;
    value = bound.toLongLong(&ok);
    if (ok && value >= std::numeric_limits<int>::min() && value <= std::numeric_limits<int>::max())
        return true;
    ReportMessage(QStringLiteral("'%1' nie jest prawidłową liczbą całkowitą.").arg(platform::QuotedText(bound)));
    return false;
}

// Blank commands are skipped. A timeout gets the button's name and is thrown on, and an engine
// error is wrapped with the command's text.
void TFormCommands::Run(const QString& sql, bool withCursor)
{
    if (sql.trimmed().isEmpty())
        return;
    QVariantMap params;
    if (withCursor)
        params.insert(kSqlCursor, FSqlCursor);
    try {
        Exec(sql, params);
    } catch (ECommandTimeout& e) {
        if (!FButtonName.isEmpty())
            e.NameSource(QStringLiteral("przycisku %1").arg(FButtonName));
        throw;
    } catch (const platform::LocalSqlError& e) {
        // the engine's text alone does not say which of the button's commands failed
        throw EFormCommandError(
            Named(QStringLiteral("%1\n\nPolecenie SQL:\n%2").arg(e.message(), platform::QuotedText(sql.trimmed()))));
    }
}

std::unique_ptr<platform::MemTable> TFormCommands::Exec(const QString& sql, const QVariantMap& params)
{
    return FSql.exec(sql, params);
}

// Each turn parses the body again, so its sub-queries run once per step and see what earlier steps
// changed.
void TFormCommands::ExecuteSqlCommand(const QString& command)
{
    if (GetSQLXQueryExpression(command) != xqForSelect) {
        Run(ParseSqlCommand(command), true);
        return;
    }
    const TFormLoopParts loop = SplitForLoop(command);
    if (!loop.complete) {
        ReportMessage(QStringLiteral("Pętla musi mieć postać FOR od TO do BEGIN polecenie END:\n%1")
                          .arg(platform::QuotedText(command)));
        return;
    }
    qint64 from = 0, to = 0;
    // A bound that cannot be read is reported and the body runs not at all (rather than once, from
    // 0 to 0): a delete or insert in it would change the form's rows on numbers nobody wrote.
    if (!GetForSelectVar(loop.from, from) || !GetForSelectVar(loop.to, to))
        return;
    // FOR 1 TO 3 gives 3 steps and FOR 5 TO 1 gives none. With both bounds within int range the
    // difference cannot overflow qint64, and too many steps throw before any step runs.
    const qint64 steps = to < from ? 0 : to - from + 1;
    if (steps > FMaxLoopSteps)
        throw EFormCommandError(
            Named(QStringLiteral("Pętla FOR %1 TO %2 wykonałaby się %3 razy; najwięcej można %4 razy.")
                      .arg(from)
                      .arg(to)
                      .arg(steps)
                      .arg(FMaxLoopSteps)));
    for (qint64 step = 0; step < steps; ++step)
        Run(ParseSqlCommand(loop.body), false);
}
