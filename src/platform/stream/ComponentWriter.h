// Writes a component with everything it owns as a binary component stream.
#pragma once
#include <QByteArray>

class QIODevice;
class TComponent;

// The stream of root: its class, name and published properties that differ from a
// new object of its class, then every component root owns, nested under the
// component each one sits on.
QByteArray WriteComponentToBytes(TComponent& root);
// Appends the stream to the device; throws EStreamError when the device refuses.
void WriteComponent(QIODevice& device, TComponent& root);
