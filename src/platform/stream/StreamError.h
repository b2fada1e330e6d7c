// Errors of component streaming and of the component owner list.
#pragma once
#include <QString>
#include <stdexcept>

// Base of every error the streaming layer raises; the text is meant for the user.
class EStreamError : public std::runtime_error {
public:
    explicit EStreamError(const QString& message) : std::runtime_error(message.toStdString()), FMessage(message) {}
    const QString& Message() const { return FMessage; }
private:
    QString FMessage;
};

// A stream that ends early, is not a component stream or holds wrong values.
class EReadError : public EStreamError {
public:
    using EStreamError::EStreamError;
};

// A class name that the class registry does not know.
class EClassNotFound : public EReadError {
public:
    using EReadError::EReadError;
};

// A component name that is not an identifier or is already used by the owner.
class EComponentError : public EStreamError {
public:
    using EStreamError::EStreamError;
};
