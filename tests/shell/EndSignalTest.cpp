// The real program ends like a normal close when the session sends SIGTERM or SIGINT, also
// after the Firebird client (which installs handlers of its own) has attached the users database;
// started without a runtime folder, it makes a private one and prints no warning about it. A
// screen's thread held in a long step does not keep it from ending.
#include "DemoProgram.h"
#include "ProgramSupport.h"
#include "UsersDbFixture.h"
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QThread>
#include <csignal>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

TEST(EndSignal, TheProgramEndsLikeACloseOnTermAndInt)
{
    for (const int signal : {SIGTERM, SIGINT}) {
        TDemoProgram demo;
        testsupport::TempDir& tmp = demo.tmp;
        const testsupport::TProgramCopy& copy = demo.copy;
        const QString& program = copy.program;
        const QString& report = copy.report;
        QProcess process;
        QProcessEnvironment env = copy.env;
        // A session without a runtime folder: the program makes its own, without a warning.
        env.remove("XDG_RUNTIME_DIR");
        process.setProcessEnvironment(env);
        // Tables created, silent login, GUI built, then the report opened: an empty file whose
        // error message stays open when the signal comes.
        process.start(program, {"-sl", "DEMO", "demo", report, "-u"});
        ASSERT_TRUE(process.waitForStarted());
        ASSERT_TRUE(testsupport::WaitForFifoReader(report, process)) << process.readAllStandardError().toStdString();
        ::kill(static_cast<pid_t>(process.processId()), signal);
        // Long enough for any busy machine; a program that ignores the signal never ends.
        const bool ended = process.waitForFinished(60000);
        if (!ended) {
            process.kill();
            process.waitForFinished();
        }
        EXPECT_TRUE(ended) << "signal " << signal;
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit) << "signal " << signal;
        EXPECT_EQ(process.exitCode(), 0) << "signal " << signal;
        EXPECT_FALSE(process.readAllStandardError().contains("XDG_RUNTIME_DIR"));
        struct stat runtime {};
        ASSERT_EQ(
            ::stat(QFile::encodeName(tmp.file(QStringLiteral("runtime-%1").arg(::getuid()))).constData(), &runtime), 0);
        EXPECT_EQ(runtime.st_mode & 0777, 0700u);
    }
}

TEST(EndSignal, TheProgramEndsWhileTheScreensThreadIsHeldInALongStep)
{
    TDemoProgram demo;
    const testsupport::TProgramCopy& copy = demo.copy;
    QProcess process;
    process.setProcessEnvironment(copy.env);
    process.start(copy.program, {"-sl", "DEMO", "demo", copy.report, "-u"});
    ASSERT_TRUE(process.waitForStarted());
    // The report is a FIFO kept open and empty: reading it holds the screen's thread for good.
    int writer = -1;
    QElapsedTimer waited;
    waited.start();
    while (writer < 0 && process.state() == QProcess::Running && waited.elapsed() < 300000) {
        writer = ::open(QFile::encodeName(copy.report).constData(), O_WRONLY | O_NONBLOCK);
        if (writer < 0)
            QThread::msleep(20);
    }
    ASSERT_GE(writer, 0) << process.readAllStandardError().toStdString();
    // The read has begun (or begins) and waits for bytes that never come.
    QThread::msleep(500);
    ::kill(static_cast<pid_t>(process.processId()), SIGTERM);
    // Long enough for any busy machine; a program that waits for its event loop never ends.
    const bool ended = process.waitForFinished(60000);
    if (!ended) {
        process.kill();
        process.waitForFinished();
    }
    ::close(writer);
    EXPECT_TRUE(ended) << "still running a minute after SIGTERM";
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 128 + SIGTERM);
}
