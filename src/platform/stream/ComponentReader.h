// Reads a binary component stream back into components.
//
// Reading is all or nothing: the whole stream is checked before any object is
// touched, and when building fails every component created so far is freed and
// the root keeps its former properties. Errors are EReadError (EClassNotFound for
// a class the registry does not know).
#pragma once
#include <QByteArray>
#include <QString>
#include <memory>
#include <vector>

class QIODevice;
struct QMetaObject;
class TComponent;

// A reference of the stream to a component that neither the stream nor the scope holds: the
// property stays empty.
struct TMissingReference {
    QString component;       // the component whose property it is
    QString property;        // the property's name
    QString name;            // the component named
    const QMetaObject* type; // the class the property takes
};

// The most components of classes derived from `kind` a root takes from a stream. They are counted in
// the stream's order, each before those it holds; the ones beyond `most` are left out with all they
// hold. `found` is set to the number the stream holds.
struct TReadLimit {
    const QMetaObject* kind = nullptr;
    int most = 0;
    int found = 0;
};

// Reads the stream into an existing root of the same class: its properties are set
// and the stored components are created, owned by root. Data read from a device
// starts at its current position; the position ends after the component.
void ReadRootComponent(const QByteArray& bytes, TComponent& root, TReadLimit* limit = nullptr);
void ReadRootComponent(QIODevice& device, TComponent& root, TReadLimit* limit = nullptr);
// The same into a root that held something else (an undo step): what the stream leaves out of
// root's own properties takes the value of a new object of root's class, as the writer left it
// out for being that value.
void ReadRootComponentWhole(const QByteArray& bytes, TComponent& root);

// Reads one component into a new object of the stored class; components nested in
// it are owned by it. References that name no component of the stream are looked up
// among the components of scope (when given); those found nowhere go to missing (when given).
std::unique_ptr<TComponent> ReadComponent(QIODevice& device, TComponent* scope = nullptr,
                                          std::vector<TMissingReference>* missing = nullptr);
std::unique_ptr<TComponent> ReadComponentFromBytes(const QByteArray& bytes, TComponent* scope = nullptr);
