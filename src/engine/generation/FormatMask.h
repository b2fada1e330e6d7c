// Numbers formatted by a display mask such as "#,##0.00" (report expressions,
// database texts and the fields of data-entry forms share it).
#pragma once
#include <QChar>
#include <QString>

struct TFormatSettings {
    QChar DecimalSeparator = QLatin1Char(',');
    QChar ThousandSeparator = QChar(0x00A0);
    // The separators of the application's current locale.
    static TFormatSettings Current();
};

// Mask syntax: up to three sections "positive;negative;zero"; 0 a digit always shown,
// # a digit shown when significant, . the decimal point, , anywhere in the integer part
// turns on thousands grouping, E+0 / E-0 scientific notation, text in ' or " literal,
// any other character literal. An empty mask gives the general format.
QString FormatFloatMask(const QString& mask, double value, const TFormatSettings& settings);
QString FormatFloatMask(const QString& mask, double value);

// The general format: up to 15 significant digits, no exponent for ordinary magnitudes.
QString FormatFloatGeneral(double value, const TFormatSettings& settings);
