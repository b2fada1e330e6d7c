/*
 * Tests for the ribbon's widgets, each built in its own test with no shared fixture: the image
 * list box's items and selection, its mouse and key handling, the layout of its items and bars,
 * how captions are painted, scrolling with an indicator, and the footer navigator; the tab pager's
 * own list of components and pages; and the expander panel. Most checks read geometry or state
 * back right after a call. Painting is checked by rendering into an image and counting pixels, and
 * fades by waiting in the event loop. The tags helper lets one assertion compare a whole item
 * order.
 */
#include "GUI/widgets/ExpanderPanel.h"
#include "GUI/widgets/ImageListBox.h"
#include "GUI/widgets/SmoothTabPager.h"
#include "OpenWatch.h"
#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QHelpEvent>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabBar>
#include <QTest>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <gtest/gtest.h>

using namespace gui;

namespace {
// Collects each item's Tag in the box's order, so one comparison checks both which items remain
// and where they stand.
QList<int> tags(const TImageListBox& box)
{
    QList<int> out;
    for (const auto& it : box.items())
        out << it.Tag;
    return out;
}
} // namespace

TEST(ImageListBox, InsertDeleteKeepTheSelectionOnItsItem)
{
    TImageListBox box;
    for (int t : {1, 2, 3})
        box.addItem().Tag = t;
    // The selection follows its item, not its index: selecting index 1 (tag 1) and then inserting
    // at 0 moves the selection to 2, and deleting index 0 brings it back to 1.
    box.setSelectedIndex(1);
    box.insertItem(0).Tag = 9;
    EXPECT_EQ(tags(box), QList<int>({9, 1, 2, 3}));
    EXPECT_EQ(box.selectedIndex(), 2);
    box.deleteItem(0);
    EXPECT_EQ(box.selectedIndex(), 1);
    // Index 1 now holds tag 2, the selected item itself, so deleting it leaves nothing selected.
    box.deleteItem(1);
    EXPECT_EQ(box.selectedIndex(), -1);
    box.insertItem(99).Tag = 7; // clamped: appended
    EXPECT_EQ(tags(box), QList<int>({1, 3, 7}));
    // An index past the end, here 5 in a box of three, selects nothing rather than the last item.
    box.setSelectedIndex(5);
    EXPECT_EQ(box.selectedIndex(), -1);
    box.clearItems();
    EXPECT_EQ(box.count(), 0);
}

TEST(ImageListBox, ClickSelectsAndReportsTheItem)
{
    TImageListBox box;
    box.resize(400, 100);
    for (int t : {10, 20, 30})
        box.addItem().Tag = t;
    // A disabled item keeps its place in the layout but must not react to a click.
    box.item(2).Enabled = false;
    box.show();
    QSignalSpy spy(&box, &TImageListBox::itemMouseDown);
    // The signal's first argument is the index of the clicked item.
    QTest::mouseClick(&box, Qt::LeftButton, {}, box.itemRect(1).center());
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.at(0).at(0).toInt(), 1);
    EXPECT_EQ(box.selectedIndex(), 1);
    QTest::mouseClick(&box, Qt::LeftButton, {}, box.itemRect(2).center()); // disabled
    EXPECT_EQ(spy.count(), 1);
    // The bottom-right corner of the 400 by 100 box lies beyond the three items, so this click
    // hits no item and emits nothing.
    QTest::mouseClick(&box, Qt::LeftButton, {}, QPoint(395, 95)); // no item
    EXPECT_EQ(spy.count(), 1);
    QSignalSpy enter(&box, &TImageListBox::enterPressed);
    // Return emits enterPressed, with the selection from the earlier click still in place.
    QTest::keyClick(&box, Qt::Key_Return);
    EXPECT_EQ(enter.count(), 1);
}

TEST(ImageListBox, HiddenItemsTakeNoPlaceAndBarsShrinkTheArea)
{
    TImageListBox box;
    box.resize(400, 120);
    box.addItem().Tag = 1;
    box.addItem().Tag = 2;
    box.addItem().Tag = 3;
    box.item(1).Visible = false;
    // A hidden item has a null rectangle, and the next visible item moves up into its place.
    EXPECT_TRUE(box.itemRect(1).isNull());
    // Item 2 sits one step after item 0, the button width plus the default gap of 4, as if item 1
    // were not there.
    EXPECT_EQ(box.itemRect(2).left() - box.itemRect(0).left(), box.buttonSize().width() + 4);
    const int top = box.itemRect(0).top();
    // Showing the header and footer takes room from the item area, so the first item moves down.
    box.setHeaderVisible(true);
    box.setFooterVisible(true);
    box.setFooterCaption("stopka");
    EXPECT_TRUE(box.headerVisible());
    EXPECT_EQ(box.footerCaption(), "stopka");
    EXPECT_GT(box.itemRect(0).top(), top);
    // With one column, item 2, the second visible item, goes to the second row below item 0.
    box.setRows(2);
    box.setColumns(1);
    EXPECT_GT(box.itemRect(2).top(), box.itemRect(0).top());
}

TEST(ImageListBox, UpdatesAreHeldBackUntilTheLastEnd)
{
    TImageListBox box;
    // Updates nest: the box stays in updating until every beginUpdate has been matched by an
    // endUpdate, here two of them.
    box.beginUpdate();
    box.beginUpdate();
    box.addItem();
    box.endUpdate();
    EXPECT_TRUE(box.updating());
    box.endUpdate();
    EXPECT_FALSE(box.updating());
    // An extra end leaves the count at zero, so the next beginUpdate still holds updates back.
    box.endUpdate(); // unbalanced end is harmless
    EXPECT_FALSE(box.updating());
}

TEST(ImageListBox, ACaptionLineFilledToTheWidthIsNotBrokenAgain)
{
    TImageListBox box;
    // An item four text lines high with a one-pixel picture and a text area two lines high (plus
    // 2) and no margins, so the caption has room for exactly two lines.
    ItemAppearance a;
    QFont font("DejaVu Sans");
    font.setPointSize(8);
    const QFontMetrics fm(font);
    a.CaptionFont = font;
    a.ItemWidth = 100;
    a.ItemHeight = 4 * fm.height();
    a.PictureHeight = 1;
    a.TextWidth = 80;
    a.TextHeight = 2 * fm.height() + 2;
    a.TextMargins = {};
    box.setAppearance(a);
    box.resize(120, a.ItemHeight + 20);
    // the first line's filler brings it within a pixel of the width, as caption fitting does
    const QString nbsp = "&nbsp;";
    // The filler on each side of "Ab" is as wide as fits in TextWidth less one pixel. With, say,
    // "Ab" 14 pixels wide and a non-breaking space 3 pixels wide, fill is (80 - 1 - 14) / 6 = 10,
    // and the line is 74 pixels wide.
    const int fill = (a.TextWidth - 1 - fm.horizontalAdvance("Ab")) / (2 * fm.horizontalAdvance(QChar(0xA0)));
    // The first paragraph holds the filled line, and "Cdxyz" after it has to take the second of
    // the two lines.
    box.addItem().Caption = "<p>" + nbsp.repeated(fill) + "Ab" + nbsp.repeated(fill) + "</p>Cdxyz";
    QImage shot(box.size(), QImage::Format_RGB32);
    box.render(&shot);
    // The caption's rectangle shifted down by one line height is where the second line should be
    // drawn.
    const QRect second = box.captionRect(0).adjusted(0, fm.height(), 0, 0);
    int dark = 0;
    // Counts the dark pixels there. If the filled first line were wrapped again, "Cdxyz" would
    // move below the two lines and this area would stay light.
    for (int y = second.top(); y <= second.bottom(); ++y)
        for (int x = second.left(); x <= second.right(); ++x)
            dark += qGray(shot.pixel(x, y)) < 128;
    EXPECT_GT(dark, 10); // the second line is drawn in its place
}

// Captions keep their markup ("<p>", "&nbsp;") but read nothing they name; hints and the bars'
// captions show as written.
TEST(ImageListBox, CaptionsHintsAndBarsThatNameFilesOpenNothing)
{
    testsupport::OpenWatch watch;
    // The watch's texts serve as the header and footer captions, as item captions wrapped in a
    // paragraph, and as item hints.
    const QStringList texts = watch.texts();
    TImageListBox box;
    box.resize(400, 200);
    box.setHeaderVisible(true);
    box.setFooterVisible(true);
    box.setHeaderCaption(texts[0]);
    box.setFooterCaption(texts[1]);
    for (const QString& text : texts) {
        ImageListItem& item = box.addItem();
        item.Caption = QStringLiteral("<p>%1</p>").arg(text);
        item.Hint = text;
    }
    box.show();
    QImage shot(box.size(), QImage::Format_RGB32);
    box.render(&shot);
    // Sends a tooltip event at the centre of each item and processes events after each one, so
    // every hint is shown before the checks.
    for (int i = 0; i < texts.size(); ++i) {
        const QPoint at = box.itemRect(i).center();
        QHelpEvent tip(QEvent::ToolTip, at, box.mapToGlobal(at));
        QCoreApplication::sendEvent(&box, &tip);
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(box.headerCaption(), texts[0]);
    // MarkupShown must report none of the texts, and the watch must have recorded nothing opened.
    // If either list is not empty, it is printed with the failure.
    EXPECT_TRUE(testsupport::MarkupShown(texts).isEmpty())
        << testsupport::MarkupShown(texts).join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(watch.opened().isEmpty()) << watch.opened().join(QLatin1Char(' ')).toStdString();
}

TEST(SmoothTabPager, OwnerListIsApartFromParentsAndDeletesItsComponents)
{
    QPointer<QWidget> box;
    QPointer<TSmoothTabPage> p1;
    {
        TSmoothTabPager pager;
        p1 = new TSmoothTabPage;
        auto* p2 = new TSmoothTabPage;
        p1->setCaption(" A ");
        p2->setCaption(" B ");
        // Components are listed in the order addComponent received them, apart from Qt parenthood:
        // box, a child of p1, comes between p1 and p2.
        pager.addComponent(p1);
        pager.addPage(p1);
        box = new QWidget(p1);
        pager.addComponent(box);
        pager.addComponent(p2);
        pager.addPage(p2);
        EXPECT_EQ(pager.components(), QList<QObject*>({p1.data(), box.data(), p2}));
        // Moving box to p2 as its parent leaves its place in the list unchanged.
        box->setParent(p2); // a new parent, the same owner and place
        EXPECT_EQ(pager.components(), QList<QObject*>({p1.data(), box.data(), p2}));
        EXPECT_EQ(pager.pageCount(), 2);
        // The caption becomes the tab's text as given, spaces included.
        EXPECT_EQ(pager.tabBar()->tabText(1), " B ");
    }
    // Leaving the scope destroyed the pager and, with it, the components it owned, so the
    // QPointers have gone null.
    EXPECT_TRUE(box.isNull());
    EXPECT_TRUE(p1.isNull());
}

TEST(SmoothTabPager, MovingPagesKeepsTabsAndContentsTogether)
{
    TSmoothTabPager pager;
    QList<TSmoothTabPage*> pages;
    for (const char* c : {"A", "B", "C"}) {
        auto* p = new TSmoothTabPage;
        p->setCaption(c);
        pager.addComponent(p);
        pager.addPage(p);
        pages << p;
    }
    pager.setActivePage(pages[2]);
    // Moving C to the front gives C, A, B in both the pages and the tab texts, and C stays the
    // active page.
    pager.movePage(pages[2], 0);
    EXPECT_EQ(pager.pageIndex(pages[2]), 0);
    EXPECT_EQ(pager.page(1), pages[0]);
    EXPECT_EQ(pager.tabBar()->tabText(0), "C");
    EXPECT_EQ(pager.activePage(), pages[2]);
    // Deleting page B outside the pager takes it out of both the page list and the components,
    // leaving C and A.
    delete pages[1];
    EXPECT_EQ(pager.pageCount(), 2);
    EXPECT_EQ(pager.components().size(), 2);
    // A, now at index 1, still has its tab text kept in step with its caption.
    pages[0]->setCaption("X");
    EXPECT_EQ(pager.tabBar()->tabText(1), "X");
}

TEST(SmoothTabPager, APageWithoutACaptionShowsNoBlankTab)
{
    TSmoothTabPager pager;
    auto* first = new TSmoothTabPage; // the ribbon's first page, which has no caption
    auto* section = new TSmoothTabPage;
    section->setCaption(" RAPORT ");
    for (TSmoothTabPage* p : {first, section}) {
        pager.addComponent(p);
        pager.addPage(p);
    }
    pager.resize(400, 100);
    pager.show();
    EXPECT_EQ(pager.pageCount(), 2) << "the page is there, its place in the order counts";
    // The page without a caption keeps index 0, but its tab is hidden, so the first visible tab
    // starts at the bar's left edge.
    EXPECT_FALSE(pager.tabBar()->isTabVisible(0));
    EXPECT_TRUE(pager.tabBar()->isTabVisible(1));
    EXPECT_EQ(pager.tabBar()->tabAt(pager.tabBar()->tabRect(1).center()), 1);
    EXPECT_LE(pager.tabBar()->tabRect(1).left(), 2) << "the first tab the user sees is the section's";
    // Giving the page a caption shows its tab again.
    first->setCaption(" WIDOK ");
    EXPECT_TRUE(pager.tabBar()->isTabVisible(0));
}

TEST(ImageListBox, RowsThatDoNotFitScrollWithAFadingIndicator)
{
    TImageListBox box;
    box.setColumns(1);
    // Twenty rows with one 30-pixel button each cannot fit in 200 pixels, so the box can scroll.
    box.setButtonSize({100, 30});
    for (int i = 0; i < 20; ++i)
        box.addItem().Tag = i;
    box.resize(110, 200);
    // The indicator is set up 5 pixels wide, which the width of its rectangle confirms below.
    box.setScrollIndicator(ScrollIndicator{true, 5, 100, true});
    box.show();
    ASSERT_GT(box.maxVerticalOffset(), 0);
    EXPECT_EQ(box.verticalOffset(), 0);
    EXPECT_FALSE(box.indicatorRect().isNull());
    EXPECT_EQ(box.indicatorRect().width(), 5);
    EXPECT_DOUBLE_EQ(box.indicatorStrength(), 1.0) << "shown as the box appears";
    // The item at the bottom before scrolling, to compare with the one there afterwards.
    const int lastBelow = box.itemAt(QPoint(50, 190));

    // The wheel scrolls by rows; the rows move up and the indicator down.
    const int indicatorTop = box.indicatorRect().top();
    // An angle delta of -240 is two wheel notches of 120 downwards. The box scrolls one row per
    // notch, so row 2 comes to the top.
    QWheelEvent wheel(QPointF(50, 50), box.mapToGlobal(QPointF(50, 50)), {}, QPoint(0, -240), Qt::NoButton, {},
                      Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(&box, &wheel);
    EXPECT_GT(box.verticalOffset(), 0);
    EXPECT_GT(box.indicatorRect().top(), indicatorTop);
    EXPECT_GT(box.itemAt(QPoint(50, 190)), lastBelow);
    EXPECT_EQ(box.itemAt(QPoint(50, 20)), 2) << "two rows up: the third row stands at the top";

    // The keys bring the selected row into view, the last one too.
    box.setFocus();
    // From 18, Down selects the last item, 19, and the box scrolls until that item's bottom edge
    // is inside the box. The offset may stop short of the maximum by the vertical spacing.
    box.setSelectedIndex(18);
    QTest::keyClick(&box, Qt::Key_Down);
    EXPECT_EQ(box.selectedIndex(), 19);
    EXPECT_GE(box.verticalOffset(), box.maxVerticalOffset() - box.appearance().VerticalSpacing);
    EXPECT_LE(box.itemRect(19).bottom(), box.height() - 1);

    // After a moment it fades away, and comes back with the next scroll.
    QElapsedTimer waited;
    waited.start();
    // Polls every 50 ms until the indicator has faded, giving up after a minute so that a fade
    // which never ends fails the test instead of hanging it.
    while (box.indicatorStrength() > 0 && waited.elapsed() < 60000)
        QTest::qWait(50);
    EXPECT_EQ(box.indicatorStrength(), 0.0);
    // Any change of the offset brings the indicator back at full strength.
    box.setVerticalOffset(0);
    EXPECT_DOUBLE_EQ(box.indicatorStrength(), 1.0);
    // Rows that fit need no indicator.
    box.resize(110, 700);
    EXPECT_EQ(box.maxVerticalOffset(), 0);
    EXPECT_TRUE(box.indicatorRect().isNull());
}

TEST(SmoothTabPager, LeavingAPageWhoseButtonHasTheFocusKeepsTheActiveDocumentWindow)
{
    // A ribbon above two document windows; the second one is active when a ribbon button is clicked.
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* pager = new TSmoothTabPager;
    auto* first = new TSmoothTabPage;
    first->setCaption(QStringLiteral("EDYCJA"));
    auto* button = new QPushButton(QStringLiteral("Kopia"), first);
    auto* second = new TSmoothTabPage;
    second->setCaption(QStringLiteral("WSTAWIANIE"));
    new QPushButton(QStringLiteral("Tekst"), second);
    pager->addPage(first);
    pager->addPage(second);
    auto* area = new QMdiArea;
    layout->addWidget(pager);
    layout->addWidget(area);
    QMdiSubWindow* one = area->addSubWindow(new QLineEdit);
    QMdiSubWindow* two = area->addSubWindow(new QLineEdit);
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    // The second document window is active while a button on the first page holds the focus.
    area->setActiveSubWindow(two);
    button->setFocus();
    ASSERT_TRUE(button->hasFocus());
    // Switching pages hides the first page and the focused button with it. The focus must leave
    // that page without activating the other document window.
    pager->setActivePage(second);
    EXPECT_EQ(area->activeSubWindow(), two) << "the focus must not wander into the other window";
    EXPECT_NE(area->activeSubWindow(), one);
    EXPECT_FALSE(first->isAncestorOf(QApplication::focusWidget()));
}

TEST(ExpanderPanel, CollapsesAndExpands)
{
    TSmoothExpanderPanel panel;
    auto* content = new QWidget;
    panel.addContent(content);
    panel.show();
    QSignalSpy spy(&panel, &TSmoothExpanderPanel::expandedChanged);
    EXPECT_TRUE(panel.expanded());
    panel.collapse();
    EXPECT_FALSE(panel.expanded());
    EXPECT_FALSE(content->isVisible());
    panel.expand();
    EXPECT_TRUE(content->isVisible());
    // One expandedChanged emission for each of the two changes.
    EXPECT_EQ(spy.count(), 2);
    EXPECT_GT(panel.minimumPanelHeight(), 0);
    // the expander button stands at the right, beside the content, in its size
    panel.setExpanderSize(30);
    panel.resize(400, 100);
    QApplication::processEvents();
    QAbstractButton* button = panel.expanderButton();
    EXPECT_EQ(button->size(), QSize(30, 30));
    EXPECT_GE(button->x(), content->mapTo(&panel, QPoint(content->width(), 0)).x());
    EXPECT_GT(button->geometry().right(), 390);
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_FALSE(panel.expanded());
    // Collapsed, the panel's least height is the expander size, 30, plus 5.
    EXPECT_EQ(panel.minimumPanelHeight(), 5 + 30);
    QApplication::processEvents();
    EXPECT_GT(button->geometry().right(), 390) << "collapsed, the button keeps its place";
}

TEST(ImageListBox, TheNavigatorStepsThroughButtonsAndTheSectionsBetweenSeparators)
{
    // items: 0 a, 1 b (disabled), 2 c, 3 separator, 4 d, 5 e, 6 separator, 7 f
    TImageListBox box;
    for (int i = 0; i < 8; ++i)
        box.addItem().Tag = i;
    box.item(1).Enabled = false;
    box.item(3).Separator = true;
    box.item(6).Separator = true;
    box.setColumns(3);
    box.resize(400, 300);
    // A footer with its navigator shown; its buttons act on the box's selection.
    BarLook footer;
    footer.Visible = footer.NavigatorVisible = true;
    box.setFooterLook(footer);
    box.show();
    TBoxNavigator* navigator = box.footerNavigator();
    ASSERT_TRUE(navigator->isVisible());
    using B = NavigatorButton;
    // Each step selects from and checks canNavigate. When to is not -1, it also clicks the button
    // and expects to to be selected.
    struct Step {
        int from;
        B button;
        int to; // -1: the button has nowhere to go
    };
    // Item steps pass over the disabled item 1 and the separator 3, so 0 goes to 2 and 2 goes to
    // 4. The sections are 0-2, 4-5 and 7. NextSection goes to the first item of the next section,
    // and PreviousSection goes from 7 to 4 and from 5 to 0. The first and last sections have
    // nowhere further to go. With nothing selected, NextItem picks 0.
    const Step steps[] = {
        {0, B::NextItem, 2},        {2, B::NextItem, 4},        {7, B::NextItem, -1},        {2, B::PreviousItem, 0},
        {0, B::PreviousItem, -1},   {0, B::NextSection, 4},     {5, B::NextSection, 7},      {7, B::NextSection, -1},
        {7, B::PreviousSection, 4}, {5, B::PreviousSection, 0}, {2, B::PreviousSection, -1}, {-1, B::NextItem, 0},
    };
    for (const Step& s : steps) {
        box.setSelectedIndex(s.from);
        EXPECT_EQ(box.canNavigate(s.button), s.to >= 0) << s.from << " " << int(s.button);
        if (s.to < 0)
            continue;
        // Clicks the centre of that button's rectangle in the navigator, as a user would.
        QTest::mouseClick(navigator, Qt::LeftButton, {}, navigator->buttonRect(s.button).center());
        EXPECT_EQ(box.selectedIndex(), s.to) << s.from << " " << int(s.button);
    }
    // a box on a page of a tab pager, without separators: its sections are the pager's pages
    // (a page without a caption shows no tab and is passed over)
    TSmoothTabPager pager;
    // The box sits on page 0 of the pages A, an empty caption, and C. NextSection passes over the
    // caption-less page 1 and activates page 2, and page 0 has no previous section.
    for (const char* caption : {"A", "", "C"}) {
        auto* page = new TSmoothTabPage;
        page->setCaption(caption);
        pager.addPage(page);
    }
    auto* onPage = new TImageListBox(pager.page(0));
    onPage->addItem();
    pager.setActivePageIndex(0);
    EXPECT_FALSE(onPage->canNavigate(B::PreviousSection));
    ASSERT_TRUE(onPage->canNavigate(B::NextSection));
    onPage->navigate(B::NextSection);
    EXPECT_EQ(pager.activePageIndex(), 2);
    // without a pager and separators there is no other section
    TImageListBox alone;
    alone.addItem();
    EXPECT_FALSE(alone.canNavigate(B::NextSection));
}
