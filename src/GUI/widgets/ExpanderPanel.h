// A panel that collapses to its expander button and expands again; the button stands at the top
// right, beside the content.
#pragma once
#include "GUI/widgets/BoxNavigator.h"
#include <QWidget>

class QAbstractButton;
class QSpacerItem;
class QVBoxLayout;

namespace gui {

class TSmoothExpanderPanel : public QWidget {
    Q_OBJECT
public:
    explicit TSmoothExpanderPanel(QWidget* parent = nullptr);

    // Widgets placed in the panel go left of the expander button.
    void addContent(QWidget* widget);

    bool expanded() const { return m_expanded; }
    void setExpanded(bool on);
    void expand() { setExpanded(true); }
    void collapse() { setExpanded(false); }
    // Height of the collapsed panel.
    int minimumPanelHeight() const;

    // The expander button: its size (width and height) and its shape.
    void setExpanderSize(int size);
    int expanderSize() const;
    void setExpanderShape(NavigatorShape shape);
    NavigatorShape expanderShape() const;
    QAbstractButton* expanderButton() const;

signals:
    void expandedChanged(bool expanded);

private:
    class ExpanderButton;
    ExpanderButton* m_button = nullptr;
    QVBoxLayout* m_layout = nullptr;
    QSpacerItem* m_gap = nullptr;
    QWidget* m_body = nullptr;
    bool m_expanded = true;
};

} // namespace gui
