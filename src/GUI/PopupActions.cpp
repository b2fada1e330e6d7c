/*
 * Gives forms a named action list for their popup items, and fills the main window's list. Each
 * action binds a name to a handler. One group opens a child popup by control name, one moves the
 * selected section button of the main pager, and the largest forwards to a GUI command by name.
 * When GUIActionList cannot run that command, EPopupError is raised. FormPopupActionList later
 * finds the list by its object name among the form's direct children.
 */
#include "GUI/PopupActions.h"
#include "GUI/GUIActions.h"
#include "GUI/GUIHost.h"
#include "GUI/PopupStore.h"
#include "GUI/PopupWindows.h"
#include "GUI/SectionButtons.h"
#include <QPointer>
#include <QWidget>

namespace gui {

TPopupActionList::TPopupActionList(QObject* form) : QObject(form)
{
    // The object name is the key that FormPopupActionList and InstallMainPopupActions search for.
    setObjectName(QStringLiteral("PopupActionList"));
}

const TActionList* FormPopupActionList(const QObject* form)
{
    // Only direct children are searched; a null form gives nullptr.
    auto* list = form
                     ? form->findChild<TPopupActionList*>(QStringLiteral("PopupActionList"), Qt::FindDirectChildrenOnly)
                     : nullptr;
    return list ? &list->actions() : nullptr;
}

void RunGUICommand(const QString& name, QObject* sender)
{
    if (!GUIActionList().run(name, sender))
        throw EPopupError(QStringLiteral("Polecenie %1 nie jest dostępne w tej wersji programu.").arg(name));
}

void InstallMainPopupActions(QWidget* main)
{
    // The old list is deleted first. Otherwise a second install would leave two children with the
    // same name, and a lookup could find the stale one.
    delete main->findChild<TPopupActionList*>(QStringLiteral("PopupActionList"), Qt::FindDirectChildrenOnly);
    TActionList& list = (new TPopupActionList(main))->actions();
    // The handlers hold the window through a QPointer, so a handler that runs after the window is
    // gone sees null and not a dangling pointer.
    const QPointer<QWidget> form(main);
    auto opens = [form](const char* control) {
        return [form, control](QObject*) { ShowExtendedPopup(form, QString::fromLatin1(control)); };
    };
    auto calls = [](const char* command) {
        return [command](QObject* sender) { RunGUICommand(QString::fromLatin1(command), sender); };
    };
    auto movesButton = [form](bool left) {
        return [form, left](QObject*) {
            // Without a main section pager, only the repaint happens.
            if (TSmoothTabPager* pager = MainSectionPager())
                left ? MoveSectionButtonLeft(pager) : MoveSectionButtonRight(pager);
            if (form)
                form->repaint();
        };
    };
    // Each popup control has two action names, the plain one and the one ending in 1; both open
    // the same child popup.
    const std::pair<const char*, const char*> submenus[] = {
        {"acButtonPopup", "MAIN_BUTTONS"},         {"acButtonPopup1", "MAIN_BUTTONS"},
        {"acUserPanelPopup", "MAIN_USER_PANEL"},   {"acUserPanelPopup1", "MAIN_USER_PANEL"},
        {"acSectionGUIPopup", "MAIN_SECTION_GUI"}, {"acSectionGUIPopup1", "MAIN_SECTION_GUI"},
        {"acButtonHotKeysPopup", "MAIN_HOT_KEYS"}, {"acButtonHotKeysPopup1", "MAIN_HOT_KEYS"},
    };
    for (const auto& [action, control] : submenus)
        list.add(QString::fromLatin1(action), opens(control));
    // Action name first, GUI command second. Several actions share a command; e.g. acGUISettings1
    // runs RunGUICommand("acUserGUIConfig", sender).
    const std::pair<const char*, const char*> commands[] = {
        {"acGUISettings", "acUserGUIConfig"},
        {"acGUISettings1", "acUserGUIConfig"},
        {"acGUISettings2", "acUserGUIConfig"},
        {"acSaveGUISettings", "acSaveGUISettings"},
        {"acSaveGUISettings1", "acSaveGUISettings"},
        {"acAddButtonToUserPanel", "acAddButtonToUserPanel"},
        {"acAddButtonToUserPanel1", "acAddButtonToUserPanel"},
        {"acAddButtonToSection", "acAddButtonToAppMenu"},
        {"acDeleteButton", "acDropButtonFromSection"},
        {"acRefreshButton", "acButtonImageRefresh"},
        {"acRestoreSectionStandardButtons", "acRestoreButtonsToSection"},
        {"acRestoreSectionStandardButtons1", "acRestoreButtonsToSection"},
        {"acDeleteAllSectionButtons", "acDropButtonsFromSection"},
        {"acShowUserPanel", "acUserPrivGUI"},
        {"acMoveSectionToLeft", "acMoveSectionToLeft"},
        {"acMoveSectionToLeft1", "acMoveSectionToLeft"},
        {"acMoveSectionToRight", "acMoveSectionToRight"},
        {"acMoveSectionToRight1", "acMoveSectionToRight"},
        {"acAddSectionToAppMenu", "acAddSectionToTabPager"},
        {"acAddSectionToAppMenu1", "acAddSectionToTabPager"},
        {"acHideSectionAppMenu", "acDeleteSectionFromTabPager"},
        {"acHideSectionAppMenu1", "acDeleteSectionFromTabPager"},
        {"acRestoreDefaultGUISettings", "acResetGUISettings"},
        {"acRestoreDefaultGUISettings1", "acResetGUISettings"},
        {"acSetButtonHotKey", "acHotKey"},
        {"acDeleteButtonHotKey", "acHotKeyReset"},
        {"acDeleteAllHotKeys", "acDeleteUserHotKey"},
    };
    for (const auto& [action, command] : commands)
        list.add(QString::fromLatin1(action), calls(command));
    list.add(QStringLiteral("acMoveButtonToLeft"), movesButton(true));
    list.add(QStringLiteral("acMoveButtonToRight"), movesButton(false));
    // Declared without a handler: GUI schemas are not offered.
    for (const char* name : {"acGUISchematPopup", "acSaveGUISchemat", "acImportGUISchemat", "acDeleteGUISchemat"})
        list.add(QString::fromLatin1(name), {});
}

} // namespace gui
