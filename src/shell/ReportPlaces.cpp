#include "shell/ReportPlaces.h"
#include "platform/Firebird.h"
#include "platform/QuotedText.h"
#include "platform/data/ADODataSet.h"
#include "platform/data/ConnectionPolicy.h"
#include "platform/data/DatabaseIdentity.h"
#include "platform/data/DatabaseTrust.h"
#include "platform/data/OdbcCatalog.h"
#include "platform/data/OdbcDrivers.h"
#include "shell/ADODBLogic.h"
#include "shell/Komunikaty.h"
#include "shell/ModalResult.h"
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QStringList>
#include <QVariant>
#include <optional>
#include <vector>

namespace shell {

namespace {

const char* const kMemo = "tolvidarPlaces";
const char* const kSharedHolder = "tolvidarPlacesHolder";

// Where a target leads, as the user reads it; File is the database file of a local one.
struct TPlace {
    QString Text;
    QString File;
};

// What a connection string leads to, worked out once for the aliases as they are.
struct TReading {
    std::optional<TDbTarget> Target; // none: refused when it opens, naming the data set
    QString Alias;                   // the user's alias that reaches it
    QString Identity;
    TPlace Place;
};

// What a report read from a file holds for the gate: its name, the places answered for (by
// identity) and the readings of its connection strings. Lives as a child of the report.
class TPlaceMemo : public QObject {
public:
    TPlaceMemo(TComponent& report, QString name) : QObject(report.Object()), Report(report), Name(std::move(name)) {}
    TComponent& Report;
    QString Name;
    QSet<QString> Agreed;
    QSet<QString> Refused;
    QHash<QString, TReading> Readings;
    int Aliases = -1;
};

TPlaceMemo* MemoOf(const QObject* object)
{
    return object ? static_cast<TPlaceMemo*>(object->property(kMemo).value<QObject*>()) : nullptr;
}

// The memo of the report read from a file that the data set belongs to; none for the user's own.
TPlaceMemo* Memo(const TCustomADODataSet& dataSet)
{
    if (auto* shared = dataSet.property(kSharedHolder).value<QObject*>())
        return MemoOf(shared);
    for (TComponent* owner = dataSet.Owner(); owner; owner = owner->Owner())
        if (TPlaceMemo* memo = MemoOf(owner->Object()))
            return memo;
    return nullptr;
}

void CollectDataSets(const TComponent& owner, std::vector<TCustomADODataSet*>& sets)
{
    for (TComponent* c : owner.Components()) {
        if (auto* ds = qobject_cast<TCustomADODataSet*>(c->Object()))
            sets.push_back(ds);
        CollectDataSets(*c, sets);
    }
}

// A name taken from a file as the question shows it: a line break as "↵", a tab as "⇥", any other
// control or format character as its code ("<U+001B>"), held to a length.
QString Shown(const QString& text)
{
    constexpr qsizetype kLimit = 160;
    QString shown;
    for (const QChar c : text.left(kLimit + 1)) {
        if (c == u'\n')
            shown += QChar(0x21B5);
        else if (c == u'\t')
            shown += QChar(0x21E5);
        else if (c.category() == QChar::Other_Control || c.category() == QChar::Other_Format
                 || c.category() == QChar::Separator_Line || c.category() == QChar::Separator_Paragraph)
            shown += QStringLiteral("<U+%1>").arg(QString::number(c.unicode(), 16).toUpper().rightJustified(4, u'0'));
        else
            shown += c;
    }
    return platform::QuotedText(shown, kLimit);
}

TPlace PlaceOfTarget(const TDbTarget& target, const QString& connectionString)
{
    const auto server = [](const QString& host, const QString& port, const char* defaultPort, const QString& database) {
        QString text = QStringLiteral("serwer %1, port %2")
                           .arg(host.isEmpty() ? QStringLiteral("localhost") : host,
                                port.isEmpty() ? QString::fromLatin1(defaultPort) : port);
        if (!database.isEmpty())
            text += QStringLiteral(", baza ") + database;
        return text;
    };
    const auto file = [](const QString& path) {
        const QString real = platform::RealPath(path);
        return TPlace{QStringLiteral("plik ") + real, real};
    };
    if (target.kind == TDbTarget::Firebird) {
        if (!platform::Firebird::isServerName(target.database))
            return file(target.database);
        const QString where = platform::FirebirdServerOf(target.database);
        const qsizetype slash = where.lastIndexOf(u'/');
        return {
            QStringLiteral("Firebird, ")
                + server(where.left(slash), where.mid(slash + 1), "3050", platform::FirebirdPathOf(target.database)),
            {}};
    }
    const TOdbcItems items = ReadOdbcItems(target.odbc);
    const TOdbcDriverRef driver = FindOdbcDriver(target.odbc);
    const auto value = [&](std::initializer_list<const char16_t*> names) {
        for (const char16_t* name : names)
            for (const auto& [item, v] : items)
                if (SameName(item, name) && !v.trimmed().isEmpty())
                    return v.trimmed();
        for (const char16_t* name : names)
            if (const QString v = DataSourceValue(driver.dsn, QString::fromUtf16(name)).trimmed(); !v.isEmpty())
                return v;
        return QString();
    };
    switch (target.family) {
    case TDriverFamily::Sqlite: return file(value({u"Database"}));
    case TDriverFamily::PostgreSql:
        return {QStringLiteral("PostgreSQL, ")
                    + server(value({u"Servername", u"Server"}), value({u"Port"}), "5432", value({u"Database"})),
                {}};
    case TDriverFamily::MariaDb:
        return {QStringLiteral("MariaDB, ")
                    + server(value({u"SERVER", u"SERVERNAME"}), value({u"PORT"}), "3306", value({u"DATABASE", u"DB"})),
                {}};
    default: return {DatabaseDescription(connectionString), {}};
    }
}

// The reading of a string; the reference holds until the next reading.
const TReading& ReadingOf(TPlaceMemo& memo, const QString& text)
{
    if (memo.Aliases != AliasesVersion()) {
        memo.Readings.clear();
        memo.Aliases = AliasesVersion();
    }
    if (const auto known = memo.Readings.constFind(text); known != memo.Readings.cend())
        return *known;
    TReading reading;
    try {
        reading.Target = TranslateConnectionString(text);
        reading.Identity = DatabaseIdentity(text, false);
        reading.Alias = AliasWithIdentity(reading.Identity);
        if (reading.Alias.isEmpty())
            reading.Place = PlaceOfTarget(*reading.Target, text);
    } catch (const EDatabaseError&) {
        reading = {};
    }
    return *memo.Readings.insert(text, reading);
}

// The identity of the place the data set reaches when no alias or boot.xml names it and it would
// connect at all; empty otherwise.
QString StrangeIdentity(const TCustomADODataSet& dataSet, const TReading& reading)
{
    if (dataSet.Connection() || dataSet.HasSnapshot() || !reading.Target || !reading.Alias.isEmpty())
        return {};
    const TDbTarget& target = *reading.Target;
    if (target.kind == TDbTarget::Firebird) {
        if (platform::IsProgramDatabaseName(target.database))
            return {}; // refused when it opens
        if (platform::IsTrustedPackageFile(target.database))
            return {}; // the copy of the package the program opened
        if (platform::FirebirdNamed(target.database))
            return {};
        if (!platform::Firebird::isServerName(target.database)
            && !platform::FirebirdFileRefusal(target.database).isEmpty())
            return {}; // refused when it opens, naming the file
    }
    // A database file that is not there is read by no one: opening says it is missing.
    if (!reading.Place.File.isEmpty() && !QFileInfo::exists(reading.Place.File))
        return {};
    return reading.Identity;
}

// Asks about the data sets' places not answered for yet; the answer is kept in the memo.
void AskAbout(TPlaceMemo& memo)
{
    std::vector<TCustomADODataSet*> sets;
    CollectDataSets(memo.Report, sets);
    const TOdbcRegistrySnapshot once;
    struct TStrange {
        QString DataSet;
        QString Place;
        QString Identity;
        QString Firebird;
    };
    std::vector<TStrange> strange;
    QSet<QString> listed;
    for (TCustomADODataSet* ds : sets) {
        const TReading& reading = ReadingOf(memo, ds->ConnectionString());
        const QString identity = StrangeIdentity(*ds, reading);
        if (identity.isEmpty() || memo.Agreed.contains(identity) || memo.Refused.contains(identity))
            continue;
        const bool server = reading.Target->kind == TDbTarget::Firebird
                            && platform::Firebird::isServerName(reading.Target->database);
        strange.push_back({ds->Name(), reading.Place.Text, identity, server ? reading.Target->database : QString()});
        listed << identity;
    }
    if (strange.empty())
        return;
    constexpr size_t kListed = 30;
    QStringList lines;
    for (size_t i = 0; i < strange.size() && i < kListed; ++i)
        lines << QStringLiteral("Źródło danych %1: %2").arg(Shown(strange[i].DataSet), Shown(strange[i].Place));
    if (strange.size() > kListed)
        lines << QStringLiteral("… i %1 innych źródeł danych").arg(strange.size() - kListed);
    const QString text =
        QStringLiteral("%1\r\n\r\nTych miejsc nie wskazuje żaden z Twoich aliasów ani plik boot.xml; wskazuje je sam "
                       "raport %2.\r\n\r\nPołączyć się z nimi? Program wyśle tam polecenia tych źródeł danych, ich "
                       "parametry i tylko taki login, jaki podaje raport, bez haseł. Po odpowiedzi NIE te źródła "
                       "danych pozostaną zamknięte, a reszta raportu działa dalej.")
            .arg(lines.join(QStringLiteral("\r\n")), Shown(memo.Name));
    const bool yes = ShowMessageDialog(QStringLiteral("TOLVIDAR RAPORT"), text, QStringLiteral("P"), kYesNoDefaultNo)
                     == mrYes;
    for (const TStrange& s : strange) {
        (yes ? memo.Agreed : memo.Refused) << s.Identity;
        if (yes && !s.Firebird.isEmpty())
            platform::AgreeFirebirdPlace(s.Firebird);
    }
}

bool Agreed(TCustomADODataSet& dataSet, TPlaceMemo& memo)
{
    const QString identity = StrangeIdentity(dataSet, ReadingOf(memo, dataSet.ConnectionString()));
    if (identity.isEmpty())
        return true;
    if (!memo.Agreed.contains(identity) && !memo.Refused.contains(identity))
        AskAbout(memo);
    return memo.Agreed.contains(identity);
}

// What a place only the report names received, as the user reads it.
QString SentLogin(const TReading& reading)
{
    const TDbTarget& target = *reading.Target;
    const auto named = [](const QString& user) {
        return QStringLiteral("Program wysłał tam tylko to, co podaje raport: nazwę użytkownika %1 i żadnego hasła.")
            .arg(Shown(user.isEmpty() ? ProgramName() : user));
    };
    if (target.kind == TDbTarget::Firebird) {
        if (!platform::Firebird::isServerName(target.database))
            return QStringLiteral("Program nie wysłał do niej loginu.");
        return named(target.user)
               + QStringLiteral(
                   " Klient Firebird dołącza do połączenia nazwę konta w systemie i nazwę tego komputera.");
    }
    if (target.family != TDriverFamily::PostgreSql && target.family != TDriverFamily::MariaDb)
        return QStringLiteral("Program nie wysłał do niej loginu.");
    QString user;
    for (const auto& [name, value] : ReadOdbcItems(target.odbc))
        if (SameName(name, u"UID"))
            user = value;
    if (user.isEmpty())
        user = DataSourceValue(FindOdbcDriver(target.odbc).dsn, QStringLiteral("UID"));
    return named(user);
}

// The gate of every data set's own connection (the data layer's SetConnectGate).
void PassReportDataSet(TCustomADODataSet& dataSet, TConnectPass& pass)
{
    TPlaceMemo* memo = Memo(dataSet);
    if (!memo)
        return; // the user's own: what it was given
    const QString text = dataSet.ConnectionString();
    // A copy: the question may read the other data sets' strings meanwhile.
    const TReading reading = ReadingOf(*memo, text);
    pass = {};
    if (!reading.Alias.isEmpty()) {
        if (!AliasLogin(reading.Alias, pass.User, pass.Password))
            throw EOpenDeclined();
        // A refused login is not kept: the next open asks again.
        pass.LoginRefused = [text] { ForgetConnectionLogin(text); };
        return;
    }
    if (!Agreed(dataSet, *memo)) {
        dataSet.SetLeftClosed(); // the user said no: nothing goes there, the report goes on without it
        throw EOpenDeclined();
    }
    pass.Bare = true;
    if (reading.Target)
        pass.Hint = QStringLiteral("Raport chce bazy danych %1, a żaden z Twoich aliasów do niej nie prowadzi. %2 Aby "
                                   "ją czytać, utwórz alias do tej bazy.")
                        .arg(Shown(DatabaseDescription(text)), SentLogin(reading));
}

const bool kGateSet = [] {
    SetConnectGate(PassReportDataSet);
    return true;
}();

} // namespace

void SetReportPlacesName(TComponent& report, const QString& reportName)
{
    QObject* object = report.Object();
    delete MemoOf(object);
    object->setProperty(kMemo, QVariant::fromValue<QObject*>(new TPlaceMemo(report, reportName)));
    ForgetAliasIdentities();
}

void ShareReportPlaces(TCustomADODataSet& dataSet, const TComponent& report)
{
    dataSet.setProperty(kSharedHolder, QVariant::fromValue(const_cast<TComponent&>(report).Object()));
}

bool ReportPlaceAgreed(TCustomADODataSet& dataSet)
{
    TPlaceMemo* memo = Memo(dataSet);
    return !memo || Agreed(dataSet, *memo);
}

} // namespace shell
