// Fuzz target: the query builder's meta-SQL text, as report files carry it after "|||".
// A text that reads must write back to a text that reads to the same query.
#include "query/MetaSQL.h"
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    try {
        const query::TatMetaSQL meta = query::TatMetaSQL::LoadFromText(text);
        if (query::TatMetaSQL::LoadFromText(meta.SaveToText()) != meta)
            __builtin_trap();
        (void)meta.SQL();
    } catch (const query::EMetaSQLError&) {
    }
    return 0;
}
