/*
 * Checks the message form: which modal result each key or the close box gives for each button set,
 * which buttons, captions and default button each set shows, and which picture a kind letter
 * picks. It also checks how the box sizes and scrolls, that every line is centred, and that
 * ShowMessageDialog goes through the scripted dialog seam. Every test uses the one form from
 * TKomunikat_form::instance(), so what one prepare call leaves, such as the third caption, is
 * still there at the next.
 */
#include "shell/Komunikaty.h"
#include "shell/ModalResult.h"
#include "platform/Dialogs.h"
#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QScreen>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocument>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace shell;

namespace {
// Shows the form for one message, presses a key (or the close box) and returns the result.
int pressOn(const QString& kind, int buttons, int key)
{
    TKomunikat_form* f = TKomunikat_form::instance();
    f->prepare("tekst", kind, buttons);
    // The result is reset before showing so that a result left from an earlier call cannot pass
    // for this key's result; key 0 stands for the close box.
    f->setResult(mrNone);
    f->show();
    if (key == 0)
        f->close();
    else
        QTest::keyClick(f, static_cast<Qt::Key>(key));
    const int r = f->result();
    f->hide();
    return r;
}
} // namespace

TEST(MessageDialog, KeysAndButtonsGiveTheModalResults)
{
    struct Case {
        int buttons;
        int key;
        int expected;
    };
    // In set 2 Esc gives mrCancel while in set 6 it gives mrNo; set 3 ignores both keys; and the
    // close box gives mrCancel in every set tried.
    const Case cases[] = {
        {1, Qt::Key_Return, mrOk},
        {1, Qt::Key_Escape, mrOk},
        {2, Qt::Key_Return, mrYes},
        {2, Qt::Key_Escape, mrCancel}, // Esc on a three-button question cancels
        {6, Qt::Key_Return, mrYes},
        {6, Qt::Key_Escape, mrNo},
        {3, Qt::Key_Return, mrNone},
        {3, Qt::Key_Escape, mrNone},
        {3, 0, mrCancel},
        {2, 0, mrCancel},
        // a question whose answer is no unless the user says yes
        {kYesNoDefaultNo, Qt::Key_Return, mrNo},
        {kYesNoDefaultNo, Qt::Key_Enter, mrNo},
        {kYesNoDefaultNo, Qt::Key_Escape, mrNo},
        {kYesNoDefaultNo, 0, mrCancel},
    };
    for (const Case& c : cases)
        EXPECT_EQ(pressOn("I", c.buttons, c.key), c.expected) << "set " << c.buttons << " key " << c.key;
}

TEST(MessageDialog, ButtonSetsShowTheirButtonsAndKeepTheThirdCaption)
{
    // Set 2 shows all three buttons, the third captioned Anuluj; set 6 and the default-no set hide
    // the third; set 1 shows only the third, captioned Wyjście.
    TKomunikat_form* f = TKomunikat_form::instance();
    f->prepare("a", "P", 2);
    EXPECT_TRUE(f->buttonShown(1) && f->buttonShown(2) && f->buttonShown(3));
    EXPECT_EQ(f->buttonCaption(3), "&Anuluj");
    f->prepare("a", "P", 6);
    EXPECT_TRUE(f->buttonShown(1) && f->buttonShown(2));
    EXPECT_FALSE(f->buttonShown(3));
    EXPECT_EQ(f->buttonCaption(3), "&Anuluj"); // kept until the next set-1 message
    f->prepare("a", "P", kYesNoDefaultNo);
    EXPECT_TRUE(f->buttonShown(1) && f->buttonShown(2));
    EXPECT_FALSE(f->buttonShown(3));
    f->prepare("a", "P", 1);
    EXPECT_FALSE(f->buttonShown(1) || f->buttonShown(2));
    EXPECT_EQ(f->buttonCaption(3), QString::fromUtf8("&Wyjście"));
    EXPECT_EQ(f->windowTitle(), "TOLVIDAR RAPORT");
}

// The button Enter presses shows as the default one, and only that one.
TEST(MessageDialog, TheButtonEnterPressesShowsAsTheDefault)
{
    TKomunikat_form* f = TKomunikat_form::instance();
    const struct {
        int buttons;
        int defaultButton;
    } cases[] = {{1, 3}, {2, 1}, {6, 1}, {kYesNoDefaultNo, 2}, {6, 1}};
    for (const auto& c : cases) {
        f->prepare("a", "P", c.buttons);
        for (int index = 1; index <= 3; ++index)
            EXPECT_EQ(f->buttonIsDefault(index), index == c.defaultButton)
                << "set " << c.buttons << " button " << index;
    }
}

TEST(MessageDialog, OnlyATextTallerThanTheBoxHasAScrollBar)
{
    TKomunikat_form* f = TKomunikat_form::instance();
    const QString threeLines = QString::fromUtf8("Plik /home/uzytkownik/raporty/grupy2.rap już istnieje.\r\n"
                                                 "Czy zastąpić jego zawartość?");
    // the box grows up to half the screen: a text taller than that scrolls
    QStringList many;
    for (int i = 1; i <= 80; ++i)
        many << QStringLiteral("Wiersz %1 komunikatu").arg(i);
    // Three lines fit in the box, while eighty lines pass the half-screen limit and need the bar.
    for (const auto& [text, bar] : {std::pair{threeLines, false}, std::pair{many.join("\r\n"), true}}) {
        f->prepare(text, "P", 6);
        f->show();
        QCoreApplication::processEvents();
        EXPECT_EQ(f->scrollBarShown(), bar) << text.left(20).toStdString();
        f->hide();
    }
}

TEST(MessageDialog, KindLetterChoosesThePicture)
{
    TKomunikat_form* f = TKomunikat_form::instance();
    // Upper- and lower-case W give the same picture, and an unknown or empty letter shows none.
    const std::pair<const char*, int> cases[] = {{"L", 1}, {"p", 2}, {"W", 3}, {"w", 3}, {"i", 4}, {"X", 0}, {"", 0}};
    for (const auto& [kind, image] : cases) {
        f->prepare("a", kind, 1);
        EXPECT_EQ(f->visibleImage(), image) << kind;
    }
}

TEST(MessageDialog, GoesThroughTheDialogSeam)
{
    platform::ScriptedDialogs script;
    // The scripted answer is returned as the result, and the question is recorded as a message
    // with its text and its button set.
    script.answerResult(mrNo);
    EXPECT_EQ(ShowMessageDialog("T", "Zapisać zmiany?", "P", 2), mrNo);
    ASSERT_EQ(script.asked().size(), 1u);
    EXPECT_EQ(script.asked()[0].kind, "message");
    EXPECT_EQ(script.asked()[0].text, QString::fromUtf8("Zapisać zmiany?"));
    EXPECT_EQ(script.asked()[0].details.value("buttons").toInt(), 2);
}

TEST(MessageDialog, TheBoxFitsANormalMessageAndOnlyAVeryLongOneScrolls)
{
    TKomunikat_form* f = TKomunikat_form::instance();
    auto* memo = f->findChild<QPlainTextEdit*>("memtxt");
    ASSERT_TRUE(memo);
    const auto scrolls = [&] {
        f->show();
        QCoreApplication::processEvents();
        const bool s = memo->verticalScrollBar()->maximum() > 0;
        f->hide();
        return s;
    };
    f->prepare("krótki tekst", "I", 1);
    // A short text keeps the base size of 378 by 137.
    EXPECT_EQ(f->size(), QSize(378, 137));
    EXPECT_FALSE(scrolls());
    const QString normal = QString::fromUtf8(
        "Brak połączenia z serwerem bazy danych (Unable to complete network request to host \"127.0.0.1\".).\r\n"
        "Program połączy się ponownie, gdy serwer będzie dostępny; do tego czasu polecenia, które potrzebują "
        "bazy użytkowników, nie są wykonywane, a otwarte raporty pozostają otwarte i można je zapisać.");
    f->prepare(normal, "I", 1);
    // A longer text grows only the height; the width stays at 378.
    EXPECT_GT(f->height(), 137);
    EXPECT_EQ(f->width(), 378);
    EXPECT_FALSE(scrolls());
    // The buttons stay below the text.
    auto* exit = f->findChild<QToolButton*>("SpeedButton3");
    EXPECT_GE(exit->geometry().top(), memo->geometry().bottom());
    EXPECT_LE(exit->geometry().bottom(), f->height());
    QStringList lines;
    for (int i = 0; i < 200; ++i)
        lines << QString("wiersz %1").arg(i);
    f->prepare(lines.join('\n'), "I", 1);
    // Two hundred lines are capped at half the screen's available height and scroll instead, and a
    // short text afterwards shrinks the box back to its base size.
    EXPECT_LE(f->height(), QGuiApplication::primaryScreen()->availableGeometry().height() / 2);
    EXPECT_TRUE(scrolls());
    f->prepare("a", "I", 1);
    EXPECT_EQ(f->size(), QSize(378, 137));
}

TEST(MessageDialog, EveryLineOfTheTextIsCentred)
{
    TKomunikat_form* f = TKomunikat_form::instance();
    auto* memo = f->findChild<QPlainTextEdit*>("memtxt");
    ASSERT_TRUE(memo);
    f->prepare(QString::fromUtf8("Krótki\r\nDłuższy drugi wiersz"), "I", 1);
    f->show();
    QCoreApplication::processEvents();
    const QImage shot = memo->viewport()->grab().toImage();
    // The top-left pixel is taken as the background, and any other colour in a line's rows counts
    // as ink.
    const QColor paper = shot.pixelColor(0, 0);
    // each line's ink leaves as much room on its left as on its right
    for (int line = 0; line < 2; ++line) {
        const QRect r = memo->cursorRect(QTextCursor(memo->document()->findBlockByNumber(line)));
        int left = shot.width(), right = -1;
        for (int y = r.top(); y <= r.bottom() && y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x)
                if (shot.pixelColor(x, y) != paper) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                }
        ASSERT_GE(right, 0) << "line " << line;
        // Ink must start more than 20 pixels in, and the left and right margins may differ by at
        // most 8 pixels.
        EXPECT_GT(left, 20) << "line " << line;
        EXPECT_NEAR(left, shot.width() - 1 - right, 8) << "line " << line;
    }
    f->hide();
}
