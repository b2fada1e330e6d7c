// A panel with a caption bar that collapses to the bar's height and expands again.
#pragma once
#include <QWidget>

class QToolButton;
class QVBoxLayout;

namespace gui {

class TSmoothExpanderPanel : public QWidget {
    Q_OBJECT
public:
    explicit TSmoothExpanderPanel(QWidget* parent = nullptr);

    // Widgets placed in the panel go below the caption bar.
    void addContent(QWidget* widget);

    bool expanded() const { return m_expanded; }
    void setExpanded(bool on);
    void expand() { setExpanded(true); }
    void collapse() { setExpanded(false); }
    // Height of the collapsed panel.
    int minimumPanelHeight() const;

signals:
    void expandedChanged(bool expanded);

private:
    QToolButton* m_button = nullptr;
    QVBoxLayout* m_layout = nullptr;
    QWidget* m_body = nullptr;
    bool m_expanded = true;
};

} // namespace gui
