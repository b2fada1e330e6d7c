/*
 * Lets a later copy of the program pass a file to the copy already running with the same settings
 * folder, over a local socket whose name is hashed from that folder. The sender writes a four-byte
 * length followed by the absolute path in UTF-8, then waits for the one-byte kTaken reply. The
 * listener waits for the whole message, replies, disconnects and hands the path to the open
 * callback from a later event. That hand-over is put off for as long as a modal window is up.
 */
#include "shell/FileHandoff.h"
#include "platform/AppPaths.h"
#include "shell/Log.h"
#include <QApplication>
#include <QCryptographicHash>
#include <QDataStream>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <QStandardPaths>
#include <QTimer>
#include <stdexcept>

namespace shell {

namespace {

// A path longer than any the system opens is no file name.
constexpr quint32 kMaxNameBytes = 16384;
constexpr char kTaken = 'T';

// Gives the file to `open` once no modal window (a question, a dialog) is up.
void OpenWhenFree(const std::function<void(const QString&)>& open, const QString& file)
{
    if (QApplication::activeModalWidget()) {
        // Polls every 300 ms until no modal window is up; each handed file keeps its own chain of
        // retries.
        QTimer::singleShot(300, qApp, [open, file] { OpenWhenFree(open, file); });
        return;
    }
    open(file);
}

} // namespace

QString HandoffSocketName()
{
    // Only 16 hex digits (64 bits) of the SHA-256 of the settings path are used, which keeps the
    // socket path short.
    const QByteArray settings = QFile::encodeName(QDir(platform::configDir()).absolutePath());
    const QString id = QString::fromLatin1(
        QCryptographicHash::hash(settings, QCryptographicHash::Sha256).toHex().left(16));
    return QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation) + QStringLiteral("/tolvidar-") + id;
}

bool HandOffToRunningCopy(const QString& fileName, const QString& socketName)
{
    QLocalSocket socket;
    socket.connectToServer(socketName);
    // Nothing listening within 2 s counts as no running copy, and the caller goes on to start
    // normally.
    if (!socket.waitForConnected(2000))
        return false;
    const QByteArray name = QFileInfo(fileName).absoluteFilePath().toUtf8();
    QByteArray message;
    // QDataStream writes the length big-endian: a 13-byte path is preceded by 00 00 00 0D.
    QDataStream(&message, QIODevice::WriteOnly) << quint32(name.size());
    message += name;
    socket.write(message);
    socket.waitForBytesWritten(2000);
    // The running copy answers from its event loop; one busy for long does not.
    if (!socket.waitForReadyRead(10000) || socket.read(1) != QByteArray(1, kTaken))
        throw std::runtime_error(QStringLiteral("Program jest już uruchomiony, ale nie odpowiada; plik %1 nie "
                                                "został w nim otwarty. Spróbuj ponownie, gdy skończy pracę.")
                                     .arg(QDir::toNativeSeparators(QFileInfo(fileName).absoluteFilePath()))
                                     .toStdString());
    return true;
}

std::unique_ptr<QLocalServer> ListenForHandedFiles(std::function<void(const QString&)> open, const QString& socketName)
{
    auto server = std::make_unique<QLocalServer>();
    server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server->listen(socketName)) {
        // A socket no copy listens on any more (a copy that was killed) is taken over.
        QLocalSocket probe;
        probe.connectToServer(socketName);
        // An answer within 1 s means a live copy holds the name; only otherwise is the old socket
        // removed and listening tried again.
        if (probe.waitForConnected(1000)) {
            qCWarning(lcShell) << "another copy already receives the files opened from the desktop";
            return nullptr;
        }
        QLocalServer::removeServer(socketName);
        if (!server->listen(socketName)) {
            qCWarning(lcShell) << "files opened from the desktop cannot be received:" << server->errorString();
            return nullptr;
        }
    }
    QLocalServer* raw = server.get();
    QObject::connect(raw, &QLocalServer::newConnection, raw, [raw, open] {
        while (QLocalSocket* socket = raw->nextPendingConnection()) {
            QObject::connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            // readyRead can fire several times for one message; peek leaves the bytes in place
            // until the length and the whole path have arrived.
            QObject::connect(socket, &QLocalSocket::readyRead, socket, [socket, open] {
                if (socket->bytesAvailable() < 4)
                    return;
                quint32 size = 0;
                QDataStream(socket->peek(4)) >> size;
                // A zero or oversized length aborts the connection, so the sender gets no reply
                // and throws.
                if (size == 0 || size > kMaxNameBytes) {
                    socket->abort();
                    return;
                }
                if (socket->bytesAvailable() < 4 + qint64(size))
                    return;
                socket->read(4);
                const QString file = QString::fromUtf8(socket->read(size));
                socket->write(QByteArray(1, kTaken));
                socket->flush();
                socket->disconnectFromServer();
                // Opening runs from a later event, after this handler has returned and the reply
                // has gone out.
                QTimer::singleShot(0, qApp, [open, file] { OpenWhenFree(open, file); });
            });
        }
    });
    return server;
}

} // namespace shell
