/*
 * Tests the per-window button bars: the built-in defaults, what a window's showing writes to
 * QRP_FORM_MAIN_ACTION (shared rows) and QRP_FORM_MAIN_ACTION_UZYTKOWNIK (per-user rows), and how
 * it fills the option bar FormGUI and the footer bar FormBTN. Further tests cover StartMode 2
 * rewriting the shared rows, two users keeping separate rows, presses running commands by exact
 * name, where pictures come from, and how stored look rows place the panels. Each test builds a
 * FormBarDb first, so user 5 is current and the dialogs are scripted. Tests that expect messages
 * queue their answers before pressing. Each test ends by checking that no unexpected message was
 * asked.
 */
#include "FormBarWindow.h"
#include "GUI/FormBarStore.h"
#include "GUI/FormBars.h"
#include "GUI/widgets/AlignLayout.h"
#include "GUI/widgets/ImageListBox.h"
#include "GuiDbFixture.h"
#include "defaults/FormActionDefaults.h"
#include "platform/Dialogs.h"
#include "shell/Globals.h"
#include "shell/QrSlave.h"
#include "shell/StartMode.h"
#include <QApplication>
#include <QSqlQuery>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <gtest/gtest.h>
#include <stdexcept>

using namespace gui;
using formbartest::TfrmDataSet;
using formbartest::TfrmRepKreator;
using testsupport::GuiDb;

namespace {

// Per-test fixture. The user key is set in the body, which runs after the constructor of g, and
// that constructor itself calls shell::ResetStartValues. The destructor resets the start values
// again, so a StartMode set inside a test does not reach the next test.
struct FormBarDb {
    GuiDb g;
    platform::ScriptedDialogs dialogs; // any message a test does not expect fails it
    FormBarDb() { shell::CurrentUserKey = 5; }
    ~FormBarDb() { shell::ResetStartValues(); }
    // Reads the first column of the first row as an int; GuiDb::Scalar throws when the query fails
    // or returns no row.
    static int count(const QString& sql) { return GuiDb::Scalar(sql).toInt(); }
};

// The captions of the bar's shown buttons, as one line each.
QStringList captions(const TImageListBox* box)
{
    // Hidden items are skipped, and the captions' paragraph markup is flattened. For example
    // "<p>Czysta</p><p>karta</p>" becomes "Czysta karta " and simplified() trims it to "Czysta
    // karta".
    QStringList out;
    for (const ImageListItem& it : box->items())
        if (it.Visible)
            out << QString(it.Caption).replace("</p>", " ").remove("<p>").replace("&nbsp;", " ").simplified();
    return out;
}

// Unlike captions, this lists the tags of every item, hidden or not.
QList<int> tags(const TImageListBox* box)
{
    QList<int> out;
    for (const ImageListItem& it : box->items())
        out << it.Tag;
    return out;
}

// Shows the window (which sets its bars up) and lets its layout settle.
void showAndSettle(QWidget& w)
{
    w.show();
    QApplication::processEvents();
}

void press(TImageListBox* box, int index)
{
    // Sends only a left-button press at the centre of the item's rectangle; no release follows.
    QTest::mousePress(box, Qt::LeftButton, {}, box->itemRect(index).center());
}

// Filled with arg(): kSchema takes the form name, and kUserRows takes the form name and then the
// user key.
const QString kSchema = "select count(*) from QRP_FORM_MAIN_ACTION where FORM_NAME = '%1'";
const QString kUserRows =
    "select count(*) from QRP_FORM_MAIN_ACTION_UZYTKOWNIK where FORM_NAME = '%1' and UZYTKOWNIK = %2";

} // namespace

// Counts default rows per FORM_NAME: 2 + 9 + 8 + 4 gives the twenty-three of the test's name.
TEST(FormBars, TheDefaultsAreTheTwentyThreeButtonsOfFourWindows)
{
    QMap<QString, int> perWindow;
    for (const auto& d : defaults::FormActionDefaults())
        ++perWindow[d.FORM_NAME];
    EXPECT_EQ(
        perWindow,
        (QMap<QString, int>{{"QRGUISETTINGSFORM", 2}, {"FRMREPKREATOR", 9}, {"FRMDATASET", 8}, {"FRMALIASCREATE", 4}}));
}

TEST(FormBars, FirstShowingWritesTheRowsAndBuildsTheBarsInItemIdOrder)
{
    FormBarDb db;
    TfrmRepKreator w;
    showAndSettle(w);
    // Only FRMREPKREATOR's nine shared rows are written; the next line checks the table holds
    // nothing else.
    EXPECT_EQ(db.count(kSchema.arg("FRMREPKREATOR")), 9);
    EXPECT_EQ(db.count("select count(*) from QRP_FORM_MAIN_ACTION"), 9); // no other window's
    EXPECT_EQ(db.count(kUserRows.arg("FRMREPKREATOR").arg(5)), 9);
    EXPECT_EQ(db.count("select count(*) from QRP_FORM_MAIN_ACTION_UZYTKOWNIK where ITEM_VISIBLE <> 1"), 0);
    EXPECT_TRUE(w.host.pcMain->tabBar()->isHidden());
    // The nine rows split between the bars: six tags go to the option bar and three captions to
    // the footer, and 6 + 3 = 9.
    EXPECT_EQ(tags(w.host.FormGUI), (QList<int>{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(captions(w.host.FormGUI).first(), "Czysta karta");
    EXPECT_EQ(captions(w.host.FormBTN), (QStringList{"Wstecz", "Dalej", "Anuluj"}));
    EXPECT_EQ(w.host.FormGUI->item(2).Hint, "Raport z jednym źródłem danych (tabela lub pytanie SQL)");
    EXPECT_EQ(w.host.FormGUI->item(0).FileName, "REP_CLEAR_PAGE");

    // the user's rows decide the order; a shared row added later joins both bars' rows, shown
    w.hide();
    // Gives tag 1 ITEM_ID 10, which is higher than the IDs of its neighbours, so it should sort
    // last among the user's rows.
    GuiDb::Exec("update QRP_FORM_MAIN_ACTION_UZYTKOWNIK set ITEM_ID = 10 where ITEM_TAG = 1");
    // A new shared row with tag 20 and ITEM_ID 0 that has no user row yet.
    GuiDb::Exec("insert into QRP_FORM_MAIN_ACTION (FORM_NAME, CONTROL, ITEM_TYPE, ITEM_TAG, ITEM_CAPTION, "
                "ITEM_ACTION, ITEM_ID, ITEM_IMAGE_ID) values ('FRMREPKREATOR', 'REP_EXTRA', 0, 20, 'Dodatkowy', "
                "'AC_REP_EXTRA', 0, 0)");
    showAndSettle(w);
    // On this showing the user's rows come first in their ITEM_ID order (2..6, then 1 at ID 10),
    // and the new shared row is appended after them. A user row is also written for it, so the
    // count goes from 9 to 10.
    EXPECT_EQ(tags(w.host.FormGUI), (QList<int>{2, 3, 4, 5, 6, 1, 20}));
    EXPECT_EQ(db.count(kUserRows.arg("FRMREPKREATOR").arg(5)), 10);
    w.hide();
    showAndSettle(w);
    // Tag 20's user row carries ITEM_ID 0, so once it is read from the user rows it sorts to the
    // front.
    EXPECT_EQ(tags(w.host.FormGUI), (QList<int>{20, 2, 3, 4, 5, 6, 1})); // now loaded in ITEM_ID order
    EXPECT_TRUE(db.dialogs.asked().empty());
}

TEST(FormBars, StartModeTwoRewritesTheDefaultsAndKeepsTheUsersRows)
{
    FormBarDb db;
    TfrmDataSet w;
    showAndSettle(w);
    w.hide();
    // Changes every shared caption of the data-source window, plus one user caption (tag 7).
    GuiDb::Exec("update QRP_FORM_MAIN_ACTION set ITEM_CAPTION = 'zmieniony' where FORM_NAME = 'FRMDATASET'");
    GuiDb::Exec("update QRP_FORM_MAIN_ACTION_UZYTKOWNIK set ITEM_CAPTION = 'mój' where ITEM_TAG = 7");
    showAndSettle(w); // a user with rows: the shared rows stay as they are
    w.hide();
    // Outside StartMode 2, all eight changed shared captions survive a showing.
    EXPECT_EQ(db.count(kSchema.arg("FRMDATASET") + " and ITEM_CAPTION = 'zmieniony'"), 8);
    // StartMode 2 makes the next showing rewrite the shared rows from the defaults: no changed
    // caption is left and there are still eight rows. The user's own caption "mój" still shows in
    // the middle of the footer.
    shell::StartMode = 2;
    showAndSettle(w);
    EXPECT_EQ(db.count(kSchema.arg("FRMDATASET") + " and ITEM_CAPTION = 'zmieniony'"), 0);
    EXPECT_EQ(db.count(kSchema.arg("FRMDATASET")), 8);
    EXPECT_EQ(captions(w.host.FormBTN), (QStringList{"Wstecz", "mój", "Anuluj"}));

    // a window under the wizard's name that is not the wizard writes no defaults
    GuiDb::Exec("delete from QRP_FORM_MAIN_ACTION");
    GuiDb::Exec("delete from QRP_FORM_MAIN_ACTION_UZYTKOWNIK");
    // This window has the data-source wizard's name but is the plain FormBarWindow class, not
    // TfrmDataSet. After the tables are emptied, its showing writes no rows and fills no items.
    formbartest::FormBarWindow other("frmDataSet", {});
    showAndSettle(other);
    EXPECT_EQ(db.count("select count(*) from QRP_FORM_MAIN_ACTION"), 0);
    EXPECT_EQ(other.host.FormGUI->count(), 0);
    EXPECT_TRUE(db.dialogs.asked().empty());
}

TEST(FormBars, TwoUsersKeepTheirOwnBars)
{
    FormBarDb db;
    {
        TfrmRepKreator w;
        showAndSettle(w);
    }
    shell::CurrentUserKey = 6;
    {
        TfrmRepKreator w;
        showAndSettle(w);
    }
    // Tag 8 is one of the FRMREPKREATOR rows. For user 6 only, ITEM_ID 0 moves it to the front of
    // the footer under a new caption, while user 5's footer keeps the default order.
    GuiDb::Exec("update QRP_FORM_MAIN_ACTION_UZYTKOWNIK set ITEM_CAPTION = 'Przód', ITEM_ID = 0 where "
                "UZYTKOWNIK = 6 and ITEM_TAG = 8");
    // Each pass builds a new window for the given user and checks that user's footer and that
    // user's nine rows.
    for (const auto& [user, footer] : {std::pair{5, QStringList{"Wstecz", "Dalej", "Anuluj"}},
                                       std::pair{6, QStringList{"Przód", "Wstecz", "Anuluj"}}}) {
        shell::CurrentUserKey = user;
        TfrmRepKreator w;
        showAndSettle(w);
        EXPECT_EQ(captions(w.host.FormBTN), footer) << user;
        EXPECT_EQ(db.count(kUserRows.arg("FRMREPKREATOR").arg(user)), 9);
    }
    EXPECT_EQ(db.count(kSchema.arg("FRMREPKREATOR")), 9);
    EXPECT_TRUE(db.dialogs.asked().empty());
}

TEST(FormBars, AButtonRunsTheCommandOfExactlyItsName)
{
    FormBarDb db;
    // AC_BUTTON_NEXT only in another letter case, AC_REP_SQL missing, AC_REP_TABLE failing
    TfrmDataSet w({"AC_REP_NEWCONNECT", "ac_button_next", "AC_BUTTON_BACK"});
    // Commands added straight to acFormAction: one throws, and the other records its sender.
    // Neither one appends to w.ran.
    w.host.acFormAction->actions().add("AC_REP_TABLE", [](QObject*) { throw std::runtime_error("Brak połączenia"); });
    QObject* sender = nullptr;
    w.host.acFormAction->actions().add("AC_BUTTON_CANCEL", [&](QObject* s) { sender = s; });
    showAndSettle(w);
    // Three answers, one for each of the three messages the presses below should raise.
    db.dialogs.answerResult(1).answerResult(1).answerResult(1);
    press(w.host.FormGUI, 2); // "Nowe połączenie"
    press(w.host.FormBTN, 2); // "Anuluj"
    press(w.host.FormGUI, 1); // "Pytanie SQL"
    press(w.host.FormBTN, 1); // "Dalej"
    press(w.host.FormGUI, 0); // "Tabela bazy danych"
    // Only AC_REP_NEWCONNECT came from the list and ran. The cancel command ran through the added
    // lambda, with the footer bar as its sender.
    EXPECT_EQ(w.ran, QStringList{"AC_REP_NEWCONNECT"});
    EXPECT_EQ(sender, w.host.FormBTN);
    ASSERT_EQ(db.dialogs.asked().size(), 3u);
    EXPECT_EQ(db.dialogs.asked()[0].text, "Nie odnaleziono akcji : AC_REP_SQL");
    // The lower-case registration does not match, so command names are matched case-sensitively.
    EXPECT_EQ(db.dialogs.asked()[1].text, "Nie odnaleziono akcji : AC_BUTTON_NEXT");
    // The thrown exception's text becomes a message of its own.
    EXPECT_EQ(db.dialogs.asked()[2].text, "Brak połączenia"); // reported, not passed over
}

TEST(FormBars, AWindowWithoutItsCommandsOrRowsSaysSoAtEveryPress)
{
    FormBarDb db;
    TfrmDataSet w;
    showAndSettle(w);
    // With both components gone, a single press raises two messages, one per missing component,
    // and runs no command.
    delete w.host.acFormAction;
    delete w.host.LocalActionTable;
    db.dialogs.answerResult(1).answerResult(1);
    press(w.host.FormGUI, 0);
    ASSERT_EQ(db.dialogs.asked().size(), 2u);
    EXPECT_TRUE(db.dialogs.asked()[0].text.startsWith("Nie odnaleziono komponentu acFormAction(TActionList)"));
    EXPECT_TRUE(db.dialogs.asked()[1].text.startsWith("Nie odnaleziono komponentu LocalActionTable(TClientDataSet)"));
    EXPECT_TRUE(w.ran.isEmpty());
}

TEST(FormBars, PicturesComeOnlyFromTheWindowsOwnRows)
{
    FormBarDb db;
    // Adds the picture columns this test needs to APP_IMAGE.
    GuiDb::Exec("alter table APP_IMAGE add IMAGE_ID integer, add ITEM_IMAGE blob sub_type 0");
    // Three pictures, each in its own colour, so the colour of a shown picture tells which row it
    // came from.
    const std::pair<int, Qt::GlobalColor> pictures[] = {{603, Qt::red}, {601, Qt::green}, {607, Qt::blue}};
    for (const auto& [id, colour] : pictures) {
        QSqlQuery q(shell::UsersDatabase());
        q.prepare("insert into APP_IMAGE (KLUCZ, IMAGE_ID, ITEM_IMAGE) values (?, ?, ?)");
        q.addBindValue(id);
        q.addBindValue(id);
        q.addBindValue(GuiDb::Png(colour));
        ASSERT_TRUE(q.exec());
    }
    // Writes every window's defaults, so rows of other windows that carry the same tags are also
    // present.
    for (const auto& d : defaults::FormActionDefaults())
        InsertFormActionDefault(d); // the data-source wizard's tag 1 has picture 607
    TfrmRepKreator w;
    showAndSettle(w);
    // The first option item shows red, the picture stored under 603.
    EXPECT_EQ(w.host.FormGUI->item(0).Picture.pixelColor(0, 0), QColor(Qt::red));
    w.hide();
    // With its own image ID cleared, tag 1 must not borrow the blue picture (607) of the
    // data-source wizard's tag 1.
    GuiDb::Exec("update QRP_FORM_MAIN_ACTION set ITEM_IMAGE_ID = null where FORM_NAME = 'FRMREPKREATOR' and "
                "ITEM_TAG = 1");
    showAndSettle(w);
    EXPECT_TRUE(w.host.FormGUI->item(0).Picture.isNull()); // not the data-source wizard's picture
    ASSERT_FALSE(w.host.FormBTN->item(0).Picture.isNull());
    // The first footer item still gets green, the picture stored under 601.
    EXPECT_EQ(w.host.FormBTN->item(0).Picture.pixelColor(0, 0), QColor(Qt::green));
    EXPECT_TRUE(db.dialogs.asked().empty());
}

TEST(FormBars, LooksComeFromTheUsersRowsOrTheirFillValues)
{
    FormBarDb db;
    TfrmRepKreator w;
    showAndSettle(w);
    // defaults: option bar in a column at the left, footer bar of three buttons at the bottom right
    const ItemAppearance& gui = w.host.FormGUI->appearance();
    const ItemAppearance& btn = w.host.FormBTN->appearance();
    // The item height is 40 - 2 plus the text height, as the picture stands above the caption.
    EXPECT_EQ(gui.ItemHeight, 40 - 2 + w.host.FormGUI->appearance().TextHeight); // picture above the caption
    // The panel is one item wide, plus one spacing on each side.
    EXPECT_EQ(w.host.pnFormGUI->width(), gui.ItemWidth + 2 * gui.HorizontalSpacing);
    EXPECT_EQ(w.host.pnFormGUI->geometry().left(), 0);
    // Three items need four spacings, one before each item and one after the last; at exactly this
    // width maxScrollOffset is 0.
    EXPECT_EQ(w.host.FormBTN->width(), 3 * btn.ItemWidth + 4 * btn.HorizontalSpacing); // no scroll arrows
    EXPECT_EQ(w.host.FormBTN->maxScrollOffset(), 0);
    EXPECT_EQ(w.host.FormBTN->geometry().right(), w.width() - 1);
    EXPECT_EQ(w.host.pnBottomPanel->geometry().bottom(), w.height() - 1);
    EXPECT_EQ(w.host.FormBTN->font().pointSize(), 8);
    w.hide();

    // stored rows: option bar on top with captions above the pictures, footer bar at the left, a bigger font
    GuiDb::Exec(
        "insert into QRP_FORM_GUI_UZYTKOWNIK (KLUCZ, UZYTKOWNIK, MENU_FRM_POSITION, ITEM_FRM_BUTTON_TEXT_ALING) "
        "values (1, 5, 2, 1)");
    GuiDb::Exec("insert into QRP_FORM_BTN_UZYTKOWNIK (KLUCZ, UZYTKOWNIK, MENU_BTN_POSITION, ITEM_BTN_FONT_SIZE) "
                "values (1, 5, 0, 11)");
    showAndSettle(w);
    EXPECT_EQ(AlignOf(w.host.pnFormGUI), TAlign::Top);
    EXPECT_EQ(w.host.pnFormGUI->geometry().top(), 0);
    EXPECT_EQ(w.host.pnFormGUI->width(), w.width());
    // the panel leaves room for the caption standing above the pictures
    EXPECT_EQ(w.host.pnFormGUI->height(), gui.ItemHeight + 2 * gui.VerticalSpacing + gui.TextHeight
                                              + w.host.FormGUI->headerHeight() + w.host.FormGUI->footerHeight());
    EXPECT_EQ(w.host.FormBTN->geometry().left(), 0);
    EXPECT_EQ(w.host.FormBTN->font().pointSize(), 11);
    EXPECT_EQ(captions(w.host.FormBTN), (QStringList{"Wstecz", "Dalej", "Anuluj"}));
    // The bars read the look rows and never add to them.
    EXPECT_EQ(db.count("select count(*) from QRP_FORM_GUI_UZYTKOWNIK"), 1); // never written by the bars
    EXPECT_TRUE(db.dialogs.asked().empty());
}
