// What a database's failure means to the user: read from the driver's codes (SQLSTATE, native
// codes, Firebird's status codes), said in one Polish sentence with what the user can do, the
// driver's own text kept below it.
#pragma once
#include <QList>
#include <QString>
#include <cstdint>
#include <stdexcept>
#include <string>

enum class TDbFailure : quint8 {
    None,          // a text of the program's own
    Other,         // the database refused, for a reason not told apart below
    NoConnection,  // the server or file could not be reached, or the connection is gone
    Login,         // user name or password refused
    ReadOnly,      // the statement tried to change data in a read-only session
    Timeout,       // the server stopped the statement at its time limit
    Cancelled,     // the statement was stopped before it ended
    MissingTable,  // no such table or view
    MissingColumn, // no such column
};

// One diagnostic record of an ODBC driver.
struct TOdbcDiagnostic {
    QString state; // SQLSTATE
    int native = 0;
    QString text;
};

// The failure the first telling record of a driver's diagnostics names.
TDbFailure ClassifyOdbc(const QList<TOdbcDiagnostic>& diagnostics);
// The same for an error that kept one code (Qt's driver: the SQLSTATE or the native code) and the
// records' texts.
TDbFailure ClassifyOdbcError(const QString& code, const QString& text);
// The failure a Firebird status vector (ISC_STATUS*) names, by its error codes.
TDbFailure ClassifyFirebirdStatus(const std::intptr_t* status);
// The failure of a Firebird error that carries only its SQL code and the server's text (the Qt driver).
TDbFailure ClassifyFirebird(int sqlCode, const QString& text);

// The user's sentence for a failure: `source` names what failed in the genitive ("źródła danych
// qRows", "aliasu FIRMA"; may be empty), the driver's text follows below as the detail.
QString DatabaseFailureText(TDbFailure failure, const QString& source, const QString& detail);
// "źródła danych NAME": how a data set is named in the sentences.
QString DataSetSource(const QString& name);
// "aliasu NAME": how an alias is named in the sentences.
QString AliasSource(const QString& name);

// A data set operation that failed; the text is meant for the user.
class EDatabaseError : public std::runtime_error {
public:
    // A text of the program's own.
    explicit EDatabaseError(const QString& message);
    // A database's failure: the sentence for it, the driver's text below.
    EDatabaseError(TDbFailure failure, const QString& detail);
    const QString& Message() const { return FMessage; }
    const char* what() const noexcept override { return FWhat.c_str(); }
    TDbFailure Failure() const { return FFailure; }
    // The driver's own text of a database's failure.
    const QString& Detail() const { return FDetail; }
    // Names what failed in the sentence of a database's failure ("źródła danych qRows"); the first
    // naming stands, and a text of the program's own stays as it is.
    void NameSource(const QString& source);

private:
    QString FMessage;
    std::string FWhat;
    TDbFailure FFailure = TDbFailure::None;
    QString FDetail;
    bool FNamed = false;
};
