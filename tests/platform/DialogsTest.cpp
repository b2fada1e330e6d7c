#include "platform/Dialogs.h"
#include <QFontDialog>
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

TEST(DialogSeam, FontDialogKeepsAFamilyThatIsNotInstalledUnlessAnotherIsPicked)
{
    // The dialog shows a stand-in for a family this machine lacks.
    const QFont asked(QStringLiteral("Tolvidar Missing Face"), 10);
    const QString shown = QFontDialog(asked).currentFont().family();
    ASSERT_NE(shown, asked.family());

    QFont sizeOnly(shown, 14);
    QFont otherFamily(QStringLiteral("Some Picked Face"), 10);
    otherFamily.setBold(true);
    struct Case {
        const char* what;
        QFont asked;
        QString shown;
        QFont chosen;
        QString family;
        int size;
    };
    const Case cases[] = {
        {"only the size changed", asked, shown, sizeOnly, asked.family(), 14},
        {"another family picked", asked, shown, otherFamily, otherFamily.family(), 10},
        {"an installed family", QFont(shown, 10), shown, sizeOnly, shown, 14},
    };
    for (const Case& c : cases) {
        const QFont f = platform::fontDialogChoice(c.asked, c.shown, c.chosen);
        EXPECT_EQ(f.family(), c.family) << c.what;
        EXPECT_EQ(f.pointSize(), c.size) << c.what;
        EXPECT_EQ(f.bold(), c.chosen.bold()) << c.what;
    }
}
