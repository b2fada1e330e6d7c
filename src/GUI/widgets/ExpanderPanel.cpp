#include "GUI/widgets/ExpanderPanel.h"
#include <QToolButton>
#include <QVBoxLayout>

namespace gui {

TSmoothExpanderPanel::TSmoothExpanderPanel(QWidget* parent) : QWidget(parent)
{
    m_button = new QToolButton(this);
    m_button->setObjectName(QStringLiteral("ExpandButton"));
    m_button->setArrowType(Qt::UpArrow);
    m_button->setAutoRaise(true);
    m_button->setFixedHeight(14);
    m_button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_body = new QWidget(this);
    m_layout = new QVBoxLayout(m_body);
    m_layout->setContentsMargins(0, 0, 0, 0);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addWidget(m_body, 1);
    outer->addWidget(m_button);
    connect(m_button, &QToolButton::clicked, this, [this] { setExpanded(!m_expanded); });
}

void TSmoothExpanderPanel::addContent(QWidget* widget)
{
    m_layout->addWidget(widget);
}

void TSmoothExpanderPanel::setExpanded(bool on)
{
    if (on == m_expanded)
        return;
    m_expanded = on;
    m_body->setVisible(on);
    m_button->setArrowType(on ? Qt::UpArrow : Qt::DownArrow);
    emit expandedChanged(on);
}

int TSmoothExpanderPanel::minimumPanelHeight() const
{
    return m_button->height();
}

} // namespace gui
