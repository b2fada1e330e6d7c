// The navigator of a box's header or footer bar: four small buttons that step through the box's
// buttons and sections.
#pragma once
#include <QWidget>

class QPainter;
#include <array>
#include <functional>

namespace gui {

enum class NavigatorShape { Rectangle, Circle, Rounded };

// In the order they stand on the bar, left to right.
enum class NavigatorButton { PreviousSection, PreviousItem, NextItem, NextSection };

// One round, square or rounded button face with its border, as the navigators and the expander
// draw it.
void PaintNavigatorFace(QPainter& painter, const QRectF& rect, NavigatorShape shape, const QColor& fill);
// The face's colours: normal, under the mouse, pressed and with nowhere to go.
QColor NavigatorFaceColour(bool enabled, bool hover, bool pressed);

class TBoxNavigator : public QWidget {
    Q_OBJECT
public:
    explicit TBoxNavigator(QWidget* parent = nullptr);

    // Whether a button has somewhere to go, asked when it is drawn or pressed; what a press does.
    std::function<bool(NavigatorButton)> canGo;
    std::function<void(NavigatorButton)> go;

    void setButtonSize(int size);
    int buttonSize() const { return m_size; }
    void setShape(NavigatorShape shape);
    NavigatorShape shape() const { return m_shape; }
    // Where a button is drawn, in the navigator's coordinates.
    QRect buttonRect(NavigatorButton button) const;
    static QString hint(NavigatorButton button);
    // Places the navigator at the centre right of its bar.
    void placeInBar();

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    bool event(QEvent* event) override;

private:
    int buttonAt(const QPoint& pos) const;
    bool enabled(int index) const;

    int m_size = 20;
    NavigatorShape m_shape = NavigatorShape::Rectangle;
    int m_hover = -1;
    int m_pressed = -1;
};

} // namespace gui
