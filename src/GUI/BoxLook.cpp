#include "GUI/BoxLook.h"
#include "GUI/ItemTexts.h"
#include "GUI/widgets/ImageListBox.h"
#include "platform/MemTable.h"

namespace gui {

namespace {
struct KindLook {
    const char* font;
    int fontSize;
    QSize button;
    bool header;
    bool footer;
};
const KindLook* lookOf(TItemGraphicElementType kind)
{
    static const KindLook app{"Arial", 8, {80, 50}, false, true};
    static const KindLook exp{"Veranda", 8, {95, 80}, false, false};
    switch (kind) {
    case uiApp: return &app;
    case uiExp: return &exp;
    default: return nullptr;
    }
}
} // namespace

void StyleDefaultPopupList(TImageListBox* box)
{
    box->setAutoFillBackground(true);
    QPalette p = box->palette();
    p.setColor(QPalette::Window, QColor(0xE9, 0xF1, 0xFA));
    box->setPalette(p);
}

void ApplyGUISettingsToBox(TImageListBox* box, TItemGraphicElementType kind, platform::MemTable& items)
{
    if (!box)
        return;
    box->setCursor(Qt::PointingHandCursor);
    box->setHeaderCaption({});
    box->setFooterCaption({});
    const KindLook* look = lookOf(kind);
    box->beginUpdate();
    for (int i = 0; i < box->count(); ++i) {
        ImageListItem& it = box->item(i);
        QString caption;
        QString hint;
        bool visible = false;
        if (!GetItemTexts(caption, hint, visible, it.Tag, items)) {
            it.Visible = false;
            continue;
        }
        it.Visible = true;
        if (kind == uiApp || kind == uiExp) {
            it.Caption = caption;
            it.Hint = hint;
        }
        if (kind == uiExp)
            it.Enabled = visible;
    }
    if (look) {
        QFont f(QString::fromLatin1(look->font));
        f.setPointSize(look->fontSize);
        box->setFont(f);
        box->setButtonSize(look->button);
        box->setCaptionsVisible(true);
        box->setHeaderVisible(look->header);
        box->setFooterVisible(look->footer);
    }
    box->endUpdate();
}

} // namespace gui
