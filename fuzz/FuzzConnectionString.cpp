// Connection strings of data sets (they come with report files and packages): read once into items,
// translated to the connection they lead to, stripped of their passwords, which must leave none and
// read back as the same reading, and told which database they reach (against the user's aliases).
// The program's one reading is compared with unixODBC's driver manager's own (its parser, linked from
// the static library): the same names and values in the same order. A rebuilt string must read back,
// to the driver manager and to the SQLite driver (its reading is written out below), as exactly the
// options it was built from, all of them options of the driver's family.
#include "platform/data/ConnectionPolicy.h"
#include "platform/data/ConnectionString.h"
#include "platform/data/DataSet.h"
#include "platform/data/DatabaseIdentity.h"
#include "platform/data/OdbcCatalog.h"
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

// A name of a password, as the program strips them: also as a part of a name the driver manager reads
// with a ";" in it.
bool IsSecret(const QString& name)
{
    for (const QString& part : name.split(u';')) {
        const QString n = part.trimmed();
        if (n.compare(QLatin1String("PWD"), Qt::CaseInsensitive) == 0
            || n.contains(QLatin1String("Password"), Qt::CaseInsensitive))
            return true;
    }
    return false;
}

[[noreturn]] void Differ(const char* what, const QString& text, const QString& detail)
{
    std::fprintf(stderr, "%s\n%s\n%s\n", what, text.toUtf8().constData(), detail.toUtf8().constData());
    std::abort();
}

void ExpectNoSecret(const QString& original, const QString& stripped)
{
    const TConnectionReading reading = ReadConnectionString(stripped);
    for (const auto& item : reading.Odbc)
        if (IsSecret(item.first))
            Differ("a password is left in", original, stripped);
    for (const auto& item : reading.AdoItems.Items())
        if (IsSecret(item.first))
            Differ("a password is left in", original, stripped);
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

void ExpectSqliteReadsBack(const QString& text, const TRebuiltOdbc& rebuilt);

void ExpectRebuiltReadsBack(const QString& text)
{
    TRebuiltOdbc rebuilt;
    try {
        // With a login whose password holds what a driver could read apart.
        TOdbcItems items = ReadOdbcItems(text);
        items << QPair<QString, QString>(QStringLiteral("UID"), QStringLiteral("jan"))
              << QPair<QString, QString>(QStringLiteral("PWD"), QStringLiteral("ta;LoadExt=x;{jne}'"));
        rebuilt = RebuildOdbc(items);
    } catch (const EDatabaseError&) {
        return;
    }
    if (rebuilt.Family == TDriverFamily::Sqlite)
        ExpectSqliteReadsBack(text, rebuilt);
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

// The SQLite driver's reading of one option (sqliteodbc's getdsnattr): from the start, ";" skipped, the
// name runs to the next "=", compared without regard to ASCII case; the value runs to the next ";" (no
// braces, no quotes); the first match counts.
bool SqliteDriverValue(const QByteArray& text, const QByteArray& key, QByteArray& value)
{
    qsizetype pos = 0;
    const qsizetype n = text.size();
    while (pos < n) {
        while (pos < n && text.at(pos) == ';')
            ++pos;
        const qsizetype start = pos;
        const qsizetype eq = text.indexOf('=', pos);
        if (eq < 0)
            return false;
        pos = eq + 1;
        qsizetype end = pos;
        while (end < n && text.at(end) != ';')
            ++end;
        if (eq - start == key.size() && qstrnicmp(text.constData() + start, key.constData(), key.size()) == 0) {
            value = text.mid(pos, end - pos);
            return true;
        }
        pos = end;
    }
    return false;
}

QByteArray Narrow(const QString& text)
{
    QByteArray narrow;
    narrow.reserve(text.size());
    for (const QChar c : text)
        narrow += char(c.unicode() & 0xff);
    return narrow;
}

// Every option the SQLite driver reads: each must come out as the rebuilt string meant it, or not at all.
void ExpectSqliteReadsBack(const QString& text, const TRebuiltOdbc& rebuilt)
{
    static const char* const kKeys[] = {"DSN",        "DRIVER",    "Database",    "Timeout",   "StepAPI",
                                        "SyncPragma", "NoTXN",     "ShortNames",  "LongNames", "NoCreat",
                                        "NoWCHAR",    "FKSupport", "JournalMode", "LoadExt",   "BigInt",
                                        "JDConv",     "PWD",       "UID",         "OEMCP",     "Tracefile"};
    const QByteArray narrow = Narrow(rebuilt.Text());
    for (const char* key : kKeys) {
        QString meant;
        if (qstricmp(key, "DSN") == 0)
            meant = rebuilt.Dsn;
        else if (qstricmp(key, "DRIVER") == 0)
            meant = rebuilt.Driver;
        else
            meant = rebuilt.Value(QLatin1String(key));
        QByteArray read;
        const bool found = SqliteDriverValue(narrow, key, read);
        if (found != !meant.isEmpty() || (found && read != Narrow(meant)))
            Differ("the SQLite driver reads a rebuilt string otherwise", text,
                   QStringLiteral("%1: %2 (rebuilt: %3)")
                       .arg(QLatin1String(key), QString::fromLatin1(read), rebuilt.Text()));
    }
}

// The one reading: an ODBC string's items are the driver manager's, an ADO string's Extended
// Properties too; the string without its passwords reads back as the same reading without them.
void ExpectOneReading(const QByteArray& bytes, const QString& text)
{
    const TConnectionReading reading = ReadConnectionString(text);
    const bool comparable = !bytes.contains('\0') && text.toUtf8() == bytes;
    if (comparable) {
        const QByteArray read = reading.Ado ? reading.AdoItems.Value(QStringLiteral("Extended Properties")).toUtf8()
                                            : bytes;
        const TOdbcItems theirs = DriverManagerItems(read);
        if (!read.contains('\0') && reading.Odbc != theirs)
            Differ("the driver manager reads the string otherwise", text,
                   QStringLiteral("ours:\n%1\ndriver manager:\n%2").arg(Shown(reading.Odbc), Shown(theirs)));
    }
    const QString stripped = StripCredentials(text);
    const TConnectionReading back = ReadConnectionString(stripped);
    TOdbcItems odbc = reading.Odbc;
    odbc.removeIf([](const QPair<QString, QString>& item) { return IsSecret(item.first); });
    if (back.Ado != reading.Ado)
        Differ("the string without its passwords is read another way", text, stripped);
    if (!reading.Ado && back.Odbc != odbc)
        Differ("the string without its passwords reads otherwise", text, stripped);
    if (reading.Ado) {
        TOdbcItems ado, adoBack;
        const bool changed = stripped != text;
        const auto kept = [&](const QString& name) {
            return !IsSecret(name)
                   && !(changed && (SameName(name, u"DRIVER") || SameName(name, u"DSN") || SameName(name, u"FILEDSN")));
        };
        for (const auto& item : reading.AdoItems.Items())
            if (kept(item.first))
                ado.append(item);
        for (const auto& item : back.AdoItems.Items())
            adoBack.append(item);
        for (auto& item : ado)
            if (item.first.compare(QLatin1String("Extended Properties"), Qt::CaseInsensitive) == 0)
                item.second.clear();
        for (auto& item : adoBack)
            if (item.first.compare(QLatin1String("Extended Properties"), Qt::CaseInsensitive) == 0)
                item.second.clear();
        if (ado != adoBack || back.Odbc != odbc)
            Differ("the string without its passwords reads otherwise", text, stripped);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The drivers and data sources are read once: every input reads them from memory.
    static const TOdbcRegistrySnapshot registry;
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const QString text = QString::fromUtf8(bytes);
    // Compared where both read the same characters: valid UTF-8 without a NUL.
    if (!bytes.contains('\0') && text.toUtf8() == bytes) {
        ExpectSameReading(bytes);
        ExpectRebuiltReadsBack(text);
    }
    ExpectOneReading(bytes, text);
    const TConnectionItems items = TConnectionItems::Parse(text);
    (void)items.ToPairs();
    ExpectNoSecret(text, StripCredentials(text));
    // A data-link file named by the string would be read from this machine's disk.
    if (items.Has(QStringLiteral("File Name")))
        return 0;
    (void)DatabaseIdentity(text);
    try {
        (void)TranslateConnectionString(text, QStringLiteral("jan"), QStringLiteral("ta;jne}"));
        (void)TranslateConnectionString(text).Key();
    } catch (const EDatabaseError&) {
    }
    return 0;
}
