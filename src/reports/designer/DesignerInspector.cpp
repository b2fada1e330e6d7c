/*
 * Keeps the property inspector's list of selected objects and gives the designers access to
 * whichever inspector is installed. The list holds guarded pointers, so objects deleted elsewhere
 * turn null and are skipped when read. SetSelectedObject adds the new object, then keeps only
 * entries the grab manager list still holds, and makes the last survivor current. Without an
 * installed inspector, callers get one shared window-less selection.
 */
#include "reports/designer/DesignerInspector.h"
#include "reports/designer/GrabMenagerList.h"

void TInspectorSelection::SetSelectedObject(QObject* object, const TGrabMenagerList& selection)
{
    FSelectedObject = object;
    // FindSelObject also makes an object already in the list current, and its true result keeps a
    // second copy of it out of the list.
    if (object && !FindSelObject(object))
        FSelectedObjectList.append(object);
    QList<QPointer<QObject>> kept;
    for (const QPointer<QObject>& o : FSelectedObjectList)
        if (o && selection.IsGrabbed(o))
            kept.append(o);
    FSelectedObjectList = kept;
    // The current object is the last entry that survived. If object itself was not grabbed,
    // another still-grabbed object becomes current, and with none left it is nullptr.
    FSelectedObject = kept.isEmpty() ? nullptr : kept.last().data();
    SelectionChanged();
}

bool TInspectorSelection::FindSelObject(QObject* object)
{
    for (const QPointer<QObject>& o : FSelectedObjectList) {
        if (o && o == object) {
            FSelectedObject = object;
            return true;
        }
    }
    return false;
}

QList<QObject*> TInspectorSelection::SelectedObjects() const
{
    QList<QObject*> objects;
    for (const QPointer<QObject>& o : FSelectedObjectList)
        if (o)
            objects.append(o.data());
    return objects;
}

namespace {
TDesignerInspector* g_inspector = nullptr;
}

TDesignerInspector& DesignerInspector()
{
    // A function-local static, created on first use and shared by all callers while no inspector
    // is installed.
    static TInspectorSelection windowless;
    return g_inspector ? *g_inspector : windowless;
}

void SetDesignerInspector(TDesignerInspector* inspector)
{
    g_inspector = inspector;
}
