// The inspector's frame panel: which edges of a frame are drawn, its line style, width and
// colour. Every change is announced at once; OK hides the panel.
#pragma once
#include "engine/model/QRTypes.h"
#include <QFrame>

class QComboBox;
class QSpinBox;
class QToolButton;
class TQRFrame;

namespace inspector {

class TFramePanel : public QFrame {
    Q_OBJECT
public:
    explicit TFramePanel(QWidget* parent = nullptr);

    // Takes the frame's edges, width, style (a style past the last word becomes solid) and colour.
    void ShowFrameEditor(const TQRFrame& frame);
    // Writes the panel into a frame; the colour only once one was chosen with the colour button.
    void ApplyTo(TQRFrame& frame) const;

    QToolButton* tbDrawLeft = nullptr;
    QToolButton* tbDrawTop = nullptr;
    QToolButton* tbDrawBottom = nullptr;
    QToolButton* tbDrawRight = nullptr;
    QComboBox* cbLineKind = nullptr;
    QSpinBox* seLineWidth = nullptr;
    QToolButton* btColor = nullptr;
    QToolButton* btOk = nullptr;

Q_SIGNALS:
    // A button, the line style, the width or the colour changed.
    void Changed();

private:
    void ChooseColor();
    void ShowColor();

    TColor FColor = 0;
    bool FColorChosen = false;
    bool FLoading = false;
};

} // namespace inspector
