/*
 * Finds the users database the program connects to. It reads boot.xml beside the executable or,
 * when that file is missing, the registry key kBootRegistryKey, from which it writes a new
 * boot.xml. Boot data is a one-record MemTable: CreateBootDataSet lays out its columns, and
 * FillBootDefaults derives empty path columns from UNC_PATH_TO_USERS. ReadBootField and
 * WriteBootField load, fill and, when writing, save that record. A server-side database name is
 * checked by mapping it into the workstation's UNC folder and testing the result with
 * FileExistsEx. The last mapped path and whether the user cancelled are kept in file-wide state
 * for callers.
 */
#include "shell/BootXmlDialog.h"
#include "platform/SystemReason.h"
#include "platform/AppPaths.h"
#include "platform/AtomicFile.h"
#include "platform/Dialogs.h"
#include "platform/Log.h"
#include "platform/MemTable.h"
#include "platform/Registry.h"
#include "shell/Banner.h"
#include "shell/Komunikaty.h"
#include "shell/Log.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <sys/stat.h>

using platform::FieldType;
using platform::MemTable;
using platform::Registry;
using platform::RegistryRoot;

namespace shell {

namespace {

// Set by FindUsersDatabase when the user cancels the dialog or the chosen file cannot be copied
// into place; cleared at the start of each call.
bool g_dialogCancelled = false;
// Mapped path of the latest UsersFileExists call; stays empty when the mapping threw.
QString g_lastChecked;

const QString kUsersFile = QStringLiteral("USERS.GDB");

// The path fields of boot.xml after the users folders, each with the folder it defaults to.
struct FurtherPath {
    const char* column;
    const char* fromUnc; // default below UNC_PATH_TO_USERS
    const char* fromApp; // default below APP_FOLDER
};
// This order is also the column order CreateBootDataSet uses; an entry with both defaults null, as
// PATH_TO_ARCHIWUM, gets no value from FillBootDefaults.
constexpr FurtherPath kFurther[] = {
    {"PATH_TO_FINANSE", "FINANSE", nullptr},
    {"PATH_TO_KADRY", "KADRY", nullptr},
    {"PATH_TO_MAGAZYN", nullptr, "MAGAZYN"},
    {"PATH_TO_ARCHIWUM", nullptr, nullptr},
};

QString joinPath(const QString& root, const QString& sub)
{
    // The separator follows the root's own style, and none is added when the root already ends
    // with it: \\srv\dane with RAPORT gives \\srv\dane\RAPORT, and /mnt/dane/ gives
    // /mnt/dane/RAPORT.
    const QChar sep = root.contains(QLatin1Char('\\')) ? QLatin1Char('\\') : QLatin1Char('/');
    return root.endsWith(sep) ? root + sub : root + sep + sub;
}

QString regString(const QString& name)
{
    return Registry::readString(RegistryRoot::Users, kBootRegistryKey, name);
}

void loadBoot(MemTable& t)
{
    // Load errors are not caught here; each caller decides whether they end the start or are
    // logged.
    t.loadFromFile(BootFileName());
}

// A boot file that could not be written: the user is told which file and why.
void ReportWriteFailure(const QString& message)
{
    qCWarning(lcShell).noquote() << message;
    ShowMessageDialog(QStringLiteral("TOLVIDAR"), message, QStringLiteral("L"), 1);
}

// Saves boot.xml; false (the user told) when it could not be written.
bool SaveBoot(const MemTable& t)
{
    try {
        t.saveToFile(BootFileName());
        return true;
    } catch (const platform::MemTableError& e) {
        ReportWriteFailure(QString::fromUtf8(e.what()));
        return false;
    }
}

} // namespace

QString BootFileName()
{
    return QDir(platform::executableDir()).filePath(QStringLiteral("boot.xml"));
}

bool BootFileDialogCancelled()
{
    return g_dialogCancelled;
}

QString FindUsersDatabase()
{
    g_dialogCancelled = false;
    const QString bootName = BootFileName();
    if (FileExistsEx(bootName)) {
        MemTable probe;
        loadBoot(probe); // an unreadable file raises here
        return GetUsersDatabasePath();
    }
    const QString chosen = platform::getOpenFileName(
        nullptr, QStringLiteral("WSKAŻ LOKALIZACJĘ PLIKU KONFIGURACYJNEGO PAKIETU VOSTRANE"), platform::executableDir(),
        QStringLiteral("boot.xml (boot.xml)"));
    if (chosen.isEmpty()) {
        g_dialogCancelled = true;
        return {};
    }
    // Comparing canonical paths skips the copy when the chosen file already is BootFileName.
    // Otherwise its contents are copied there, and the users path is then read from that copy.
    if (QFileInfo(chosen).canonicalFilePath() != QFileInfo(bootName).canonicalFilePath()) {
        // A source that cannot be opened ends with an exception naming the file and the system's
        // reason, unlike a failed write, which is shown to the user and treated as a cancel.
        QFile src(chosen);
        if (!src.open(QIODevice::ReadOnly))
            throw std::runtime_error(QStringLiteral("Nie można odczytać pliku %1: %2")
                                         .arg(chosen, platform::SystemReason(src.errorString()))
                                         .toStdString());
        try {
            platform::writeFileAtomically(bootName, src.readAll());
        } catch (const platform::FileWriteError& e) {
            // Without its own boot file the program cannot find the users database: the start ends.
            ReportWriteFailure(e.message());
            g_dialogCancelled = true;
            return {};
        }
    }
    return GetUsersDatabasePath();
}

QString GetUsersDatabasePath()
{
    // While boot.xml exists the registry is not consulted, even when the file yields no users
    // database.
    return FileExistsEx(BootFileName()) ? ReadUsersPathFromBoot() : CreateBootFromRegistry();
}

QString ReadUsersPathFromBoot()
{
    // Only the first record counts. SERVER_WINDOWS_ON = 1 wins and joins with a backslash, and
    // SERVER_LINUX_ON = 1 joins with a slash. The server-side name is returned, while the
    // existence check runs on its UNC mapping.
    MemTable t;
    loadBoot(t);
    t.first();
    if (t.asInteger(QStringLiteral("SERVER_WINDOWS_ON")) == 1) {
        const QString name = t.asString(QStringLiteral("PATH_TO_USERS_WINDOWS")) + QStringLiteral("\\") + kUsersFile;
        return UsersFileExists(name) ? name : QString();
    }
    const QString path = t.asInteger(QStringLiteral("SERVER_LINUX_ON")) == 1
                             ? t.asString(QStringLiteral("PATH_TO_USERS_LINUX"))
                             : QString();
    const QString name = path + QStringLiteral("/") + kUsersFile;
    return UsersFileExists(name) ? name : QString();
}

QString CreateBootFromRegistry()
{
    // Each early return leaves no boot.xml behind: no key, a table that could not be built, or no
    // Server value.
    if (!Registry::keyExists(RegistryRoot::Users, kBootRegistryKey))
        return {};
    MemTable t;
    if (!CreateBootDataSet(t))
        return {};
    if (!Registry::valueExists(RegistryRoot::Users, kBootRegistryKey, QStringLiteral("Server")))
        return {};
    const QString server = regString(QStringLiteral("Server"));
    QString result;
    auto appendRecord = [&](int windowsOn, int linuxOn, const QString& pathColumn, const QString& path) {
        t.append();
        t.setValue(QStringLiteral("SERVER_WINDOWS_ON"), windowsOn);
        t.setValue(QStringLiteral("SERVER_LINUX_ON"), linuxOn);
        t.setValue(pathColumn, path);
        t.setValue(QStringLiteral("UNC_PATH_TO_USERS"), regString(QStringLiteral("UncPathToUsers")));
        t.post();
    };
    // Server is matched exactly against "Windows" and "Linux"; any other value adds no record and
    // gives an empty result.
    if (server == QLatin1String("Windows")) {
        const QString path = regString(QStringLiteral("PathToUsers"));
        if (UsersFileExists(path + QStringLiteral("\\") + kUsersFile)) {
            result = path + QStringLiteral("\\") + kUsersFile;
            appendRecord(1, 0, QStringLiteral("PATH_TO_USERS_WINDOWS"), path);
        }
    } else if (server == QLatin1String("Linux")) {
        const QString path = regString(QStringLiteral("PathToUsersLinux"));
        if (UsersFileExists(path + QStringLiteral("/") + kUsersFile)) {
            result = path + QStringLiteral("/") + kUsersFile;
            appendRecord(0, 1, QStringLiteral("PATH_TO_USERS_LINUX"), path);
        }
    }
    // A boot file that points at no users database would stop the registry from ever being read again.
    if (result.isEmpty())
        return {};
    FillBootDefaults(t);
    SaveBoot(t); // the users database is found all the same
    return result;
}

bool CreateBootDataSet(MemTable& t)
{
    try {
        // Closing and clearing first lets the table be rebuilt from any state; any std::exception
        // is logged and reported as false.
        t.close();
        t.clearFields();
        t.addField(QStringLiteral("SERVER_WINDOWS_ON"), FieldType::SmallInt);
        t.addField(QStringLiteral("SERVER_LINUX_ON"), FieldType::SmallInt);
        t.addField(QStringLiteral("SERVER_TYPE"), FieldType::String, 20);
        for (const char* c : {"APP_FOLDER", "CURRENT_DATABASE_NAME", "PATH_TO_BACKUP", "UNC_PATH_TO_USERS",
                              "PATH_TO_USERS_WINDOWS", "PATH_TO_USERS_LINUX", "PATH_TO_TOLVIDAR_BI"})
            t.addField(QString::fromLatin1(c), FieldType::String, 500);
        for (const FurtherPath& f : kFurther)
            t.addField(QString::fromLatin1(f.column), FieldType::String, 500);
        t.addField(QStringLiteral("PATH_TO_FIREBIRD_GBAK"), FieldType::String, 500);
        t.createDataSet();
        return true;
    } catch (const std::exception&) {
        platform::LogDropped(lcShell, "boot table not created");
        return false;
    }
}

void FillBootDefaults(MemTable& t)
{
    if (t.isEmpty())
        return;
    t.edit();
    const QString unc = t.asString(QStringLiteral("UNC_PATH_TO_USERS"));
    // Every default derives from UNC_PATH_TO_USERS; without it the record is posted unchanged.
    // Only empty columns are filled.
    if (!unc.isEmpty()) {
        if (t.asString(QStringLiteral("APP_FOLDER")).isEmpty())
            t.setValue(QStringLiteral("APP_FOLDER"), unc);
        if (t.asString(QStringLiteral("PATH_TO_TOLVIDAR_BI")).isEmpty())
            t.setValue(QStringLiteral("PATH_TO_TOLVIDAR_BI"), joinPath(unc, QStringLiteral("RAPORT")));
        // Read after the APP_FOLDER default above, so with UNC \\srv\dane and no app folder,
        // PATH_TO_MAGAZYN becomes \\srv\dane\MAGAZYN, just as PATH_TO_KADRY does.
        const QString app = t.asString(QStringLiteral("APP_FOLDER"));
        for (const FurtherPath& f : kFurther) {
            const QString column = QString::fromLatin1(f.column);
            // A loaded table without the column is left as it is.
            if (!t.hasField(column) || !t.asString(column).isEmpty())
                continue;
            if (f.fromUnc)
                t.setValue(column, joinPath(unc, QString::fromLatin1(f.fromUnc)));
            else if (f.fromApp && !app.isEmpty())
                t.setValue(column, joinPath(app, QString::fromLatin1(f.fromApp)));
        }
    }
    t.post();
}

QString ReadBootField(const QString& column)
{
    if (!FileExistsEx(BootFileName()))
        return {};
    try {
        MemTable t;
        loadBoot(t);
        t.first();
        // Defaults are filled in memory for this read only; the file on disk is not changed.
        FillBootDefaults(t);
        return t.hasField(column) ? t.asString(column) : QString();
    } catch (const std::exception&) {
        platform::LogDropped(lcShell, "boot file not read");
        return {};
    }
}

bool WriteBootField(const QString& column, const QString& value)
{
    // False without a boot file, which sends StoreUncUsersPath to the registry instead.
    if (!FileExistsEx(BootFileName()))
        return false;
    try {
        MemTable t;
        loadBoot(t);
        t.first();
        // An empty table gets its first record here; otherwise the first record is edited.
        if (t.isEmpty())
            t.append();
        else
            t.edit();
        t.setValue(column, value);
        t.post();
        // Defaults are derived again before saving, so writing UNC_PATH_TO_USERS also fills the
        // empty path columns that depend on it.
        FillBootDefaults(t);
        return SaveBoot(t);
    } catch (const std::exception&) {
        platform::LogDropped(lcShell, "boot file not written");
        return false;
    }
}

QString GetUncUsersPath()
{
    const QString v = ReadBootField(QStringLiteral("UNC_PATH_TO_USERS"));
    return v.isEmpty() ? regString(QStringLiteral("UNCpathToUsers")) : v;
}

QString GetAppFolder()
{
    const QString v = ReadBootField(QStringLiteral("APP_FOLDER"));
    return v.isEmpty() ? ReadRegistryAppFolder() : v;
}

QString ReadRegistryAppFolder()
{
    return regString(QStringLiteral("AppFolder"));
}

void StoreUncUsersPath(const QString& path)
{
    if (WriteBootField(QStringLiteral("UNC_PATH_TO_USERS"), path))
        return;
    Registry::writeValue(RegistryRoot::Users, kBootRegistryKey, QStringLiteral("UNCpathToUsers"), path);
}

// Returns the 1-based position of the last "TOLVIDAR", matched in any case, or 0 when there is
// none: d:\tolvidar\USERS gives 4.
int FindLastRootMarker(const QString& path)
{
    const qsizetype i = path.toUpper().lastIndexOf(QLatin1String("TOLVIDAR"));
    return i < 0 ? 0 : static_cast<int>(i) + 1;
}

QString MapToUncPath(const QString& serverPath)
{
    QString root = GetUncUsersPath();
    // With no UNC root the app folder serves, and it is stored as the UNC root, in boot.xml or
    // else the registry, so later calls read it directly.
    if (root.isEmpty()) {
        root = GetAppFolder();
        if (root.isEmpty())
            return {};
        StoreUncUsersPath(root);
    }
    const int p = FindLastRootMarker(serverPath);
    // p + 8 skips the marker and the one character after it: D:\TOLVIDAR\USERS gives p = 4 and
    // tail USERS, so root \\srv\dane yields //srv/dane/USERS.
    const QString tail = p > 0 ? serverPath.mid(p + 8) : QString();
    QString result = root + QLatin1Char('/') + tail;
    result.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return result;
}

bool UsersFileExists(const QString& serverPath)
{
    try {
        // Cleared before mapping so a throw leaves no path from an earlier check; any exception
        // counts as a missing file.
        g_lastChecked.clear();
        g_lastChecked = MapToUncPath(serverPath);
        return FileExistsEx(g_lastChecked);
    } catch (...) {
        platform::LogDropped(lcShell, "users database file taken as missing");
        return false;
    }
}

QString LastCheckedUsersPath()
{
    return g_lastChecked;
}

bool FileExistsEx(const QString& fileName)
{
    if (fileName.isEmpty())
        return false;
    struct stat st {};
    // A name that exists as a directory counts as missing.
    if (::stat(QFile::encodeName(fileName).constData(), &st) == 0)
        return !S_ISDIR(st.st_mode);
    // Only a name that plainly does not exist counts as missing; an access error counts as existing.
    return !(errno == ENOENT || errno == ENOTDIR || errno == ENAMETOOLONG);
}

QString StripBannerTexts(const QString& text)
{
    QString s = text;
    // The combined notice with its two spaces goes first; removing the parts first would leave
    // those two spaces behind.
    s.remove(kMakerNotice + QStringLiteral("  ") + kMakerWebAddress, Qt::CaseSensitive);
    s.remove(kVersionText, Qt::CaseSensitive);
    s.remove(kMakerWebAddress, Qt::CaseSensitive);
    s.remove(kMakerNotice, Qt::CaseSensitive);
    return s;
}

} // namespace shell
