// Clipboard, delete, undo, repeat and alignment of the active designer's selection.
#include "GUI/Commands.h"
#include "engine/model/QRBands.h"
#include "reports/ReportOperations.h"
#include "reports/commands/CommandGroups.h"
#include "reports/inspector/RepMenager.h"
#include "reports/designer/RaportDesigner.h"
#include <utility>

namespace {

// The parent of the first selected control when it is a report component, else nullptr.
QWidget* FirstSelectedParent(const TfrmRaportDesigner& designer)
{
    // Index 0 is the first selected control, or null when nothing is selected; its parent counts
    // only when AsComponent accepts it, so the band or container holding the selection comes back,
    // otherwise nullptr.
    const QWidget* first = designer.GML().GetControl(0);
    QWidget* parent = first ? first->parentWidget() : nullptr;
    return parent && AsComponent(parent) ? parent : nullptr;
}

// Selects the one control in the designer, sets the selected state and shows it in the inspector;
// a null control leaves everything as it was.
void SelectAlone(TfrmRaportDesigner& designer, QWidget* control)
{
    if (!control)
        return;
    designer.GML().GrabControl(control);
    designer.GML().SetState(gmsSelected);
    frmRepMenager().SetSelectedObject(control);
}

void CopySelection(TfrmRaportDesigner& designer)
{
    // Each control the designer's Copy passes on goes to the report clipboard with its startAnew
    // flag unchanged.
    designer.GML().Copy([](QWidget* control, bool startAnew) { ReportClipboard().Copy(control, startAnew); });
}

void cut(TfrmRaportDesigner& designer)
{
    const QWidget* first = designer.GML().GetControl(0);
    if (!first)
        return;
    // No undo snapshot is taken when the report itself is the first selected control.
    if (first != designer.QuickRepExt())
        designer.SaveUndoSnapshot();
    // The parent is read before DeleteControls, since afterwards the first selected control may no
    // longer exist.
    QWidget* parent = FirstSelectedParent(designer);
    CopySelection(designer);
    designer.GML().DeleteControls();
    SelectAlone(designer, parent);
}

void copy(TfrmRaportDesigner& designer)
{
    QWidget* parent = FirstSelectedParent(designer);
    CopySelection(designer);
    SelectAlone(designer, parent); // the band takes the following paste
}

void paste(TfrmRaportDesigner& designer)
{
    QWidget* target = designer.GML().GetControl(0);
    // A snapshot is kept only when there is something to paste and the target is a band; Paste
    // itself runs in every case, and SetAllEvents follows it.
    if (!ReportClipboard().IsEmpty() && qobject_cast<TQRCustomBand*>(target))
        designer.SaveUndoSnapshot();
    ReportClipboard().Paste(designer.QuickRepExt(), target, designer.GML());
    designer.SetAllEvents();
}

} // namespace

void RegisterEditCommands(gui::TActionList& list)
{
    // Each command goes through OnActiveDesigner: without an active designer nothing runs, and a
    // throwing operation is logged rather than propagated.
    list.add(QStringLiteral("acCut"), [](QObject*) { OnActiveDesigner(&cut); });
    list.add(QStringLiteral("acCopy"), [](QObject*) { OnActiveDesigner(&copy); });
    list.add(QStringLiteral("acPaste"), [](QObject*) { OnActiveDesigner(&paste); });
    list.add(QStringLiteral("acUndo"), [](QObject*) { OnActiveDesigner([](TfrmRaportDesigner& d) { d.UndoEdit(); }); });
    list.add(QStringLiteral("acRepeat"),
             [](QObject*) { OnActiveDesigner([](TfrmRaportDesigner& d) { d.RepeatEdit(); }); });
    static const std::pair<const char*, TControlAlign> alignments[] = {
        {"acTopAlign", caVTop},       {"acLeftAlign", caHLeft},      {"acLeftRight", caHRight},
        {"acBottomAlign", caVBottom}, {"acVCenterAlign", caVCenter}, {"acVMaxAlign", caVMax},
        {"acVSpaceAlign", caVSpace},  {"acHCenterAlign", caHCenter}, {"acHMaxAlign", caHMax},
        {"acHSpaceAlign", caHSpace},
    };
    for (const auto& [name, align] : alignments)
        list.add(QString::fromLatin1(name), [align = align](QObject*) {
            OnActiveDesigner([align](TfrmRaportDesigner& d) { d.AlignSelection(align); });
        });
    list.add(QStringLiteral("acDelete"),
             [](QObject*) { OnActiveDesigner([](TfrmRaportDesigner& d) { d.DeleteSelectedControls(); }); });
}
