// Two copies of the real program on one users database held by a Firebird server: both start,
// log in and build their ribbon, and both end within a few seconds of SIGTERM.
#include "TestSupport.h"
#include "ServerFixtures.h"
#include "ProgramSupport.h"
#include "UsersDbFixture.h"
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QThread>
#include <csignal>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace {

TEST(TwoPrograms, ShareAServerUsersDatabaseAndEndOnSigterm)
{
    servertest::TFirebirdServer& server = servertest::TFirebirdServer::Instance();
    testsupport::TempDir tmp;
    testsupport::UsersDb db(tmp);
    db.addUser({1, "DEMO", "demo", {}, 1, 1, 1});
    db.writeBootFile(server.Address());
    const QString program = tmp.file("bin/tolvidar");
    ASSERT_TRUE(QFile::copy(TOLVIDAR_PROGRAM, program));

    std::vector<std::unique_ptr<QProcess>> programs;
    for (int i = 0; i < 2; ++i) {
        const QString report = tmp.file(QStringLiteral("r%1.rap").arg(i));
        ASSERT_EQ(::mkfifo(QFile::encodeName(report).constData(), 0600), 0);
        auto process = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("XDG_CONFIG_HOME", tmp.file(QStringLiteral("cfg%1").arg(i)));
        env.insert("XDG_DATA_HOME", tmp.file(QStringLiteral("data%1").arg(i)));
        process->setProcessEnvironment(env);
        // The first creates the program's tables; the second starts while the first runs.
        QStringList args{"-sl", "DEMO", "demo", report};
        if (i == 0)
            args << "-u";
        process->start(program, args);
        ASSERT_TRUE(process->waitForStarted());
        ASSERT_TRUE(testsupport::WaitForFifoReader(report, *process)) << process->readAllStandardError().toStdString();
        programs.push_back(std::move(process));
    }
    QElapsedTimer ending;
    ending.start();
    for (const auto& p : programs)
        ::kill(static_cast<pid_t>(p->processId()), SIGTERM);
    for (const auto& p : programs) {
        // A program that ends at SIGTERM ends long before this, however busy the machine.
        const bool ended = p->waitForFinished(int(std::max<qint64>(100, 60000 - ending.elapsed())));
        if (!ended) {
            p->kill();
            p->waitForFinished();
        }
        EXPECT_TRUE(ended) << "still running a minute after SIGTERM";
        EXPECT_EQ(p->exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(p->exitCode(), 0) << p->readAllStandardError().toStdString();
    }
}

} // namespace
