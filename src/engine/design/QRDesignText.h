// What a text control shows in the designer, and the size an auto-sized one takes from it.
#pragma once
#include <QMetaEnum>
#include <QString>
#include <QStringView>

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

// The part of a text that a box of width x height report pixels can show, lines `lineHeight`
// high: the lines that fit, each cut to what could show of it (a character takes at least a
// quarter of a pixel), its start, middle or end as `align` (Qt::AlignLeft, AlignHCenter,
// AlignRight) shows it; a wrapped line keeps what the rows that fit could hold. Boxes larger
// than the largest page count as that page. The designer draws this, never a whole long text.
QString ShownText(QStringView text, double width, double height, double lineHeight, bool wrap, int align);

// An auto-sized text control (label, database text, expression, system data, memo) takes the
// size of its text as it prints: as wide as its widest line, as high as its lines, unbroken. The
// edge its alignment holds stays (left, right or the middle); no larger than the largest page,
// only the lines and characters that can show are measured. It does so the first time and then
// whenever its text, font or alignment changed since; a size given in between (the handles)
// stays until then. False when nothing changed.
bool FitAutoSize(TQRControl& control);
// The control's present size stands as the size of its present text (an undo brought both back):
// it is fitted again only when the text, font or alignment changes.
void KeepAutoSize(TQRControl& control);
