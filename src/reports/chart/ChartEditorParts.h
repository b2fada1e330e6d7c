// Shared by the chart editor's files: making its controls with their names, and writing into the
// selected series.
#pragma once
#include "engine/model/QRChart.h"
#include "reports/chart/ChartControls.h"
#include "reports/chart/ChartEditor.h"
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>

namespace chartui {

template <class W>
W* Named(W* widget, const char* name)
{
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

QCheckBox* Check(QWidget* parent, const char* name, const QString& text);
TSpinEdit* Spin(QWidget* parent, const char* name, int minimum, int maximum);
QComboBox* Combo(QWidget* parent, const char* name, const QStringList& items, bool editable = false);
QLineEdit* Edit(QWidget* parent, const char* name);
QPushButton* Button(QWidget* parent, const char* name, const QString& text);
TRadioGroup* Radio(QWidget* parent, const char* name, const QString& caption, const QStringList& items,
                   int columns = 1);
// A field with its label on the left (the label's "&" marks the field's key).
QWidget* Labelled(QWidget* parent, const QString& label, QWidget* field);
// The index of the entry equal to the combo's text, 0 when none is.
int SelectedComboIndex(const QComboBox* combo);
// Sets the combo to the entry at `index` (the ordinal of a property).
void ShowComboIndex(QComboBox* combo, int index);

} // namespace chartui

template <class T>
void TfrmChartProp::WriteSeries(const std::function<void(T&)>& apply)
{
    if (FLoading)
        return;
    if (auto* series = dynamic_cast<T*>(SelectedSeries())) {
        apply(*series);
        Changed();
    }
}
