/*
 * Reads single rows of the item table by item_tag: an item's texts and visibility, its action
 * name, and the tag behind a list box's selection. The two table lookups leave the table's current
 * row on the item they found.
 */
#include "GUI/ItemTexts.h"
#include "GUI/widgets/ImageListBox.h"
#include "platform/MemTable.h"

namespace gui {

bool GetItemTexts(QString& caption, QString& hint, bool& visible, int tag, platform::MemTable& items)
{
    platform::ControlsOff off(items);
    if (!items.isActive() || !items.locate({QStringLiteral("item_tag")}, {tag}))
        return false;
    caption = items.asString(QStringLiteral("ITEM_CAPTION"));
    const QString hotKey = items.asString(QStringLiteral("ITEM_HOT_KEY"));
    hint = items.asString(QStringLiteral("ITEM_HINT"));
    // The hot key is added only when set, so an item without one keeps its plain hint; e.g. hint
    // "Zapisz" with key "F5" gives "Zapisz [F5]".
    if (!hotKey.isEmpty())
        hint += QStringLiteral(" [") + hotKey + QLatin1Char(']');
    visible = items.asInteger(QStringLiteral("ITEM_VISIBLE")) == 1;
    return true;
}

void GetItemActionName(platform::MemTable& items, int tag, TImageListBox* box, QString& name)
{
    if (!items.isActive() || !items.locate({QStringLiteral("item_tag")}, {tag}))
        return;
    name = items.asString(QStringLiteral("item_action"));
    Q_UNUSED(box); // the footer caption keeps its place at the left of the bar
}

int GetSelectedItemTag(const TImageListBox* box)
{
    if (!box)
        return -1;
    const int index = box->selectedIndex();
    if (index < 0)
        return 0;
    return box->item(index).Tag;
}

} // namespace gui
