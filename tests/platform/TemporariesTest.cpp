// What the program leaves beside the files it writes: temporaries made with their final mode, the
// leftovers of killed runs taken away at the next write (and nothing of the user's), the settings
// folder the user's alone.
#include "platform/AppPaths.h"
#include "platform/AtomicFile.h"
#include "TestSupport.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <gtest/gtest.h>
#include <fcntl.h>
#include <optional>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

mode_t ModeOf(const QString& path)
{
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 07777 : mode_t(-1);
}

// The process's umask for the life of the object.
class Umask {
public:
    explicit Umask(mode_t mask) : FOld(::umask(mask)) {}
    ~Umask() { ::umask(FOld); }

private:
    mode_t FOld;
};

void Make(const QString& path, mode_t mode)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("old");
    f.close();
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), mode), 0);
}

// Set back by an hour: made before this run began.
void MakeOld(const QString& path)
{
    const timespec times[2] = {{::time(nullptr) - 3600, 0}, {::time(nullptr) - 3600, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, AT_SYMLINK_NOFOLLOW), 0);
}

QStringList Entries(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

} // namespace

TEST(Temporaries, AreMadeWithTheModeTheFileWillHave)
{
    // No umask: a temporary made 0666 and narrowed afterwards would show as a change of its mode.
    const Umask mask(0);
    testsupport::TempDir dir;
    struct Case {
        const char* name;
        int existing; // the target's mode, -1 for a new file
        std::optional<QFileDevice::Permissions> given;
        mode_t expected;
    };
    const Case cases[] = {
        {"prywatny.rap", 0600, {}, 0600},
        {"grupy.rap", 0640, {}, 0640},
        {"nowy.rap", -1, {}, 0666},
        {"registry.json", -1, QFileDevice::ReadOwner | QFileDevice::WriteOwner, 0600},
        {"stary.json", 0644, QFileDevice::ReadOwner | QFileDevice::WriteOwner, 0600},
    };
    for (const Case& c : cases) {
        const QString path = dir.file(c.name);
        if (c.existing >= 0)
            Make(path, mode_t(c.existing));
        const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        ASSERT_GE(watch, 0);
        ASSERT_GE(::inotify_add_watch(watch, QFile::encodeName(dir.path()).constData(), IN_ATTRIB), 0);
        {
            platform::AtomicFile file(path, c.given);
            EXPECT_EQ(ModeOf(file.temporaryName()), c.expected) << c.name;
            // Nothing changed the temporary's mode after it was made.
            alignas(inotify_event) char events[4096];
            const ssize_t n = ::read(watch, events, sizeof events);
            EXPECT_LE(n, 0) << c.name;
            file.write("new");
            file.commit();
        }
        ::close(watch);
        EXPECT_EQ(ModeOf(path), c.expected) << c.name;
    }
}

TEST(Temporaries, ANarrowerUmaskIsMadeUpForAfterwardsNeverTheOtherWay)
{
    const Umask mask(077);
    testsupport::TempDir dir;
    const QString path = dir.file("wspolny.rap");
    Make(path, 0664);
    platform::writeFileAtomically(path, "new");
    EXPECT_EQ(ModeOf(path), 0664);
}

namespace {

// A run killed while it writes beside target: a child process makes a temporary (or a work folder
// holding two files) and ends without cleaning up. Returns the path it left.
QString KilledRunLeaves(const QString& target, bool folder)
{
    return testsupport::RunWithFileSizeLimit(qint64(1) << 30, [&] {
        if (!folder) {
            auto* file = new platform::AtomicFile(target); // never freed: the run is killed
            file->write("half");
            return file->temporaryName();
        }
        auto* work = new platform::WorkFolder(target);
        for (const char* name : {"stary.olp", "nowy.olp"}) {
            QFile f(work->file(QString::fromLatin1(name)));
            if (f.open(QIODevice::WriteOnly))
                f.write("half");
        }
        return work->path();
    });
}

} // namespace

TEST(Temporaries, LeftoversOfKilledRunsGoWhenTheTargetIsNextWrittenAndTheUsersFilesStay)
{
    testsupport::TempDir dir;
    testsupport::TempDir settings; // where the program keeps its record of what it made
    platform::setConfigDir(settings.path());
    const auto restore = qScopeGuard([] { platform::setConfigDir({}); });
    const QString target = dir.file("raport.rap");
    Make(target, 0644);
    const QString oldFile = KilledRunLeaves(target, false);
    const QString oldFolder = KilledRunLeaves(target, true);
    const QString held = KilledRunLeaves(target, false);
    const QString fresh = KilledRunLeaves(target, false);
    ASSERT_FALSE(oldFile.isEmpty() || oldFolder.isEmpty() || held.isEmpty() || fresh.isEmpty());
    ASSERT_EQ(Entries(oldFolder), QStringList({"nowy.olp", "stary.olp"}));
    // The user's own files and folders of such names: made by hand, whatever their names say.
    const QString usersFile = dir.file(".raport.rap.0123abcd.tmp");
    const QString usersFolder = dir.file(".raport.rap.89abcdef.tmp");
    Make(usersFile, 0600);
    ASSERT_TRUE(QDir().mkdir(usersFolder));
    Make(usersFolder + "/moje.olp", 0600);
    const QStringList others{".inny.rap.0123abcd.tmp", ".raport.rap.0123ABCD.tmp", ".raport.rap.tmp",
                             ".raport.rap.0123abcd.tmp.bak", "raport.rap.0123abcd.tmp"};
    for (const QString& name : others)
        Make(dir.file(name), 0600);
    for (const QString& path : {oldFile, oldFolder + "/stary.olp", oldFolder + "/nowy.olp", oldFolder, held, usersFile,
                                usersFolder + "/moje.olp", usersFolder})
        MakeOld(path);
    for (const QString& name : others)
        MakeOld(dir.file(name));
    QFile holder(held);
    ASSERT_TRUE(holder.open(QIODevice::ReadOnly));

    platform::writeFileAtomically(target, "new");
    QStringList expected = others;
    expected << "raport.rap" << QFileInfo(held).fileName() << QFileInfo(fresh).fileName()
             << QFileInfo(usersFile).fileName() << QFileInfo(usersFolder).fileName();
    expected.sort();
    EXPECT_EQ(Entries(dir.path()), expected);
    EXPECT_EQ(Entries(usersFolder), QStringList{"moje.olp"});

    // Let go of, the file goes at the next write; the user's stay for good.
    holder.close();
    platform::writeFileAtomically(target, "newer");
    expected.removeAll(QFileInfo(held).fileName());
    EXPECT_EQ(Entries(dir.path()), expected);
    // The records go with what they recorded; the one of this run's leftover stays with it.
    EXPECT_EQ(Entries(settings.file("temporaries")).size(), 1);
}

// A run killed while it saved under a new name leaves a temporary whose name no later save
// writes again: the next start takes it away, and the records of what is gone.
TEST(Temporaries, LeftoversOfANameNeverWrittenAgainGoAtTheNextStart)
{
    testsupport::TempDir dir;
    testsupport::TempDir settings;
    platform::setConfigDir(settings.path());
    const auto restore = qScopeGuard([] { platform::setConfigDir({}); });
    const QString file = KilledRunLeaves(dir.file("nowy.rap"), false);
    const QString folder = KilledRunLeaves(dir.file("pakiet.olp"), true);
    const QString fresh = KilledRunLeaves(dir.file("inny.rap"), false); // of a run going on now
    const QString usersFile = dir.file(".moj.rap.0123abcd.tmp");
    Make(usersFile, 0600);
    for (const QString& path : {file, folder + "/stary.olp", folder + "/nowy.olp", folder, usersFile})
        MakeOld(path);
    ASSERT_EQ(Entries(settings.file("temporaries")).size(), 3);
    // A record whose file went some other way.
    const QString gone = KilledRunLeaves(dir.file("zniknie.rap"), false);
    ASSERT_TRUE(QFile::remove(gone));

    platform::removeRecordedLeftovers();
    QStringList expected{QFileInfo(fresh).fileName(), QFileInfo(usersFile).fileName()};
    expected.sort();
    EXPECT_EQ(Entries(dir.path()), expected);
    EXPECT_EQ(Entries(settings.file("temporaries")).size(), 1); // the running one's
}

// The folder moved while a file is written in it, and while parts of it wait beside it: the write
// fails naming the file and what happened, and nothing of it is left where the folder went, nor
// noted for a later run; a work folder goes from where its folder went too.
TEST(Temporaries, AFolderMovedMeanwhileKeepsNothingOfTheWrite)
{
    testsupport::TempDir dir;
    testsupport::TempDir settings;
    platform::setConfigDir(settings.path());
    const auto restore = qScopeGuard([] { platform::setConfigDir({}); });
    const QString folder = dir.file("raporty"), moved = dir.file("przeniesione");
    const QString target = folder + "/raport.pdf";
    ASSERT_TRUE(QDir().mkpath(folder));
    Make(target, 0644);
    {
        platform::AtomicFile file(target);
        platform::ScratchFile part(file);
        part.device().write("część");
        file.write("nowy");
        ASSERT_TRUE(QDir().rename(folder, moved));
        EXPECT_TRUE(part.device().seek(0));
        EXPECT_EQ(part.device().readAll(), QByteArray("część"));
        try {
            file.commit();
            ADD_FAILURE() << "committed";
        } catch (const platform::FileWriteError& e) {
            EXPECT_EQ(e.message(),
                      "Nie można zapisać pliku " + target + ": folder " + folder + " został przeniesiony lub usunięty");
        }
    }
    EXPECT_EQ(Entries(moved), QStringList{"raport.pdf"});
    EXPECT_EQ(Entries(settings.file("temporaries")), QStringList());
    {
        const platform::WorkFolder work(moved + "/pakiet.olp");
        Make(work.file("nowy.olp"), 0600);
        ASSERT_TRUE(QDir().rename(moved, folder));
    }
    EXPECT_EQ(Entries(folder), QStringList{"raport.pdf"});
    EXPECT_EQ(Entries(settings.file("temporaries")), QStringList());
}

TEST(Temporaries, AWorkFolderIsTheUsersAloneAndGoesWithWhatItHolds)
{
    const Umask mask(022);
    testsupport::TempDir dir;
    const QString target = dir.file("pakiet.olp");
    QString path;
    {
        platform::WorkFolder work(target);
        path = work.path();
        EXPECT_EQ(ModeOf(path), 0700);
        EXPECT_TRUE(QFileInfo(path).fileName().startsWith(".pakiet.olp."));
        EXPECT_EQ(work.targetPermissions(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser
                                                | QFileDevice::WriteUser | QFileDevice::ReadGroup
                                                | QFileDevice::ReadOther);
        Make(work.file("nowy.olp"), 0660);
        EXPECT_EQ(work.namingTheTarget("I/O error for file \"" + work.file("nowy.olp") + "\": brak miejsca"),
                  "I/O error for file \"" + target + "\": brak miejsca");
        // A finished file takes the target's place with the target's mode.
        Make(target, 0640);
        platform::replaceWith(work.file("nowy.olp"), target, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        EXPECT_EQ(ModeOf(target), 0600);
        Make(work.file("stary.olp"), 0660);
    }
    EXPECT_FALSE(QFileInfo::exists(path));
    EXPECT_EQ(Entries(dir.path()), QStringList{"pakiet.olp"});
}

TEST(Temporaries, TheSettingsFolderIsTheUsersAlone)
{
    const Umask mask(022);
    testsupport::TempDir tmp;
    platform::setConfigDir(tmp.file("home/.config/tolvidar"));
    EXPECT_EQ(ModeOf(platform::configDir()), 0700);
    EXPECT_EQ(ModeOf(tmp.file("home/.config")), 0700);
    // A folder an earlier version made open to others is closed to them.
    ASSERT_TRUE(QDir().mkpath(tmp.file("stary")));
    ASSERT_EQ(::chmod(QFile::encodeName(tmp.file("stary")).constData(), 0755), 0);
    platform::setConfigDir(tmp.file("stary"));
    EXPECT_EQ(ModeOf(platform::configDir()), 0700);
    platform::setConfigDir({});
}
