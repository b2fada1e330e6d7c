// Files opened from the desktop while the program runs reach the running copy: a later copy
// started with just a report file hands the file over and ends.
#pragma once
#include <QString>
#include <functional>
#include <memory>

class QLocalServer;
class QObject;

namespace shell {

// The socket of this user's running copy: in the user's own runtime folder, named after the
// settings folder (a copy with other settings is another program).
QString HandoffSocketName();

// Hands the file (made absolute) over to the running copy listening on the socket. True when that
// copy took it; false when none listens. Throws std::runtime_error when one listens but does not
// answer in time.
bool HandOffToRunningCopy(const QString& fileName, const QString& socketName = HandoffSocketName());

// Listens on the socket and gives every file handed over to `open`, once no modal window is up.
// Stops listening when the returned server is freed.
std::unique_ptr<QLocalServer> ListenForHandedFiles(std::function<void(const QString&)> open,
                                                   const QString& socketName = HandoffSocketName());

} // namespace shell
