// Fuzz target: SQL read into the query builder (query texts come from report files), and
// the table list offline packages take from it. What reads must write SQL that reads back
// to the same query.
#include "reports/query/MetaSQL.h"
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    try {
        (void)query::TablesOfSQL(text);
    } catch (const query::EQuerySyntaxError&) {
    }
    try {
        const query::TatMetaSQL meta = query::TatMetaSQL::FromSQL(text);
        if (query::TatMetaSQL::FromSQL(meta.SQL()) != meta)
            __builtin_trap();
        (void)meta.TablesRead();
    } catch (const query::EQuerySyntaxError&) {
    }
    return 0;
}
