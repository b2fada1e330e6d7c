/*
 * Reads an ODBC connection string the way the driver manager does, then rebuilds it so that it
 * keeps only a registered driver or data source and the options allowed for that driver's family.
 * ReadOdbcItems turns the text into ordered name/value items. RebuildOdbc resolves DRIVER or DSN
 * against the driver manager's registry and picks a family with DriverFamily. RebuildOptions then
 * matches each item against that family's rule table, checks its value by kind and records the
 * rejected names in Dropped. The same tables feed DialogOptions, PlaceOptions and
 * IsFileOption/IsHostOption, so a rule's first name is the only name ever written out and its
 * aliases are only read.
 */
#include "platform/data/ConnectionPolicy.h"
#include "platform/data/ConnectionString.h"
#include "platform/data/OdbcCatalog.h"
#include "platform/data/OdbcDrivers.h"
#include <QHash>
#include <algorithm>
#include <QRegularExpression>

namespace {

// Folds only A–Z, by adding 32, so that the lookup key in ReadOdbcItems matches exactly what
// SameName treats as one name; QString::toLower would also fold non-ASCII letters that SameName
// keeps distinct.
QString AsciiLower(const QString& name)
{
    QString lower = name;
    for (QChar& c : lower)
        if (c.unicode() >= u'A' && c.unicode() <= u'Z')
            c = QChar(char16_t(c.unicode() + 32));
    return lower;
}

bool IsAsciiSpace(QChar c)
{
    const char16_t u = c.unicode();
    // Space plus tab through carriage return (9–13); no non-ASCII blank is skipped.
    return u == u' ' || (u >= u'\t' && u <= u'\r');
}

} // namespace

// Unequal lengths never match, and only A–Z are folded before each pair is compared; "Pwd" matches
// "PWD", while "Straße" and "STRASSE" differ at once by length.
bool SameName(QStringView a, QStringView b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        char16_t x = a[i].unicode(), y = b[i].unicode();
        if (x >= u'A' && x <= u'Z')
            x = char16_t(x + 32);
        if (y >= u'A' && y <= u'Z')
            y = char16_t(y + 32);
        if (x != y)
            return false;
    }
    return true;
}

namespace {

bool Same(const QString& a, const char* b)
{
    return SameName(a, QString::fromLatin1(b));
}

// What a value may be. Every kind keeps out ";", braces, control characters and blanks at either end.
enum class TValueKind {
    Host,    // a host name or address
    Number,  // digits
    Name,    // a database or user name
    File,    // a database file (no URI)
    Charset, // letters, digits, "_"
    Choice,  // one of the rule's choices
    Secret,  // a password from the login: anything, in braces when needed
};

// The aliases and choices arrays are padded with null pointers, so every loop over them skips
// nulls; a rule reads under at most three aliases.
struct TOptionRule {
    const char* name;
    const char* aliases[3];
    TValueKind kind;
    const char* choices[7];
};

// Per family, the options its connection dialog writes, by the names each driver's documentation gives
// (its short names and aliases among them). UID and PWD carry the login.
const TOptionRule kPostgreSql[] = {
    {"Servername", {"Server"}, TValueKind::Host, {}},
    {"Port", {}, TValueKind::Number, {}},
    {"Database", {}, TValueKind::Name, {}},
    {"SSLmode", {"CA"}, TValueKind::Choice, {"disable", "allow", "prefer", "require", "verify-ca", "verify-full"}},
    {"UID", {"Username", "User ID"}, TValueKind::Name, {}},
    {"PWD", {"Password"}, TValueKind::Secret, {}},
};
const TOptionRule kMariaDb[] = {
    {"SERVER", {"SERVERNAME"}, TValueKind::Host, {}}, {"PORT", {}, TValueKind::Number, {}},
    {"DATABASE", {"DB"}, TValueKind::Name, {}},       {"CHARSET", {}, TValueKind::Charset, {}},
    {"SSLVERIFY", {}, TValueKind::Number, {}},        {"FORCETLS", {}, TValueKind::Number, {}},
    {"CONN_TIMEOUT", {}, TValueKind::Number, {}},     {"READ_TIMEOUT", {}, TValueKind::Number, {}},
    {"WRITE_TIMEOUT", {}, TValueKind::Number, {}},    {"UID", {"USER", "User ID"}, TValueKind::Name, {}},
    {"PWD", {"PASSWORD"}, TValueKind::Secret, {}},
};
const TOptionRule kSqlite[] = {
    {"Database", {}, TValueKind::File, {}},        {"Timeout", {}, TValueKind::Number, {}},
    {"ShortNames", {}, TValueKind::Number, {}},    {"LongNames", {}, TValueKind::Number, {}},
    {"NoWCHAR", {}, TValueKind::Number, {}},       {"BigInt", {}, TValueKind::Number, {}},
    {"JDConv", {}, TValueKind::Number, {}},        {"UID", {"User ID"}, TValueKind::Name, {}},
    {"PWD", {"Password"}, TValueKind::Secret, {}},
};
const TOptionRule kFirebird[] = {
    {"DBNAME", {"DATABASE"}, TValueKind::File, {}},
    {"UID", {"USER", "User ID"}, TValueKind::Name, {}},
    {"PWD", {"PASSWORD"}, TValueKind::Secret, {}},
};
// For a driver of no known family, only server, port, database and the login pass.
const TOptionRule kOther[] = {
    {"SERVER", {}, TValueKind::Host, {}},          {"PORT", {}, TValueKind::Number, {}},
    {"DATABASE", {}, TValueKind::Name, {}},        {"UID", {"User ID"}, TValueKind::Name, {}},
    {"PWD", {"Password"}, TValueKind::Secret, {}},
};

struct TRules {
    const TOptionRule* begin;
    const TOptionRule* end;
};

// Each known family returns its own table; Other, and any value the switch does not name, falls
// through to kOther.
TRules RulesOf(TDriverFamily family)
{
    switch (family) {
    case TDriverFamily::PostgreSql: return {std::begin(kPostgreSql), std::end(kPostgreSql)};
    case TDriverFamily::MariaDb: return {std::begin(kMariaDb), std::end(kMariaDb)};
    case TDriverFamily::Sqlite: return {std::begin(kSqlite), std::end(kSqlite)};
    case TDriverFamily::Firebird: return {std::begin(kFirebird), std::end(kFirebird)};
    case TDriverFamily::Other: break;
    }
    return {std::begin(kOther), std::end(kOther)};
}

// A linear search where the first rule whose name or alias matches wins; for kPostgreSql, "user
// id" finds UID through its alias "User ID".
const TOptionRule* RuleFor(const TRules& rules, const QString& name)
{
    for (const TOptionRule* r = rules.begin; r != rules.end; ++r) {
        if (Same(name, r->name))
            return r;
        for (const char* alias : r->aliases)
            if (alias && Same(name, alias))
                return r;
    }
    return nullptr;
}

// Nothing another parser could read apart: no ";", braces, control characters or blanks at either end.
// The driver manager hands a driver without a wide-character entry (the SQLite driver) the string cut to
// the low byte of each character, and reads its own part so: no character may end in such a byte either
// ("Ļ" is ";" there, "Ż" is "{").
bool Plain(const QString& value)
{
    // An empty value fails here, and callers read an empty result as rejected; trimmed() also
    // refuses Unicode blanks at either end.
    if (value.isEmpty() || value.size() > 1024 || value.trimmed() != value)
        return false;
    for (const QChar c : value) {
        // Every UTF-16 unit is judged by its low byte too; for example, U+0100 masks to 0 and is
        // refused as a NUL would be.
        const char16_t low = c.unicode() & 0xff;
        // Because the check runs per UTF-16 unit, a character outside the BMP arrives as two
        // surrogate units of category Other_Surrogate and is refused.
        if (low == 0 || low == u';' || low == u'{' || low == u'}' || c.unicode() < 0x20 || c.unicode() == 0x7f
            || c.category() == QChar::Other_Format || c.category() == QChar::Other_Control
            || c.category() == QChar::Other_Surrogate)
            return false;
    }
    return true;
}

// The SQLite driver reads its options itself, up to the next ";" with no braces or quotes: a value
// passes only as it stands, with none of them (nor, cut to its low byte, a character that is one).
bool SqlitePlain(const QString& value)
{
    // Empty input passes here, but Checked then returns it empty, so RebuildOptions still treats
    // it as rejected.
    if (value.trimmed() != value)
        return false;
    for (const QChar c : value) {
        // Besides what Plain refuses, both kinds of quote are refused, since the SQLite driver
        // would read them.
        const char16_t low = c.unicode() & 0xff;
        if (low == 0 || low == u';' || low == u'{' || low == u'}' || low == u'\'' || low == u'"' || c.unicode() < 0x20
            || c.unicode() == 0x7f)
            return false;
    }
    return true;
}

QString CheckedForFamily(const TOptionRule& rule, const QString& value);

// The value as the option takes it for the family; empty when it cannot pass.
QString Checked(const TOptionRule& rule, const QString& value, TDriverFamily family)
{
    // The kind's own rule runs first; for SQLite every result, secrets included, must also pass
    // SqlitePlain, so a password such as a"b passes for PostgreSQL but is dropped for SQLite.
    const QString checked = CheckedForFamily(rule, value);
    if (family == TDriverFamily::Sqlite && !SqlitePlain(checked))
        return {};
    return checked;
}

QString CheckedForFamily(const TOptionRule& rule, const QString& value)
{
    // Letters, digits, ".", "_", ":", "-" and brackets, 1 to 255 of them, so a bracketed address
    // such as "[::1]" also passes.
    static const QRegularExpression host(QStringLiteral("^[A-Za-z0-9._:\\-\\[\\]]{1,255}$"));
    // At most nine digits, so the largest value, 999999999, fits a 32-bit int.
    static const QRegularExpression number(QStringLiteral("^[0-9]{1,9}$"));
    static const QRegularExpression charset(QStringLiteral("^[A-Za-z0-9_]{1,64}$"));
    switch (rule.kind) {
    // A secret passes unchanged; Text later wraps it in braces through OdbcValue when it holds
    // ";", a brace or blanks at either end.
    case TValueKind::Secret: return value;
    case TValueKind::Host: return host.match(value).hasMatch() ? value : QString();
    case TValueKind::Number: return number.match(value).hasMatch() ? value : QString();
    case TValueKind::Charset: return charset.match(value).hasMatch() ? value : QString();
    case TValueKind::Name: return Plain(value) && value.size() <= 255 ? value : QString();
    case TValueKind::File:
        // A URI would let the file name choose how the engine opens it.
        return Plain(value) && !value.startsWith(QLatin1String("file:"), Qt::CaseInsensitive) ? value : QString();
    // The value is trimmed and then matched by SameName, and the rule's own spelling is returned;
    // " REQUIRE " becomes "require".
    case TValueKind::Choice:
        for (const char* choice : rule.choices)
            if (choice && Same(value.trimmed(), choice))
                return QLatin1String(choice);
        return {};
    }
    // Reached only for a kind outside the enum.
    return {};
}

// These keys choose the driver and are handled by RebuildOdbc, never passed through as options.
bool IsDriverKey(const QString& key)
{
    return Same(key, "DRIVER") || Same(key, "DSN") || Same(key, "FILEDSN");
}

// Options that belong to the alias layer, never to a driver.
bool IsAdoOnly(const QString& key)
{
    return Same(key.trimmed(), "Persist Security Info");
}

// Accepted values are stored under the rule's one name through Set, so a later alias replaces an
// earlier value: "Server=a;Servername=b" for PostgreSQL leaves Servername=b.
void RebuildOptions(TRebuiltOdbc& rebuilt, const TOdbcItems& items)
{
    const TRules rules = RulesOf(rebuilt.Family);
    for (const auto& [key, value] : items) {
        if (IsDriverKey(key))
            continue;
        const QString name = key.trimmed();
        if (name.isEmpty() || IsAdoOnly(name))
            continue;
        const TOptionRule* rule = RuleFor(rules, name);
        const QString checked = rule ? Checked(*rule, value, rebuilt.Family) : QString();
        if (checked.isEmpty()) {
            // A known option given empty is skipped silently, but an unknown or invalid one is
            // named even when its value is empty.
            if (rule && value.isEmpty())
                continue; // an empty value sets nothing
            // Named once each, and only as many as a message can show.
            const QString shown = name.left(60);
            // Dropped holds at most 20 names of at most 60 characters each, compared without
            // regard to case; any rejection past the 20th goes unnamed.
            if (rebuilt.Dropped.size() < 20 && !rebuilt.Dropped.contains(shown, Qt::CaseInsensitive))
                rebuilt.Dropped << shown;
            continue;
        }
        // rule is non-null here, because a null rule always yields an empty checked value.
        rebuilt.Set(QLatin1String(rule->name), checked);
    }
    // In the family's order.
    TOdbcItems ordered;
    // Every name that Set stored is a rule name, so walking the table keeps every accepted option
    // and only changes its order.
    for (const TOptionRule* r = rules.begin; r != rules.end; ++r) {
        const QString v = rebuilt.Value(QLatin1String(r->name));
        if (!v.isEmpty())
            ordered.append({QLatin1String(r->name), v});
    }
    rebuilt.Options = ordered;
}

// Matches with Qt's case-insensitive compare and returns the registered spelling of the first
// match, or empty when none matches.
QString RegisteredName(const QStringList& registered, const QString& name)
{
    for (const QString& r : registered)
        if (r.compare(name, Qt::CaseInsensitive) == 0)
            return r;
    return {};
}

} // namespace

TOdbcItems ReadOdbcItems(const QString& whole)
{
    // Nothing after the first NUL is read.
    const qsizetype nul = whole.indexOf(QChar(u'\0'));
    const QString text = nul < 0 ? whole : whole.left(nul);
    const qsizetype n = text.size();
    TOdbcItems items;
    QHash<QString, qsizetype> where; // by the name in ASCII lower case
    bool gotDsn = false, gotDriver = false;
    qsizetype pos = 0;
    for (;;) {
        while (pos < n && (IsAsciiSpace(text.at(pos)) || text.at(pos) == u';'))
            ++pos;
        const qsizetype start = pos;
        // The name runs to the next "="; when none is left, the rest of the text is ignored, so
        // "DSN=a;junk" yields only DSN.
        while (pos < n && text.at(pos) != u'=')
            ++pos;
        if (pos >= n)
            break;
        // The key is kept exactly as written, so "DSN =x" yields the key "DSN " (with its blank),
        // which Same does not equate with "DSN".
        const QString key = text.mid(start, pos - start);
        ++pos;
        QString value;
        if (pos < n && text.at(pos) == u'{') {
            ++pos;
            // A doubled "}" inside braces stands for one: "{a}}b}" reads as "a}b". Without a
            // closing brace, the value takes the rest of the text.
            while (pos < n && (text.at(pos) != u'}' || (pos + 1 < n && text.at(pos + 1) == u'}'))) {
                value += text.at(pos);
                pos += text.at(pos) == u'}' ? 2 : 1;
            }
            if (pos < n && text.at(pos) == u'}')
                ++pos;
        } else {
            // An unbraced value runs to the next ";" and is not trimmed.
            const qsizetype end = text.indexOf(u';', pos);
            value = text.mid(pos, (end < 0 ? n : end) - pos);
            pos = end < 0 ? n : end;
        }
        // Whichever kind appears first wins, and items of the other kind are dropped entirely:
        // "DRIVER=x;DSN=y" keeps only DRIVER.
        if (Same(key, "DSN")) {
            if (gotDriver)
                continue;
            gotDsn = true;
        } else if (Same(key, "DRIVER") || Same(key, "FILEDSN")) {
            if (gotDsn)
                continue;
            gotDriver = true;
        }
        // A repeated name keeps its first spelling and place and takes the later value:
        // "UID=a;uid=b" gives one item, UID=b.
        const auto at = where.constFind(AsciiLower(key));
        if (at != where.cend()) {
            items[*at].second = value;
            continue;
        }
        where.insert(AsciiLower(key), items.size());
        items.append({key, value});
    }
    return items;
}

TDriverFamily DriverFamily(const QString& driverName, const QString& library)
{
    // Only the library's file name, after the last "/", is checked by prefix, so
    // "/usr/lib/psqlodbcw.so" means PostgreSQL whatever the driver is called; the driver name
    // counts only when no library is known.
    const QString lib = library.section(u'/', -1).toLower();
    const QString name = driverName.toLower();
    if (lib.startsWith(QLatin1String("psqlodbc")) || (lib.isEmpty() && name.contains(QLatin1String("postgres"))))
        return TDriverFamily::PostgreSql;
    if (lib.startsWith(QLatin1String("libmaodbc")) || lib.startsWith(QLatin1String("libmyodbc"))
        || (lib.isEmpty() && (name.contains(QLatin1String("mariadb")) || name.contains(QLatin1String("mysql")))))
        return TDriverFamily::MariaDb;
    if (lib.startsWith(QLatin1String("libsqlite")) || (lib.isEmpty() && name.contains(QLatin1String("sqlite"))))
        return TDriverFamily::Sqlite;
    // Firebird and InterBase are recognised by the driver name alone, even when a library is
    // known.
    if (name.contains(QLatin1String("firebird")) || name.contains(QLatin1String("interbase")))
        return TDriverFamily::Firebird;
    return TDriverFamily::Other;
}

// The table's names in order, leaving out UID and PWD because the login does not come from the
// dialog.
QStringList DialogOptions(TDriverFamily family)
{
    QStringList names;
    const TRules rules = RulesOf(family);
    for (const TOptionRule* r = rules.begin; r != rules.end; ++r)
        if (!Same(QLatin1String(r->name), "UID") && !Same(QLatin1String(r->name), "PWD"))
            names << QLatin1String(r->name);
    return names;
}

QList<QStringList> PlaceOptions(TDriverFamily family)
{
    static const char* const kPlaces[] = {"Servername", "SERVER", "Port",    "PORT",      "Database",
                                          "DATABASE",   "DBNAME", "SSLmode", "SSLVERIFY", "FORCETLS"};
    QList<QStringList> options;
    const TRules rules = RulesOf(family);
    for (const TOptionRule* r = rules.begin; r != rules.end; ++r) {
        // Exact, case-sensitive comparison with the rule's one name; for PostgreSQL this yields
        // [Servername, Server], [Port], [Database], [SSLmode, CA].
        const bool place = std::any_of(std::begin(kPlaces), std::end(kPlaces),
                                       [&](const char* p) { return qstrcmp(p, r->name) == 0; });
        if (!place)
            continue;
        QStringList names{QLatin1String(r->name)};
        for (const char* alias : r->aliases)
            if (alias)
                names << QLatin1String(alias);
        options << names;
    }
    return options;
}

bool IsFileOption(TDriverFamily family, const QString& option)
{
    // RuleFor also accepts aliases, so "DATABASE" counts as a file option for Firebird.
    const TOptionRule* rule = RuleFor(RulesOf(family), option);
    return rule && rule->kind == TValueKind::File;
}

bool IsHostOption(TDriverFamily family, const QString& option)
{
    const TOptionRule* rule = RuleFor(RulesOf(family), option);
    return rule && rule->kind == TValueKind::Host;
}

QString TRebuiltOdbc::Text() const
{
    QStringList parts;
    // A non-empty Dsn takes precedence over Driver; with both empty, "DRIVER=" is still written.
    // Option names are written as stored and only values are quoted.
    parts << (Dsn.isEmpty() ? QStringLiteral("DRIVER=") + OdbcValue(Driver) : QStringLiteral("DSN=") + OdbcValue(Dsn));
    for (const auto& [name, value] : Options)
        parts << name + u'=' + OdbcValue(value);
    return parts.join(u';');
}

QString TRebuiltOdbc::Value(const QString& option) const
{
    // The first case-insensitive match, or empty when there is none.
    for (const auto& [name, value] : Options)
        if (name.compare(option, Qt::CaseInsensitive) == 0)
            return value;
    return {};
}

void TRebuiltOdbc::Set(const QString& option, const QString& value)
{
    for (auto& item : Options)
        if (item.first.compare(option, Qt::CaseInsensitive) == 0) {
            item.second = value;
            return;
        }
    Options.append({option, value});
}

// If several DRIVER, DSN or FILEDSN items are given, the last of each kind counts, and DRIVER
// takes precedence over DSN.
TRebuiltOdbc RebuildOdbc(const TOdbcItems& items)
{
    QString driver, dsn, fileDsn;
    bool hasDriver = false, hasDsn = false;
    for (const auto& [key, value] : items) {
        if (Same(key, "DRIVER")) {
            driver = value;
            hasDriver = true;
        } else if (Same(key, "DSN")) {
            dsn = value;
            hasDsn = true;
        } else if (Same(key, "FILEDSN")) {
            fileDsn = value;
        }
    }
    // Any non-empty FILEDSN refuses the whole string; the message shows at most 200 of its
    // characters.
    if (!fileDsn.isEmpty())
        throw EConnectionRefused(
            QStringLiteral("Parametry połączenia wskazują plik źródła danych (FILEDSN=%1); program "
                           "łączy się tylko przez sterowniki i źródła danych zarejestrowane w "
                           "menedżerze ODBC.")
                .arg(fileDsn.left(200)));
    TRebuiltOdbc rebuilt;
    QString library;
    if (hasDriver) {
        // The name is trimmed and matched against the registered list without regard to case; from
        // here on, the registered spelling is used.
        rebuilt.Driver = RegisteredName(OdbcDrivers(), driver.trimmed());
        if (rebuilt.Driver.isEmpty()) {
            // Only picks the message: a slash, backslash or ".so" marks the value as a file path.
            const bool path = driver.contains(u'/') || driver.contains(u'\\') || driver.contains(QLatin1String(".so"));
            throw EConnectionRefused(
                path ? QStringLiteral("Sterownik ODBC wskazany ścieżką do pliku (%1) nie jest ładowany: program używa "
                                      "tylko sterowników zarejestrowanych w menedżerze ODBC, po ich nazwach.")
                           .arg(driver.left(200))
                     : QStringLiteral("Sterownik ODBC \"%1\" nie jest zarejestrowany w menedżerze ODBC tego komputera.")
                           .arg(driver.left(200)));
        }
        // The library is looked up through the registered name, and the family is judged from both
        // the name and the library.
        library = FindOdbcDriver(QStringLiteral("DRIVER=") + OdbcValue(rebuilt.Driver)).library;
        rebuilt.Family = DriverFamily(rebuilt.Driver, library);
    } else if (hasDsn) {
        QStringList names;
        for (const TOdbcDataSource& source : OdbcDataSources())
            names << source.Name;
        rebuilt.Dsn = RegisteredName(names, dsn.trimmed());
        if (rebuilt.Dsn.isEmpty())
            throw EConnectionRefused(
                QStringLiteral("Źródło danych ODBC \"%1\" nie jest zarejestrowane na tym komputerze.")
                    .arg(dsn.left(200)));
        // For a data source, both the driver's name and its library come from the driver manager's
        // record of that source.
        const TOdbcDriverRef ref = FindOdbcDriver(QStringLiteral("DSN=") + OdbcValue(rebuilt.Dsn));
        rebuilt.Family = DriverFamily(ref.name, ref.library);
    } else {
        throw EConnectionRefused(
            QStringLiteral("Parametry połączenia nie wskazują źródła danych ODBC ani sterownika."));
    }
    // Options are checked only once the driver or source is accepted and the family is known,
    // since the rules depend on the family.
    RebuildOptions(rebuilt, items);
    return rebuilt;
}

// No registry check is made; Driver is the last DRIVER item as written, and only kFirebird's
// options pass.
TRebuiltOdbc RebuildFirebird(const TOdbcItems& items)
{
    TRebuiltOdbc rebuilt;
    rebuilt.Family = TDriverFamily::Firebird;
    for (const auto& [key, value] : items)
        if (Same(key, "DRIVER"))
            rebuilt.Driver = value;
    RebuildOptions(rebuilt, items);
    return rebuilt;
}
