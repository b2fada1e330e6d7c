#include "GUI/GUIHooks.h"
#include "GUI/Commands.h"
#include "GUI/GUIHost.h"
#include "GUI/GUIItems.h"
#include "GUI/MainGUI.h"
#include "GUI/SectionLayout.h"
#include "GUI/widgets/ExpanderPanel.h"
#include "GUI/widgets/ImageListBox.h"
#include "GUI/widgets/SmoothTabPager.h"
#include "shell/Globals.h"
#include "shell/MainHooks.h"
#include "shell/fmain.h"
#include <QApplication>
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
    hooks.buildMainGUI = [] {
        BuildMainGUI(shell::CurrentUserKey, localActionTable());
        if (TSmoothTabPager* pager = MainSectionPager(); pager && pager->pageCount() > 1)
            pager->setActivePageIndex(1);  // the first section
    };
    hooks.runCommand = [](const QString& name, QObject* sender) { AppActionList().run(name, sender); };
    hooks.closeExpMenus = [] { CloseExpMenus(); };
    hooks.saveGUIMenu = [] {
        // A build that never read the user's layout must not save an empty one over it.
        if (Host().layoutLoaded && MainSectionPager())
            SaveGUIMenu({MainSectionPager()}, shell::CurrentUserKey);
    };
}

namespace {
// Waits for the main window's first show event; the window's first activation follows it.
class MainWindowWatcher : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show)
            if (auto* main = qobject_cast<shell::TfrmMain*>(watched); main && main != m_done) {
                m_done = main;
                InstallGUIHooks(main);
            }
        return false;
    }

private:
    QPointer<shell::TfrmMain> m_done;
};
} // namespace

void InstallGUIHooksWhenMainWindowShows()
{
    qApp->installEventFilter(new MainWindowWatcher(qApp));
}

} // namespace gui
