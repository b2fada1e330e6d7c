#include "platform/Abort.h"
#include "platform/Log.h"
#include <QtMessageHandler>
#include <gtest/gtest.h>
#include <stdexcept>

namespace {

QStringList g_logged;

void Collect(QtMsgType, const QMessageLogContext& context, const QString& text)
{
    g_logged << QString::fromLatin1(context.category) + QStringLiteral(" ") + text;
}

} // namespace

TEST(Log, DroppedFailuresAreLoggedWithoutPasswordsAndAbortsAreNot)
{
    g_logged.clear();
    const QtMessageHandler previous = qInstallMessageHandler(Collect);
    try {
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
    ASSERT_EQ(g_logged.size(), 1);
    EXPECT_EQ(g_logged[0],
              "tolvidar.platform open failed: Driver=SQLite3;UID=adam;PWD=***;Password=***;Database=/tmp/a.db");
}
