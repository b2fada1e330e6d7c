/*
 * Implements the general test helpers: a temporary folder, a loopback listener that only notices
 * incoming calls, capture of Qt's log, and a copy of the program with a FIFO as its report. Bodies
 * can also run in a forked child, either under a file-size limit or on a small tmpfs. A forked
 * body reports back only through a pipe, so its result must be text, and anything else it changes
 * stays in the child.
 */
#include "TestSupport.h"
#include "ProgramSupport.h"
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QThread>
#include <exception>
#include <stdexcept>
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace testsupport {

TempDir::TempDir() : m_dir(QDir::tempPath() + "/tolvidar-test-XXXXXX") {}

// Binds port 0 and listens with a backlog of 4, so connections queue without ever being accepted,
// which is all called() needs.
TcpListener::TcpListener()
{
    m_socket = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (m_socket < 0 || ::bind(m_socket, reinterpret_cast<sockaddr*>(&address), length) != 0
        || ::listen(m_socket, 4) != 0 || ::getsockname(m_socket, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        throw std::runtime_error("no port to listen on");
    m_port = ntohs(address.sin_port);
}

TcpListener::~TcpListener()
{
    ::close(m_socket);
}

// A pending connection makes the listening socket readable. A time-out or an error both give
// false. Connections are never accepted, so once one has arrived every later call returns true at
// once.
bool TcpListener::called(int ms) const
{
    pollfd p{m_socket, POLLIN, 0};
    return ::poll(&p, 1, ms) > 0;
}

QString fixturePath(const QString& area, const QString& name)
{
    return QDir(QStringLiteral(TOLVIDAR_SOURCE_DIR)).filePath("tests/" + area + "/fixtures/" + name);
}

namespace {
// Shared by every LogCapture, and cleared when one is made, so a nested capture wipes what the
// outer one had caught. The handler appends messages of every type.
QStringList g_logLines;
} // namespace

LogCapture::LogCapture()
    : m_previous(
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& text) { g_logLines << text; }))
{
    g_logLines.clear();
}

LogCapture::~LogCapture()
{
    qInstallMessageHandler(m_previous);
}

const QStringList& LogCapture::lines() const
{
    return g_logLines;
}

// Counts lines that contain text anywhere, not exact matches. Example: "a" in ["ab", "b", "a"]
// gives 2.
int LogCapture::count(const QString& text) const
{
    int n = 0;
    for (const QString& line : g_logLines)
        n += line.contains(text) ? 1 : 0;
    return n;
}

namespace {

// Runs body in a forked child after `prepare` (which returns why it could not, or nothing) and
// returns the text body returned.
QString RunForked(const std::function<QString()>& prepare, const std::function<QString()>& body)
{
    int fds[2];
    if (::pipe(fds) != 0)
        return QStringLiteral("no pipe");
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fds[0]);
        QByteArray out;
        try {
            // When prepare returns text, body is skipped and that text is reported, for example
            // kNoSmallDisk.
            const QString failed = prepare();
            out = failed.isEmpty() ? body().toUtf8() : failed.toUtf8();
        } catch (const std::exception& e) {
            out = QByteArray("uncaught: ") + e.what();
        }
        qint64 done = 0;
        while (done < out.size()) {
            const ssize_t n = ::write(fds[1], out.constData() + done, size_t(out.size() - done));
            if (n <= 0)
                break;
            done += n;
        }
        ::_exit(0);
    }
    ::close(fds[1]);
    // The parent's write end is already closed, so read reaches end of file only when the child's
    // end closes as it exits. A nonzero exit or a signal turns the result into "crashed".
    QByteArray in;
    char buffer[4096];
    for (ssize_t n; (n = ::read(fds[0], buffer, sizeof buffer)) > 0;)
        in.append(buffer, n);
    ::close(fds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return QStringLiteral("crashed");
    return QString::fromUtf8(in);
}

} // namespace

QString RunWithFileSizeLimit(qint64 bytes, const std::function<QString()>& body)
{
    return RunForked(
        [&] {
            // Soft and hard limits are both set, so the body cannot raise them. A write past the
            // limit raises SIGXFSZ, whose default action ends the child, which is then reported as
            // "crashed".
            const rlimit limit{rlim_t(bytes), rlim_t(bytes)};
            ::setrlimit(RLIMIT_FSIZE, &limit);
            return QString();
        },
        body);
}

QString RunOnSmallDisk(const QString& folder, qint64 bytes, const std::function<QString()>& body)
{
    return RunForked(
        [&] {
            const QByteArray options = "size=" + QByteArray::number(bytes);
            // A private mount namespace keeps the tmpfs inside the child. Making "/" private first
            // stops the mount from spreading to the parent's namespace. Any failure, such as
            // lacking the privilege, returns kNoSmallDisk.
            if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0
                || ::mount("tolvidar-test", QFile::encodeName(folder).constData(), "tmpfs", 0, options.constData())
                       != 0)
                return QString::fromLatin1(kNoSmallDisk);
            return QString();
        },
        body);
}

TProgramCopy CopyProgram(const QString& folder, const QString& built)
{
    TProgramCopy copy;
    copy.program = folder + QStringLiteral("/bin/tolvidar");
    if (!QDir().mkpath(folder + QStringLiteral("/bin")) || !QFile::copy(built, copy.program))
        throw std::runtime_error("cannot copy the program to " + copy.program.toStdString());
    copy.report = folder + QStringLiteral("/r.rap");
    // Opening a FIFO for reading blocks until a writer comes, so the program waits there until
    // WaitForFifoReader opens it.
    if (::mkfifo(QFile::encodeName(copy.report).constData(), 0600) != 0)
        throw std::runtime_error("cannot make the FIFO " + copy.report.toStdString());
    // The XDG folders and TMPDIR point inside folder, so the program keeps its settings, data and
    // temporary files there.
    copy.env = QProcessEnvironment::systemEnvironment();
    copy.env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    copy.env.insert(QStringLiteral("XDG_CONFIG_HOME"), folder + QStringLiteral("/cfg"));
    copy.env.insert(QStringLiteral("XDG_DATA_HOME"), folder + QStringLiteral("/data"));
    copy.env.insert(QStringLiteral("TMPDIR"), folder);
    return copy;
}

bool WaitForFifoReader(const QString& fifo, const QProcess& process, int timeoutMs)
{
    QElapsedTimer waited;
    waited.start();
    while (process.state() == QProcess::Running && waited.elapsed() < timeoutMs) {
        // A non-blocking open for writing fails while no reader has the FIFO open, so success
        // means the program has opened it. Closing at once hands it an empty file.
        const int fd = ::open(QFile::encodeName(fifo).constData(), O_WRONLY | O_NONBLOCK);
        if (fd >= 0) {
            ::close(fd);
            return true;
        }
        QThread::msleep(20);
    }
    return false;
}

} // namespace testsupport
