/*
 * Reads unixODBC's configuration: the installed drivers, the data sources, single profile values
 * and the connection keywords that a driver's setup library declares. While a
 * TOdbcRegistrySnapshot is alive on a thread, that thread reads drivers, data sources and profile
 * values from memory after the first read. Snapshots nested on the same thread share the first
 * one, while other threads, and every call made with no snapshot, read the configuration each
 * time. Driver keywords come from the setup library loaded with dlopen, or from fixed lists for
 * PostgreSQL and MariaDB drivers when none loads, and are filtered by the options
 * ConnectionPolicy.h allows.
 */
#include "platform/data/OdbcCatalog.h"
#include <QThread>
#include <atomic>
#include "platform/data/ConnectionPolicy.h"
#include <QDir>
#include <QHash>
#include <QFileInfo>
#include <dlfcn.h>
#include <odbcinst.h>
#include <odbcinstext.h>
#include <sql.h>
#include <sqlext.h>
#include <array>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>

namespace {

// An ODBC 3 environment handle for the catalogue calls.
class TOdbcEnvironment {
public:
    // If the handle cannot be allocated it stays null, and the readers then return empty lists.
    TOdbcEnvironment()
    {
        if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &FHandle))) {
            FHandle = SQL_NULL_HENV;
            return;
        }
        // ODBC 3 is declared before the environment is used for SQLDrivers and SQLDataSources.
        SQLSetEnvAttr(FHandle, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    }
    ~TOdbcEnvironment()
    {
        if (FHandle != SQL_NULL_HENV)
            SQLFreeHandle(SQL_HANDLE_ENV, FHandle);
    }
    TOdbcEnvironment(const TOdbcEnvironment&) = delete;
    TOdbcEnvironment& operator=(const TOdbcEnvironment&) = delete;
    SQLHENV Handle() const { return FHandle; }

private:
    SQLHENV FHandle = SQL_NULL_HENV;
};

// A negative length gives an empty string.
QString Text(const SQLCHAR* text, SQLSMALLINT length)
{
    return QString::fromLocal8Bit(reinterpret_cast<const char*>(text), qMax<SQLSMALLINT>(length, 0));
}

TOdbcKeyword::Kind KindOf(int promptType)
{
    switch (promptType) {
    case ODBCINST_PROMPTTYPE_LABEL: return TOdbcKeyword::Label;
    case ODBCINST_PROMPTTYPE_LISTBOX: return TOdbcKeyword::List;
    case ODBCINST_PROMPTTYPE_COMBOBOX: return TOdbcKeyword::Combo;
    case ODBCINST_PROMPTTYPE_FILENAME: return TOdbcKeyword::FileName;
    case ODBCINST_PROMPTTYPE_HIDDEN: return TOdbcKeyword::Hidden;
    case ODBCINST_PROMPTTYPE_TEXTEDIT_PASSWORD: return TOdbcKeyword::Password;
    // Prompt types without a case are edited as plain text.
    default: return TOdbcKeyword::Text;
    }
}

// The driver's setup library, which declares the driver's keywords (ODBCINSTGetProperties). It is
// loaded here, not through unixODBC's property calls, which unload it while the keywords they
// hand back still point into it.
class TSetupLibrary {
public:
    explicit TSetupLibrary(const QByteArray& driver)
    {
        // The "Setup" entry is tried first, and "Setup64" only when the first is empty or fails to
        // load; with neither, GetProperties gives nullptr.
        for (const char* entry : {"Setup", "Setup64"}) {
            char file[1024] = {};
            SQLGetPrivateProfileString(driver.constData(), entry, "", file, int(sizeof file), "ODBCINST.INI");
            if (file[0] && Load(QString::fromLocal8Bit(file)))
                return;
        }
    }
    ~TSetupLibrary()
    {
        if (FHandle)
            dlclose(FHandle);
    }
    TSetupLibrary(const TSetupLibrary&) = delete;
    TSetupLibrary& operator=(const TSetupLibrary&) = delete;

    using TGetProperties = int (*)(HODBCINSTPROPERTY);
    TGetProperties GetProperties() const
    {
        return FHandle ? reinterpret_cast<TGetProperties>(dlsym(FHandle, "ODBCINSTGetProperties")) : nullptr;
    }

private:
    bool Load(const QString& file)
    {
        // RTLD_LOCAL keeps the library's symbols out of the lookups of libraries loaded later.
        FHandle = dlopen(QFile::encodeName(file).constData(), RTLD_NOW | RTLD_LOCAL);
        if (!FHandle && QFileInfo(file).isRelative()) {
            // unixODBC looks for a bare name in the odbc folder beside its own library.
            Dl_info info{};
            // The folder is that of the library defining SQLGetPrivateProfileString: a bare name
            // libx.so, with that library in /usr/lib, is tried as /usr/lib/odbc/libx.so.
            if (dladdr(reinterpret_cast<void*>(&SQLGetPrivateProfileString), &info) && info.dli_fname) {
                const QString folder = QFileInfo(QString::fromLocal8Bit(info.dli_fname)).absolutePath();
                FHandle = dlopen(QFile::encodeName(QDir(folder).filePath(QStringLiteral("odbc/") + file)).constData(),
                                 RTLD_NOW | RTLD_LOCAL);
            }
        }
        return FHandle != nullptr;
    }
    void* FHandle = nullptr;
};

} // namespace

namespace {

// The optional members tell a list not yet read from one read as empty.
struct TRegistryMemory {
    std::optional<QStringList> drivers;
    std::optional<QList<TOdbcDataSource>> sources;
    // Profile values, keyed by section, key and file joined with newlines.
    QHash<QString, QString> values;
};
std::atomic<TRegistryMemory*> g_registry{nullptr};
// The thread that holds the snapshot, or null when none is open.
std::atomic<Qt::HANDLE> g_snapshotThread{nullptr};
int g_snapshots = 0; // on the snapshot's thread only

// The memory of the snapshot, on the thread that took it.
TRegistryMemory* Memory()
{
    // Threads other than the holder get nullptr and so read without a cache.
    return g_snapshotThread.load() == QThread::currentThreadId() ? g_registry.load() : nullptr;
}

QStringList ReadOdbcDrivers();
QList<TOdbcDataSource> ReadOdbcDataSources();

} // namespace

TOdbcRegistrySnapshot::TOdbcRegistrySnapshot()
{
    // A snapshot opened while another thread holds one does nothing, and neither does its
    // destructor.
    if (g_snapshotThread.load()) {
        // Within another one on its thread: that one serves.
        FNested = g_snapshotThread.load() == QThread::currentThreadId();
        if (FNested)
            ++g_snapshots;
        return;
    }
    // The memory is set before the thread is published as its holder.
    g_registry = new TRegistryMemory;
    g_snapshots = 1;
    g_snapshotThread = QThread::currentThreadId();
    FNested = true;
}

TOdbcRegistrySnapshot::~TOdbcRegistrySnapshot()
{
    if (!FNested || --g_snapshots > 0)
        return;
    // Only the last counted snapshot releases the memory, and it clears the holder first.
    g_snapshotThread = nullptr;
    delete g_registry.exchange(nullptr);
}

QString OdbcProfileValue(const QString& section, const QString& key, const char* file)
{
    // An empty section gives an empty value without any read.
    if (section.isEmpty())
        return {};
    TRegistryMemory* const registry = Memory();
    const QString id = section + u'\n' + key + u'\n' + QLatin1String(file);
    if (registry) {
        const auto known = registry->values.constFind(id);
        if (known != registry->values.cend())
            return *known;
    }
    // A value longer than the 1024-byte buffer comes back cut to fit.
    char buffer[1024] = {};
    SQLGetPrivateProfileString(section.toUtf8().constData(), key.toUtf8().constData(), "", buffer, sizeof buffer, file);
    // Missing keys and empty values both come back as an empty string, and both are cached.
    const QString value = QString::fromUtf8(buffer).trimmed();
    if (registry && registry->values.size() < 4096) // names a string makes up are not kept without end
        registry->values.insert(id, value);
    return value;
}

QStringList OdbcDrivers()
{
    TRegistryMemory* const registry = Memory();
    if (!registry)
        return ReadOdbcDrivers();
    // The first call within a snapshot reads the list; later calls return a copy of it.
    if (!registry->drivers)
        registry->drivers = ReadOdbcDrivers();
    return *registry->drivers;
}

QList<TOdbcDataSource> OdbcDataSources()
{
    TRegistryMemory* const registry = Memory();
    if (!registry)
        return ReadOdbcDataSources();
    if (!registry->sources)
        registry->sources = ReadOdbcDataSources();
    return *registry->sources;
}

namespace {

QStringList ReadOdbcDrivers()
{
    QStringList drivers;
    TOdbcEnvironment env;
    if (env.Handle() == SQL_NULL_HENV)
        return drivers;
    std::array<SQLCHAR, 512> name{};
    std::array<SQLCHAR, 2048> attributes{};
    SQLSMALLINT nameLength = 0, attributesLength = 0;
    SQLUSMALLINT direction = SQL_FETCH_FIRST;
    // The loop ends on SQL_NO_DATA after the last driver, or on the first error.
    while (SQL_SUCCEEDED(SQLDrivers(env.Handle(), direction, name.data(), SQLSMALLINT(name.size()), &nameLength,
                                    attributes.data(), SQLSMALLINT(attributes.size()), &attributesLength))) {
        direction = SQL_FETCH_NEXT;
        // nameLength gives the full length even when the buffer cut the name, so it is clamped to
        // the bytes actually there.
        const QString driver = Text(name.data(), qMin<SQLSMALLINT>(nameLength, SQLSMALLINT(name.size() - 1)));
        // A driver listed twice appears once.
        if (!driver.isEmpty() && !drivers.contains(driver))
            drivers << driver;
    }
    return drivers;
}

QList<TOdbcDataSource> ReadOdbcDataSources()
{
    QList<TOdbcDataSource> sources;
    TOdbcEnvironment env;
    if (env.Handle() == SQL_NULL_HENV)
        return sources;
    std::array<SQLCHAR, SQL_MAX_DSN_LENGTH + 1> name{};
    std::array<SQLCHAR, 512> description{};
    SQLSMALLINT nameLength = 0, descriptionLength = 0;
    SQLUSMALLINT direction = SQL_FETCH_FIRST;
    while (SQL_SUCCEEDED(SQLDataSources(env.Handle(), direction, name.data(), SQLSMALLINT(name.size()), &nameLength,
                                        description.data(), SQLSMALLINT(description.size()), &descriptionLength))) {
        direction = SQL_FETCH_NEXT;
        TOdbcDataSource source;
        source.Name = Text(name.data(), qMin<SQLSMALLINT>(nameLength, SQLSMALLINT(name.size() - 1)));
        // SQLDataSources gives the driver's description as its second string, and that becomes
        // Driver.
        source.Driver = Text(description.data(),
                             qMin<SQLSMALLINT>(descriptionLength, SQLSMALLINT(description.size() - 1)));
        // Sources without a name are skipped; duplicate names are kept.
        if (!source.Name.isEmpty())
            sources << source;
    }
    return sources;
}

} // namespace

QList<TOdbcKeyword> KnownServerKeywords(const QString& driver)
{
    char file[1024] = {};
    SQLGetPrivateProfileString(driver.toLocal8Bit().constData(), "Driver", "", file, int(sizeof file), "ODBCINST.INI");
    // The family is judged from the driver name and the library path that its Driver entry names.
    const TDriverFamily family = DriverFamily(driver, QString::fromLocal8Bit(file));
    const auto text = [](const char* name, const char* help) {
        return TOdbcKeyword{QLatin1String(name), {}, TOdbcKeyword::Text, {}, QString::fromUtf8(help)};
    };
    // Keywords as the drivers' documentation names them; the user and password come from the login.
    if (family == TDriverFamily::PostgreSql)
        return {text("Servername", "Nazwa lub adres serwera PostgreSQL (domyślnie localhost)"),
                text("Port", "Port serwera (domyślnie 5432)"), text("Database", "Nazwa bazy danych"),
                TOdbcKeyword{QStringLiteral("SSLmode"),
                             {},
                             TOdbcKeyword::List,
                             {QString(), QStringLiteral("disable"), QStringLiteral("allow"), QStringLiteral("prefer"),
                              QStringLiteral("require"), QStringLiteral("verify-ca"), QStringLiteral("verify-full")},
                             QStringLiteral("Szyfrowanie połączenia (SSL)")}};
    if (family == TDriverFamily::MariaDb)
        return {text("SERVER", "Nazwa lub adres serwera MariaDB/MySQL (domyślnie localhost)"),
                text("PORT", "Port serwera (domyślnie 3306)"),
                text("DATABASE", "Nazwa bazy danych"),
                text("CHARSET", "Zestaw znaków połączenia (na przykład utf8mb4)"),
                text("SSLVERIFY", "1: sprawdzaj certyfikat serwera"),
                text("FORCETLS", "1: tylko połączenie szyfrowane (TLS)"),
                text("CONN_TIMEOUT", "Czas na nawiązanie połączenia, w sekundach"),
                text("READ_TIMEOUT", "Czas na odczyt z serwera, w sekundach"),
                text("WRITE_TIMEOUT", "Czas na zapis do serwera, w sekundach")};
    // Drivers of any other family get no keywords.
    return {};
}

QList<TOdbcKeyword> OdbcDriverKeywords(const QString& driver)
{
    QList<TOdbcKeyword> keywords;
    if (driver.isEmpty())
        return keywords;
    const TSetupLibrary setup(driver.toLocal8Bit());
    const TSetupLibrary::TGetProperties getProperties = setup.GetProperties();
    // With no setup library, the fixed lists of KnownServerKeywords serve.
    if (!getProperties)
        return KnownServerKeywords(driver);
    // Only what a connection of the driver's family takes from a string (ConnectionPolicy.h).
    char file[1024] = {};
    SQLGetPrivateProfileString(driver.toLocal8Bit().constData(), "Driver", "", file, int(sizeof file), "ODBCINST.INI");
    const QStringList offered = DialogOptions(DriverFamily(driver, QString::fromLocal8Bit(file)));
    // The library appends its properties after the last one given; each is freed as unixODBC does.
    auto head = std::make_unique<ODBCINSTPROPERTY>();
    // The list starts with a zeroed property named Driver; the library appends after it, and the
    // return value of the call is not checked.
    std::memset(head.get(), 0, sizeof(ODBCINSTPROPERTY));
    std::strcpy(head->szName, "Driver");
    getProperties(head.get());
    for (HODBCINSTPROPERTY p = head->pNext; p;) {
        const QString keyword = QString::fromLocal8Bit(p->szName);
        // Name, Description and Driver are skipped in any letter case.
        if (!keyword.isEmpty() && keyword.compare(QLatin1String("Name"), Qt::CaseInsensitive) != 0
            && keyword.compare(QLatin1String("Description"), Qt::CaseInsensitive) != 0
            && keyword.compare(QLatin1String("Driver"), Qt::CaseInsensitive) != 0) {
            TOdbcKeyword k;
            k.Name = keyword;
            k.Value = QString::fromLocal8Bit(p->szValue);
            k.Type = KindOf(p->nPromptType);
            // The choices array ends at a null pointer.
            if (p->aPromptData)
                for (char** item = p->aPromptData; *item; ++item)
                    k.Choices << QString::fromLocal8Bit(*item);
            if (p->pszHelp)
                k.Help = QString::fromLocal8Bit(p->pszHelp).trimmed();
            // Keywords that DialogOptions does not offer for the family are read but not kept.
            if (offered.contains(keyword, Qt::CaseInsensitive))
                keywords << k;
        }
        // Every appended property is freed, kept or not, after its strings were copied into
        // QStrings; the head goes with its unique_ptr.
        const HODBCINSTPROPERTY next = p->pNext;
        std::free(p->aPromptData);
        std::free(p->pszHelp);
        std::free(p);
        p = next;
    }
    return keywords;
}
