#include "GUI/ItemTexts.h"
#include "GUI/widgets/ImageListBox.h"
#include "platform/MemTable.h"

namespace gui {

namespace {
class ControlsOff {
public:
    explicit ControlsOff(platform::MemTable& t) : m_t(t) { m_t.disableControls(); }
    ~ControlsOff() { m_t.enableControls(); }
    ControlsOff(const ControlsOff&) = delete;
    ControlsOff& operator=(const ControlsOff&) = delete;

private:
    platform::MemTable& m_t;
};
} // namespace

bool GetItemTexts(QString& caption, QString& hint, bool& visible, int tag, platform::MemTable& items)
{
    ControlsOff off(items);
    if (!items.isActive() || !items.locate({QStringLiteral("item_tag")}, {tag}))
        return false;
    caption = items.asString(QStringLiteral("ITEM_CAPTION"));
    const QString hotKey = items.asString(QStringLiteral("ITEM_HOT_KEY"));
    hint = items.asString(QStringLiteral("ITEM_HINT"));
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
