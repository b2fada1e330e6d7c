/*
 * Registers the inspector's editor windows in a table keyed by property type or property name.
 * Each entry receives a TPropertyEditContext and opens a modal window. The command and expression
 * entries write only after the window returns true, and the command entry takes its undo snapshot
 * through beforeChange only then. The TStrings entry wraps whatever editor was already registered
 * under that key, so objects that are neither strings bands nor memos keep the earlier behaviour.
 */
#include "reports/editors/InspectorEditors.h"
#include "reports/QRExtBands.h"
#include "reports/QRExtPrintables.h"
#include "reports/QuickRepExt.h"
#include "reports/chart/ChartEditor.h"
#include "reports/editors/EventCommandEditor.h"
#include "reports/editors/PageDialog.h"
#include "reports/editors/TextEditor.h"
#include "engine/design/QRExprBuilder.h"
#include "reports/inspector/PropertyValues.h"

namespace inspector {

namespace {

void EditPage(TPropertyEditContext& c)
{
    // Objects other than a TQuickRepExt are ignored. ShowPageDialog receives beforeChange and
    // calls it just before it writes.
    if (auto* report = qobject_cast<TQuickRepExt*>(c.object))
        ShowPageDialog(report, c.parent, c.beforeChange);
}

// Only the current object takes the command.
void EditCommand(TPropertyEditContext& c)
{
    QString text = c.property->property.read(c.object).toString();
    if (!EditEventCommand(text, c.parent, c.report))
        return;
    // The snapshot comes only after a successful edit, so cancelling leaves the undo history
    // alone. The value is written to c.object alone.
    c.beforeChange();
    WriteValue(c.object, *c.property, text);
}

// The expression builder; the expression goes to every selected control.
void EditExpressionRow(TPropertyEditContext& c)
{
    if (!c.report)
        return;
    QString text = c.property->property.read(c.object).toString();
    // c.apply writes to every selected control. Nothing happens without a report or when the
    // builder is cancelled.
    if (EditExpression(text, *c.report, c.parent))
        c.apply(text);
}

// The chart editor on the chart control, after an undo snapshot.
void EditChart(TPropertyEditContext& c)
{
    auto* chart = qobject_cast<TQRChartExt*>(c.object);
    if (!chart || !chart->Chart())
        return;
    // The snapshot is taken before the editor opens, whatever the user then does; a null
    // beforeChange is skipped.
    if (c.beforeChange)
        c.beforeChange();
    ShowChartEditor(c.parent, chart);
}

} // namespace

void AddEditorWindows(QHash<QString, TPropertyEditor>& editors)
{
    editors.insert(QStringLiteral("TQRPage"), EditPage);
    // Read before the insert below overwrites the entry. It is an empty function when nothing was
    // registered, and the lambda then skips it.
    const TPropertyEditor plainLines = editors.value(QStringLiteral("TStrings"));
    editors.insert(QStringLiteral("TStrings"), [plainLines](TPropertyEditContext& c) {
        if (auto* band = qobject_cast<TQRStringsBandExt*>(c.object))
            EditStringsBand(band, c.parent, c.beforeChange);
        else if (auto* memo = qobject_cast<TQRMemoExt*>(c.object))
            EditMemoLines(memo, c.parent, c.beforeChange);
        else if (plainLines)
            plainLines(c);
    });
    // All eight data-entry events share the SQL command editor.
    for (const char* name : {"OnBeforeInsert", "OnAfterInsert", "OnBeforeEdit", "OnAfterEdit", "OnBeforeDelete",
                             "OnAfterDelete", "OnBeforePost", "OnAfterPost"})
        editors.insert(QString::fromLatin1(name), EditCommand);
    editors.insert(QStringLiteral("Expression"), EditExpressionRow);
    editors.insert(QStringLiteral("TQRChartExt"), EditChart);
}

} // namespace inspector
