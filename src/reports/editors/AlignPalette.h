// The alignment palette "Wyrównywanie": a small stay-on-top window of ten buttons that align the
// controls selected in the active designer.
#pragma once
#include "reports/designer/GrabTypes.h"
#include <QWidget>

class QToolButton;

class TfrmAligin : public QWidget {
    Q_OBJECT
public:
    explicit TfrmAligin(QWidget* parent = nullptr);

    // The button of an alignment (its tag), nullptr for none.
    QToolButton* Button(TControlAlign align) const;
    QList<QToolButton*> Buttons() const;
    // What a button does: the active designer's selection takes the alignment of the tag, after
    // an undo snapshot; nothing without a designer window.
    static void AlignSelection(int tag);
    // Shows the palette in front, or hides it when it is shown.
    void Toggle();

private:
    bool FPlaced = false;
};

// The palette of the run, created with the main window as its owner on first use.
TfrmAligin* frmAligin();
// Creates the palette (hidden) and lets F10 show or hide it.
void InstallAlignPalette();
