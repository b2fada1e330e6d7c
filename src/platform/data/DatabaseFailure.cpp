/*
 * Turns a driver's failure into a TDbFailure kind, then into a Polish sentence for the user. On
 * the ODBC path each diagnostic record passes through ByState (native code first, then SQLSTATE)
 * and then RefinedByText (message patterns). The Firebird paths read either a raw status vector or
 * the Qt driver's SQL code and text. DatabaseFailureText builds the sentence and appends the
 * driver's text as TidyDetail shortens it. EDatabaseError keeps the kind and the raw detail so
 * that NameSource can rebuild the sentence once the failing source is known.
 */
#include "platform/data/DatabaseFailure.h"
#include <QRegularExpression>
#include <ibase.h>
#include <iberror.h>

namespace {

// The driver's text as it came, without the tabs and blank lines some clients indent it with, held
// to what a message box shows.
QString TidyDetail(const QString& text)
{
    // Example: ten non-blank lines keep only the first eight, and because lines were dropped the
    // result gets an ellipsis even when it is under 600 characters; a single 700-character line is
    // cut to 600 and also gets one.
    constexpr qsizetype kMaxLines = 8;
    constexpr qsizetype kMaxLength = 600;
    QStringList lines;
    for (const QString& line : text.split(u'\n')) {
        // Tabs become spaces before simplified() collapses whitespace, so indentation disappears
        // and whitespace-only lines become empty and are dropped.
        const QString tidy = QString(line).replace(u'\t', u' ').simplified();
        if (!tidy.isEmpty())
            lines << tidy;
    }
    QString tidy = lines.mid(0, kMaxLines).join(u'\n');
    if (lines.size() > kMaxLines || tidy.size() > kMaxLength)
        tidy = tidy.left(kMaxLength).trimmed() + QChar(0x2026);
    return tidy;
}

// Native codes are checked before the state, so a MySQL/MariaDB code decides even when its state
// is the generic HY000; with no known native code and an empty state the result is Other.
TDbFailure ByState(const QString& state, int native)
{
    // The MariaDB and MySQL drivers' own codes, which they give with the general state HY000.
    switch (native) {
    case 2002: // can't connect through the socket
    case 2003: // can't connect to the server
    case 2005: // unknown host
    case 2006: // server has gone away
    case 2013: // lost connection during the query
        return TDbFailure::NoConnection;
    case 1045: // access denied
        return TDbFailure::Login;
    case 1792: // statement in a read-only transaction
        return TDbFailure::ReadOnly;
    case 1146: // table does not exist
        return TDbFailure::MissingTable;
    case 1054: // unknown column
        return TDbFailure::MissingColumn;
    case 1317: // query execution was interrupted
        return TDbFailure::Cancelled;
    case 3024: // maximum statement execution time exceeded
    case 1969: // MariaDB's: interrupted at max_statement_time
        return TDbFailure::Timeout;
    default: break;
    }
    if (state.isEmpty())
        return TDbFailure::Other;
    if (state == QLatin1String("HYT00") || state == QLatin1String("HYT01"))
        return TDbFailure::Timeout;
    if (state == QLatin1String("28000") || state == QLatin1String("28P01"))
        return TDbFailure::Login;
    // Any state of class 08, or starting with 57P0, counts as a lost or unreachable connection.
    if (state.startsWith(QLatin1String("08")) || state.startsWith(QLatin1String("57P0")))
        return TDbFailure::NoConnection;
    if (state == QLatin1String("25006"))
        return TDbFailure::ReadOnly;
    if (state == QLatin1String("HY008") || state == QLatin1String("57014") || state == QLatin1String("70100"))
        return TDbFailure::Cancelled;
    if (state == QLatin1String("42S02") || state == QLatin1String("42P01"))
        return TDbFailure::MissingTable;
    if (state == QLatin1String("42S22") || state == QLatin1String("42703"))
        return TDbFailure::MissingColumn;
    return TDbFailure::Other;
}

// What a state leaves open, from the text: PostgreSQL's driver reports a refused password with the
// connection state 08001, and its own statement time-out with 57014; SQLite's driver gives every
// failure the state HY000 and its result code.
TDbFailure RefinedByText(TDbFailure failure, const QString& state, const QString& text)
{
    // Applied only to NoConnection and Other, so a refused password reported under a connection
    // state becomes Login; being static, it is compiled once.
    static const QRegularExpression login(QStringLiteral("password authentication failed|authentication failed|"
                                                         "no password supplied|Access denied for user"),
                                          QRegularExpression::CaseInsensitiveOption);
    if ((failure == TDbFailure::NoConnection || failure == TDbFailure::Other) && login.match(text).hasMatch())
        return TDbFailure::Login;
    if (failure == TDbFailure::Cancelled && state == QLatin1String("57014")
        && text.contains(QLatin1String("statement timeout")))
        return TDbFailure::Timeout;
    // Only an Other failure whose state is HY000 or empty goes on to the text table; any more
    // specific state keeps what ByState and the checks above gave.
    if (failure != TDbFailure::Other || (state != QLatin1String("HY000") && !state.isEmpty()))
        return failure;
    // SQLite's texts, and the connect failures of drivers that give no code of their own for them.
    static const struct {
        const char* pattern;
        TDbFailure failure;
    } texts[] = {
        {"Can't connect to|Connection refused|could not connect to server|Unknown (MySQL|MariaDB) server host|"
         "could not translate host name",
         TDbFailure::NoConnection},
        {"Access denied for user", TDbFailure::Login},
        {"no such table", TDbFailure::MissingTable},
        {"no such column", TDbFailure::MissingColumn},
        {"attempt to write a readonly database|query_only", TDbFailure::ReadOnly},
        {"unable to open database", TDbFailure::NoConnection},
        {"\\binterrupted\\b", TDbFailure::Cancelled},
    };
    // Entries are tried in table order and the first match wins, so a connect text beats a later
    // "interrupted" match; each pattern is compiled anew on every call.
    for (const auto& s : texts)
        if (QRegularExpression(QString::fromLatin1(s.pattern), QRegularExpression::CaseInsensitiveOption)
                .match(text)
                .hasMatch())
            return s.failure;
    return failure;
}

} // namespace

TDbFailure ClassifyOdbc(const QList<TOdbcDiagnostic>& diagnostics)
{
    TDbFailure found = TDbFailure::Other;
    // A driver may split one failure over records: its state in one, the server's reason in the next.
    QString texts;
    // Every record's text is joined into one block and each record is refined against that whole
    // block, so a state in one record can be settled by a reason given in another.
    for (const TOdbcDiagnostic& d : diagnostics)
        texts += d.text + u'\n';
    // The first record yielding anything but Other decides; an empty list, or records that all
    // give Other, yield Other.
    for (const TOdbcDiagnostic& d : diagnostics) {
        const TDbFailure failure = RefinedByText(ByState(d.state, d.native), d.state, texts);
        if (failure != TDbFailure::Other)
            return failure;
    }
    return found;
}

TDbFailure ClassifyOdbcError(const QString& code, const QString& text)
{
    // A five-character code of digits and capitals is taken as a SQLSTATE, so both 08S01 and a
    // five-digit number like 12345 are states; a shorter number like 2003 becomes the native code;
    // anything else leaves only the text to classify by.
    static const QRegularExpression sqlState(QStringLiteral("^[0-9A-Z]{5}$"));
    bool numeric = false;
    const int native = code.toInt(&numeric);
    TOdbcDiagnostic d;
    d.text = text;
    if (sqlState.match(code).hasMatch())
        d.state = code;
    else if (numeric)
        d.native = native;
    return ClassifyOdbc({d});
}

TDbFailure ClassifyFirebirdStatus(const std::intptr_t* status)
{
    // The parameter is std::intptr_t while the values are ISC_STATUS; this compile-time check
    // keeps both the same size so the indexing lines up.
    static_assert(sizeof(ISC_STATUS) == sizeof(std::intptr_t));
    if (!status)
        return TDbFailure::Other;
    // The vector: argument kind, value, ... up to isc_arg_end; the error codes are the isc_arg_gds ones.
    for (int i = 0; i < ISC_STATUS_LENGTH - 1 && status[i] != isc_arg_end; i += 2) {
        // Entries come in kind/value pairs, and stopping at ISC_STATUS_LENGTH - 1 keeps status[i +
        // 1] inside the vector. A counted string has a length and a pointer, so this extra step
        // plus the loop's step of two skips all three entries.
        if (status[i] == isc_arg_cstring) {
            ++i; // a counted string takes two values
            continue;
        }
        if (status[i] != isc_arg_gds)
            continue;
        // The first isc_arg_gds code with a mapping decides; unmapped codes are passed over and
        // later ones still get a chance.
        switch (status[i + 1]) {
        case isc_network_error:
        case isc_net_connect_err:
        case isc_net_read_err:
        case isc_net_write_err:
        case isc_io_error:
        case isc_unavailable:
        case isc_shutdown:
        case isc_bad_db_handle:
        case isc_att_shutdown:
        case isc_conn_lost:
        case isc_lost_db_connection: return TDbFailure::NoConnection;
        case isc_login: return TDbFailure::Login;
        case isc_read_only_trans:
        case isc_read_only_database: return TDbFailure::ReadOnly;
        case isc_cancelled: return TDbFailure::Cancelled;
        case isc_lock_timeout: return TDbFailure::Timeout;
        case isc_dsql_relation_err: return TDbFailure::MissingTable;
        case isc_dsql_field_err: return TDbFailure::MissingColumn;
        default: break;
        }
    }
    return TDbFailure::Other;
}

TDbFailure ClassifyFirebird(int sqlCode, const QString& text)
{
    // The Qt driver keeps only the SQL code; -902 and -904 cover both an unreachable database and a
    // refused login, which its text tells apart.
    if (sqlCode == -902 || sqlCode == -904 || sqlCode == -901) {
        // Login words are checked before network words, so a refused login is not reported as
        // NoConnection; if neither matches, these codes fall through to the checks below.
        if (text.contains(QLatin1String("user name and password"), Qt::CaseInsensitive)
            || text.contains(QLatin1String("login"), Qt::CaseInsensitive))
            return TDbFailure::Login;
        static const QRegularExpression unreachable(
            QStringLiteral("network request|connection|I/O error|database handle|shutdown|unavailable|"
                           "Error while trying to open file"),
            QRegularExpression::CaseInsensitiveOption);
        if (unreachable.match(text).hasMatch())
            return TDbFailure::NoConnection;
    }
    if (sqlCode == -817 || text.contains(QLatin1String("read-only transaction"), Qt::CaseInsensitive))
        return TDbFailure::ReadOnly;
    // -204 counts as a missing table only with the "Table unknown" text; otherwise it stays Other.
    if (sqlCode == -204 && text.contains(QLatin1String("Table unknown"), Qt::CaseInsensitive))
        return TDbFailure::MissingTable;
    if (sqlCode == -206)
        return TDbFailure::MissingColumn;
    return TDbFailure::Other;
}

QString DatabaseFailureText(TDbFailure failure, const QString& source, const QString& detail)
{
    // The source gets a leading space so it slots after the noun: "aliasu FIRMA" becomes " aliasu
    // FIRMA" after "Baza danych"; an empty source leaves the sentence unchanged.
    const QString of = source.isEmpty() ? QString() : QString(QLatin1Char(' ') + source);
    QString sentence;
    switch (failure) {
    // None is the program's own text, returned as given with no sentence and no tidying.
    case TDbFailure::None: return detail;
    case TDbFailure::NoConnection:
        sentence = QStringLiteral("Nie można połączyć się z bazą danych%1. Sprawdź, czy serwer bazy danych działa i "
                                  "czy alias wskazuje właściwy serwer, port lub plik; jeśli tak, zapytaj "
                                  "administratora bazy danych.")
                       .arg(of);
        break;
    case TDbFailure::Login:
        sentence = QStringLiteral("Baza danych%1 nie przyjęła nazwy użytkownika lub hasła. Sprawdź je (wielkość liter "
                                  "ma znaczenie) albo zapytaj administratora bazy danych o swój login.")
                       .arg(of);
        break;
    case TDbFailure::ReadOnly:
        sentence = QStringLiteral(
                       "Zapytanie%1 próbowało zmienić dane, a program dane tylko odczytuje, więc baza danych "
                       "niczego nie zmieniła. Użyj zapytania, które dane tylko pobiera (SELECT).")
                       .arg(of);
        break;
    case TDbFailure::Timeout:
        sentence = QStringLiteral("Zapytanie%1 trwało dłużej, niż pozwala limit czasu, i zostało przerwane. Zawęź "
                                  "zapytanie (na przykład warunkiem WHERE) albo zwiększ limit czasu.")
                       .arg(of);
        break;
    case TDbFailure::Cancelled:
        sentence = QStringLiteral("Zapytanie%1 zostało przerwane przed końcem. Uruchom je ponownie; jeśli przerywa je "
                                  "serwer, zapytaj administratora bazy danych.")
                       .arg(of);
        break;
    case TDbFailure::MissingTable:
        sentence = QStringLiteral("Zapytanie%1 odwołuje się do tabeli lub widoku, których nie ma w bazie danych. "
                                  "Sprawdź nazwę tabeli w zapytaniu i czy alias prowadzi do właściwej bazy.")
                       .arg(of);
        break;
    case TDbFailure::MissingColumn:
        sentence = QStringLiteral("Zapytanie%1 odwołuje się do pola, którego nie ma w tabeli. Sprawdź nazwy pól "
                                  "w zapytaniu.")
                       .arg(of);
        break;
    case TDbFailure::Other:
        sentence = QStringLiteral("Baza danych%1 zgłosiła błąd. Sprawdź zapytanie i ustawienia aliasu; opis podany "
                                  "przez bazę danych jest poniżej.")
                       .arg(of);
        break;
    }
    const QString tidy = TidyDetail(detail);
    // The driver's text goes two lines below the sentence under a details label; if tidying leaves
    // nothing, only the sentence is returned.
    return tidy.isEmpty() ? sentence : sentence + QStringLiteral("\n\nSzczegóły: ") + tidy;
}

QString DataSetSource(const QString& name)
{
    return QStringLiteral("źródła danych %1").arg(name);
}

QString AliasSource(const QString& name)
{
    return QStringLiteral("aliasu %1").arg(name);
}

// The message is also kept as a std::string member so what() can return a pointer that lives as
// long as the exception.
EDatabaseError::EDatabaseError(const QString& message)
    : std::runtime_error(message.toStdString()), FMessage(message), FWhat(message.toStdString())
{
}

// Builds the sentence with no source yet and keeps the kind and raw detail so that NameSource can
// rebuild it later.
EDatabaseError::EDatabaseError(TDbFailure failure, const QString& detail)
    : EDatabaseError(DatabaseFailureText(failure, {}, detail))
{
    FFailure = failure;
    FDetail = detail;
}

void EDatabaseError::NameSource(const QString& source)
{
    // Only the first non-empty source names a database failure; texts of the program's own (None)
    // are never rewritten.
    if (FNamed || FFailure == TDbFailure::None || source.isEmpty())
        return;
    FNamed = true;
    FMessage = DatabaseFailureText(FFailure, source, FDetail);
    FWhat = FMessage.toStdString();
}
