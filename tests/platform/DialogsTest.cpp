#include "platform/Dialogs.h"
#include <gtest/gtest.h>

TEST(DialogSeam, ScriptedAnswersComeInOrderAndQuestionsAreRecorded)
{
    platform::ScriptedDialogs script;
    script.answerText("/tmp/a.rap").cancel();
    EXPECT_EQ(platform::getOpenFileName(nullptr, "Otwórz", "/tmp", "*.rap"), "/tmp/a.rap");
    QString value = "x";
    EXPECT_FALSE(platform::getText(nullptr, "Nazwa", "Podaj nazwę", value));
    EXPECT_EQ(value, "x");
    ASSERT_EQ(script.asked().size(), 2u);
    EXPECT_EQ(script.asked()[0].kind, "openFile");
    EXPECT_EQ(script.asked()[0].details.value("filter").toString(), "*.rap");
    EXPECT_EQ(script.asked()[1].kind, "input");
    // A question nobody scripted fails the test instead of blocking on a real dialog.
    EXPECT_THROW(platform::getSaveFileName(nullptr, "Zapisz", {}, {}), std::logic_error);
}
