/*
 * Reads connection strings in ODBC or ADO form and turns them into a connection target.
 * ReadConnectionString reads the text as ODBC items first; when those name no driver, or carry
 * Provider or File Name, it re-reads the text as ADO items and takes the ODBC items from Extended
 * Properties. TranslateConnectionString follows a data-link file, accepts only the MSDASQL
 * provider or none, merges the ADO data source, login and catalogue into the ODBC items, and
 * passes them to RebuildFirebird or RebuildOdbc. StripCredentials removes password items, and
 * OdbcValue and AdoValue quote values for each syntax.
 */
#include "platform/data/ConnectionString.h"
#include "platform/SystemReason.h"
#include "platform/data/ConnectionPolicy.h"
#include "platform/data/DataSet.h"
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringDecoder>

namespace {

// Reads a value enclosed by open ... close from pos (at open); a doubled close stands for
// itself. Advances pos past the ';' that ends the item.
QString ReadEnclosed(const QString& text, qsizetype& pos, QChar close)
{
    // A doubled quote stands for itself: reading "'it''s';X=1" yields "it's", and any text between
    // the closing quote and the ";" is dropped.
    QString value;
    ++pos;
    while (pos < text.size()) {
        const QChar c = text.at(pos++);
        if (c == close) {
            if (pos < text.size() && text.at(pos) == close) {
                value += close;
                ++pos;
                continue;
            }
            break;
        }
        value += c;
    }
    while (pos < text.size() && text.at(pos) != u';')
        ++pos;
    // With no ";" left, pos ends at size()+1, which still ends the callers' pos < n loops.
    ++pos;
    return value;
}

// Reads one value starting at pos (after the '='); advances pos past the closing ';'.
QString ReadValue(const QString& text, qsizetype& pos)
{
    // Unlike ReadOdbcItems, this skips leading Unicode blanks and trims unquoted values.
    while (pos < text.size() && text.at(pos).isSpace())
        ++pos;
    if (pos < text.size() && (text.at(pos) == u'"' || text.at(pos) == u'\''))
        return ReadEnclosed(text, pos, text.at(pos));
    if (pos < text.size() && text.at(pos) == u'{') // ODBC style
        return ReadEnclosed(text, pos, u'}');
    const qsizetype end = text.indexOf(u';', pos);
    const QString value = text.mid(pos, end < 0 ? -1 : end - pos).trimmed();
    pos = end < 0 ? text.size() : end + 1;
    return value;
}

bool IsFirebirdDriver(const QString& driver)
{
    return driver.contains(QLatin1String("Firebird"), Qt::CaseInsensitive)
           || driver.contains(QLatin1String("InterBase"), Qt::CaseInsensitive);
}

// The init string of a data-link (.udl) file: the first line that is no section or comment.
QString ReadUdl(const QString& fileName)
{
    // Only a file of the size a data link has: never a device, a pipe or a folder.
    const QFileInfo info(fileName);
    // Only a regular file of at most 64 KiB is read.
    if (!info.isFile() || info.size() > 64 * 1024)
        throw EDatabaseError(
            QStringLiteral("Nie można odczytać pliku połączenia %1: to nie jest plik połączenia.").arg(fileName));
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw EDatabaseError(QStringLiteral("Nie można odczytać pliku połączenia %1: %2")
                                 .arg(fileName, platform::SystemReason(file.errorString())));
    const QByteArray bytes = file.readAll();
    QString text;
    // A UTF-16LE byte-order mark selects UTF-16LE for the rest of the file; anything else is read
    // as UTF-8.
    if (bytes.startsWith("\xff\xfe")) {
        QStringDecoder decoder(QStringDecoder::Utf16LE);
        text = decoder(bytes.mid(2));
    } else {
        text = QString::fromUtf8(bytes);
    }
    // Runs of CR and LF split the lines, and empty lines are dropped; the first trimmed line that
    // starts with neither "[" nor ";" is returned.
    const QStringList lines = text.split(QRegularExpression(QStringLiteral("[\r\n]+")), Qt::SkipEmptyParts);
    for (const QString& line : lines) {
        const QString t = line.trimmed();
        if (!t.isEmpty() && !t.startsWith(u'[') && !t.startsWith(u';'))
            return t;
    }
    throw EDatabaseError(QStringLiteral("Plik połączenia %1 nie zawiera parametrów połączenia.").arg(fileName));
}

// A password's name; a name the driver manager reads with a ";" in it counts by each part.
bool IsSecretName(const QString& name)
{
    // Each part is trimmed and tested, so a name such as "X;PWD" counts, as does any part
    // containing "Password".
    for (const QStringView part : QStringView(name).split(u';')) {
        const QStringView n = part.trimmed();
        if (n.compare(QLatin1String("PWD"), Qt::CaseInsensitive) == 0
            || n.contains(QLatin1String("Password"), Qt::CaseInsensitive))
            return true;
    }
    return false;
}

bool IsExtendedProperties(const QString& name)
{
    return name.trimmed().compare(QLatin1String("Extended Properties"), Qt::CaseInsensitive) == 0;
}

// Items written so that the driver manager and TConnectionItems both read them back as they are.
QString JoinedItems(const TOdbcItems& items)
{
    QStringList pairs;
    pairs.reserve(items.size());
    for (const auto& [name, value] : items) {
        // A value starting with a quote is put in braces so that ReadValue does not read it as
        // quoted: "x becomes {"x}. Other values go through OdbcValue.
        const bool quoted = value.startsWith(u'"') || value.startsWith(u'\'');
        pairs << name + u'='
                     + (quoted ? u'{' + QString(value).replace(u'}', QStringLiteral("}}")) + u'}' : OdbcValue(value));
    }
    return pairs.join(u';');
}

// Removes the items named as passwords; whether any was.
bool RemoveSecrets(TOdbcItems& items)
{
    return items.removeIf([](const QPair<QString, QString>& item) { return IsSecretName(item.first); }) > 0;
}

// The items of an ODBC string (ReadOdbcItems) with a name set, replacing the one there.
void SetItem(TOdbcItems& items, const QString& name, const QString& value)
{
    // Names compare as SameName does, so "uid" replaces an existing UID item.
    for (auto& item : items)
        if (SameName(item.first, name)) {
            item.second = value;
            return;
        }
    items.append({name, value});
}

bool HasItem(const TOdbcItems& items, const char* name)
{
    for (const auto& item : items)
        if (SameName(item.first, QString::fromLatin1(name)))
            return true;
    return false;
}

QString ItemValue(const TOdbcItems& items, const char* name)
{
    for (const auto& item : items)
        if (SameName(item.first, QString::fromLatin1(name)))
            return item.second;
    return {};
}

bool IsDriverKey(const QString& name)
{
    return SameName(name, u"DRIVER") || SameName(name, u"DSN") || SameName(name, u"FILEDSN");
}

bool LeadsToDriver(const TOdbcItems& items)
{
    return HasItem(items, "DRIVER") || HasItem(items, "DSN") || HasItem(items, "FILEDSN");
}

// The ODBC items of an ADO string of the MSDASQL provider (or of none): its Extended Properties, with
// the data source, user, password and catalogue the ADO items give.
TOdbcItems MsdasqlItems(const TConnectionReading& reading)
{
    const TConnectionItems& ado = reading.AdoItems;
    // DSN comes from Data Source only when Extended Properties name no driver; ADO User ID and
    // Password replace UID and PWD; Initial Catalog is used only when there is no DATABASE.
    TOdbcItems odbc = reading.Odbc;
    const QString dataSource = ado.Value(QStringLiteral("Data Source"));
    if (!dataSource.isEmpty() && !LeadsToDriver(odbc))
        odbc.append({QStringLiteral("DSN"), dataSource});
    const QString adoUser = ado.Value(QStringLiteral("User ID"));
    const QString adoPassword = ado.Value(QStringLiteral("Password"));
    if (!adoUser.isEmpty())
        SetItem(odbc, QStringLiteral("UID"), adoUser);
    if (!adoPassword.isEmpty())
        SetItem(odbc, QStringLiteral("PWD"), adoPassword);
    const QString catalog = ado.Value(QStringLiteral("Initial Catalog"));
    if (!catalog.isEmpty() && !HasItem(odbc, "DATABASE"))
        odbc.append({QStringLiteral("DATABASE"), catalog});
    return odbc;
}

TDbTarget FirebirdTarget(const TOdbcItems& items, const QString& user, const QString& password)
{
    const TRebuiltOdbc rebuilt = RebuildFirebird(items);
    TDbTarget t;
    t.kind = TDbTarget::Firebird;
    t.family = TDriverFamily::Firebird;
    t.dropped = rebuilt.Dropped;
    t.database = rebuilt.Value(QStringLiteral("DBNAME"));
    // A login passed in takes precedence over the string's own UID and PWD.
    t.user = !user.isEmpty() ? user : rebuilt.Value(QStringLiteral("UID"));
    t.password = !password.isEmpty() ? password : rebuilt.Value(QStringLiteral("PWD"));
    if (t.database.isEmpty())
        throw EDatabaseError(QStringLiteral("Parametry połączenia nie wskazują pliku bazy danych Firebird."));
    return t;
}

} // namespace

// Names are trimmed, and empty names are dropped. Duplicates are kept in order, so Value and Set
// act on the first of them.
TConnectionItems TConnectionItems::Parse(const QString& text)
{
    TConnectionItems items;
    const qsizetype n = text.size();
    qsizetype pos = 0;
    while (pos < n) {
        const qsizetype start = pos;
        while (pos < n && text.at(pos) != u'=' && text.at(pos) != u';')
            ++pos;
        const QString name = text.mid(start, pos - start).trimmed();
        // A name with no "=" is kept with an empty value: "A;B=1" gives A="" and B="1".
        if (pos >= n || text.at(pos) == u';') { // an item without a value
            if (!name.isEmpty())
                items.FItems.append({name, QString()});
            ++pos;
            continue;
        }
        ++pos;
        const QString value = ReadValue(text, pos);
        if (!name.isEmpty())
            items.FItems.append({name, value});
    }
    return items;
}

TConnectionReading ReadConnectionString(const QString& text)
{
    TConnectionReading reading;
    reading.Odbc = ReadOdbcItems(text);
    // The ODBC reading stands only when it names a driver and has no Provider or File Name, so
    // "Provider=MSDASQL;DSN=x" is read as ADO.
    if (LeadsToDriver(reading.Odbc) && !HasItem(reading.Odbc, "Provider") && !HasItem(reading.Odbc, "File Name"))
        return reading;
    reading.Ado = true;
    reading.AdoItems = TConnectionItems::Parse(text);
    // The ODBC items then come only from Extended Properties, and are empty when it is absent.
    reading.Odbc = ReadOdbcItems(reading.AdoItems.Value(QStringLiteral("Extended Properties")));
    return reading;
}

QStringList ConnectionParams(const QString& connectionString)
{
    const TConnectionReading reading = ReadConnectionString(connectionString);
    QStringList params;
    if (reading.Ado) {
        // Values are given as read, with no quoting.
        for (const auto& [name, value] : reading.AdoItems.Items())
            params << name + u'=' + value;
    } else {
        for (const auto& [name, value] : reading.Odbc)
            params << name + u'=' + value;
    }
    return params;
}

QString TConnectionItems::Value(const QString& name) const
{
    for (const auto& item : FItems)
        if (item.first.compare(name, Qt::CaseInsensitive) == 0)
            return item.second;
    return {};
}

bool TConnectionItems::Has(const QString& name) const
{
    for (const auto& item : FItems)
        if (item.first.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

void TConnectionItems::Set(const QString& name, const QString& value)
{
    for (auto& item : FItems)
        if (item.first.compare(name, Qt::CaseInsensitive) == 0) {
            item.second = value;
            return;
        }
    FItems.append({name, value});
}

void TConnectionItems::Remove(const QString& name)
{
    // Unlike Set, every item of that name is removed.
    FItems.removeIf(
        [&](const QPair<QString, QString>& item) { return item.first.compare(name, Qt::CaseInsensitive) == 0; });
}

QStringList TConnectionItems::ToPairs() const
{
    QStringList pairs;
    for (const auto& item : FItems)
        pairs << item.first + u'=' + OdbcValue(item.second);
    return pairs;
}

QString OdbcValue(const QString& value)
{
    // Braces are used when the value holds ";", a brace, or blanks at either end, and each "}" is
    // doubled: "a}b" becomes "{a}}b}". An empty value is returned as it is.
    if (!value.contains(u';') && !value.contains(u'{') && !value.contains(u'}') && value.trimmed() == value)
        return value;
    QString v = value;
    v.replace(u'}', QStringLiteral("}}"));
    return u'{' + v + u'}';
}

QString AdoValue(const QString& value)
{
    // Double quotes are used, with inner ones doubled: say "hi" becomes "say ""hi""".
    if (!value.contains(u';') && !value.contains(u'"') && !value.contains(u'\'') && !value.startsWith(u'{')
        && value.trimmed() == value)
        return value;
    return u'"' + QString(value).replace(QLatin1String("\""), QLatin1String("\"\"")) + u'"';
}

QString TDbTarget::Key() const
{
    // The fields are joined with newlines; the Firebird key includes the password, and bare adds a
    // marker.
    const QString place = kind == Firebird ? QStringLiteral("fb\n%1\n%2\n%3").arg(database, user, password)
                                           : QStringLiteral("odbc\n%1").arg(odbc);
    return bare ? place + QStringLiteral("\nbare") : place;
}

TDbTarget TranslateConnectionString(const QString& connectionString, const QString& user, const QString& password)
{
    TConnectionReading reading = ReadConnectionString(connectionString);
    const QString udl = reading.Ado ? reading.AdoItems.Value(QStringLiteral("File Name")) : QString();
    if (!udl.isEmpty()) {
        // The data link's own string, the items given beside it in the place of its own.
        const TConnectionItems beside = reading.AdoItems;
        // The file's own string is read once, and a File Name inside it is not followed.
        reading = ReadConnectionString(ReadUdl(udl));
        for (const auto& [name, value] : beside.Items()) {
            if (name.compare(QLatin1String("File Name"), Qt::CaseInsensitive) == 0)
                continue;
            if (reading.Ado) {
                // For an ADO reading, an Extended Properties given beside the file replaces the
                // ODBC items as a whole.
                reading.AdoItems.Set(name, value);
                if (IsExtendedProperties(name))
                    reading.Odbc = ReadOdbcItems(value);
            } else {
                SetItem(reading.Odbc, name, value);
            }
        }
    }

    TOdbcItems odbc;
    if (!reading.Ado) {
        odbc = reading.Odbc;
    } else {
        const QString provider = reading.AdoItems.Value(QStringLiteral("Provider"));
        // An empty provider, or one starting with MSDASQL, passes; any other is refused.
        if (!provider.isEmpty() && !provider.startsWith(QLatin1String("MSDASQL"), Qt::CaseInsensitive))
            throw EDatabaseError(
                QStringLiteral("Dostawca danych %1 nie jest dostępny; połączenie wymaga sterownika ODBC.")
                    .arg(provider.left(200)));
        odbc = MsdasqlItems(reading);
    }
    if (!LeadsToDriver(odbc))
        throw EDatabaseError(QStringLiteral("Parametry połączenia nie wskazują źródła danych ODBC ani sterownika."));

    // Firebird is chosen from the DRIVER text alone, before any registry check, and skips
    // RebuildOdbc.
    if (IsFirebirdDriver(ItemValue(odbc, "DRIVER")))
        return FirebirdTarget(odbc, user, password);

    // The login is checked as the string's own items are, after them.
    if (!user.isEmpty())
        odbc.append({QStringLiteral("UID"), user});
    // Because the login is appended last, RebuildOptions' Set replaces any UID or PWD from the
    // string, yet the value still passes the same Name or Secret check.
    if (!password.isEmpty())
        odbc.append({QStringLiteral("PWD"), password});
    const TRebuiltOdbc rebuilt = RebuildOdbc(odbc);
    TDbTarget t;
    t.family = rebuilt.Family;
    t.dropped = rebuilt.Dropped;
    t.odbc = rebuilt.Text();
    return t;
}

QString StripCredentials(const QString& connectionString)
{
    TConnectionReading reading = ReadConnectionString(connectionString);
    if (!reading.Ado)
        return RemoveSecrets(reading.Odbc) ? JoinedItems(reading.Odbc) : connectionString;
    bool changed = false;
    TOdbcItems kept;
    kept.reserve(reading.AdoItems.Items().size());
    for (const auto& [name, value] : reading.AdoItems.Items()) {
        if (IsSecretName(name)) {
            changed = true;
        } else if (IsDriverKey(name)) {
            // Read only by the driver manager (it would take the string for an ODBC one), never by ADO.
            changed = true;
        } else if (IsExtendedProperties(name)) {
            TOdbcItems inner = ReadOdbcItems(value);
            if (RemoveSecrets(inner)) {
                changed = true;
                kept.append({name, JoinedItems(inner)});
            } else {
                kept.append({name, value});
            }
        } else {
            kept.append({name, value});
        }
    }
    // ADO items are rejoined with ODBC brace quoting through JoinedItems.
    return changed ? JoinedItems(kept) : connectionString;
}

QString ProgramName()
{
    // Only what a server takes as a plain name, whatever the program is called.
    QString name;
    for (const QChar c : QCoreApplication::applicationName())
        if (c.isLetterOrNumber() && c.unicode() < 0x80)
            name += c;
        else if (c == u'.' || c == u'-' || c == u'_')
            name += c;
    // Only ASCII letters, digits, ".", "-" and "_" are kept, at most 60 of them; if none remain, a
    // fixed name is used.
    return name.isEmpty() ? QStringLiteral("tolvidar") : name.left(60);
}
