/*
 * Turns the exception being handled into one log line with password values masked, and writes it
 * as a warning for catch blocks that carry on without it. EAbort is passed over silently, and the
 * logger never lets an exception of its own escape.
 */
#include "platform/Log.h"
#include "platform/Abort.h"
#include "platform/Firebird.h"
#include <QRegularExpression>
#include <exception>

Q_LOGGING_CATEGORY(lcPlatform, "tolvidar.platform")

namespace platform {

QString MaskCredentials(const QString& text)
{
    // Group 1 keeps the key and its "=", so the replacement "\1***" leaves "Password=" in place
    // and swaps only the value. A quoted, braced or bare value up to the next ";" is replaced,
    // e.g. "pwd={a;b};x=1" becomes "pwd=***;x=1".
    static const QRegularExpression password(
        QStringLiteral(R"((\b(?:password|pwd)\s*=\s*)(?:"[^"]*"|'[^']*'|\{[^}]*\}|[^;]*))"),
        QRegularExpression::CaseInsensitiveOption);
    QString masked = text;
    return masked.replace(password, QStringLiteral("\\1***"));
}

QString CurrentExceptionText()
{
    const std::exception_ptr current = std::current_exception();
    if (!current)
        return QStringLiteral("(no exception)");
    try {
        std::rethrow_exception(current);
    } catch (const FbError& e) {
        return MaskCredentials(e.serverMessage().isEmpty()
                                   ? e.message()
                                   : QStringLiteral("%1 (%2: %3)").arg(e.message(), e.serverMessage()).arg(e.code()));
    } catch (const std::exception& e) {
        return MaskCredentials(QString::fromUtf8(e.what()));
    } catch (...) {
        return QStringLiteral("(unknown exception)");
    }
}

void LogDropped(LogCategory category, const char* what)
{
    try {
        const std::exception_ptr current = std::current_exception();
        if (!current)
            return;
        try {
            // Rethrown only to tell EAbort apart; any other exception falls through to the warning
            // below.
            std::rethrow_exception(current);
        } catch (const EAbort&) {
            return;
        } catch (...) {
        }
        qCWarning(category, "%s: %s", what, qUtf8Printable(CurrentExceptionText()));
    } catch (...) {
        // logging never raises
    }
}

} // namespace platform
