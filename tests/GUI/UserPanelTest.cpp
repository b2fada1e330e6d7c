#include "GUI/Commands.h"
#include "GUI/DockSites.h"
#include "GUI/GUIActions.h"
#include "GUI/GUIHooks.h"
#include "GUI/GUIHost.h"
#include "GUI/GUIItems.h"
#include "GUI/MainGUI.h"
#include "GUI/SectionButtons.h"
#include "GUI/Sections.h"
#include "GUI/UserPanel.h"
#include "GUI/widgets/ImageListBox.h"
#include "GUI/widgets/SmoothTabPager.h"
#include "platform/MemTable.h"
#include "GuiDbFixture.h"
#include "shell/Globals.h"
#include "shell/MainHooks.h"
#include "shell/QrSlave.h"
#include "shell/StartMode.h"
#include "shell/fmain.h"
#include <QDockWidget>
#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <gtest/gtest.h>

using namespace gui;
using testsupport::GuiDb;

namespace {

// The demo user's ribbon and user panel on a main window (silently logged in when shown), with the
// customisation actions.
struct Panel {
    GuiDb g;
    std::unique_ptr<shell::TfrmMain> main;
    Panel()
    {
        shell::CurrentUserKey = 5;
        shell::ParseCommandLine({"-sl", "DEMO", "demo"});
        main = std::make_unique<shell::TfrmMain>(QStringList{"-sl", "DEMO", "demo"});
        InstallGUIHooks(main.get());
        RegisterGUIActions(GUIActionList());
        shell::Hooks().loadGUIItems();
    }
    ~Panel()
    {
        GUIActionList().clear();
        AppActionList().clear();
        shell::Hooks() = shell::MainHooks{};
        main.reset();
        shell::CurrentUserKey = -1;
        shell::ResetStartValues();
    }
    void build() { shell::Hooks().buildMainGUI(); }
    static void run(const char* name) { ASSERT_TRUE(GUIActionList().run(name, nullptr)) << name; }
    static QList<int> tags()
    {
        QList<int> out;
        if (TQrUserPrivGUIForm* panel = QrUserPrivGUIForm(); panel && panel->Box())
            for (const ImageListItem& it : panel->Box()->items())
                out << it.Tag;
        return out;
    }
    static void lookRow(const QString& columns, const QString& values)
    {
        GuiDb::Exec(QString("update or insert into QRP_GUI_UZYTKOWNIK (UZYTKOWNIK, %1) values (5, %2) matching "
                            "(UZYTKOWNIK)")
                        .arg(columns, values));
    }
    static void panelRow(int tag, int place)
    {
        GuiDb::Exec(QString("insert into QRP_GUI_MENU (UZYTKOWNIK, ITEM_SECTION_CAPTION, ITEM_TAG, ITEM_SECTION_ID, "
                            "SECTION_ID) values (5, 'APPPRIVATE', %1, %2, 0)")
                        .arg(tag)
                        .arg(place));
    }
    static int count(const QString& where) { return GuiDb::Scalar("select count(*) from " + where).toInt(); }
};

} // namespace

TEST(UserPanel, StateIsReadWithItsDefaultsAndWrittenAsTheUserLeftIt)
{
    Panel p;
    UserPanelState s = ReadUserPanelState(5);
    EXPECT_EQ(QList<int>({s.top, s.left, s.height, s.width}), QList<int>({350, 150, 100, 200}));
    EXPECT_EQ(s.state, Qt::WindowNoState);
    EXPECT_FALSE(UserPanelVisibleOnStart(5));

    // too close to the screen's edge: the default place
    Panel::lookRow("PRIV_MENU_LEFT, PRIV_MENU_TOP, PRIV_MENU_HEIGTH, PRIV_MENU_WIDTH, PRIV_MENU_WINDOWS_STATE",
                   "15, 5, 240, 180, 1");
    s = ReadUserPanelState(5);
    EXPECT_EQ(QList<int>({s.top, s.left, s.height, s.width}), QList<int>({350, 150, 240, 180}));
    EXPECT_EQ(s.state, Qt::WindowMinimized);
    // off every screen: brought back onto the primary screen
    Panel::lookRow("PRIV_MENU_LEFT, PRIV_MENU_TOP", "9000, 7000");
    s = ReadUserPanelState(5);
    const QRect room = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_TRUE(room.contains(QRect(s.left, s.top, s.width, s.height))) << s.left << "," << s.top;

    // written: place, size, state, shown at start as the user left it, the inspector not in it
    Panel::lookRow("PRIV_MENU_LEFT, PRIV_MENU_TOP, PRIV_MENU_WINDOWS_STATE", "300, 200, 0");
    p.build();
    ShowUserPrivPanel(kPrivateSection);
    TQrUserPrivGUIForm* panel = QrUserPrivGUIForm();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->geometry().topLeft(), QPoint(300, 200));
    panel->setGeometry(QRect(QPoint(320, 210), panel->size()));
    SaveUserPanelState(5);
    const QString row = "QRP_GUI_UZYTKOWNIK where UZYTKOWNIK = 5 and PRIV_MENU_LEFT = 320 and PRIV_MENU_TOP = 210 "
                        "and PRIV_MENU_WINDOWS_STATE = 0 and PRIV_MENU_DOCK_ON_START = 0 and "
                        "PRIV_MENU_VISIBLE_ON_START = %1 and PRIV_MENU_WIDTH = %2 and PRIV_MENU_HEIGTH = %3";
    EXPECT_EQ(Panel::count(row.arg(1).arg(panel->width()).arg(panel->height())), 1);
    panel->close(); // the user closes it: it starts closed
    SaveUserPanelState(5);
    EXPECT_EQ(Panel::count(row.arg(0).arg(panel->width()).arg(panel->height())), 1);
    EXPECT_FALSE(UserPanelVisibleOnStart(5));
    // and stays closed when a command brings the hidden panel back
    ShowUserPanel(true);
    EXPECT_TRUE(panel->isHidden());

    // a user without a look row gets none made by the save: nothing is stored for him
    GuiDb::Exec("delete from QRP_GUI_UZYTKOWNIK");
    ShowUserPrivPanel(kPrivateSection);
    SaveUserPanelState(5);
    EXPECT_EQ(Panel::count("QRP_GUI_UZYTKOWNIK"), 0);
    EXPECT_FALSE(UserPanelVisibleOnStart(5));
    EXPECT_EQ(ReadUserPanelState(5).left, 150);
}

TEST(UserPanel, TheEndProgramButtonComesLastOnceAndCopiedButtonsAreSavedWithTheRibbon)
{
    Panel p;
    Panel::panelRow(900, 0); // moved to the front before the last save
    Panel::panelRow(57, 1);
    Panel::panelRow(70, 2);
    Panel::lookRow("PRIV_MENU_VISIBLE_ON_START", "1");
    p.build(); // the layout rows hold no ribbon section: the ribbon stays empty
    ASSERT_NE(QrUserPrivGUIForm(), nullptr);
    EXPECT_TRUE(QrUserPrivGUIForm()->isVisible());
    EXPECT_EQ(Panel::tags(), QList<int>({57, 70, kEndProgramTag}));

    // with the default ribbon: a selected button is copied before the end-program button, once
    GuiDb::Exec("delete from QRP_GUI_MENU");
    p.build();
    TImageListBox* ribbon = ActiveSectionListBox(MainSectionPager());
    ASSERT_NE(ribbon, nullptr);
    EXPECT_EQ(Panel::tags(), QList<int>({kEndProgramTag}));
    const int ribbonRows = Panel::count("QRP_GUI_MENU where UZYTKOWNIK = 5");
    ribbon->setSelectedIndex(FindItemIndexByTag(51, ribbon));
    Panel::run("acAddButtonToUserPanel");
    Panel::run("acAddButtonToUserPanel");
    EXPECT_EQ(Panel::tags(), QList<int>({51, kEndProgramTag}));
    // at the panel's selected place
    TImageListBox* box = QrUserPrivGUIForm()->Box();
    box->setSelectedIndex(0);
    ribbon->setSelectedIndex(FindItemIndexByTag(50, ribbon));
    Panel::run("acAddButtonToUserPanel");
    EXPECT_EQ(Panel::tags(), QList<int>({50, 51, kEndProgramTag}));
    // Shift with an arrow moves the panel's selected button
    box->setSelectedIndex(0);
    QTest::keyClick(box, Qt::Key_Right, Qt::ShiftModifier);
    EXPECT_EQ(Panel::tags(), QList<int>({51, 50, kEndProgramTag}));

    Panel::run("acSaveGUISettings");
    EXPECT_EQ(Panel::count("QRP_GUI_MENU where UZYTKOWNIK = 5 and ITEM_SECTION_CAPTION = 'APPPRIVATE'"), 3);
    EXPECT_EQ(Panel::count("QRP_GUI_MENU where UZYTKOWNIK = 5 and ITEM_SECTION_CAPTION <> 'APPPRIVATE'"), ribbonRows);
    p.build();
    EXPECT_EQ(Panel::tags(), QList<int>({51, 50, kEndProgramTag}));
    EXPECT_TRUE(QrUserPrivGUIForm()->isVisible());
}

TEST(UserPanel, KeysInThePanelRunTheirCommands)
{
    Panel p;
    p.build();
    ShowUserPrivPanel(kPrivateSection);
    TImageListBox* box = QrUserPrivGUIForm()->Box();
    ASSERT_NE(box, nullptr);
    QStringList ran;
    for (const char* name : {"acPreview", "acDelete", "acCopy", "acQuery", "acDataSet"})
        AppActionList().add(name, [&ran, name](QObject*) { ran << name; });
    {
        // A hot key the dialog offers on one of the edit letters.
        platform::MemTable& items = localActionTable();
        const platform::ControlsOff off(items);
        ASSERT_TRUE(items.locate({"ITEM_ACTION"}, {"acDataSet"}));
        items.edit();
        items.setValue("ITEM_HOT_KEY", "ALT+X ");
        items.post();
    }
    box->setFocus();
    QTest::keyClick(box, Qt::Key_F11);                        // the registry's key of the preview
    QTest::keyClick(box, Qt::Key_Delete, Qt::KeypadModifier); // the edit keys the panel takes itself
    QTest::keyClick(box, Qt::Key_C, Qt::ControlModifier);
    QTest::keyClick(box, Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
    QTest::keyClick(box, Qt::Key_Q, Qt::ControlModifier); // the registry's "CTRL+Q"
    QTest::keyClick(box, Qt::Key_X, Qt::AltModifier);
    EXPECT_EQ(ran, QStringList({"acPreview", "acDelete", "acCopy", "acQuery", "acDataSet"}));
}

TEST(UserPanel, ThePanelFitsItsButtonsAndTheScreen)
{
    Panel p;
    for (int i = 0; i < 4; ++i)
        Panel::panelRow(70 + i, i);
    Panel::lookRow("PRIV_MENU_VISIBLE_ON_START", "1");
    p.build();
    TQrUserPrivGUIForm* panel = QrUserPrivGUIForm();
    ASSERT_NE(panel, nullptr);
    TImageListBox* box = panel->Box();
    const ItemAppearance& a = box->appearance();
    const int step = a.ItemWidth + a.HorizontalSpacing;
    // five buttons in a panel two buttons wide: two columns, three rows
    panel->resize(2 * step + 20, 100);
    QTRY_COMPARE(panel->width(), 2 * step + 2 * a.HorizontalSpacing + 13);
    QTRY_COMPARE(panel->height(), 3 * a.ItemHeight + 4 * a.VerticalSpacing + box->footerHeight() + 40);
    EXPECT_EQ(box->columns(), 2);
    // one column of many buttons is cut to the screen
    for (int tag = 20; tag < 60; ++tag)
        box->addItem().Tag = tag;
    panel->resize(step, 100);
    const int screen = panel->screen()->geometry().height();
    QTRY_COMPARE(panel->height(), screen - (shell::TaskbarHeight() + 20));
    EXPECT_EQ(box->columns(), 1);
}

TEST(UserPanel, TheInspectorDocksInThePanelAndComesBackAfterARebuild)
{
    Panel p;
    p.main->show();
    ASSERT_TRUE(p.main->FormActivate());
    auto* inspector = new QDockWidget(p.main.get());
    inspector->setAllowedAreas(Qt::LeftDockWidgetArea | Qt::RightDockWidgetArea);
    inspector->setWidget(new QWidget);
    inspector->widget()->setMinimumWidth(120);
    p.main->addDockWidget(Qt::RightDockWidgetArea, inspector);
    SetInspectorDock(inspector);
    Panel::lookRow("PRIV_MENU_VISIBLE_ON_START, PRIV_MENU_DOCK_ON_START", "1, 1");
    p.build();
    TQrUserPrivGUIForm* panel = QrUserPrivGUIForm();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(DockSiteOf(inspector), panel);
    EXPECT_EQ(panel->dockWidgetArea(inspector), Qt::LeftDockWidgetArea);
    EXPECT_TRUE(IsRepMenagerDocked());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(panel));
    QTRY_COMPARE(InspectorDockedWidth(), inspector->width());
    const ItemAppearance& a = panel->Box()->appearance();
    // one button: the panel's least width beside the inspector
    QTRY_COMPARE(panel->width(), inspector->width() + a.ItemWidth + a.HorizontalSpacing + 30);
    SaveUserPanelState(5);
    EXPECT_TRUE(UserPanelDockOnStart(5));

    // a rebuild frees the panel but not the inspector, which the new panel takes back
    Panel::lookRow("PRIV_MENU_DOCK_ON_START", "0");
    p.build();
    EXPECT_EQ(DockSiteOf(inspector), QrUserPrivGUIForm());

    // dropped on the main window's right edge it docks there, dropped on the panel it docks in the panel
    inspector->setFloating(true);
    ASSERT_TRUE(DockAt(inspector, p.main->frameGeometry().topRight() + QPoint(-10, 300)));
    EXPECT_EQ(DockSiteOf(inspector), p.main.get());
    EXPECT_EQ(p.main->dockWidgetArea(inspector), Qt::RightDockWidgetArea);
    EXPECT_FALSE(IsRepMenagerDocked());
    inspector->setFloating(true);
    EXPECT_FALSE(DockAt(inspector, p.main->frameGeometry().center())); // not near an edge
    ASSERT_TRUE(DockAt(inspector, QrUserPrivGUIForm()->frameGeometry().center() + QPoint(5, 0)));
    EXPECT_EQ(QrUserPrivGUIForm()->dockWidgetArea(inspector), Qt::RightDockWidgetArea);
    delete inspector;
}
