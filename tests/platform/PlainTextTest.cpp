// Texts from outside the program shown as written: labels, tool tips, message boxes and input
// boxes read nothing a text names and show its characters, markup included.
#include "OpenWatch.h"
#include "platform/PlainText.h"
#include <QInputDialog>
#include <QLabel>
#include <QMessageBox>
#include <QTextDocument>
#include <QToolTip>
#include <gtest/gtest.h>

namespace {

// What a reader of the tool tip sees.
QString ShownToolTip(const QString& tip)
{
    if (!Qt::mightBeRichText(tip))
        return tip;
    QTextDocument document;
    document.setHtml(tip);
    return document.toPlainText();
}

TEST(PlainText, TextsThatLookLikeHtmlShowAsWrittenAndOpenNothing)
{
    testsupport::OpenWatch watch;
    QStringList texts = watch.texts();
    texts << QStringLiteral("Nowa pozycja") << QStringLiteral("<b>gruby</b> &lt;i&gt;  dwie spacje\ndruga linia")
          << QStringLiteral("Błąd: <img src=\"/dev/zero\">");
    for (const QString& text : texts) {
        SCOPED_TRACE(text.toStdString());
        QWidget window;
        window.resize(400, 300);
        QLabel* label = platform::PlainLabel(text, &window);
        label->setToolTip(platform::PlainToolTip(text));
        window.show();
        window.grab();
        EXPECT_EQ(label->text(), text);
        EXPECT_EQ(ShownToolTip(label->toolTip()), text);
        QToolTip::showText(window.mapToGlobal(QPoint(10, 10)), label->toolTip(), &window);
        QCoreApplication::processEvents();
        QToolTip::hideText();

        QMessageBox box;
        platform::setPlainText(box, text);
        box.grab();
        EXPECT_EQ(box.text(), text);
        EXPECT_EQ(box.textFormat(), Qt::PlainText);

        QInputDialog input;
        platform::setPlainLabelText(input, text);
        input.grab();
        EXPECT_EQ(input.labelText(), text);
        EXPECT_TRUE(testsupport::MarkupShown(watch.texts()).isEmpty())
            << testsupport::MarkupShown(watch.texts()).join(QLatin1Char('\n')).toStdString();
    }
    EXPECT_TRUE(watch.opened().isEmpty()) << watch.opened().join(QLatin1Char(' ')).toStdString();
}

// The watch itself sees a label that reads what its text names (as Qt's own label does).
TEST(PlainText, TheWatchSeesALabelReadingWhatItsTextNames)
{
    testsupport::OpenWatch watch;
    for (const QString& text : watch.texts().mid(1)) {
        QLabel label(text);
        label.show();
        label.grab();
    }
    EXPECT_EQ(watch.opened().size(), 2) << watch.opened().join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(testsupport::MarkupShown(watch.texts()).size(), 0); // the labels are gone
}

} // namespace
