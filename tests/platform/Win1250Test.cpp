/*
 * Checks that Polish letters take one Windows-1250 byte each and read back unchanged, and that
 * characters outside the code page become '?'.
 */
#include "platform/Win1250.h"
#include <gtest/gtest.h>

TEST(Win1250, PolishLettersRoundTripAndUnknownBecomeQuestionMarks)
{
    const QString pl = QString::fromUtf8("ąćęłńóśźżĄĆĘŁŃÓŚŹŻ");
    const QByteArray bytes = platform::toWin1250(pl);
    EXPECT_EQ(bytes.size(), pl.size());
    EXPECT_EQ(static_cast<unsigned char>(bytes[3]), 0xB3); // ł
    EXPECT_EQ(platform::fromWin1250(bytes), pl);
    EXPECT_EQ(platform::toWin1250(QString::fromUtf8("a€中")), QByteArray("a\x80?"));
}
