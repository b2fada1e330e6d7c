// A push button with a picture, as the data-entry buttons of a report use it.
#pragma once
#include "engine/model/QRControl.h"
#include "engine/model/QRGraphics.h"

// Holds the button's designable properties as plain fields; each setter only stores the value and
// triggers no repaint or signal.
class TBitBtn : public TQRControl {
    Q_OBJECT
    Q_PROPERTY(QR::TAnchors Anchors READ Anchors WRITE SetAnchors)
    Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)
    Q_PROPERTY(bool Enabled READ Enabled WRITE SetEnabled)
    Q_PROPERTY(TFont* Font READ Font)
    Q_PROPERTY(TPicture* Glyph READ Glyph)
    Q_PROPERTY(int TabOrder READ TabOrder WRITE SetTabOrder)
    Q_PROPERTY(bool TabStop READ TabStop WRITE SetTabStop)
public:
    explicit TBitBtn(QWidget* parent = nullptr);

    QR::TAnchors Anchors() const { return FAnchors; }
    void SetAnchors(QR::TAnchors v) { FAnchors = v; }
    QString Caption() const { return FCaption; }
    void SetCaption(const QString& v) { FCaption = v; }
    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool v) { FEnabled = v; }
    // Font and Glyph have no setters: they are members handed out by pointer and are changed
    // through the object itself.
    TFont* Font() { return &FFont; }
    const TFont* Font() const { return &FFont; }
    TPicture* Glyph() { return &FGlyph; }
    const TPicture* Glyph() const { return &FGlyph; }
    int TabOrder() const { return FTabOrder; }
    void SetTabOrder(int v) { FTabOrder = v; }
    bool TabStop() const { return FTabStop; }
    void SetTabStop(bool v) { FTabStop = v; }

private:
    // By default the button is anchored left and top, enabled, a tab stop, and has a tab order of
    // -1.
    QR::TAnchors FAnchors = QR::akLeft | QR::akTop;
    QString FCaption;
    bool FEnabled = true;
    TFont FFont;
    TPicture FGlyph;
    int FTabOrder = -1;
    bool FTabStop = true;
};
