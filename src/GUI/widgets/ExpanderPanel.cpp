/*
 * Builds a panel whose content column sits left of a button, and a click on the button toggles the
 * expanded state. Collapsing hides the content and lets a spacer grow into its place, keeping the
 * button at the right, and the button's arrow flips to match. expandedChanged reports each real
 * change.
 */
#include "GUI/widgets/ExpanderPanel.h"
#include <QAbstractButton>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QSpacerItem>
#include <QVBoxLayout>
#include <algorithm>

namespace gui {

namespace {
// Space around the content and the button.
constexpr int Margin = 5;
} // namespace

// A button face of the navigators' look with an arrow: up while the panel is expanded.
class TSmoothExpanderPanel::ExpanderButton : public QAbstractButton {
public:
    explicit ExpanderButton(QWidget* parent) : QAbstractButton(parent)
    {
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::NoFocus);
        setAttribute(Qt::WA_Hover);
        setSide(20);
    }
    // Sizes below 1 become 1, and width and height stay equal.
    void setSide(int side) { setFixedSize(std::max(1, side), std::max(1, side)); }
    NavigatorShape shape = NavigatorShape::Circle;
    bool up = true;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The face is always drawn enabled; hover and press come from the button's own state.
        PaintNavigatorFace(p, rect(), shape, NavigatorFaceColour(true, underMouse(), isDown()));
        const QRectF r = rect();
        const qreal w = r.width() * 0.4;
        const qreal h = w * 0.6;
        const QPointF c = r.center();
        QPainterPath arrow;
        // With up set, the base is at the bottom and the tip at the top; otherwise the arrow is
        // reversed. Its width is 40% of the side and its height 60% of that.
        arrow.moveTo(c.x() - w / 2, up ? c.y() + h / 2 : c.y() - h / 2);
        arrow.lineTo(c.x() + w / 2, up ? c.y() + h / 2 : c.y() - h / 2);
        arrow.lineTo(c.x(), up ? c.y() - h / 2 : c.y() + h / 2);
        arrow.closeSubpath();
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::black);
        p.drawPath(arrow);
    }
};

TSmoothExpanderPanel::TSmoothExpanderPanel(QWidget* parent) : QWidget(parent)
{
    m_button = new ExpanderButton(this);
    m_button->setObjectName(QStringLiteral("ExpandButton"));
    m_body = new QWidget(this);
    m_layout = new QVBoxLayout(m_body);
    m_layout->setContentsMargins(0, 0, 0, 0);
    auto* side = new QVBoxLayout;
    side->setContentsMargins(0, 0, 0, 0);
    side->addWidget(m_button);
    side->addStretch(1);
    auto* outer = new QHBoxLayout(this);
    // There is no bottom margin, so a collapsed panel is the top margin plus the button's height,
    // which is what minimumPanelHeight returns.
    outer->setContentsMargins(Margin, Margin, Margin, 0);
    outer->setSpacing(Margin);
    // Stretch 1 gives the body all spare width while the panel is expanded.
    outer->addWidget(m_body, 1);
    // takes the content's place while it is collapsed, so that the button stays at the right
    m_gap = new QSpacerItem(0, 0, QSizePolicy::Fixed, QSizePolicy::Fixed);
    outer->addItem(m_gap);
    outer->addLayout(side);
    connect(m_button, &QAbstractButton::clicked, this, [this] { setExpanded(!m_expanded); });
}

void TSmoothExpanderPanel::addContent(QWidget* widget)
{
    m_layout->addWidget(widget);
}

void TSmoothExpanderPanel::setExpanded(bool on)
{
    // A call with the current state does nothing and emits nothing.
    if (on == m_expanded)
        return;
    m_expanded = on;
    m_body->setVisible(on);
    // Expanding makes the spacer fixed at zero again, so the body takes the width back.
    m_gap->changeSize(0, 0, on ? QSizePolicy::Fixed : QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Invalidating makes the layout pick up the spacer's new policy at once.
    layout()->invalidate();
    m_button->up = on;
    m_button->update();
    emit expandedChanged(on);
}

int TSmoothExpanderPanel::minimumPanelHeight() const
{
    return Margin + m_button->height();
}

void TSmoothExpanderPanel::setExpanderSize(int size)
{
    m_button->setSide(size);
}

int TSmoothExpanderPanel::expanderSize() const
{
    return m_button->width();
}

void TSmoothExpanderPanel::setExpanderShape(NavigatorShape shape)
{
    m_button->shape = shape;
    m_button->update();
}

NavigatorShape TSmoothExpanderPanel::expanderShape() const
{
    return m_button->shape;
}

QAbstractButton* TSmoothExpanderPanel::expanderButton() const
{
    return m_button;
}

} // namespace gui
