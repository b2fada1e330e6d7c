// The settings store (registry.json): read once, damaged and unreadable files, failed writes.
#include "platform/AppPaths.h"
#include "platform/AtomicFile.h"
#include "platform/Dialogs.h"
#include "platform/Registry.h"
#include "TestSupport.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <sys/stat.h>

using platform::Registry;
using platform::RegistryRoot;

namespace {

// Key path used by every test, with the LocalMachine root in most tests and the CurrentUser root
// in one.
const QString kKey = QStringLiteral("Software\\PelWarth\\Tolvidar");

// Returns the whole file, or the marker "<missing>" when it cannot be opened, so a comparison with
// expected bytes fails visibly instead of matching an empty array.
QByteArray Read(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

class SettingsStore : public ::testing::Test {
protected:
    // Each test gets its own temporary config folder, so Registry::storePath() lands inside tmp
    // and no store is carried from one test to the next.
    void SetUp() override { platform::setConfigDir(tmp.path()); }
    void TearDown() override { platform::setConfigDir({}); }
    QStringList Files() const
    {
        // Lists every entry, including hidden and system ones, so a pipe or a copy set aside
        // beside the store would show up in the assertions.
        return QDir(tmp.path()).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot | QDir::Hidden);
    }
    testsupport::TempDir tmp;
};

} // namespace

// Root reads any file, so what stands at the store's place is a folder or a pipe: neither can be read.
TEST_F(SettingsStore, AStoreThatCannotBeReadIsReportedAsSuchAndLeftWhereItIs)
{
    // what labels the case in failure output, make puts the obstacle at the store's path, and
    // reason is text the first dialog must contain.
    struct Case {
        const char* what;
        std::function<void(const QString&)> make;
        const char* reason;
    };
    const Case cases[] = {
        {"folder", [](const QString& p) { QDir().mkpath(p + "/w-srodku"); }, "Jest katalogiem"},
        {"pipe", [](const QString& p) { ASSERT_EQ(::mkfifo(QFile::encodeName(p).constData(), 0600), 0); },
         "to nie jest zwykły plik"},
    };
    // Each round removes what it made (see the end of the loop), so the next case starts from an
    // empty folder.
    for (const Case& c : cases) {
        const QString path = Registry::storePath();
        c.make(path);
        platform::ScriptedDialogs dialogs;
        // One scripted answer for the report of the failed read and one for the refused write; the
        // last check of the round shows both were used and nothing else was asked.
        dialogs.answerResult(1).answerResult(1);
        EXPECT_EQ(Registry::readString(RegistryRoot::LocalMachine, kKey, "FirebirdPassword", "domyślne"), "domyślne")
            << c.what;
        EXPECT_FALSE(Registry::keyExists(RegistryRoot::LocalMachine, kKey)) << c.what;
        // a write would replace what the user may still need: refused, and the user told which file and why
        EXPECT_FALSE(Registry::writeValue(RegistryRoot::LocalMachine, kKey, "Inne", "1")) << c.what;
        // Exactly two dialogs: the unreadable-file message and the write refusal.
        ASSERT_EQ(dialogs.asked().size(), 2u) << c.what;
        const QString first = dialogs.asked()[0].text;
        EXPECT_TRUE(first.startsWith("Nie można odczytać pliku ustawień " + path)) << first.toStdString();
        EXPECT_TRUE(first.contains(QString::fromUtf8(c.reason))) << first.toStdString();
        // The text must not call the file damaged ("uszkodzony"), which is the wording the
        // damaged-store test expects.
        EXPECT_FALSE(first.contains("uszkodzony")) << first.toStdString();
        EXPECT_EQ(dialogs.asked()[0].kind, "message");
        EXPECT_TRUE(dialogs.asked()[1].text.startsWith("Nie można zapisać pliku " + path))
            << dialogs.asked()[1].text.toStdString();
        EXPECT_EQ(Files(), QStringList{"registry.json"}) << c.what; // nothing kept aside, nothing beside it
        // The folder or the pipe is still in place.
        EXPECT_TRUE(QFileInfo(path).isDir() || QFileInfo(path).exists()) << c.what;
        // told once: later reads of the same file ask nothing
        EXPECT_EQ(Registry::readString(RegistryRoot::LocalMachine, kKey, "Inne", "brak"), "brak");
        EXPECT_EQ(dialogs.remaining(), 0);
        // Only one of these two applies in each round: the first removes the folder, the second
        // the pipe.
        QDir(path).removeRecursively();
        QFile::remove(path);
    }
}

// The two contents are JSON cut short and well-formed JSON that is an array. Each round writes one
// over the store, reads (no value found), then writes a new value.
TEST_F(SettingsStore, ADamagedStoreIsKeptAsideWithoutReplacingAnEarlierOne)
{
    const QString path = Registry::storePath();
    const QByteArray first = "{\"zepsuty\": ";
    const QByteArray second = "[1, 2, 3]";
    platform::ScriptedDialogs dialogs;
    dialogs.answerResult(1).answerResult(1);
    for (const QByteArray& damaged : {first, second}) {
        platform::writeFileAtomically(path, damaged);
        EXPECT_FALSE(Registry::valueExists(RegistryRoot::LocalMachine, kKey, "FirebirdPassword"));
        // The write succeeds even though the store was damaged, replacing it with a fresh file.
        ASSERT_TRUE(Registry::writeValue(RegistryRoot::LocalMachine, kKey, "FirebirdPassword", "nowe"));
    }
    EXPECT_EQ(Read(path + ".bad"), first);
    // The second damaged copy goes to ".bad.1" because ".bad" already holds the first.
    EXPECT_EQ(Read(path + ".bad.1"), second);
    ASSERT_EQ(dialogs.asked().size(), 2u);
    // ".bad" must be followed by a newline or a comma, so that the path is not matched as the
    // start of ".bad.1".
    EXPECT_TRUE(dialogs.asked()[0].text.contains(path + ".bad\n") || dialogs.asked()[0].text.contains(path + ".bad,"))
        << dialogs.asked()[0].text.toStdString();
    EXPECT_TRUE(dialogs.asked()[1].text.contains(path + ".bad.1")) << dialogs.asked()[1].text.toStdString();
    EXPECT_TRUE(dialogs.asked()[1].text.contains("uszkodzony"));
    EXPECT_EQ(Registry::readString(RegistryRoot::LocalMachine, kKey, "FirebirdPassword"), "nowe");
}

// The values are kept in memory; a file another program put in the store's place is read again.
TEST_F(SettingsStore, AStoreReplacedByAnotherProgramIsReadAgain)
{
    // The store is written, then its bytes are edited and put back atomically, as another program
    // would do. The read must then return the edited value, and after the file is removed the key
    // is gone.
    ASSERT_TRUE(Registry::writeValue(RegistryRoot::CurrentUser, kKey, "SqlEditor", "/usr/bin/a"));
    QByteArray other = Read(Registry::storePath());
    other.replace("/usr/bin/a", "/usr/bin/bb");
    platform::writeFileAtomically(Registry::storePath(), other);
    EXPECT_EQ(Registry::readString(RegistryRoot::CurrentUser, kKey, "SqlEditor"), "/usr/bin/bb");
    QFile::remove(Registry::storePath());
    EXPECT_FALSE(Registry::keyExists(RegistryRoot::CurrentUser, kKey));
}

// A full disk: the write fails, the file keeps its old bytes and the user is told which file and why.
TEST_F(SettingsStore, AFailedWriteReachesTheMessageDialogAndKeepsTheOldFile)
{
    ASSERT_TRUE(Registry::writeValue(RegistryRoot::LocalMachine, kKey, "FirebirdPassword", "tajne"));
    const QByteArray settings = Read(Registry::storePath());
    // The lambda runs with a file size limit 100 bytes above the current store, so the
    // 8000-character value cannot be written. Its result is a string of the outcome, the dialogs
    // asked and the value read back, joined by '|'.
    const QString result = testsupport::RunWithFileSizeLimit(settings.size() + 100, [&] {
        platform::ScriptedDialogs dialogs;
        dialogs.answerResult(1);
        const bool written = Registry::writeValue(RegistryRoot::LocalMachine, kKey, "Duzo", QString(8000, 'x'));
        QStringList out{written ? "zapisano" : "odmowa"};
        for (const platform::Question& q : dialogs.asked())
            out << q.kind + ":" + q.details.value("kind").toString() + ":" + q.text;
        out << Registry::readString(RegistryRoot::LocalMachine, kKey, "Duzo", "brak");
        return out.join('|');
    });
    const QString reason = QStringLiteral("Plik jest za duży");
    // Expected: a refusal, one message dialog whose details kind is "L", and "brak" read back, so
    // the refused value is not kept in memory either.
    EXPECT_EQ(result, "odmowa|message:L:Nie można zapisać pliku " + Registry::storePath() + ": " + reason + "|brak");
    EXPECT_EQ(Read(Registry::storePath()), settings);
}
