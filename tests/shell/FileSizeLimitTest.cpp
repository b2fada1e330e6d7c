// The real program under a file-size limit (ulimit -f) that its users database cannot grow past,
// started as a user's shell starts it (the signal such a write sends as the system has it): the
// tables a start with -u creates do not fit, Firebird's writes fail like writes to a full disk,
// and the program goes on to the start's error message; the database keeps what it held. A
// session's request to end while that message is open ends the program without the later steps.
#include "DemoProgram.h"
#include "ProgramSupport.h"
#include "UsersDbFixture.h"
#include "shell/QrSlave.h"
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSqlQuery>
#include <csignal>
#include <gtest/gtest.h>
#include <sys/resource.h>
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

TEST(FileSizeLimit, AWriteBeyondTheLimitFailsAndTheProgramGoesOn)
{
    TDemoProgram demo;
    testsupport::UsersDb& db = demo.db;
    const testsupport::TProgramCopy& copy = demo.copy;
    const qint64 size = QFileInfo(db.path()).size();
    const QDir folder = QFileInfo(db.path()).dir();
    const QStringList files = folder.entryList(QDir::Files | QDir::Hidden);
    const rlim_t limit = rlim_t(size);
    QProcess process;
    process.setProcessEnvironment(copy.env);
    process.setReadChannel(QProcess::StandardError);
    process.setChildProcessModifier([limit] {
        std::signal(SIGXFSZ, SIG_DFL);
        const rlimit l{limit, limit};
        ::setrlimit(RLIMIT_FSIZE, &l);
    });
    process.start(copy.program, {"-sl", "DEMO", "demo", copy.report, "-u"});
    ASSERT_TRUE(process.waitForStarted());
    // The start goes on past the failed writes until a message waits for the user.
    QByteArray log;
    QElapsedTimer waited;
    waited.start();
    while (!log.contains("shown to the user") && process.state() == QProcess::Running && waited.elapsed() < 120000) {
        process.waitForReadyRead(500);
        log += process.readAllStandardError();
    }
    EXPECT_EQ(process.state(), QProcess::Running)
        << "exit " << process.exitCode() << " status " << int(process.exitStatus()) << ": " << log.toStdString();
    EXPECT_TRUE(log.contains("shown to the user")) << log.toStdString();
    EXPECT_TRUE(Ignores(process.processId(), SIGXFSZ));
    // The failed write names the file and the system's reason.
    EXPECT_TRUE(log.contains(QFile::encodeName(db.path())) && log.contains("File too large")) << log.toStdString();

    ::kill(static_cast<pid_t>(process.processId()), SIGTERM);
    const bool ended = process.waitForFinished(60000);
    if (!ended) {
        process.kill();
        process.waitForFinished();
    }
    EXPECT_TRUE(ended);
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 0);

    // The database is as it was: no larger, nothing left beside it, its user still there.
    EXPECT_LE(QFileInfo(db.path()).size(), size);
    EXPECT_EQ(folder.entryList(QDir::Files | QDir::Hidden), files);
    db.open(0, {}, false);
    QSqlQuery q(shell::UsersDatabase());
    ASSERT_TRUE(q.exec(QStringLiteral("SELECT IDENTYFIKATOR FROM UZYTKOWNICY")));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString(), QStringLiteral("DEMO"));
}
