#include "GUI/MainGUI.h"
#include "platform/OverrideCursor.h"
#include "GUI/BoxLook.h"
#include "GUI/Commands.h"
#include "GUI/ElementKinds.h"
#include "GUI/GUIActions.h"
#include "GUI/GUIHost.h"
#include "GUI/GUIItems.h"
#include "GUI/ItemTexts.h"
#include "GUI/LookRow.h"
#include "GUI/PopupEvents.h"
#include "GUI/SectionLayout.h"
#include "GUI/Visibility.h"
#include "GUI/widgets/ExpanderPanel.h"
#include "GUI/widgets/ImageListBox.h"
#include "GUI/widgets/SmoothTabPager.h"
#include "platform/MemTable.h"
#include "shell/QrSlave.h"
#include <QApplication>
#include <QSqlQuery>

using platform::MemTable;

namespace gui {

namespace {
QList<TImageListBox*> formBoxes()
{
    QList<TImageListBox*> out;
    for (const auto& c : Host().formComponents)
        if (auto* box = qobject_cast<TImageListBox*>(c.data()))
            out << box;
    return out;
}

QList<TImageListBox*> pagerBoxes(const TSmoothTabPager* pager)
{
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
    items.disableControls();
    try {
        MemTable look;
        LoadLookRow(userKey, look);
        MarkAllItemsVisible(items);
        BuildGUISections(Host().appGUIPanel, userKey, items);
        ApplyGUISettingsToForm(items, look);
    } catch (...) {
        // the GUI stays as far as it got
    }
    try {
        LoadBackgroundImage(userKey, Host().background);
    } catch (...) {
    }
    items.enableControls();
}

void ApplyGUISettingsToForm(MemTable& items, MemTable& look)
{
    HideBackgroundBox();
    HideAppGUIPanel();
    try {
        for (TImageListBox* box : formBoxes())
            ApplyGUISettingsToBox(box, GetItemGraphicElementType(box), items, look);
        HideBackgroundBox();
        ApplyGUISettingsToPager(MainSectionPager(), items, look);
    } catch (...) {
    }
    LoadButtonImages(formBoxes());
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
    }
    LoadButtonImages(pagerBoxes(pager));
    pager->show();
    pager->update();
}

void ExecuteItemAction(MemTable& items, const TActionList& actions, TImageListBox* box)
{
    items.disableControls();
    QString name;
    GetItemActionName(items, GetSelectedItemTag(box), box, name);
    items.enableControls();
    if (name.isEmpty())
        return;
    for (const TAction& action : actions.actions()) {
        if (action.Name != name)
            continue;
        try {
            if (action.OnExecute)
                action.OnExecute(box);
            FocusOpenExpMenus();
            return;
        } catch (...) {
            // a failing command is abandoned silently; the next of the same name may run
        }
    }
}

void AttachBoxHandlers(TImageListBox* box)
{
    static const char* kAttached = "tolvidarHandlers";
    if (!box || box->property(kAttached).toBool())
        return;
    box->setProperty(kAttached, true);
    QObject::connect(box, &TImageListBox::itemMouseDown, box, [box](int, Qt::MouseButton button) {
        if (button != Qt::LeftButton)
            return;
        try {
            CloseExpMenus();
            ExecuteItemAction(localActionTable(), AppActionList(), box);
        } catch (...) {
        }
    });
    QObject::connect(box, &TImageListBox::enterPressed, box, [box] {
        try {
            CloseExpMenus();
            ExecuteItemAction(localActionTable(), AppActionList(), box);
        } catch (...) {
        }
    });
    QObject::connect(box, &TImageListBox::keyDown, box, [box](int key, Qt::KeyboardModifiers modifiers) {
        if (!(modifiers & Qt::ShiftModifier) || (key != Qt::Key_Left && key != Qt::Key_Right) || box->selectedIndex() < 0)
            return;
        // Shift with an arrow moves the selected button of a ribbon section.
        TSmoothTabPager* pager = MainSectionPager();
        if (!pager || !pager->components().contains(box))
            return;
        try {
            GUIActionList().run(QLatin1String(key == Qt::Key_Left ? "acBottonMoveToLeft" : "acBottonMoveToRight"), box);
        } catch (...) {
        }
    });
    TPopupActionEvents::Attach(box);
}

void CloseExpMenus()
{
    if (QCoreApplication::closingDown())
        return;
    QWidget* form = Host().form;
    try {
        for (TImageListBox* box : formBoxes()) {
            if (box->objectName().left(6).toUpper() == QLatin1String("APPTAB"))
                continue;
            box->hide();
            if (form && box->parentWidget() != form)
                box->setParent(form);
        }
    } catch (...) {
    }
    if (form)
        form->update();
}

void FocusOpenExpMenus()
{
    for (TImageListBox* box : formBoxes())
        if (box->objectName().toUpper().contains(QLatin1String("EXPMENU")) && box->isVisible())
            box->setFocus();
}

ButtonImages ReadButtonImages()
{
    ButtonImages images;
    QSqlQuery q = shell::CreateIBQuery(shell::UsersDatabase());
    q.setForwardOnly(true);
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
        const int first = FindItemIndexByTag(box->item(i).Tag, box);
        QImage picture;
        if (picture.loadFromData(found.value()))
            box->item(first).Picture = picture;
    }
    box->endUpdate();
}

void LoadButtonImages(const QList<TImageListBox*>& boxes)
{
    try {
        const ButtonImages images = ReadButtonImages();
        for (TImageListBox* box : boxes)
            AssignButtonImages(images, box);
    } catch (...) {
    }
}

void RefreshBoxImages(TImageListBox* box)
{
    LoadButtonImages({box});
}

void LoadAppImage(const QString& name, TImageListBox* box, bool keepLayout)
{
    if (!box)
        return;
    box->hide();
    try {
        QSqlQuery q = shell::CreateIBQuery(shell::UsersDatabase());
        q.prepare(QStringLiteral("select APP_IMAGE\nfrom  APP_IMAGE\nwhere ITEM_CAPTION = :ITEM_CAPTION"));
        q.bindValue(QStringLiteral(":ITEM_CAPTION"), name);
        if (q.exec() && q.next()) {
            if (!keepLayout)
                MakeSinglePictureBox(box);
            QImage picture;
            if (!PicturesOff() && box->count() > 0 && picture.loadFromData(q.value(0).toByteArray())) {
                box->beginUpdate();
                box->item(0).Picture = picture;
                box->endUpdate();
            }
        }
    } catch (...) {
    }
    box->show();
    box->update();
}

} // namespace gui
