// Reads a binary component stream back into components.
//
// Reading is all or nothing: the whole stream is checked before any object is
// touched, and when building fails every component created so far is freed and
// the root keeps its former properties. Errors are EReadError (EClassNotFound for
// a class the registry does not know).
#pragma once
#include <QByteArray>
#include <memory>

class QIODevice;
class TComponent;

// Reads the stream into an existing root of the same class: its properties are set
// and the stored components are created, owned by root. Data read from a device
// starts at its current position; the position ends after the component.
void ReadRootComponent(const QByteArray& bytes, TComponent& root);
void ReadRootComponent(QIODevice& device, TComponent& root);

// Reads one component into a new object of the stored class; components nested in
// it are owned by it. References that name no component of the stream are looked up
// among the components of scope (when given).
std::unique_ptr<TComponent> ReadComponent(QIODevice& device, TComponent* scope = nullptr);
std::unique_ptr<TComponent> ReadComponentFromBytes(const QByteArray& bytes, TComponent* scope = nullptr);
