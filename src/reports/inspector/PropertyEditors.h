// The "..." editors of the property inspector, registered by the framework type name of the
// property (TColor, TFont, TPicture, TStrings, TQRPage, TQRChartExt ...) or by a property name
// (Expression, OnBeforeInsert ...). The inspector shows "..." on a row only when an editor is
// registered for it. Editors that come with later windows (page dialog, chart editor, text
// editor) register themselves here and replace the plain ones.
#pragma once
#include "reports/inspector/PropertyDescriptors.h"
#include <QList>
#include <QString>
#include <QVariant>
#include <functional>

class QObject;
class QWidget;
class TQuickRepExt;

namespace inspector {

struct TPropertyEditContext {
    QWidget* parent = nullptr;
    // The current object, and every selected object (the current one among them).
    QObject* object = nullptr;
    QList<QObject*> objects;
    const TPropertyDescriptor* property = nullptr;
    TQuickRepExt* report = nullptr;
    // The value cell's text.
    QString text;
    // Takes an undo snapshot, then writes the value into every selected object (see WriteValue);
    // a failure is shown to the user.
    std::function<void(const QVariant& value)> apply;
    // Takes an undo snapshot; for an editor that changes the report itself.
    std::function<void()> beforeChange;
};

using TPropertyEditor = std::function<void(TPropertyEditContext& context)>;

// Registers the editor under a type or property name (letter case counts); a later editor
// replaces an earlier one, an empty one removes it.
void RegisterPropertyEditor(const QString& key, TPropertyEditor editor);
// The editor of the property: by its name first, then by its type name; nullptr when none.
const TPropertyEditor* FindPropertyEditor(const TPropertyDescriptor& property);

} // namespace inspector
