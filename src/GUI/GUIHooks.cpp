#include "GUI/GUIHooks.h"
#include "GUI/AppMenuItems.h"
#include "GUI/Commands.h"
#include "GUI/DockSites.h"
#include "GUI/GUIActions.h"
#include "GUI/GUIHost.h"
#include "GUI/GUIItems.h"
#include "GUI/HotKeys.h"
#include "GUI/ButtonDispatch.h"
#include "GUI/MainGUI.h"
#include "GUI/PopupActions.h"
#include "GUI/PopupEvents.h"
#include "GUI/PopupStore.h"
#include "GUI/SectionLayout.h"
#include "GUI/Sections.h"
#include "GUI/UserPanel.h"
#include "GUI/widgets/ExpanderPanel.h"
#include "GUI/widgets/ImageListBox.h"
#include "GUI/widgets/SmoothTabPager.h"
#include "defaults/PopupDefaults.h"
#include "platform/MemTable.h"
#include "shell/Globals.h"
#include "shell/MainHooks.h"
#include "shell/QrSlave.h"
#include "shell/fmain.h"
#include <QGuiApplication>
#include <QMdiArea>

namespace gui {

void InstallGUIHooks(shell::TfrmMain* main)
{
    GUIHost& host = Host();
    host = GUIHost{};
    host.form = main;
    auto* panel = new TSmoothExpanderPanel(main);
    panel->setObjectName(QStringLiteral("AppGUIPanel"));
    main->setMenuWidget(panel);
    host.appGUIPanel = panel;
    auto* background = new TImageListBox(main->MdiArea()->viewport());
    background->setObjectName(QStringLiteral("APPTABGUImage"));
    background->hide();
    host.background = background;
    host.formComponents = {QPointer<QObject>(background)};

    shell::MainHooks& hooks = shell::Hooks();
    hooks.loadGUIItems = [] { LoadGUIItems(localActionTable()); };
    hooks.buildMainGUI = [] { BuildCurrentUserGUI(); };
    hooks.runCommand = [](const QString& name, QObject* sender) { AppActionList().run(name, sender); };
    hooks.hotKeyText = [](int key, Qt::KeyboardModifiers modifiers) {
        return HotKeyText(key, modifiers, QGuiApplication::mouseButtons());
    };
    hooks.executeHotKey = [](const QString& text) { return ExecuteHotKey(text, localActionTable()); };
    hooks.showUserPrivPanel = [] { ShowUserPrivPanel(kPrivateSection); };
    // The main window's left and right edges take the dock windows.
    AddDockSite(main);
    hooks.closeExpMenus = [] { CloseExpMenus(); };
    hooks.saveGUIMenu = [] { SaveMainGUILayout(); };
    hooks.showAppMenuItems = [form = QPointer<QWidget>(main)] {
        ShowUserPanel(false);
        try {
            ShowAppMenuItems(form);
        } catch (...) {
            shell::ReportException();
        }
        ShowUserPanel(true);
    };
    InstallMainPopupActions(main);
    TPopupActionEvents::Attach(main);
    hooks.registerPopups = [form = QPointer<QWidget>(main)] {
        if (form)
            RegisterFormPopups(form, defaults::MainPopupDefaults(), Host().popupCDS);
    };
}

} // namespace gui
