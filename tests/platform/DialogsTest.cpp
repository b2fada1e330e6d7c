/*
 * Checks the platform dialog functions without real user input: a ScriptedDialogs object answers
 * each question from a queue, in the order the answers were queued, and records every question
 * with its kind, text and details. A question with no answer left throws std::logic_error, so a
 * test cannot wait on a real dialog. Saving goes through savedFileName, which fixes the extension
 * by the chosen type, then through an overwrite question when that file exists. fontDialogChoice
 * and setFittedText are checked directly, the latter on a real QMessageBox laid out on the screen.
 */
#include "platform/Dialogs.h"
#include "platform/MessageBoxText.h"
#include "TestSupport.h"
#include "platform/data/RowCursor.h"
#include <QFile>
#include <QFontDialog>
#include <QKeyEvent>
#include <QApplication>
#include <QMessageBox>
#include <QScreen>
#include <gtest/gtest.h>

TEST(DialogSeam, ScriptedAnswersComeInOrderAndQuestionsAreRecorded)
{
    platform::ScriptedDialogs script;
    // The text answers the open-file question; cancel answers getText, which then returns false
    // and leaves value as it was.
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
    // The premise is asserted first: if this machine had the family, the cases below could not
    // tell a shown family from a picked one.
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
    // Trace: sizeOnly carries the shown family with size 14, so the asked family is kept at 14;
    // otherFamily differs from the shown one and is taken; when the asked family is the one shown,
    // it simply stays. Bold follows the chosen font in every case.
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

TEST(DialogSeam, SavedNameCarriesTheExtensionOfTheTypeChosen)
{
    const QString reports = "PELWARTH raport (*.rap)|*.rap|PELWARTH szablon raport (*.szb)|*.szb";
    const QString exports = "PDF (*.pdf);;CSV (*.csv);;HTML (*.html *.htm)";
    struct Case {
        const char* typed;
        QString filter;
        int chosen;
        const char* written;
        int type;
    };
    // The chosen index comes back as the type whose extension is written: .szb typed under type 1
    // turns it into 2, .RAP matches regardless of case, a trailing dot gets no second dot, and 0
    // acts as the first type. Both the |-separated and the ;; filter forms are read.
    const Case cases[] = {
        {"/r/grupy2", reports, 1, "/r/grupy2.rap", 1},
        {"/r/grupy2", reports, 2, "/r/grupy2.szb", 2},
        {"/r/grupy2.RAP", reports, 1, "/r/grupy2.RAP", 1},
        {"/r/wzor.szb", reports, 1, "/r/wzor.szb", 2}, // an extension of another type chooses it
        {"/r/a.v2", reports, 1, "/r/a.v2.rap", 1},     // an unknown one is no extension
        {"/r/grupy.", reports, 0, "/r/grupy.rap", 1},
        {"/e/grupy", exports, 2, "/e/grupy.csv", 2},
        {"/e/klienci", exports, 1, "/e/klienci.pdf", 1},
        {"/e/strona.htm", exports, 1, "/e/strona.htm", 3},
        {"/e/dane", "Wszystkie (*.*)", 1, "/e/dane", 1},
    };
    for (const Case& c : cases) {
        int type = c.chosen;
        EXPECT_EQ(platform::savedFileName(c.typed, c.filter, type), c.written) << c.typed;
        EXPECT_EQ(type, c.type) << c.typed;
    }
}

TEST(DialogSeam, AnExistingFileIsReplacedOnlyAfterAQuestionNamingIt)
{
    testsupport::TempDir tmp;
    const QString existing = tmp.file("grupy2.rap");
    QFile file(existing);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    const QString filter = "PELWARTH raport (*.rap)|*.rap";
    platform::ScriptedDialogs script;
    // NIE: the dialog comes back at the file named; the next name is new.
    script.answerText(tmp.file("grupy2")).answerResult(7).answerText(tmp.file("grupy3"));
    EXPECT_EQ(platform::getSaveFileName(nullptr, {}, {}, filter), tmp.file("grupy3.rap"));
    ASSERT_EQ(script.asked().size(), 3u);
    EXPECT_EQ(script.asked()[1].kind, "message");
    EXPECT_EQ(script.asked()[1].text, platform::overwriteQuestion(existing));
    EXPECT_TRUE(script.asked()[1].text.contains(existing));
    // Enter answers NIE: the file is replaced only when the user says TAK.
    EXPECT_EQ(script.asked()[1].details.value("buttons").toInt(), platform::kYesNoDefaultNo);
    EXPECT_EQ(script.asked()[2].details.value("dir").toString(), existing);
    // TAK: that file; the caller that asks itself is not asked for.
    script.answerText(tmp.file("grupy2")).answerResult(6).answerText(tmp.file("grupy2"));
    EXPECT_EQ(platform::getSaveFileName(nullptr, {}, {}, filter), existing);
    EXPECT_EQ(platform::getSaveFileName(nullptr, {}, {}, filter, nullptr, platform::Overwrite::CallerAsks), existing);
    // Three more questions: the save dialog and the overwrite question for the first call, and
    // only the save dialog for the CallerAsks call.
    EXPECT_EQ(script.asked().size(), 6u);
    // A proposal with another listed type's extension follows the type selected.
    script.cancel();
    int type = 2;
    platform::getSaveFileName(nullptr, {}, "/x/DBGridExport.doc", "Word (*.doc)|*.doc|Excel (*.xls)|*.xls", &type);
    // The proposal ends in the first listed type's extension, but type 2 is selected, so the
    // dialog opens on the same name with .xls.
    EXPECT_EQ(script.asked().back().details.value("dir").toString(), "/x/DBGridExport.xls");
}

TEST(DialogSeam, EscInTheFontListClosesTheWholeFontDialog)
{
    platform::ScriptedDialogs script;
    // The details carry the dialog as a QObject, and the QFontDialog is sought among its children.
    script.answerWith([](const platform::Question& q) {
        auto* dialog = qobject_cast<QDialog*>(q.details.value("dialog").value<QObject*>());
        auto* fonts = dialog ? dialog->findChild<QFontDialog*>() : nullptr;
        EXPECT_TRUE(fonts);
        if (!fonts)
            return platform::Answer{0, {}, {}};
        dialog->show();
        // Enter keeps the dialog whole; Esc closes all of it, leaving no empty frame behind.
        for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Escape}) {
            QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
            QApplication::sendEvent(fonts, &press);
            // After Return, the outer dialog must still match the font list's visibility; after
            // Escape, both must be hidden.
            EXPECT_EQ(dialog->isVisible(), fonts->isVisible()) << key;
        }
        EXPECT_FALSE(dialog->isVisible());
        EXPECT_EQ(dialog->result(), QDialog::Rejected);
        return platform::Answer{0, {}, {}};
    });
    QFont font;
    QColor color(Qt::black);
    EXPECT_FALSE(platform::getFont(nullptr, {}, font, &color));
}

TEST(DialogSeam, ALongMessageFitsTheScreenWithItsWholeTextInTheDetails)
{
    const struct {
        const char* what;
        QString text;
        bool cut;
    } cases[] = {
        {"a short message as it is", QStringLiteral("Raport zapisano."), false},
        {"half a million characters in one line", QString(500000, u'x'), true},
        {"a hundred thousand lines", QStringLiteral("wiersz komunikatu\n").repeated(100000), true},
    };
    for (const auto& c : cases) {
        QMessageBox box;
        platform::setFittedText(box, c.text);
        box.show();
        // Events are processed so the box is laid out before its frame is measured against the
        // screen.
        QApplication::processEvents();
        const QRect screen = box.screen()->availableGeometry();
        EXPECT_LE(box.frameGeometry().width(), screen.width()) << c.what;
        EXPECT_LE(box.frameGeometry().height(), screen.height()) << c.what;
        EXPECT_EQ(box.text().endsWith(kCutMark), c.cut) << c.what;
        // Details are filled exactly when the text was cut; a message that fits is shown as given.
        EXPECT_EQ(box.detailedText().isEmpty(), !c.cut) << c.what;
        if (c.cut)
            EXPECT_TRUE(c.text.startsWith(box.detailedText().chopped(kCutMark.size()))) << c.what;
        else
            EXPECT_EQ(box.text(), c.text) << c.what;
    }
}
