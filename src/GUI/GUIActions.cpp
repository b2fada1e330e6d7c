/*
 * Registers the GUI customisation commands by name in an action list and carries them out on the
 * main section pager, its selected button and the stay-on-top user panel. Most handlers run their
 * work through onPager or their own try block, so a failure is logged or passed to ReportException
 * and the main window is still repainted. Several handlers hide the user panel with
 * ShowUserPanel(false) before a dialog and show it again after. BuildCurrentUserGUI and
 * SaveMainGUILayout both work through MainSectionPager and the shared Host state.
 */
#include "GUI/GUIActions.h"
#include "GUI/Commands.h"
#include "GUI/ButtonDispatch.h"
#include "GUI/ButtonHotKeyForm.h"
#include "GUI/GUIHost.h"
#include "GUI/HotKeys.h"
#include "GUI/GUIItems.h"
#include "GUI/Log.h"
#include "GUI/MainGUI.h"
#include "GUI/PopupEvents.h"
#include "GUI/QrGUISettings.h"
#include "GUI/SectionButtons.h"
#include "GUI/SectionLayout.h"
#include "GUI/SectionDialogs.h"
#include "GUI/Sections.h"
#include "GUI/UserPanel.h"
#include "GUI/widgets/ImageListBox.h"
#include "GUI/widgets/SmoothTabPager.h"
#include "platform/Log.h"
#include "platform/OverrideCursor.h"
#include "shell/Globals.h"
#include "shell/Komunikaty.h"
#include "shell/ModalResult.h"
#include "shell/QrSlave.h"
#include <QCursor>
#include <QGuiApplication>

namespace gui {

namespace {

// Runs an operation on the main section pager and repaints the main window, also after a failure.
void onPager(const std::function<void(TSmoothTabPager*)>& operation)
{
    // An exception from the operation is logged and dropped. With no main pager yet, the operation
    // is skipped and only the repaint runs.
    try {
        if (TSmoothTabPager* pager = MainSectionPager())
            operation(pager);
    } catch (...) {
        platform::LogDropped(lcGUI, "section operation dropped");
    }
    RepaintMainForm();
}

void moveActiveSection(TSmoothTabPager* pager, int step)
{
    const int i = pager->activePageIndex();
    // Stops at either end. With i = 0 and step -1 nothing moves. With i the last index and step 1,
    // i + 1 equals pageCount and nothing moves. A negative i means there is no active page.
    if (i < 0 || (step < 0 && i == 0) || i + step >= pager->pageCount())
        return;
    pager->movePage(pager->page(i), i + step);
    pager->update();
}

void resetGUISettings()
{
    // Asks the user to confirm; only a mrYes answer goes on to the delete and the rebuild.
    const int answer = shell::ShowMessageDialog(
        QString(),
        QStringLiteral("Funkcja spowoduje powrót wyglądu GUI do ustawień początkowych, łącznie z usunięciem "
                       "przycisków z panela użytkownika.\r\nCzy na pewno kontynuować ? "),
        QStringLiteral("P"), 6);
    if (answer != shell::mrYes)
        return;
    // The wait cursor stays through both the delete and the rebuild, and is restored when wait
    // goes out of scope, also after a failure.
    const OverrideCursor wait;
    try {
        // The stored menu is deleted first so that the rebuild which follows runs without it.
        DeleteUserGUIMenu(shell::CurrentUserKey);
        BuildCurrentUserGUI();
    } catch (...) {
        platform::LogDropped(lcGUI, "resetting the GUI settings failed");
    }
}

// Copies the ribbon's selected button into the user panel.
void addButtonToUserPanel()
{
    const TImageListBox* from = ActiveSectionListBox(MainSectionPager());
    // Nothing is copied when there is no box, no selection, or a disabled selected button.
    if (!from || from->selectedIndex() < 0 || !from->item(from->selectedIndex()).Enabled)
        return;
    AddButtonToUserPanel(from->item(from->selectedIndex()));
}

// The hot-key dialog for the ribbon's selected button, under that button.
void chooseHotKey()
{
    TSmoothTabPager* pager = MainSectionPager();
    TImageListBox* box = ActiveSectionListBox(pager);
    if (!box || box->selectedIndex() < 0)
        return;
    if (TSmoothTabPage* page = pager->activePage(); page && page->isVisible())
        page->setFocus();
    const ItemAppearance& a = box->appearance();
    // Horizontal centre of the selected button within the pager: each button takes ItemWidth plus
    // spacing on both sides. With ItemWidth 60, HorizontalSpacing 4 and index 2 this is 68 * 2 +
    // 30 = 166. The y is 20 pixels above the pager's bottom edge, and both are mapped to screen
    // coordinates.
    const int x = (a.ItemWidth + 2 * a.HorizontalSpacing) * box->selectedIndex() + a.ItemWidth / 2;
    const QPoint at = pager->mapToGlobal(QPoint(x, pager->height() - 20));
    // The panel is hidden while the dialog is up; the acHotKey handler shows it again afterwards.
    ShowUserPanel(false);
    ShowButtonHotKeyDialog(at.x(), at.y(), shell::CurrentUserKey, localActionTable(),
                           box->item(box->selectedIndex()).Tag);
}

} // namespace

TActionList& GUIActionList()
{
    // One list for the whole program, created on first use.
    static TActionList list;
    return list;
}

void ShowUserPanel(bool visible)
{
    QWidget* panel = Host().userPanel;
    const TQrUserPrivGUIForm* own = QrUserPrivGUIForm();
    // A panel the user closed stays closed until a command shows it (ShowUserPrivPanel).
    if (visible && own && own->ClosedByUser())
        panel = nullptr;
    // When hiding, a panel that is already hidden is left alone. A missing panel, or one the user
    // closed, leads only to the repaint.
    if (panel && (visible || !panel->isHidden())) {
        // When shown, a minimized panel is restored by clearing only its minimized flag. When
        // asked to hide, it stays minimized and is not hidden.
        if (panel->windowState() & Qt::WindowMinimized) {
            if (visible)
                panel->setWindowState(panel->windowState() & ~Qt::WindowMinimized);
        } else {
            panel->setVisible(visible);
        }
        if (visible) {
            panel->show();
            panel->repaint();
        }
    }
    RepaintMainForm();
}

bool AddButtonToUserPanel(const ImageListItem& item)
{
    // Shows the private section's panel first; without that panel or its box, nothing is copied
    // and false is returned.
    ShowUserPrivPanel(kPrivateSection);
    TQrUserPrivGUIForm* panel = QrUserPrivGUIForm();
    TImageListBox* to = panel ? panel->Box() : nullptr;
    if (!to)
        return false;
    bool copied = false;
    // Insert position: at the selected button (a selection of 3 puts the copy at index 3). With no
    // selection and an end-program button last, it goes in front of that button (a count of 5
    // gives index 4), so the end-program button stays last. Otherwise the copy is appended.
    if (to->selectedIndex() >= 0)
        copied = AddButtonToSectionAt(panel->TabPager(), to->selectedIndex(), item);
    else if (to->count() > 0 && to->item(to->count() - 1).Tag == kEndProgramTag)
        copied = AddButtonToSectionAt(panel->TabPager(), to->count() - 1, item);
    else
        copied = AppendButtonToSection(panel->TabPager(), item);
    // The panel refits only after a real copy.
    if (copied)
        panel->FormResize();
    return copied;
}

void SaveMainGUILayout()
{
    // A build (or a user panel) that never read the user's layout must not save an empty one over it.
    if (!Host().layoutLoaded || !MainSectionPager())
        return;
    QList<TSmoothTabPager*> pagers{MainSectionPager()};
    // When the user panel is there but has not loaded its layout, nothing is saved, not even the
    // main pager, so both layouts are written together or not at all.
    if (TQrUserPrivGUIForm* panel = EnsureUserPrivPanel()) {
        if (!panel->LayoutLoaded())
            return;
        pagers << panel->TabPager();
    }
    // The main pager comes first in the list, followed by the panel's pager when there is one.
    SaveGUIMenu(pagers, shell::CurrentUserKey);
}

void BuildCurrentUserGUI()
{
    // A rebuild (after the look settings were saved) keeps the section the user was on.
    QString section;
    // The active section's name is taken before BuildMainGUI runs, so it can be looked up again in
    // the pager the build leaves.
    if (const TSmoothTabPager* old = MainSectionPager(); old && old->activePage())
        section = old->activePage()->objectName();
    BuildMainGUI(shell::CurrentUserKey, localActionTable());
    if (TSmoothTabPager* pager = MainSectionPager()) {
        TPopupActionEvents::Attach(pager);
        int active = pager->pageCount() > 1 ? 1 : 0; // the first section
        // The search starts at 1, so page 0 is never chosen by name. With pages [x, A, B] and old
        // section B, active becomes 2. An unknown or empty name keeps 1, and a pager of one page
        // opens page 0. With duplicate names the last match wins.
        for (int i = 1; i < pager->pageCount() && !section.isEmpty(); ++i)
            if (pager->page(i)->objectName() == section)
                active = i;
        pager->setActivePageIndex(active);
    }
}

void RegisterGUIActions(TActionList& list)
{
    // Every handler ignores its sender argument.
    list.add(QStringLiteral("acDropButtonFromSection"),
             [](QObject*) { onPager([](TSmoothTabPager* p) { DeleteSelectedSectionButton(p); }); });
    list.add(QStringLiteral("acSaveGUISettings"), [](QObject*) {
        try {
            SaveMainGUILayout();
        } catch (...) {
            platform::LogDropped(lcGUI, "saving the GUI layout failed");
        }
        RepaintMainForm();
    });
    list.add(QStringLiteral("acResetGUISettings"), [](QObject*) {
        resetGUISettings();
        RepaintMainForm();
    });
    list.add(QStringLiteral("acBottonMoveToLeft"),
             [](QObject*) { onPager([](TSmoothTabPager* p) { MoveSectionButtonLeft(p); }); });
    list.add(QStringLiteral("acBottonMoveToRight"),
             [](QObject*) { onPager([](TSmoothTabPager* p) { MoveSectionButtonRight(p); }); });
    list.add(QStringLiteral("acDropButtonsFromSection"),
             [](QObject*) { onPager([](TSmoothTabPager* p) { ClearActiveSection(p); }); });
    list.add(QStringLiteral("acRestoreButtonsToSection"), [](QObject*) {
        onPager([](TSmoothTabPager* p) {
            // Buttons are restored only when clearing the section succeeded.
            if (ClearActiveSection(p))
                RestoreSectionButtons(p);
        });
    });
    list.add(QStringLiteral("acDeleteSectionFromTabPager"), [](QObject*) {
        onPager([](TSmoothTabPager* p) {
            // With no active page this deletes a null pointer, which does nothing; update still
            // runs.
            delete p->activePage(); // the section's box sits on the page and goes with it
            p->update();
        });
    });
    list.add(QStringLiteral("acMoveSectionToLeft"),
             [](QObject*) { onPager([](TSmoothTabPager* p) { moveActiveSection(p, -1); }); });
    list.add(QStringLiteral("acMoveSectionToRight"),
             [](QObject*) { onPager([](TSmoothTabPager* p) { moveActiveSection(p, 1); }); });
    list.add(QStringLiteral("acButtonImageRefresh"), [](QObject*) {
        onPager([](TSmoothTabPager* p) {
            TImageListBox* box = ActiveSectionListBox(p);
            if (box && box->selectedIndex() >= 0) {
                LoadButtonImage(box->item(box->selectedIndex()));
                box->update();
            }
        });
        // The user panel is shown again after the refresh, also when there was no selection.
        ShowUserPanel(true);
    });
    list.add(QStringLiteral("acAddButtonToUserPanel"), [](QObject*) {
        try {
            addButtonToUserPanel();
        } catch (...) {
            platform::LogDropped(lcGUI, "adding a button to the user panel failed");
        }
        RepaintMainForm();
    });
    list.add(QStringLiteral("acHotKey"), [](QObject*) {
        try {
            chooseHotKey();
        } catch (...) {
            // Failures of the hot-key dialog go to ReportException rather than the GUI log.
            shell::ReportException();
        }
        ShowUserPanel(true);
        RepaintMainForm();
    });
    list.add(QStringLiteral("acHotKeyReset"), [](QObject*) {
        onPager([](TSmoothTabPager* p) {
            if (const TImageListBox* box = ActiveSectionListBox(p); box && box->selectedIndex() >= 0)
                ClearButtonHotKey(box->item(box->selectedIndex()).Tag, shell::CurrentUserKey, localActionTable());
        });
        ShowUserPanel(true);
    });
    list.add(QStringLiteral("acDeleteUserHotKey"), [](QObject*) {
        try {
            // The item table is reloaded only when the delete went through. Rebuilding it from the
            // registry drops the user's hot keys held in memory.
            if (DeleteUserHotKeys(shell::CurrentUserKey))
                LoadGUIItems(localActionTable());
        } catch (...) {
            platform::LogDropped(lcGUI, "reloading the GUI items failed");
        }
        RepaintMainForm();
    });
    list.add(QStringLiteral("acUserPrivGUI"), [](QObject*) {
        ShowUserPanel(false);
        ShowUserPrivPanel(kPrivateSection);
        ShowUserPanel(true);
    });
    list.add(QStringLiteral("acAddButtonToAppMenu"), [](QObject*) {
        try {
            // Open choice menus are closed before the add-button dialog opens. The dialog gets the
            // code derived from the active section's name.
            CloseExpMenus();
            if (TSmoothTabPager* pager = MainSectionPager(); pager && pager->activePage())
                ShowUserGUIAddButtonDialog(SectionCodeOfName(pager->activePage()->objectName()));
        } catch (...) {
            shell::ReportException();
        }
        RepaintMainForm();
    });
    list.add(QStringLiteral("acAddSectionToTabPager"), [](QObject*) {
        try {
            // The dialog opens at the mouse's x position and 50 pixels below the pager's top edge
            // on screen.
            if (TSmoothTabPager* pager = MainSectionPager())
                ShowAddGUISectionDialog(pager, QCursor::pos().x(), pager->mapToGlobal(QPoint(0, 0)).y() + 50);
        } catch (...) {
            shell::ReportException();
        }
        ShowUserPanel(true);
        RepaintMainForm();
    });
    list.add(QStringLiteral("acUserGUIConfig"), [](QObject*) {
        // The user panel stays hidden while the settings editor runs, and is shown again even if
        // the editor throws.
        ShowUserPanel(false);
        try {
            ShowGUISettingsEditor(shell::CurrentUserKey, localActionTable());
        } catch (...) {
            shell::ReportException();
        }
        ShowUserPanel(true);
    });
    // Declared without a handler: GUI schemas and copying a choice-menu button are not offered.
    for (const char* name : {"acAddButtonFromExpToPriv", "acSaveGUISettingsAsModel", "acImportGUISettingsAsModel",
                             "acDeleteGUISettingsAsModel"})
        list.add(QString::fromLatin1(name), {});
}

} // namespace gui
