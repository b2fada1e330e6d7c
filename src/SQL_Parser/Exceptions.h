// Exceptions of the SQL parser.
#pragma once
#include "platform/Abort.h"
#include <QByteArray>
#include <QString>
#include <exception>

namespace sqlparser {

class TgaSQLStatementPart;
class TgaSQLTokenObj;

// The general exception with a message.
class Exception : public std::exception {
public:
    explicit Exception(QString message);
    const QString& Message() const { return FMessage; }
    const char* what() const noexcept override { return FUtf8.constData(); }

private:
    QString FMessage;
    QByteArray FUtf8;
};

class EgaLinkListError : public Exception {
public:
    using Exception::Exception;
};

class EgaListBookmarkError : public Exception {
public:
    using Exception::Exception;
};

class EgaSQLParserException : public Exception {
public:
    using Exception::Exception;
};

// A broken internal consistency rule; raised instead of stopping the process.
class EgaSQLInternalError : public EgaSQLParserException {
public:
    using EgaSQLParserException::EgaSQLParserException;
};

class EgaSQLInvalidParseState : public EgaSQLParserException {
public:
    using EgaSQLParserException::EgaSQLParserException;
};

// A token a statement part rejects; the pointers stay valid while the
// statement lives.
class EgaSQLInvalidTokenEncountered : public EgaSQLParserException {
public:
    EgaSQLInvalidTokenEncountered(TgaSQLStatementPart* part, TgaSQLTokenObj* token);
    TgaSQLStatementPart* StatementPart() const { return FStatementPart; }
    TgaSQLTokenObj* Token() const { return FToken; }

private:
    TgaSQLStatementPart* FStatementPart;
    TgaSQLTokenObj* FToken;
};

// Fills %s and %d from args in order; %% gives "%".
QString gaFormat(const QString& format, std::initializer_list<QString> args);

// Raises EgaSQLInternalError with the message when the condition fails.
void gaCheck(bool condition, const char* message);

} // namespace sqlparser
