// The look-settings editor, the section dialog and the add-button dialog on the demo user's ribbon.
#include "GUI/Commands.h"
#include "GUI/GUIActions.h"
#include "GUI/GUIHooks.h"
#include "GUI/GUIHost.h"
#include "GUI/GUIItems.h"
#include "GUI/QrGUISettings.h"
#include "GUI/SectionButtons.h"
#include "GUI/SectionDialogs.h"
#include "GUI/widgets/ImageListBox.h"
#include "GUI/widgets/SmoothTabPager.h"
#include "GuiDbFixture.h"
#include "platform/Dialogs.h"
#include "platform/MemTable.h"
#include "shell/Globals.h"
#include "shell/MainHooks.h"
#include "shell/QrSlave.h"
#include "shell/StartMode.h"
#include "shell/fmain.h"
#include <QComboBox>
#include <QCursor>
#include <QGuiApplication>
#include <QScreen>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QSqlQuery>
#include <QScrollArea>
#include <gtest/gtest.h>

using namespace gui;
using testsupport::GuiDb;
using testsupport::Ribbon;

namespace {

// Answers the next question with the dialog of type T handed to body.
template <class T>
void onDialog(const std::function<platform::Answer(T*)>& body)
{
    // Installs one global handler: every later question raised through the platform dialogs is
    // answered by this lambda until another handler replaces it or a cleanup resets it. The dialog
    // object arrives in the question's details under the "dialog" key as a QObject pointer.
    platform::setDialogHandler([body](const platform::Question& q, const platform::RealDialog&) {
        // qobject_cast yields null when the dialog shown is not a T, so a test that meets an
        // unexpected dialog fails with the question's kind in the message instead of calling body
        // on a wrong object.
        auto* dialog = qobject_cast<T*>(q.details.value("dialog").value<QObject*>());
        EXPECT_NE(dialog, nullptr) << q.kind.toStdString();
        // After a mismatch the expectation has already recorded the failure, and a default Answer
        // lets the code that asked go on.
        return dialog ? body(dialog) : platform::Answer{};
    });
}

QVariant scalar(const QString& sql)
{
    return GuiDb::Scalar(sql);
}

// Counts the demo user's rows (user key 5) in one table. The name is pasted into the SQL text, so
// only the fixed table names used by these tests are passed.
int rowsOfUser(const char* table)
{
    return scalar(QStringLiteral("select count(*) from %1 where UZYTKOWNIK = 5").arg(QString::fromLatin1(table)))
        .toInt();
}

void choose(TQrGUISettingsForm* e, const char* name, int index)
{
    // ASSERT_NE in a void helper leaves only this helper, not the calling test, so later checks
    // still run and report their own failures.
    auto* box = e->findChild<QComboBox*>(QString::fromLatin1(name));
    ASSERT_NE(box, nullptr) << name;
    box->setCurrentIndex(index);
    // setCurrentIndex alone does not emit activated, which is the signal for a user's choice;
    // emitting it by hand runs the handlers that react to a real pick.
    emit box->activated(index);
}

QSpinBox* spin(TQrGUISettingsForm* e, const char* name)
{
    // findChild returns null when no child carries that object name; callers use the result
    // directly, so the names must match the editor's controls.
    return e->findChild<QSpinBox*>(QString::fromLatin1(name));
}

TImageListBox* preview(TQrGUISettingsForm* e, const char* name)
{
    return e->findChild<TImageListBox*>(QString::fromLatin1(name));
}

} // namespace

TEST(LookEditor, OpensAt705By460InTheMiddleOfTheMainWindow)
{
    GuiDb g;
    // The destructor runs at scope exit, also when an ASSERT returns early, and resets the dialog
    // handler, the main hooks and the start values. Declared before main, so the window is
    // destroyed first and the globals are reset after it.
    struct Clean {
        ~Clean()
        {
            platform::setDialogHandler({});
            shell::Hooks() = shell::MainHooks{};
            shell::ResetStartValues();
        }
    } clean;
    // The same arguments go to the parsed globals and to the window: a silent login of the demo
    // user.
    shell::ParseCommandLine({"-sl", "DEMO", "demo"});
    shell::TfrmMain main(QStringList{"-sl", "DEMO", "demo"});
    InstallGUIHooks(&main);
    main.show();
    ASSERT_TRUE(main.FormActivate());
    // away from the screen's middle, large enough to hold the editor
    main.setWindowState(Qt::WindowNoState);
    // 730 by 540 is larger than the editor's 705 by 460, so centring on the window keeps the
    // editor inside it; the offset keeps the window's centre away from the screen's.
    main.setGeometry(60, 50, 730, 540);
    // Without this the test could not tell centring on the window from centring on the screen.
    ASSERT_NE(main.frameGeometry().center(), QGuiApplication::primaryScreen()->availableGeometry().center());
    QRect shown;
    QSize size;
    // The handler runs inside ShowGUISettingsEditor, so shown and size are filled by the time the
    // checks after that call run.
    onDialog<TQrGUISettingsForm>([&](TQrGUISettingsForm* e) {
        e->show();
        // Taken right after show and before any page change: the place the editor opens at.
        shown = e->frameGeometry();
        size = e->size();
        // Showing another page must not resize the editor; the longer page scrolls inside its area
        // instead.
        e->ShowPage(TQrGUISettingsForm::pgPopupSettings); // the longest page scrolls in it
        EXPECT_EQ(e->size(), QSize(705, 460));
        // Every page fits the window's width: no value is cut at the right.
        for (const QScrollArea* area : e->findChildren<QScrollArea*>())
            if (area->widget()) {
                // A content wider than its viewport would need horizontal scrolling; each area's
                // name goes into the failure message.
                EXPECT_LE(area->widget()->minimumSizeHint().width(), area->viewport()->width())
                    << area->objectName().toStdString();
            }
        return platform::Answer{0, {}, {}};
    });
    // 5 is the demo user's key, the one every row check in these tests filters on.
    ShowGUISettingsEditor(5, localActionTable());
    EXPECT_EQ(size, QSize(705, 460));
    // Centres may differ by a pixel on each axis when the halves of odd differences are rounded,
    // hence the tolerance of 4 in Manhattan length.
    EXPECT_LE((shown.center() - main.frameGeometry().center()).manhattanLength(), 4); // rounding of the halves
}

TEST(LookEditor, CancelWritesNothingAndOkWritesTheThreeRowsInOneGo)
{
    Ribbon r;
    // A picture stored before the editor opens; after the save the table still has one row with
    // the same bytes, so saving the look leaves APP_IMAGE alone.
    const QByteArray mainPicture = GuiDb::Png(Qt::green);
    {
        QSqlQuery q(shell::UsersDatabase());
        q.prepare("insert into APP_IMAGE (KLUCZ, ITEM_CAPTION, APP_IMAGE) values (1, 'APP_MAIN_IMAGE', ?)");
        q.addBindValue(mainPicture);
        ASSERT_TRUE(q.exec());
    }
    // The fixture may already hold popup rows for user 5, so cancel is compared with this count
    // rather than with zero.
    const int popupRows = rowsOfUser("QRP_POPUP_GUI");

    onDialog<TQrGUISettingsForm>([](TQrGUISettingsForm* e) {
        e->show();
        // the controls show the defaults of the row
        EXPECT_EQ(e->findChild<QComboBox*>("cbAppMenuImageAlign")->currentText(), "Do górnej krawędzi");
        EXPECT_EQ(e->findChild<QComboBox*>("cbFooterAppMenuVisible")->currentText(), "TAK");
        EXPECT_EQ(spin(e, "edtITEM_APP_MENU_BUTTON_WIDTH")->value(), 80);
        // Height before the edit, so the next check shows the preview re-laid out from the spin
        // box alone, with nothing saved yet.
        const int height = preview(e, "lbAppTabButton")->appearance().ItemHeight;
        spin(e, "edtITEM_APP_MENU_BUTTON_HEIGTH")->setValue(70);
        // local() is the editor's in-memory row; the spin box writes into it as its value changes.
        EXPECT_EQ(e->local().asInteger("ITEM_APP_MENU_BUTTON_HEIGTH"), 70);
        EXPECT_GT(preview(e, "lbAppTabButton")->appearance().ItemHeight, height); // the preview follows at once
        e->acCancelExecute();
        return platform::Answer{0, {}, {}};
    });
    r.run("acUserGUIConfig");
    // The defaults the editor loaded stay in memory, so opening, editing and cancelling write no
    // row.
    EXPECT_EQ(rowsOfUser("QRP_GUI_UZYTKOWNIK"), 0);
    EXPECT_EQ(rowsOfUser("QRP_POPUP_GUI"), popupRows);

    int previewHeight = 0;
    onDialog<TQrGUISettingsForm>([&](TQrGUISettingsForm* e) {
        e->show();
        // Columns the default row leaves empty show what the look uses for them.
        EXPECT_EQ(e->findChild<QComboBox*>("cbHideAppMenuOnStart")->currentText(), "NIE");
        EXPECT_EQ(e->findChild<QComboBox*>("cbAppHeaderNaviButtonType")->currentText(), "Prostokątne przyciski");
        spin(e, "edtITEM_APP_MENU_BUTTON_HEIGTH")->setValue(70);
        // Recorded so the rebuilt ribbon can be compared with what the preview showed.
        previewHeight = preview(e, "lbAppTabButton")->appearance().ItemHeight;
        e->ShowPage(TQrGUISettingsForm::pgExpMenuButtonSetings);
        choose(e, "cbEXP_MENU_POSITION", 1); // the left edge: one column at the left
        TImageListBox* exp = preview(e, "ExpMenuBotton");
        EXPECT_EQ(exp->columns(), 1);
        EXPECT_EQ(exp->x(), 0);
        EXPECT_EQ(exp->height(), exp->parentWidget()->height());
        e->ShowPage(TQrGUISettingsForm::pgPopupSettings);
        EXPECT_EQ(e->findChild<QComboBox*>("cbPopupTextPosition")->currentText(), "Prawo"); // code 4
        e->findChild<QComboBox*>("cbPopupTextPosition")->setCurrentIndex(0);                // "Góra"
        spin(e, "sePopupBorderSize")->setValue(5);
        // Values from pages not on screen are saved too, since the save happens with the popup
        // page current.
        e->acSaveExecute(); // saved with the popup page still showing
        return platform::Answer{1, {}, {}};
    });
    r.run("acUserGUIConfig");
    // Both columns come back in one string: 70 from the height spin box, 1 from the position
    // chosen above.
    EXPECT_EQ(scalar("select ITEM_APP_MENU_BUTTON_HEIGTH || ',' || EXP_MENU_POSITION from QRP_GUI_UZYTKOWNIK "
                     "where UZYTKOWNIK = 5")
                  .toString(),
              "70,1");
    EXPECT_TRUE(scalar("select HIDE_APP_MENU_ON_START from QRP_GUI_UZYTKOWNIK where UZYTKOWNIK = 5").isNull())
        << "shown, not written";
    // One string for six columns, so a mismatch shows them all at once; 5 is the border set in the
    // editor and 0 the alignment picked.
    EXPECT_EQ(scalar("select POPUP_BORDER_SIZE || ',' || POPUP_VERTICAL_SPACE || ',' || POPUP_TOP_SPACE_HEIGHT || ',' "
                     "|| POPUP_BOTTOM_SPACE_HEIGHT || ',' || POPUP_HORIZONTAL_SPACE || ',' || POPUP_BUTTON_TEXT_ALIGN "
                     "from QRP_POPUP_GUI where UZYTKOWNIK = 5")
                  .toString(),
              "5,5,5,5,7,0"); // "Góra": the code whose layout puts the caption above the picture
    EXPECT_EQ(scalar("select count(*) from APP_IMAGE").toInt(), 1);
    EXPECT_EQ(scalar("select APP_IMAGE from APP_IMAGE where ITEM_CAPTION = 'APP_MAIN_IMAGE'").toByteArray(),
              mainPicture);
    // the GUI was rebuilt from the stored row
    MainSectionPager()->setActivePageIndex(1);
    EXPECT_EQ(ActiveSectionListBox(MainSectionPager())->appearance().ItemHeight, previewHeight);
}

TEST(LookEditor, EachResetButtonRestoresTheDefaultsOfItsOwnMenu)
{
    Ribbon r;
    onDialog<TQrGUISettingsForm>([](TQrGUISettingsForm* e) {
        e->show();
        // the button spin edits keep to their ranges and steps
        for (const char* name : {"edtITEM_APP_MENU_BUTTON_HEIGTH", "cbITEM_EXP_MENU_BUTTON_HEIGTH"}) {
            EXPECT_EQ(spin(e, name)->minimum(), 30) << name;
            EXPECT_EQ(spin(e, name)->maximum(), 255) << name;
            EXPECT_EQ(spin(e, name)->singleStep(), 5) << name;
        }
        EXPECT_EQ(spin(e, "edtITEM_APP_MENU_BUTTON_WIDTH")->minimum(), 35);
        EXPECT_EQ(spin(e, "cbITEM_EXP_MENU_BUTTON_WIDTH")->maximum(), 305);

        // Changes to both menus, so each reset can be shown to touch only its own.
        spin(e, "edtITEM_APP_MENU_BUTTON_WIDTH")->setValue(150);
        spin(e, "cbITEM_EXP_MENU_BUTTON_WIDTH")->setValue(200);
        choose(e, "cbEXP_MENU_POSITION", 2);

        e->ShowPage(TQrGUISettingsForm::pgExpMenuFooterSettings);
        // This reset restores the choice menu: width 95 and position 0, while the main menu keeps
        // its width of 150.
        e->findChild<QPushButton*>("btnAppMenuDefaultSettings5")->click();
        EXPECT_EQ(e->local().asInteger("ITEM_EXP_MENU_BUTTON_WIDTH"), 95);
        EXPECT_EQ(e->local().asInteger("EXP_MENU_POSITION"), 0);
        EXPECT_EQ(spin(e, "cbITEM_EXP_MENU_BUTTON_WIDTH")->value(), 95);
        EXPECT_EQ(e->local().asInteger("ITEM_APP_MENU_BUTTON_WIDTH"), 150); // the main menu keeps its change

        // Changed again, so the main menu's reset below can be shown to leave it at 200.
        spin(e, "cbITEM_EXP_MENU_BUTTON_WIDTH")->setValue(200);
        e->ShowPage(TQrGUISettingsForm::pgAppMenuTextSettings);
        auto* fonts = e->findChild<QComboBox*>("cbAppMenuFontType");
        // Picks whichever of the first two entries is not current, so the font name surely moves
        // away from Arial.
        choose(e, "cbAppMenuFontType", fonts->currentIndex() == 0 ? 1 : 0);
        EXPECT_NE(e->local().asString("ITEM_APP_MENU_FONT_NAME"), "Arial");
        // The main menu's reset brings back width 80 and Arial; the font list's own handler must
        // not write its entry back over the restored name.
        e->findChild<QPushButton*>("btnAppMenuDefaultSettings3")->click();
        EXPECT_EQ(e->local().asInteger("ITEM_APP_MENU_BUTTON_WIDTH"), 80);
        EXPECT_EQ(spin(e, "edtITEM_APP_MENU_BUTTON_WIDTH")->value(), 80);
        EXPECT_EQ(e->local().asString("ITEM_APP_MENU_FONT_NAME"), "Arial"); // not overwritten by the font list
        EXPECT_EQ(e->local().asInteger("ITEM_EXP_MENU_BUTTON_WIDTH"), 200);
        e->acCancelExecute();
        return platform::Answer{0, {}, {}};
    });
    r.run("acUserGUIConfig");
}

TEST(SectionDialogs, ANewSectionTabFollowsTheActiveOneAndAnExistingOneIsNotAddedTwice)
{
    Ribbon r;
    TSmoothTabPager* pager = MainSectionPager();
    // With page 2 active, the new tab must go in at index 3 and page 2 must keep its caption.
    pager->setActivePageIndex(2);
    const QString before = pager->page(2)->caption();
    const int pages = pager->pageCount();
    QStringList listed;
    onDialog<TQrAddGUISectionForm>([&](TQrAddGUISectionForm* d) {
        // Read before the filter changes: the list the dialog opens with.
        for (int i = 0; i < d->lboxGUISection->count(); ++i)
            listed << d->lboxGUISection->item(i)->text();
        d->SetFilter(sfAllSection);
        EXPECT_EQ(d->lboxGUISection->count(), 9);
        // The chosen caption keeps its surrounding blanks, as the tab captions do.
        return platform::Answer{1, " POMOC ", {}};
    });
    r.run("acAddSectionToTabPager");
    EXPECT_EQ(listed, QStringList({" POMOC "})); // the only section without a tab
    ASSERT_EQ(pager->pageCount(), pages + 1);
    EXPECT_EQ(pager->page(2)->caption(), before);
    EXPECT_EQ(pager->page(3)->caption(), " POMOC ");
    EXPECT_EQ(pager->activePageIndex(), 3);
    ASSERT_NE(ActiveSectionListBox(pager), nullptr);
    EXPECT_EQ(ActiveSectionListBox(pager)->count(), 0);

    // RAPORT already has a tab, so choosing it adds no page.
    onDialog<TQrAddGUISectionForm>([](TQrAddGUISectionForm*) { return platform::Answer{1, " RAPORT ", {}}; });
    r.run("acAddSectionToTabPager");
    EXPECT_EQ(pager->pageCount(), pages + 1);
}

TEST(SectionDialogs, TheSectionDialogOpensWholeOnTheScreenAtItsRightEdge)
{
    Ribbon r;
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    // The cursor five pixels from the screen's right edge; a dialog opened beside it has to be
    // moved left to stay whole on the screen.
    QCursor::setPos(available.right() - 5, available.top() + 100);
    QRect placed;
    onDialog<TQrAddGUISectionForm>([&](TQrAddGUISectionForm* d) {
        placed = d->frameGeometry();
        return platform::Answer{};
    });
    r.run("acAddSectionToTabPager");
    EXPECT_TRUE(available.contains(placed))
        << placed.x() << "," << placed.y() << " " << placed.width() << "x" << placed.height();
}

TEST(SectionDialogs, AButtonIsCopiedBeforeTheSelectedOneAndADuplicateIsRefused)
{
    Ribbon r;
    TSmoothTabPager* pager = MainSectionPager();
    pager->setActivePageIndex(1); // RAPORT: 50,51,59,58,52,53,54,901,959
    TImageListBox* ribbon = ActiveSectionListBox(pager);
    // Tag 50 is removed from RAPORT first, so adding it back can be checked; selecting index 2
    // then points at 58 in 51,59,58,...
    ribbon->setSelectedIndex(0);
    ASSERT_TRUE(DeleteSelectedSectionButton(pager));
    ribbon->setSelectedIndex(2);
    QList<int> offered;
    onDialog<TQrUserGUIAddButtonForm>([&](TQrUserGUIAddButtonForm* d) {
        TImageListBox* box = d->Box();
        for (const ImageListItem& it : box->items())
            offered << it.Tag;
        box->setSelectedIndex(int(offered.indexOf(50)));
        // The first run inserts 50 before the selected 58; the second must be refused because the
        // section now holds 50.
        d->Actions().run("acAddButtonToSection", nullptr);
        d->Actions().run("acAddButtonToSection", nullptr); // the section has it now
        box->setSelectedIndex(int(offered.indexOf(51)));
        d->Actions().run("acAddButtonToSection", nullptr); // it had that one all along
        return platform::Answer{0, {}, {}};
    });
    r.run("acAddButtonToAppMenu");
    EXPECT_EQ(offered, QList<int>({50, 51, 59, 58, 52, 53, 54, 901, 959}));
    // Insertion before the selection gives 51,59,50,58,... and the refused copies leave no second
    // 50 or 51.
    EXPECT_EQ(GuiDb::Ribbon(pager).value(1), " RAPORT :51,59,50,58,52,53,54,901,959");

    // ScriptedDialogs records every question; an empty record shows section 9 opened no dialog.
    platform::ScriptedDialogs none; // a section no registry row names opens nothing
    ShowUserGUIAddButtonDialog(9);
    EXPECT_TRUE(none.asked().empty());
}
