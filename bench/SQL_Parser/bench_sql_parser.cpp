// Speed of the SQL tokenizer and statement parser on a generated corpus of
// SELECT texts, of the full parse with the list of tables read, and, for
// texts of growing length, of the parse and of the clean-up per token.
#include "SQL_Parser/AdvancedSQLParser.h"
#include "SQL_Parser/SQLStatementPartList.h"
#include "SQL_Parser/SelectSQLStatement.h"
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QStringList>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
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

// What a size benchmark times, in this thread's processor time: the parse
// alone, or the clean-up alone (the parser freed with its statement, every
// token and part).
enum class Timed { Parse = 0, CleanUp = 1 };

// This thread's processor time in seconds: other work on the machine does
// not count, as it would in wall time.
double ThreadSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// What reading the clock costs, taken off every timed step.
double ClockCost()
{
    static const double cost = [] {
        double best = 1;
        for (int i = 0; i < 1000; ++i) {
            const double a = ThreadSeconds();
            best = std::min(best, ThreadSeconds() - a);
        }
        return best;
    }();
    return cost;
}

// Parses copies of the text and then frees them, timing one of the two
// steps. Each step handles about as many tokens at every size (a short text
// is parsed many times over before the copies are freed), so memory costs
// the same at every size and the time per token shows how the work grows
// with the length of a text.
void ParseTimed(benchmark::State& state, const QString& text, int items, Timed timed)
{
    const int copies = std::max(1, 100000 / items);
    const qsizetype bytes = text.toUtf8().size();
    std::int64_t tokens = 0;
    std::vector<std::unique_ptr<TgaAdvancedSQLParser>> parsers(static_cast<std::size_t>(copies));
    for (auto _ : state) {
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
        const double seconds = timed == Timed::Parse ? parsed - start : freed - parsed;
        state.SetIterationTime(std::max(seconds - ClockCost(), 1e-9));
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * copies * bytes);
    state.SetItemsProcessed(tokens);
}

// Time per token, the best of the repetitions, by series and size.
std::map<std::string, std::map<int, double>> gNsPerToken;

const char* const kStepNames[] = {"parse", "clean-up"};

void BM_ParseInList(benchmark::State& state)
{
    ParseTimed(state, InListText(int(state.range(0))), int(state.range(0)), Timed(state.range(1)));
}
// Second argument: 0 times the parse, 1 the clean-up.
BENCHMARK(BM_ParseInList)
    ->ArgsProduct({{10, 100, 1000, 10000, 100000}, {0, 1}})
    ->UseManualTime()
    ->Repetitions(5)
    ->Unit(benchmark::kMicrosecond);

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

void BM_ParseGrowingSelect(benchmark::State& state)
{
    ParseTimed(state, GrowingSelect(int(state.range(0))), int(state.range(0)), Timed(state.range(1)));
}
BENCHMARK(BM_ParseGrowingSelect)
    ->ArgsProduct({{10, 100, 1000, 10000, 100000}, {0, 1}})
    ->UseManualTime()
    ->Repetitions(5)
    ->Unit(benchmark::kMicrosecond);

// Keeps the figures the summary needs.
class SummaryReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            if (run.run_type != Run::RT_Iteration || run.error_occurred)
                continue;
            const std::string name = run.benchmark_name();
            const auto items = run.counters.find("items_per_second");
            const auto bytes = run.counters.find("bytes_per_second");
            for (const char* series : {"BM_ParseInList/", "BM_ParseGrowingSelect/"}) {
                const std::string prefix(series);
                if (name.rfind(prefix, 0) != 0 || items == run.counters.end())
                    continue;
                // "<prefix><size>/<step>/manual_time[/repeats:N]"
                const std::size_t slash = name.find('/', prefix.size());
                const int size = std::stoi(name.substr(prefix.size()));
                const int step = std::stoi(name.substr(slash + 1));
                const std::string key = std::string(prefix == "BM_ParseInList/" ? "IN list" : "growing SELECT") + " "
                                        + kStepNames[step];
                const double ns = 1e9 / double(items->second);
                auto [it, added] = gNsPerToken[key].emplace(size, ns);
                if (!added)
                    it->second = std::min(it->second, ns);
            }
            if (bytes != run.counters.end() && name.find("/manual_time") == std::string::npos)
                MBps[name] = double(bytes->second) / 1e6;
        }
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> MBps;
};

// MB/s of python3-sqlparse over the corpus: its lexer, or its parse.
double RunBaseline(const QString& corpusPath, bool parse)
{
    QStringList arguments{QStringLiteral(SQLPARSE_BASELINE_SCRIPT), corpusPath, QStringLiteral("1")};
    if (parse)
        arguments << QStringLiteral("parse");
    QProcess python;
    python.setProcessChannelMode(QProcess::MergedChannels);
    python.start(QStringLiteral("/usr/bin/python3"), arguments);
    if (!python.waitForFinished(-1))
        return 0;
    const QByteArray output = python.readAll();
    std::printf("%s", output.constData());
    const qsizetype at = output.lastIndexOf(", ");
    const qsizetype end = output.indexOf(" MB/s", at);
    return at >= 0 && end > at ? output.mid(at + 2, end - at - 2).toDouble() : 0;
}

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

} // namespace

int main(int argc, char** argv)
{
    // Keep freed memory in the process: otherwise every large parse pays for
    // the kernel handing its pages back, which hides the parser's own cost.
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    mallopt(M_MMAP_THRESHOLD, 1 << 30);
    const QTemporaryDir corpusDir;
    const QString corpusPath = corpusDir.filePath(QStringLiteral("sql_corpus.sql"));
    QFile file(corpusPath);
    if (file.open(QIODevice::WriteOnly))
        file.write(Corpus().toUtf8());
    file.close();
    std::printf("corpus: %s, %lld statements, %.2f MB\n", qPrintable(corpusPath), qlonglong(Statements().size()),
                double(CorpusBytes()) / 1e6);

    TgaAdvancedSQLParser::AddStatementClass(QStringLiteral("INLIST"), StatementClassOf<InListStatement>());
    benchmark::Initialize(&argc, argv);
    SummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    std::printf("\nsummary\n");
    for (const auto& [name, mb] : reporter.MBps)
        std::printf("  %-28s %8.1f MB/s\n", name.c_str(), mb);
    bool flat = true;
    for (const auto& [title, series] : gNsPerToken)
        flat = ReportFlatness(title, series) && flat;
    const double lexer = RunBaseline(corpusPath, false);
    const double parser = RunBaseline(corpusPath, true);
    auto mb = [&](const char* name) {
        const auto it = reporter.MBps.find(name);
        return it == reporter.MBps.end() ? 0.0 : it->second;
    };
    if (lexer > 0)
        std::printf("  tokenizer %.1fx the sqlparse lexer\n", mb("BM_TokenizeCorpus") / lexer);
    if (parser > 0)
        std::printf("  full parse %.1fx, full parse with tables %.1fx sqlparse.parse\n", mb("BM_ParseCorpus") / parser,
                    mb("BM_ParseCorpusAllTables") / parser);
    return flat ? 0 : 1;
}
