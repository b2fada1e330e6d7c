/*
 * Checks how the look row of a user is loaded and used: LoadLookRow fills a MemTable with one row
 * from QRP_GUI_UZYTKOWNIK, filling nulls with defaults in memory, and a set of small mappers turns
 * stored codes into fonts, colours, alignments, navigator shapes and display names.
 * ApplyGUISettingsToBox then applies such a row to a section box or a choice menu, and the ExpMenu
 * functions size and place choice menus inside the form Host() points at. The placement tests rely
 * on the global current user key and on Host(), which UserKey and direct assignments set.
 */
#include "GUI/BoxLook.h"
#include "GUI/ExpMenu.h"
#include "GUI/GUIHost.h"
#include "GUI/LookRow.h"
#include "GUI/widgets/ImageListBox.h"
#include "GuiDbFixture.h"
#include "shell/Globals.h"
#include <QFontInfo>
#include <QMainWindow>
#include <gtest/gtest.h>

using namespace gui;
using platform::MemTable;
using testsupport::GuiDb;

namespace {
// Swaps the global current user key for the scope and restores it in the destructor, also after a
// failed ASSERT, so functions that read the key see user 5 and later tests see the old value.
struct UserKey {
    explicit UserKey(int key) : previous(shell::CurrentUserKey) { shell::CurrentUserKey = key; }
    ~UserKey() { shell::CurrentUserKey = previous; }
    int previous;
};

// A choice menu with one button for every given tag.
std::unique_ptr<TImageListBox> menuWith(const QList<int>& tags)
{
    // Items carry only a Tag; captions, pictures and sizes come later from ApplyGUISettingsToBox.
    // Repeated tags are allowed, as the 20 and 200 copies of tag 1 below use.
    auto menu = std::make_unique<TImageListBox>();
    menu->setObjectName("ExpMenuTest");
    for (int tag : tags)
        menu->addItem().Tag = tag;
    return menu;
}
} // namespace

TEST(LookRow, AUserWithoutARowGetsEveryDefaultInMemoryOnly)
{
    GuiDb g;
    MemTable look;
    // User 5 has no stored row here, so every column comes from the defaults.
    LoadLookRow(5, look);
    ASSERT_EQ(look.recordCount(), 1);
    EXPECT_EQ(look.asInteger("UZYTKOWNIK"), 5);
    EXPECT_EQ(look.asInteger("KLUCZ"), 2);
    // KLUCZ and UZYTKOWNIK are skipped because the row sets them from the user; a null default
    // must stay null, and the rest are compared as strings so integer and text variants still
    // match.
    for (const LookDefault& d : LookRowDefaults()) {
        const QString column = QString::fromLatin1(d.column);
        if (column == "KLUCZ" || column == "UZYTKOWNIK")
            continue;
        if (d.value.isNull())
            EXPECT_TRUE(look.isNull(column)) << d.column;
        else
            EXPECT_EQ(look.value(column).toString(), d.value.toString()) << d.column;
    }
    EXPECT_EQ(look.asString("ITEM_APP_MENU_FONT_NAME"), "Arial");
    EXPECT_EQ(look.asString("ITEM_EXP_MENU_FONT_NAME"), "Veranda");
    EXPECT_EQ(look.asInteger("ITEM_APP_MENU_BUTTON_WIDTH"), 80);
    EXPECT_EQ(look.asInteger("ITEM_APP_MENU_BUTTON_HEIGTH"), 50);
    EXPECT_EQ(look.asInteger("PRIV_MENU_TOP"), 350);
    // The defaults live only in the MemTable: loading writes nothing.
    EXPECT_EQ(GuiDb::Scalar("select count(*) from QRP_GUI_UZYTKOWNIK").toInt(), 0);
}

TEST(LookRow, StoredValuesStayAndOnlyNullsGetDefaults)
{
    GuiDb g;
    // Size 0 and an empty name are not null, so the load must keep them rather than replace them
    // with defaults.
    GuiDb::Exec("insert into QRP_GUI_UZYTKOWNIK (KLUCZ, UZYTKOWNIK, ITEM_APP_MENU_FONT_SIZE, ITEM_APP_MENU_FONT_NAME, "
                "ITEM_APP_MENU_BUTTON_WIDTH, EXP_MENU_POSITION) values (1, 5, 0, '', 120, 3)");
    // A row of user 6 with another width shows the load picks user 5's row.
    GuiDb::Exec("insert into QRP_GUI_UZYTKOWNIK (KLUCZ, UZYTKOWNIK, ITEM_APP_MENU_BUTTON_WIDTH) values (2, 6, 99)");
    MemTable look;
    LoadLookRow(5, look);
    ASSERT_EQ(look.recordCount(), 1);
    EXPECT_EQ(look.asInteger("ITEM_APP_MENU_BUTTON_WIDTH"), 120);
    EXPECT_EQ(look.asInteger("ITEM_APP_MENU_FONT_SIZE"), 0);
    EXPECT_EQ(look.asString("ITEM_APP_MENU_FONT_NAME"), "");
    EXPECT_EQ(look.asString("ITEM_EXP_MENU_FONT_NAME"), "Veranda");
    EXPECT_EQ(look.asInteger("EXP_MENU_POSITION"), 3);
    // HEIGTH is null in the stored row and gets the default 50.
    EXPECT_EQ(look.asInteger("ITEM_APP_MENU_BUTTON_HEIGTH"), 50);
    EXPECT_EQ(ExpMenuPosition(5), 3);
    // Without a row the position falls back to 0.
    EXPECT_EQ(ExpMenuPosition(7), 0); // no row
    // size 0 and an empty name: Century Gothic at 8
    QFont font;
    QColor colour;
    // The fallback to Century Gothic happens here, in ApplyFontSettings, not in the load that kept
    // the empty values.
    ApplyFontSettings(font, colour, look.value("ITEM_APP_MENU_FONT_NAME"), look.value("ITEM_APP_MENU_FONT_SIZE"),
                      look.value("ITEM_APP_MENU_FONT_STYLE"), look.value("ITEM_APP_MENU_FONT_COLOR"));
    EXPECT_EQ(font.family(), "Century Gothic");
    EXPECT_EQ(font.pointSize(), 8);
}

TEST(LookRow, FontSettingsAndFallbacks)
{
    // Inputs are QVariants as they come from the row; an empty family means the case does not
    // check the family.
    struct Case {
        QVariant name, size, style, colour;
        QString family;
        int points;
        bool bold, italic;
        QColor expected;
    };
    // Style codes 1, 2 and 3 give bold, italic and both; colour numbers keep red in the low byte,
    // so 255 is red, 65280 green and 16711680 blue. A size or colour that is not a number gives 8
    // points and black.
    const Case cases[] = {
        {"Arial", 8, "0", "0", "Arial", 8, false, false, Qt::black},
        {"", 0, "", QVariant(), "Century Gothic", 8, false, false, Qt::black},
        {"Tahoma", 10, "1", "255", "Tahoma", 10, true, false, Qt::red},
        {"Veranda", 12, "2", "16711680", "Veranda", 12, false, true, Qt::blue},
        {"Arial", 9, "3", "65280", "Arial", 9, true, true, Qt::green},
        {"Arial", 9, "4", "0", "Arial", 9, false, false, Qt::black}, // unknown style: as created
        {"Arial", "abc", "1", "255", QString(), 8, false, false, Qt::black},
        {"Arial", 11, "1", "zielony", QString(), 8, false, false, Qt::black},
    };
    for (const Case& c : cases) {
        QFont font;
        // Sans and yellow are set first, so every case proves the call overwrote family and
        // colour.
        font.setFamily("Sans");
        QColor colour = Qt::yellow;
        ApplyFontSettings(font, colour, c.name, c.size, c.style, c.colour);
        if (!c.family.isEmpty()) {
            EXPECT_EQ(font.family(), c.family) << c.name.toString().toStdString();
        }
        EXPECT_EQ(font.pointSize(), c.points) << c.name.toString().toStdString();
        EXPECT_EQ(font.bold(), c.bold) << c.style.toString().toStdString();
        EXPECT_EQ(font.italic(), c.italic) << c.style.toString().toStdString();
        EXPECT_EQ(colour, c.expected) << c.colour.toString().toStdString();
        // a family missing on the machine is matched to the nearest one
        EXPECT_FALSE(QFontInfo(font).family().isEmpty());
    }
    // an unknown style code keeps a style set before
    QFont bold;
    bold.setBold(true);
    QColor colour;
    ApplyFontSettings(bold, colour, "Arial", 8, "4", "0");
    EXPECT_TRUE(bold.bold());
}

TEST(LookRow, CodeNamesAndMappings)
{
    // A known code maps to its alignment; unknown codes such as 7 or -1 return the fallback passed
    // in.
    EXPECT_EQ(AlignFromCode(2, ItemAlign::Top), ItemAlign::Bottom);
    EXPECT_EQ(AlignFromCode(7, ItemAlign::Top), ItemAlign::Top);
    EXPECT_EQ(AlignFromCode(-1, ItemAlign::Left), ItemAlign::Left);
    EXPECT_EQ(AlignmentCodeName(0), "Pozycja domyślna");
    EXPECT_EQ(AlignmentCodeName(5), "Centralnie na przycisku");
    // Code 6 is past the named codes and gets the same label as code 0.
    EXPECT_EQ(AlignmentCodeName(6), "Pozycja domyślna");
    EXPECT_EQ(NaviShapeFromType(1, NavigatorShape::Rectangle), NavigatorShape::Circle);
    EXPECT_EQ(NaviShapeFromType(7, NavigatorShape::Rounded), NavigatorShape::Rounded);
    EXPECT_EQ(NaviTypeName(2), "Zaokrąglone przyciski");
    EXPECT_EQ(ExpMenuPositionName(0), "GUI MENU - domyślnie");
    EXPECT_EQ(ExpMenuPositionName(4), "Do dolnej krawędzi ekranu");
    // 16773091 is 0xFFEFE3: the low byte E3 is red, then EF green and FF blue.
    EXPECT_EQ(ColorFromNumber(16773091), QColor(0xE3, 0xEF, 0xFF));
}

TEST(BoxLook, SectionBoxTakesTheUsersLook)
{
    GuiDb g;
    MemTable look;
    LoadLookRow(5, look);
    // Edits go into the in-memory row and post() commits them before the row is applied.
    look.setValue("ITEM_APP_MENU_BUTTON_WIDTH", 100);
    look.setValue("APP_MENU_HEADER_VISIBLE", 1);
    look.setValue("APP_MENU_HEADER_HEIGTH", 30);
    look.setValue("APP_MENU_HEADER_NAVI_TYPE", 7);
    look.setValue("APP_MENU_FOOTER_NAVI_TYPE", 2);
    look.setValue("ITEM_APP_MENU_FONT_STYLE", "1");
    look.post();
    TImageListBox box;
    box.setObjectName("APPTAB__RAPORT_");
    box.addItem().Tag = 1;
    // A tag without an item row is hidden rather than shown empty.
    box.addItem().Tag = 987654; // no item row
    ApplyGUISettingsToBox(&box, uiApp, g.items, look);
    EXPECT_TRUE(box.item(0).Visible);
    EXPECT_FALSE(box.item(1).Visible);
    EXPECT_TRUE(box.item(0).Caption.startsWith("<p>"));
    EXPECT_EQ(box.font().family(), "Arial");
    EXPECT_TRUE(box.font().bold());
    const ItemAppearance& a = box.appearance();
    EXPECT_EQ(a.HorizontalSpacing, 5);
    EXPECT_EQ(a.VerticalSpacing, 2); // 2.5
    EXPECT_EQ(a.ItemWidth, 100);     // picture 95 + spacing
    EXPECT_EQ(a.PictureAlign, ItemAlign::Top);
    EXPECT_TRUE(box.headerVisible());
    EXPECT_EQ(box.headerLook().Height, 30);
    EXPECT_EQ(box.headerLook().Shape, NavigatorShape::Rectangle); // type 7 keeps the shape
    EXPECT_TRUE(box.footerVisible());
    EXPECT_EQ(box.footerLook().Shape, NavigatorShape::Rounded);
    // The box's height adds twice the vertical spacing of 2 and the header of 30 to the item
    // height, plus 25.
    EXPECT_EQ(box.height(), a.ItemHeight + 2 * 2 + 30 + 25);
}

TEST(BoxLook, CaptionAlignmentSevenLeavesSectionButtonsWithoutMetrics)
{
    GuiDb g;
    MemTable look;
    LoadLookRow(5, look);
    // Code 7 is outside the known caption alignments, and the section box then gets no item or
    // text sizes.
    look.setValue("ITEM_APP_BUTTON_TEXT_ALING", 7);
    look.post();
    TImageListBox box;
    box.addItem().Tag = 1;
    ApplyGUISettingsToBox(&box, uiApp, g.items, look);
    EXPECT_EQ(box.appearance().ItemWidth, 0);
    EXPECT_EQ(box.appearance().ItemHeight, 0);
    EXPECT_EQ(box.appearance().TextWidth, 0);
}

TEST(BoxLook, ChoiceMenuCaptionsBelowPictureOnlyWithAlignmentOneToFour)
{
    GuiDb g;
    MemTable look;
    LoadLookRow(5, look);
    // With code 5 the choice menu shows pictures only and keeps the caption as the hint.
    look.setValue("ITEM_EXP_BUTTON_TEXT_ALING", 5);
    look.post();
    auto menu = menuWith({1, 2});
    ApplyGUISettingsToBox(menu.get(), uiExp, g.items, look);
    EXPECT_EQ(menu->item(0).Caption, ""); // pictures only
    EXPECT_FALSE(menu->item(0).Hint.isEmpty());
    EXPECT_EQ(menu->appearance().ItemWidth, 95);     // 91 + 4
    EXPECT_EQ(menu->appearance().TextWidth, 95 + 5); // caption width follows the button for picture code 1
}

TEST(ExpMenu, OpensWhereTheUserWantsIt)
{
    GuiDb g;
    UserKey user(5);
    QMainWindow form;
    // The menu widget of 40 pixels sits above the central widget; Host().form makes PlaceExpMenu
    // parent menus to this form, and a pager height of 0 leaves the section pager out of the sums.
    auto* central = new QWidget;
    form.setMenuWidget(new QWidget);
    form.menuWidget()->setFixedHeight(40);
    form.setCentralWidget(central);
    form.resize(1000, 650);
    form.show();
    Host().form = &form;
    Host().sectionPagerHeight = 0;
    MemTable look;
    LoadLookRow(5, look);
    look.setValue("ITEM_EXP_BUTTON_TEXT_VISIBLE", 0); // no captions: sizes independent of the font
    look.post();
    QList<int> tags;
    // Twenty identical buttons, enough to need several rows and columns.
    for (int i = 0; i < 20; ++i)
        tags << 1;
    auto menu = menuWith(tags);
    ApplyGUISettingsToBox(menu.get(), uiExp, g.items, look);
    // button 95 x 80, spacing 5 x 4: items 95 x 81, rows of 81 + 2 x 4; 650 - 8 - 50 = 592 gives 6 rows
    ASSERT_EQ(RowsThatFit(menu.get()), 6);

    // Position 0: with 6 rows fitting, 20 buttons need 4 columns and then 5 rows, so the height is
    // 5 × (81 + 4) + 4 and the width 5 + 100 × 4.
    PlaceExpMenu(nullptr, menu.get(), 0);
    EXPECT_EQ(menu->columns(), 4);
    EXPECT_EQ(menu->parentWidget(), &form);
    EXPECT_EQ(menu->width(), 5 + (95 + 5) * 4);
    EXPECT_EQ(menu->height(), 5 * (81 + 4) + 4);

    auto big = menuWith(QList<int>(200, 1));
    ApplyGUISettingsToBox(big.get(), uiExp, g.items, look);
    // With 200 buttons the default position falls back to a single column.
    PlaceExpMenu(nullptr, big.get(), 0);
    EXPECT_EQ(big->columns(), 1);

    // Position 1 fills the central widget's height from its top-left corner with 20 / 6 = 3
    // columns, 20 pixels wider than the buttons.
    PlaceExpMenu(nullptr, menu.get(), 1);
    EXPECT_EQ(menu->columns(), 3); // 20 / 6
    EXPECT_EQ(menu->geometry(), QRect(central->geometry().left(), central->geometry().top(), (95 + 5) * 3 + 20,
                                      central->geometry().height()));

    // ShowExpMenu reads the position from user 5's stored row, which is why UserKey set the key;
    // code 3 spans the form's width.
    GuiDb::Exec("insert into QRP_GUI_UZYTKOWNIK (KLUCZ, UZYTKOWNIK, EXP_MENU_POSITION) values (1, 5, 3)");
    ShowExpMenu(nullptr, menu.get());
    EXPECT_TRUE(menu->isVisible());
    EXPECT_EQ(menu->width(), form.width());
    EXPECT_EQ(menu->y(), central->geometry().top());
    // 1000 / 105 = 9 columns, so 20 buttons take 3 rows: 3 × 81 + 8.
    EXPECT_EQ(menu->columns(), 1000 / (95 + 10));
    EXPECT_EQ(menu->height(), 3 * 81 + 8);
    // A null menu must be ignored.
    ShowExpMenu(nullptr, nullptr); // nothing to open
    menu.reset();
    big.reset();
}

TEST(ExpMenu, AMenuBesideItsButtonKeepsItsLeftEdgeByTheRule)
{
    GuiDb g;
    UserKey user(5);
    QWidget form;
    form.resize(1000, 600);
    TImageListBox menu(&form);
    ItemAppearance a;
    // The item width of 100 and spacing of 5 feed the rule for a menu that would start left of one
    // button width.
    a.ItemWidth = 100;
    a.HorizontalSpacing = 5;
    menu.setAppearance(a);
    struct Case {
        int left;
        int width;
        bool transparent;
        int expected;
    };
    const Case cases[] = {
        {500, 105, false, 500 + 80 - 105}, // ends under the end of an 80-pixel section button
        {950, 105, false, 1000 - 105},     // but not past the window
        {150, 300, true, 150 - 2 * 5},     // a transparent menu that fits moves back two spacings
        {150, 300, false, 150},
        {102, 300, true, 5}, // then left of one button width: to the section pager's edge (none: 0) and a spacing
    };
    for (const Case& c : cases) {
        menu.resize(c.width, 50);
        // The menu counts as transparent when it does not fill its own background.
        menu.setAutoFillBackground(!c.transparent);
        // Each case reports its left value when it fails.
        EXPECT_EQ(ClampedExpMenuLeft(&menu, &form, c.left), c.expected) << c.left;
    }
}
