/*
 * Tests the section layer of the GUI: the mapping between section codes, names and captions, and
 * how BuildGUISections, SaveGUIMenu and the per-section button operations keep the ribbon and the
 * QRP_GUI_MENU rows in step. Each test creates a fresh GuiDb fixture and builds the ribbon for
 * user 5 into the fixture's panel. It then reads the ribbon back through GuiDb::Ribbon, where each
 * string is a page caption, a colon and the comma-separated tags of that page's box. Build, save
 * and rebuild are chained to show that a saved layout reproduces the same ribbon.
 */
#include "GUI/GUIHost.h"
#include "GUI/SectionButtons.h"
#include "GUI/SectionLayout.h"
#include "GUI/Sections.h"
#include "GUI/widgets/ImageListBox.h"
#include "GUI/widgets/SmoothTabPager.h"
#include "GuiDbFixture.h"
#include <gtest/gtest.h>

using namespace gui;
using testsupport::GuiDb;

TEST(Sections, Vocabulary)
{
    // Codes without a section give an empty string rather than failing, as 0 does for names and 11
    // does for captions.
    EXPECT_EQ(SectionNameOfCode(5), "APPPAGE");
    EXPECT_EQ(SectionCaptionOfCode(10), " MENU UŻYTKOWNIKA ");
    EXPECT_EQ(SectionNameOfCode(0), "");
    EXPECT_EQ(SectionCaptionOfCode(11), "");
    // Page and box names are derived from the caption with spaces turned into underscores, so "
    // RAPORT " becomes "_RAPORT_", prefixed with "TAB_" for the page and "APPTAB_" for the box.
    EXPECT_EQ(SectionPageName(" UKŁAD STRONY "), "TAB__UKŁAD_STRONY_");
    EXPECT_EQ(SectionBoxName(" RAPORT "), "APPTAB__RAPORT_");
    // Either prefix maps back to the same code, and letter case is ignored, as "apptab__widok_"
    // giving 6 shows; a bare prefix or an unrelated name yields 0.
    const std::pair<const char*, int> names[] = {
        {"TAB__UKŁAD_STRONY_", 5},
        {"APPTAB__UKŁAD_STRONY_", 5},
        {"apptab__widok_", 6},
        {"TAB__MENU_UŻYTKOWNIKA_", 10},
        {"TAB_", 0},
        {"cokolwiek", 0},
    };
    for (const auto& [name, code] : names)
        EXPECT_EQ(SectionCodeOfName(QString::fromUtf8(name)), code) << name;
    // Case is ignored here too, but surrounding whitespace is not, so the trailing space makes
    // "APPEDIT " unknown.
    EXPECT_EQ(SectionCodeOfSectionName("appedit"), 4);
    EXPECT_EQ(SectionCodeOfSectionName("APPEDIT "), 0);
}

TEST(Sections, UserWithoutRowsGetsTheDefaultLayoutWritten)
{
    // The user has no QRP_GUI_MENU rows yet, so the build falls back to the default layout and
    // stores it.
    GuiDb g;
    BuildGUISections(g.panel.get(), 5, g.items);
    const QStringList ribbon = GuiDb::Ribbon(MainSectionPager());
    // Nine pages: the captionless first page plus the eight sections listed below.
    ASSERT_EQ(ribbon.size(), 9);
    EXPECT_EQ(ribbon[0], ":"); // the captionless first page, without a box
    EXPECT_EQ(ribbon[1], " RAPORT :50,51,59,58,52,53,54,901,959");
    EXPECT_TRUE(ribbon[2].startsWith(" WSTAWIANIE :57,0,1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,19,20"));
    QStringList captions;
    for (const QString& r : ribbon)
        captions << r.section(':', 0, 0);
    EXPECT_EQ(captions.join("|"), "| RAPORT | WSTAWIANIE | PRZYCISK | EDYCJA | UKŁAD STRONY | WIDOK | USTAWIENIA "
                                  "| KONTENER DANYCH ");
    EXPECT_EQ(MainSectionPager()->activePageIndex(), 0);
    EXPECT_TRUE(Host().layoutLoaded);
    // one row per button of sections 1..9, carrying the section's code so the default order survives
    EXPECT_EQ(GuiDb::Scalar("select count(*) from QRP_GUI_MENU where UZYTKOWNIK = 5").toInt(), 74);
    EXPECT_EQ(GuiDb::Scalar("select count(*) from QRP_GUI_MENU where SECTION_ID is null").toInt(), 0);
    // Tag 85 is stored under section 4, the same code SectionCodeOfSectionName gives for
    // "appedit".
    EXPECT_EQ(GuiDb::Scalar("select SECTION_ID from QRP_GUI_MENU where ITEM_TAG = 85").toInt(), 4);
    // a second build without a save in between keeps the default tab order
    BuildGUISections(g.panel.get(), 5, g.items);
    QStringList again;
    for (const QString& r : GuiDb::Ribbon(MainSectionPager()))
        again << r.section(':', 0, 0);
    EXPECT_EQ(again, captions);
    // ITEM_SECTION_CAPTION holds the section name, not the displayed caption.
    EXPECT_EQ(GuiDb::Scalar("select ITEM_SECTION_CAPTION from QRP_GUI_MENU where ITEM_TAG = 85").toString(), "APPEDIT");
}

TEST(Sections, BuildSaveBuildGivesTheSameRibbon)
{
    GuiDb g;
    BuildGUISections(g.panel.get(), 5, g.items);
    // the user drags a tab and rearranges some buttons
    TSmoothTabPager* pager = MainSectionPager();
    // Page 4 is EDYCJA in the default order; moving it to index 1 puts it right after the
    // captionless page, as checked below.
    pager->movePage(pager->page(4), 1);
    pager->setActivePageIndex(1);
    // Selecting the first button and moving it right changes the box order, so the reloaded ribbon
    // must start with 71,70.
    ActiveSectionListBox(pager)->setSelectedIndex(0);
    ASSERT_TRUE(MoveSectionButtonRight(pager));
    const QStringList before = GuiDb::Ribbon(pager);
    SaveGUIMenu({pager}, 5);
    EXPECT_EQ(GuiDb::Scalar("select count(*) from QRP_GUI_MENU where UZYTKOWNIK = 5").toInt(), 74);
    // The captionless page has no box, so no saved row carries section id 0.
    EXPECT_EQ(GuiDb::Scalar("select min(SECTION_ID) from QRP_GUI_MENU").toInt(), 1);
    BuildGUISections(g.panel.get(), 5, g.items);
    EXPECT_EQ(GuiDb::Ribbon(MainSectionPager()).join("|"), before.join("|"));
    EXPECT_EQ(before[1].section(':', 0, 0), " EDYCJA ");
    EXPECT_TRUE(before[1].startsWith(" EDYCJA :71,70,"));
    // A second save and build proves the stored layout stays stable, not just the first reload.
    SaveGUIMenu({MainSectionPager()}, 5);
    BuildGUISections(g.panel.get(), 5, g.items);
    EXPECT_EQ(GuiDb::Ribbon(MainSectionPager()).join("|"), before.join("|"));
}

TEST(Sections, SectionsWithoutVisibleButtonsGetNoPage)
{
    GuiDb g;
    // the items of APPVIEW are not visible and the user has no look row
    for (g.items.first(); !g.items.eof(); g.items.next()) {
        g.items.edit();
        g.items.setValue("ITEM_VISIBLE", g.items.asString("ITEM_SECTION") == "APPVIEW" ? 0 : 1);
        g.items.post();
    }
    BuildGUISections(g.panel.get(), 5, g.items);
    QStringList captions;
    for (const QString& r : GuiDb::Ribbon(MainSectionPager()))
        captions << r.section(':', 0, 0);
    EXPECT_FALSE(captions.contains(" WIDOK "));
    // Eight captions remain: the nine default pages minus WIDOK.
    EXPECT_EQ(captions.size(), 8);
    // saved rows whose tags are unknown to the item table give no page either; APPPRIVATE never does
    GuiDb::Exec("delete from QRP_GUI_MENU");
    GuiDb::Exec("insert into QRP_GUI_MENU (UZYTKOWNIK, ITEM_SECTION_CAPTION, ITEM_TAG, ITEM_SECTION_ID, SECTION_ID) "
                "values (5, 'APPHELP', 7777, 0, 1)");
    GuiDb::Exec("insert into QRP_GUI_MENU (UZYTKOWNIK, ITEM_SECTION_CAPTION, ITEM_TAG, ITEM_SECTION_ID, SECTION_ID) "
                "values (5, 'APPPRIVATE', 900, 0, 1)");
    GuiDb::Exec("insert into QRP_GUI_MENU (UZYTKOWNIK, ITEM_SECTION_CAPTION, ITEM_TAG, ITEM_SECTION_ID, SECTION_ID) "
                "values (5, 'APPEDIT', 85, 0, 2)");
    BuildGUISections(g.panel.get(), 5, g.items);
    // Only the APPEDIT row with a known tag yields a page, leaving the captionless page and EDYCJA
    // holding tag 85.
    EXPECT_EQ(GuiDb::Ribbon(MainSectionPager()).join("|"), ":| EDYCJA :85");
}

TEST(Sections, InvisibleButtonsFollowTheUsersLookRow)
{
    GuiDb g;
    // Hiding tag 85 makes its visibility depend on the user's look row.
    ASSERT_TRUE(g.items.locate({"ITEM_TAG"}, {85}));
    g.items.edit();
    g.items.setValue("ITEM_VISIBLE", 0);
    g.items.post();
    EXPECT_FALSE(IsButtonVisible(5, 85, g.items));    // no look row
    EXPECT_FALSE(IsButtonVisible(5, 12345, g.items)); // no item
    // A look row with BUTTON_STATE_IS_NOT_ACCESS set lets user 5 see hidden items, while user 6,
    // who has no such row, still cannot.
    GuiDb::Exec("insert into QRP_GUI_UZYTKOWNIK (UZYTKOWNIK, BUTTON_STATE_IS_NOT_ACCESS) values (5, 1)");
    EXPECT_TRUE(IsButtonVisible(5, 85, g.items));
    EXPECT_FALSE(IsButtonVisible(6, 85, g.items));
}

TEST(Sections, ButtonOperationsOnTheActiveSection)
{
    GuiDb g;
    BuildGUISections(g.panel.get(), 5, g.items);
    TSmoothTabPager* pager = MainSectionPager();
    ImageListItem copy;
    copy.Tag = 900;
    copy.Caption = "Koniec";
    // Page 0 is active and has no box, so append, move and clear all fail.
    EXPECT_FALSE(AppendButtonToSection(pager, copy)); // the first page has no box
    EXPECT_FALSE(MoveSectionButtonLeft(pager));
    EXPECT_FALSE(ClearActiveSection(pager));
    pager->setActivePageIndex(1); // RAPORT: 50,51,59,58,52,53,54,901,959
    TImageListBox* box = ActiveSectionListBox(pager);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->objectName(), "APPTAB__RAPORT_");
    EXPECT_FALSE(DeleteSelectedSectionButton(pager)); // nothing selected
    box->setSelectedIndex(0);
    EXPECT_FALSE(MoveSectionButtonLeft(pager));
    // At the last index a move right fails but a move left succeeds, and the selection follows the
    // button; this is how 901 and 959 swap places in the expected ribbon.
    box->setSelectedIndex(box->count() - 1);
    EXPECT_FALSE(MoveSectionButtonRight(pager));
    EXPECT_TRUE(MoveSectionButtonLeft(pager));
    EXPECT_EQ(box->selectedIndex(), box->count() - 2);
    EXPECT_TRUE(AppendButtonToSection(pager, copy));
    // Tags are unique within a section, so a second append of 900 is rejected.
    EXPECT_FALSE(AppendButtonToSection(pager, copy)); // tag already there
    copy.Tag = 85;
    // The inserted button keeps the caption of the passed item, so box item 0 reads "Koniec" even
    // though it carries tag 85.
    EXPECT_TRUE(AddButtonToSectionAt(pager, 0, copy));
    EXPECT_EQ(GuiDb::Ribbon(pager).value(1), " RAPORT :85,50,51,59,58,52,53,54,959,901,900");
    EXPECT_EQ(box->item(0).Caption, "Koniec");
    box->setSelectedIndex(0);
    EXPECT_TRUE(DeleteSelectedSectionButton(pager));
    EXPECT_TRUE(ClearActiveSection(pager));
    EXPECT_EQ(box->count(), 0);
    // After a clear, the restore brings back the default tags and their captions for this section.
    EXPECT_TRUE(RestoreSectionButtons(pager));
    EXPECT_EQ(GuiDb::Ribbon(pager).value(1), " RAPORT :50,51,59,58,52,53,54,901,959");
    EXPECT_EQ(box->item(0).Caption, "Nowy raport");
    // Caption lookup ignores case, so " raport " finds the RAPORT tab.
    EXPECT_TRUE(SectionTabExists(pager, " raport "));
    EXPECT_FALSE(SectionTabExists(pager, " POMOC "));
}

TEST(Sections, SavingAnEmptyLayoutDeletesTheRowsAndDeleteUserGUIMenuToo)
{
    GuiDb g;
    BuildGUISections(g.panel.get(), 5, g.items);
    // A row for user 6 lets DeleteUserGUIMenu be checked apart from the save for user 5.
    GuiDb::Exec("insert into QRP_GUI_MENU (UZYTKOWNIK, ITEM_SECTION_CAPTION, ITEM_TAG) values (6, 'APPEDIT', 85)");
    // The loop starts at 1 because page 0 has no box to clear.
    for (int i = 1; i < MainSectionPager()->pageCount(); ++i) {
        MainSectionPager()->setActivePageIndex(i);
        ClearActiveSection(MainSectionPager());
    }
    // Saving boxes that are all empty removes user 5's rows instead of leaving the old ones
    // behind.
    SaveGUIMenu({MainSectionPager()}, 5);
    EXPECT_EQ(GuiDb::Scalar("select count(*) from QRP_GUI_MENU where UZYTKOWNIK = 5").toInt(), 0);
    EXPECT_TRUE(DeleteUserGUIMenu(6));
    EXPECT_EQ(GuiDb::Scalar("select count(*) from QRP_GUI_MENU").toInt(), 0);
}

TEST(Sections, TheSubDetailButtonWithTagZeroSurvivesASave)
{
    GuiDb g;
    BuildGUISections(g.panel.get(), 5, g.items);
    SaveGUIMenu({MainSectionPager()}, 5);
    // Tag 0 is a real button, placed after 57 in WSTAWIANIE, and the save stores it once despite
    // the zero value.
    EXPECT_EQ(GuiDb::Scalar("select count(*) from QRP_GUI_MENU where ITEM_TAG = 0").toInt(), 1);
    BuildGUISections(g.panel.get(), 5, g.items);
    EXPECT_TRUE(GuiDb::Ribbon(MainSectionPager()).join("|").contains(" WSTAWIANIE :57,0,1,"));
}
