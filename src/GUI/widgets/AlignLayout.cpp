/*
 * Stores each widget's alignment in a dynamic property and lays out a parent's widgets from it.
 * SetAlign writes the property and invalidates the parent's layout. TAlignLayout reads the
 * property on each sizing and placement pass, peeling top, bottom, left and right strips off the
 * remaining rectangle in that order and giving the rest to client widgets. TPanel is a frame that
 * installs this layout on itself.
 */
#include "GUI/widgets/AlignLayout.h"
#include <QVariant>
#include <QWidget>
#include <algorithm>

namespace gui {

namespace {
const char* const kAlign = "tolvidarAlign";

int fixedOr(int minimum, int maximum, int hint)
{
    // A fixed size (minimum equals maximum) wins; otherwise the hint is kept within the limits,
    // e.g. a hint of 30 with limits 10 to 25 gives 25.
    return minimum == maximum ? minimum : std::clamp(hint, minimum, maximum);
}

// Height of a top or bottom widget and width of a left or right one.
int dockedHeight(const QWidget* w, bool minimum)
{
    const int hint = minimum ? w->minimumSizeHint().height() : w->sizeHint().height();
    // A negative hint (an invalid size hint is -1) counts as 0.
    return fixedOr(w->minimumHeight(), w->maximumHeight(), std::max(0, hint));
}

int dockedWidth(const QWidget* w, bool minimum)
{
    const int hint = minimum ? w->minimumSizeHint().width() : w->sizeHint().width();
    return fixedOr(w->minimumWidth(), w->maximumWidth(), std::max(0, hint));
}
} // namespace

void SetAlign(QWidget* widget, TAlign align)
{
    if (!widget || AlignOf(widget) == align)
        return;
    widget->setProperty(kAlign, int(align));
    if (QWidget* parent = widget->parentWidget(); parent && parent->layout())
        parent->layout()->invalidate();
}

TAlign AlignOf(const QWidget* widget)
{
    // A widget never given an alignment has no property, which reads as 0, that is TAlign::None.
    return widget ? TAlign(widget->property(kAlign).toInt()) : TAlign::None;
}

TAlignLayout::TAlignLayout(QWidget* parent) : QLayout(parent)
{
    setContentsMargins(0, 0, 0, 0);
    setSpacing(0);
}

TAlignLayout::~TAlignLayout()
{
    // The layout items are owned and deleted here; the widgets they hold are not deleted with
    // them.
    while (QLayoutItem* item = takeAt(0))
        delete item;
}

void TAlignLayout::addItem(QLayoutItem* item)
{
    m_items.append(item);
}

QLayoutItem* TAlignLayout::itemAt(int index) const
{
    return m_items.value(index);
}

QLayoutItem* TAlignLayout::takeAt(int index)
{
    return index >= 0 && index < m_items.size() ? m_items.takeAt(index) : nullptr;
}

QSize TAlignLayout::size(bool minimum) const
{
    // Top and bottom heights add up. Left, right and client widths add up beside one another, and
    // the height of that middle band is the tallest of its members.
    int top = 0;
    int across = 0; // widest top or bottom widget
    int sides = 0;
    int middle = 0; // tallest of the left, right and client widgets
    for (QLayoutItem* item : m_items) {
        const QWidget* w = item->widget();
        if (!w || w->isHidden())
            continue;
        switch (AlignOf(w)) {
        case TAlign::Top:
        case TAlign::Bottom:
            top += dockedHeight(w, minimum);
            // A top or bottom widget's width counts only for the minimum size; the preferred size
            // ignores it.
            across = std::max(across, minimum ? w->minimumWidth() : 0);
            break;
        case TAlign::Left:
        case TAlign::Right:
            sides += dockedWidth(w, minimum);
            middle = std::max(middle, w->minimumHeight());
            break;
        case TAlign::Client: {
            const QSize s = minimum ? w->minimumSizeHint().expandedTo(w->minimumSize()) : w->sizeHint();
            sides += std::max(0, s.width());
            middle = std::max(middle, s.height());
            break;
        }
        case TAlign::None: break;
        }
    }
    const QMargins m = contentsMargins();
    // The width is the wider of the top strips and the middle band, e.g. a 100 wide top bar over a
    // 40 wide left widget and a 50 wide client gives 100.
    return QSize(std::max(across, sides) + m.left() + m.right(), top + middle + m.top() + m.bottom());
}

QSize TAlignLayout::sizeHint() const
{
    return size(false);
}

QSize TAlignLayout::minimumSize() const
{
    return size(true);
}

void TAlignLayout::setGeometry(const QRect& rect)
{
    QLayout::setGeometry(rect);
    QRect r = rect.marginsRemoved(contentsMargins());
    auto docked = [&](TAlign align, auto place) {
        for (QLayoutItem* item : m_items)
            if (QWidget* w = item->widget(); w && !w->isHidden() && AlignOf(w) == align)
                place(w);
    };
    docked(TAlign::Top, [&](QWidget* w) {
        // Each strip is cut to what is left, so in an overfull panel later widgets get zero height
        // or width, never a negative one.
        const int h = std::min(dockedHeight(w, false), std::max(0, r.height()));
        w->setGeometry(r.left(), r.top(), r.width(), h);
        r.setTop(r.top() + h);
    });
    docked(TAlign::Bottom, [&](QWidget* w) {
        const int h = std::min(dockedHeight(w, false), std::max(0, r.height()));
        // bottom()+1-h puts the widget's last row on the rectangle's last row, since QRect::bottom
        // is top plus height minus one.
        w->setGeometry(r.left(), r.bottom() + 1 - h, r.width(), h);
        r.setBottom(r.bottom() - h);
    });
    docked(TAlign::Left, [&](QWidget* w) {
        const int width = std::min(dockedWidth(w, false), std::max(0, r.width()));
        w->setGeometry(r.left(), r.top(), width, r.height());
        r.setLeft(r.left() + width);
    });
    docked(TAlign::Right, [&](QWidget* w) {
        const int width = std::min(dockedWidth(w, false), std::max(0, r.width()));
        w->setGeometry(r.right() + 1 - width, r.top(), width, r.height());
        r.setRight(r.right() - width);
    });
    // Every client widget gets the same remaining rectangle, so several client widgets overlap.
    docked(TAlign::Client, [&](QWidget* w) { w->setGeometry(r); });
}

TPanel::TPanel(QWidget* parent) : QFrame(parent)
{
    new TAlignLayout(this);
}

void TPanel::addDocked(QWidget* widget, TAlign align)
{
    // Reparenting first makes this panel the parent, so SetAlign invalidates this panel's layout.
    widget->setParent(this);
    SetAlign(widget, align);
    layout()->addWidget(widget);
}

} // namespace gui
