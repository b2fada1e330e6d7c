// Connection strings of data sets (they come with report files and packages): read into items,
// translated to the connection they lead to, stripped of their passwords, which must leave none,
// and told which database they reach (a package's stored string against the user's aliases).
// The program's reading of an ODBC string is compared with unixODBC's driver manager's own (its
// parser, linked from the static library): the same names and values in the same order. A rebuilt
// string must read back, to the driver manager, as exactly the options it was built from, all of them
// options of the driver's family.
#include "platform/data/ConnectionPolicy.h"
#include "platform/data/ConnectionString.h"
#include "platform/data/DataSet.h"
#include "platform/data/DatabaseIdentity.h"
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sql.h>

// The driver manager's reading of a connection string (unixODBC's DriverManager, SQLConnect.c).
extern "C" {
struct con_pair {
    char* keyword;
    char* attribute;
    char* identifier;
    con_pair* next;
};
struct con_struct {
    int count;
    con_pair* list;
};
int __parse_connection_string(con_struct* con_str, char* str, int str_len);
void __release_conn(con_struct* con_str);
}

namespace {

bool IsSecret(const QString& name)
{
    const QString n = name.trimmed();
    return n.compare(QLatin1String("PWD"), Qt::CaseInsensitive) == 0
           || n.contains(QLatin1String("Password"), Qt::CaseInsensitive);
}

[[noreturn]] void Differ(const char* what, const QString& text, const QString& detail)
{
    std::fprintf(stderr, "%s\n%s\n%s\n", what, text.toUtf8().constData(), detail.toUtf8().constData());
    std::abort();
}

void ExpectNoSecret(const QString& original, const QString& stripped, bool nested)
{
    const TConnectionItems items = TConnectionItems::Parse(stripped);
    for (const auto& [name, value] : items.Items()) {
        if (IsSecret(name))
            Differ("a password is left in", original, stripped);
        if (!nested && name.trimmed().compare(QLatin1String("Extended Properties"), Qt::CaseInsensitive) == 0)
            ExpectNoSecret(original, value, true);
    }
}

TOdbcItems DriverManagerItems(const QByteArray& bytes)
{
    QByteArray text = bytes; // the parser writes nothing, but takes a char*
    con_struct parsed{};
    __parse_connection_string(&parsed, text.data(), SQL_NTS);
    TOdbcItems items;
    for (con_pair* p = parsed.list; p; p = p->next)
        items.append({QString::fromUtf8(p->keyword), QString::fromUtf8(p->attribute ? p->attribute : "")});
    __release_conn(&parsed);
    return items;
}

QString Shown(const TOdbcItems& items)
{
    QStringList lines;
    for (const auto& [name, value] : items)
        lines << QStringLiteral("[%1]=[%2]").arg(name, value);
    return lines.join(u'\n');
}

void ExpectSameReading(const QByteArray& bytes)
{
    const TOdbcItems ours = ReadOdbcItems(QString::fromUtf8(bytes));
    const TOdbcItems theirs = DriverManagerItems(bytes);
    if (ours != theirs)
        Differ("the driver manager reads the string otherwise", QString::fromUtf8(bytes),
               QStringLiteral("ours:\n%1\ndriver manager:\n%2").arg(Shown(ours), Shown(theirs)));
}

void ExpectRebuiltReadsBack(const QString& text)
{
    TRebuiltOdbc rebuilt;
    try {
        rebuilt = RebuildOdbc(ReadOdbcItems(text));
    } catch (const EDatabaseError&) {
        return;
    }
    const TOdbcItems theirs = DriverManagerItems(rebuilt.Text().toUtf8());
    TOdbcItems expected{{rebuilt.Dsn.isEmpty() ? QStringLiteral("DRIVER") : QStringLiteral("DSN"),
                         rebuilt.Dsn.isEmpty() ? rebuilt.Driver : rebuilt.Dsn}};
    expected << rebuilt.Options;
    if (theirs != expected)
        Differ("a rebuilt string reads back otherwise", text,
               QStringLiteral("rebuilt: %1\ndriver manager:\n%2").arg(rebuilt.Text(), Shown(theirs)));
    // As a driver without a wide-character entry gets it from the driver manager: each character cut to
    // its low byte. The same names must come out, in the same order.
    QByteArray narrow;
    for (const QChar c : rebuilt.Text())
        narrow += char(c.unicode() & 0xff);
    QStringList names, narrowNames;
    for (const auto& item : expected)
        names << item.first;
    for (const auto& item : DriverManagerItems(narrow))
        narrowNames << item.first;
    if (!rebuilt.Value(QStringLiteral("PWD")).isEmpty())
        narrowNames = narrowNames.mid(0, names.size());
    if (narrowNames != names)
        Differ("a rebuilt string cut to bytes reads otherwise", text, narrowNames.join(u' '));
    const QStringList allowed = DialogOptions(rebuilt.Family) << QStringLiteral("UID") << QStringLiteral("PWD");
    for (const auto& [name, value] : rebuilt.Options) {
        if (!allowed.contains(name))
            Differ("an option outside the family passed", text, name);
        if (name != QLatin1String("PWD") && (value.contains(u';') || value.contains(u'{') || value.contains(u'}')))
            Differ("a value another parser could read apart passed", text, value);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const QString text = QString::fromUtf8(bytes);
    // Compared where both read the same characters: valid UTF-8 without a NUL.
    if (!bytes.contains('\0') && text.toUtf8() == bytes) {
        ExpectSameReading(bytes);
        ExpectRebuiltReadsBack(text);
    }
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
