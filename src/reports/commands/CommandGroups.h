// The command groups of the command form and the rules they compute.
#pragma once
#include "platform/Log.h"
#include "reports/designer/RaportDesigner.h"
#include "reports/Log.h"
#include <QSizeF>
#include <QString>

class QWidget;
namespace gui {
class TActionList;
}

void RegisterReportFileCommands(gui::TActionList& list);
void RegisterPreviewCommands(gui::TActionList& list);
void RegisterEditCommands(gui::TActionList& list);
void RegisterInsertCommands(gui::TActionList& list);
void RegisterViewCommands(gui::TActionList& list);
void RegisterScriptCommands(gui::TActionList& list);
void RegisterDataSourceCommands(gui::TActionList& list);
void RegisterSettingsCommands(gui::TActionList& list);
void RegisterPageCommands(gui::TActionList& list);

// The file name a save command proposes for a report title: the path (the one in "[...]" when the
// title carries one) with its extension, of any length, replaced by the letters; "Projekt" when
// the title names no file.
QString ProposedSaveName(const QString& title, const QString& letters);
// The file last chosen in the command form's open dialog ("Otwórz raport"), read or not.
const QString& LastOpenedFileName();
// The zoom in percent at which a page of pageMM fits wholly into a window of windowMM.
int PageFitZoom(QSizeF windowMM, QSizeF pageMM);

// Repaints the main window, when there is one.
void RepaintMainWindow();

// Runs the operation on the active designer, if any, and repaints it; failures are dropped.
template <class Operation>
void OnActiveDesigner(Operation operation)
{
    TfrmRaportDesigner* designer = ActiveReportDesigner();
    if (!designer)
        return;
    try {
        operation(*designer);
    } catch (...) {
        platform::LogDropped(lcReports, "designer command failed");
    }
    designer->update();
}
