/*
 * Sets up the main window for the configurable GUI. It resets the shared Host state and creates
 * the expander panel that becomes the window's menu widget. It also creates the background picture
 * box on the MDI viewport and two hidden choice menus, and records these three boxes as the form's
 * components. It then fills the shell's hook table with lambdas that forward to item loading, the
 * GUI build, command dispatch, hot keys, the user panel and the layout save. Hooks that need the
 * window hold it in a QPointer, so a hook run after the window is gone sees a null pointer.
 */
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
#include "GUI/Visibility.h"
#include "GUI/widgets/ExpanderPanel.h"
#include "GUI/widgets/ImageListBox.h"
#include "GUI/widgets/SmoothTabPager.h"
#include "defaults/PopupDefaults.h"
#include "platform/MemTable.h"
#include "shell/Globals.h"
#include "shell/MainHooks.h"
#include "shell/QrSlave.h"
#include "shell/StartMode.h"
#include "shell/fmain.h"
#include <QGuiApplication>
#include <QMdiArea>

namespace gui {

namespace {

// A hidden choice menu of the main window holding the buttons of those item tags.
TImageListBox* ChoiceMenu(QWidget* main, const QString& name, const QString& caption, std::initializer_list<int> tags)
{
    // The box is owned by the main window, and each tag becomes one item whose only field set here
    // is Tag. The box stays hidden until it is shown as a choice menu.
    auto* menu = new TImageListBox(main);
    menu->setObjectName(name);
    menu->setToolTip(caption);
    for (int tag : tags)
        menu->addItem().Tag = tag;
    menu->hide();
    return menu;
}

} // namespace

void InstallGUIHooks(shell::TfrmMain* main)
{
    GUIHost& host = Host();
    // Assigning a fresh GUIHost clears all earlier state, including layoutLoaded and the main
    // pager pointer. A layout save therefore waits for a new build.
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
    // The program's picture behind the windows, except in the modes that run without the GUI.
    KeepFillingParent(background);
    if (shell::StartMode == 1 || shell::StartMode == 5) {
        background->raise();
        background->show();
    } else {
        LoadAppImage(QStringLiteral("TOLVIDAR.BI"), background, false);
    }
    // The page size is chosen in the page dialog, which the size menu offers.
    TImageListBox* pageSize = ChoiceMenu(main, QStringLiteral("ExpMenuPageSize"), QStringLiteral("Rozmiar strony"),
                                         {101});
    TImageListBox* orientation = ChoiceMenu(main, QStringLiteral("ExpMenuPageOrientation"),
                                            QStringLiteral("Orientacja strony"), {104, 105});
    // This order is the order in which FormBoxes returns them: background, page size, orientation.
    host.formComponents = {QPointer<QObject>(background), QPointer<QObject>(pageSize), QPointer<QObject>(orientation)};

    shell::MainHooks& hooks = shell::Hooks();
    hooks.loadGUIItems = [] { LoadGUIItems(localActionTable()); };
    hooks.buildMainGUI = [] { BuildCurrentUserGUI(); };
    hooks.runCommand = [](const QString& name, QObject* sender) { AppActionList().run(name, sender); };
    // The mouse buttons are read when the key arrives, so CTRL or ALT pressed with a mouse button
    // held gives no letter name.
    hooks.hotKeyText = [](int key, Qt::KeyboardModifiers modifiers) {
        return HotKeyText(key, modifiers, QGuiApplication::mouseButtons());
    };
    hooks.executeHotKey = [](const QString& text) { return ExecuteHotKey(text, localActionTable()); };
    hooks.showUserPrivPanel = [] { ShowUserPrivPanel(kPrivateSection); };
    // The main window's left and right edges take the dock windows.
    AddDockSite(main);
    hooks.closeExpMenus = [] { CloseExpMenus(); };
    hooks.saveGUIMenu = [] { SaveMainGUILayout(); };
    // Hides the user panel while the app menu items are shown, and shows it again also after a
    // failure.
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
    // Does nothing once the main window is gone.
    hooks.registerPopups = [form = QPointer<QWidget>(main)] {
        if (form)
            RegisterFormPopups(form, defaults::MainPopupDefaults(), Host().popupCDS);
    };
}

} // namespace gui
