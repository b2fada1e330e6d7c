/*
 * Checks two helpers in platform. LogDropped logs an exception it has just caught under a logging
 * category, masks password values in the text, and writes nothing for an EAbort. FirstDiagnostic
 * cuts raw driver error text down to the first diagnostic, short enough for a message box.
 */
#include "platform/Abort.h"
#include "platform/DriverText.h"
#include "platform/Log.h"
#include <QtMessageHandler>
#include <gtest/gtest.h>
#include <stdexcept>

namespace {

// Lines that Collect gathers while it is installed. The list is cleared at the start of the test
// so that output from earlier tests cannot be counted.
QStringList g_logged;

void Collect(QtMsgType, const QMessageLogContext& context, const QString& text)
{
    // Each line starts with the category name, which lets the test check that LogDropped logged
    // under lcPlatform's category.
    g_logged << QString::fromLatin1(context.category) + QStringLiteral(" ") + text;
}

} // namespace

TEST(Log, DroppedFailuresAreLoggedWithoutPasswordsAndAbortsAreNot)
{
    g_logged.clear();
    // The previous handler is put back before any assertion runs, so a failed assertion never
    // leaves Collect installed for later tests.
    const QtMessageHandler previous = qInstallMessageHandler(Collect);
    try {
        // PWD is braced and Password is quoted, and both values contain a semicolon. The expected
        // line shows each whole value replaced by *** while Database survives, so masking cannot
        // simply stop at the first semicolon.
        throw std::runtime_error("Driver=SQLite3;UID=adam;PWD={s3cr;et};Password=\"x;y\";Database=/tmp/a.db");
    } catch (...) {
        platform::LogDropped(lcPlatform, "open failed");
    }
    try {
        throw EAbort();
    } catch (...) {
        platform::LogDropped(lcPlatform, "aborted");
    }
    qInstallMessageHandler(previous);
    // Only one line is expected, because dropping the EAbort must log nothing.
    ASSERT_EQ(g_logged.size(), 1);
    EXPECT_EQ(g_logged[0],
              "tolvidar.platform open failed: Driver=SQLite3;UID=adam;PWD=***;Password=***;Database=/tmp/a.db");
}

TEST(DriverText, AMessageBoxShowsTheFirstDiagnosticShort)
{
    // Each pair is raw driver text and what should be shown. Only the first unixODBC diagnostic is
    // kept, without its bracketed tags. Leading newlines and spaces are skipped. A text that is
    // nothing but a tag is kept as it is. MariaDB text loses its leading tags and stops before the
    // next tag. Plain text passes through unchanged.
    const std::pair<QString, QString> cases[] = {
        {"[unixODBC][Driver Manager]Data source name not found, and no default driver specified\n"
         "[unixODBC][Driver Manager]Connection not open",
         "Data source name not found, and no default driver specified"},
        {"\n  ERROR: relation \"klienci\" does not exist;\nError while executing the query",
         "ERROR: relation \"klienci\" does not exist;"},
        {"[ma-3.1.18]", "[ma-3.1.18]"},
        {"[ma-3.1.20][10.11.6-MariaDB]Table 'firma.x' doesn't exist [ma-3.1.20]Statement not prepared",
         "Table 'firma.x' doesn't exist"},
        {"Brak połączenia", "Brak połączenia"},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(platform::FirstDiagnostic(text), expected);
    // Sixty copies of the six-character word make 360 characters, over the 200 allowed. The result
    // is cut, keeps its beginning and ends with the ellipsis character U+2026.
    const QString longText = QString("słowo ").repeated(60);
    const QString cut = platform::FirstDiagnostic(longText);
    EXPECT_LE(cut.size(), 200);
    EXPECT_TRUE(cut.endsWith(QChar(0x2026)));
    EXPECT_TRUE(cut.startsWith("słowo słowo"));
}
