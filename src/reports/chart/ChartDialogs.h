// The small windows of the chart editor: the series-kind dialog, the pen dialog and the value
// prompt, each reached through the dialog seam.
#pragma once
#include "engine/model/QRChartParts.h"
#include <QDialog>
#include <functional>

class QCheckBox;
class QFrame;
class QLineEdit;
class QToolButton;
class TRadioGroup;
class TSpinEdit;

class TfrmSeriesKind : public QDialog {
    Q_OBJECT
public:
    explicit TfrmSeriesKind(QWidget* owner);
    // The kind of the first pressed button (skLine when none is), and the 3D box.
    QRC::TSeriesKind GetSeriesKind(bool& b3D) const;
    QToolButton* KindButton(QRC::TSeriesKind kind) const;
    QCheckBox* cb3D = nullptr;

private:
    void ShowPictures();
    QList<QToolButton*> FButtons; // in the bar's order
};

class TfrmBorder : public QDialog {
    Q_OBJECT
public:
    explicit TfrmBorder(QWidget* owner);
    TChartPen* ChartPen() const { return FChartPen; }
    // Shows the pen; every change of a control goes into it at once and calls `changed`.
    void SetChartPen(TChartPen* pen);
    std::function<void()> changed;

    QCheckBox* cbVisible = nullptr;
    TSpinEdit* seWidth = nullptr;
    TRadioGroup* rgStyle = nullptr;
    QFrame* plColor = nullptr;
    QPushButton* btColor = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void PickColor();
    void ShowColor();
    void Changed();
    TChartPen* FChartPen = nullptr;
    bool FLoading = false;
};

class TfrmEdit : public QDialog {
    Q_OBJECT
public:
    static TfrmEdit* CreateWithCaption(QWidget* owner, const QString& caption);
    QLineEdit* edValue = nullptr;

private:
    explicit TfrmEdit(QWidget* owner);
};

namespace chartdialogs {

// The series-kind dialog; false when cancelled. Asked as kind "frmSeriesKind"; a scripted
// answer gives the kind in its values ("kind").
bool ChooseSeriesKind(QWidget* owner, QRC::TSeriesKind& kind);
// The pen dialog on the pen; `changed` follows every change. Shown through the seam (kind
// "frmBorder", the window in details "dialog").
void EditChartPen(QWidget* owner, TChartPen& pen, const std::function<void()>& changed);
// The value prompt with the caption, starting with `text`; false when cancelled. Asked as kind
// "frmEdit"; a scripted answer's text is what was typed.
bool PromptValue(QWidget* owner, const QString& caption, QString& text);

} // namespace chartdialogs
