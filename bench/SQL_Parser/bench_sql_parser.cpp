// Speed of the SQL tokenizer and statement parser on a generated corpus of
// SELECT texts, of the full parse with the list of tables read, and, for
// texts of growing length, of the parse and of the clean-up per token (exits
// 1 when a tenfold step of the length makes a token cost 1.5 times as much);
// then the same statements through python3-sqlparse, both sides in
// processor time.
#include "BenchMachine.h"
#include "SQL_Parser/AdvancedSQLParser.h"
#include "SQL_Parser/SQLStatementPartList.h"
#include "SQL_Parser/SelectSQLStatement.h"
#include <QFile>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <algorithm>
#include <benchmark/benchmark.h>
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

void BM_TokenizeCorpus(benchmark::State& state)
{
    const QString& text = Corpus();
    std::int64_t tokens = 0;
    for (auto _ : state) {
        TgaBasicSQLParser scanner;
        tokens += Walk(scanner, text);
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * CorpusBytes());
    state.SetItemsProcessed(tokens);
}
BENCHMARK(BM_TokenizeCorpus)->Unit(benchmark::kMillisecond);

void BM_ParseCorpus(benchmark::State& state)
{
    const QStringList& statements = Statements();
    std::int64_t tokens = 0;
    for (auto _ : state) {
        TgaAdvancedSQLParser parser;
        for (const QString& s : statements) {
            tokens += Walk(parser, s);
        }
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * CorpusBytes());
    state.SetItemsProcessed(tokens);
}
BENCHMARK(BM_ParseCorpus)->Unit(benchmark::kMillisecond);

// The full parse as the offline packages use it: every statement parsed,
// then the names of the tables it reads.
void BM_ParseCorpusAllTables(benchmark::State& state)
{
    const QStringList& statements = Statements();
    std::int64_t tokens = 0;
    std::int64_t tables = 0;
    for (auto _ : state) {
        TgaAdvancedSQLParser parser;
        for (const QString& s : statements) {
            tokens += Walk(parser, s);
            TgaListOfSQLTokenLists* all = parser.CurrentStatement()->AllTables();
            for (TdllNode* n = all->Head()->dllnNext; n != all->Tail(); n = n->dllnNext) {
                tables += static_cast<TgaSQLTable*>(n->dllnData)->TableName().size() > 0;
            }
        }
    }
    benchmark::DoNotOptimize(tables);
    state.SetBytesProcessed(std::int64_t(state.iterations()) * CorpusBytes());
    state.SetItemsProcessed(tokens);
    state.counters["tables"] = benchmark::Counter(double(tables) / double(state.iterations()));
}
BENCHMARK(BM_ParseCorpusAllTables)->Unit(benchmark::kMillisecond);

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

// This thread's processor time in seconds: other work on the machine does
// not count, as it would in wall time.
double ThreadSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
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

// Keeps the corpus benchmarks' MB/s for the summary.
class SummaryReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            const auto bytes = run.counters.find("bytes_per_second");
            if (run.run_type == Run::RT_Iteration && !run.error_occurred && bytes != run.counters.end())
                MBps[run.benchmark_name()] = double(bytes->second) / 1e6;
        }
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> MBps;
};

// Time per token is flat when no tenfold step of the size makes it grow by
// 1.5 times or more: work that is linear in the tokens, in time as well as
// in steps.
constexpr double kFlatStep = 1.5;

bool ReportFlatness(const std::string& title, const std::map<int, double>& nsPerToken)
{
    bool flat = true;
    double previous = 0;
    for (const auto& [items, ns] : nsPerToken) {
        const double step = previous > 0 ? ns / previous : 1.0;
        std::printf("  %s, %6d items: %7.1f ns per token (x%.2f)\n", title.c_str(), items, ns, step);
        if (step >= kFlatStep)
            flat = false;
        previous = ns;
    }
    if (!nsPerToken.empty()) {
        const double ratio = nsPerToken.rbegin()->second / nsPerToken.begin()->second;
        std::printf("  %s: largest against smallest x%.2f, every tenfold step under x%.1f: %s\n", title.c_str(), ratio,
                    kFlatStep, flat ? "flat" : "NOT FLAT");
    }
    return flat;
}

bool ReportSeries(const char* title, const std::map<int, Step>& series)
{
    std::map<int, double> parse, cleanUp;
    for (const auto& [items, step] : series) {
        parse[items] = step.parse;
        cleanUp[items] = step.cleanUp;
    }
    const bool parseFlat = ReportFlatness(std::string(title) + " parse", parse);
    return ReportFlatness(std::string(title) + " clean-up", cleanUp) && parseFlat;
}

// Processor seconds of the best repeat: the tokenizer over the text, or the
// full parse of each statement.
double BestCpuSeconds(const QStringList& statements, bool parse, int repeats)
{
    const QString text = statements.join(QString());
    double best = 1e30;
    for (int r = 0; r < repeats; ++r) {
        const double start = ThreadSeconds();
        if (parse) {
            TgaAdvancedSQLParser parser;
            for (const QString& s : statements)
                Walk(parser, s);
        } else {
            TgaBasicSQLParser scanner;
            Walk(scanner, text);
        }
        best = std::min(best, ThreadSeconds() - start);
    }
    return best;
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
        std::printf("  %s\n", line.constData());
        const QList<QByteArray> words = line.split(' ');
        if (line.startsWith("lexer cpu ") && words.size() > 2)
            lexer = words[2].toDouble();
        if (line.startsWith("parse cpu ") && words.size() > 2)
            parse = words[2].toDouble();
    }
    return {lexer, parse};
}

} // namespace

int main(int argc, char** argv)
{
    // Keep freed memory in the process: otherwise every large parse pays for
    // the kernel handing its pages back, which hides the parser's own cost.
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    mallopt(M_MMAP_THRESHOLD, 1 << 30);
    std::printf("corpus: %lld statements, %.2f MB; %s\n", qlonglong(Statements().size()), double(CorpusBytes()) / 1e6,
                qPrintable(bench::LoadText()));

    TgaAdvancedSQLParser::AddStatementClass(QStringLiteral("INLIST"), StatementClassOf<InListStatement>());
    benchmark::Initialize(&argc, argv);
    SummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    std::printf("\nsummary (processor time of this thread)\n");
    for (const auto& [name, mb] : reporter.MBps)
        std::printf("  %-28s %8.1f MB/s\n", name.c_str(), mb);
    // A round of a series takes a fraction of a second; many rounds let each size find a quiet
    // moment on a loaded machine.
    constexpr int kRounds = 21;
    bool flat = ReportSeries("IN list", Series(InListText, kRounds));
    flat = ReportSeries("growing SELECT", Series(GrowingSelect, kRounds)) && flat;

    // Against python3-sqlparse over the same statements, processor time on both sides (the
    // best of several repeats each), so the ratio holds on a loaded machine. sqlparse is slow:
    // a tenth of the corpus serves.
    const QStringList sample = Statements().mid(0, Statements().size() / 10);
    const QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("sql_sample.sql"));
    QFile out(file);
    if (out.open(QIODevice::WriteOnly))
        out.write(sample.join(QString()).toUtf8());
    out.close();
    const double mb = double(out.size()) / 1e6;
    constexpr int kRepeats = 15, kSqlparseRepeats = 5;
    std::printf("\nagainst python3-sqlparse, %.2f MB, processor time, best of %d here and of %d there:\n", mb, kRepeats,
                kSqlparseRepeats);
    const auto [lexer, parse] = SqlparseCpuSeconds(file, kSqlparseRepeats);
    const double tokenizer = BestCpuSeconds(sample, false, kRepeats), parser = BestCpuSeconds(sample, true, kRepeats);
    std::printf("  tokenizer %.3f s (%.1f MB/s), full parse %.3f s (%.1f MB/s)\n", tokenizer, mb / tokenizer, parser,
                mb / parser);
    if (lexer > 0 && parse > 0)
        std::printf("  tokenizer %.1fx the sqlparse lexer, full parse %.1fx sqlparse.parse\n", lexer / tokenizer,
                    parse / parser);
    std::printf("%s\n", flat ? "every series flat" : "a series is NOT FLAT");
    return flat ? 0 : 1;
}
