#include "GUI/Commands.h"
#include "GUI/ExpMenu.h"
#include "GUI/GUIActions.h"
#include "GUI/GUIHooks.h"
#include "GUI/GUIHost.h"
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
#include <QMdiArea>
#include <QSqlDatabase>
#include <QTabBar>
#include <QTest>
#include <gtest/gtest.h>

using namespace gui;
using testsupport::GuiDb;

namespace {
struct CleanHooks {
    ~CleanHooks()
    {
        shell::Hooks() = shell::MainHooks{};
        shell::ResetStartValues();
    }
};
// The main window of the demo user, silently logged in, with the GUI hooks; not shown yet.
struct DemoMain {
    GuiDb g;
    CleanHooks clean;
    std::unique_ptr<shell::TfrmMain> main;
    DemoMain()
    {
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
    EXPECT_EQ(tabs.join("|"), "| RAPORT | WSTAWIANIE | PRZYCISK | EDYCJA | UKŁAD STRONY | WIDOK | USTAWIENIA "
                              "| KONTENER DANYCH ");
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
    AppActionList().add("acNewReport", [&](QObject* s) { sender = s; });
    QTest::mouseClick(box, Qt::LeftButton, {}, box->itemRect(0).center());
    AppActionList().clear();
    EXPECT_EQ(sender, box);
    // the close saves the layout: the rows now carry their page index
    EXPECT_TRUE(main.close());
    EXPECT_EQ(GuiDb::Scalar("select count(*) from QRP_GUI_MENU where UZYTKOWNIK = 5 and SECTION_ID = 1").toInt(), 9);
}

TEST(MainWindowGUI, ARebuildOfTheRibbonKeepsTheSectionTheUserIsOn)
{
    DemoMain demo;
    shell::TfrmMain& main = *demo.main;
    main.show();
    ASSERT_TRUE(main.FormActivate());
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
    for (int page = 0; page < pager->pageCount() && orientation < 0; ++page) {
        pager->setActivePageIndex(page);
        box = ActiveSectionListBox(pager);
        for (int i = 0; box && i < box->count(); ++i)
            if (box->item(i).Tag == 102) // "Strona orientacja", not the first of its section
                orientation = i;
    }
    ASSERT_GT(orientation, 0);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
    TImageListBox* menu = FormBox("ExpMenuPageOrientation");
    ASSERT_NE(menu, nullptr);
    AppActionList().add("acPageOrientation", [menu](QObject* sender) { ShowExpMenu(sender, menu); });
    QTest::mouseClick(box, Qt::LeftButton, {}, box->itemRect(orientation).center());
    AppActionList().clear();
    ASSERT_TRUE(menu->isVisible());
    const QRect button(box->mapTo(&main, box->itemRect(orientation).topLeft()), box->itemRect(orientation).size());
    EXPECT_EQ(menu->x(), button.left()) << "the menu opens under its button, not at the window's edge";
    EXPECT_GE(menu->y(), button.bottom());
}

TEST(MainWindowGUI, AFailedBuildDoesNotSaveAnEmptyLayoutAtClose)
{
    GuiDb g;
    CleanHooks clean;
    GuiDb::Exec("insert into QRP_GUI_MENU (UZYTKOWNIK, ITEM_SECTION_CAPTION, ITEM_TAG, ITEM_SECTION_ID, SECTION_ID) "
                "values (5, 'APPEDIT', 85, 0, 1)");
    shell::CurrentUserKey = 5;
    shell::TfrmMain main;
    InstallGUIHooks(&main);
    shell::Hooks().loadGUIItems();
    // the layout cannot be read, while the table can still be written
    GuiDb::Exec("alter table QRP_GUI_MENU alter ITEM_SECTION_ID to ITEM_SECTION_IDX");
    shell::Hooks().buildMainGUI();
    EXPECT_FALSE(Host().layoutLoaded);
    shell::Hooks().saveGUIMenu();
    GuiDb::Exec("alter table QRP_GUI_MENU alter ITEM_SECTION_IDX to ITEM_SECTION_ID");
    EXPECT_EQ(GuiDb::Scalar("select count(*) from QRP_GUI_MENU where UZYTKOWNIK = 5").toInt(), 1);
    // a build that read the layout saves it
    shell::Hooks().buildMainGUI();
    ASSERT_TRUE(Host().layoutLoaded);
    ASSERT_EQ(MainSectionPager()->pageCount(), 2);
    shell::Hooks().saveGUIMenu();
    EXPECT_EQ(GuiDb::Scalar("select count(*) from QRP_GUI_MENU where UZYTKOWNIK = 5 and ITEM_SECTION_CAPTION <> "
                            "'APPPRIVATE'")
                  .toInt(),
              1);
    shell::CurrentUserKey = -1;
}

TEST(MainWindowGUI, RightClicksOpenThePopupsOfTheRibbonAndOfTheWindow)
{
    GuiDb g;
    CleanHooks clean;
    shell::ParseCommandLine({"-sl", "DEMO", "demo"});
    shell::TfrmMain main({"-sl", "DEMO", "demo"});
    InstallGUIHooks(&main);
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
    EXPECT_EQ(ExtendedPopup(), nullptr);
    EXPECT_EQ(box->count(), 8);
    EXPECT_EQ(FindItemIndexByTag(51, box), -1);

    // Shift with an arrow moves the selected button
    box->setFocus();
    box->setSelectedIndex(0);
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
    EXPECT_EQ(ran, QStringList({"acPreview", "acQuery", "acView100"}));
    EXPECT_TRUE(main.close());
}

// Started without -u on a users database that has none of the program's tables: one message says
// so and what to do, the login still runs and the program goes on.
TEST(MainWindowGUI, AStartWithoutTheProgramsTablesGivesOneMessage)
{
    testsupport::TempDir tmp;
    testsupport::UsersDb db(tmp);
    db.addUser({5, "DEMO", "demo", {}, 1, 1, 1});
    db.open(0, {}, false);
    CleanHooks clean;
    shell::ParseCommandLine({"-sl", "DEMO", "demo"});
    shell::TfrmMain main(QStringList{"-sl", "DEMO", "demo"});
    InstallGUIHooks(&main);
    platform::ScriptedDialogs dialogs;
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
    shell::CurrentUserKey = -1;
    EXPECT_TRUE(main.close());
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
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(3).center());
    EXPECT_EQ(pager->activePageIndex(), 3);
    EXPECT_FALSE(menu->isVisible());
    // Collapsed, the ribbon comes out again when the section changes.
    TSmoothExpanderPanel* panel = Host().appGUIPanel;
    ASSERT_NE(panel, nullptr);
    panel->collapse();
    ASSERT_FALSE(pager->isVisible());
    pager->setActivePageIndex(2);
    EXPECT_TRUE(panel->expanded());
    EXPECT_TRUE(pager->isVisible());
}
