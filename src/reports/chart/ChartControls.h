// Controls of the chart editor's windows that behave as the system's own: a spin edit whose
// text that is no number counts as its minimum, a radio group addressed by item index, and the
// number texts of the editor.
#pragma once
#include <QGroupBox>
#include <QSpinBox>
#include <QStringList>

class QRadioButton;

class TSpinEdit : public QSpinBox {
    Q_OBJECT
public:
    TSpinEdit(int minimum, int maximum, QWidget* parent = nullptr);

protected:
    QValidator::State validate(QString& input, int& pos) const override;
    int valueFromText(const QString& text) const override;
};

class TRadioGroup : public QGroupBox {
    Q_OBJECT
public:
    TRadioGroup(const QString& caption, const QStringList& items, QWidget* parent = nullptr, int columns = 1);
    // The checked item, -1 when none is.
    int ItemIndex() const;
    // Checks the item without telling Clicked.
    void SetItemIndex(int index);
    QRadioButton* Button(int index) const { return FButtons.value(index); }

Q_SIGNALS:
    // The user checked the item.
    void Clicked(int index);

private:
    QList<QRadioButton*> FButtons;
};

// A number typed in the editor, with a comma or a point as its decimal separator whatever the
// workstation's locale; false for anything else (letters, thousands separators, nothing).
bool ReadChartNumber(const QString& text, double& value);
// A number as the editor shows it: up to 15 significant digits and a decimal comma.
QString ChartNumberText(double value);
