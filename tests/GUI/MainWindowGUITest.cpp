/*
 * Drives the real main window of the demo user through login and GUI build and checks the ribbon a
 * user sees: section tabs and their buttons, captions, clicks dispatched by name through
 * AppActionList, scrolling in a narrow window, choice menus, hover selection, footer navigators,
 * popups, hot keys, the background picture and the layout saved at close. DemoMain bundles the
 * test database, the hook cleanup and a window with the GUI hooks installed; each test shows and
 * activates it itself. Shared state lives in globals, namely the shell hooks, the current user
 * key, Host() and the action lists, so tests reset them with CleanHooks or clear() before they
 * end.
 */
#include "GUI/ButtonDispatch.h"
#include "GUI/Commands.h"
#include "GUI/ExpMenu.h"
#include "GUI/GUIActions.h"
#include "GUI/GUIHooks.h"
#include "GUI/GUIHost.h"
#include "GUI/LookRow.h"
#include "GUI/MainGUI.h"
#include "GUI/ExpMenu.h"
#include "GUI/PopupWindows.h"
#include "GUI/SectionButtons.h"
#include "GUI/widgets/ExpanderPanel.h"
#include "GUI/widgets/ImageListBox.h"
#include "GUI/widgets/SmoothTabPager.h"
#include "GuiDbFixture.h"
#include "platform/Dialogs.h"
#include "shell/Globals.h"
#include "shell/MainHooks.h"
#include "shell/QrSlave.h"
#include "shell/StartMode.h"
#include "shell/fmain.h"
#include <QApplication>
#include <QBuffer>
#include <QSqlQuery>
#include <QMdiArea>
#include <QSqlDatabase>
#include <QTabBar>
#include <QTest>
#include <gtest/gtest.h>

using namespace gui;
using testsupport::GuiDb;

namespace {
// Resets the main hooks and the start values when it goes out of scope, so hooks installed by one
// test do not reach the next.
struct CleanHooks {
    ~CleanHooks()
    {
        shell::Hooks() = shell::MainHooks{};
        shell::ResetStartValues();
    }
};
// The main window of the demo user, silently logged in, with the GUI hooks; not shown yet.
struct DemoMain {
    // Members are destroyed in reverse order: the window goes first, while its hooks and the
    // database still exist, then the hooks are reset, then the database.
    GuiDb g;
    CleanHooks clean;
    std::unique_ptr<shell::TfrmMain> main;
    DemoMain()
    {
        // The globals are parsed before the window is built from the same arguments.
        shell::ParseCommandLine({"-sl", "DEMO", "demo"});
        main = std::make_unique<shell::TfrmMain>(QStringList{"-sl", "DEMO", "demo"});
        InstallGUIHooks(main.get());
    }
};
} // namespace

TEST(MainWindowGUI, ADemoUserSeesTheSectionTabsWithTheirButtons)
{
    DemoMain demo;
    shell::TfrmMain& main = *demo.main;
    main.show();
    ASSERT_TRUE(main.FormActivate());
    TSmoothTabPager* pager = MainSectionPager();
    ASSERT_NE(pager, nullptr);
    EXPECT_TRUE(pager->isVisible());
    QStringList tabs;
    for (int i = 0; i < pager->tabBar()->count(); ++i)
        tabs << pager->tabBar()->tabText(i);
    // The first tab has no caption; it exists but stays hidden, as the next checks show.
    EXPECT_EQ(tabs.join("|"), "| RAPORT | WSTAWIANIE | PRZYCISK | EDYCJA | UKŁAD STRONY | WIDOK | USTAWIENIA "
                              "| KONTENER DANYCH ");
    // Index 1 is the first named section, RAPORT.
    EXPECT_EQ(pager->activePageIndex(), 1);
    EXPECT_FALSE(pager->tabBar()->isTabVisible(0)) << "no blank tab before the sections";
    auto* box = pager->activePage()->findChild<TImageListBox*>("APPTAB__RAPORT_");
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->isVisible());
    ASSERT_EQ(box->count(), 9);
    // captions are fitted to the button: two centred lines under the picture
    const QString caption = box->item(0).Caption;
    EXPECT_TRUE(caption.startsWith("<p>")) << caption.toStdString();
    EXPECT_TRUE(caption.contains("Nowy&nbsp;") && caption.contains("</p>")) << caption.toStdString();
    EXPECT_TRUE(caption.contains("raport")) << caption.toStdString();
    EXPECT_EQ(box->item(0).Hint, "Tworzenie nowego raportu / projektu ");
    EXPECT_TRUE(box->footerVisible());
    // a click runs the item's command with the box as sender
    QObject* sender = nullptr;
    // Actions are looked up by name at the click; cleared right after, so the lambda holding a
    // local pointer is not kept.
    AppActionList().add("acNewReport", [&](QObject* s) { sender = s; });
    QTest::mouseClick(box, Qt::LeftButton, {}, box->itemRect(0).center());
    AppActionList().clear();
    EXPECT_EQ(sender, box);
    // the close saves the layout: the rows now carry their page index
    EXPECT_TRUE(main.close());
    // The nine rows of section 1 match the nine buttons of the first section, written at close.
    EXPECT_EQ(GuiDb::Scalar("select count(*) from QRP_GUI_MENU where UZYTKOWNIK = 5 and SECTION_ID = 1").toInt(), 9);
}

TEST(MainWindowGUI, ARebuildOfTheRibbonKeepsTheSectionTheUserIsOn)
{
    DemoMain demo;
    shell::TfrmMain& main = *demo.main;
    main.show();
    ASSERT_TRUE(main.FormActivate());
    // Any section other than the first, to show the rebuild does not jump back to page 1.
    MainSectionPager()->setActivePageIndex(4);
    const QString section = MainSectionPager()->activePage()->caption();
    // What saving the look settings does.
    BuildCurrentUserGUI();
    ASSERT_NE(MainSectionPager(), nullptr);
    EXPECT_EQ(MainSectionPager()->activePage()->caption(), section);
    EXPECT_TRUE(ActiveSectionListBox(MainSectionPager())->isVisible());
}

TEST(MainWindowGUI, EveryButtonOfASectionCanBeReachedInANarrowWindow)
{
    DemoMain demo;
    shell::TfrmMain& main = *demo.main;
    // 900 pixels is narrower than the WSTAWIANIE section, so its grid button (tag 20) starts out
    // beyond the box's right edge.
    main.setWindowState(Qt::WindowNoState);
    main.resize(900, 700);
    main.show();
    ASSERT_TRUE(main.FormActivate());
    auto* box = MainSectionPager()->findChild<TImageListBox*>("APPTAB__WSTAWIANIE_");
    ASSERT_NE(box, nullptr);
    MainSectionPager()->setActivePageIndex(2);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
    ASSERT_TRUE(box->isVisible());
    int grid = -1;
    for (int i = 0; i < box->count(); ++i)
        if (box->item(i).Tag == 20) // "Siatka"
            grid = i;
    ASSERT_GE(grid, 0);
    ASSERT_GT(box->itemRect(grid).right(), box->width()) << "the section is wider than the window";
    auto* right = box->findChild<QWidget*>("ScrollRight");
    ASSERT_NE(right, nullptr);
    EXPECT_TRUE(right->isVisible());
    // The loop stops once the button is left of the scroll button, and after at most count clicks
    // even if nothing moves.
    for (int i = 0; i < box->count() && box->itemRect(grid).right() >= right->x(); ++i)
        QTest::mouseClick(right, Qt::LeftButton);
    EXPECT_LT(box->itemRect(grid).right(), right->x());
    QObject* sender = nullptr;
    AppActionList().add("acGrid", [&](QObject* s) { sender = s; });
    QTest::mouseClick(box, Qt::LeftButton, {}, box->itemRect(grid).center());
    AppActionList().clear();
    EXPECT_EQ(sender, box);
}

TEST(MainWindowGUI, AChoiceMenuOpensUnderTheButtonThatWasPressed)
{
    DemoMain demo;
    shell::TfrmMain& main = *demo.main;
    main.show();
    ASSERT_TRUE(main.FormActivate());
    TSmoothTabPager* pager = MainSectionPager();
    TImageListBox* box = nullptr;
    int orientation = -1;
    // Pages are searched in order and the loop ends at the first hit, leaving the page with tag
    // 102 active.
    for (int page = 0; page < pager->pageCount() && orientation < 0; ++page) {
        pager->setActivePageIndex(page);
        box = ActiveSectionListBox(pager);
        for (int i = 0; box && i < box->count(); ++i)
            if (box->item(i).Tag == 102) // "Strona orientacja", not the first of its section
                orientation = i;
    }
    // Greater than 0, so the button is not at the section's left end and the menu has room to its
    // left.
    ASSERT_GT(orientation, 0);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
    TImageListBox* menu = FormBox("ExpMenuPageOrientation");
    ASSERT_NE(menu, nullptr);
    // The user panel is shown first, so the test can see it hide while the menu is open and come
    // back when it closes.
    shell::Hooks().showUserPrivPanel();
    QWidget* userPanel = Host().userPanel;
    ASSERT_NE(userPanel, nullptr);
    ASSERT_TRUE(userPanel->isVisible());
    // The box that was clicked arrives as the sender, and ShowExpMenu places the menu from it.
    AppActionList().add("acPageOrientation", [menu](QObject* sender) { ShowExpMenu(sender, menu); });
    QTest::mouseClick(box, Qt::LeftButton, {}, box->itemRect(orientation).center());
    AppActionList().clear();
    ASSERT_TRUE(menu->isVisible());
    // The button's rectangle in the main window's coordinates, where the menu's geometry is
    // compared.
    const QRect button(box->mapTo(&main, box->itemRect(orientation).topLeft()), box->itemRect(orientation).size());
    // a menu narrower than the way to its button ends under the end of the button (80 pixels wide)
    ASSERT_LT(menu->width(), button.left());
    // The 80 is the section button's width, the same rule ClampedExpMenuLeft follows in the
    // look-row tests.
    EXPECT_EQ(menu->x() + menu->width(), button.left() + 80) << "the menu opens under its button";
    EXPECT_GE(menu->y(), button.bottom());
    EXPECT_FALSE(userPanel->isVisible()) << "the user panel does not cover the menu";
    CloseExpMenus();
    EXPECT_FALSE(menu->isVisible());
    EXPECT_TRUE(userPanel->isVisible());
}

TEST(MainWindowGUI, TheMouseOverARibbonButtonSelectsIt)
{
    DemoMain demo;
    shell::TfrmMain& main = *demo.main;
    main.show();
    ASSERT_TRUE(main.FormActivate());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
    TImageListBox* box = ActiveSectionListBox(MainSectionPager());
    ASSERT_NE(box, nullptr);
    ASSERT_GE(box->count(), 3);
    // The order 2, 0, 1 moves the selection both right and left.
    for (int i : {2, 0, 1}) {
        QTest::mouseMove(box, box->itemRect(i).center());
        EXPECT_EQ(box->selectedIndex(), i);
    }
}

namespace {
// The colour at a point of a widget as the user sees it.
QColor shown(QWidget* w, const QPoint& at)
{
    // grab() renders the widget with its children, so the colour includes the navigator painted
    // over the bar.
    return w->grab().toImage().pixelColor(at);
}
} // namespace

TEST(MainWindowGUI, TheRibbonFooterNavigatesButtonsAndSectionsAsTheLookSettingsSay)
{
    DemoMain demo;
    shell::TfrmMain& main = *demo.main;
    main.show();
    ASSERT_TRUE(main.FormActivate());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
    TSmoothTabPager* pager = MainSectionPager();
    TImageListBox* box = ActiveSectionListBox(pager);
    ASSERT_NE(box, nullptr);
    TBoxNavigator* navigator = box->footerNavigator();
    // the default footer: round buttons of 20 pixels at the right of the bar
    ASSERT_TRUE(navigator->isVisible());
    // isVisibleTo(box) checks the header's own state, independent of whether the box itself is on
    // screen.
    EXPECT_FALSE(box->headerNavigator()->isVisibleTo(box));
    EXPECT_EQ(navigator->shape(), NavigatorShape::Circle);
    const QRect next = navigator->buttonRect(NavigatorButton::NextItem);
    EXPECT_EQ(next.size(), QSize(20, 20));
    QWidget* bar = navigator->parentWidget();
    EXPECT_GT(navigator->geometry().right(), bar->width() - 10);
    EXPECT_NEAR(navigator->geometry().center().y(), bar->height() / 2, 1);
    EXPECT_EQ(TBoxNavigator::hint(NavigatorButton::NextItem), QString::fromUtf8("Następny przycisk"));
    // The bar's corner is taken as its background colour for the comparisons below.
    const QColor barColour = shown(bar, QPoint(2, 2));
    const auto corner = [&](NavigatorButton b) {
        return shown(bar, navigator->mapTo(bar, navigator->buttonRect(b).topLeft()));
    };
    const auto middle = [&](NavigatorButton b) {
        // Three pixels in and ten down inside a 20-pixel button lands on its fill rather than its
        // edge.
        return shown(bar, navigator->mapTo(bar, navigator->buttonRect(b).topLeft() + QPoint(3, 10)));
    };
    EXPECT_EQ(corner(NavigatorButton::NextItem), barColour) << "a round button leaves its corners to the bar";
    TSmoothExpanderPanel* panel = Host().appGUIPanel;
    EXPECT_EQ(panel->expanderSize(), 20) << "the ribbon's expander looks like the footer's navigator";
    EXPECT_EQ(panel->expanderShape(), NavigatorShape::Circle);
    // The same colour ColorFromNumber gives for 16773091 in the look-row tests.
    EXPECT_EQ(middle(NavigatorButton::NextItem), QColor(0xE3, 0xEF, 0xFF));

    // the buttons step through the section's buttons and the sections (the first shown one has none before it)
    ASSERT_EQ(pager->activePageIndex(), 1);
    EXPECT_FALSE(box->canNavigate(NavigatorButton::PreviousSection));
    box->setSelectedIndex(0);
    // With the first button selected, the previous-item button is drawn grey.
    EXPECT_EQ(middle(NavigatorButton::PreviousItem), QColor(0x80, 0x80, 0x80)) << "nothing before the first";
    QTest::mouseClick(navigator, Qt::LeftButton, {}, next.center());
    EXPECT_EQ(box->selectedIndex(), 1);
    QTest::mouseClick(navigator, Qt::LeftButton, {}, navigator->buttonRect(NavigatorButton::PreviousItem).center());
    EXPECT_EQ(box->selectedIndex(), 0);
    const int page = pager->activePageIndex();
    QTest::mouseClick(navigator, Qt::LeftButton, {}, navigator->buttonRect(NavigatorButton::NextSection).center());
    EXPECT_EQ(pager->activePageIndex(), page + 1);
    TImageListBox* nextBox = ActiveSectionListBox(pager);
    ASSERT_NE(nextBox, box);
    // The old navigator's rectangle is used because both boxes get the same look and so the same
    // button layout.
    QTest::mouseClick(nextBox->footerNavigator(), Qt::LeftButton, {},
                      navigator->buttonRect(NavigatorButton::PreviousSection).center());
    EXPECT_EQ(pager->activePageIndex(), page);

    // what the look-settings editor stores changes the navigator at the next build
    GuiDb::Exec("insert into QRP_GUI_UZYTKOWNIK (KLUCZ, UZYTKOWNIK, APP_MENU_FOOTER_NAVI_TYPE, "
                "APP_MENU_FOOTER_BOTTON_HEIGTH) values (1, 5, 0, 15)"); // the rest filled with the defaults
    BuildCurrentUserGUI();
    box = ActiveSectionListBox(MainSectionPager());
    navigator = box->footerNavigator();
    bar = navigator->parentWidget();
    // Lets the new widgets lay out and paint before the bar is grabbed.
    QApplication::processEvents();
    EXPECT_EQ(navigator->shape(), NavigatorShape::Rectangle);
    EXPECT_EQ(navigator->buttonRect(NavigatorButton::NextItem).size(), QSize(15, 15));
    EXPECT_LT(corner(NavigatorButton::NextItem).lightness(), 100)
        << "a square button has its dark border at the corner";
    // The ribbon's expander follows the footer's navigator size and shape after the rebuild.
    EXPECT_EQ(panel->expanderSize(), 15);
    EXPECT_EQ(panel->expanderShape(), NavigatorShape::Rectangle);
}

TEST(MainWindowGUI, AFailedBuildDoesNotSaveAnEmptyLayoutAtClose)
{
    GuiDb g;
    CleanHooks clean;
    // One stored layout row for user 5 that the failed build must not lose.
    GuiDb::Exec("insert into QRP_GUI_MENU (UZYTKOWNIK, ITEM_SECTION_CAPTION, ITEM_TAG, ITEM_SECTION_ID, SECTION_ID) "
                "values (5, 'APPEDIT', 85, 0, 1)");
    shell::CurrentUserKey = 5;
    shell::TfrmMain main;
    InstallGUIHooks(&main);
    shell::Hooks().loadGUIItems();
    // the layout cannot be read, while the table can still be written
    GuiDb::Exec("alter table QRP_GUI_MENU alter ITEM_SECTION_ID to ITEM_SECTION_IDX");
    shell::Hooks().buildMainGUI();
    // With layoutLoaded false, saveGUIMenu must keep the stored row, which the count below shows
    // after the column is renamed back.
    EXPECT_FALSE(Host().layoutLoaded);
    shell::Hooks().saveGUIMenu();
    GuiDb::Exec("alter table QRP_GUI_MENU alter ITEM_SECTION_IDX to ITEM_SECTION_ID");
    EXPECT_EQ(GuiDb::Scalar("select count(*) from QRP_GUI_MENU where UZYTKOWNIK = 5").toInt(), 1);
    // a build that read the layout saves it
    shell::Hooks().buildMainGUI();
    ASSERT_TRUE(Host().layoutLoaded);
    // Two pages: the hidden blank one and APPEDIT from the stored row.
    ASSERT_EQ(MainSectionPager()->pageCount(), 2);
    shell::Hooks().saveGUIMenu();
    // APPPRIVATE rows are left out of the count; the one APPEDIT button is saved once.
    EXPECT_EQ(GuiDb::Scalar("select count(*) from QRP_GUI_MENU where UZYTKOWNIK = 5 and ITEM_SECTION_CAPTION <> "
                            "'APPPRIVATE'")
                  .toInt(),
              1);
    // The global key was set by hand above, so it is reset by hand.
    shell::CurrentUserKey = -1;
}

TEST(MainWindowGUI, RightClicksOpenThePopupsOfTheRibbonAndOfTheWindow)
{
    GuiDb g;
    CleanHooks clean;
    shell::ParseCommandLine({"-sl", "DEMO", "demo"});
    shell::TfrmMain main({"-sl", "DEMO", "demo"});
    InstallGUIHooks(&main);
    // Registers the GUI actions the popup entries run; cleared before the window closes.
    RegisterGUIActions(GUIActionList());
    main.show();
    ASSERT_TRUE(main.FormActivate());
    ASSERT_TRUE(Host().popupCDS); // registered at the first activation
    auto* box = MainSectionPager()->activePage()->findChild<TImageListBox*>("APPTAB__RAPORT_");
    ASSERT_NE(box, nullptr);
    ASSERT_EQ(box->item(1).Tag, 51);

    // the ribbon's popup; "Przyciski" opens the buttons' popup, whose "Usuń przycisk z sekcji"
    // deletes the button that was right-clicked
    QTest::mousePress(box, Qt::RightButton, {}, box->itemRect(1).center());
    TPopupWindow* popup = MainPopup();
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->parentWidget(), &main);
    EXPECT_EQ(popup->GetParentControlName(), "APPTAB__RAPORT_");
    QTest::mouseClick(popup->list(), Qt::LeftButton, {}, popup->list()->itemRect(0).center());
    ASSERT_NE(ExtendedPopup(), nullptr);
    QTest::mouseClick(ExtendedPopup()->list(), Qt::LeftButton, {}, ExtendedPopup()->list()->itemRect(2).center());
    // Running the entry frees the extended popup.
    EXPECT_EQ(ExtendedPopup(), nullptr);
    EXPECT_EQ(box->count(), 8);
    EXPECT_EQ(FindItemIndexByTag(51, box), -1);

    // Shift with an arrow moves the selected button
    box->setFocus();
    box->setSelectedIndex(0);
    // Shift with Right moves the selected first button (tag 50) one place right.
    QTest::keyClick(box, Qt::Key_Right, Qt::ShiftModifier);
    EXPECT_EQ(box->item(1).Tag, 50);

    // the main window's own popup
    QTest::mousePress(main.MdiArea()->viewport(), Qt::RightButton, {}, QPoint(300, 300));
    ASSERT_NE(MainPopup(), nullptr);
    EXPECT_EQ(MainPopup()->GetParentControlName(), "FRMMAIN");
    FreeMainPopup();
    GUIActionList().clear();
    EXPECT_TRUE(main.close());
}

TEST(MainWindowGUI, HotKeysOfTheRegistryAndOfTheUserRunTheirCommands)
{
    DemoMain demo;
    shell::TfrmMain& main = *demo.main;
    main.show();
    ASSERT_TRUE(main.FormActivate());
    QStringList ran;
    // Each handler records its name and whether a sender came with it.
    for (const char* name : {"acPreview", "acQuery", "acView100", "acDataSet"})
        AppActionList().add(name,
                            [&ran, name](QObject* sender) { ran << QString(name) + (sender ? " (sender)" : ""); });
    // a key the user gave the zoom button, in the store before the build that merges it
    GuiDb::Exec("insert into QRP_GUI_HOT_KEY (UZYTKOWNIK, ITEM_TAG, ITEM_HOT_KEY) values (5, 90, 'F12 ')");
    shell::Hooks().buildMainGUI();
    QTest::keyClick(&main, Qt::Key_F11);
    QTest::keyClick(&main, Qt::Key_Q, Qt::ControlModifier);
    QTest::keyClick(&main, Qt::Key_F12);
    QTest::keyClick(&main, Qt::Key_F10); // no button carries it
    QTest::keyClick(&main, Qt::Key_D, Qt::AltModifier | Qt::ShiftModifier);
    AppActionList().clear();
    // Only three names run, none with a sender suffix: commands started by keys get no sender, and
    // neither F10 nor Alt+Shift+D runs anything.
    EXPECT_EQ(ran, QStringList({"acPreview", "acQuery", "acView100"}));
    EXPECT_TRUE(main.close());
}

// Started without -u on a users database that has none of the program's tables: one message says
// so and what to do, the login still runs and the program goes on.
TEST(MainWindowGUI, AStartWithoutTheProgramsTablesGivesOneMessage)
{
    // A users database with only user 5 and none of the program's tables.
    testsupport::TempDir tmp;
    testsupport::UsersDb db(tmp);
    db.addUser({5, "DEMO", "demo", {}, 1, 1, 1});
    db.open(0, {}, false);
    CleanHooks clean;
    shell::ParseCommandLine({"-sl", "DEMO", "demo"});
    shell::TfrmMain main(QStringList{"-sl", "DEMO", "demo"});
    InstallGUIHooks(&main);
    platform::ScriptedDialogs dialogs;
    // Five answers are queued though one question is expected, so extra questions would be
    // answered and then counted rather than left waiting.
    for (int i = 0; i < 5; ++i)
        dialogs.answerResult(1);
    main.show();
    EXPECT_TRUE(main.FormActivate());
    ASSERT_EQ(dialogs.asked().size(), 1u);
    const QString text = dialogs.asked()[0].text;
    EXPECT_EQ(dialogs.asked()[0].kind, "message");
    EXPECT_TRUE(text.startsWith("W bazie użytkowników brakuje tabel programu. Uruchom program raz z parametrem -u, "
                                "aby je utworzyć."))
        << text.toStdString();
    EXPECT_TRUE(text.contains("Brakujące tabele: QRP_GUI_MENU, QRP_GUI_IMAGE, ")) << text.toStdString();
    EXPECT_EQ(shell::CurrentUserKey, 5);
    EXPECT_TRUE(main.isVisible());
    // The global key is reset by hand before the close.
    shell::CurrentUserKey = -1;
    EXPECT_TRUE(main.close());
    // Closing asks nothing more.
    EXPECT_EQ(dialogs.asked().size(), 1u);
}

TEST(MainWindowGUI, ChangingTheSectionClosesTheChoiceMenusAndBringsOutACollapsedRibbon)
{
    DemoMain demo;
    shell::TfrmMain& main = *demo.main;
    main.show();
    ASSERT_TRUE(main.FormActivate());
    TSmoothTabPager* pager = MainSectionPager();
    ASSERT_NE(pager, nullptr);
    // The ribbon's colour behind its tabs.
    EXPECT_EQ(pager->palette().color(QPalette::Window), QColor(0xE9, 0xF1, 0xFA));
    TImageListBox* menu = FormBox("ExpMenuPageSize");
    ASSERT_NE(menu, nullptr);
    ShowExpMenu(nullptr, menu);
    ASSERT_TRUE(menu->isVisible());
    // A click on another section's tab.
    QTabBar* tabs = pager->tabBar();
    // A real click on the tab bar switches to section 3 and closes the open choice menu.
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(3).center());
    EXPECT_EQ(pager->activePageIndex(), 3);
    EXPECT_FALSE(menu->isVisible());
    // Collapsed, the ribbon comes out again when the section changes.
    TSmoothExpanderPanel* panel = Host().appGUIPanel;
    ASSERT_NE(panel, nullptr);
    // Collapsing hides the pager; switching the section must expand the panel again.
    panel->collapse();
    ASSERT_FALSE(pager->isVisible());
    pager->setActivePageIndex(2);
    EXPECT_TRUE(panel->expanded());
    EXPECT_TRUE(pager->isVisible());
}

TEST(MainWindowGUI, TheProgramsPictureFillsTheScreenSizeFromTheTopLeftNotTiled)
{
    GuiDb g;
    CleanHooks clean;
    // left half red, right half blue: tiled, blue would stand three pixels from the left
    QImage picture(4, 4, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 2; ++x)
            picture.setPixelColor(x, y, Qt::red);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    QSqlQuery q(shell::UsersDatabase());
    q.prepare("insert into APP_IMAGE (KLUCZ, ITEM_CAPTION, APP_IMAGE) values (1, 'TOLVIDAR.BI', ?)");
    q.addBindValue(png);
    ASSERT_TRUE(q.exec());

    // No login: the window is built without arguments and shown without FormActivate.
    shell::TfrmMain main;
    InstallGUIHooks(&main);
    // as the window first shows, before the login that its activation asks for
    main.show();
    QWidget* viewport = main.MdiArea()->viewport();
    TImageListBox* background = Host().background;
    ASSERT_NE(background, nullptr);
    EXPECT_TRUE(background->isVisible());
    EXPECT_EQ(background->geometry(), viewport->rect());
    // The MDI area keeps a solid brush; the picture is drawn by the background box only.
    EXPECT_EQ(main.MdiArea()->background().style(), Qt::SolidPattern) << "no picture tiled on the area itself";
    const QImage shot = viewport->grab().toImage();
    // Points at one eighth and seven eighths of the screen's width fall in the red and blue halves
    // once the picture is stretched to the screen's width.
    const int eighth = QGuiApplication::primaryScreen()->size().width() / 8;
    EXPECT_EQ(shot.pixelColor(0, 0), QColor(Qt::red));
    EXPECT_EQ(shot.pixelColor(3, 3), QColor(Qt::red));
    // The viewport must be wider than seven eighths of the screen for the blue point to exist.
    ASSERT_LT(7 * eighth, shot.width());
    EXPECT_EQ(shot.pixelColor(eighth, 3), QColor(Qt::red));
    EXPECT_EQ(shot.pixelColor(7 * eighth, 3), QColor(Qt::blue)) << "stretched over the screen's width";
    // the box follows the area's size
    main.setWindowState(Qt::WindowNoState);
    main.resize(500, 400);
    // After the resize the background box still covers exactly the viewport.
    EXPECT_EQ(background->geometry(), viewport->rect());
}
