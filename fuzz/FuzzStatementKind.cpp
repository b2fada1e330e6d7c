// The reads-only check of data sets on any text: no crash, no undefined behaviour, and a text it
// lets pass has every construct closed, so that a statement written after it is always seen.
#include "platform/data/StatementKind.h"
#include <cstdio>
#include <cstdlib>

namespace {

// The first byte chooses how the rest becomes text: UTF-8, or raw UTF-16 (lone surrogates included).
QString TextOf(const std::uint8_t* data, std::size_t size)
{
    const std::uint8_t mode = size ? data[0] : 0;
    const char* rest = reinterpret_cast<const char*>(data) + (size ? 1 : 0);
    const std::size_t length = size ? size - 1 : 0;
    if (mode & 1)
        return QString(reinterpret_cast<const QChar*>(rest), qsizetype(length / 2));
    return QString::fromUtf8(rest, qsizetype(length));
}

[[noreturn]] void Fail(const char* what, const QString& text)
{
    std::fprintf(stderr, "%s\ntext: %s\n", what, text.toUtf8().constData());
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString text = TextOf(data, size);
    const TStatementKind kind = ClassifyStatement(text);
    (void)StatementRefusal(kind, QStringLiteral("q"));
    if (!kind.Reading)
        return 0;
    if (kind.Word != QLatin1String("SELECT") && kind.Word != QLatin1String("WITH"))
        Fail("a reading text that does not start with SELECT or WITH", text);
    if (ClassifyStatement(text + QStringLiteral("\n; delete from t")).Reading)
        Fail("a second statement after a reading text passes", text);
    if (ClassifyStatement(text + QStringLiteral("\ndelete from t")).Reading)
        Fail("a writing word after a reading text passes", text);
    return 0;
}
