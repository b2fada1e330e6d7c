/*
 * Builds the main window's ribbon from the item table and the user's look row, then gives its list
 * boxes their pictures. BuildMainGUI loads the look row, builds the sections and passes both
 * tables to ApplyGUISettingsToForm. That styles the form's boxes and the main section pager, and
 * each styling pass ends by reading QRP_GUI_IMAGE and assigning pictures to items by tag. Failures
 * are logged and dropped stage by stage, so later stages still run. LoadAppImage separately puts
 * the APP_IMAGE picture found by caption into a box's first item.
 */
#include "GUI/MainGUI.h"
#include "GUI/BoxLook.h"
#include "GUI/ButtonDispatch.h"
#include "GUI/ElementKinds.h"
#include "GUI/GUIActions.h"
#include "GUI/GUIHost.h"
#include "GUI/GUIItems.h"
#include "GUI/ItemTexts.h"
#include "GUI/Log.h"
#include "GUI/LookRow.h"
#include "GUI/SectionLayout.h"
#include "GUI/Sections.h"
#include "GUI/UserPanel.h"
#include "GUI/Visibility.h"
#include "GUI/widgets/ExpanderPanel.h"
#include "GUI/widgets/ImageListBox.h"
#include "GUI/widgets/SmoothTabPager.h"
#include "platform/Log.h"
#include "platform/MemTable.h"
#include "platform/OverrideCursor.h"
#include "shell/Globals.h"
#include "shell/QrSlave.h"
#include <QApplication>
#include <QSqlQuery>

using platform::MemTable;

namespace gui {

namespace {
QList<TImageListBox*> pagerBoxes(const TSmoothTabPager* pager)
{
    // Keeps only the pager's components that are list boxes; a null pager gives an empty list.
    QList<TImageListBox*> out;
    if (pager)
        for (QObject* c : pager->components())
            if (auto* box = qobject_cast<TImageListBox*>(c))
                out << box;
    return out;
}

} // namespace

void BuildMainGUI(int userKey, MemTable& items)
{
    OverrideCursor cursor;
    // Controls stay disabled for the whole build. They are re-enabled after both try blocks, so a
    // failed stage cannot leave them off.
    items.disableControls();
    try {
        MemTable look;
        LoadLookRow(userKey, look);
        MarkAllItemsVisible(items);
        BuildGUISections(Host().appGUIPanel, userKey, items);
        ApplyGUISettingsToForm(items, look);
    } catch (...) {
        platform::LogDropped(lcGUI, "GUI build stopped");
        // the GUI stays as far as it got
    }
    // A separate try, so the background is still loaded when the section build stopped.
    try {
        LoadBackgroundImage(userKey, Host().background);
    } catch (...) {
        platform::LogDropped(lcGUI, "background picture not loaded");
    }
    items.enableControls();
}

void ApplyGUISettingsToForm(MemTable& items, MemTable& look)
{
    HideBackgroundBox();
    HideAppGUIPanel();
    try {
        for (TImageListBox* box : FormBoxes())
            ApplyGUISettingsToBox(box, GetItemGraphicElementType(box), items, look);
        HideBackgroundBox();
        ApplyGUISettingsToPager(MainSectionPager(), items, look);
        if (UserPanelVisibleOnStart(shell::CurrentUserKey)) {
            ShowUserPrivPanel(kPrivateSection);
            ShowUserPanel(true);
        }
    } catch (...) {
        platform::LogDropped(lcGUI, "box look not applied");
    }
    // Runs outside the try, so pictures are loaded and the panel shown even when styling failed.
    // processEvents then lets the pending paint and layout events run.
    LoadButtonImages(FormBoxes());
    ShowAppGUIPanel();
    QApplication::processEvents();
}

void ApplyGUISettingsToPager(TSmoothTabPager* pager, MemTable& items, MemTable& look)
{
    if (!pager)
        return;
    try {
        for (TImageListBox* box : pagerBoxes(pager)) {
            const TItemGraphicElementType kind = GetItemGraphicElementType(box);
            ApplyGUISettingsToBox(box, kind, items, look);
        }
    } catch (...) {
        platform::LogDropped(lcGUI, "section box look not applied");
    }
    LoadButtonImages(pagerBoxes(pager));
    pager->show();
    pager->update();
}

ButtonImages ReadButtonImages()
{
    ButtonImages images;
    QSqlQuery q = shell::CreateIBQuery(shell::UsersDatabase());
    q.setForwardOnly(true);
    // A failed exec gives an empty map, and no box changes. Null pictures are skipped; when a tag
    // has several rows the last one read wins, since insert replaces.
    if (q.exec(QStringLiteral("select ITEM_TAG, ITEM_IMAGE \nfrom QRP_GUI_IMAGE ")))
        while (q.next())
            if (!q.value(1).isNull())
                images.insert(q.value(0).toInt(), q.value(1).toByteArray());
    return images;
}

int FindItemIndexByTag(int tag, const TImageListBox* box)
{
    if (box)
        for (int i = 0; i < box->count(); ++i)
            if (box->item(i).Tag == tag)
                return i;
    return -1;
}

void AssignButtonImages(const ButtonImages& images, TImageListBox* box)
{
    if (images.isEmpty() || !box)
        return;
    box->beginUpdate();
    for (int i = 0; i < box->count(); ++i) {
        const auto found = images.constFind(box->item(i).Tag);
        if (found == images.constEnd())
            continue;
        // When several items share a tag, the picture always goes to the first of them.
        const int first = FindItemIndexByTag(box->item(i).Tag, box);
        QImage picture;
        // A picture that cannot be decoded leaves the item's current one.
        if (shell::LoadPictureData(found.value(), &picture))
            box->item(first).Picture = picture;
    }
    box->endUpdate();
}

void LoadButtonImages(const QList<TImageListBox*>& boxes)
{
    try {
        // One query serves all the boxes.
        const ButtonImages images = ReadButtonImages();
        for (TImageListBox* box : boxes)
            AssignButtonImages(images, box);
    } catch (...) {
        platform::LogDropped(lcGUI, "button pictures not loaded");
    }
}

void RefreshBoxImages(TImageListBox* box)
{
    // Rereads every picture from the database, for this one box only.
    LoadButtonImages({box});
}

void LoadAppImage(const QString& name, TImageListBox* box, bool keepLayout)
{
    if (!box)
        return;
    // The box is hidden while it changes and shown again after the try, even on error. Without a
    // matching row it keeps its layout and pictures.
    box->hide();
    try {
        QSqlQuery q = shell::CreateIBQuery(shell::UsersDatabase());
        q.prepare(QStringLiteral("select APP_IMAGE\nfrom  APP_IMAGE\nwhere ITEM_CAPTION = :ITEM_CAPTION"));
        q.bindValue(QStringLiteral(":ITEM_CAPTION"), name);
        if (q.exec() && q.next()) {
            if (!keepLayout)
                MakeSinglePictureBox(box);
            QImage picture;
            // Only item 0 gets the picture, and only when PicturesOff() is false and the box has
            // an item.
            if (!PicturesOff() && box->count() > 0 && shell::LoadPictureData(q.value(0).toByteArray(), &picture)) {
                box->beginUpdate();
                box->item(0).Picture = picture;
                box->endUpdate();
            }
        }
    } catch (...) {
        platform::LogDropped(lcGUI, "application picture not loaded");
    }
    box->show();
    box->update();
}

} // namespace gui
