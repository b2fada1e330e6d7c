// The real program under a file-size limit (ulimit -f), started as a user's shell starts it (the
// signal such a write sends as the system has it): the program ignores that signal from its start,
// so that a write beyond the limit fails like a write to a full disk instead of ending it.
#include "ProgramSupport.h"
#include "UsersDbFixture.h"
#include <QFile>
#include <QProcess>
#include <csignal>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Whether the process ignores the signal, as /proc tells.
bool Ignores(qint64 pid, int signal)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return false;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("SigIgn:"))
            return (line.mid(7).trimmed().toULongLong(nullptr, 16) >> (signal - 1)) & 1;
    return false;
}

} // namespace

TEST(FileSizeLimit, TheProgramIgnoresTheSignalOfAWriteBeyondTheLimit)
{
    testsupport::TempDir tmp;
    testsupport::UsersDb db(tmp);
    db.addUser({1, "DEMO", "demo", {}, 1, 1, 1});
    db.writeBootFile();
    const testsupport::TProgramCopy copy = testsupport::CopyProgram(tmp.path(), TOLVIDAR_PROGRAM);
    const QString& program = copy.program;
    const QString& report = copy.report;
    const rlim_t limit = rlim_t(1) << 30;
    QProcess process;
    process.setProcessEnvironment(copy.env);
    process.setChildProcessModifier([limit] {
        // As a user's shell starts it: the signal as the system has it, the limit set.
        std::signal(SIGXFSZ, SIG_DFL);
        const rlimit l{limit, limit};
        ::setrlimit(RLIMIT_FSIZE, &l);
    });
    process.start(program, {"-sl", "DEMO", "demo", report, "-u"});
    ASSERT_TRUE(process.waitForStarted());
    const bool up = testsupport::WaitForFifoReader(report, process);
    EXPECT_TRUE(up) << "exit " << process.exitCode() << " status " << int(process.exitStatus()) << ": "
                    << process.readAllStandardError().toStdString();
    if (up) {
        EXPECT_TRUE(Ignores(process.processId(), SIGXFSZ));
    }
    ::kill(static_cast<pid_t>(process.processId()), SIGTERM);
    const bool ended = process.waitForFinished(60000);
    if (!ended) {
        process.kill();
        process.waitForFinished();
    }
    EXPECT_TRUE(ended);
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 0);
}
