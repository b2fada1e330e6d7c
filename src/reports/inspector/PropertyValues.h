// Reading property values as the inspector shows them, and writing values into objects.
#pragma once
#include "reports/inspector/PropertyDescriptors.h"
#include <QString>
#include <QVariant>
#include <stdexcept>

class QObject;
class TQRFrame;
class TQRPage;

namespace inspector {

// A value that cannot be written; the text names the cause for the user.
class EPropertyError : public std::runtime_error {
public:
    explicit EPropertyError(const QString& message) : std::runtime_error(message.toStdString()), FMessage(message) {}
    const QString& Message() const { return FMessage; }
private:
    QString FMessage;
};

// The object a class-typed property refers to (font, frame, page, band, data set ...), or nullptr.
QObject* ReadObject(QObject* object, const TPropertyDescriptor& property);
// The ordinal of an enumeration's value (Boolean: 0 or 1).
int ReadOrdinal(QObject* object, const TPropertyDescriptor& property);

// The value as the grid shows it: numbers in decimal, enumerations of the translated types as
// Polish words (their ordinal with translate off), strings, the page summary, a font's face,
// a referenced component's name; nothing for other objects and sets.
QString GetPropertyText(QObject* object, const TPropertyDescriptor& property, bool translate = true);
// "[A4(210x297),Orientacja pionowa]": paper, size in millimetres as printed, orientation.
QString PageText(const TQRPage& page);
// "[ | , __ ,  | ,  __ , ]": the drawn edges left, top, right, bottom.
QString FrameText(const TQRFrame& frame);

// The typed text as a value of the property (whole number, number, text); throws EPropertyError.
QVariant ParseTypedText(const TPropertyDescriptor& property, const QString& text);
// Writes a value: an ordinal for enumerations, a number, a text, a list of lines (TStrings),
// a QFont (TFont), the bytes of a picture (TPicture), an object (QObject*) for references.
// Throws EPropertyError when the property does not take it.
void WriteValue(QObject* object, const TPropertyDescriptor& property, const QVariant& value);

} // namespace inspector
