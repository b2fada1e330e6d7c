/*
 * Checks the code that finds the users database: turning server paths into UNC paths, reading and
 * writing boot-file fields, rebuilding the boot file from the registry, asking the user for a
 * missing one, and reporting files that cannot be read or written. The BootTest fixture points the
 * config and executable folders into a fresh temporary folder before each test and clears both
 * afterwards. Dialogs are answered by platform::ScriptedDialogs, which records every question it
 * is asked.
 */
#include "shell/BootXmlDialog.h"
#include "platform/AppPaths.h"
#include "platform/Dialogs.h"
#include "platform/MemTable.h"
#include "platform/Registry.h"
#include "TestSupport.h"
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using namespace shell;
using platform::Registry;
using platform::RegistryRoot;

class BootTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        platform::setConfigDir(tmp.file("cfg"));
        platform::setExecutableDir(tmp.file("bin"));
        QDir().mkpath(tmp.file("bin"));
    }
    void TearDown() override
    {
        platform::setConfigDir({});
        platform::setExecutableDir({});
    }
    void setReg(const QString& name, const QString& value)
    {
        Registry::writeValue(RegistryRoot::Users, kBootRegistryKey, name, value);
    }
    // A users database file at <tmp>/TOLVIDAR/BAZY/USERS.GDB.
    QString makeUsersFile()
    {
        QDir().mkpath(tmp.file("TOLVIDAR/BAZY"));
        QFile f(tmp.file("TOLVIDAR/BAZY/USERS.GDB"));
        f.open(QIODevice::WriteOnly);
        f.write("x");
        return f.fileName();
    }
    void writeBoot(int windowsOn, int linuxOn, const QString& linuxPath, const QString& unc)
    {
        platform::MemTable t;
        // The row gets the columns CreateBootDataSet defines and is saved where BootFileName()
        // points; a failed ASSERT only leaves this helper, so no boot file is written in that
        // case.
        ASSERT_TRUE(CreateBootDataSet(t));
        t.append();
        t.setValue("SERVER_WINDOWS_ON", windowsOn);
        t.setValue("SERVER_LINUX_ON", linuxOn);
        t.setValue("PATH_TO_USERS_LINUX", linuxPath);
        t.setValue("UNC_PATH_TO_USERS", unc);
        t.post();
        t.saveToFile(BootFileName());
    }
    testsupport::TempDir tmp;
};

TEST_F(BootTest, MapToUncPathTable)
{
    // The root is stored with backslashes but maps as "//srv/dane". In the first case the text
    // after the last TOLVIDAR marker, "/BAZY/USERS.GDB", is added to it; in the fourth the
    // backslash in that text also becomes a slash.
    setReg("UNCpathToUsers", "\\\\srv\\dane");
    const std::pair<const char*, const char*> cases[] = {
        {"srv:/opt/TOLVIDAR/BAZY/USERS.GDB", "//srv/dane/BAZY/USERS.GDB"},
        {"srv:/tolvidar/x/TOLVIDAR/BAZY/USERS.GDB", "//srv/dane/BAZY/USERS.GDB"}, // the last marker counts
        {"srv:/opt/dane/USERS.GDB", "//srv/dane/"},                               // no marker: the root itself
        {"srv:/opt/TOLVIDAR/BAZY\\STARE/USERS.GDB", "//srv/dane/BAZY/STARE/USERS.GDB"},
    };
    for (const auto& [server, expected] : cases)
        EXPECT_EQ(MapToUncPath(server), expected) << server;
    // Positions are 1-based: "srv:/opt/" has nine characters, so the marker starts at 10, and 0
    // means there is no marker.
    EXPECT_EQ(FindLastRootMarker("srv:/opt/TOLVIDAR/x"), 10);
    EXPECT_EQ(FindLastRootMarker("srv:/opt/x"), 0);
    EXPECT_FALSE(UsersFileExists("srv:/opt/dane/USERS.GDB"));
}

TEST_F(BootTest, MapFallsBackToTheAppFolderAndStoresIt)
{
    // With neither a UNC root nor AppFolder in the registry the mapping is empty; once AppFolder
    // is set, the tail "/USERS.GDB" is added to that folder instead.
    EXPECT_EQ(MapToUncPath("srv:/TOLVIDAR/USERS.GDB"), "");
    setReg("AppFolder", tmp.file("app"));
    EXPECT_EQ(MapToUncPath("srv:/TOLVIDAR/USERS.GDB"), tmp.file("app") + "/USERS.GDB");
    // No boot.xml to take it: the registry gets the UNC users path.
    EXPECT_EQ(Registry::readString(RegistryRoot::Users, kBootRegistryKey, "UncPathToUsers"), tmp.file("app"));
}

TEST_F(BootTest, FileExistsExAndBannerTexts)
{
    const QString file = makeUsersFile();
    // Only a regular file counts: a folder, a missing path and a path below a file all give false.
    EXPECT_TRUE(FileExistsEx(file));
    EXPECT_FALSE(FileExistsEx(tmp.file("TOLVIDAR"))); // a folder
    EXPECT_FALSE(FileExistsEx(tmp.file("missing")));
    EXPECT_FALSE(FileExistsEx(file + "/below-a-file"));

    // The banner is cut out without trimming, so "Raport " keeps its space, and removing the
    // version in the next case leaves two spaces in a row.
    EXPECT_EQ(StripBannerTexts("Raport (c) PELWARTH Systemy Informatyczne  www.pelwarth.pl"), "Raport ");
    EXPECT_EQ(StripBannerTexts("TOLVIDAR.BI ver.14.90 x"), "TOLVIDAR.BI  x");
    EXPECT_EQ(StripBannerTexts("Zestawienie"), "Zestawienie");
    EXPECT_EQ(StripBannerTexts("WWW.PELWARTH.PL"), "WWW.PELWARTH.PL"); // case-sensitive
}

TEST_F(BootTest, UsersPathFromBootFileAndDefaultsFilledOnRead)
{
    const QString usersFile = makeUsersFile();
    const QString root = tmp.file("TOLVIDAR");
    // The Windows flag is 0 and the Linux flag is 1, so the path comes from PATH_TO_USERS_LINUX,
    // root/BAZY, joined with USERS.GDB.
    writeBoot(0, 1, root + "/BAZY", root);
    EXPECT_EQ(FindUsersDatabase(), usersFile);
    // Neither field was written, yet a read fills them in: here the BI path is root plus "/RAPORT"
    // and the app folder is root.
    EXPECT_EQ(ReadBootField("PATH_TO_TOLVIDAR_BI"), root + "/RAPORT");
    EXPECT_EQ(ReadBootField("APP_FOLDER"), root);
    EXPECT_EQ(ReadBootField("NO_SUCH_COLUMN"), "");

    EXPECT_TRUE(WriteBootField("SERVER_LINUX_ON", "0"));
    // Once SERVER_LINUX_ON reads "0", neither flag is set and no path is chosen.
    EXPECT_EQ(ReadUsersPathFromBoot(), ""); // both flags 0
}

TEST_F(BootTest, RegistryRebuildWritesABootFileOnlyWhenItFindsTheDatabase)
{
    const QString usersFile = makeUsersFile();
    const QString root = tmp.file("TOLVIDAR");
    EXPECT_EQ(CreateBootFromRegistry(), ""); // no key at all
    setReg("Server", "windows");             // other case: neither branch
    setReg("PathToUsersLinux", root + "/BAZY");
    setReg("UncPathToUsers", root);
    EXPECT_EQ(GetUsersDatabasePath(), "");
    EXPECT_FALSE(QFile::exists(BootFileName()));

    // With "Linux" the registry's Linux path finds the file, and only then is a boot file written,
    // holding that path with the Linux flag at 1.
    setReg("Server", "Linux");
    EXPECT_EQ(GetUsersDatabasePath(), usersFile);
    ASSERT_TRUE(QFile::exists(BootFileName()));
    EXPECT_EQ(ReadBootField("PATH_TO_USERS_LINUX"), root + "/BAZY");
    EXPECT_EQ(ReadBootField("SERVER_LINUX_ON"), "1");
    EXPECT_EQ(ReadUsersPathFromBoot(), usersFile);
}

TEST_F(BootTest, MissingBootFileIsAskedForAndCopied)
{
    {
        platform::ScriptedDialogs script;
        // A cancelled choice gives an empty path, sets the cancelled flag and asks exactly one
        // question, with this title.
        script.cancel();
        EXPECT_EQ(FindUsersDatabase(), "");
        EXPECT_TRUE(BootFileDialogCancelled());
        ASSERT_EQ(script.asked().size(), 1u);
        EXPECT_EQ(script.asked()[0].title,
                  QString::fromUtf8("WSKAŻ LOKALIZACJĘ PLIKU KONFIGURACYJNEGO PAKIETU VOSTRANE"));
    }
    const QString usersFile = makeUsersFile();
    const QString root = tmp.file("TOLVIDAR");
    writeBoot(0, 1, root + "/BAZY", root);
    QDir().mkpath(tmp.file("elsewhere"));
    ASSERT_TRUE(QFile::rename(BootFileName(), tmp.file("elsewhere/boot.xml")));
    platform::ScriptedDialogs script;
    script.answerText(tmp.file("elsewhere/boot.xml"));
    EXPECT_EQ(FindUsersDatabase(), usersFile);
    EXPECT_FALSE(BootFileDialogCancelled());
    // The file had been moved away, so finding it here shows that the chosen file was copied into
    // place.
    EXPECT_TRUE(QFile::exists(BootFileName()));
}

TEST_F(BootTest, BrokenBootFileRaisesAnErrorNamingIt)
{
    QFile f(BootFileName());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("<?xml version=\"1.0\"?><DATAPACKET Version=\"2.0\"><METADATA><FIE");
    f.close();
    try {
        FindUsersDatabase();
        FAIL() << "a broken boot file was read";
    } catch (const std::exception& e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).contains(BootFileName())) << e.what();
    }
}

// A full disk: the boot file keeps its old bytes and the user is told which file and why; the
// path then goes to the registry.
TEST_F(BootTest, AFailedBootFileWriteReachesTheMessageDialog)
{
    writeBoot(0, 1, "srv:/opt/TOLVIDAR/BAZY", "/mnt/TOLVIDAR");
    QFile boot(BootFileName());
    ASSERT_TRUE(boot.open(QIODevice::ReadOnly));
    const QByteArray before = boot.readAll();
    boot.close();
    // The limit leaves 200 bytes above the current size, too few for a 5000-character value. The
    // output is "odmowa" for a refused write, followed by each recorded question as kind, details
    // kind and text.
    const QString result = testsupport::RunWithFileSizeLimit(before.size() + 200, [&] {
        platform::ScriptedDialogs dialogs;
        dialogs.answerResult(1);
        QStringList out{WriteBootField("UNC_PATH_TO_USERS", QString(5000, 'u')) ? "zapisano" : "odmowa"};
        for (const platform::Question& q : dialogs.asked())
            out << q.kind + ":" + q.details.value("kind").toString() + ":" + q.text;
        return out.join('|');
    });
    EXPECT_EQ(result, "odmowa|message:L:Nie można zapisać pliku " + BootFileName() + ": "
                          + QStringLiteral("Plik jest za duży"));
    ASSERT_TRUE(boot.open(QIODevice::ReadOnly));
    // The failed write left the old bytes in place rather than a cut-off file.
    EXPECT_EQ(boot.readAll(), before);
}
