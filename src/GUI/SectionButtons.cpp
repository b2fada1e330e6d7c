/*
 * Edits the buttons of the ribbon's active section, whose list box is found by name from the
 * active page. Each button is an ImageListItem with a tag, hint and caption, and its picture is
 * read from the QRP_GUI_IMAGE table by that tag. Insertions and moves copy those three fields into
 * a new slot through copyButton, which also reloads the picture, so each copy costs a database
 * query. RestoreSectionButtons fills a box from the registry rows of its section, and
 * SectionTabExists checks pages by caption so callers avoid duplicate tabs.
 */
#include "GUI/SectionButtons.h"
#include "GUI/BoxLook.h"
#include "GUI/GUIItems.h"
#include "GUI/Log.h"
#include "GUI/Sections.h"
#include "GUI/widgets/ImageListBox.h"
#include "GUI/widgets/SmoothTabPager.h"
#include "platform/Firebird.h"
#include "platform/Log.h"
#include "shell/QrSlave.h"
#include <QSqlError>
#include <QSqlQuery>

namespace gui {

namespace {
// Fills a fresh slot from plain values and then reads its picture, so a database error from
// LoadButtonImage surfaces here with the slot already inserted.
void copyButton(ImageListItem& to, int tag, const QString& hint, const QString& caption)
{
    to.Tag = tag;
    to.Hint = hint;
    to.Caption = caption;
    LoadButtonImage(to);
}

// Moves the selected button one step by deleting it and inserting a copy; for example, with 4
// buttons and index 3 selected, a step of +1 gives 4 and fails, so the last button cannot move
// right and the first cannot move left.
bool moveSelected(TSmoothTabPager* pager, int step)
{
    TImageListBox* box = ActiveSectionListBox(pager);
    if (!box || box->count() == 0)
        return false;
    const int from = box->selectedIndex();
    const int to = from + step;
    if (from < 0 || to < 0 || to >= box->count())
        return false;
    // Taken by value before the delete, because deleting invalidates the slot at that index.
    const ImageListItem moved = box->item(from);
    box->deleteItem(from);
    copyButton(box->insertItem(to), moved.Tag, moved.Hint, moved.Caption);
    // The selection follows the moved button, so repeated moves keep pushing the same button.
    box->setSelectedIndex(to);
    return true;
}
} // namespace

TImageListBox* ActiveSectionListBox(TSmoothTabPager* pager)
{
    if (!pager || !pager->activePage())
        return nullptr;
    // The box is found only when its name is exactly "APP" followed by the active page's object
    // name, so boxes and pages must be named in step.
    const QString name = QStringLiteral("APP") + pager->activePage()->objectName();
    for (QObject* c : pager->components())
        if (auto* box = qobject_cast<TImageListBox*>(c); box && box->objectName() == name)
            return box;
    return nullptr;
}

bool DeleteSelectedSectionButton(TSmoothTabPager* pager)
{
    TImageListBox* box = ActiveSectionListBox(pager);
    if (!box || box->selectedIndex() < 0)
        return false;
    box->deleteItem(box->selectedIndex());
    return true;
}

// Compares tags only, so a button with the same tag but a different caption still counts as
// present.
bool BoxHasTag(const ImageListItem& item, const TImageListBox* box)
{
    if (!box)
        return false;
    for (const ImageListItem& it : box->items())
        if (it.Tag == item.Tag)
            return true;
    return false;
}

bool AddButtonToSectionAt(TSmoothTabPager* pager, int index, const ImageListItem& item)
{
    try {
        TImageListBox* box = ActiveSectionListBox(pager);
        if (!box || BoxHasTag(item, box))
            return false;
        // A database error while loading the picture is caught below, logged, and reported as
        // false.
        copyButton(box->insertItem(index), item.Tag, item.Hint, item.Caption);
        return true;
    } catch (...) {
        platform::LogDropped(lcGUI, "button not added to the section");
        return false;
    }
}

bool AppendButtonToSection(TSmoothTabPager* pager, const ImageListItem& item)
{
    const TImageListBox* box = ActiveSectionListBox(pager);
    // Appending means inserting at count(), which runs the same duplicate check as an insert at a
    // given index.
    return box && AddButtonToSectionAt(pager, box->count(), item);
}

bool MoveSectionButtonLeft(TSmoothTabPager* pager)
{
    return moveSelected(pager, -1);
}

bool MoveSectionButtonRight(TSmoothTabPager* pager)
{
    return moveSelected(pager, 1);
}

bool ClearActiveSection(TSmoothTabPager* pager)
{
    TImageListBox* box = ActiveSectionListBox(pager);
    if (!box)
        return false;
    box->clearItems();
    return true;
}

bool RestoreSectionButtons(TSmoothTabPager* pager)
{
    TImageListBox* box = ActiveSectionListBox(pager);
    if (!box)
        return false;
    // mid(3) drops the "APP" prefix; the code is then mapped back to the section name that the
    // table stores.
    const int code = SectionCodeOfName(box->objectName().mid(3));
    QSqlQuery q = shell::CreateIBQuery(shell::UsersDatabase());
    if (!q.prepare(QStringLiteral("select ITEM_TAG, ITEM_HINT, ITEM_CAPTION\nfrom QRP_GUI_IMAGE\n"
                                  "where ITEM_SECTION = :SECTION\norder by ITEM_SECTION_ID")))
        throw platform::FbError::fromSqlError(q.lastError());
    q.bindValue(QStringLiteral(":SECTION"), SectionNameOfCode(code));
    if (!q.exec())
        throw platform::FbError::fromSqlError(q.lastError());
    bool any = false;
    // Rows are appended after any existing buttons in ITEM_SECTION_ID order, and nothing is
    // cleared first.
    while (q.next()) {
        copyButton(box->addItem(), q.value(0).toInt(), q.value(1).toString(), q.value(2).toString());
        any = true;
    }
    // The look is applied only when something was added; database errors above propagate to the
    // caller.
    if (any)
        ApplyGUISettingsToBox(box, uiApp, localActionTable());
    return any;
}

void LoadButtonImage(ImageListItem& item)
{
    QSqlQuery q = shell::CreateIBQuery(shell::UsersDatabase());
    if (!q.prepare(QStringLiteral("select ITEM_IMAGE\nfrom QRP_GUI_IMAGE\nwhere ITEM_TAG = :ITEM_TAG")))
        throw platform::FbError::fromSqlError(q.lastError());
    q.bindValue(QStringLiteral(":ITEM_TAG"), item.Tag);
    if (!q.exec())
        throw platform::FbError::fromSqlError(q.lastError());
    // Cleared first, so a tag with no row leaves an empty picture instead of a stale one; only the
    // first row's image is used.
    item.Picture = QImage();
    if (q.next())
        shell::LoadPictureData(q.value(0).toByteArray(), &item.Picture);
}

bool SectionTabExists(const TSmoothTabPager* pager, const QString& caption)
{
    if (!pager)
        return false;
    for (int i = 0; i < pager->pageCount(); ++i)
        if (pager->page(i)->caption().toUpper() == caption.toUpper())
            return true;
    return false;
}

} // namespace gui
