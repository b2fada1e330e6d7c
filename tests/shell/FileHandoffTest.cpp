// A report opened from the desktop while the program runs reaches the running copy, which opens
// it; the copy started for it ends at once.
#include "DemoProgram.h"
#include "ProgramSupport.h"
#include "TestSupport.h"
#include "UsersDbFixture.h"
#include "shell/FileHandoff.h"
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLocalServer>
#include <QProcess>
#include <QThread>
#include <csignal>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <thread>

TEST(FileHandoff, AFileHandedOverReachesTheListenerAndNoListenerTakesNothing)
{
    testsupport::TempDir tmp;
    const QString socket = tmp.file("s");
    // With nothing listening on the socket path, the hand-off fails at once and returns false.
    EXPECT_FALSE(shell::HandOffToRunningCopy(tmp.file("a.rap"), socket)); // nobody listens
    QStringList opened;
    const std::unique_ptr<QLocalServer> server = shell::ListenForHandedFiles([&](const QString& f) { opened << f; },
                                                                             socket);
    ASSERT_TRUE(server);
    bool taken = false;
    // The hand-off runs on its own thread because the listener only delivers files while this
    // thread processes events, which the loop below does for up to 30 seconds.
    std::thread client([&] { taken = shell::HandOffToRunningCopy(QStringLiteral("raport ąę.rap"), socket); });
    QElapsedTimer waited;
    waited.start();
    while (opened.isEmpty() && waited.elapsed() < 30000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    client.join();
    EXPECT_TRUE(taken);
    // The relative name arrives as an absolute path against the current folder, with its non-ASCII
    // letters intact.
    EXPECT_EQ(opened, QStringList{QDir::current().absoluteFilePath(QStringLiteral("raport ąę.rap"))});
}

TEST(FileHandoff, AReportOpenedFromTheDesktopGoesToTheRunningProgram)
{
    TDemoProgram demo;
    testsupport::TempDir& tmp = demo.tmp;
    const testsupport::TProgramCopy& copy = demo.copy;
    QProcessEnvironment env = copy.env;
    const QString runtime = tmp.file("run");
    ASSERT_TRUE(QDir().mkpath(runtime));
    ASSERT_EQ(::chmod(QFile::encodeName(runtime).constData(), 0700), 0);
    env.insert("XDG_RUNTIME_DIR", runtime);
    QProcess running;
    running.setProcessEnvironment(env);
    running.start(copy.program, {"-sl", "DEMO", "demo", "-u"});
    ASSERT_TRUE(running.waitForStarted());
    // Up once it listens for files.
    QElapsedTimer waited;
    waited.start();
    // The running copy's socket appears in the runtime folder as a tolvidar-* entry, which QDir
    // lists only with the System filter, so its appearance shows the copy is listening.
    while (QDir(runtime).entryList({"tolvidar-*"}, QDir::System).isEmpty() && running.state() == QProcess::Running
           && waited.elapsed() < 300000)
        QThread::msleep(50);
    ASSERT_FALSE(QDir(runtime).entryList({"tolvidar-*"}, QDir::System).isEmpty())
        << running.readAllStandardError().toStdString();

    // The file is double-clicked: a second copy starts with it alone, hands it over and ends.
    QProcess second;
    second.setProcessEnvironment(env);
    second.start(copy.program, {copy.report});
    ASSERT_TRUE(second.waitForStarted());
    // The running copy, not the second one, is seen opening the report FIFO, and the second copy
    // then ends with code 0.
    EXPECT_TRUE(testsupport::WaitForFifoReader(copy.report, running)) << "the running copy opens the report";
    EXPECT_TRUE(second.waitForFinished(60000));
    EXPECT_EQ(second.exitCode(), 0) << second.readAllStandardError().toStdString();

    ::kill(static_cast<pid_t>(running.processId()), SIGTERM);
    if (!running.waitForFinished(60000)) {
        running.kill();
        running.waitForFinished();
    }
}
