// The workstation's configuration windows: shortcuts and file types, and the reports start folder.
#include "GUI/Commands.h"
#include "GUI/GUIActions.h"
#include "reports/commands/CommandGroups.h"
#include "shell/Konfiguracja.h"

namespace {

// The stay-on-top user panel steps aside while the window is shown.
void showBesideUserPanel(void (*show)())
{
    const gui::UserPanelAside aside;
    show();
    RepaintMainWindow();
}

} // namespace

void RegisterSettingsCommands(gui::TActionList& list)
{
    list.add(QStringLiteral("acsSettingsParameters"), [](QObject*) { showBesideUserPanel(&shell::ShowKonfiguracja); });
    list.add(QStringLiteral("acsSettingsDir"), [](QObject*) { showBesideUserPanel(&shell::ShowStartDir); });
}
