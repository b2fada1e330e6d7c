// Writes a component with everything it owns as a binary component stream.
#pragma once
#include <QByteArray>
#include <functional>

class QIODevice;
class QObject;
class TComponent;

// The stream of root: its class, name and published properties that differ from a
// new object of its class, then every component root owns, nested under the
// component each one sits on.
QByteArray WriteComponentToBytes(TComponent& root);
// True for a property of an object that is to be left out.
using TPropertySkip = std::function<bool(const QObject& object, const char* property)>;
// The same stream without the properties skip names (a digest of what a user changes).
QByteArray WriteComponentToBytes(TComponent& root, const TPropertySkip& skip);
// Appends the stream to the device; throws EStreamError when the device refuses.
void WriteComponent(QIODevice& device, TComponent& root);
