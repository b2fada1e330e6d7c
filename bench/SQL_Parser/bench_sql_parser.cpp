// Speed of the SQL tokenizer and statement parser on a generated corpus of SELECT texts (the
// same every run), of the full parse with the list of tables read, in MB/s of this thread's
// processor time; for texts of growing length, the parse and the clean-up per token (a tenfold
// step of the length must not make a token cost 1.5 times as much, fitted over the sizes); and the same statements
// through python3-sqlparse, both sides in processor time, side by side in every round. Every
// figure is judged as BenchJudge.h says.
#include "BenchData.h"
#include "BenchJudge.h"
#include "SQL_Parser/AdvancedSQLParser.h"
#include "SQL_Parser/SQLStatementPartList.h"
#include "SQL_Parser/SelectSQLStatement.h"
#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <malloc.h>
#include <map>
#include <random>
#include <vector>
#include <time.h>

using namespace sqlparser;

namespace {

// A corpus of varied SELECT statements, the same on every run.
QStringList MakeStatements(qsizetype targetBytes)
{
    std::mt19937 rng(20261212);
    auto pick = [&](int n) { return int(rng() % unsigned(n)); };
    const char* const tables[] = {"orders", "customers", "\"Order Lines\"", "s.products", "faktury", "kontrahenci"};
    const char* const columns[] = {"id", "name", "amount", "created_at", "\"Net Value\"", "qty", "price", "status"};
    const char* const strings[] = {"'open'", "'Łódź'", "'zamówienie nr 5'", "'x'''", "'2026-01-31'"};
    QStringList out;
    qsizetype bytes = 0;
    while (bytes < targetBytes) {
        QString s = QStringLiteral("select ");
        if (pick(4) == 0)
            s += QStringLiteral("distinct ");
        const int fields = 1 + pick(8);
        for (int i = 0; i < fields; ++i) {
            if (i)
                s += QStringLiteral(", ");
            switch (pick(4)) {
            case 0: s += QStringLiteral("t.%1").arg(QString::fromUtf8(columns[pick(8)])); break;
            case 1: s += QStringLiteral("sum(t.%1) as total_%2").arg(QString::fromUtf8(columns[pick(8)])).arg(i); break;
            case 2: s += QStringLiteral("%1 * 1.23e+2").arg(QString::fromUtf8(columns[pick(8)])); break;
            default: s += QString::fromUtf8(columns[pick(8)]); break;
            }
        }
        s += QStringLiteral("\r\nfrom %1 t").arg(QString::fromUtf8(tables[pick(6)]));
        if (pick(2) == 0)
            s += QStringLiteral(" left join %1 u on u.id = t.%2")
                     .arg(QString::fromUtf8(tables[pick(6)]), QString::fromUtf8(columns[pick(8)]));
        s += QStringLiteral("\r\nwhere t.status = %1 and t.qty >= :min_qty -- filter\r\n")
                 .arg(QString::fromUtf8(strings[pick(5)]));
        if (pick(3) == 0)
            s += QStringLiteral("  and t.id in (select id from archive /* old rows */ where year < 2020)\r\n");
        if (pick(2) == 0)
            s += QStringLiteral("group by t.id, t.name having count(*) > %1\r\n").arg(pick(100));
        s += QStringLiteral("order by 1 desc, t.name\r\n;\r\n");
        bytes += s.toUtf8().size();
        out << s;
    }
    return out;
}

const QStringList& Statements()
{
    static const QStringList statements = MakeStatements(4 * 1000 * 1000);
    return statements;
}

const QString& Corpus()
{
    static const QString corpus = Statements().join(QString());
    return corpus;
}

qsizetype CorpusBytes()
{
    static const qsizetype bytes = Corpus().toUtf8().size();
    return bytes;
}

// Feeds the text to the parser token by token; returns the number of tokens.
template <class Parser>
std::int64_t Walk(Parser& parser, const QString& text)
{
    std::int64_t tokens = 0;
    parser.SetText(text);
    while (parser.TokenType() != stEnd) {
        parser.NextToken();
        ++tokens;
    }
    return tokens;
}

// This thread's processor time in seconds: other work on the machine does
// not count, as it would in wall time.
double ThreadSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// Processor seconds of the best of `repeats` passes over the statements: the tokenizer over
// their text, the full parse of each, or the full parse and then the names of the tables each
// reads (as the offline packages use it).
enum class Pass { Tokenize, Parse, AllTables };
double BestCpuSeconds(const QStringList& statements, Pass pass, int repeats)
{
    const QString text = pass == Pass::Tokenize ? statements.join(QString()) : QString();
    double best = 1e30;
    std::int64_t tables = 0;
    for (int r = 0; r < repeats; ++r) {
        const double start = ThreadSeconds();
        if (pass == Pass::Tokenize) {
            TgaBasicSQLParser scanner;
            Walk(scanner, text);
        } else {
            TgaAdvancedSQLParser parser;
            for (const QString& s : statements) {
                Walk(parser, s);
                if (pass != Pass::AllTables)
                    continue;
                TgaListOfSQLTokenLists* all = parser.CurrentStatement()->AllTables();
                for (TdllNode* n = all->Head()->dllnNext; n != all->Tail(); n = n->dllnNext)
                    tables += static_cast<TgaSQLTable*>(n->dllnData)->TableName().size() > 0;
            }
        }
        best = std::min(best, ThreadSeconds() - start);
    }
    if (pass == Pass::AllTables && tables == 0)
        std::printf("  no table read\n");
    return best;
}

// "IN (...)": every token after IN goes to a parenthesised list of parts.
class InListPartList : public TgaSQLStatementPartList {
    TGA_CLASS(InListPartList)
public:
    explicit InListPartList(TgaCustomSQLStatement* owner)
        : TgaSQLStatementPartList(owner, &CreateStatementPart<TgaSQLStatementPart>)
    {
        SetParenEnclosedList(true);
    }
};

class InListStatement : public TgaCustomSQLStatement {
    TGA_CLASS(InListStatement)
public:
    using TgaCustomSQLStatement::TgaCustomSQLStatement;
    ~InListStatement() override { FList.reset(); }
    TSQLStatementType GetStatementType() const override { return sstUnknown; }
    void DoTokenAddedInState(TgaObject* sender, TgaSQLTokenObj* token) override
    {
        if (!FList) {
            if (token->TokenSymbolIs(QStringLiteral("IN")))
                FInSeen = true;
            else if (FInSeen)
                FList = gaNew<InListPartList>(this);
        }
        if (FList && !FList->ParseComplete())
            FList->ExecuteTokenAdded(sender, token);
    }

private:
    std::unique_ptr<InListPartList> FList;
    bool FInSeen = false;
};

// "0, 1, ..., items - 1".
QString NumberList(int items)
{
    QString s;
    for (int i = 0; i < items; ++i) {
        if (i)
            s += QStringLiteral(", ");
        s += QString::number(i);
    }
    return s;
}

QString InListText(int items)
{
    return QStringLiteral("inlist * from t where x in (") + NumberList(items) + QStringLiteral(")\r\n");
}

// Parse and clean-up of one size of a series, in processor time per token.
struct Step {
    double parse = 1e30, cleanUp = 1e30;
};

// Parses copies of the text and then frees them, timing each of the two
// steps. Each step handles about as many tokens at every size (a short text
// is parsed many times over before the copies are freed), so memory costs
// the same at every size and the time per token shows how the work grows
// with the length of a text.
Step ParseOnce(const QString& text, int items)
{
    const int copies = std::max(1, 100000 / items);
    std::vector<std::unique_ptr<TgaAdvancedSQLParser>> parsers(static_cast<std::size_t>(copies));
    std::int64_t tokens = 0;
    const double start = ThreadSeconds();
    for (auto& parser : parsers) {
        parser = std::make_unique<TgaAdvancedSQLParser>();
        parser->SetText(text);
        while (parser->TokenType() != stEnd) {
            parser->NextToken();
            ++tokens;
        }
    }
    const double parsed = ThreadSeconds();
    for (auto& parser : parsers)
        parser.reset();
    const double freed = ThreadSeconds();
    return {(parsed - start) * 1e9 / double(tokens), (freed - parsed) * 1e9 / double(tokens)};
}

constexpr int kSizes[] = {10, 100, 1000, 10000, 100000};

// The series measured in rounds: every round parses every size once, the
// sizes in another order each round, and each size keeps its best round. A
// machine whose load changes while the series runs slows all sizes alike
// rather than the last ones.
std::map<int, Step> Series(const std::function<QString(int)>& text, int rounds)
{
    std::map<int, QString> texts;
    for (const int items : kSizes)
        texts[items] = text(items);
    std::map<int, Step> best;
    const int sizes = int(std::size(kSizes));
    for (int round = 0; round < rounds; ++round)
        for (int k = 0; k < sizes; ++k) {
            const int items = kSizes[(k + round) % sizes];
            const Step step = ParseOnce(texts[items], items);
            Step& b = best[items];
            b.parse = std::min(b.parse, step.parse);
            b.cleanUp = std::min(b.cleanUp, step.cleanUp);
        }
    return best;
}

// A real SELECT whose WHERE clause grows: "x in (0, 1, ...)" as an
// expression with a sub-expression, and as many OR'ed comparisons in a
// sub-select of a sub-select, whose fields every enclosing statement lists.
QString GrowingSelect(int items)
{
    QString s = QStringLiteral("select a, b from t where x in (") + NumberList(items)
                + QStringLiteral(") or y in (select c from u where z in (select d from v where ");
    for (int i = 0; i < items / 4; ++i)
        s += QStringLiteral("v.c%1 = :p or ").arg(i % 10);
    s += QStringLiteral("d is null)) order by a\r\n");
    return s;
}

// Processor seconds of python3-sqlparse's best repeat over the file: its
// lexer and its parse; 0 when it could not run.
std::pair<double, double> SqlparseCpuSeconds(const QString& file, int repeats)
{
    QProcess python;
    python.setProcessChannelMode(QProcess::MergedChannels);
    python.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral(SQLPARSE_BASELINE_SCRIPT), file, QString::number(repeats)});
    if (!python.waitForFinished(-1) || python.exitCode() != 0) {
        std::printf("  sqlparse did not run: %s\n", python.readAll().constData());
        return {0, 0};
    }
    double lexer = 0, parse = 0;
    for (const QByteArray& line : python.readAll().split('\n')) {
        const QList<QByteArray> words = line.split(' ');
        if (line.startsWith("lexer cpu ") && words.size() > 2)
            lexer = words[2].toDouble();
        if (line.startsWith("parse cpu ") && words.size() > 2)
            parse = words[2].toDouble();
    }
    return {lexer, parse};
}

// How the cost per token grows over a tenfold step of the length, of the parse and of the
// clean-up: fitted over every size (least squares of its logarithm against the size's), so that a
// size that happens to suit the caches does not pass for growth; printed size by size.
std::pair<double, double> GrowthPerTenfold(const char* title, const std::map<int, Step>& series)
{
    QString line = QStringLiteral("    %1, ns per token parsed/freed:").arg(QString::fromLatin1(title));
    double n = 0, sx = 0, sxx = 0, sp = 0, sxp = 0, sc = 0, sxc = 0;
    for (const auto& [items, step] : series) {
        line += QStringLiteral(" %1: %2/%3").arg(items).arg(step.parse, 0, 'f', 1).arg(step.cleanUp, 0, 'f', 1);
        const double x = std::log10(double(items)), p = std::log10(step.parse), c = std::log10(step.cleanUp);
        n += 1;
        sx += x;
        sxx += x * x;
        sp += p;
        sxp += x * p;
        sc += c;
        sxc += x * c;
    }
    std::printf("%s\n", qPrintable(line));
    const double d = n * sxx - sx * sx;
    if (n < 2 || d <= 0)
        return {0, 0};
    return {std::pow(10, (n * sxp - sx * sp) / d), std::pow(10, (n * sxc - sx * sc) / d)};
}

} // namespace

int main(int argc, char** argv)
{
    // Keep freed memory in the process: otherwise every large parse pays for
    // the kernel handing its pages back, which hides the parser's own cost.
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    mallopt(M_MMAP_THRESHOLD, 1 << 30);
    // This process and sqlparse beside it on one core.
    bench::HoldToCores(1);
    QCoreApplication app(argc, argv);
    const int least = argc > 1 ? std::atoi(argv[1]) : 5;
    bench::Judge judge(QStringLiteral("bench_sql_parser"));
    using bench::Kind;
    // clang-format off
    judge.Declare({"sql_parser.tokenize",          "tokenizer over the corpus",                           Kind::Cpu,      false, 0, 1, "MB/s"});
    judge.Declare({"sql_parser.parse",             "full parse of each statement",                        Kind::Cpu,      false, 0, 1, "MB/s"});
    judge.Declare({"sql_parser.all_tables",        "full parse and the tables each statement reads",      Kind::Cpu,      false, 0, 1, "MB/s"});
    judge.Declare({"sql_parser.in_list.parse",     "IN list, parse: growth of the cost per token over a tenfold length",          Kind::CpuRatio, true, 1.5});
    judge.Declare({"sql_parser.in_list.clean_up",  "IN list, clean-up: growth of the cost per token over a tenfold length",       Kind::CpuRatio, true, 1.5});
    judge.Declare({"sql_parser.growing.parse",     "growing SELECT, parse: growth of the cost per token over a tenfold length",   Kind::CpuRatio, true, 1.5});
    judge.Declare({"sql_parser.growing.clean_up",  "growing SELECT, clean-up: growth of the cost per token over a tenfold length", Kind::CpuRatio, true, 1.5});
    judge.Declare({"sql_parser.sqlparse.lexer",    "tokenizer's speed / sqlparse lexer's",                Kind::CpuRatio, false});
    judge.Declare({"sql_parser.sqlparse.parse",    "full parse's speed / sqlparse.parse's",               Kind::CpuRatio, false});
    // clang-format on
    const double mb = double(CorpusBytes()) / 1e6;
    std::printf("corpus: %lld statements, %.2f MB\n", qlonglong(Statements().size()), mb);
    TgaAdvancedSQLParser::AddStatementClass(QStringLiteral("INLIST"), StatementClassOf<InListStatement>());

    // Each round: the best of three passes of the tokenizer, of two of each parse.
    std::printf("\nthe corpus, processor time of this thread, the best of a round's passes:\n");
    bench::RunRounds(judge, least, 3 * least, [&](int round) {
        const double tokenize = mb / BestCpuSeconds(Statements(), Pass::Tokenize, 3);
        const double parse = mb / BestCpuSeconds(Statements(), Pass::Parse, 2);
        const double tables = mb / BestCpuSeconds(Statements(), Pass::AllTables, 2);
        judge.Add("sql_parser.tokenize", tokenize);
        judge.Add("sql_parser.parse", parse);
        judge.Add("sql_parser.all_tables", tables);
        std::printf("  round %d: tokenizer %.1f MB/s, parse %.1f MB/s, parse and tables %.1f MB/s\n", round + 1,
                    tokenize, parse, tables);
        std::fflush(stdout);
        return true;
    });

    // A round of a series: each size its best of three passes (a pass takes a fraction of a
    // second), the sizes in another order each pass.
    std::printf("\ntexts of growing length, each size the best of three passes a round:\n");
    bench::RunRounds(judge, least, 3 * least, [&](int round) {
        std::printf("  round %d:\n", round + 1);
        const auto [inParse, inCleanUp] = GrowthPerTenfold("IN list", Series(InListText, 3));
        const auto [growParse, growCleanUp] = GrowthPerTenfold("growing SELECT", Series(GrowingSelect, 3));
        judge.Add("sql_parser.in_list.parse", inParse);
        judge.Add("sql_parser.in_list.clean_up", inCleanUp);
        judge.Add("sql_parser.growing.parse", growParse);
        judge.Add("sql_parser.growing.clean_up", growCleanUp);
        std::fflush(stdout);
        return true;
    });

    // Against python3-sqlparse over the same statements, processor time on both sides, side by
    // side: each round one run of sqlparse and the best of three here. sqlparse is slow: a tenth
    // of the corpus serves.
    const QStringList sample = Statements().mid(0, Statements().size() / 10);
    const QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("sql_sample.sql"));
    QFile out(file);
    if (out.open(QIODevice::WriteOnly))
        out.write(sample.join(QString()).toUtf8());
    out.close();
    const double sampleMb = double(out.size()) / 1e6;
    std::printf("\nagainst python3-sqlparse, %.2f MB, processor time:\n", sampleMb);
    bench::RunRounds(judge, least, 3 * least, [&](int round) {
        const auto [lexer, parse] = SqlparseCpuSeconds(file, 1);
        if (lexer <= 0 || parse <= 0) {
            judge.Fail(QStringLiteral("python3-sqlparse did not run"));
            return false;
        }
        const double tokenizer = BestCpuSeconds(sample, Pass::Tokenize, 3),
                     parser = BestCpuSeconds(sample, Pass::Parse, 3);
        judge.AddSides("sql_parser.sqlparse.lexer", lexer, tokenizer);
        judge.AddSides("sql_parser.sqlparse.parse", parse, parser);
        std::printf("  round %d: tokenizer %.4f s, %.1fx the lexer; full parse %.3f s, %.1fx sqlparse.parse\n",
                    round + 1, tokenizer, lexer / tokenizer, parser, parse / parser);
        std::fflush(stdout);
        return true;
    });
    return judge.Finish();
}
