// The registry of "..." editors: the plain editors of the inspector (colour, font, picture, list
// of lines) and the editor windows' (page, text, SQL command).
#include "reports/inspector/PropertyEditors.h"
#include "engine/model/QRGraphics.h"
#include "engine/model/QRPictureImage.h"
#include "platform/Dialogs.h"
#include "reports/editors/InspectorEditors.h"
#include "reports/inspector/InspectorVocabulary.h"
#include "reports/inspector/PropertyValues.h"
#include "shell/Komunikaty.h"
#include <QColor>
#include <QFont>
#include <QHash>
#include <QStringList>

namespace inspector {

namespace {

const QString PictureFilter = QStringLiteral("Obrazki (*.png, *.jpg, *.bmp, *.gif)|*.png;*.jpg;*.jpeg;*.bmp;*.gif");

void EditColor(TPropertyEditContext& c)
{
    // Reads the colour as a plain int and converts it to a QColor for the dialog.
    QColor color = ColorToQColor(c.property->property.read(c.object).toInt());
    if (platform::getColor(c.parent, PropertyLabel(c.property->name), color))
        c.apply(QColorToColor(color));
}

void EditFont(TPropertyEditContext& c)
{
    // A missing object, or one that is not a TFont, starts the dialog at a default QFont and
    // black.
    const auto* current = qobject_cast<const TFont*>(ReadObject(c.object, *c.property));
    QFont font = current ? current->ToQFont() : QFont();
    // Text typed in the value cell overrides the font family the dialog opens with.
    if (!c.text.isEmpty())
        font.setFamily(c.text);
    // The dialog starts at the control's font and colour and gives both back.
    QColor color = ColorToQColor(current ? current->Color() : TColor(QR::clBlack));
    if (platform::getFont(c.parent, PropertyLabel(c.property->name), font, &color))
        c.apply(QVariantMap{{QStringLiteral("font"), QVariant::fromValue(font)},
                            {QStringLiteral("color"), QColorToColor(color)}});
}

void EditPicture(TPropertyEditContext& c)
{
    const QString fileName = platform::getOpenFileName(c.parent, PropertyLabel(c.property->name), QString(),
                                                       PictureFilter);
    if (fileName.isEmpty())
        return;
    // The read may be cancelled or fail. Only a file that was read without a problem is applied,
    // as bytes that WriteValue stores in the picture.
    const TPictureFile file = ReadPictureFileShown(c.parent, fileName);
    if (file.cancelled)
        return;
    if (!file.problem.isEmpty()) {
        shell::ShowMessageDialog(QStringLiteral("TOLVIDAR RAPORT"), PictureFileMessage(fileName, file.problem),
                                 QStringLiteral("L"), 1);
        return;
    }
    c.apply(file.data);
}

// A plain editor of lines, for the lists of lines the text editor window does not take.
void EditLines(TPropertyEditContext& c)
{
    QString text = c.property->property.read(c.object).toStringList().join(QLatin1Char('\n'));
    if (!platform::getMultiLineText(c.parent, PropertyLabel(c.property->name), QString(), text))
        return;
    // A single trailing newline is dropped so it does not add an empty last line. An empty text
    // gives an empty list rather than a list holding one empty line.
    if (text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    c.apply(text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n')));
}

QHash<QString, TPropertyEditor>& Editors()
{
    // Built once, on first use. QHash keeps one value per key, so anything AddEditorWindows
    // inserts under an existing key overwrites the plain editor.
    static QHash<QString, TPropertyEditor> editors = [] {
        QHash<QString, TPropertyEditor> plain{
            {QStringLiteral("TColor"), EditColor},
            {QStringLiteral("TFont"), EditFont},
            {QStringLiteral("TPicture"), EditPicture},
            {QStringLiteral("TStrings"), EditLines},
        };
        AddEditorWindows(plain);
        return plain;
    }();
    return editors;
}

} // namespace

void RegisterPropertyEditor(const QString& key, TPropertyEditor editor)
{
    if (editor)
        Editors().insert(key, std::move(editor));
    else
        Editors().remove(key);
}

const TPropertyEditor* FindPropertyEditor(const TPropertyDescriptor& property)
{
    const QHash<QString, TPropertyEditor>& editors = Editors();
    // An editor registered under the property's name wins over one registered for its type.
    auto it = editors.constFind(property.name);
    if (it == editors.cend())
        it = editors.constFind(property.typeName);
    return it == editors.cend() ? nullptr : &*it;
}

} // namespace inspector
