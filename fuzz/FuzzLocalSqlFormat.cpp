// printf formats in the local SQL of data-entry buttons (they come with report files): each input is
// a format run over large counts, which must end at once and within the value limit. The large
// counts come from the arguments: under the sanitizer SQLite's growth of a text past half the limit
// copies it at every character (its realloc never grows in place), so the format's own numbers stay
// small and the format short.
#include "platform/LocalSql.h"
#include "platform/MemTable.h"
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 1000)
        return 0;
    for (size_t i = 0, digits = 0; i < size; ++i)
        if ((digits = data[i] >= '0' && data[i] <= '9' ? digits + 1 : 0) > 3)
            return 0;
    const QString format = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    platform::LocalSql sql;
    try {
        sql.exec(QStringLiteral("select printf(:f, :a, :b, :c, :a, :d, :b)"),
                 {{QStringLiteral("f"), format},
                  {QStringLiteral("a"), 900000000},
                  {QStringLiteral("b"), QStringLiteral("xż")},
                  {QStringLiteral("c"), -900000000},
                  {QStringLiteral("d"), 1.5}});
    } catch (const platform::LocalSqlError&) {
    }
    return 0;
}
