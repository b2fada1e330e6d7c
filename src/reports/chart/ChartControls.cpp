/*
 * Qt controls set up for the chart editor: a spin box that accepts any text and reads what is no
 * number as its minimum, a group of radio buttons laid out in columns and addressed by index, and
 * the parsing and formatting of the editor's numbers.
 */
#include "reports/chart/ChartControls.h"
#include "engine/generation/FormatMask.h"
#include <QGridLayout>
#include <QLocale>
#include <QRadioButton>
#include <cmath>

TSpinEdit::TSpinEdit(int minimum, int maximum, QWidget* parent) : QSpinBox(parent)
{
    setRange(minimum, maximum);
    // With tracking on, the value follows each keystroke.
    setKeyboardTracking(true);
}

QValidator::State TSpinEdit::validate(QString&, int&) const
{
    // Any text may stand in the box; one that is no number counts as the minimum.
    return QValidator::Acceptable;
}

int TSpinEdit::valueFromText(const QString& text) const
{
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    // Example: with the range 1 to 100, "250" gives 100, " 7 " gives 7 and "x" gives 1.
    return ok ? std::clamp(v, minimum(), maximum()) : minimum();
}

TRadioGroup::TRadioGroup(const QString& caption, const QStringList& items, QWidget* parent, int columns)
    : QGroupBox(caption, parent)
{
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(6, 4, 6, 4);
    grid->setVerticalSpacing(1);
    // Buttons fill the columns top to bottom: six items in two columns give three rows, items 0–2
    // in column 0 and 3–5 in column 1. An empty list gives zero rows and the loop never runs.
    const int rows = (static_cast<int>(items.size()) + columns - 1) / std::max(1, columns);
    for (int i = 0; i < items.size(); ++i) {
        auto* button = new QRadioButton(items[i], this);
        grid->addWidget(button, i % rows, i / rows);
        FButtons << button;
        connect(button, &QRadioButton::clicked, this, [this, i] { emit Clicked(i); });
    }
}

int TRadioGroup::ItemIndex() const
{
    for (int i = 0; i < FButtons.size(); ++i)
        if (FButtons[i]->isChecked())
            return i;
    return -1;
}

void TRadioGroup::SetItemIndex(int index)
{
    for (int i = 0; i < FButtons.size(); ++i) {
        // Exclusive buttons cannot all be unchecked one by one.
        FButtons[i]->setAutoExclusive(false);
        FButtons[i]->setChecked(i == index);
        FButtons[i]->setAutoExclusive(true);
    }
}

bool ReadChartNumber(const QString& text, double& value)
{
    QString t = text.trimmed();
    // Example: "1.234,5" has two separators and is refused, not read as a thousands group.
    if (t.count(QLatin1Char(',')) + t.count(QLatin1Char('.')) > 1)
        return false;
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    QLocale c = QLocale::c();
    c.setNumberOptions(QLocale::RejectGroupSeparator);
    bool ok = false;
    const double v = c.toDouble(t, &ok);
    // Infinite and not-a-number results are refused as well.
    if (!ok || !std::isfinite(v))
        return false;
    value = v;
    return true;
}

QString ChartNumberText(double value)
{
    return FormatFloatGeneral(value, TFormatSettings());
}
