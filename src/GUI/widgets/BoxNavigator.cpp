/*
 * Draws and runs the four-button navigator of a box's bar. The buttons stand left to right in enum
 * order, each a square of the button size capped by the widget's height, and painting, hit testing
 * and tooltips all index them in that order. The canGo and go callbacks decide whether a button is
 * live and what a click does, so the navigator keeps only its hover and press state.
 */
#include "GUI/widgets/BoxNavigator.h"
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>
#include <algorithm>

namespace gui {

namespace {
constexpr int ButtonCount = 4;
constexpr int Gap = 2;         // between two buttons
constexpr int RightMargin = 4; // from the bar's right edge
const QColor Normal(0xE3, 0xEF, 0xFF);
const QColor Disabled(0x80, 0x80, 0x80);
const QColor Hover(0xFF, 0xD8, 0xAA);
const QColor Pressed(0xFF, 0xBB, 0x6E);
const QColor Border(Qt::black);

NavigatorButton buttonOf(int index)
{
    return NavigatorButton(index);
}

// A triangle pointing left or right inside r, doubled for the section buttons.
void drawArrows(QPainter& p, const QRectF& r, bool left, int count)
{
    // Each arrow is 40% of the rect's height tall and 60% of that wide, and the arrows sit side by
    // side around the centre, e.g. a 20 high rect gives 8 by 4.8 triangles, two of them 9.6 wide
    // in all.
    const qreal h = r.height() * 0.4;
    const qreal w = h * 0.6;
    const qreal total = w * count;
    qreal x = r.center().x() - total / 2;
    const qreal y = r.center().y();
    for (int i = 0; i < count; ++i, x += w) {
        QPainterPath path;
        if (left) {
            path.moveTo(x, y);
            path.lineTo(x + w, y - h / 2);
            path.lineTo(x + w, y + h / 2);
        } else {
            path.moveTo(x + w, y);
            path.lineTo(x, y - h / 2);
            path.lineTo(x, y + h / 2);
        }
        path.closeSubpath();
        p.drawPath(path);
    }
}
} // namespace

TBoxNavigator::TBoxNavigator(QWidget* parent) : QWidget(parent)
{
    setMouseTracking(true);
    setCursor(Qt::PointingHandCursor);
}

void TBoxNavigator::setButtonSize(int size)
{
    // Sizes below 1 become 1.
    m_size = std::max(1, size);
    placeInBar();
    update();
}

void TBoxNavigator::setShape(NavigatorShape shape)
{
    m_shape = shape;
    update();
}

QSize TBoxNavigator::sizeHint() const
{
    // Four buttons and three gaps, e.g. size 20 gives 86 by 20.
    return {ButtonCount * m_size + (ButtonCount - 1) * Gap, m_size};
}

void TBoxNavigator::placeInBar()
{
    const QWidget* bar = parentWidget();
    if (!bar)
        return;
    // A button never stands taller than its bar.
    const int size = std::min(m_size, bar->height());
    const int width = ButtonCount * size + (ButtonCount - 1) * Gap;
    // The right edge lands RightMargin inside the bar, centred vertically, e.g. a 300 by 24 bar
    // with size 20 gives x 210, y 2, 86 by 20.
    setGeometry(bar->width() - width - RightMargin, (bar->height() - size) / 2, width, size);
}

QRect TBoxNavigator::buttonRect(NavigatorButton button) const
{
    const int size = std::min(m_size, height());
    // Button i starts at i times (size plus gap), e.g. NextItem (2) at x 44 for size 20.
    return QRect(int(button) * (size + Gap), (height() - size) / 2, size, size);
}

QString TBoxNavigator::hint(NavigatorButton button)
{
    switch (button) {
    case NavigatorButton::PreviousSection: return QStringLiteral("Poprzednia sekcja");
    case NavigatorButton::PreviousItem: return QStringLiteral("Poprzedni przycisk");
    case NavigatorButton::NextItem: return QStringLiteral("Następny przycisk");
    case NavigatorButton::NextSection: return QStringLiteral("Następna sekcja");
    }
    return {};
}

int TBoxNavigator::buttonAt(const QPoint& pos) const
{
    for (int i = 0; i < ButtonCount; ++i)
        if (buttonRect(buttonOf(i)).contains(pos))
            return i;
    return -1;
}

bool TBoxNavigator::enabled(int index) const
{
    // Without a canGo callback every button is disabled.
    return canGo && canGo(buttonOf(index));
}

void PaintNavigatorFace(QPainter& p, const QRectF& rect, NavigatorShape shape, const QColor& fill)
{
    // The half-pixel inset keeps the 1 pixel border inside the rect under antialiasing.
    const QRectF r = rect.adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(QPen(Border, 1));
    p.setBrush(fill);
    switch (shape) {
    case NavigatorShape::Circle: p.drawEllipse(r); break;
    case NavigatorShape::Rounded: p.drawRoundedRect(r, r.width() / 4, r.height() / 4); break;
    case NavigatorShape::Rectangle: p.drawRect(r); break;
    }
}

QColor NavigatorFaceColour(bool enabled, bool hover, bool pressed)
{
    // Disabled beats pressed, and pressed beats hover.
    return !enabled ? Disabled : pressed ? Pressed : hover ? Hover : Normal;
}

void TBoxNavigator::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    for (int i = 0; i < ButtonCount; ++i) {
        const QRectF r = buttonRect(buttonOf(i));
        const bool on = enabled(i);
        PaintNavigatorFace(p, r, m_shape, NavigatorFaceColour(on, i == m_hover, i == m_pressed));
        p.setPen(Qt::NoPen);
        // Arrows on a disabled face are filled with the normal face colour, so they stand out
        // against the grey.
        p.setBrush(on ? QColor(Qt::black) : Normal);
        // Buttons 0 and 1 point left, and the outer buttons 0 and 3 get two arrows.
        const bool left = i < 2;
        const bool section = i == 0 || i == 3;
        drawArrows(p, r, left, section ? 2 : 1);
    }
}

void TBoxNavigator::mousePressEvent(QMouseEvent* event)
{
    const int index = buttonAt(event->position().toPoint());
    // A press off a button, on a disabled one or with another mouse button goes to QWidget and
    // sets no pressed state.
    if (event->button() != Qt::LeftButton || index < 0 || !enabled(index)) {
        QWidget::mousePressEvent(event);
        return;
    }
    m_pressed = index;
    update();
}

void TBoxNavigator::mouseReleaseEvent(QMouseEvent* event)
{
    const int pressed = m_pressed;
    m_pressed = -1;
    update();
    // The click fires only when the release lands on the button that was pressed and that button
    // is still enabled, so dragging off cancels it.
    if (pressed >= 0 && pressed == buttonAt(event->position().toPoint()) && enabled(pressed) && go)
        go(buttonOf(pressed));
}

void TBoxNavigator::mouseMoveEvent(QMouseEvent* event)
{
    const int index = buttonAt(event->position().toPoint());
    if (index != m_hover) {
        m_hover = index;
        update();
    }
    QWidget::mouseMoveEvent(event);
}

void TBoxNavigator::leaveEvent(QEvent* event)
{
    m_hover = -1;
    update();
    QWidget::leaveEvent(event);
}

bool TBoxNavigator::event(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const int index = buttonAt(help->pos());
        if (index >= 0)
            QToolTip::showText(help->globalPos(), hint(buttonOf(index)), this);
        else
            QToolTip::hideText();
        // Tooltip events are consumed even off a button; there any tooltip is hidden.
        return true;
    }
    return QWidget::event(event);
}

} // namespace gui
