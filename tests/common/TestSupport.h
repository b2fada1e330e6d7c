// Small helpers shared by the tests.
#pragma once
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QtMessageHandler>
#include <functional>
#include <ostream>

// Failed comparisons of texts print the texts.
inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace testsupport {

// A fresh temporary folder that lives as long as the object.
class TempDir {
public:
    TempDir();
    QString path() const { return m_dir.path(); }
    QString file(const QString& name) const { return m_dir.filePath(name); }
private:
    QTemporaryDir m_dir;
};

// Folder of the repository's test fixtures for an area (tests/<area>/fixtures).
QString fixturePath(const QString& area, const QString& name);

// Collects what the program writes to its log while it lives.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;
    const QStringList& lines() const;
    // How many lines contain the text.
    int count(const QString& text) const;

private:
    QtMessageHandler m_previous;
};

// Runs body in a forked child whose files may not grow past `bytes` (writes beyond fail as on
// a full disk, as the process, like the program, ignores the signal such a write sends) and returns the text body
// returned; "crashed" when the child did not end normally.
QString RunWithFileSizeLimit(qint64 bytes, const std::function<QString()>& body);
// Runs body in a forked child that sees `folder` as an empty disk of `bytes` (a memory file
// system of its own) and returns the text body returned; kNoSmallDisk when this machine does not
// let the test make one.
inline constexpr char kNoSmallDisk[] = "no small disk";
QString RunOnSmallDisk(const QString& folder, qint64 bytes, const std::function<QString()>& body);

// A port of this machine that takes connections, to tell whether anything called it.
class TcpListener {
public:
    TcpListener();
    ~TcpListener();
    TcpListener(const TcpListener&) = delete;
    TcpListener& operator=(const TcpListener&) = delete;
    int port() const { return m_port; }
    // The listening socket, for a test that answers what comes.
    int socket() const { return m_socket; }
    // Whether a connection came, or comes within the time.
    bool called(int ms = 100) const;

private:
    int m_socket = -1;
    int m_port = 0;
};

} // namespace testsupport
