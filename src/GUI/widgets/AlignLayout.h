// Docking of child widgets by their alignment: a panel or window whose children stick to its top,
// bottom, left or right edge or fill what is left, as the form bars' panels do.
#pragma once
#include <QFrame>
#include <QLayout>
#include <QList>

namespace gui {

enum class TAlign { None, Top, Bottom, Left, Right, Client };

// The alignment of a widget inside a parent laid out by TAlignLayout; None leaves its geometry alone.
void SetAlign(QWidget* widget, TAlign align);
TAlign AlignOf(const QWidget* widget);

// Lays out its widgets by their alignment: top ones across the width in order, then bottom ones,
// then left and right ones in the height that remains, and client ones in the rest. A docked widget
// keeps its fixed height (top, bottom) or width (left, right), else its size hint's.
class TAlignLayout : public QLayout {
    Q_OBJECT
public:
    explicit TAlignLayout(QWidget* parent = nullptr);
    ~TAlignLayout() override;

    void addItem(QLayoutItem* item) override;
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    int count() const override { return int(m_items.size()); }
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    void setGeometry(const QRect& rect) override;

private:
    QSize size(bool minimum) const;
    QList<QLayoutItem*> m_items;
};

// A frame whose child widgets are docked by their alignment (the panel of a form bar).
class TPanel : public QFrame {
    Q_OBJECT
public:
    explicit TPanel(QWidget* parent = nullptr);
    // Adds a child widget docked with the alignment.
    void addDocked(QWidget* widget, TAlign align);
};

} // namespace gui
