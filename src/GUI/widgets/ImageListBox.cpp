/*
 * Shows a list of picture items with captions, in one sideways-scrolling row or in a grid of rows,
 * with optional header and footer bars carrying navigators. Every change goes through changed(),
 * which does nothing inside a beginUpdate/endUpdate bracket and otherwise re-clamps both scroll
 * offsets, places the row arrows and repaints. Geometry is computed on demand: itemArea is the
 * space inside the bars and spacing, and itemRect places each visible item by its slot, or by
 * flowRect when separators break the grid. Painting, hit testing and moves by key or navigator all
 * ask itemRect. The selection is an item index or -1.
 */
#include "GUI/widgets/ImageListBox.h"
#include "GUI/widgets/SmoothTabPager.h"
#include "platform/ClosedTextDocument.h"
#include "platform/PlainText.h"
#include <QHelpEvent>
#include <algorithm>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QTabBar>
#include <QAbstractTextDocumentLayout>
#include <QTextDocument>
#include <QToolButton>
#include <QTimer>
#include <QToolTip>
#include <QWheelEvent>

namespace gui {

namespace {
// Width of the arrows at the ends of a row that does not fit.
constexpr int ScrollArrowWidth = 16;
// A fading indicator stays a second at full strength and fades out in half a second.
constexpr int IndicatorHold = 1000;
// The fade lasts 500 ms in 40 ms steps, so the strength drops by 0.08 each tick and reaches zero
// after 13 ticks.
constexpr int IndicatorFadeTime = 500;
constexpr int IndicatorFadeStep = 40;
} // namespace

TImageListBox::TImageListBox(QWidget* parent) : QWidget(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    m_header = new QLabel(this);
    m_header->setObjectName(QStringLiteral("Header"));
    m_header->hide();
    m_footer = new QLabel(this);
    m_footer->setObjectName(QStringLiteral("Footer"));
    m_footer->hide();
    for (QLabel* bar : {m_header, m_footer}) {
        bar->setAutoFillBackground(true);
        bar->setContentsMargins(20, 0, 0, 0);
    }
    m_headerNavigator = new TBoxNavigator(m_header);
    m_headerNavigator->setObjectName(QStringLiteral("HeaderNavigator"));
    m_footerNavigator = new TBoxNavigator(m_footer);
    m_footerNavigator->setObjectName(QStringLiteral("FooterNavigator"));
    for (TBoxNavigator* navigator : {m_headerNavigator, m_footerNavigator}) {
        navigator->hide();
        // Both navigators ask this box, so the header and footer always agree on which buttons are
        // enabled.
        navigator->canGo = [this](NavigatorButton button) { return canNavigate(button); };
        navigator->go = [this](NavigatorButton button) { navigate(button); };
    }
    m_scrollLeft = new QToolButton(this);
    m_scrollLeft->setObjectName(QStringLiteral("ScrollLeft"));
    m_scrollLeft->setArrowType(Qt::LeftArrow);
    m_scrollRight = new QToolButton(this);
    m_scrollRight->setObjectName(QStringLiteral("ScrollRight"));
    m_scrollRight->setArrowType(Qt::RightArrow);
    for (QToolButton* arrow : {m_scrollLeft, m_scrollRight}) {
        arrow->setAutoRaise(true);
        // Auto-repeat keeps scrolling while an arrow is held down.
        arrow->setAutoRepeat(true);
        arrow->setFocusPolicy(Qt::NoFocus);
        arrow->hide();
    }
    // One arrow click scrolls by one item width plus spacing.
    const auto step = [this] { return m_look.ItemWidth + m_look.HorizontalSpacing; };
    connect(m_scrollLeft, &QToolButton::clicked, this, [this, step] { setScrollOffset(m_scroll - step()); });
    connect(m_scrollRight, &QToolButton::clicked, this, [this, step] { setScrollOffset(m_scroll + step()); });
    // Fading: a moment at full strength, then out in steps.
    m_fadeTimer = new QTimer(this);
    m_fadeTimer->setInterval(IndicatorFadeStep);
    m_holdTimer = new QTimer(this);
    m_holdTimer->setSingleShot(true);
    m_holdTimer->setInterval(IndicatorHold);
    // The hold timer fires once and starts the repeating fade timer, so the fade begins a second
    // after the last wake.
    connect(m_holdTimer, &QTimer::timeout, m_fadeTimer, qOverload<>(&QTimer::start));
    connect(m_fadeTimer, &QTimer::timeout, this, [this] {
        m_fade = std::max(0.0, m_fade - IndicatorFadeStep / double(IndicatorFadeTime));
        // The fade timer also stops when fading is turned off during a fade.
        if (m_fade <= 0.0 || !m_indicator.Fading)
            m_fadeTimer->stop();
        // Each step repaints only the indicator's rectangle, grown by one pixel.
        update(indicatorRect().adjusted(-1, -1, 1, 1));
    });
}

TImageListBox::~TImageListBox() = default;

ImageListItem& TImageListBox::addItem()
{
    return insertItem(count());
}

ImageListItem& TImageListBox::insertItem(int index)
{
    // Out-of-range indexes are clamped, so -5 inserts at the front and count()+3 appends.
    index = std::clamp(index, 0, count());
    m_items.insert(index, ImageListItem{});
    // The selection follows its item: inserting at or before the selected index shifts it up by
    // one.
    if (m_selected >= index)
        ++m_selected;
    changed();
    return m_items[index];
}

void TImageListBox::deleteItem(int index)
{
    if (index < 0 || index >= count())
        return;
    m_items.removeAt(index);
    // Deleting the selected item clears the selection; deleting one before it shifts the selection
    // down.
    if (m_selected == index)
        m_selected = -1;
    else if (m_selected > index)
        --m_selected;
    changed();
}

void TImageListBox::clearItems()
{
    m_items.clear();
    m_selected = -1;
    changed();
}

void TImageListBox::setSelectedIndex(int index)
{
    // Any index outside -1 to count()-1 becomes -1, and selectionChanged fires only on a real
    // change.
    if (index < -1 || index >= count())
        index = -1;
    if (index == m_selected)
        return;
    m_selected = index;
    changed();
    emit selectionChanged(index);
}

int TImageListBox::rowWidth() const
{
    const int n = visibleCount();
    // n items with n-1 gaps, e.g. 3 items 64 wide with spacing 8 give 208.
    return n == 0 ? 0 : n * (m_look.ItemWidth + m_look.HorizontalSpacing) - m_look.HorizontalSpacing;
}

bool TImageListBox::overflows() const
{
    const int h = m_look.HorizontalSpacing;
    // Only a single-row box scrolls sideways; it overflows when its row is wider than the box less
    // one spacing at each end.
    return singleRow() && rowWidth() > width() - 2 * h;
}

int TImageListBox::maxScrollOffset() const
{
    // itemArea already shrinks by the arrow width when the row overflows, so the largest offset
    // leaves room for the arrows.
    return overflows() ? std::max(0, rowWidth() - itemArea().width()) : 0;
}

void TImageListBox::setScrollOffset(int offset)
{
    // The offset is clamped to 0..maxScrollOffset, and an unchanged offset repaints nothing.
    offset = std::clamp(offset, 0, maxScrollOffset());
    if (offset == m_scroll)
        return;
    m_scroll = offset;
    placeScrollArrows();
    update();
}

QRect TImageListBox::rowsArea() const
{
    return QRect(0, headerHeight(), width(), std::max(0, height() - headerHeight() - footerHeight()));
}

int TImageListBox::maxVerticalOffset() const
{
    // When singleRow() holds there is no vertical scrolling.
    if (singleRow())
        return 0;
    return std::max(0, contentHeight() - rowsArea().height());
}

void TImageListBox::setVerticalOffset(int offset)
{
    offset = std::clamp(offset, 0, maxVerticalOffset());
    if (offset == m_vscroll)
        return;
    m_vscroll = offset;
    // Every vertical scroll brings the indicator back to full strength and restarts its hold.
    wakeIndicator();
    update();
}

void TImageListBox::setScrollIndicator(const ScrollIndicator& indicator)
{
    m_indicator = indicator;
    wakeIndicator();
    update();
}

void TImageListBox::wakeIndicator()
{
    m_fade = 1.0;
    m_fadeTimer->stop();
    // The hold starts only for a visible, fading indicator on content that can scroll; otherwise
    // the indicator stays at full strength.
    if (m_indicator.Visible && m_indicator.Fading && maxVerticalOffset() > 0)
        m_holdTimer->start();
    else
        m_holdTimer->stop();
}

QRect TImageListBox::indicatorRect() const
{
    const int max = maxVerticalOffset();
    if (!m_indicator.Visible || max <= 0 || m_indicator.Size <= 0)
        return {};
    const QRect rows = rowsArea();
    const int content = contentHeight();
    // The thumb's length is the visible share of the content, at least twice the indicator's
    // width, e.g. rows 200 high, content 800 and size 4 give max(8, 50) = 50.
    const int thumb = std::max(2 * m_indicator.Size, rows.height() * rows.height() / std::max(1, content));
    // The thumb travels the rows' height less its own length, in proportion to the offset, e.g.
    // offset 300 of a maximum of 600 puts it 75 below the rows' top.
    const int top = rows.top() + (rows.height() - thumb) * m_vscroll / max;
    return QRect(rows.right() - m_indicator.Size - 1, top, m_indicator.Size, thumb);
}

double TImageListBox::indicatorStrength() const
{
    if (indicatorRect().isNull())
        return 0.0;
    // The opacity is a percentage clamped to 0..100, multiplied by the current fade when fading.
    return std::clamp(m_indicator.Opacity, 0, 100) / 100.0 * (m_indicator.Fading ? m_fade : 1.0);
}

void TImageListBox::ensureVisible(int index)
{
    const QRect r = itemRect(index);
    // The vertical pass scrolls just enough to bring the item's top or bottom edge inside the
    // rows; the horizontal pass then does the same against itemArea when the row overflows.
    if (!r.isNull() && maxVerticalOffset() > 0) {
        const QRect rows = rowsArea();
        if (r.top() < rows.top())
            setVerticalOffset(m_vscroll - (rows.top() - r.top()));
        else if (r.bottom() > rows.bottom())
            setVerticalOffset(m_vscroll + (r.bottom() - rows.bottom()));
    }
    const QRect area = itemArea();
    if (r.isNull() || !overflows())
        return;
    if (r.left() < area.left())
        setScrollOffset(m_scroll - (area.left() - r.left()));
    else if (r.right() > area.right())
        setScrollOffset(m_scroll + (r.right() - area.right()));
}

void TImageListBox::placeScrollArrows()
{
    const bool on = overflows();
    // A row that no longer overflows resets its offset to 0; one that still overflows is clamped
    // into the new range.
    if (!on)
        m_scroll = 0;
    else
        m_scroll = std::clamp(m_scroll, 0, maxScrollOffset());
    const int top = headerHeight();
    const int h = std::max(0, height() - top - footerHeight());
    m_scrollLeft->setGeometry(0, top, ScrollArrowWidth, h);
    m_scrollRight->setGeometry(width() - ScrollArrowWidth, top, ScrollArrowWidth, h);
    m_scrollLeft->setVisible(on);
    m_scrollRight->setVisible(on);
    // Each arrow is disabled at its own end of the range.
    m_scrollLeft->setEnabled(m_scroll > 0);
    m_scrollRight->setEnabled(m_scroll < maxScrollOffset());
}

void TImageListBox::setRows(int rows)
{
    // Rows are at least 1; columns may be 0, which lets the width decide the column count.
    m_rows = std::max(1, rows);
    changed();
}

void TImageListBox::setColumns(int columns)
{
    m_columns = std::max(0, columns);
    changed();
}

void TImageListBox::setButtonSize(const QSize& size)
{
    m_look.ItemWidth = size.width();
    m_look.ItemHeight = size.height();
    // updateGeometry tells the parent's layout that the size hint changed.
    updateGeometry();
    changed();
}

void TImageListBox::setCaptionsVisible(bool on)
{
    m_look.TextVisible = on;
    changed();
}

void TImageListBox::setAppearance(const ItemAppearance& look)
{
    m_look = look;
    updateGeometry();
    changed();
}

int TImageListBox::visibleCount() const
{
    return int(std::count_if(m_items.begin(), m_items.end(), [](const ImageListItem& it) { return it.Visible; }));
}

int TImageListBox::rowCount() const
{
    // A fixed column count gives the rows by ceiling division, e.g. 7 items in 3 columns make 3
    // rows. With rows set to 1 the box keeps one row; otherwise the columns that fit the width
    // decide.
    if (m_columns > 0)
        return std::max(1, (visibleCount() + m_columns - 1) / m_columns);
    if (m_rows == 1)
        return 1;
    const int cols = visibleColumns();
    return std::max(1, (visibleCount() + cols - 1) / cols);
}

BarLook TImageListBox::barLook(const QLabel* bar, BarLook look)
{
    // The stored look is returned with Visible read from the bar itself, since the bar may have
    // been shown or hidden directly.
    look.Visible = !bar->isHidden();
    return look;
}

void TImageListBox::applyNavigator(TBoxNavigator* navigator, const BarLook& look)
{
    navigator->setButtonSize(look.NavigatorButtonSize);
    navigator->setShape(look.Shape);
    navigator->setVisible(look.NavigatorVisible);
}

void TImageListBox::setHeaderLook(const BarLook& look)
{
    m_headerLook = look;
    m_header->setVisible(look.Visible);
    applyNavigator(m_headerNavigator, look);
    placeBars();
}

void TImageListBox::setFooterLook(const BarLook& look)
{
    m_footerLook = look;
    m_footer->setVisible(look.Visible);
    applyNavigator(m_footerNavigator, look);
    placeBars();
}

bool TImageListBox::selectable(int index) const
{
    const ImageListItem& it = m_items.at(index);
    // Hidden, disabled and separator items are skipped by navigation.
    return it.Visible && it.Enabled && !it.Separator;
}

int TImageListBox::sectionOf(int index) const
{
    // An item's section is the number of visible separators before it, e.g. the items after the
    // second separator are in section 2.
    int section = 0;
    for (int i = 0; i < index; ++i)
        if (m_items.at(i).Visible && m_items.at(i).Separator)
            ++section;
    return section;
}

TSmoothTabPager* TImageListBox::hostPager() const
{
    for (QWidget* w = parentWidget(); w; w = w->parentWidget())
        if (auto* pager = qobject_cast<TSmoothTabPager*>(w))
            return pager;
    return nullptr;
}

// The item a button steps to; -1 when there is none (or when it changes the page instead).
int TImageListBox::navigationTarget(NavigatorButton button) const
{
    switch (button) {
    case NavigatorButton::NextItem:
        for (int i = m_selected + 1; i < count(); ++i)
            if (selectable(i))
                return i;
        return -1;
    case NavigatorButton::PreviousItem:
        // With no selection, PreviousItem starts from the last item and NextItem from the first.
        for (int i = (m_selected < 0 ? count() : m_selected) - 1; i >= 0; --i)
            if (selectable(i))
                return i;
        return -1;
    case NavigatorButton::NextSection: {
        // With no selection the current section counts as -1, so NextSection picks the first
        // selectable item.
        const int current = m_selected < 0 ? -1 : sectionOf(m_selected);
        for (int i = m_selected + 1; i < count(); ++i)
            if (selectable(i) && sectionOf(i) > current)
                return i;
        return -1;
    }
    case NavigatorButton::PreviousSection: {
        if (m_selected < 0)
            return -1;
        const int current = sectionOf(m_selected);
        int target = -1;
        // the first button of the nearest earlier section that has one
        for (int i = m_selected - 1; i >= 0; --i) {
            if (!selectable(i) || sectionOf(i) >= current)
                continue;
            // Walking backwards, the scan keeps taking earlier items of the first earlier section
            // it meets and stops at the section before that, so the target is that section's first
            // selectable item.
            if (target >= 0 && sectionOf(i) != sectionOf(target))
                break;
            target = i;
        }
        return target;
    }
    }
    return -1;
}

// The next or previous page of the host pager that shows its tab; -1 when there is none.
int TImageListBox::sectionPage(NavigatorButton button) const
{
    const TSmoothTabPager* pager = hostPager();
    if (!pager)
        return -1;
    const int step = button == NavigatorButton::NextSection ? 1 : -1;
    // Pages whose tab is hidden are skipped, e.g. from page 1 with page 2's tab hidden,
    // NextSection goes to page 3.
    for (int page = pager->activePageIndex() + step; page >= 0 && page < pager->pageCount(); page += step)
        if (pager->tabBar()->isTabVisible(page))
            return page;
    return -1;
}

bool TImageListBox::canNavigate(NavigatorButton button) const
{
    const bool section = button == NavigatorButton::NextSection || button == NavigatorButton::PreviousSection;
    // Section buttons turn the host pager's pages only when the box has no visible separators;
    // with separators they move between sections inside the box.
    if (section && !hasSeparators()) {
        return sectionPage(button) >= 0;
    }
    return navigationTarget(button) >= 0;
}

void TImageListBox::navigate(NavigatorButton button)
{
    if (!canNavigate(button))
        return;
    const bool section = button == NavigatorButton::NextSection || button == NavigatorButton::PreviousSection;
    if (section && !hasSeparators()) {
        // canNavigate has already checked that sectionPage gives a page, so hostPager is not null
        // here.
        hostPager()->setActivePageIndex(sectionPage(button));
        return;
    }
    const int target = navigationTarget(button);
    setSelectedIndex(target);
    ensureVisible(target);
}

void TImageListBox::setHeaderVisible(bool on)
{
    m_header->setVisible(on);
    placeBars();
}

bool TImageListBox::headerVisible() const
{
    return !m_header->isHidden();
}

void TImageListBox::setHeaderCaption(const QString& text)
{
    platform::setPlainText(m_header, text);
}

QString TImageListBox::headerCaption() const
{
    return m_header->text();
}

void TImageListBox::setFooterVisible(bool on)
{
    m_footer->setVisible(on);
    placeBars();
}

bool TImageListBox::footerVisible() const
{
    return !m_footer->isHidden();
}

void TImageListBox::setFooterCaption(const QString& text)
{
    platform::setPlainText(m_footer, text);
}

QString TImageListBox::footerCaption() const
{
    return m_footer->text();
}

void TImageListBox::beginUpdate()
{
    ++m_updateCount;
}

void TImageListBox::endUpdate()
{
    // Unbalanced endUpdate calls are ignored, and only the last of nested brackets runs changed.
    if (m_updateCount > 0 && --m_updateCount == 0)
        changed();
}

void TImageListBox::changed()
{
    if (m_updateCount > 0)
        return;
    placeScrollArrows();
    // The vertical offset is re-clamped, so deleting items or growing the box does not leave it
    // past the content.
    m_vscroll = std::clamp(m_vscroll, 0, maxVerticalOffset());
    // The navigators repaint because which of their buttons are enabled depends on the items and
    // the selection.
    m_headerNavigator->update();
    m_footerNavigator->update();
    update();
}

QRect TImageListBox::itemArea() const
{
    QRect r = rect();
    r.setTop(r.top() + headerHeight());
    r.setBottom(r.bottom() - footerHeight());
    // Items keep one spacing from every edge, plus the arrow width at both sides when the row
    // overflows.
    const int h = m_look.HorizontalSpacing + (overflows() ? ScrollArrowWidth : 0);
    const int v = m_look.VerticalSpacing;
    return r.adjusted(h, v, -h, -v);
}

int TImageListBox::visibleColumns() const
{
    if (m_columns > 0)
        return m_columns;
    const int w = m_look.ItemWidth + m_look.HorizontalSpacing;
    // The columns that fit: item width plus spacing each, with the last spacing not needed, e.g.
    // an area 300 wide, items 64 wide and spacing 8 give (300+8)/72 = 4.
    return std::max(1, (itemArea().width() + m_look.HorizontalSpacing) / std::max(1, w));
}

int TImageListBox::slotOf(int index) const
{
    // The slot counts only the visible items before the index; a hidden or out-of-range index has
    // no slot (-1).
    if (index < 0 || index >= count() || !m_items.at(index).Visible)
        return -1;
    int slot = 0;
    for (int i = 0; i < index; ++i)
        if (m_items.at(i).Visible)
            ++slot;
    return slot;
}

bool TImageListBox::hasSeparators() const
{
    return std::any_of(m_items.begin(), m_items.end(),
                       [](const ImageListItem& it) { return it.Visible && it.Separator; });
}

QRect TImageListBox::flowRect(int index) const
{
    const QRect area = itemArea();
    const int cols = visibleColumns();
    const int step = m_look.ItemWidth + m_look.HorizontalSpacing;
    int top = area.top() - m_vscroll;
    int col = 0;
    for (int i = 0; i < count(); ++i) {
        const ImageListItem& it = m_items.at(i);
        if (!it.Visible)
            continue;
        // A separator closes a partly filled row, starts a new one and takes SeparatorSpacing of
        // height; its rect spans all the columns.
        if (it.Separator) {
            if (col > 0)
                top += m_look.ItemHeight + m_look.VerticalSpacing;
            col = 0;
            if (i == index)
                return QRect(area.left(), top, cols * step - m_look.HorizontalSpacing, m_look.SeparatorSpacing);
            top += m_look.SeparatorSpacing;
            continue;
        }
        if (i == index)
            return QRect(area.left() + col * step, top, m_look.ItemWidth, m_look.ItemHeight);
        if (++col == cols) {
            col = 0;
            top += m_look.ItemHeight + m_look.VerticalSpacing;
        }
    }
    return {};
}

int TImageListBox::contentHeight() const
{
    const int rowStep = m_look.ItemHeight + m_look.VerticalSpacing;
    // An empty box still holds one vertical spacing.
    if (visibleCount() == 0)
        return m_look.VerticalSpacing;
    if (!hasSeparators())
        return m_look.VerticalSpacing + rowCount() * rowStep;
    const int cols = visibleColumns();
    int height = m_look.VerticalSpacing;
    int col = 0;
    for (const ImageListItem& it : m_items) {
        if (!it.Visible)
            continue;
        if (it.Separator) {
            if (col > 0)
                height += rowStep;
            col = 0;
            height += m_look.SeparatorSpacing;
        } else if (++col == cols) {
            col = 0;
            height += rowStep;
        }
    }
    // A partly filled last row still counts as a full row.
    return col > 0 ? height + rowStep : height;
}

void TImageListBox::setBackgroundPicture(const QImage& picture)
{
    m_background = picture;
    changed();
}

QRect TImageListBox::itemRect(int index) const
{
    // Grids with separators go through flowRect; a single row and grids without separators use the
    // simple slot arithmetic below.
    if (index >= 0 && index < count() && m_items.at(index).Visible && (m_columns > 0 || m_rows != 1) && hasSeparators())
        return flowRect(index);
    const int slot = slotOf(index);
    if (slot < 0)
        return {};
    const int cols = visibleColumns();
    const QRect area = itemArea();
    // A single row places the items side by side whatever the column count, shifted by the
    // horizontal offset.
    const int col = singleRow() ? slot : slot % cols;
    const int row = singleRow() ? 0 : slot / cols;
    return QRect(area.left() - m_scroll + col * (m_look.ItemWidth + m_look.HorizontalSpacing),
                 area.top() - m_vscroll + row * (m_look.ItemHeight + m_look.VerticalSpacing), m_look.ItemWidth,
                 m_look.ItemHeight);
}

QRect TImageListBox::pictureRect(int index) const
{
    const QRect item = itemRect(index);
    if (item.isNull())
        return {};
    const QRect room = item.marginsRemoved(m_look.PictureMargins);
    // A picture size of 0 or less means the whole room; a larger one is capped to the room.
    const int w = m_look.PictureWidth > 0 ? std::min(m_look.PictureWidth, room.width()) : room.width();
    const int h = m_look.PictureHeight > 0 ? std::min(m_look.PictureHeight, room.height()) : room.height();
    QRect r(0, 0, std::max(0, w), std::max(0, h));
    switch (m_look.PictureAlign) {
    case ItemAlign::Top: r.moveTopLeft({room.left() + (room.width() - r.width()) / 2, room.top()}); break;
    case ItemAlign::Bottom: r.moveBottomLeft({room.left() + (room.width() - r.width()) / 2, room.bottom()}); break;
    case ItemAlign::Left: r.moveTopLeft({room.left(), room.top() + (room.height() - r.height()) / 2}); break;
    case ItemAlign::Right: r.moveTopRight({room.right(), room.top() + (room.height() - r.height()) / 2}); break;
    // Any other alignment, None included, centres the picture.
    default: r.moveCenter(room.center());
    }
    return r;
}

QRect TImageListBox::captionRect(int index) const
{
    const QRect item = itemRect(index);
    if (item.isNull() || !m_look.TextVisible)
        return {};
    const int w = m_look.TextWidth > 0 ? m_look.TextWidth : item.width();
    // Without a set text height the caption gets two lines of the caption font.
    const int h = m_look.TextHeight > 0 ? m_look.TextHeight : 2 * QFontMetrics(m_look.CaptionFont).height();
    QRect r(0, 0, std::max(0, w), h);
    int top = item.top() + m_look.TextTop + m_look.TextMargins.top();
    // Vertical centring wins; with no set top and no set height the caption sits at the item's
    // bottom; otherwise it starts TextTop plus the top margin below the item's top.
    if (m_look.CaptionPlacement & Qt::AlignVCenter)
        top = item.top() + (item.height() - h) / 2;
    else if (m_look.TextTop == 0 && m_look.TextHeight == 0)
        top = item.bottom() - h;
    const int left = m_look.TextAlign == ItemAlign::Right ? item.right() - m_look.TextLeft - w
                                                          : item.left() + m_look.TextLeft;
    r.moveTopLeft({left + m_look.TextMargins.left(), top});
    return r;
}

int TImageListBox::itemAt(const QPoint& pos) const
{
    if (overflows() && (pos.x() < itemArea().left() || pos.x() > itemArea().right()))
        return -1; // under an arrow
    if (maxVerticalOffset() > 0 && (pos.y() < headerHeight() || pos.y() >= height() - footerHeight()))
        return -1; // a row scrolled under a bar
    // The first item whose rect holds the point wins.
    for (int i = 0; i < count(); ++i)
        if (itemRect(i).contains(pos))
            return i;
    return -1;
}

QSize TImageListBox::sizeHint() const
{
    const int h = contentHeight() + headerHeight() + footerHeight();
    // The width asks for all items in one row (at least one item's width) with spacing at both
    // ends; the height is the content plus the bars.
    return {std::max(1, count()) * (m_look.ItemWidth + m_look.HorizontalSpacing) + m_look.HorizontalSpacing, h};
}

void TImageListBox::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // The background picture is drawn unscaled at the top left, before any clipping.
    if (!m_background.isNull())
        p.drawImage(0, 0, m_background);
    p.setRenderHint(QPainter::Antialiasing);
    if (overflows()) // the arrows keep the ends
        p.setClipRect(QRect(itemArea().left(), 0, itemArea().width(), height()));
    else if (maxVerticalOffset() > 0) // rows scrolled away stay off the bars
        p.setClipRect(rowsArea());
    for (int i = 0; i < count(); ++i) {
        const QRect r = itemRect(i);
        // Items with no rect, or lying outside the widget, are skipped.
        if (r.isNull() || !r.intersects(rect()))
            continue;
        const ImageListItem& it = m_items.at(i);
        if (it.Separator) {
            if (i == m_selected)
                p.fillRect(r, palette().color(QPalette::Highlight).lighter(170));
            p.setPen(palette().color(QPalette::Mid));
            p.drawLine(r.left() + 4, r.center().y(), r.right() - 4, r.center().y());
            continue;
        }
        if (i == m_selected) {
            p.setPen(palette().color(QPalette::Highlight));
            p.setBrush(palette().color(QPalette::Highlight).lighter(170));
            p.drawRoundedRect(r.adjusted(0, 0, -1, -1), 4, 4);
        }
        const QRect picRect = pictureRect(i);
        if (!it.Picture.isNull() && picRect.isValid()) {
            // Without stretch the picture keeps its own size, centred on the picture rect and cut
            // only by the painter's clip.
            const QImage scaled = m_look.PictureStretch ? it.Picture.scaled(
                                      picRect.size(),
                                      m_look.PictureKeepAspect ? Qt::KeepAspectRatio : Qt::IgnoreAspectRatio,
                                      Qt::SmoothTransformation)
                                                        : it.Picture;
            p.drawImage(picRect.center() - QPoint(scaled.width() / 2, scaled.height() / 2), scaled);
        }
        const QRect textRect = captionRect(i);
        if (!textRect.isNull() && !it.Caption.isEmpty()) {
            // Captions are rich text: "<p>" breaks the lines, "&nbsp;" centres them.
            platform::ClosedTextDocument doc;
            doc.setDocumentMargin(0);
            doc.setDefaultFont(m_look.CaptionFont);
            doc.setTextWidth(textRect.width());
            const QColor colour = it.Enabled ? palette().color(QPalette::WindowText)
                                             : palette().color(QPalette::Disabled, QPalette::WindowText);
            // The colour goes into both the style sheet and the paint context below.
            doc.setDefaultStyleSheet(QStringLiteral("p { margin: 0; } body { color: %1; }").arg(colour.name()));
            // The lines come fitted to the width: a line whose filler brings it close to the width is
            // not broken again (that pushed the second line out of the button).
            QTextOption option = doc.defaultTextOption();
            option.setWrapMode(QTextOption::NoWrap);
            if (m_look.CaptionTextAlign & Qt::AlignHorizontal_Mask)
                option.setAlignment(m_look.CaptionTextAlign & Qt::AlignHorizontal_Mask);
            doc.setDefaultTextOption(option);
            doc.setHtml(it.Caption);
            // save and restore keep the translation and the caption's clip from reaching the next
            // item.
            p.save();
            p.translate(textRect.topLeft());
            if (m_look.CaptionTextAlign & Qt::AlignVCenter)
                p.translate(0, std::max(0.0, (textRect.height() - doc.size().height()) / 2));
            // the caption colour reaches the text through the layout's palette
            QAbstractTextDocumentLayout::PaintContext context;
            context.palette.setColor(QPalette::Text, colour);
            context.clip = QRectF(QPointF(0, 0), textRect.size());
            p.setClipRect(context.clip, Qt::IntersectClip);
            doc.documentLayout()->draw(&p, context);
            p.restore();
        }
    }
    const double strength = indicatorStrength();
    if (strength > 0) {
        QColor bar = palette().color(QPalette::WindowText);
        bar.setAlphaF(float(0.55 * strength));
        // Clipping is turned off so that the item clip does not cut the indicator.
        p.setClipping(false);
        p.setPen(Qt::NoPen);
        p.setBrush(bar);
        const QRect r = indicatorRect();
        // A corner radius of half the width gives the thumb round ends.
        p.drawRoundedRect(r, r.width() / 2.0, r.width() / 2.0);
    }
}

void TImageListBox::mousePressEvent(QMouseEvent* event)
{
    const int index = itemAt(event->position().toPoint());
    // A disabled item neither takes the selection nor emits itemMouseDown; a press on an enabled
    // item selects it, whatever the mouse button.
    if (index < 0 || !m_items.at(index).Enabled) {
        QWidget::mousePressEvent(event);
        return;
    }
    setSelectedIndex(index);
    emit itemMouseDown(index, event->button());
}

void TImageListBox::mouseMoveEvent(QMouseEvent* event)
{
    const int index = itemAt(event->position().toPoint());
    if (index != m_hover) {
        m_hover = index;
        // itemMouseEnter fires once each time the mouse reaches a new item, not on moves within
        // it.
        if (index >= 0)
            emit itemMouseEnter(index);
    }
    QWidget::mouseMoveEvent(event);
}

void TImageListBox::leaveEvent(QEvent* event)
{
    m_hover = -1;
    QWidget::leaveEvent(event);
}

void TImageListBox::mouseDoubleClickEvent(QMouseEvent* event)
{
    const int index = itemAt(event->position().toPoint());
    if (index < 0) {
        QWidget::mouseDoubleClickEvent(event);
        return;
    }
    emit itemDoubleClick(index);
}

void TImageListBox::keyPressEvent(QKeyEvent* event)
{
    // The keyDown handler may delete the box, so the guard stops the method from touching it
    // afterwards.
    const QPointer<TImageListBox> alive(this);
    emit keyDown(event->key(), event->modifiers());
    if (!alive)
        return;
    // Shift with an arrow moves the selected button (the owner's key handler), not the selection.
    if (event->modifiers() & Qt::ShiftModifier && (event->key() == Qt::Key_Left || event->key() == Qt::Key_Right))
        return;
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter: emit enterPressed(); return;
    case Qt::Key_Left:
        // Left and Right step by list index, and at the ends they still scroll the current
        // selection into view.
        if (m_selected > 0)
            setSelectedIndex(m_selected - 1);
        ensureVisible(m_selected);
        return;
    case Qt::Key_Right:
        if (m_selected + 1 < count())
            setSelectedIndex(m_selected + 1);
        ensureVisible(m_selected);
        return;
    case Qt::Key_Up:
    case Qt::Key_Down:
        // Up and down walk the rows of a box with a fixed column count.
        if (m_columns > 0) {
            const int next = m_selected + (event->key() == Qt::Key_Up ? -m_columns : m_columns);
            // Up and Down move by one row of columns and stop at the ends; with no selection they
            // select the first item.
            if (m_selected >= 0 && next >= 0 && next < count())
                setSelectedIndex(next);
            else if (m_selected < 0 && count() > 0)
                setSelectedIndex(0);
            ensureVisible(m_selected);
            return;
        }
        QWidget::keyPressEvent(event);
        return;
    default: QWidget::keyPressEvent(event);
    }
}

void TImageListBox::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The bars and navigators are placed again on every resize, which also runs changed.
    placeBars();
}

void TImageListBox::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Showing wakes the indicator, so a scrollable box shows it at full strength first.
    wakeIndicator();
}

void TImageListBox::placeBars()
{
    m_header->setGeometry(0, 0, width(), m_headerLook.Height);
    // The bar heights come from the stored looks.
    m_footer->setGeometry(0, height() - m_footerLook.Height, width(), m_footerLook.Height);
    m_headerNavigator->placeInBar();
    m_footerNavigator->placeInBar();
    updateGeometry();
    changed();
}

void TImageListBox::wheelEvent(QWheelEvent* event)
{
    // A box that can scroll vertically moves one row per 120-unit wheel notch; a box that neither
    // overflows nor scrolls passes the wheel on.
    if (!overflows() && maxVerticalOffset() > 0) {
        // Integer division drops partial notches, so a movement under 120 units scrolls nothing.
        const int notches = event->angleDelta().y() / 120;
        setVerticalOffset(m_vscroll - notches * (m_look.ItemHeight + m_look.VerticalSpacing));
        event->accept();
        return;
    }
    if (!overflows()) {
        QWidget::wheelEvent(event);
        return;
    }
    const QPoint delta = event->angleDelta();
    // An overflowing row takes horizontal wheel movement first, else vertical, one item step per
    // notch.
    const int notches = (delta.x() != 0 ? delta.x() : delta.y()) / 120;
    setScrollOffset(m_scroll - notches * (m_look.ItemWidth + m_look.HorizontalSpacing));
    event->accept();
}

bool TImageListBox::event(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const int index = itemAt(help->pos());
        if (index >= 0 && !m_items.at(index).Hint.isEmpty())
            QToolTip::showText(help->globalPos(), platform::PlainToolTip(m_items.at(index).Hint), this);
        else
            QToolTip::hideText();
        // Tooltip events are always consumed; an item without a hint hides any tooltip.
        return true;
    }
    return QWidget::event(event);
}

} // namespace gui
