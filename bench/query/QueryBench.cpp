// Reading a generated query of 200 tables and 2,000 fields into the builder's model and
// writing its SQL again (target: under 100 ms), beside the bare statement parse of the
// same text, and the model's meta-SQL text written and read.
#include "BenchTargets.h"
#include "SQL_Parser/AdvancedSQLParser.h"
#include "query/MetaSQL.h"
#include <benchmark/benchmark.h>

namespace {

// Two hundred tables of ten fields each give the query's 2,000 select-list fields.
constexpr int Tables = 200;
constexpr int FieldsPerTable = 10;

QString GeneratedQuery()
{
    QStringList fields;
    for (int t = 0; t < Tables; ++t) {
        for (int f = 0; f < FieldsPerTable; ++f) {
            const QString ref = QStringLiteral("a%1.f%2").arg(t).arg(f);
            // The running field index picks one of five shapes in turn; for example t = 3, f = 4
            // gives 34 % 5 = 4, so the field is a3."Wartość 4", a quoted name with non-ASCII
            // letters.
            switch ((t * FieldsPerTable + f) % 5) {
            case 0: fields << ref; break;
            case 1: fields << ref + QStringLiteral(" AS n_%1_%2").arg(t).arg(f); break;
            case 2: fields << QStringLiteral("SUM(%1) AS s_%2_%3").arg(ref).arg(t).arg(f); break;
            case 3: fields << ref + QStringLiteral(" * 1.23 AS b_%1_%2").arg(t).arg(f); break;
            default: fields << QStringLiteral("a%1.\"Wartość %2\"").arg(t).arg(f); break;
            }
        }
    }
    QString sql = QStringLiteral("SELECT ") + fields.join(QStringLiteral(", ")) + QStringLiteral("\nFROM t0 a0");
    // Tables 1 to 199 are joined, each on the alias before it, so the FROM clause has 199 joins; t
    // = 4, 8, 12 and so on give LEFT OUTER, the rest INNER.
    for (int t = 1; t < Tables; ++t)
        sql += QStringLiteral("\n%1 JOIN t%2 a%2 ON a%2.id = a%3.id AND a%2.k = a%3.k")
                   .arg(t % 4 == 0 ? QStringLiteral("LEFT OUTER") : QStringLiteral("INNER"))
                   .arg(t)
                   .arg(t - 1);
    // Two named parameters and a non-ASCII string literal, so the reader also meets these.
    sql += QStringLiteral("\nWHERE a0.f1 >= :od AND a0.f1 < :do AND (a1.f2 = 'Łódź' OR a2.f3 IN (1, 2, 3))");
    sql += QStringLiteral("\nGROUP BY a0.f0, a1.f0\nHAVING SUM(a0.f2) > 0\nORDER BY a0.f0, a1.f0 DESC");
    return sql;
}

const QString& Query()
{
    // The text is built once, on the first call, so building it is outside every timed loop.
    static const QString sql = GeneratedQuery();
    return sql;
}

void BM_ReadAndWriteQuery(benchmark::State& state)
{
    const QString& sql = Query();
    for (auto _ : state) {
        // Each iteration both reads the text into the model and writes its SQL back, the pair the
        // target covers.
        const query::TatMetaSQL m = query::TatMetaSQL::FromSQL(sql);
        benchmark::DoNotOptimize(m.SQL());
    }
    // One more read outside the loop fills the table and field counters.
    const query::TatMetaSQL m = query::TatMetaSQL::FromSQL(sql);
    state.counters["tables"] = double(m.Tables.size());
    state.counters["fields"] = double(m.Fields.size());
    // QString holds UTF-16 units of two bytes each, so a text of n characters counts as 2n bytes
    // per iteration.
    state.SetBytesProcessed(std::int64_t(state.iterations()) * sql.size() * 2);
}
BENCHMARK(BM_ReadAndWriteQuery)->Unit(benchmark::kMillisecond);

// The baseline: the statement parser walking the same text, no model built.
void BM_ParseOnly(benchmark::State& state)
{
    const QString& sql = Query();
    for (auto _ : state) {
        sqlparser::TgaAdvancedSQLParser parser;
        parser.SetText(sql);
        while (parser.TokenType() != sqlparser::stEnd)
            parser.NextToken();
        benchmark::DoNotOptimize(parser.CurrentStatement());
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * sql.size() * 2);
}
BENCHMARK(BM_ParseOnly)->Unit(benchmark::kMillisecond);

void BM_MetaTextSaveAndLoad(benchmark::State& state)
{
    // The model is built once here, so only writing and reading its text are timed.
    const query::TatMetaSQL m = query::TatMetaSQL::FromSQL(Query());
    qint64 bytes = 0;
    for (auto _ : state) {
        const QString text = m.SaveToText();
        // Keeps the character count of the last text written, reported as text_chars.
        bytes = text.size();
        benchmark::DoNotOptimize(query::TatMetaSQL::LoadFromText(text));
    }
    state.counters["text_chars"] = double(bytes);
}
BENCHMARK(BM_MetaTextSaveAndLoad)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return bench::RunWithTargets(argc, argv,
                                 {{"BM_ReadAndWriteQuery", 100, 1, "(200 tables read into the model, SQL written)"}});
}
