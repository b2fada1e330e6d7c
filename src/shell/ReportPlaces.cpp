#include "shell/ReportPlaces.h"
#include "platform/Firebird.h"
#include "platform/data/ADODataSet.h"
#include "platform/data/ConnectionPolicy.h"
#include "platform/data/DatabaseIdentity.h"
#include "platform/data/DatabaseTrust.h"
#include "platform/data/OdbcDrivers.h"
#include "shell/ADODBLogic.h"
#include "shell/Komunikaty.h"
#include "shell/ModalResult.h"
#include <QFileInfo>
#include <QStringList>
#include <QVariant>
#include <optional>
#include <vector>

namespace shell {

namespace {

// Kept on the report (or on a data set that has no owner): the places answered for, by identity.
const char* const kAgreed = "tolvidarAgreedPlaces";
const char* const kRefused = "tolvidarRefusedPlaces";
const char* const kReportName = "tolvidarReportName";

struct TStrange {
    QString DataSet;
    QString Place;
    QString Identity;
    QString Firebird; // a Firebird server's database name, to be allowed after a yes
};

const char* const kSharedHolder = "tolvidarPlacesHolder";

QObject* Holder(TCustomADODataSet& dataSet)
{
    if (auto* shared = dataSet.property(kSharedHolder).value<QObject*>())
        return shared;
    TComponent* owner = dataSet.Owner();
    return owner ? owner->Object() : &dataSet;
}

// Whether the question concerns the data set: its report was read from a file or package, or it
// belongs to no report (where it comes from is not known). A report the user made in the designer
// names what the user typed.
bool Asks(TCustomADODataSet& dataSet, const QObject& holder)
{
    return &holder == &dataSet || holder.property(kReportName).isValid();
}

void CollectDataSets(const TComponent& owner, std::vector<TCustomADODataSet*>& sets)
{
    for (TComponent* c : owner.Components()) {
        if (auto* ds = qobject_cast<TCustomADODataSet*>(c->Object()))
            sets.push_back(ds);
        CollectDataSets(*c, sets);
    }
}

// Where a target leads, as the user reads it; File is the database file of a local one.
struct TPlace {
    QString Text;
    QString File;
};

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

// What the data set reaches when no alias or boot.xml names it and it would connect at all; nullopt
// otherwise.
std::optional<TStrange> StrangePlace(TCustomADODataSet& dataSet)
{
    const QString text = dataSet.ConnectionString();
    if (dataSet.Connection() || text.trimmed().isEmpty() || dataSet.HasSnapshot())
        return std::nullopt;
    TDbTarget target;
    try {
        target = TranslateConnectionString(text);
    } catch (const EDatabaseError&) {
        return std::nullopt; // refused when it opens, naming the data set
    }
    TStrange strange;
    if (target.kind == TDbTarget::Firebird) {
        if (platform::IsProgramDatabaseName(target.database))
            return std::nullopt; // refused when it opens
        if (platform::IsTrustedPackageFile(target.database))
            return std::nullopt; // the copy of the package the program opened
        if (platform::Firebird::isServerName(target.database)) {
            if (platform::FirebirdNamed(target.database))
                return std::nullopt;
            strange.Firebird = target.database;
        }
    }
    // A database file that is not there is read by no one: opening says it is missing.
    const TPlace place = PlaceOfTarget(target, text);
    if (!place.File.isEmpty() && !QFileInfo::exists(place.File))
        return std::nullopt;
    strange.Identity = DatabaseIdentity(text, false);
    if (strange.Identity.isEmpty() || !AliasReaching(text).isEmpty())
        return std::nullopt;
    strange.DataSet = dataSet.Name();
    strange.Place = place.Text;
    return strange;
}

// Asks about the data sets' places not answered for yet; the answer is kept on the holder.
void AskAbout(QObject& holder, const std::vector<TCustomADODataSet*>& sets)
{
    QStringList agreed = holder.property(kAgreed).toStringList();
    QStringList refused = holder.property(kRefused).toStringList();
    std::vector<TStrange> strange;
    for (TCustomADODataSet* ds : sets)
        if (auto place = StrangePlace(*ds);
            place && !agreed.contains(place->Identity) && !refused.contains(place->Identity))
            strange.push_back(*place);
    if (strange.empty())
        return;
    QStringList lines;
    for (const TStrange& s : strange)
        lines << QStringLiteral("Źródło danych %1: %2").arg(s.DataSet, s.Place);
    QString report = holder.property(kReportName).toString();
    if (report.isEmpty())
        if (const auto* component = dynamic_cast<const TComponent*>(&holder))
            report = component->Name();
    const QString text =
        QStringLiteral("Raport %1 łączy się z miejscami, których nie wskazuje żaden z Twoich aliasów ani plik "
                       "boot.xml; wskazuje je sam raport:\r\n%2\r\n\r\nPołączyć się z nimi? Program wyśle tam "
                       "polecenia tych źródeł danych i ich parametry. Po odpowiedzi NIE te źródła danych pozostaną "
                       "zamknięte, a reszta raportu działa dalej.")
            .arg(report, lines.join(QStringLiteral("\r\n")));
    const bool yes = ShowMessageDialog(QStringLiteral("TOLVIDAR RAPORT"), text, QStringLiteral("P"), kYesNoDefaultNo)
                     == mrYes;
    for (const TStrange& s : strange) {
        (yes ? agreed : refused) << s.Identity;
        if (yes && !s.Firebird.isEmpty())
            platform::AgreeFirebirdServer(s.Firebird);
    }
    holder.setProperty(kAgreed, agreed);
    holder.setProperty(kRefused, refused);
}

} // namespace

void SetReportPlacesName(TComponent& report, const QString& reportName)
{
    report.Object()->setProperty(kReportName, reportName);
}

void ShareReportPlaces(TCustomADODataSet& dataSet, const TComponent& report)
{
    dataSet.setProperty(kSharedHolder, QVariant::fromValue(const_cast<TComponent&>(report).Object()));
}

bool ReportPlaceAgreed(TCustomADODataSet& dataSet)
{
    QObject* holder = Holder(dataSet);
    if (!Asks(dataSet, *holder))
        return true;
    const auto place = StrangePlace(dataSet);
    if (!place)
        return true;
    if (!holder->property(kAgreed).toStringList().contains(place->Identity)
        && !holder->property(kRefused).toStringList().contains(place->Identity)) {
        std::vector<TCustomADODataSet*> sets;
        if (TComponent* owner = dataSet.Owner(); owner && owner->Object() == holder)
            CollectDataSets(*owner, sets);
        else
            sets.push_back(&dataSet);
        AskAbout(*holder, sets);
    }
    return holder->property(kAgreed).toStringList().contains(place->Identity);
}

} // namespace shell
