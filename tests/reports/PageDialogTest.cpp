// The page dialog on a report, and the page commands that open it or set the orientation through it.
#include "reports/editors/PageDialog.h"
#include "ReportFixtures.h"
#include "GUI/GUIHost.h"
#include "GUI/widgets/ImageListBox.h"
#include "platform/Dialogs.h"
#include "reports/QuickRepExt.h"
#include "reports/commands/QrAppActionForm.h"
#include "shell/ModalResult.h"
#include "shell/fmain.h"
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Fixture holding a report set to the given paper and a page dialog connected to it. The paper is
// set before ConnectQReport, and the tests expect the dialog's controls to show that paper from
// the start.
struct Dialog {
    TQuickRepExt report;
    TfrmRapProp dialog;
    explicit Dialog(QR::TQRPaperSize paper = QR::A4)
    {
        report.Page()->SetPaperSize(paper);
        dialog.ConnectQReport(&report);
    }
    // Types the text over the edit's and presses Enter.
    static void Type(QLineEdit* edit, const QString& text)
    {
        // Selecting all first makes the typed keys replace the whole text instead of being
        // inserted at the cursor.
        edit->selectAll();
        QTest::keyClicks(edit, text);
        // Return commits the text to the dialog's preview page; the margin test shows it does not
        // close the dialog.
        QTest::keyClick(edit, Qt::Key_Return);
    }
};

} // namespace

TEST(PageDialog, A4ShowsItsSizeInDisabledEditsAndPortrait)
{
    Dialog d;
    // The paper list runs from "Default" to "Custom", 70 names in all; index 16 pins one entry in
    // the middle so a shifted list is caught.
    EXPECT_EQ(TfrmRapProp::PaperNames().size(), 70);
    EXPECT_EQ(TfrmRapProp::PaperNames().first(), "Default");
    EXPECT_EQ(TfrmRapProp::PaperNames().at(16), "qr10X14");
    EXPECT_EQ(TfrmRapProp::PaperNames().last(), "Custom");
    EXPECT_EQ(d.dialog.windowTitle(), "Właściwości strony (raportu)");
    EXPECT_EQ(d.dialog.cbPgKind->currentText(), "A4");
    // For a named paper the edits show its size in millimetres but stay disabled; only "Custom"
    // enables them.
    EXPECT_EQ(d.dialog.meWidth->text(), "210");
    EXPECT_EQ(d.dialog.meHeight->text(), "297");
    EXPECT_FALSE(d.dialog.meWidth->isEnabled());
    EXPECT_FALSE(d.dialog.meHeight->isEnabled());
    EXPECT_EQ(d.dialog.meLeft->text(), "10");
    EXPECT_TRUE(d.dialog.rbPortrait->isChecked());
    EXPECT_EQ(d.dialog.seColCount->value(), 1);
}

TEST(PageDialog, LetterRefillsTheEditsAndCustomEnablesThem)
{
    Dialog d;
    // A new paper changes only the preview page; the report keeps A4 until OK is pressed.
    d.dialog.cbPgKind->setCurrentText("Letter");
    EXPECT_EQ(d.dialog.PreviewPage()->PaperSize(), QR::Letter);
    EXPECT_EQ(d.dialog.meWidth->text(), "216"); // 8.5 x 11 inches in whole millimetres
    EXPECT_EQ(d.dialog.meHeight->text(), "279");
    EXPECT_FALSE(d.dialog.meWidth->isEnabled());
    EXPECT_EQ(d.report.Page()->PaperSize(), QR::A4) << "the report waits for OK";

    d.dialog.cbPgKind->setCurrentText("Custom");
    EXPECT_TRUE(d.dialog.meWidth->isEnabled());
    EXPECT_TRUE(d.dialog.meHeight->isEnabled());
    Dialog::Type(d.dialog.meWidth, "300");
    // The typed width reaches the preview page as soon as Return is pressed.
    EXPECT_EQ(d.dialog.PreviewPage()->Width(), 300);
    d.dialog.btnOK->click();
    EXPECT_EQ(d.report.Page()->PaperSize(), QR::Custom);
    EXPECT_EQ(d.report.Page()->Width(), 300);
    // 11 inches × 25.4 = 279.4 mm; the edit shows the rounded 279, but since it was not typed
    // into, the exact length is what OK writes.
    EXPECT_NEAR(d.report.Page()->Length(), 279.4, 1e-9) << "an untouched edit keeps the exact size";
}

TEST(PageDialog, MarginTypedWithEnterMovesThePreviewAndOnlyOKWritesIt)
{
    // The same steps run twice, closed once with Cancel and once with OK, so only OK copies the
    // preview's margin into the report.
    for (const bool ok : {false, true}) {
        Dialog d;
        Dialog::Type(d.dialog.meLeft, "15");
        EXPECT_EQ(d.dialog.PreviewPage()->LeftMargin(), 15);
        EXPECT_EQ(d.report.Page()->LeftMargin(), 10);
        EXPECT_EQ(d.dialog.result(), 0) << "Enter does not close the dialog";
        (ok ? d.dialog.btnOK : d.dialog.btnCancel)->click();
        // Before closing, result() is 0; the button that closes sets mrOk or mrCancel.
        EXPECT_EQ(d.dialog.result(), ok ? shell::mrOk : shell::mrCancel);
        EXPECT_EQ(d.report.Page()->LeftMargin(), ok ? 15 : 10);
    }
}

TEST(PageDialog, LandscapeAndOKTurnsTheReport)
{
    Dialog d;
    d.dialog.rbLandscape->click();
    EXPECT_EQ(d.dialog.PreviewPage()->Orientation(), QR::poLandscape);
    // The preview report widget takes the turned page, so it becomes wider than tall.
    EXPECT_GT(d.dialog.PreviewReport()->width(), d.dialog.PreviewReport()->height());
    d.dialog.btnOK->click();
    EXPECT_EQ(d.report.Page()->Orientation(), QR::poLandscape);
    EXPECT_GT(d.report.Width(), d.report.Height()) << "the report takes its new page size";
}

TEST(PageDialog, NumbersThatDoNotFitAreRefusedWithAMessage)
{
    // Each case names an edit by its object name, the text put into it, and the start of the
    // message expected on OK.
    const struct {
        const char* edit;
        const char* text;
        const char* message;
    } cases[] = {
        {"meLeft", "", "Wpisz w polu „Lewy [mm]” liczbę od 0 do 9999."},
        {"meTop", "290", "Marginesy nie mieszczą się na stronie"},
        {"meRight", "9999", "Marginesy nie mieszczą się na stronie"},
    };
    for (const auto& c : cases) {
        Dialog d;
        auto* edit = d.dialog.findChild<QLineEdit*>(c.edit);
        ASSERT_NE(edit, nullptr);
        // The text is set without typing; Return is pressed only for non-empty text, so the empty
        // case meets its check at OK, not at Enter.
        edit->setText(c.text);
        if (!QString(c.text).isEmpty())
            QTest::keyClick(edit, Qt::Key_Return);
        // The scripted dialogs record every question and answer mrOk, so the message box closes
        // with no user.
        platform::ScriptedDialogs dialogs;
        dialogs.answerResult(shell::mrOk);
        d.dialog.btnOK->click();
        ASSERT_EQ(dialogs.asked().size(), 1u) << c.edit;
        EXPECT_TRUE(dialogs.asked()[0].text.startsWith(QString::fromUtf8(c.message)))
            << dialogs.asked()[0].text.toStdString();
        EXPECT_NE(d.dialog.result(), shell::mrOk);
        // A default page gives the margins the report must still have: a refused entry reaches
        // nothing, not even a top margin of 290 mm on a 297 mm page.
        const TQRPage fresh;
        EXPECT_EQ(d.report.Page()->TopMargin(), fresh.TopMargin());
        EXPECT_EQ(d.report.Page()->RightMargin(), fresh.RightMargin());
    }
    // Enter on an empty edit tells at once.
    Dialog d;
    d.dialog.meBottom->clear();
    platform::ScriptedDialogs dialogs;
    dialogs.answerResult(shell::mrOk);
    QTest::keyClick(d.dialog.meBottom, Qt::Key_Return);
    EXPECT_EQ(dialogs.asked().size(), 1u);
}

TEST(PageDialog, ColumnCountIsBoundToWhatFitsThePage)
{
    Dialog d; // A4 portrait, margins 10: 190 mm to print on
    // With no space between columns, each column needs at least 1 mm, so 190 mm holds 190 columns.
    EXPECT_EQ(d.dialog.seColCount->maximum(), 190);
    Dialog::Type(d.dialog.meColSpace, "20"); // columns of 1 mm with 20 between: (190 + 20) / 21
    EXPECT_EQ(d.dialog.seColCount->maximum(), 10);
    d.dialog.seColCount->setValue(50);
    // QSpinBox clamps a value above its maximum, so 50 becomes 10.
    EXPECT_EQ(d.dialog.seColCount->value(), 10);
    d.dialog.rbLandscape->click(); // 277 mm to print on
    // (277 + 20) / 21 = 14.1, so 14 columns fit across the landscape page.
    EXPECT_EQ(d.dialog.seColCount->maximum(), 14);
    d.dialog.seColCount->setValue(12);
    d.dialog.rbPortrait->click();
    // Turning back to portrait lowers the maximum to 10 again, and the spin box clamps the chosen
    // 12 to it.
    EXPECT_EQ(d.dialog.seColCount->value(), 10);
    d.dialog.btnOK->click();
    // OK writes both the clamped count and the column space.
    EXPECT_EQ(d.report.Page()->Columns(), 10);
    EXPECT_EQ(d.report.Page()->ColumnSpace(), 20);
}

TEST(PageDialog, PageCommandsWorkOnTheActiveReport)
{
    MainWindowFixture c;
    {
        platform::ScriptedDialogs none; // without a designer nothing is asked
        for (const char* name :
             {"acPageMargins", "acPageColumns", "acPageOrientationPortrait", "acPageOrientationLandscape"})
            MainWindowFixture::Run(name);
    }
    MainWindowFixture::NewReport();
    TQuickRepExt* report = ActiveReport();
    ASSERT_NE(report, nullptr);
    const int portraitWidth = report->width();

    platform::ScriptedDialogs dialogs;
    // The answer works the page dialog as a user would: paper A5, top margin 25, then OK.
    dialogs.answerWith(Working<TfrmRapProp>([](TfrmRapProp& dialog) {
        dialog.cbPgKind->setCurrentText("A5");
        Dialog::Type(dialog.meTop, "25");
        dialog.btnOK->click();
    }));
    MainWindowFixture::Run("acPageMargins");
    ASSERT_EQ(dialogs.asked().size(), 1u);
    EXPECT_EQ(dialogs.asked()[0].kind, "frmRapProp");
    EXPECT_EQ(report->Page()->PaperSize(), QR::A5);
    EXPECT_EQ(report->Page()->TopMargin(), 25);
    // A5 is smaller than A4, so the designer's report widget narrows.
    EXPECT_LT(report->width(), portraitWidth) << "the designer shows the smaller page";

    // "Strona kolumny" opens the same dialog, where the columns are set.
    dialogs.answerWith(Working<TfrmRapProp>([](TfrmRapProp& dialog) {
        dialog.seColCount->setValue(2);
        dialog.btnOK->click();
    }));
    MainWindowFixture::Run("acPageColumns");
    ASSERT_EQ(dialogs.asked().size(), 2u);
    EXPECT_EQ(dialogs.asked()[1].kind, "frmRapProp");
    EXPECT_EQ(report->Page()->Columns(), 2);

    MainWindowFixture::Run("acPageOrientationLandscape"); // unseen: nothing asked
    EXPECT_EQ(report->Page()->Orientation(), QR::poLandscape);
    // Turning the page keeps the margins set through the dialog.
    EXPECT_EQ(report->Page()->TopMargin(), 25);
    MainWindowFixture::Run("acPageOrientationPortrait");
    EXPECT_EQ(report->Page()->Orientation(), QR::poPortrait);
    // Neither orientation command opened a dialog, so the count stays at the two page dialogs.
    EXPECT_EQ(dialogs.asked().size(), 2u);

    // The orientation menu offers the two orientation buttons; the size menu the page dialog.
    gui::TImageListBox* orientation = gui::FormBox("ExpMenuPageOrientation");
    gui::TImageListBox* size = gui::FormBox("ExpMenuPageSize");
    ASSERT_TRUE(orientation && size);
    ASSERT_EQ(orientation->count(), 2);
    EXPECT_EQ(orientation->item(0).Tag, 104);
    EXPECT_EQ(orientation->item(1).Tag, 105);
    EXPECT_EQ(size->item(0).Tag, 101);
    // Both boxes start hidden from the main window; running their menu command shows them.
    EXPECT_FALSE(orientation->isVisibleTo(c.main.get()));
    MainWindowFixture::Run("acPageOrientation");
    EXPECT_TRUE(orientation->isVisibleTo(c.main.get()));
    MainWindowFixture::Run("acPageSize");
    EXPECT_TRUE(size->isVisibleTo(c.main.get()));
}
