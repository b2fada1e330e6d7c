// The text editor of strings bands and memos, the alignment palette and the SQL command editor.
#include "reports/editors/AlignPalette.h"
#include "reports/editors/EventCommandEditor.h"
#include "reports/editors/TextEditor.h"
#include "DataSetFixture.h"
#include "ReportFixtures.h"
#include "platform/Dialogs.h"
#include "platform/Win1250.h"
#include "platform/data/ADODataSet.h"
#include "platform/data/DataSource.h"
#include "reports/QRExtBands.h"
#include "reports/QRExtPrintables.h"
#include "reports/ReportClasses.h"
#include "reports/commands/QrAppActionForm.h"
#include "reports/designer/RaportDesigner.h"
#include "shell/ModalResult.h"
#include <Qsci/qsciscintilla.h>
#include <QAction>
#include <QFile>
#include <QFontInfo>
#include <QFontMetrics>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>
#include <QTextEdit>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

// Writes the bytes as the file's whole content. QFile closes when it goes out of scope, so the
// data is on disk before the caller reads it. ASSERT_TRUE inside a void helper returns only from
// this helper, so on a failed open the calling test goes on and fails at its later checks.
void WriteFile(const QString& name, const QByteArray& bytes)
{
    QFile f(name);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Moves the cursor to the end first, so the line lands after the existing text wherever the cursor
// was. The leading newline makes "c" a third line after "a" and "b" instead of joining "b".
void AppendLine(QTextEdit* edit, const QString& line)
{
    edit->moveCursor(QTextCursor::End);
    edit->insertPlainText(QLatin1Char('\n') + line);
}

} // namespace

// Runs twice: once confirming with SpeedButton2 (mrOk) and once discarding with SpeedButton1
// (mrCancel). Only the confirmed pass changes the band's items; its font stays the same on both
// passes.
TEST(TextEditor, StringsBandConfirmedOrDiscarded)
{
    // Each pass builds a fresh band and editor, so the discarding pass cannot see the first pass's
    // edit.
    for (const bool confirm : {true, false}) {
        TQRStringsBandExt band;
        band.SetItems({"a", "b"});
        band.Font()->SetName("Courier New");
        band.Font()->SetSize(12);
        band.Font()->SetStyle(QR::fsBold);
        band.Font()->SetColor(QR::clRed);
        band.SetColor(QR::clSilver);
        TfrmStrings editor;
        editor.SetQRStringsBandExt(&band);
        EXPECT_EQ(editor.windowTitle(), "Edytor ");
        EXPECT_EQ(editor.Lines(), QStringList({"a", "b"}));
        EXPECT_EQ(editor.MText->font().pointSize(), 12);
        EXPECT_TRUE(editor.MText->font().bold());
        EXPECT_EQ(editor.MText->palette().color(QPalette::Text), QColor(Qt::red));
        // The band's clSilver shows as RGB 192, 192, 192 in the editor's Base color, and clRed
        // shows as the Text color.
        EXPECT_EQ(editor.MText->palette().color(QPalette::Base), QColor(192, 192, 192));

        AppendLine(editor.MText, "c");
        editor.ToolButton5->trigger(); // centring does not reach a strings band
        (confirm ? editor.SpeedButton2 : editor.SpeedButton1)->click();
        EXPECT_EQ(editor.result(), confirm ? shell::mrOk : shell::mrCancel);
        EXPECT_EQ(band.Items(), confirm ? QStringList({"a", "b", "c"}) : QStringList({"a", "b"}));
        EXPECT_EQ(band.Font()->Size(), 12);
        EXPECT_EQ(band.Font()->Style(), QR::TFontStyles(QR::fsBold));
        EXPECT_EQ(band.Font()->Color(), QR::clRed);
    }
}

// Alignment, font and text are changed in the editor and reach the memo only when SpeedButton2
// confirms.
TEST(TextEditor, MemoTakesAlignmentFontAndLines)
{
    TQRMemoExt memo;
    memo.SetLines({"pierwsza", "druga"});
    TfrmStrings editor;
    editor.SetQRMemoExt(&memo);
    editor.ToolButton5->trigger();
    // ToolButton5 centres the editor's document, and confirming stores this as taCenter on the
    // memo.
    EXPECT_EQ(editor.MText->document()->defaultTextOption().alignment(), Qt::AlignHCenter);

    QFont chosen("Times New Roman");
    chosen.setPointSize(14);
    chosen.setItalic(true);
    // The scripted dialog answers the font dialog with the font's QFont::toString form, and it
    // records one question of kind "font".
    platform::ScriptedDialogs dialogs;
    dialogs.answerText(chosen.toString());
    editor.ToolButton6->trigger();
    ASSERT_EQ(dialogs.asked().size(), 1u);
    EXPECT_EQ(dialogs.asked()[0].kind, "font");

    // Only the size changed: the dialog's stand-in for the font keeps the report's font name.
    QFont resized(QFontInfo(editor.MText->font()).family());
    resized.setPointSize(16);
    resized.setItalic(true);
    dialogs.answerText(resized.toString());
    editor.ToolButton6->trigger();

    // The text is cleared before confirming, so the check below sees that empty text gives an
    // empty line list, not one empty line.
    editor.MText->clear();
    editor.SpeedButton2->click();
    EXPECT_EQ(memo.Alignment(), QR::taCenter);
    EXPECT_EQ(memo.Font()->Name(), "Times New Roman");
    EXPECT_EQ(memo.Font()->Size(), 16);
    EXPECT_EQ(memo.Font()->Style(), QR::TFontStyles(QR::fsItalic));
    EXPECT_TRUE(memo.Lines().isEmpty()) << "an emptied memo has no lines";
}

// Three files are loaded through TLoad, with the dialog answering each file's path: UTF-8 with a
// byte-order mark and CRLF endings, Windows-1250 text, and RTF. A missing file then brings an
// error message and leaves the text as it was.
TEST(TextEditor, FilesLoadAsTextAndAFailureKeepsTheLines)
{
    testsupport::TempDir dir;
    const QString polish = QStringLiteral("Zażółć gęślą jaźń");
    const struct {
        const char* name;
        QByteArray bytes;
        QStringList lines;
    } cases[] = {
        {"utf8.txt", "\xEF\xBB\xBF" + polish.toUtf8() + "\r\ndruga\r\n", {polish, "druga"}},
        {"cp1250.txt", platform::toWin1250(polish) + "\n", {polish}},
        // read as rich text, not shown as markup
        {"tekst.rtf",
         "{\\rtf1\\ansi\\ansicpg1250{\\fonttbl{\\f0 Arial;}}\\f0\\pard Za\\'bf\\'f3\\'b3\\'e6 "
         "\\b g\\'eal\\'b9\\b0\\par druga\\par}",
         {"Zażółć gęlą", "druga"}},
    };
    // Each case gets its own editor and dialog script, so only that load's question is at index 0.
    for (const auto& c : cases) {
        WriteFile(dir.file(c.name), c.bytes);
        TfrmStrings editor;
        platform::ScriptedDialogs dialogs;
        dialogs.answerText(dir.file(c.name));
        editor.TLoad->trigger();
        // The filter is in description|pattern pairs, and it is checked on every load.
        EXPECT_EQ(dialogs.asked()[0].details.value("filter"), "Pliki *.txt|*.txt|Plik *.rtf|*.rtf");
        // The expected lists have no empty last entry, so a trailing line break does not add an
        // empty line.
        EXPECT_EQ(editor.Lines(), c.lines) << c.name;
    }

    // The failure path calls LoadFromFile directly with a missing file, and the message is
    // answered with OK.
    TfrmStrings editor;
    editor.MText->setPlainText("zostaje");
    platform::ScriptedDialogs dialogs;
    dialogs.answerResult(shell::mrOk);
    editor.LoadFromFile(dir.file("brak.txt"));
    ASSERT_EQ(dialogs.asked().size(), 1u);
    EXPECT_EQ(dialogs.asked()[0].details.value("kind"), "L");
    EXPECT_TRUE(dialogs.asked()[0].text.startsWith(" Wystąpił błąd, przy próbie wczytania pliku !  Treść błędu =  "));
    // The text must be longer than 62 characters, so something follows the fixed prefix checked
    // above.
    EXPECT_GT(dialogs.asked()[0].text.size(), 62) << "the failure's own text follows";
    EXPECT_EQ(editor.Lines(), QStringList({"zostaje"}));
}

// Parenting the palette to main and flagging it Qt::Tool keeps it above that window only. Without
// WindowStaysOnTopHint, dialogs the main window opens can rise above it.
TEST(AlignPalette, ItsWholeTitleShowsAndTheDialogsOfTheMainWindowCanRiseAboveIt)
{
    QWidget main;
    TfrmAligin palette(&main);
    palette.show();
    EXPECT_TRUE(palette.windowFlags().testFlag(Qt::Tool)) << "above the main window it belongs to";
    EXPECT_FALSE(palette.windowFlags().testFlag(Qt::WindowStaysOnTopHint)) << "not above every window";
    QFont title = palette.font();
    title.setBold(true);
    // Room for "Wyrównywanie" beside the title bar's icon and buttons.
    EXPECT_GE(palette.width(), QFontMetrics(title).horizontalAdvance(palette.windowTitle()) + 100);
    // Each button's geometry must lie inside the palette's rect, so no button is clipped by the
    // window size.
    for (QToolButton* button : palette.Buttons())
        EXPECT_TRUE(palette.rect().contains(button->geometry())) << button->objectName().toStdString();
}

// Each align value maps to the button found by its object name. Each button is 34 by 33, the ten
// tooltips are distinct and none is empty. An align click then moves the designer's selected
// labels and adds one designer version, which undo steps back.
TEST(AlignPalette, ButtonsAlignTheActiveSelectionAfterASnapshot)
{
    TfrmAligin palette;
    EXPECT_EQ(palette.windowTitle(), "Wyrównywanie");
    // clang-format off
    const std::pair<const char*, TControlAlign> table[] = {
        {"tbVTop", caVTop},       {"tbHSpace", caHSpace}, {"tbVCenter", caVCenter}, {"tbVMax", caVMax},
        {"tbVSpace", caVSpace},   {"tbHCenter", caHCenter}, {"tbHLeft", caHLeft},   {"tbHMax", caHMax},
        {"tbHRight", caHRight},   {"tbVBottom", caVBottom}};
    // clang-format on
    QStringList hints;
    for (const auto& [name, align] : table) {
        EXPECT_EQ(palette.Button(align), palette.findChild<QToolButton*>(name)) << name;
        hints << palette.Button(align)->toolTip();
        EXPECT_EQ(palette.Button(align)->size(), QSize(34, 33));
    }
    EXPECT_EQ(palette.Buttons().size(), 10);
    // removeDuplicates returns the number it removed, so 0 means all ten tooltips differ.
    EXPECT_EQ(hints.removeDuplicates(), 0);
    EXPECT_FALSE(hints.contains(QString()));

    palette.Button(caHLeft)->click(); // no designer: nothing happens

    // Three labels are placed on a band 120 high, at left 30, 100 and 200.
    MainWindowFixture window;
    MainWindowFixture::NewReport();
    TfrmRaportDesigner* designer = ActiveReportDesigner();
    ASSERT_NE(designer, nullptr);
    TQuickRepExt* report = designer->QuickRepExt();
    auto* band = static_cast<TQRControl*>(report->CreateQRControl("TQRBandExt", nullptr, 0, 0));
    band->SetHeight(120);
    const QRect places[] = {{30, 10, 60, 17}, {100, 40, 40, 17}, {200, 80, 90, 17}};
    QList<TQRControl*> labels;
    for (const QRect& r : places) {
        labels << static_cast<TQRControl*>(report->CreateQRControl("TQRLabelExt", band, r.x(), r.y()));
        labels.last()->SetBounds(r.x(), r.y(), r.width(), r.height());
    }
    // GrabControl starts the selection with the first label and Add extends it, so all three are
    // aligned together.
    designer->GML().GrabControl(labels[0]);
    designer->GML().Add(labels[1]);
    designer->GML().Add(labels[2]);
    // The version count is read before the palette is used, so each click below must add exactly
    // one version.
    const int versions = designer->NumberVersion();

    // After caHLeft every label has Left 30, which is both the first grabbed label's left and the
    // smallest.
    palette.Button(caHLeft)->click();
    for (TQRControl* label : labels)
        EXPECT_EQ(label->Left(), 30);
    EXPECT_EQ(designer->NumberVersion(), versions + 1);

    palette.Button(caHMax)->click();
    // caHMax centres each label in the band using integer halves. For a band 600 wide, the label
    // 40 wide gets 300 - 20 = 280.
    for (TQRControl* label : labels)
        EXPECT_EQ(label->Left(), band->Width() / 2 - label->Width() / 2);
    EXPECT_EQ(designer->NumberVersion(), versions + 2);

    // an undo rebuilds the report's controls: they are found again by name
    QStringList names;
    for (TQRControl* label : labels)
        names << label->Name();
    // Two undos step back over the two palette versions, to the places before the palette was
    // used.
    MainWindowFixture::Run("acUndo");
    MainWindowFixture::Run("acUndo");
    for (int i = 0; i < 3; ++i) {
        auto* back = static_cast<TQRControl*>(report->FindComponent(names[i])->Object());
        EXPECT_EQ(back->Left(), places[i].x()) << "undo brings the places before the palette back";
    }
}

// Two open queries on a SQLite file through ODBC give the fields. The editor lists them as quoted
// "set.field" entries, filters them by FindEdit, and inserts one at the cursor on a double-click.
// EditEventCommand writes the text back only on SAVE.
TEST(EventCommandEditor, ListsTheReportFieldsAndEditsTheCommand)
{
    RegisterReportClasses();
    datatest::UseTestOdbcConfig();
    testsupport::TempDir dir;
    const QString db = dir.file("firma.db");
    datatest::Exec(db, {"CREATE TABLE A (X INTEGER, Y TEXT)", "CREATE TABLE B (Z INTEGER)"});
    TQuickRepExt report;
    const std::pair<const char*, const char*> sets[] = {{"ds_A", "SELECT X, Y FROM A"}, {"ds_B", "SELECT Z FROM B"}};
    for (const auto& [name, sql] : sets) {
        auto* q = new TADOQuery;
        report.InsertComponent(q);
        q->SetName(name);
        q->SetConnectionString(datatest::OdbcString(db));
        q->SetSQLText(sql);
        q->Open();
        auto* link = new TDataSource; // not a data set: no fields of its own
        report.InsertComponent(link);
        // The link is named "ds" plus the set's name, for example "dsds_A", and it adds no entries
        // to the list.
        link->SetName(QStringLiteral("ds") + name);
    }

    TfrmEdytorEvents editor;
    editor.FillDataFieldList(&report);
    // Fields are listed set by set, in the order of each SELECT's columns.
    EXPECT_EQ(editor.ShownFields(), QStringList({"\"ds_A.X\"", "\"ds_A.Y\"", "\"ds_B.Z\""}));
    // "b.z" finds "ds_B.Z", so the filter ignores letter case and matches part of the entry.
    editor.FindEdit->setText("b.z");
    EXPECT_EQ(editor.ShownFields(), QStringList({"\"ds_B.Z\""}));
    // Clearing the filter brings back all three entries, so item 1 below is "ds_A.Y".
    editor.FindEdit->clear();

    editor.SetText("UPDATE T SET V = ");
    // Column 17 is just after the 17 characters of "UPDATE T SET V = ", so the double-clicked
    // field is appended at the end.
    editor.Edytor->setCursorPosition(0, 17);
    QListWidgetItem* item = editor.DataFieldList->item(1);
    const QRect place = editor.DataFieldList->visualItemRect(item);
    // The first click selects the item, and the double-click then inserts the selected field at
    // the cursor.
    QTest::mouseClick(editor.DataFieldList->viewport(), Qt::LeftButton, {}, place.center());
    QTest::mouseDClick(editor.DataFieldList->viewport(), Qt::LeftButton, {}, place.center());
    EXPECT_EQ(editor.Text(), "UPDATE T SET V = \"ds_A.Y\"");

    // Through the dialog seam: SAVE hands the text back, CANCEL keeps the caller's.
    for (const bool save : {true, false}) {
        QString command = "DELETE FROM T";
        platform::ScriptedDialogs dialogs;
        // Working does the steps on the modal editor while it is shown. The editor must open with
        // the caller's command and all three report fields listed.
        dialogs.answerWith(Working<TfrmEdytorEvents>([save](TfrmEdytorEvents& shown) {
            EXPECT_EQ(shown.Text(), "DELETE FROM T");
            EXPECT_EQ(shown.ShownFields().size(), 3);
            shown.SetText("DELETE FROM T WHERE ID = 1");
            (save ? shown.sbSave : shown.sbEsc)->click();
        }));
        // The call returns true only on SAVE, and only then is the edited text written into
        // command.
        EXPECT_EQ(EditEventCommand(command, nullptr, &report), save);
        EXPECT_EQ(command, save ? "DELETE FROM T WHERE ID = 1" : "DELETE FROM T");
        EXPECT_EQ(dialogs.asked().at(0).kind, "frmEdytorEvents");
    }
}
