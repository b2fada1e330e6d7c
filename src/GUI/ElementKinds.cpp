/*
 * Chooses an element kind from the upper-cased object name, trying the words in a fixed order so
 * the earlier one wins: a name holding both EXPMENU and APPMENU gives uiExp. Null or no match
 * gives uiApp.
 */
#include "GUI/ElementKinds.h"
#include <QObject>

namespace gui {

TItemGraphicElementType GetItemGraphicElementType(const QObject* component)
{
    if (!component)
        return uiApp;
    const QString name = component->objectName().toUpper();
    const std::pair<const char*, TItemGraphicElementType> words[] = {
        {"EXPMENU", uiExp}, {"APPMENU", uiApp}, {"GUIMAGE", uiGUImage}, {"FORMGUI", uiFormGUI}, {"FORMBTN", uiFormBtn},
    };
    for (const auto& [word, kind] : words)
        if (name.contains(QLatin1String(word)))
            return kind;
    return uiApp;
}

} // namespace gui
