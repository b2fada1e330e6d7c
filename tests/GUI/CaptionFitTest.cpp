#include "FixedMeasurer.h"
#include "GUI/ButtonLayout.h"
#include "GUI/CaptionFit.h"
#include "GUI/ExpMenu.h"
#include <gtest/gtest.h>

using namespace gui;
using testsupport::FixedMeasurer;

namespace {
QString nb(int n)
{
    return QStringLiteral("&nbsp;").repeated(n);
}
} // namespace

TEST(CaptionFit, CaptionsOfEveryKind)
{
    const FixedMeasurer m; // 6 pixels a character
    struct Case {
        int code;
        int width;
        QString caption;
        QString expected;
    };
    const Case cases[] = {
        // one word that fits: centred, with an empty centred second line
        {2, 80, "Raport", "<p>" + nb(3) + "Raport" + nb(3) + "</p>" + nb(6 + 6)},
        // broken at the first blank when the first word fits
        {1, 80, "Nowy raport", "<p>" + nb(4) + "Nowy" + nb(4) + "</p>" + nb(3) + "raport" + nb(3)},
        // a word wider than the button: cut two characters before the overflow, with "-"
        {2, 40, "Konfiguracja", "<p>Konfi-</p>" + nb(3 + 3)},
        // a second line too long: cut five characters before the overflow, with "..."
        {2, 80, "Ustawienia wydruku raportu", "<p>" + nb(1) + "Ustawienia" + nb(1) + "</p>wydruku&nbsp;r..."},
        // the first word does not fit: only the fillers remain
        {2, 40, "Konfiguracja systemu", "<p>" + nb(3 + 3) + "</p>" + nb(3 + 3)},
        // beside the picture
        {3, 100, "Nowy raport", "Nowy&nbsp;raport"},
        {4, 40, "Nowy raport", "Nowy&nbsp;ra</p>port"},
        // no caption for the other codes
        {0, 80, "Nowy raport", ""},
        {5, 80, "Nowy raport", ""},
        {6, 80, "Nowy raport", ""},
        // too narrow to keep even the cut mark: an empty line instead of a broken cut
        {2, 6, "Abc", "<p></p>"},
        {2, 24, "Ab cdefgh", "<p>" + nb(1) + "Ab" + nb(1) + "</p>" + nb(2 + 2)},
        {2, 0, "Abc def", "<p></p>"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FitCaptionText(m, c.code, c.width, c.caption).toStdString(), c.expected.toStdString())
            << c.code << " " << c.width << " " << c.caption.toStdString();
}

TEST(CaptionFit, CharsThatFitAndSplits)
{
    const FixedMeasurer m;
    EXPECT_EQ(CharsThatFit(m, 40, "Konfiguracja"), 7); // 42 pixels reach 40
    EXPECT_EQ(CharsThatFit(m, 42, "Konfiguracja"), 7);
    EXPECT_EQ(CharsThatFit(m, 500, "Konfiguracja"), 12);
    EXPECT_EQ(CharsThatFit(m, 40, ""), 0);
    EXPECT_EQ(SplitCaption(m, 80, "Nowy raport"), (CaptionLines{"Nowy", "raport"}));
    EXPECT_EQ(SplitCaption(m, 80, "Nowy " + QString(400, 'x')).second.size(), 9 + 3);
    EXPECT_EQ(SplitSideCaption(m, 40, "Nowy raport"), (CaptionLines{"Nowy&nbsp;ra", "port"}));
}

TEST(CaptionFit, CaptionAreaHeightByAlignmentAndFontSize)
{
    struct Case {
        int fontSize;
        int lineHeight;
        int code;
        int expected;
    };
    const Case cases[] = {
        {8, 13, 0, 13},  {8, 13, 3, 13}, {8, 13, 4, 13}, {8, 13, 1, 36}, // 35.75
        {11, 13, 2, 35},                                                 // 35.1
        {6, 10, 5, 30},                                                  // 29.5: halves go to the even neighbour
        {7, 30, 6, 86},                                                  // 85.5
        {12, 10, 1, 26},                                                 // 26.5
        {13, 13, 1, 0},                                                  // no factor for the size
        {8, 13, 7, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CaptionAreaHeight(FixedMeasurer(c.fontSize, c.lineHeight), c.code), c.expected)
            << c.fontSize << " " << c.lineHeight << " " << c.code;
}

TEST(ButtonGeometry, SpacingIsFivePercentRoundedHalfToEven)
{
    const std::pair<int, int> cases[] = {{50, 2}, {70, 4}, {80, 4}, {90, 4}, {110, 6}, {30, 2}, {0, 0}};
    for (const auto& [size, spacing] : cases) {
        const ItemAppearance a = ButtonAppearance({size, size, size, 0}, 2, false, 6);
        EXPECT_EQ(a.VerticalSpacing, spacing) << size;
        EXPECT_EQ(a.HorizontalSpacing, spacing) << size;
    }
    EXPECT_EQ(RoundHalfEven(-5, 2), -2);
    EXPECT_EQ(RoundHalfEven(7, 0), 0);
}

TEST(ButtonGeometry, ItemLayoutByCaptionAlignment)
{
    const ButtonMetrics metrics{50, 80, 80, 36}; // height, width, caption width, caption height
    struct Case {
        int code;
        bool captions;
        int itemWidth, itemHeight, textLeft, textTop, textWidth;
        ItemAlign picture;
    };
    const Case cases[] = {
        {2, true, 80, 84, -6, 50, 84, ItemAlign::Top},  {0, false, 80, 53, 0, 0, 80, ItemAlign::Top},
        {1, true, 80, 84, 0, 0, 84, ItemAlign::Bottom}, {1, false, 80, 53, 0, 0, 80, ItemAlign::Bottom},
        {3, true, 153, 56, 54, 0, 80, ItemAlign::Left}, {4, true, 153, 56, 54, 0, 80, ItemAlign::Right},
        {7, true, 84, 52, 0, 0, 80, ItemAlign::None},
    };
    for (const Case& c : cases) {
        const ItemAppearance a = ButtonAppearance(metrics, c.code, c.captions, 6);
        EXPECT_EQ(a.ItemWidth, c.itemWidth) << c.code;
        EXPECT_EQ(a.ItemHeight, c.itemHeight) << c.code;
        EXPECT_EQ(a.TextLeft, c.textLeft) << c.code;
        EXPECT_EQ(a.TextTop, c.textTop) << c.code;
        EXPECT_EQ(a.TextWidth, c.textWidth) << c.code;
        EXPECT_EQ(a.PictureAlign, c.picture) << c.code;
        EXPECT_EQ(a.TextVisible, c.captions) << c.code;
    }
    const ItemAppearance below = ButtonAppearance(metrics, 2, true, 6);
    EXPECT_EQ(below.PictureWidth, 76);
    EXPECT_EQ(below.PictureHeight, 48);
    EXPECT_EQ(below.PictureMargins, QMargins(5, 2, 5, 36));
    EXPECT_EQ(ButtonAppearance(metrics, 3, true, 6).PictureWidth, 48);
}

TEST(ExpMenuColumns, RowsAndColumnsForTheItems)
{
    EXPECT_EQ(ColumnsForItems(6, 20), 4);
    EXPECT_EQ(ColumnsForItems(6, 200), 1); // more than 15 columns needed
    EXPECT_EQ(ColumnsForItems(6, 90), 15);
    EXPECT_EQ(ColumnsForItems(0, 5), 1);
    EXPECT_EQ(ColumnsForItems(3, 0), 1);
    EXPECT_EQ(RowsThatFit(592, 80, 4), 6);
    EXPECT_EQ(RowsThatFit(50, 80, 4), 0);
    EXPECT_EQ(RowsThatFit(100, 0, 0), 0);
    EXPECT_EQ(RowsThatFit(-20, 80, 4), 0);
    EXPECT_EQ(SideColumns(6, 20), 3);
    EXPECT_EQ(SideColumns(8, 20), 2); // 2.5
    EXPECT_EQ(SideColumns(6, 21), 4); // 3.5
    EXPECT_EQ(SideColumns(6, 1), 1);
    EXPECT_EQ(SideColumns(0, 20), 1); // not even one row fits: one column
    EXPECT_EQ(SpreadColumns(1000, 95, 5), 9);
    EXPECT_EQ(SpreadColumns(50, 95, 5), 1);
    EXPECT_EQ(SpreadColumns(800, 0, 0), 1);
}
