// A box of picture buttons: items with a tag, picture, caption and hint, laid out in rows and
// columns, with optional header and footer bars.
#pragma once
#include <QImage>
#include <QString>
#include <QVector>
#include <QWidget>

class QLabel;

namespace gui {

struct ImageListItem {
    int Tag = 0;
    QImage Picture;
    QString Caption;
    QString Hint;
    bool Enabled = true;
    bool Visible = true;
};

class TImageListBox : public QWidget {
    Q_OBJECT
public:
    explicit TImageListBox(QWidget* parent = nullptr);
    ~TImageListBox() override;

    // Items.
    int count() const { return int(m_items.size()); }
    ImageListItem& item(int index) { return m_items[index]; }
    const ImageListItem& item(int index) const { return m_items.at(index); }
    ImageListItem& addItem();
    ImageListItem& insertItem(int index);  // index clamped to 0..count
    void deleteItem(int index);
    void clearItems();
    const QVector<ImageListItem>& items() const { return m_items; }

    // Selection: -1 when none.
    int selectedIndex() const { return m_selected; }
    void setSelectedIndex(int index);

    // Layout of the buttons.
    void setRows(int rows);
    int rows() const { return m_rows; }
    void setColumns(int columns);  // 0: as many as the width allows
    int columns() const { return m_columns; }
    void setButtonSize(const QSize& size);
    QSize buttonSize() const { return m_buttonSize; }
    void setCaptionsVisible(bool on);
    bool captionsVisible() const { return m_captionsVisible; }
    // Index of the item drawn at a point, -1 when none.
    int itemAt(const QPoint& pos) const;
    QRect itemRect(int index) const;

    // Header and footer bars.
    void setHeaderVisible(bool on);
    bool headerVisible() const;
    void setHeaderCaption(const QString& text);
    QString headerCaption() const;
    void setFooterVisible(bool on);
    bool footerVisible() const;
    void setFooterCaption(const QString& text);
    QString footerCaption() const;

    // Repaints are held back between beginUpdate and the matching endUpdate.
    void beginUpdate();
    void endUpdate();
    bool updating() const { return m_updateCount > 0; }

    QSize sizeHint() const override;

signals:
    // A mouse button went down on an item (already selected).
    void itemMouseDown(int index, Qt::MouseButton button);
    // Enter was pressed.
    void enterPressed();
    void selectionChanged(int index);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool event(QEvent* event) override;

private:
    void changed();
    QRect itemArea() const;
    int visibleColumns() const;
    // Position among the visible items; -1 for a hidden item.
    int slotOf(int index) const;

    QVector<ImageListItem> m_items;
    int m_selected = -1;
    int m_rows = 1;
    int m_columns = 0;
    QSize m_buttonSize{80, 50};
    bool m_captionsVisible = true;
    int m_updateCount = 0;
    QLabel* m_header = nullptr;
    QLabel* m_footer = nullptr;
};

} // namespace gui
