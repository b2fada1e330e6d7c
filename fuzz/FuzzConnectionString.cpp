// Connection strings of data sets (they come with report files and packages): read into items,
// translated to the connection they lead to, stripped of their passwords, which must leave none,
// and told which database they reach (a package's stored string against the user's aliases).
#include "platform/data/ConnectionString.h"
#include "platform/data/DataSet.h"
#include "platform/data/DatabaseIdentity.h"
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

bool IsSecret(const QString& name)
{
    const QString n = name.trimmed();
    return n.compare(QLatin1String("PWD"), Qt::CaseInsensitive) == 0
           || n.contains(QLatin1String("Password"), Qt::CaseInsensitive);
}

void ExpectNoSecret(const QString& original, const QString& stripped, bool nested)
{
    const TConnectionItems items = TConnectionItems::Parse(stripped);
    for (const auto& [name, value] : items.Items()) {
        if (IsSecret(name)) {
            std::fprintf(stderr, "a password is left in\n%s\nstripped to\n%s\n", original.toUtf8().constData(),
                         stripped.toUtf8().constData());
            std::abort();
        }
        if (!nested && name.trimmed().compare(QLatin1String("Extended Properties"), Qt::CaseInsensitive) == 0)
            ExpectNoSecret(original, value, true);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    const TConnectionItems items = TConnectionItems::Parse(text);
    (void)items.ToPairs();
    ExpectNoSecret(text, StripCredentials(text), false);
    // Never reads a data-link file the string names: that is how a package's string is matched.
    (void)DatabaseIdentity(text, false);
    // A data-link file named by the string would be read from this machine's disk.
    if (items.Has(QStringLiteral("File Name")))
        return 0;
    try {
        (void)TranslateConnectionString(text, QStringLiteral("jan"), QStringLiteral("ta;jne}"));
        (void)TranslateConnectionString(text).Key();
    } catch (const EDatabaseError&) {
    }
    return 0;
}
