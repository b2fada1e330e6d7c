// A tab pager whose pages carry captions and can be reordered by the user. Besides Qt's
// parenting it keeps its own ordered list of the components it owns, so that a box owned by
// the pager can sit on one of its pages (or elsewhere) while the owner list keeps its place.
#pragma once
#include <QColor>
#include <QList>
#include <QPointer>
#include <QWidget>

class QStackedWidget;
class QTabBar;

namespace gui {

class TSmoothTabPage : public QWidget {
    Q_OBJECT
public:
    explicit TSmoothTabPage(QWidget* parent = nullptr);
    QString caption() const { return m_caption; }
    void setCaption(const QString& caption);

signals:
    void captionChanged();

private:
    QString m_caption;
};

// Spaces around and between the tabs, in pixels: inside a tab left and right of its caption,
// before the first tab and between two tabs.
struct TTabSettings {
    int leftMargin = 0;
    int rightMargin = 0;
    int startMargin = 0;
    int spacing = 0;
    QColor tab;      // a tab's colour
    QColor selected; // the selected tab's (its page's)
};

class TSmoothTabPager : public QWidget {
    Q_OBJECT
public:
    explicit TSmoothTabPager(QWidget* parent = nullptr);
    // Deletes the owned components, last first.
    ~TSmoothTabPager() override;

    // Owner list, in component order. Owned components are deleted with the pager.
    void addComponent(QObject* component);
    void removeComponent(QObject* component);
    QList<QObject*> components() const;

    // Pages. addPage attaches the page (the pager takes it as Qt child) at the end.
    void addPage(TSmoothTabPage* page);
    int pageCount() const { return int(m_pages.size()); }
    TSmoothTabPage* page(int index) const;
    int pageIndex(const TSmoothTabPage* page) const;
    void movePage(TSmoothTabPage* page, int index);

    int activePageIndex() const;
    TSmoothTabPage* activePage() const;
    void setActivePageIndex(int index);
    void setActivePage(TSmoothTabPage* page);

    void setTabReorder(bool on);
    // The colour behind the tabs and pages.
    void setFill(const QColor& colour);
    void setTabSettings(const TTabSettings& settings);
    QTabBar* tabBar() const { return m_tabs; }

signals:
    void currentChanged(int index);

private:
    void tabMoved(int from, int to);
    void refreshCaption(TSmoothTabPage* page);
    void ReleaseFocusOf(QWidget* page);

    QTabBar* m_tabs = nullptr;
    QStackedWidget* m_stack = nullptr;
    QList<TSmoothTabPage*> m_pages; // in tab order
    QList<QPointer<QObject>> m_components;
};

} // namespace gui
