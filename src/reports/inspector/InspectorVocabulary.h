// What the property inspector shows: the properties it lists with their Polish labels, the
// Polish words of enumeration values, colour names, paper names. Look-ups ignore case.
#pragma once
#include "engine/model/QRTypes.h"
#include <QString>

namespace inspector {

// Position of the property in the list of shown properties, -1 when it is not shown.
int PropertyNameIndex(const QString& name);
// The grid label of a shown property; empty for any other.
QString PropertyLabel(const QString& name);

// Position of the value name in the table of translated values, -1 when absent.
int EnumValueIndex(const QString& valueName);
// The Polish word of an enumeration value; a value without one shows its own name.
QString EnumValueWord(const QString& valueName);
// The enumeration types whose values are shown as Polish words.
bool IsNeededType(const QString& typeName);

// The Polish name of a colour integer; empty for a colour without one.
QString ColorName(TColor color);
// The name of the report engine's paper size; empty for a size without one.
QString PaperName(int paperSize);
// A number in the program's general float format (up to 15 digits, locale decimal point).
QString FloatText(double value);

} // namespace inspector
