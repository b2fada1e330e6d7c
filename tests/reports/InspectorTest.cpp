// The property inspector on a real designer: its rows, values and lists, and values edited in it.
#include "engine/generation/QRGenerator.h"
#include "engine/model/QRBands.h"
#include "engine/model/QRPage.h"
#include "engine/output/QRPageDump.h"
#include "platform/Dialogs.h"
#include "platform/data/ADODataSet.h"
#include "reports/QRExtPrintables.h"
#include "reports/ReportClasses.h"
#include "reports/designer/RaportDesigner.h"
#include "reports/editors/EventCommandEditor.h"
#include "reports/editors/PageDialog.h"
#include "reports/editors/TextEditor.h"
#include "reports/inspector/ComponentBox.h"
#include "reports/inspector/FramePanel.h"
#include "reports/inspector/InspectorVocabulary.h"
#include "reports/inspector/PropertyValues.h"
#include "reports/inspector/RepMenager.h"
#include "GUI/Commands.h"
#include "engine/output/QRPreview.h"
#include "reports/commands/QrAppActionForm.h"
#include "shell/Globals.h"
#include "shell/MainHooks.h"
#include "shell/fmain.h"
#include "DataSetFixture.h"
#include "ReportFixtures.h"
#include "PictureFiles.h"
#include "TestSupport.h"
#include <QApplication>
#include <QFontDialog>
#include <QFontInfo>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QTextEdit>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include "WizardFixture.h"
#include <gtest/gtest.h>

namespace {

// A designer on a report with a title band holding three labels and a shape, and the inspector.
struct Inspector {
    // A QPointer, so it reads as null if the designer is destroyed elsewhere; the destructor's
    // delete of a null pointer then does nothing.
    QPointer<TfrmRaportDesigner> window;
    TQRControl* band = nullptr;
    TQRControl* l1 = nullptr;
    TQRControl* l2 = nullptr;
    TQRControl* l3 = nullptr;
    TQRControl* shape = nullptr;
    // The inspector is the one returned by frmRepMenager(), shared by every test, so each fixture
    // shows it on entry and hides it on exit.
    TfrmRepMenager& insp = frmRepMenager();

    // Builds the report before the designer exists, so the labels take the names Tekst_0, Tekst_1
    // and Tekst_2 in creation order. The optional callback runs after these controls are made and
    // before the designer takes the report, so anything it adds is there when the designer first
    // shows.
    explicit Inspector(std::function<void(TQuickRepExt&)> more = {})
    {
        RegisterReportClasses();
        // Hooks are reset here and in the destructor so that hooks set by one test do not reach
        // the next.
        shell::Hooks() = shell::MainHooks{};
        shell::PendingInsertTool = -1;
        auto report = std::make_unique<TQuickRepExt>();
        report->SetName(QStringLiteral("PROJEKT"));
        band = report->CreateQRControl("TQRBandExt", nullptr, 0, 40);
        l1 = report->CreateQRControl("TQRLabelExt", band, 10, 5);
        l2 = report->CreateQRControl("TQRLabelExt", band, 100, 5);
        l3 = report->CreateQRControl("TQRLabelExt", band, 200, 5);
        shape = report->CreateQRControl("TQRShapeExt", band, 300, 2);
        if (more)
            more(*report);
        // The designer takes ownership of the report through the moved unique_ptr; the test
        // reaches it afterwards only through report().
        window = new TfrmRaportDesigner(std::move(report));
        window->resize(900, 500);
        window->show();
        insp.resize(320, 600);
        insp.ShowInspector();
        // Lets the queued show and resize events run before the test sends its first click.
        QCoreApplication::processEvents();
    }
    ~Inspector()
    {
        // The designer is deleted before the shared inspector is hidden, which leaves the
        // inspector with no designer behind it for the next test.
        delete window.data();
        insp.HideInspector();
        shell::Hooks() = shell::MainHooks{};
    }
    TQuickRepExt* report() const { return window->QuickRepExt(); }
    // Presses and releases at (3, 3), just inside the widget's top-left corner. Tests pass
    // Qt::ShiftModifier to add the control to the selection instead of replacing it.
    static void click(QWidget* w, Qt::KeyboardModifiers mods = {})
    {
        QTest::mousePress(w, Qt::LeftButton, mods, QPoint(3, 3));
        QTest::mouseRelease(w, Qt::LeftButton, mods, QPoint(3, 3));
    }
    void selectRow(const char* label) const
    {
        // RowOf gives a negative row when no row has that label. The ASSERT then fails the test
        // with the label in its message, though it returns only from selectRow.
        const int row = insp.RowOf(QString::fromUtf8(label));
        ASSERT_GE(row, 0) << label;
        insp.SelectRow(row);
    }
    QString text(const char* label) const { return insp.RowText(insp.RowOf(QString::fromUtf8(label))); }
    QStringList listItems() const
    {
        QStringList items;
        // Reads the open value list's items in the order shown.
        for (int i = 0; i < insp.ValueList()->count(); ++i)
            items << insp.ValueList()->item(i)->text();
        return items;
    }
    // Opens the row's list and clicks the item.
    void choose(const char* label, const char* item) const
    {
        selectRow(label);
        // The action button opens the row's value list, which must then hold exactly one item with
        // the given text.
        insp.ActionButtonClick();
        const QList<QListWidgetItem*> found = insp.ValueList()->findItems(QString::fromUtf8(item), Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1) << item;
        // Clicks the centre of the item's rectangle in the viewport, so the list takes it as a
        // mouse choice and closes, as the tests check afterwards.
        QTest::mouseClick(insp.ValueList()->viewport(), Qt::LeftButton, {},
                          insp.ValueList()->visualItemRect(found.first()).center());
    }
    // Types into the row's value cell and presses Enter.
    void type(const char* label, const QString& text) const
    {
        selectRow(label);
        QLineEdit* edit = insp.ValueEdit();
        // Rows edited through a dialog or a panel hide the line edit (the colour row is one), so a
        // test that types into such a row fails here.
        ASSERT_TRUE(edit->isVisible()) << label;
        edit->setFocus();
        // Selecting everything first makes the typed text replace the old value instead of adding
        // to it.
        edit->selectAll();
        // Letter by letter, as typed (Polish letters included).
        for (const QChar c : text)
            QTest::sendKeyEvent(QTest::Click, edit,
                                c.unicode() < 128 ? QTest::asciiToKey(char(c.unicode())) : Qt::Key_unknown, QString(c),
                                Qt::NoModifier);
        // Return commits the value; one test shows it also moves the current row to the next one.
        QTest::keyClick(edit, Qt::Key_Return);
    }
    // Counts the designer's undo snapshots; tests compare it before and after an edit to see how
    // many snapshots the edit took.
    int snapshots() const { return window->NumberVersion(); }
};

} // namespace

TEST(Inspector, LabelShowsItsRowsInClassOrder)
{
    Inspector t;
    Inspector::click(t.l1);
    // The clicked control becomes the inspector's object, and the grid lists the label's 18 rows
    // in the order asserted below.
    EXPECT_EQ(t.insp.SelectedObject(), t.l1);
    EXPECT_EQ(t.insp.Labels(),
              QStringList({"Nazwa", "\"Fokus\"-kolejność", "X", "Y", "Szerokość", "Wysokość", "Cursor", "Podpowiedź",
                           "Widoczny", "Ramka", "Wyrównanie", "Auto rozmiar", "Auto czcionka", "Tekst", "Kolor",
                           "Czcionka", "Przeźroczysty", "Łamanie tekstu"}));
    EXPECT_EQ(t.insp.StatusText(), "Liczba właściwości : 18");
    EXPECT_EQ(t.text("Nazwa"), "Tekst_0");
    EXPECT_EQ(t.text("Widoczny"), "Tak");
    EXPECT_EQ(t.text("Wyrównanie"), "Do lewej");
    // With no side drawn, the frame reads as four empty places between brackets; the frame panel
    // test shows the same text with sides filled in.
    EXPECT_EQ(t.text("Ramka"), "[,,,,]");
    // 16777215 is 0xFFFFFF, the label's colour shown as a plain number.
    EXPECT_EQ(t.text("Kolor"), "16777215");
    EXPECT_EQ(t.text("Czcionka"), "Arial");
    // The combo box shows the control; the band's type reads as a word.
    EXPECT_EQ(t.insp.ComponentBox()->currentText(), "Tekst_0");
    Inspector::click(t.band);
    EXPECT_EQ(t.text("Typ paska"), "Tytuł");
}

TEST(Inspector, LabelAndShapeShareTheirCommonRowsOnly)
{
    Inspector t;
    Inspector::click(t.l1);
    // Shift adds the shape to the selection. The grid then keeps only the first ten rows, which
    // both classes have; label rows such as Tekst are gone.
    Inspector::click(t.shape, Qt::ShiftModifier);
    EXPECT_EQ(t.insp.SelectedObjects(), QList<QObject*>({t.l1, t.shape}));
    // The last clicked control is the current one.
    EXPECT_EQ(t.insp.SelectedObject(), t.shape);
    EXPECT_EQ(t.insp.Labels(), QStringList({"Nazwa", "\"Fokus\"-kolejność", "X", "Y", "Szerokość", "Wysokość", "Cursor",
                                            "Podpowiedź", "Widoczny", "Ramka"}));
}

TEST(Inspector, ReportShowsItsPageAndTheComponentBoxSelects)
{
    Inspector t;
    Inspector::click(t.report());
    EXPECT_EQ(t.text("Strona"), "[A4(210x297),Orientacja pionowa]");
    EXPECT_EQ(t.text("Jednostki"), "Milimetry");
    inspector::TComponentBox* box = t.insp.ComponentBox();
    EXPECT_EQ(box->NameAt(0), "PROJEKT");
    EXPECT_EQ(box->model()->index(0, 1).data().toString(), "Strona główna");
    // Six entries: the report, the band, the three labels and the shape. Row 0 is the report, with
    // the text Strona główna in its second column.
    EXPECT_EQ(box->count(), 6);
    // Choosing a control's row selects it in the designer and the inspector.
    const int row = box->findText("Tekst_2");
    ASSERT_GT(row, 0);
    box->setCurrentIndex(row);
    // setCurrentIndex alone does not emit activated, which Qt sends only for a user's choice, so
    // the test emits it to run the box's selection code.
    Q_EMIT box->activated(row);
    // GML holds the designer's selection, which now contains only the chosen label.
    EXPECT_EQ(t.window->GML().Count(), 1);
    EXPECT_EQ(t.window->GML().GetControl(0), t.l3);
    EXPECT_EQ(t.insp.SelectedObject(), t.l3);
}

TEST(Inspector, NieWithThreeLabelsSelectedHidesAllThree)
{
    Inspector t;
    Inspector::click(t.l1);
    Inspector::click(t.l2, Qt::ShiftModifier);
    Inspector::click(t.l3, Qt::ShiftModifier);
    ASSERT_EQ(t.insp.SelectedObjects().size(), 3);

    // A list closed without a choice changes nothing and takes no snapshot.
    int before = t.snapshots();
    t.selectRow("Widoczny");
    // The caret on the action button marks a row whose value comes from a list.
    EXPECT_EQ(t.insp.ActionButton()->text(), "^");
    t.insp.ActionButtonClick();
    EXPECT_EQ(t.listItems(), QStringList({"Nie", "Tak"}));
    // Escape closes the list; the value and the snapshot count must stay as they were.
    QTest::keyClick(t.insp.ValueList(), Qt::Key_Escape);
    EXPECT_FALSE(t.insp.ValueList()->isVisible());
    EXPECT_EQ(t.snapshots(), before);

    // Choosing Nie writes Enabled false to every selected label, not only to the current one, and
    // takes one snapshot for all three.
    t.choose("Widoczny", "Nie");
    EXPECT_FALSE(t.insp.ValueList()->isVisible());
    for (TQRControl* label : {t.l1, t.l2, t.l3})
        EXPECT_FALSE(label->property("Enabled").toBool()) << label->Name().toStdString();
    EXPECT_EQ(t.text("Widoczny"), "Nie");
    EXPECT_EQ(t.snapshots(), before + 1);
    // The snapshot holds the labels as they were before the change.
    t.window->UndoEdit();
    QCoreApplication::processEvents();
    for (const char* name : {"Tekst_0", "Tekst_1", "Tekst_2"})
        EXPECT_TRUE(t.report()->FindComponent(name)->Object()->property("Enabled").toBool()) << name;
}

TEST(Inspector, BandTypeChangedToDetailRepeatsPerRow)
{
    testsupport::TempDir dir;
    const QString db = dir.file("sales.db");
    // Builds the sales database in a temporary folder; the query in the callback reads its ORDERS
    // table.
    datatest::CreateSalesDatabase(db);
    TQRControl* text = nullptr;
    Inspector t([&](TQuickRepExt& report) {
        auto* q = new TADOQuery;
        report.InsertComponent(q);
        q->SetName("Q1");
        q->SetConnectionString(datatest::OdbcString(db));
        q->SetSQL({"SELECT TITLE FROM ORDERS ORDER BY YEAR, REGION"});
        report.SetDataSet(q);
        QWidget* band = report.Bands().front();
        text = report.CreateQRControl("TQRDBTextExt", band, 400, 5);
        // The data-aware text reads the TITLE column of Q1, so each printed band shows one order's
        // title.
        text->setProperty("DataSet", QVariant::fromValue<TDataSet*>(q));
        text->setProperty("DataField", "TITLE");
    });
    Inspector::click(t.band);
    // The title band is turned into a detail band by choosing from the band type list.
    t.choose("Typ paska", "Szczegóły nadrzędne");
    EXPECT_EQ(t.band->property("BandType").value<QR::TQRBandType>(), QR::rbDetail);
    EXPECT_EQ(t.text("Typ paska"), "Szczegóły nadrzędne");

    // With the report's data set set to Q1, a detail band is printed once per row, so the count of
    // 3 matches the three titles looked for below.
    const QString dump = DumpPreparedReport(*PrepareReport(*t.report()), false);
    EXPECT_EQ(dump.count("band Pasek_0 rbDetail"), 3) << dump.toStdString();
    for (const char* title : {"Północ 23", "Północ 24", "Południe 24"})
        EXPECT_TRUE(dump.contains(QString::fromUtf8(title))) << title;
}

// A band height no page could print is held to what the report file reader holds it to, and the
// message names what was kept.
TEST(Inspector, ABandHeightNoPageCanPrintIsHeldWithTheReadersMessage)
{
    TQRControl* loop = nullptr;
    Inspector t([&](TQuickRepExt& report) { loop = report.CreateQRControl("TQRLoopBandExt", nullptr, 0, 0); });
    const QString title = t.band->Name(), name = loop->Name();
    // Each case starts from the heights the previous case left. After the first case the loop band
    // is 37795 high and the second sets it to 300; the title band stays 40 until the third case,
    // where it is selected too.
    struct Case {
        bool both; // the title band selected too
        const char* typed;
        int titleHeight, loopHeight;
        QStringList lines; // empty: taken as typed, no message
    } cases[] = {
        {false, "1000000", 40, 37795, {name + ", wysokość: 37795 zamiast 1000000"}},
        {false, "300", 40, 300, {}},
        {true,
         "40000",
         37795,
         37795,
         {name + ", wysokość: 37795 zamiast 40000", title + ", wysokość: 37795 zamiast 40000"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // A plain click starts a new selection, so only the loop band is selected unless the case
        // adds the title band with Shift.
        Inspector::click(loop);
        if (c.both)
            Inspector::click(t.band, Qt::ShiftModifier);
        platform::ScriptedDialogs dialogs;
        // Queues an answer for the warning so that the message box returns at once; with no
        // message expected, nothing is queued.
        if (!c.lines.isEmpty())
            dialogs.answerResult(1);
        t.type("Wysokość", c.typed);
        EXPECT_EQ(t.band->Height(), c.titleHeight);
        EXPECT_EQ(loop->Height(), c.loopHeight);
        if (c.lines.isEmpty()) {
            EXPECT_TRUE(dialogs.asked().empty());
            continue;
        }
        ASSERT_EQ(dialogs.asked().size(), 1u);
        // One message lists every held band, one line each, the loop band first; in the third case
        // both bands typed as 40000 come back as 37795.
        EXPECT_EQ(dialogs.asked()[0].text, "Strona nie pokaże takiej wartości; przyjęto:\r\n" + c.lines.join("\r\n"));
        EXPECT_EQ(dialogs.asked()[0].details.value("kind").toString(), "W");
        // In both message cases the cell shows the kept height, 37795, not the typed one.
        EXPECT_EQ(t.text("Wysokość"), "37795") << "the cell shows what was kept";
    }
}

TEST(Inspector, AGroupsFooterListOffersGroupFooterBandsOnly)
{
    QWidget* group = nullptr;
    QWidget* footer = nullptr;
    Inspector t([&](TQuickRepExt& report) {
        group = report.CreateQRControl("TQRGroupExt", nullptr, 0, 0);
        // The footer band, made second, is named Pasek_1; the band made after it is a detail band
        // and must not be offered.
        footer = report.CreateQRControl("TQRBandExt", nullptr, 0, 200);
        footer->setProperty("BandType", QVariant::fromValue(QR::rbGroupFooter));
        report.CreateQRControl("TQRBandExt", nullptr, 0, 300)
            ->setProperty("BandType", QVariant::fromValue(QR::rbDetail));
    });
    Inspector::click(group);
    t.choose("Stopka grupy", "Pasek_1"); // neither the group itself nor a detail band is offered
    // The list is read after the choice has closed it, and it must still hold Pasek_1 as its one
    // item.
    EXPECT_EQ(t.listItems(), QStringList({"Pasek_1"}));
    EXPECT_EQ(group->property("FooterBand").value<TQRCustomBand*>(), footer);
}

TEST(Inspector, RenamesTheCurrentControlOrShowsWhyNot)
{
    Inspector t;
    struct Case {
        const char* typed;
        const char* message; // empty: renamed
    } cases[] = {
        {"Tekst_0", "Komponent o podanej nazwie już istnieje, musisz podać inną nazwę tego komponentu!"},
        {"TEKST_2", "Komponent o podanej nazwie już istnieje, musisz podać inną nazwę tego komponentu!"},
        {"1abc", "\"1abc\" nie jest poprawną nazwą komponentu"},
        {"Nagłówek", "\"Nagłówek\" nie jest poprawną nazwą komponentu"},
        {"Naglowek", ""},
    };
    for (const Case& c : cases) {
        // The selection is rebuilt each time. After the last case l2 is named Naglowek, and l1
        // stays Tekst_0 throughout.
        Inspector::click(t.l1);
        Inspector::click(t.l2, Qt::ShiftModifier);
        // With two selected only the current control (the last clicked) is renamed.
        const QString before = t.l2->Name();
        platform::ScriptedDialogs dialogs;
        if (*c.message)
            dialogs.answerResult(1);
        t.type("Nazwa", QString::fromUtf8(c.typed));
        if (*c.message) {
            ASSERT_EQ(dialogs.asked().size(), 1u) << c.typed;
            // Only the start of the message is compared, so any text after it does not matter.
            EXPECT_TRUE(dialogs.asked()[0].text.startsWith(QString::fromUtf8(c.message)))
                << dialogs.asked()[0].text.toStdString();
            EXPECT_EQ(dialogs.asked()[0].details.value("kind").toString(), "W");
            EXPECT_EQ(t.l2->Name(), before);
            // After a refused name the cell goes back to the control's current name.
            EXPECT_EQ(t.text("Nazwa"), before);
        } else {
            EXPECT_TRUE(dialogs.asked().empty());
            EXPECT_EQ(t.l2->Name(), QString::fromUtf8(c.typed));
            EXPECT_EQ(t.insp.ComponentBox()->currentText(), QString::fromUtf8(c.typed));
        }
        EXPECT_EQ(t.l1->Name(), "Tekst_0");
    }
}

TEST(Inspector, NumberCellsTakeDigitsAndMinusOnly)
{
    Inspector t;
    Inspector::click(t.l1);
    Inspector::click(t.l2, Qt::ShiftModifier);
    const int before = t.snapshots();
    // Letters and the dot are dropped as typed, so "-1a5." leaves -15, and both selected labels
    // get it from one snapshot.
    t.type("X", "-1a5.");
    EXPECT_EQ(t.l1->Left(), -15);
    EXPECT_EQ(t.l2->Left(), -15);
    EXPECT_EQ(t.snapshots(), before + 1);
    // Enter moved on to the next row, Y.
    EXPECT_EQ(t.insp.CurrentRow(), t.insp.RowOf("Y"));
    // "&" and "(" are typed, not applied.
    t.type("Podpowiedź", "a&b(c");
    // Only the current label's hint is checked.
    EXPECT_EQ(t.l2->property("Hint").toString(), "a&b(c");
}

TEST(Inspector, DataFieldListsTheFieldsOfItsDataSetOrOfTheReports)
{
    testsupport::TempDir dir;
    const QString db = dir.file("sales.db");
    datatest::CreateSalesDatabase(db);
    TQRControl* own = nullptr;
    TQRControl* plain = nullptr;
    Inspector t([&](TQuickRepExt& report) {
        const auto query = [&](const char* name, const char* sql) {
            auto* q = new TADOQuery;
            report.InsertComponent(q);
            q->SetName(name);
            q->SetConnectionString(datatest::OdbcString(db));
            q->SetSQL({sql});
            return q;
        };
        report.SetDataSet(query("Q1", "SELECT REGION, YEAR FROM ORDERS"));
        TADOQuery* q2 = query("Q2", "SELECT ITEM, QTY FROM LINES");
        QWidget* band = report.Bands().front();
        own = report.CreateQRControl("TQRDBTextExt", band, 400, 5);
        own->setProperty("DataSet", QVariant::fromValue<TDataSet*>(q2));
        plain = report.CreateQRControl("TQRDBTextExt", band, 500, 5);
    });
    // This control has its own data set, Q2, so its data field list holds Q2's columns.
    Inspector::click(own);
    EXPECT_EQ(t.text("Kontener danych"), "Q2");
    t.selectRow("Kolumna danych");
    EXPECT_EQ(t.insp.ActionButton()->text(), "^");
    // The data field row offers both a list and a line edit for typing.
    EXPECT_TRUE(t.insp.ValueEdit()->isVisible());
    t.insp.ActionButtonClick();
    EXPECT_EQ(t.listItems(), QStringList({"ITEM", "QTY"}));
    QTest::keyClick(t.insp.ValueList(), Qt::Key_Escape);

    Inspector::click(plain);
    // The second control has no data set of its own, so the list falls back to the report's data
    // set Q1, whose columns include YEAR.
    t.choose("Kolumna danych", "YEAR");
    EXPECT_EQ(plain->property("DataField").toString(), "YEAR");
    // The data set row lists the report's data sets.
    t.choose("Kontener danych", "Q2");
    EXPECT_EQ(plain->property("DataSet").value<TDataSet*>()->Name(), "Q2");
}

TEST(Inspector, ColourNamesAndTheColourDialog)
{
    const struct {
        TColor color;
        const char* name;
    } names[] = {{255, "Czerwony"}, {15793151, "Kremowy"},       {8388608, "Granatowy"},     {1193046, ""},
                 {0, "Czarny"},     {536870912, "Automatyczny"}, {-16777211, "Automatyczny"}};
    for (const auto& n : names)
        EXPECT_EQ(inspector::ColorName(n.color), QString::fromUtf8(n.name)) << n.color;

    Inspector t;
    Inspector::click(t.l1);
    Inspector::click(t.l3, Qt::ShiftModifier);
    t.selectRow("Kolor");
    // The colour row opens a dialog through the "..." button and shows no line edit.
    EXPECT_EQ(t.insp.ActionButton()->text(), "...");
    EXPECT_FALSE(t.insp.ValueEdit()->isVisible());
    platform::ScriptedDialogs dialogs;
    // Each click of the action button uses one queued colour: the first answer for the first
    // click, the second for the second.
    dialogs.answerText("#ff0000").answerText("#000080");
    t.insp.ActionButtonClick();
    // The dialog opens at the current control's colour, white, which is 16777215 in the grid.
    EXPECT_EQ(dialogs.asked()[0].details.value("color").toString(), "#ffffff");
    // The colour is stored with red in the low byte. So "#ff0000" becomes 255 and "#000080"
    // becomes 0x800000, which is 8388608, for every selected label.
    EXPECT_EQ(t.l1->property("Color").toInt(), 255);
    EXPECT_EQ(t.l3->property("Color").toInt(), 255);
    t.insp.ActionButtonClick();
    EXPECT_EQ(t.l3->property("Color").toInt(), 8388608);
    EXPECT_EQ(t.text("Kolor"), "8388608");
}

TEST(Inspector, TheFontDialogStartsAtTheControlsFontAndSetsItsColourToo)
{
    Inspector t;
    auto* labelFont = t.l1->property("Font").value<TFont*>();
    labelFont->SetSize(12);
    labelFont->SetStyle(QR::fsBold);
    labelFont->SetColor(8388608); // navy
    Inspector::click(t.l1);
    platform::ScriptedDialogs dialogs;
    QFont preset;
    QString presetColour;
    // The callback answers the font dialog. It reads what the dialog shows, clicks the colour
    // button (which uses the "#ff0000" answer queued next), then picks a new font and returns it
    // along with the button's colour text.
    dialogs.answerWith([&](const platform::Question& q) {
        auto* dialog = qobject_cast<QDialog*>(q.details.value("dialog").value<QObject*>());
        auto* fonts = dialog ? dialog->findChild<QFontDialog*>() : nullptr;
        auto* colour = dialog ? dialog->findChild<QPushButton*>("btColor") : nullptr;
        // An empty answer when the expected widgets are not found leaves the font unchanged, and
        // the assertions below then fail.
        if (!fonts || !colour)
            return platform::Answer{};
        preset = fonts->currentFont();
        presetColour = colour->text();
        colour->click(); // the colour dialog answers red
        fonts->setCurrentFont(QFont(QStringLiteral("DejaVu Serif"), 16));
        return platform::Answer{1, fonts->currentFont().toString(), {{"color", colour->text()}}};
    });
    dialogs.answerText("#ff0000");
    t.selectRow("Czcionka");
    t.insp.ActionButtonClick();
    // Both queued answers, the font dialog and the colour dialog inside it, must have been used.
    EXPECT_EQ(dialogs.remaining(), 0);
    // What the dialog showed: the control's font (as the font standing in for it here) and colour.
    EXPECT_EQ(preset.family(), QFontInfo(QFont(QStringLiteral("Arial"))).family());
    EXPECT_EQ(preset.pointSize(), 12);
    EXPECT_TRUE(preset.bold());
    EXPECT_FALSE(preset.italic()) << "the style shown is the control's own";
    // The control's font colour 8388608 is shown as "#000080", the same byte order the colour row
    // uses.
    EXPECT_EQ(presetColour, "#000080");
    const auto* font = t.l1->property("Font").value<TFont*>();
    EXPECT_EQ(font->Name(), "DejaVu Serif");
    EXPECT_EQ(font->Size(), 16);
    // The colour chosen through the font dialog's button is stored as the font's colour: 255 for
    // "#ff0000".
    EXPECT_EQ(font->Color(), 255) << "red";
}

TEST(Inspector, FontPictureAndLinesComeFromTheirDialogs)
{
    testsupport::TempDir dir;
    TQRControl* image = nullptr;
    TQRControl* memo = nullptr;
    Inspector t([&](TQuickRepExt& report) {
        QWidget* band = report.Bands().front();
        image = report.CreateQRControl("TQRImageExt", band, 400, 2);
        memo = report.CreateQRControl("TQRMemoExt", band, 500, 2);
    });
    platform::ScriptedDialogs dialogs;

    Inspector::click(t.l1);
    Inspector::click(t.l2, Qt::ShiftModifier);
    QFont chosen(QStringLiteral("DejaVu Sans"), 14);
    chosen.setBold(true);
    // The font dialog is answered with a QFont string; name, size and bold are written to both
    // selected labels.
    dialogs.answerText(chosen.toString());
    t.selectRow("Czcionka");
    t.insp.ActionButtonClick();
    for (TQRControl* label : {t.l1, t.l2}) {
        const auto* font = label->property("Font").value<TFont*>();
        EXPECT_EQ(font->Name(), "DejaVu Sans");
        EXPECT_EQ(font->Size(), 14);
        EXPECT_TRUE(font->Style().testFlag(QR::fsBold));
    }
    EXPECT_EQ(t.text("Czcionka"), "DejaVu Sans");

    Inspector::click(image);
    const QString png = dir.file("a.png");
    QImage(4, 3, QImage::Format_RGB32).save(png);
    const QString broken = dir.file("b.png");
    QFile f(broken);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("not a picture");
    f.close();
    // The answers are used in order: the broken file's path, then OK on the error message, then
    // the good picture's path for the second click.
    dialogs.answerText(broken).answerResult(1).answerText(png);
    t.selectRow("Obrazek");
    t.insp.ActionButtonClick();
    // A file that is not a picture leaves the picture empty, and the message names the file.
    EXPECT_TRUE(image->property("Picture").value<TPicture*>()->IsEmpty());
    EXPECT_TRUE(dialogs.asked().back().text.contains(broken));
    t.insp.ActionButtonClick();
    QFile read(png);
    ASSERT_TRUE(read.open(QIODevice::ReadOnly));
    // The picture keeps the file's bytes exactly as read from disk.
    EXPECT_EQ(image->property("Picture").value<TPicture*>()->Data(), read.readAll());

    Inspector::click(memo);
    const int before = t.snapshots();
    // The memo editor is driven directly. The text is set, the tool button is triggered (after
    // which the alignment reads as right-justified), then the second speed button closes the
    // editor.
    dialogs.answerWith(Working<TfrmStrings>([](TfrmStrings& editor) {
        editor.MText->setPlainText("pierwsza\ndruga\n");
        editor.ToolButton1->trigger();
        editor.SpeedButton2->click();
    }));
    t.selectRow("Linie tekstu");
    t.insp.ActionButtonClick();
    // The trailing newline in the typed text does not add an empty third line.
    EXPECT_EQ(memo->property("Lines").toStringList(), QStringList({"pierwsza", "druga"}));
    EXPECT_EQ(memo->property("Alignment").toInt(), QR::taRightJustify);
    // Lines and alignment are stored by one snapshot.
    EXPECT_EQ(t.snapshots(), before + 1);
    EXPECT_EQ(dialogs.remaining(), 0);
}

TEST(Inspector, ThePictureEditorNamesAFileItCannotTakeAtOnce)
{
    testsupport::TempDir dir;
    TQRControl* image = nullptr;
    Inspector t(
        [&](TQuickRepExt& report) { image = report.CreateQRControl("TQRImageExt", report.Bands().front(), 400, 2); });
    Inspector::click(image);
    t.selectRow("Obrazek");
    std::vector<testsupport::NamedPath> files = testsupport::NotPictureFiles(dir);
    // Files the picture editor should refuse: ones that are no picture at all, and pictures
    // written here from the byte tables.
    for (const testsupport::NamedBytes& picture : testsupport::UnderstatedPictures()) {
        QFile out(dir.file(picture.name));
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(picture.bytes);
        files.push_back({picture.name, out.fileName()});
    }
    for (const testsupport::NamedPath& file : files) {
        platform::ScriptedDialogs dialogs;
        // Each attempt asks two questions: the file to open, then the error message, which is
        // answered with OK.
        dialogs.answerText(file.path).answerResult(1);
        t.insp.ActionButtonClick();
        ASSERT_EQ(dialogs.asked().size(), 2u) << file.name.toStdString();
        const QString message = dialogs.asked().back().text;
        // The message starts with the fixed text and the file's path, followed by the reason after
        // ": ".
        EXPECT_TRUE(message.startsWith("Nie można wczytać obrazka z pliku " + file.path + ": "))
            << message.toStdString();
        // A refused file leaves the picture empty, also after earlier refusals.
        EXPECT_TRUE(image->property("Picture").value<TPicture*>()->IsEmpty()) << file.name.toStdString();
    }
}

TEST(Inspector, PageDialogAndCommandEditorOpenFromTheirRows)
{
    TQRControl* add = nullptr;
    TQRControl* add2 = nullptr;
    Inspector t([&](TQuickRepExt& report) {
        add = report.CreateQRControl("TQRPButtonAddExt", report.Bands().front(), 400, 2);
        add2 = report.CreateQRControl("TQRPButtonAddExt", report.Bands().front(), 500, 2);
    });
    platform::ScriptedDialogs dialogs;
    Inspector::click(t.report());
    const int before = t.snapshots();
    // The page dialog is driven directly: landscape, then OK.
    dialogs.answerWith(Working<TfrmRapProp>([](TfrmRapProp& dialog) {
        dialog.rbLandscape->click();
        dialog.btnOK->click();
    }));
    t.selectRow("Strona");
    t.insp.ActionButtonClick();
    EXPECT_EQ(t.report()->Page()->Orientation(), QR::poLandscape);
    // Turning the page swaps A4's width and height in the row's text, and the change takes one
    // snapshot.
    EXPECT_EQ(t.text("Strona"), "[A4(297x210),Orientacja pozioma]");
    EXPECT_EQ(t.snapshots(), before + 1);

    // Only the current button takes the command.
    Inspector::click(add2);
    // add is clicked last, so it is the current control and the only one given the command text.
    Inspector::click(add, Qt::ShiftModifier);
    dialogs.answerWith(Working<TfrmEdytorEvents>([](TfrmEdytorEvents& editor) {
        editor.SetText("INSERT INTO LOG VALUES (1)");
        editor.sbSave->click();
    }));
    t.selectRow("Formuła \"ON-BEFORE\"");
    t.insp.ActionButtonClick();
    EXPECT_EQ(add->property("OnBeforeInsert").toString(), "INSERT INTO LOG VALUES (1)");
    EXPECT_EQ(add2->property("OnBeforeInsert").toString(), "");
    EXPECT_EQ(dialogs.remaining(), 0);
}

TEST(Inspector, ExpressionRowOpensTheBuilderForEverySelectedExpression)
{
    TQRControl* e1 = nullptr;
    TQRControl* e2 = nullptr;
    Inspector t([&](TQuickRepExt& report) {
        e1 = report.CreateQRControl("TQRExprExt", report.Bands().front(), 400, 2);
        e2 = report.CreateQRControl("TQRExprExt", report.Bands().front(), 500, 2);
    });
    Inspector::click(e1);
    Inspector::click(e2, Qt::ShiftModifier);
    t.selectRow("Wyrażenie");
    EXPECT_EQ(t.insp.ActionButton()->text(), "...");
    platform::ScriptedDialogs dialogs;
    const int before = t.snapshots();
    // A result of 0 is the builder cancelled; no expression is written and no snapshot is taken.
    dialogs.answerResult(0); // Anuluj: nothing written, no snapshot
    t.insp.ActionButtonClick();
    EXPECT_EQ(t.snapshots(), before);
    platform::Answer ok;
    ok.result = 1;
    ok.text = "2 * 21";
    dialogs.answer(ok);
    t.insp.ActionButtonClick();
    // The builder is asked as a question of kind "expression", and its text goes to both selected
    // expressions in one snapshot.
    EXPECT_EQ(dialogs.asked().back().kind, "expression");
    EXPECT_EQ(e1->property("Expression").toString(), "2 * 21");
    EXPECT_EQ(e2->property("Expression").toString(), "2 * 21");
    EXPECT_EQ(t.snapshots(), before + 1);
}

TEST(Inspector, FramePanelEditsEverySelectedFrame)
{
    Inspector t;
    // Only l1's frame is red before the panel opens; l2 keeps colour 0.
    t.l1->property("Frame").value<TQRFrame*>()->SetColor(255);
    Inspector::click(t.l2);
    Inspector::click(t.l1, Qt::ShiftModifier);
    t.selectRow("Ramka");
    t.insp.ActionButtonClick();
    inspector::TFramePanel* panel = t.insp.FramePanel();
    ASSERT_TRUE(panel->isVisible());
    const int before = t.snapshots();
    // Each toggle in the panel writes to both selected frames and takes its own snapshot, hence
    // two snapshots.
    panel->tbDrawLeft->click();
    panel->tbDrawBottom->click();
    EXPECT_EQ(t.text("Ramka"), "[ | ,,, __ , ]");
    EXPECT_EQ(t.snapshots(), before + 2);
    for (TQRControl* label : {t.l1, t.l2}) {
        const auto* frame = label->property("Frame").value<TQRFrame*>();
        EXPECT_TRUE(frame->DrawLeft() && frame->DrawBottom() && !frame->DrawTop() && !frame->DrawRight());
    }
    // Each frame keeps its own colour until one is chosen in the panel.
    EXPECT_EQ(t.l1->property("Frame").value<TQRFrame*>()->Color(), 255);
    EXPECT_EQ(t.l2->property("Frame").value<TQRFrame*>()->Color(), 0);
    // Another row hides the panel.
    t.selectRow("Nazwa");
    EXPECT_FALSE(panel->isVisible());
}

TEST(Inspector, DeletedControlsLeaveTheGridAndUndoRefillsIt)
{
    Inspector t;
    Inspector::click(t.l2);
    Inspector::click(t.l3, Qt::ShiftModifier);
    // Two selected labels show the same 18 rows as one label.
    ASSERT_EQ(t.insp.RowCount(), 18);
    // Deleting a selected control empties the grid at once. Once events run, the selection holds
    // only the label that is left, and its rows come back.
    delete t.l3;
    EXPECT_EQ(t.insp.RowCount(), 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(t.insp.SelectedObjects(), QList<QObject*>({t.l2}));
    EXPECT_EQ(t.text("Nazwa"), "Tekst_1");

    Inspector::click(t.l1);
    // Deleting the selected label leaves its band as the inspector's object.
    t.window->DeleteSelectedControls();
    EXPECT_EQ(t.insp.SelectedObject(), t.band);
    t.window->UndoEdit(); // the control comes back; the report is shown
    EXPECT_TRUE(t.report()->FindComponent("Tekst_0"));
    EXPECT_EQ(t.insp.SelectedObject(), t.report());
    EXPECT_EQ(t.text("Nazwa"), "PROJEKT");
    // Index 0 is the report, so the returned label is found at a row after it.
    EXPECT_GT(t.insp.ComponentBox()->findText("Tekst_0"), 0);
}

TEST(Inspector, PolishCaptionIsSavedAndReadBack)
{
    testsupport::TempDir dir;
    Inspector t;
    Inspector::click(t.l1);
    const QString caption = QString::fromUtf8("Zażółć gęślą jaźń – ŁÓDŹ");
    // Typed letter by letter through the fixture, so the Polish letters and the dash go through
    // the line edit's key handling.
    t.type("Tekst", caption);
    EXPECT_EQ(t.l1->property("Caption").toString(), caption);
    const QString file = dir.file("polski.rap");
    ASSERT_TRUE(t.report()->SaveQR(file));
    TQuickRepExt back;
    // Reads the saved file into a new report, so the caption must come back from the file, not
    // from memory.
    back.LoadQR(file);
    EXPECT_EQ(back.FindComponent("Tekst_0")->Object()->property("Caption").toString(), caption);
}

TEST(Inspector, PreviewHidesItAndBringsItBackOnItsFirstRowAndF12ShowsIt)
{
    RegisterReportClasses();
    shell::Hooks() = shell::MainHooks{};
    auto main = std::make_unique<shell::TfrmMain>();
    // Builds the full shell: main window, command form and inspector. The inspector starts hidden.
    InstallCommandForm(main.get());
    InstallInspector(main.get());
    TfrmRepMenager& insp = frmRepMenager();
    EXPECT_TRUE(insp.isHidden());
    {
        platform::ScriptedDialogs wizard;
        // The wizard is answered with a blank report, so acNewReport opens a designer without
        // data.
        wizard.answerWith(wizardtest::BlankReport);
        ASSERT_TRUE(gui::AppActionList().run(QStringLiteral("acNewReport"), nullptr));
    }
    insp.ShowInspector();
    // Row 3 is selected so that coming back on row 0 after the preview can be told apart.
    insp.SelectRow(3);
    bool hiddenDuringPreview = false;
    // The preview is modal, so this timer runs inside its event loop. It records whether the
    // inspector is hidden and closes the preview so that run() returns.
    QTimer::singleShot(0, [&] {
        hiddenDuringPreview = insp.isHidden();
        if (auto* preview = qobject_cast<TQRPreviewWindow*>(QApplication::activeModalWidget()))
            preview->close();
    });
    ASSERT_TRUE(gui::AppActionList().run(QStringLiteral("acPreview"), nullptr));
    EXPECT_TRUE(hiddenDuringPreview);
    EXPECT_FALSE(insp.isHidden());
    EXPECT_EQ(insp.CurrentRow(), 0);

    insp.HideInspector();
    // F12 on the main window shows the inspector again after HideInspector.
    main->FormKeyDown(Qt::Key_F12, Qt::NoModifier);
    EXPECT_FALSE(insp.isHidden());
    // The MDI windows are deleted before the main window is reset.
    for (QMdiSubWindow* w : main->MdiArea()->subWindowList())
        delete w;
    main.reset();
    shell::Hooks() = shell::MainHooks{};
}

// "nan" and "inf" read as numbers, but a report file cannot hold them: the typed value is refused with
// the inspector's message, and the page keeps its size.
TEST(Inspector, ANumberThatIsNoFiniteNumberIsRefused)
{
    TQRPage page;
    for (const char* property : {"Width", "TopMargin", "ColumnSpace"}) {
        // Each page property here must have a descriptor of kind Float, the kind the checks below
        // rely on.
        const inspector::TPropertyDescriptor* d = inspector::FindPropertyDescriptor(&TQRPage::staticMetaObject,
                                                                                    property);
        ASSERT_NE(d, nullptr) << property;
        ASSERT_EQ(d->kind, inspector::TTypeKind::Float) << property;
        // "1e999" overflows a double to infinity and "abc" is no number; every text must throw
        // before the page is written, with the message quoting the text.
        for (const char* typed : {"nan", "NaN", "inf", "-inf", "1e999", "abc"}) {
            try {
                inspector::WriteValue(&page, *d, inspector::ParseTypedText(*d, QString::fromLatin1(typed)));
                // Reached only if WriteValue returned without throwing.
                ADD_FAILURE() << property << " took " << typed;
            } catch (const inspector::EPropertyError& e) {
                EXPECT_EQ(e.Message(), QString("\"%1\" nie jest poprawną liczbą.").arg(typed));
            }
        }
        // A decimal comma is taken: "12,5" parses as 12.5.
        EXPECT_EQ(inspector::ParseTypedText(*d, "12,5").toDouble(), 12.5);
    }
    // The page keeps its width of 210 and top margin of 10 after every refused write.
    EXPECT_EQ(page.Width(), 210);
    EXPECT_EQ(page.TopMargin(), 10);
    // a typed text is quoted shortened
    const inspector::TPropertyDescriptor* width = inspector::FindPropertyDescriptor(&TQRPage::staticMetaObject,
                                                                                    "Width");
    try {
        // A 60000-character text must be refused with a message under 400 characters.
        inspector::ParseTypedText(*width, QString(60000, 'x'));
        ADD_FAILURE();
    } catch (const inspector::EPropertyError& e) {
        EXPECT_LT(e.Message().size(), 400);
    }
}
