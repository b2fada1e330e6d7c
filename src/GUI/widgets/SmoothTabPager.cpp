/*
 * Implements a captioned page widget and a pager that shows such pages through a tab bar stacked
 * above a stacked widget. The tab bar decides the current index and the order: its currentChanged
 * switches the stack and is re-emitted, and its tabMoved reorders m_pages and the stack to match.
 * m_pages, the tabs and the stack use the same index for a page, which addPage, the destroyed
 * handler, tabMoved and refreshCaption keep aligned. Separately, the pager keeps guarded pointers
 * to components and deletes them in its destructor, the last one added first.
 */
#include "GUI/widgets/SmoothTabPager.h"
#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QStackedWidget>
#include <QTabBar>
#include <QVBoxLayout>

namespace gui {

TSmoothTabPage::TSmoothTabPage(QWidget* parent) : QWidget(parent) {}

void TSmoothTabPage::setCaption(const QString& caption)
{
    m_caption = caption;
    // The pager listens to this signal and updates the tab text and visibility through
    // refreshCaption.
    emit captionChanged();
}

TSmoothTabPager::TSmoothTabPager(QWidget* parent) : QWidget(parent)
{
    m_tabs = new QTabBar(this);
    m_tabs->setObjectName(QStringLiteral("TabBar"));
    m_tabs->setExpanding(false);
    m_tabs->setDrawBase(false);
    m_stack = new QStackedWidget(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_tabs);
    // Stretch 1 gives the stack all the extra height, and the tab bar keeps its size hint.
    layout->addWidget(m_stack, 1);
    // The private tabMoved slot mirrors each tab drag, or each movePage, in m_pages and the stack.
    connect(m_tabs, &QTabBar::tabMoved, this, &TSmoothTabPager::tabMoved);
    connect(m_tabs, &QTabBar::currentChanged, this, [this](int index) {
        // Runs before setCurrentIndex, because that call hides the old page while it may still
        // hold the focus.
        ReleaseFocusOf(m_stack->currentWidget());
        m_stack->setCurrentIndex(index);
        emit currentChanged(index);
    });
}

void TSmoothTabPager::ReleaseFocusOf(QWidget* page)
{
    // Hidden with the focus, a button of the page would hand it to the next widget in the chain,
    // which may be another document window of the window's MDI area and so would activate it:
    // the focus goes back to the active one.
    QWidget* focused = QApplication::focusWidget();
    // The stack's current widget is null when it has no pages, and focus outside the page needs no
    // handling.
    if (!page || !focused || !page->isAncestorOf(focused))
        return;
    // Searches the top-level window for the first QMdiArea. If there is none, or no sub-window is
    // active, the focus is left alone.
    const auto* area = window()->findChild<QMdiArea*>();
    if (QMdiSubWindow* active = area ? area->activeSubWindow() : nullptr)
        active->setFocus();
}

TSmoothTabPager::~TSmoothTabPager()
{
    // The pages die with the stack after this body, when the page list is gone already.
    for (TSmoothTabPage* page : std::as_const(m_pages))
        disconnect(page, nullptr, this, nullptr);
    // Iterating from the end deletes the last added component first. A QPointer whose object
    // already died, for example as a Qt child of a component deleted earlier in this loop, yields
    // null, and deleting null does nothing.
    for (qsizetype i = m_components.size() - 1; i >= 0; --i)
        delete m_components.at(i).data();
    m_components.clear();
}

void TSmoothTabPager::addComponent(QObject* component)
{
    // Null and duplicates are ignored. components() skips dead entries, so a component that died
    // never blocks a new one stored at the same address.
    if (component && !components().contains(component))
        m_components.append(component);
}

void TSmoothTabPager::removeComponent(QObject* component)
{
    // Only drops the entry; the object is not deleted, so it no longer dies with the pager.
    m_components.removeIf([component](const QPointer<QObject>& c) { return c == component; });
}

QList<QObject*> TSmoothTabPager::components() const
{
    QList<QObject*> out;
    for (const auto& c : m_components)
        if (c)
            out.append(c.data());
    return out;
}

void TSmoothTabPager::addPage(TSmoothTabPage* page)
{
    if (!page || m_pages.contains(page))
        return;
    m_pages.append(page);
    m_stack->addWidget(page);
    const QSignalBlocker block(m_tabs);
    m_tabs->addTab(page->caption());
    // A page without a caption (the pager's first, empty page) shows no blank tab.
    m_tabs->setTabVisible(m_tabs->count() - 1, !page->caption().isEmpty());
    connect(page, &TSmoothTabPage::captionChanged, this, [this, page] { refreshCaption(page); });
    // When destroyed fires, the page is only a pointer key. Removing the list entry and the tab at
    // the same index keeps the two aligned, and the blocker means no currentChanged is emitted for
    // the removal.
    connect(page, &QObject::destroyed, this, [this, page] {
        const int i = int(m_pages.indexOf(page));
        if (i < 0)
            return;
        m_pages.removeAt(i);
        const QSignalBlocker b(m_tabs);
        m_tabs->removeTab(i);
        m_stack->setCurrentIndex(m_tabs->currentIndex());
    });
    m_stack->setCurrentIndex(m_tabs->currentIndex());
}

TSmoothTabPage* TSmoothTabPager::page(int index) const
{
    // An index out of range, including -1 when no tab is current, gives nullptr.
    return index >= 0 && index < pageCount() ? m_pages.at(index) : nullptr;
}

int TSmoothTabPager::pageIndex(const TSmoothTabPage* page) const
{
    return int(m_pages.indexOf(const_cast<TSmoothTabPage*>(page)));
}

void TSmoothTabPager::movePage(TSmoothTabPage* page, int index)
{
    const int from = pageIndex(page);
    if (from < 0)
        return;
    // From is at least 0, so pageCount() is at least 1 and the clamp is valid. With 3 pages, index
    // 99 becomes 2 and -4 becomes 0.
    index = std::clamp(index, 0, pageCount() - 1);
    if (from != index)
        m_tabs->moveTab(from, index); // tabMoved keeps pages and stack in step
}

int TSmoothTabPager::activePageIndex() const
{
    return m_tabs->currentIndex();
}

TSmoothTabPage* TSmoothTabPager::activePage() const
{
    return page(activePageIndex());
}

void TSmoothTabPager::setActivePageIndex(int index)
{
    // Indexes out of range are ignored. A valid change goes through the currentChanged lambda,
    // which releases focus, switches the stack and emits currentChanged.
    if (index >= 0 && index < pageCount())
        m_tabs->setCurrentIndex(index);
}

void TSmoothTabPager::setActivePage(TSmoothTabPage* page)
{
    setActivePageIndex(pageIndex(page));
}

void TSmoothTabPager::setTabReorder(bool on)
{
    m_tabs->setMovable(on);
}

void TSmoothTabPager::setFill(const QColor& colour)
{
    // Without autoFillBackground the Window colour of the palette is not painted.
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, colour);
    setPalette(p);
}

void TSmoothTabPager::setTabSettings(const TTabSettings& settings)
{
    // Tabs drawn by the style sheet: the margins apply only so.
    m_tabs->setStyleSheet(
        QStringLiteral("QTabBar::tab { padding: 3px %2px 3px %1px; margin-left: 0px; margin-right: %3px; "
                       "margin-top: 2px; border: 1px solid %5; border-bottom: none; border-top-left-radius: 3px; "
                       "border-top-right-radius: 3px; background: %6; } "
                       "QTabBar::tab:first { margin-left: %4px; } "
                       "QTabBar::tab:selected { background: %7; } "
                       "QTabBar::tab:hover:!selected { background: %8; }")
            .arg(settings.leftMargin)
            .arg(settings.rightMargin)
            .arg(settings.spacing)
            .arg(settings.startMargin)
            .arg(settings.tab.darker(130).name(), settings.tab.name(), settings.selected.name(),
                 settings.tab.lighter(106).name()));
}

void TSmoothTabPager::tabMoved(int from, int to)
{
    // QTabBar has already moved the tab. For example, from 0 to 2 turns A B C into B C A in both
    // m_pages and the stack. Removing the widget can change the stack's current page, so the bar's
    // index is applied again afterwards.
    m_pages.move(from, to);
    QWidget* w = m_stack->widget(from);
    m_stack->removeWidget(w);
    m_stack->insertWidget(to, w);
    m_stack->setCurrentIndex(m_tabs->currentIndex());
}

void TSmoothTabPager::refreshCaption(TSmoothTabPage* page)
{
    const int i = pageIndex(page);
    if (i >= 0) {
        m_tabs->setTabText(i, page->caption());
        // An empty caption hides the tab instead of showing a blank one.
        m_tabs->setTabVisible(i, !page->caption().isEmpty());
    }
}

} // namespace gui
