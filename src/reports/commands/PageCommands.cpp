// The page commands: the page dialog on the active report, its orientation set unseen, and the
// main window's page choice menus.
#include "GUI/Commands.h"
#include "GUI/ExpMenu.h"
#include "GUI/GUIHost.h"
#include "reports/commands/CommandGroups.h"
#include "reports/commands/QrAppActionForm.h"
#include "reports/editors/PageDialog.h"
#include "reports/inspector/RepMenager.h"
#include "shell/fmain.h"

namespace {

// A change of the page is one undo step of the designer.
void onPage(const std::function<void(TQuickRepExt*)>& change)
{
    if (TQuickRepExt* report = ActiveReport()) {
        if (TfrmRaportDesigner* designer = ActiveReportDesigner())
            designer->EditStep([&] { change(report); });
        else
            change(report);
        frmRepMenager().CheckClassesPage();
    }
    RepaintMainWindow();
}

void pageDialog()
{
    onPage([](TQuickRepExt* report) { ShowPageDialog(report, shell::frmMain()); });
}

void orientation(int index)
{
    onPage([index](TQuickRepExt* report) { SetPageOrientation(report, index, shell::frmMain()); });
}

void choiceMenu(QObject* sender, const char* name)
{
    gui::ShowExpMenu(sender, gui::FormBox(QString::fromLatin1(name)));
}

} // namespace

void RegisterPageCommands(gui::TActionList& list)
{
    list.add(QStringLiteral("acPageSize"), [](QObject* sender) { choiceMenu(sender, "ExpMenuPageSize"); });
    list.add(QStringLiteral("acPageMargins"), [](QObject*) { pageDialog(); });
    // The columns are set in the page dialog too.
    list.add(QStringLiteral("acPageColumns"), [](QObject*) { pageDialog(); });
    list.add(QStringLiteral("acPageOrientation"),
             [](QObject* sender) { choiceMenu(sender, "ExpMenuPageOrientation"); });
    list.add(QStringLiteral("acPageOrientationPortrait"), [](QObject*) { orientation(0); });
    list.add(QStringLiteral("acPageOrientationLandscape"), [](QObject*) { orientation(1); });
}
