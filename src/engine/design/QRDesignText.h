// What a text control shows in the designer, and the size an auto-sized one takes from it.
#pragma once
#include <QMetaEnum>
#include <QString>

class TQRControl;
class TQRCustomLabel;

// The name of an enumeration value ("rbDetail", "qrsDate").
template <class Enum>
QString EnumKey(Enum value)
{
    return QString::fromLatin1(QMetaEnum::fromType<Enum>().valueToKey(int(value)));
}

// What a text control shows at design time.
QString DesignText(const TQRCustomLabel& label);

// An auto-sized text control (label, database text, expression, system data, memo) takes the
// size of its text as it prints: as wide as its widest line, as high as its lines, unbroken. The
// edge its alignment holds stays (left, right or the middle). It does so the first time and then
// whenever its text, font or alignment changed since; a size given in between (the handles)
// stays until then. False when nothing changed.
bool FitAutoSize(TQRControl& control);
// The control's present size stands as the size of its present text (an undo brought both back):
// it is fitted again only when the text, font or alignment changes.
void KeepAutoSize(TQRControl& control);
