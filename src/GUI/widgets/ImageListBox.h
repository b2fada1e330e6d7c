// A box of picture buttons: items with a tag, picture, caption and hint, laid out in rows and
// columns, with optional header and footer bars.
#pragma once
#include "GUI/widgets/BoxNavigator.h"
#include <QFont>
#include <QImage>
#include <QMargins>
#include <QString>
#include <QVector>
#include <QWidget>

class QLabel;
class QTimer;
class QToolButton;

namespace gui {

class TSmoothTabPager;

struct ImageListItem {
    int Tag = 0;
    QImage Picture;
    QString Caption;
    QString Hint;
    QString FileName; // a form bar's control name
    bool Enabled = true;
    bool Visible = true;
    bool Separator = false; // a dividing line across the box, one row of its own
};

// Where a picture or a caption sits on its button.
enum class ItemAlign { None, Top, Bottom, Left, Right, Client, Custom };

// Size and inner layout shared by every button of a box. Item size and spacing make the grid;
// picture and caption are placed inside the item by their alignments, sizes and margins.
struct ItemAppearance {
    int ItemWidth = 80;
    int ItemHeight = 50;
    int HorizontalSpacing = 4;
    int VerticalSpacing = 4;
    ItemAlign PictureAlign = ItemAlign::None;
    int PictureLeft = 0;
    int PictureTop = 0;
    int PictureWidth = 0;  // 0: the whole item
    int PictureHeight = 0; // 0: the whole item
    QMargins PictureMargins{4, 4, 4, 4};
    bool PictureStretch = true;
    bool PictureKeepAspect = true; // off: a stretched picture fills its rectangle
    bool TextVisible = true;
    ItemAlign TextAlign = ItemAlign::None;
    Qt::Alignment CaptionPlacement = Qt::AlignHCenter | Qt::AlignBottom;
    int TextLeft = 0;
    int TextTop = 0;
    int TextWidth = 0;  // 0: the item's width
    int TextHeight = 0; // 0: two lines of the caption font
    QMargins TextMargins;
    QFont CaptionFont;
    int SeparatorSpacing = 10; // height of a separator row
    // Alignment of the caption text inside its rectangle; none: top left, as the caption's own markup says.
    Qt::Alignment CaptionTextAlign;
    bool operator==(const ItemAppearance&) const = default;
};

// The thin bar at the right edge that shows where a box whose rows do not fit is scrolled to.
struct ScrollIndicator {
    bool Visible = false;
    int Size = 5;        // width in pixels
    int Opacity = 100;   // percent
    bool Fading = false; // shown while scrolling (and when the box appears), then fades out
    bool operator==(const ScrollIndicator&) const = default;
};

// The look of a header or footer bar and of its navigator.
struct BarLook {
    bool Visible = false;
    int Height = 25;
    bool NavigatorVisible = false;
    int NavigatorButtonSize = 20;
    NavigatorShape Shape = NavigatorShape::Rectangle;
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
    ImageListItem& insertItem(int index); // index clamped to 0..count
    void deleteItem(int index);
    void clearItems();
    const QVector<ImageListItem>& items() const { return m_items; }

    // Selection: -1 when none.
    int selectedIndex() const { return m_selected; }
    void setSelectedIndex(int index);

    // Layout of the buttons.
    void setRows(int rows);
    int rows() const { return m_rows; }
    void setColumns(int columns); // 0: as many as the width allows
    int columns() const { return m_columns; }
    // Rows used by the visible items.
    int rowCount() const;
    int visibleCount() const;
    void setButtonSize(const QSize& size);
    QSize buttonSize() const { return {m_look.ItemWidth, m_look.ItemHeight}; }
    void setCaptionsVisible(bool on);
    bool captionsVisible() const { return m_look.TextVisible; }
    const ItemAppearance& appearance() const { return m_look; }
    void setAppearance(const ItemAppearance& look);
    // Index of the item drawn at a point, -1 when none.
    int itemAt(const QPoint& pos) const;
    QRect itemRect(int index) const;
    // Height of the button rows from the first spacing to the last: a separator row adds its
    // spacing, every other row the item height and the vertical spacing.
    int contentHeight() const;

    // A picture drawn behind the buttons (a box that looks through to what lies beneath it).
    void setBackgroundPicture(const QImage& picture);
    const QImage& backgroundPicture() const { return m_background; }
    // A single row wider than the box scrolls sideways (arrows at both ends, the wheel, the
    // keys): how far it is scrolled, in pixels, and the most it can be.
    int scrollOffset() const { return m_scroll; }
    int maxScrollOffset() const;
    void setScrollOffset(int offset);
    // Rows taller than the box scroll up and down (the wheel, the keys): how far, in pixels,
    // and the most it can be.
    int verticalOffset() const { return m_vscroll; }
    int maxVerticalOffset() const;
    void setVerticalOffset(int offset);
    void setScrollIndicator(const ScrollIndicator& indicator);
    const ScrollIndicator& scrollIndicator() const { return m_indicator; }
    // Where the indicator is drawn now (empty when it is not), and how strongly (0 to 1).
    QRect indicatorRect() const;
    double indicatorStrength() const;
    // Scrolls so that the item is wholly in view.
    void ensureVisible(int index);

    // Header and footer bars.
    void setHeaderVisible(bool on);
    bool headerVisible() const;
    void setHeaderCaption(const QString& text);
    QString headerCaption() const;
    void setFooterVisible(bool on);
    bool footerVisible() const;
    void setFooterCaption(const QString& text);
    QString footerCaption() const;
    BarLook headerLook() const { return barLook(m_header, m_headerLook); }
    void setHeaderLook(const BarLook& look);
    BarLook footerLook() const { return barLook(m_footer, m_footerLook); }
    void setFooterLook(const BarLook& look);
    // The bars' navigators: shown on a visible bar whose look asks for one.
    TBoxNavigator* headerNavigator() const { return m_headerNavigator; }
    TBoxNavigator* footerNavigator() const { return m_footerNavigator; }
    // A navigator button steps to the next or previous enabled button, or to the first button of
    // the next or previous section: the groups between separators, or, in a box without
    // separators, the pages of the tab pager the box sits on.
    bool canNavigate(NavigatorButton button) const;
    void navigate(NavigatorButton button);
    // Height of a bar when shown, 0 when hidden.
    int headerHeight() const { return headerVisible() ? m_headerLook.Height : 0; }
    int footerHeight() const { return footerVisible() ? m_footerLook.Height : 0; }
    // Where the picture and the caption of an item are drawn.
    QRect pictureRect(int index) const;
    QRect captionRect(int index) const;

    // Repaints are held back between beginUpdate and the matching endUpdate.
    void beginUpdate();
    void endUpdate();
    bool updating() const { return m_updateCount > 0; }

    QSize sizeHint() const override;

signals:
    // A mouse button went down on an item (already selected).
    void itemMouseDown(int index, Qt::MouseButton button);
    // The mouse moved onto an item.
    void itemMouseEnter(int index);
    void itemDoubleClick(int index);
    // Enter was pressed.
    void enterPressed();
    // Any key went down, before the box's own handling.
    void keyDown(int key, Qt::KeyboardModifiers modifiers);
    void selectionChanged(int index);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool event(QEvent* event) override;

private:
    void changed();
    bool singleRow() const { return m_columns == 0 && m_rows == 1; }
    int rowWidth() const;
    bool overflows() const;
    void placeScrollArrows();
    QRect itemArea() const;
    int visibleColumns() const;
    // Position among the visible items; -1 for a hidden item.
    int slotOf(int index) const;
    bool hasSeparators() const;
    // Item rectangles when separators break the grid into rows of their own.
    QRect flowRect(int index) const;
    static BarLook barLook(const QLabel* bar, BarLook look);
    void placeBars();
    static void applyNavigator(TBoxNavigator* navigator, const BarLook& look);
    int navigationTarget(NavigatorButton button) const;
    bool selectable(int index) const;
    int sectionOf(int index) const;
    TSmoothTabPager* hostPager() const;
    int sectionPage(NavigatorButton button) const;
    // The indicator shows at full strength and, when it fades, starts fading after a moment.
    void wakeIndicator();
    // The rows' part of the box between the header and the footer.
    QRect rowsArea() const;

    QVector<ImageListItem> m_items;
    int m_selected = -1;
    int m_rows = 1;
    int m_columns = 0;
    ItemAppearance m_look;
    BarLook m_headerLook;
    BarLook m_footerLook;
    int m_updateCount = 0;
    int m_hover = -1;
    QImage m_background;
    QLabel* m_header = nullptr;
    QLabel* m_footer = nullptr;
    TBoxNavigator* m_headerNavigator = nullptr;
    TBoxNavigator* m_footerNavigator = nullptr;
    int m_scroll = 0;
    QToolButton* m_scrollLeft = nullptr;
    QToolButton* m_scrollRight = nullptr;
    int m_vscroll = 0;
    ScrollIndicator m_indicator;
    double m_fade = 1.0;
    QTimer* m_fadeTimer = nullptr;
    QTimer* m_holdTimer = nullptr;
};

} // namespace gui
