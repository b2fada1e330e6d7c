// Fuzz target: SQL read into the query builder (query texts come from report files), and
// the table list offline packages take from it. What reads must write SQL that reads back
// to the same query.
#include "query/MetaSQL.h"
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <optional>

namespace {

[[noreturn]] void Mismatch(const QString& written, const QString& again)
{
    std::fprintf(stderr, "SQL written:\n%s\nread back:\n%s\n", written.toUtf8().constData(),
                 again.toUtf8().constData());
    __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    try {
        (void)query::TablesOfSQL(text);
    } catch (const query::EQuerySyntaxError&) {
    }
    std::optional<query::TatMetaSQL> meta;
    try {
        meta = query::TatMetaSQL::FromSQL(text);
    } catch (const query::EQuerySyntaxError&) {
        return 0;
    }
    const QString written = meta->SQL();
    try {
        const query::TatMetaSQL back = query::TatMetaSQL::FromSQL(written);
        if (back != *meta)
            Mismatch(written, back.SQL());
    } catch (const query::EQuerySyntaxError& e) {
        Mismatch(written, e.Message());
    }
    (void)meta->TablesRead();
    return 0;
}
