#include "platform/data/ConnectionString.h"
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
    ++pos;
    return value;
}

// Reads one value starting at pos (after the '='); advances pos past the closing ';'.
QString ReadValue(const QString& text, qsizetype& pos)
{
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
    if (!info.isFile() || info.size() > 64 * 1024)
        throw EDatabaseError(
            QStringLiteral("Nie można odczytać pliku połączenia %1: to nie jest plik połączenia.").arg(fileName));
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw EDatabaseError(
            QStringLiteral("Nie można odczytać pliku połączenia %1: %2").arg(fileName, file.errorString()));
    const QByteArray bytes = file.readAll();
    QString text;
    if (bytes.startsWith("\xff\xfe")) {
        QStringDecoder decoder(QStringDecoder::Utf16LE);
        text = decoder(bytes.mid(2));
    } else {
        text = QString::fromUtf8(bytes);
    }
    const QStringList lines = text.split(QRegularExpression(QStringLiteral("[\r\n]+")), Qt::SkipEmptyParts);
    for (const QString& line : lines) {
        const QString t = line.trimmed();
        if (!t.isEmpty() && !t.startsWith(u'[') && !t.startsWith(u';'))
            return t;
    }
    throw EDatabaseError(QStringLiteral("Plik połączenia %1 nie zawiera parametrów połączenia.").arg(fileName));
}

bool IsSecretName(const QString& name)
{
    const QString n = name.trimmed();
    return n.compare(QLatin1String("PWD"), Qt::CaseInsensitive) == 0
           || n.contains(QLatin1String("Password"), Qt::CaseInsensitive);
}

QString StripSecrets(const QString& text, bool nested)
{
    const TConnectionItems items = TConnectionItems::Parse(text);
    TConnectionItems kept;
    bool changed = false;
    for (const auto& [name, value] : items.Items()) {
        if (IsSecretName(name)) {
            changed = true;
            continue;
        }
        QString v = value;
        if (!nested && name.trimmed().compare(QLatin1String("Extended Properties"), Qt::CaseInsensitive) == 0) {
            const QString inner = StripSecrets(v, true);
            changed = changed || inner != v;
            v = inner;
        }
        kept.Set(name, v);
    }
    if (!changed)
        return text;
    // Written back in the ADO form: a value that needs it in double quotes.
    QStringList pairs;
    for (const auto& [name, value] : kept.Items())
        pairs << name + u'=' + AdoValue(value);
    return pairs.join(u';');
}

// The items of an ODBC string (ReadOdbcItems) with a name set, replacing the one there.
void SetItem(TOdbcItems& items, const QString& name, const QString& value)
{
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

bool LeadsToDriver(const TOdbcItems& items)
{
    return HasItem(items, "DRIVER") || HasItem(items, "DSN") || HasItem(items, "FILEDSN");
}

// The ODBC items of an ADO string of the MSDASQL provider (or of none): its Extended Properties, with
// the data source, user, password and catalogue the ADO items give.
TOdbcItems MsdasqlItems(const TConnectionItems& ado)
{
    TOdbcItems odbc = ReadOdbcItems(ado.Value(QStringLiteral("Extended Properties")));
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
    t.user = !user.isEmpty() ? user : rebuilt.Value(QStringLiteral("UID"));
    t.password = !password.isEmpty() ? password : rebuilt.Value(QStringLiteral("PWD"));
    if (t.database.isEmpty())
        throw EDatabaseError(QStringLiteral("Parametry połączenia nie wskazują pliku bazy danych Firebird."));
    return t;
}

} // namespace

TConnectionItems TConnectionItems::Parse(const QString& text)
{
    TConnectionItems items;
    qsizetype pos = 0;
    while (pos < text.size()) {
        const qsizetype eq = text.indexOf(u'=', pos);
        const qsizetype semi = text.indexOf(u';', pos);
        if (eq < 0 || (semi >= 0 && semi < eq)) { // an item without a value
            const QString name = text.mid(pos, semi < 0 ? -1 : semi - pos).trimmed();
            if (!name.isEmpty())
                items.FItems.append({name, QString()});
            pos = semi < 0 ? text.size() : semi + 1;
            continue;
        }
        const QString name = text.mid(pos, eq - pos).trimmed();
        pos = eq + 1;
        const QString value = ReadValue(text, pos);
        if (!name.isEmpty())
            items.FItems.append({name, value});
    }
    return items;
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
    if (!value.contains(u';') && !value.contains(u'{') && !value.contains(u'}') && value.trimmed() == value)
        return value;
    QString v = value;
    v.replace(u'}', QStringLiteral("}}"));
    return u'{' + v + u'}';
}

QString AdoValue(const QString& value)
{
    if (!value.contains(u';') && !value.contains(u'"') && !value.contains(u'\'') && value.trimmed() == value)
        return value;
    return u'"' + QString(value).replace(QLatin1String("\""), QLatin1String("\"\"")) + u'"';
}

QString TDbTarget::Key() const
{
    return kind == Firebird ? QStringLiteral("fb\n%1\n%2\n%3").arg(database, user, password)
                            : QStringLiteral("odbc\n%1").arg(odbc);
}

TDbTarget TranslateConnectionString(const QString& connectionString, const QString& user, const QString& password)
{
    QString text = connectionString;
    TConnectionItems ado = TConnectionItems::Parse(text);
    const QString udl = ado.Value(QStringLiteral("File Name"));
    if (!udl.isEmpty()) {
        // The data link's own string, with the items given beside it.
        QStringList parts{ReadUdl(udl)};
        for (const auto& item : ado.Items())
            if (item.first.compare(QLatin1String("File Name"), Qt::CaseInsensitive) != 0)
                parts << item.first + u'=' + AdoValue(item.second);
        text = parts.join(u';');
        ado = TConnectionItems::Parse(text);
    }

    TOdbcItems odbc;
    const QString provider = ado.Value(QStringLiteral("Provider"));
    if (provider.isEmpty()) {
        odbc = ReadOdbcItems(text); // an ODBC connection string, read as the driver manager reads it
        if (!LeadsToDriver(odbc))
            odbc = MsdasqlItems(ado);
    } else if (provider.startsWith(QLatin1String("MSDASQL"), Qt::CaseInsensitive)) {
        odbc = MsdasqlItems(ado);
    } else {
        throw EDatabaseError(
            QStringLiteral("Dostawca danych %1 nie jest dostępny; połączenie wymaga sterownika ODBC.").arg(provider));
    }
    if (!LeadsToDriver(odbc))
        throw EDatabaseError(QStringLiteral("Parametry połączenia nie wskazują źródła danych ODBC ani sterownika."));

    if (IsFirebirdDriver(ItemValue(odbc, "DRIVER")))
        return FirebirdTarget(odbc, user, password);

    TRebuiltOdbc rebuilt = RebuildOdbc(odbc);
    if (!user.isEmpty())
        rebuilt.Set(QStringLiteral("UID"), user);
    if (!password.isEmpty())
        rebuilt.Set(QStringLiteral("PWD"), password);
    TDbTarget t;
    t.family = rebuilt.Family;
    t.dropped = rebuilt.Dropped;
    t.odbc = rebuilt.Text();
    return t;
}

QString StripCredentials(const QString& connectionString)
{
    return StripSecrets(connectionString, false);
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
    return name.isEmpty() ? QStringLiteral("tolvidar") : name.left(60);
}
