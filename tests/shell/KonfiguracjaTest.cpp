// Shortcuts, file types and the reports start folder, written into a home folder of the test's own.
#include "TestSupport.h"
#include "platform/AppPaths.h"
#include "platform/DesktopEntries.h"
#include "platform/Dialogs.h"
#include "platform/Registry.h"
#include "shell/Globals.h"
#include "shell/Konfiguracja.h"
#include "shell/ModalResult.h"
#include "shell/fmain.h"
#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRadioButton>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

using testsupport::TempDir;

namespace {

// HOME and the XDG folders point into a temporary folder while the object lives.
class TempHome {
public:
    // Each TempHome gets its own TempDir, so every test that makes one writes shortcuts, file
    // types and settings only under that folder.
    TempHome()
    {
        // Each variable's earlier value is stored, with nullopt when it was not set, so the
        // destructor can put back exactly the environment it found.
        for (const char* name : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CURRENT_DESKTOP"})
            m_saved.append({name, qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name)) : std::nullopt});
        qputenv("HOME", m_dir.path().toUtf8());
        qputenv("XDG_CONFIG_HOME", m_dir.file(".config").toUtf8());
        qputenv("XDG_DATA_HOME", m_dir.file(".local/share").toUtf8());
        // Clearing the desktop name keeps the running session's desktop out of both the program
        // and xdg-mime.
        qunsetenv("XDG_CURRENT_DESKTOP");
        // Points the program's own settings folder into the temporary home; the destructor sets it
        // back to empty.
        platform::setConfigDir(m_dir.file(".config/tolvidar"));
    }
    ~TempHome()
    {
        // A variable that was unset before the test is unset again rather than left empty.
        for (const auto& [name, value] : m_saved)
            value ? qputenv(name, *value) : qunsetenv(name);
        platform::setConfigDir({});
    }
    QString file(const QString& name) const { return m_dir.file(name); }
    QString path() const { return m_dir.path(); }
    // What xdg-mime says, with this home.
    QString xdgMime(const QStringList& args) const
    {
        QProcess p;
        // The environment is read here, when the call runs, so xdg-mime sees the HOME and XDG
        // values the constructor set.
        p.setProcessEnvironment(QProcessEnvironment::systemEnvironment());
        p.start("xdg-mime", args);
        // Waits with no time limit. If xdg-mime cannot start, the output is empty and the caller's
        // comparison fails.
        p.waitForFinished(-1);
        return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
    }

private:
    TempDir m_dir;
    // The name of each changed environment variable and its earlier value.
    QList<std::pair<const char*, std::optional<QByteArray>>> m_saved;
};

// Opens a configuration window, sets its five choices and presses the confirm button, which writes
// them to disk. The window is destroyed on return, so each call acts like one separate visit. The
// flag programs picks rbPrograms, and false picks rbStart.
void confirm(bool icon, bool programs, bool desktop, bool rap, bool szb)
{
    shell::TfrmKonfiguracja w;
    w.cbIcon->setChecked(icon);
    (programs ? w.rbPrograms : w.rbStart)->setChecked(true);
    w.cbPulpit->setChecked(desktop);
    w.cbPlikiRAP->setChecked(rap);
    w.cbPlikiSZB->setChecked(szb);
    w.SpeedButton2Click();
}

} // namespace

TEST(Konfiguracja, ShortcutsAndFileTypesAreWrittenReadBackAndRemoved)
{
    TempHome home;
    QDir().mkpath(home.file(".config"));
    {
        QFile list(home.file(".config/mimeapps.list"));
        ASSERT_TRUE(list.open(QIODevice::WriteOnly));
        list.write("[Default Applications]\ntext/plain=edytor.desktop\n");
    }
    const QString applications = home.file(".local/share/applications/");
    // Every choice is on. The shortcut then goes into a subfolder of the applications folder, not
    // into the folder itself.
    confirm(true, true, true, true, true);
    EXPECT_TRUE(QFileInfo(applications + "PELWARTH/TOLVIDAR.BI.desktop").isFile());
    EXPECT_FALSE(QFileInfo::exists(applications + "TOLVIDAR.BI.desktop"));
    const QString onDesktop = home.file("Desktop/TOLVIDAR.BI.desktop");
    // The desktop copy must carry the executable bit, not merely exist.
    EXPECT_TRUE(QFileInfo(onDesktop).isExecutable());
    // ExecProgram takes the program back out of the Exec value, undoing its quoting, so it can be
    // compared with this test binary's own path.
    EXPECT_EQ(platform::ExecProgram(platform::DesktopEntryValue(onDesktop, "Exec")),
              QCoreApplication::applicationFilePath());
    EXPECT_EQ(platform::DesktopEntryValue(onDesktop, "Comment"), "Umożliwia tworzenie raportów i szablonów");
    // the desktop's own tools find the file type and its program
    QFile rap(home.file("raport.rap"));
    ASSERT_TRUE(rap.open(QIODevice::WriteOnly));
    rap.write(QByteArray("\x00\x01", 2));
    rap.close();
    EXPECT_EQ(home.xdgMime({"query", "filetype", rap.fileName()}), "application/x-tolvidar-rap");
    EXPECT_EQ(home.xdgMime({"query", "default", "application/x-tolvidar-rap"}), "tolvidar-rap.desktop");
    EXPECT_EQ(home.xdgMime({"query", "default", "application/x-tolvidar-szb"}), "tolvidar-szb.desktop");

    {
        shell::TfrmKonfiguracja w; // the window shows what is there
        EXPECT_TRUE(w.cbIcon->isChecked());
        EXPECT_TRUE(w.rbPrograms->isChecked());
        EXPECT_TRUE(w.rbStart->isEnabled());
        EXPECT_TRUE(w.cbPulpit->isChecked());
        EXPECT_TRUE(w.cbPlikiRAP->isChecked());
        EXPECT_TRUE(w.cbPlikiSZB->isChecked());
    }
    // The shortcut moves from the subfolder to the top of the applications folder, and the .rap
    // registration and its handler entry are removed. The .szb registration is kept.
    confirm(true, false, true, false, true); // the shortcut moves to the applications menu, .rap is let go
    EXPECT_FALSE(QFileInfo::exists(applications + "PELWARTH/TOLVIDAR.BI.desktop"));
    EXPECT_TRUE(QFileInfo::exists(applications + "TOLVIDAR.BI.desktop"));
    EXPECT_EQ(home.xdgMime({"query", "filetype", rap.fileName()}), "application/octet-stream");
    EXPECT_FALSE(QFileInfo::exists(applications + "tolvidar-rap.desktop"));

    // Everything off: the shortcut, the desktop copy, the .szb handler entry and its MIME package
    // file must all be gone.
    confirm(false, false, false, false, false);
    for (const QString& gone : {applications + "TOLVIDAR.BI.desktop", onDesktop, applications + "tolvidar-szb.desktop",
                                home.file(".local/share/mime/packages/tolvidar-szb.xml")})
        EXPECT_FALSE(QFileInfo::exists(gone)) << gone.toStdString();
    QFile list(home.file(".config/mimeapps.list"));
    ASSERT_TRUE(list.open(QIODevice::ReadOnly));
    // Only the header of the associations group is left after removal, and the unrelated default
    // line is unchanged.
    EXPECT_EQ(QString::fromUtf8(list.readAll()), "[Default Applications]\ntext/plain=edytor.desktop\n\n"
                                                 "[Added Associations]\n");
    shell::TfrmKonfiguracja w;
    EXPECT_FALSE(w.cbIcon->isChecked());
    EXPECT_FALSE(w.rbStart->isEnabled());
    EXPECT_FALSE(w.cbPlikiSZB->isChecked());
}

TEST(Konfiguracja, TheOpenCommandQuotesAProgramPathThatNeedsIt)
{
    struct Case {
        const char* program;
        const char* exec;
    };
    // Expected Exec values. Each backslash that escapes a character inside quotes appears doubled,
    // because the value is itself read with string escapes.
    const Case cases[] = {
        {"/opt/tolvidar/tolvidar", "/opt/tolvidar/tolvidar %f"},
        {"/opt/Tolvidar BI/tolvidar", "\"/opt/Tolvidar BI/tolvidar\" %f"},
        {"/opt/a$b/\"x\"/tolvidar", "\"/opt/a\\\\$b/\\\\\"x\\\\\"/tolvidar\" %f"},
        {"/opt/100%/tolvidar", "/opt/100%%/tolvidar %f"},
    };
    for (const Case& c : cases) {
        const QString exec = platform::ExecLine(QString::fromUtf8(c.program), {"%f"});
        EXPECT_EQ(exec, QString::fromUtf8(c.exec)) << c.program;
        // Each Exec line must convert back to the exact program path.
        EXPECT_EQ(platform::ExecProgram(exec), QString::fromUtf8(c.program));
    }
}

TEST(Konfiguracja, AMissingProgramAndAFolderThatCannotBeWrittenAreShown)
{
    TempHome home;
    platform::ScriptedDialogs dialogs;
    // One OK answer is queued for each of the two error messages expected below.
    dialogs.answerResult(1).answerResult(1);
    // A program path that does not exist is refused before anything is written.
    EXPECT_FALSE(shell::RegisterFileType("rap", home.file("brak/tolvidar"), 1));
    // A plain file named .local makes it impossible to create .local/share/mime, so the write
    // fails.
    QFile blocker(home.file(".local"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly)); // a file where the data folder should be
    blocker.close();
    // The extension is given in upper case here. The failure is reported as a message naming the
    // MIME folder, not as an exception.
    EXPECT_FALSE(shell::RegisterFileType("RAP", QCoreApplication::applicationFilePath(), 1));
    ASSERT_EQ(dialogs.asked().size(), 2u);
    EXPECT_EQ(dialogs.asked()[0].text, "Błąd! Brak programu: " + home.file("brak/tolvidar"));
    EXPECT_TRUE(dialogs.asked()[1].text.startsWith("Nie można zapisać pliku " + home.file(".local/share/mime")))
        << dialogs.asked()[1].text.toStdString();
    // After the failed registration, .rap is not tied to this program.
    EXPECT_FALSE(shell::FileTypeOpensWith("rap", QFileInfo(QCoreApplication::applicationFilePath()).fileName()));
}

TEST(StartDir, TheFolderIsKeptInQuotesAndSelectedWhenTheWindowOpens)
{
    TempHome home;
    const QString folder = home.file("Raporty firmy");
    ASSERT_TRUE(QDir().mkpath(folder));
    // The user-dirs.dirs file names $HOME/Pulpit as the desktop, and the first top-level item of
    // the tree is labelled after it.
    ASSERT_TRUE(QDir().mkpath(home.file("Pulpit")));
    ASSERT_TRUE(QDir().mkpath(home.file(".config")));
    {
        QFile dirs(home.file(".config/user-dirs.dirs"));
        ASSERT_TRUE(dirs.open(QIODevice::WriteOnly));
        dirs.write("XDG_DESKTOP_DIR=\"$HOME/Pulpit\"\n");
    }
    {
        shell::TfrmStartDir w;
        // The tree starts at the user's desktop and home folder, the rest of the computer after them.
        QStringList tops;
        for (int i = 0; i < w.ShellTreeView1->topLevelItemCount(); ++i)
            tops << w.ShellTreeView1->topLevelItem(i)->text(0);
        EXPECT_EQ(tops,
                  QStringList({"Pulpit", "Katalog domowy (" + QFileInfo(home.path()).fileName() + ")", "Komputer"}));
        EXPECT_EQ(w.SelectedFolder(), home.path()); // nothing stored: the home folder
        // A folder outside the home folder is reached through the computer.
        testsupport::TempDir elsewhere;
        // A folder outside home is selected through the top item for the whole computer, and the
        // edit box shows the same path.
        w.SelectFolder(elsewhere.path());
        EXPECT_EQ(w.SelectedFolder(), elsewhere.path());
        EXPECT_EQ(w.Edit1->text(), elsewhere.path());
        w.SelectFolder(folder);
        EXPECT_EQ(w.Edit1->text(), folder);
        // Confirming stores the path in double quotes under the rap value, and also sets the
        // global ReportsStartDir.
        w.SpeedButton2Click();
    }
    EXPECT_EQ(platform::Registry::readString(platform::RegistryRoot::CurrentUser, "Software\\PELWARTH\\PATH", "rap"),
              "\"" + folder + "\"");
    EXPECT_EQ(shell::ReportsStartDir, folder);
    shell::TfrmStartDir again;
    EXPECT_EQ(again.SelectedFolder(), folder);
    shell::ReportsStartDir.clear();

    // The next start reads the folder again, and the file dialogs open there.
    shell::TfrmMain main;
    EXPECT_EQ(shell::ReportsStartDir, folder);
    // Runs one open or save dialog that the script cancels, and returns the start path the dialog
    // was given as its dir detail.
    const auto startOf = [](bool save, const QString& asked) {
        platform::ScriptedDialogs dialogs;
        dialogs.cancel();
        if (save)
            platform::getSaveFileName(nullptr, {}, asked, "PELWARTH raport (*.rap)|*.rap");
        else
            platform::getOpenFileName(nullptr, {}, asked, "PELWARTH raport (*.rap)|*.rap");
        return dialogs.asked().at(0).details.value("dir").toString();
    };
    EXPECT_EQ(startOf(false, {}), folder);
    EXPECT_EQ(startOf(true, "Raport1.rap"), folder + "/Raport1.rap") << "a proposed name goes into the folder";
    EXPECT_EQ(startOf(true, "/tmp/x.rap"), "/tmp/x.rap") << "a path of the caller's stays";
    // Without a start folder: where a report was opened or saved last; without that either: home.
    shell::ReportsStartDir.clear();
    const QString other = home.file("inne");
    ASSERT_TRUE(QDir().mkpath(other));
    // Recording an opened report sets LastReportDir, the fallback used when no start folder is
    // set.
    shell::NoteReportFile(other + "/klienci.rap");
    EXPECT_EQ(startOf(false, {}), other);
    shell::LastReportDir.clear();
    EXPECT_EQ(startOf(false, {}), home.path());
    // A start folder that is gone counts as none.
    shell::ReportsStartDir = home.file("usunięty");
    EXPECT_EQ(startOf(false, {}), home.path());
    shell::ReportsStartDir.clear();
    {
        // A path typed into the box is the folder chosen; one that is no folder is refused.
        const QString typed = home.file("Inne raporty");
        ASSERT_TRUE(QDir().mkpath(typed));
        shell::TfrmStartDir w;
        w.show();
        platform::ScriptedDialogs dialogs;
        // The message about the missing folder is answered OK, and the window does not accept that
        // folder.
        dialogs.answerResult(shell::mrOk);
        w.Edit1->setText(home.file("brak"));
        w.SpeedButton2Click();
        ASSERT_EQ(dialogs.asked().size(), 1u);
        EXPECT_EQ(dialogs.asked()[0].text, "Folder " + home.file("brak") + " nie istnieje.");
        EXPECT_EQ(shell::ReportsStartDir, QString());
        w.Edit1->clear();
        // The ~ is read as the home folder, and the tree selection follows the text as it is
        // typed.
        QTest::keyClicks(w.Edit1, "~/Inne raporty");
        EXPECT_EQ(w.SelectedFolder(), typed) << "the tree follows the path typed";
        // Return in the edit box confirms the typed path the same way the button does, and the
        // dialog ends accepted.
        QTest::keyClick(w.Edit1, Qt::Key_Return);
        EXPECT_EQ(shell::ReportsStartDir, typed);
        EXPECT_EQ(w.result(), QDialog::Accepted);
    }
    shell::ReportsStartDir.clear();
}
