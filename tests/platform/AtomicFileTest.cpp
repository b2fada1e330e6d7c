/*
 * Tests whole-file replacement, which either lands completely or leaves the old file as it was,
 * through writeFileAtomically and through an AtomicFile that is written and then committed. Each
 * test checks the resulting bytes and that no stray file is left in the folder.
 * RunWithFileSizeLimit caps file size to stand in for a full disk. Failures arrive as
 * FileWriteError, carrying the file name, the reason and a message naming both. The settings store
 * and MemTable saves are checked the same way, with the config folder pointed at a temporary
 * folder and cleared at the end of each such test.
 */
#include "platform/AppPaths.h"
#include "platform/AtomicFile.h"
#include "platform/Dialogs.h"
#include "platform/MemTable.h"
#include "platform/Registry.h"
#include "TestSupport.h"
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using platform::AtomicFile;
using platform::FileWriteError;
using platform::Registry;
using platform::RegistryRoot;

namespace {

QByteArray Read(const QString& path)
{
    QFile f(path);
    // A missing file reads as "<missing>", so a comparison with expected bytes fails visibly
    // instead of matching an empty array.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

void Write(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    // An ASSERT in a void helper returns only from the helper; the calling test carries on.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Files in the folder besides the ones named.
QStringList Others(const QString& folder, const QStringList& known)
{
    // Hidden files are listed too, so a leftover dot-named temporary would be caught.
    QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
    for (const QString& k : known)
        names.removeAll(k);
    return names;
}

} // namespace

TEST(AtomicFile, ReplacesTheFileKeepingItsPermissions)
{
    testsupport::TempDir dir;
    const QString path = dir.file("raport.rap");
    Write(path, "old");
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup);
    platform::writeFileAtomically(path, "new content");
    EXPECT_EQ(Read(path), "new content");
    // The mask keeps the user, group and other flags and drops the owner flags, which repeat the
    // user ones for the file's owner.
    EXPECT_EQ(QFile::permissions(path) & 0x0FFF, QFile::ReadUser | QFile::WriteUser | QFile::ReadGroup);
    EXPECT_TRUE(Others(dir.path(), {"raport.rap"}).isEmpty());

    // Without a commit nothing changes and nothing is left behind.
    {
        // Destroyed without commit(): the file keeps its content and no temporary remains.
        AtomicFile file(path);
        file.write("abandoned");
    }
    EXPECT_EQ(Read(path), "new content");
    EXPECT_TRUE(Others(dir.path(), {"raport.rap"}).isEmpty());
}

TEST(AtomicFile, AFullDiskKeepsTheOldFileAndSaysWhy)
{
    testsupport::TempDir dir;
    const QString path = dir.file("raport.rap");
    const QByteArray old(3000, 'o');
    Write(path, old);
    // 64 KiB cannot pass the 4096-byte limit, while the old 3000 bytes fit under it.
    const QByteArray bigger(64 * 1024, 'n');
    // Whole content, and a writer that ignores the failed writes of a device.
    const QString whole = testsupport::RunWithFileSizeLimit(4096, [&] {
        try {
            // The error is caught inside the limited run and returned as text, so both ways of
            // writing can be compared afterwards.
            platform::writeFileAtomically(path, bigger);
            return QStringLiteral("written");
        } catch (const FileWriteError& e) {
            return e.message();
        }
    });
    const QString streamed = testsupport::RunWithFileSizeLimit(4096, [&] {
        try {
            AtomicFile file(path);
            for (int i = 0; i < 64; ++i)
                file.device().write(QByteArray(1024, 's')); // results unchecked, as a PDF writer does
            // commit() has to notice the unchecked failed writes and throw rather than put the
            // short temporary in the file's place.
            file.commit();
            return QStringLiteral("written");
        } catch (const FileWriteError& e) {
            return e.message();
        }
    });
    for (const QString& message : {whole, streamed}) {
        // Both ways give the same message: the path first, then a reason that names the size
        // limit.
        EXPECT_TRUE(message.startsWith("Nie można zapisać pliku " + path + ": ")) << message.toStdString();
        EXPECT_TRUE(message.contains(QStringLiteral("Plik jest za duży"))) << message.toStdString();
    }
    EXPECT_EQ(Read(path), old);
    EXPECT_TRUE(Others(dir.path(), {"raport.rap"}).isEmpty());
}

TEST(AtomicFile, FailuresNameTheFileAndTheReason)
{
    testsupport::TempDir dir;
    // A folder standing where the file should be, so writing there must fail.
    QDir(dir.path()).mkdir("folder.rap");
    struct Case {
        QString path;
        const char* reason;
    };
    const Case cases[] = {
        {dir.file("brak/raport.rap"), "Nie ma takiego pliku ani katalogu"}, // missing folder
        {dir.file("folder.rap"), "Jest katalogiem"},                        // a folder in the file's place
    };
    for (const Case& c : cases) {
        try {
            platform::writeFileAtomically(c.path, "x");
            // Reached only if no exception was thrown, which fails the case.
            ADD_FAILURE() << c.path.toStdString();
        } catch (const FileWriteError& e) {
            EXPECT_EQ(e.fileName(), c.path);
            // reason holds the system's text alone; message adds the path to it.
            EXPECT_EQ(e.reason(), QString::fromUtf8(c.reason));
            EXPECT_TRUE(e.message().contains(c.path));
        }
    }
}

// The writers of settings and of data-packet files (boot.xml) go through the same helper.
TEST(AtomicFile, SettingsAndBootFileSurviveAFullDisk)
{
    testsupport::TempDir dir;
    platform::setConfigDir(dir.path());
    const QString key = "Software\\PelWarth\\Tolvidar";
    ASSERT_TRUE(Registry::writeValue(RegistryRoot::LocalMachine, key, "FirebirdPassword", "tajne"));
    // The settings bytes as they stood before the limited run, compared again after it.
    const QByteArray settings = Read(Registry::storePath());

    platform::MemTable boot;
    boot.addField("PATH_TO_USERS_LINUX", platform::FieldType::String, 500);
    boot.createDataSet();
    boot.appendRecord({"srv:/opt/TOLVIDAR/BAZY"});
    const QString bootPath = dir.file("boot.xml");
    boot.saveToFile(bootPath);
    const QByteArray bootBytes = Read(bootPath);

    // The limit lets the existing files stay as they are but leaves no room for either
    // 8000-character value; with settings of 200 bytes and a 600-byte boot.xml it would be 500
    // bytes.
    const QString result = testsupport::RunWithFileSizeLimit(settings.size() + bootBytes.size() / 2, [&] {
        // The failed settings write raises a dialog; ScriptedDialogs answers it with 1 instead of
        // waiting for a user.
        platform::ScriptedDialogs dialogs; // the failed settings write is reported
        dialogs.answerResult(1);
        QStringList out;
        // A refused settings write returns false rather than throwing, recorded here as "odmowa".
        out << (Registry::writeValue(RegistryRoot::LocalMachine, key, "Duzo", QString(8000, 'x')) ? "zapisano"
                                                                                                  : "odmowa");
        boot.edit();
        boot.setValue("PATH_TO_USERS_LINUX", QString(8000, 'y'));
        boot.post();
        try {
            // A failed save throws MemTableError, whose text must start with the file-write
            // message for bootPath.
            boot.saveToFile(bootPath);
            out << "zapisano";
        } catch (const platform::MemTableError& e) {
            out << QString::fromUtf8(e.what());
        }
        return out.join('|');
    });
    EXPECT_TRUE(result.startsWith("odmowa|Nie można zapisać pliku " + bootPath)) << result.toStdString();
    // Both files keep their bytes and the value written before the run still reads back.
    EXPECT_EQ(Read(Registry::storePath()), settings);
    EXPECT_EQ(Read(bootPath), bootBytes);
    EXPECT_EQ(Registry::readString(RegistryRoot::LocalMachine, key, "FirebirdPassword"), "tajne");
    // Clears the redirect so the configuration folder no longer points at the temporary folder.
    platform::setConfigDir({});
}

TEST(AtomicFile, DamagedSettingsAreKeptAsideAndReportedOnce)
{
    testsupport::TempDir dir;
    platform::setConfigDir(dir.path());
    // JSON cut off inside an object, so the store cannot be parsed.
    const QByteArray damaged = "{\"HKEY_LOCAL_MACHINE\\\\software\": {\"values\": {";
    Write(Registry::storePath(), damaged);
    platform::ScriptedDialogs dialogs;
    dialogs.answerResult(1);
    const QString key = "Software\\PelWarth\\Tolvidar";
    // An unreadable store reads as empty: the default comes back and the key does not exist.
    EXPECT_EQ(Registry::readString(RegistryRoot::LocalMachine, key, "FirebirdPassword", "domyślne"), "domyślne");
    EXPECT_FALSE(Registry::keyExists(RegistryRoot::LocalMachine, key));
    // A write still succeeds, and by then the damaged bytes are kept beside the store under the
    // ".bad" suffix.
    ASSERT_TRUE(Registry::writeValue(RegistryRoot::LocalMachine, key, "Inne", "1"));
    EXPECT_EQ(Read(Registry::storePath() + ".bad"), damaged);
    // Exactly one dialog across the reads and the write, and its text names the ".bad" file.
    ASSERT_EQ(dialogs.asked().size(), 1u);
    EXPECT_TRUE(dialogs.asked()[0].text.contains(Registry::storePath() + ".bad"));
    EXPECT_EQ(Registry::readString(RegistryRoot::LocalMachine, key, "Inne"), "1");
    platform::setConfigDir({});
}
