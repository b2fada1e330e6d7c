// printf formats in the local SQL of data-entry buttons (they come with report files): each input is
// a format run over large counts, which must end at once and within the value limit.
#include "platform/LocalSql.h"
#include "platform/MemTable.h"
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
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
