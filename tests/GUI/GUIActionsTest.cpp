/*
 * Tests the ribbon customisation commands, run by name through Ribbon::run on the demo user's main
 * window. They cover moving and hiding sections in the pager; moving, dropping and restoring the
 * active section's buttons; saving the layout to QRP_GUI_MENU; the confirmed reset; and
 * ShowUserPanel. The checks read the ribbon back through GuiDb::Ribbon as "caption:tag,tag" lines,
 * one per page.
 */
#include "GUI/GUIActions.h"
#include "GUI/Commands.h"
#include "GUI/GUIHooks.h"
#include "GUI/GUIHost.h"
#include "GUI/SectionButtons.h"
#include "GUI/widgets/ImageListBox.h"
#include "GUI/widgets/SmoothTabPager.h"
#include "GuiDbFixture.h"
#include "platform/Dialogs.h"
#include "shell/Globals.h"
#include "shell/MainHooks.h"
#include "shell/ModalResult.h"
#include "shell/fmain.h"
#include <gtest/gtest.h>

using namespace gui;
using testsupport::GuiDb;

namespace {

struct Ribbon : testsupport::Ribbon {
    static QStringList captions()
    {
        QStringList out;
        // Cuts each "caption:tags" line at the first colon, keeping the caption, e.g. " RAPORT
        // :50,51" gives " RAPORT ".
        for (const QString& r : GuiDb::Ribbon(MainSectionPager()))
            out << r.section(':', 0, 0);
        return out;
    }
    // The list box of the pager's active page.
    static TImageListBox* box() { return ActiveSectionListBox(MainSectionPager()); }
};

} // namespace

TEST(GUIActions, SectionsMoveWithinThePagerAndHide)
{
    Ribbon r;
    TSmoothTabPager* pager = MainSectionPager();
    ASSERT_TRUE(pager);
    const QStringList start = Ribbon::captions();
    // The first section cannot move further left, and the last cannot move right; both leave the
    // order as it was.
    pager->setActivePageIndex(0);
    r.run("acMoveSectionToLeft");
    EXPECT_EQ(Ribbon::captions(), start);
    pager->setActivePageIndex(pager->pageCount() - 1);
    r.run("acMoveSectionToRight");
    EXPECT_EQ(Ribbon::captions(), start);

    pager->setActivePageIndex(1);
    r.run("acMoveSectionToRight");
    QStringList moved = start;
    moved.swapItemsAt(1, 2);
    EXPECT_EQ(Ribbon::captions(), moved);
    EXPECT_EQ(pager->activePage()->caption(), start[1]);
    r.run("acMoveSectionToLeft");
    EXPECT_EQ(Ribbon::captions(), start);

    pager->setActivePageIndex(1);
    // Hiding page 1 drops it from the captions and removes its tab component, APPTAB__RAPORT_.
    r.run("acDeleteSectionFromTabPager");
    QStringList hidden = start;
    hidden.removeAt(1);
    EXPECT_EQ(Ribbon::captions(), hidden);
    for (QObject* c : pager->components())
        EXPECT_NE(c->objectName(), "APPTAB__RAPORT_");
}

TEST(GUIActions, ButtonsOfTheActiveSectionAndTheLayoutSave)
{
    Ribbon r;
    TSmoothTabPager* pager = MainSectionPager();
    pager->setActivePageIndex(1); // RAPORT: 50,51,59,58,52,53,54,901,959
    Ribbon::box()->setSelectedIndex(0);
    // Selected button 50 moves one place right, swapping with 51.
    r.run("acBottonMoveToRight");
    r.run("acButtonImageRefresh");
    EXPECT_EQ(GuiDb::Ribbon(pager).value(1), " RAPORT :51,50,59,58,52,53,54,901,959");
    r.run("acBottonMoveToLeft");
    r.run("acDropButtonFromSection");
    EXPECT_EQ(GuiDb::Ribbon(pager).value(1), " RAPORT :51,59,58,52,53,54,901,959");
    r.run("acSaveGUISettings");
    // The saved layout keeps no row for the dropped tag 50.
    EXPECT_EQ(GuiDb::Scalar("select count(*) from QRP_GUI_MENU where UZYTKOWNIK = 5 and ITEM_TAG = 50").toInt(), 0);
    r.run("acDropButtonsFromSection");
    EXPECT_EQ(Ribbon::box()->count(), 0);
    // Restoring brings back the section's default buttons in default order, 50 first again.
    r.run("acRestoreButtonsToSection");
    EXPECT_EQ(GuiDb::Ribbon(pager).value(1), " RAPORT :50,51,59,58,52,53,54,901,959");
}

TEST(GUIActions, ResetAsksFirstAndRebuildsTheDefaultLayout)
{
    Ribbon r;
    MainSectionPager()->setActivePageIndex(1);
    r.run("acDropButtonsFromSection");
    r.run("acSaveGUISettings");
    const int rows = GuiDb::Scalar("select count(*) from QRP_GUI_MENU where UZYTKOWNIK = 5").toInt();
    // 74 default rows, minus the nine RAPORT buttons, plus one end-program row: 66.
    ASSERT_EQ(rows, 74 - 9 + 1); // with the user panel's end-program button
    {
        platform::ScriptedDialogs script;
        // Answering No to the one question leaves both the saved rows and the emptied box
        // untouched.
        script.answerResult(shell::mrNo);
        r.run("acResetGUISettings");
        ASSERT_EQ(script.asked().size(), 1u);
        EXPECT_EQ(script.asked()[0].details.value("kind").toString(), "P");
        EXPECT_EQ(script.asked()[0].details.value("buttons").toInt(), 6);
    }
    EXPECT_EQ(GuiDb::Scalar("select count(*) from QRP_GUI_MENU where UZYTKOWNIK = 5").toInt(), rows);
    EXPECT_EQ(Ribbon::box()->count(), 0);
    platform::ScriptedDialogs script;
    script.answerResult(shell::mrYes);
    r.run("acResetGUISettings");
    // Answering Yes rewrites all 74 rows and rebuilds RAPORT in default order.
    EXPECT_EQ(GuiDb::Scalar("select count(*) from QRP_GUI_MENU where UZYTKOWNIK = 5").toInt(), 74);
    EXPECT_EQ(GuiDb::Ribbon(MainSectionPager()).value(1), " RAPORT :50,51,59,58,52,53,54,901,959");
}

TEST(GUIActions, UserPanelIsShownAndHiddenOnlyWhenItExists)
{
    // With no panel set, the call must simply do nothing.
    ShowUserPanel(true); // no panel: nothing to show
    QWidget panel;
    Host().userPanel = &panel;
    ShowUserPanel(false);
    EXPECT_TRUE(panel.isHidden());
    ShowUserPanel(true);
    EXPECT_TRUE(panel.isVisible());
    ShowUserPanel(false);
    EXPECT_TRUE(panel.isHidden());
    // A minimised panel is also restored out of the minimised state when shown.
    panel.showMinimized();
    ShowUserPanel(true);
    EXPECT_FALSE(panel.windowState() & Qt::WindowMinimized);
    EXPECT_TRUE(panel.isVisible());
    // Clears the global pointer before the stack panel is destroyed.
    Host().userPanel = nullptr;
}
