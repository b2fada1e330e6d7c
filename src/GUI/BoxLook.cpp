/*
 * Applies the user's look row to image list boxes, choosing the look-row columns by the box's
 * element kind. A static table per kind (app, exp, form GUI, form button) names the font, caption,
 * picture, size and bar columns. ApplyGUISettingsToBox uses those names to set the font and
 * colour, the header, the button metrics, item visibility and texts, and then the footer and
 * placement, all inside beginUpdate/endUpdate. The two-argument overload first reads the current
 * user's look row. The file also holds fixed styles for section pages and default popup lists.
 */
#include "GUI/BoxLook.h"
#include "GUI/ButtonDispatch.h"
#include "GUI/ButtonLayout.h"
#include "GUI/CaptionFit.h"
#include "GUI/FormBars.h"
#include "GUI/ItemTexts.h"
#include "GUI/Log.h"
#include "GUI/LookRow.h"
#include "GUI/TextMeasure.h"
#include "GUI/widgets/ImageListBox.h"
#include "GUI/widgets/SmoothTabPager.h"
#include "platform/Log.h"
#include "platform/MemTable.h"
#include "shell/Globals.h"
#include "shell/QrSlave.h"
#include <QLabel>

using platform::MemTable;

namespace gui {

namespace {
// The look-row columns a kind of box reads.
struct KindColumns {
    // Each prefix is joined to a suffix by col, so one table entry stands for four font columns.
    const char* font; // prefix of the _NAME, _SIZE, _STYLE, _COLOR columns
    const char* captionAlign;
    const char* captionVisible;
    const char* pictureAlign;
    const char* height;
    const char* width;
    // Only app boxes leave this null, so their caption width always equals the button width.
    const char* captionWidth; // null: the button width
    bool byCaptionAlign;      // metrics gated by the caption alignment rather than the picture's
    const char* header;       // prefix of the bar's VISIBLE, HEIGTH, BOTTON_HEIGTH, NAVI_TYPE columns
    const char* footer;
};

// The tables are function statics, so the pointer stays valid for the whole run. Any other kind
// returns null, which callers read as "no look columns": a default font, untouched bar looks apart
// from the cleared captions, and no button appearance or placement.
const KindColumns* columnsOf(TItemGraphicElementType kind)
{
    // clang-format off
    static const KindColumns app{"ITEM_APP_MENU_FONT_", "ITEM_APP_BUTTON_TEXT_ALING", "ITEM_APP_BUTTON_TEXT_VISIBLE",
                                 "IMAGE_APP_MENU_ALING", "ITEM_APP_MENU_BUTTON_HEIGTH", "ITEM_APP_MENU_BUTTON_WIDTH",
                                 nullptr, true, "APP_MENU_HEADER_", "APP_MENU_FOOTER_"};
    // Unlike app, this kind gates its metrics by the picture alignment and reads its own caption
    // width column.
    static const KindColumns exp{"ITEM_EXP_MENU_FONT_", "ITEM_EXP_BUTTON_TEXT_ALING", "ITEM_EXP_BUTTON_TEXT_VISIBLE",
                                 "IMAGE_EXP_ALING", "ITEM_EXP_MENU_BUTTON_HEIGTH", "ITEM_EXP_MENU_BUTTON_WIDTH",
                                 "ITEM_EXP_MENU_BUTTON_TEXT_WIDTH", false, "EXP_MENU_HEADER_", "EXP_MENU_FOOTER_"};
    static const KindColumns frm{"ITEM_FRM_FONT_", "ITEM_FRM_BUTTON_TEXT_ALING", "ITEM_FRM_BUTTON_TEXT_VISIBLE",
                                 "IMAGE_FRM_MENU_ALING", "ITEM_FRM_BUTTON_HEIGTH", "ITEM_FRM_BUTTON_WIDTH",
                                 "ITEM_FRM_BUTTON_TEXT_WIDTH", false, "HEADER_FRM_", "FOOTER_FRM_"};
    static const KindColumns btn{"ITEM_BTN_FONT_", "ITEM_BTN_BUTTON_TEXT_ALING", "ITEM_BTN_BUTTON_TEXT_VISIBLE",
                                 "IMAGE_BTN_MENU_ALING", "ITEM_BTN_BUTTON_HEIGTH", "ITEM_BTN_BUTTON_WIDTH",
                                 "ITEM_BTN_BUTTON_TEXT_WIDTH", false, "HEADER_BTN_", "FOOTER_BTN_"};
    // clang-format on
    switch (kind) {
    case uiApp: return &app;
    case uiExp: return &exp;
    case uiFormGUI: return &frm;
    case uiFormBtn: return &btn;
    default: return nullptr;
    }
}

// For example, col("HEADER_FRM_", "VISIBLE") gives "HEADER_FRM_VISIBLE".
QString col(const char* prefix, const char* rest = "")
{
    return QString::fromLatin1(prefix) + QString::fromLatin1(rest);
}

int integer(const MemTable& look, const QString& column)
{
    return look.asInteger(column);
}

// Starts from the box's current bar, so a field the look row does not set keeps its value. A
// hidden bar returns at once, keeping its old height, navigator and shape.
BarLook barFromLook(const MemTable& look, const char* prefix, BarLook bar)
{
    bar.Visible = shell::TriState(integer(look, col(prefix, "VISIBLE")), 0) == 1;
    if (!bar.Visible)
        return bar;
    // A visible bar always shows its navigator; there is no look column for it.
    bar.NavigatorVisible = true;
    bar.Height = integer(look, col(prefix, "HEIGTH"));
    bar.NavigatorButtonSize = integer(look, col(prefix, "BOTTON_HEIGTH"));
    // The bar's current shape is passed as the fallback for an unknown navigator type.
    bar.Shape = NaviShapeFromType(integer(look, col(prefix, "NAVI_TYPE")), bar.Shape);
    return bar;
}

// App boxes gate by caption alignment, the others by picture alignment; the caption height always
// uses the picture code. Example: exp with picture code 3 takes ITEM_EXP_MENU_BUTTON_TEXT_WIDTH as
// the caption width, while code 1 uses the button width.
ButtonMetrics metricsOf(const MemTable& look, const KindColumns& c, const TextMeasurer& m)
{
    const int pictureCode = integer(look, col(c.pictureAlign));
    const int gate = c.byCaptionAlign ? integer(look, col(c.captionAlign)) : pictureCode;
    // A gate outside 0..5 yields value-initialised metrics, not partly filled ones.
    if (gate < 0 || gate > 5)
        return {};
    ButtonMetrics metrics;
    metrics.captionHeight = CaptionAreaHeight(m, pictureCode);
    metrics.height = integer(look, col(c.height));
    metrics.width = integer(look, col(c.width));
    const bool ownCaptionWidth = c.captionWidth && (pictureCode == 0 || pictureCode == 2 || pictureCode == 3);
    metrics.captionWidth = ownCaptionWidth ? integer(look, col(c.captionWidth)) : metrics.width;
    return metrics;
}
} // namespace

// The caption is cleared for every kind, even one with no columns.
void ApplyHeaderSettings(const MemTable& look, TItemGraphicElementType kind, TImageListBox* box)
{
    box->setHeaderCaption({});
    if (const KindColumns* c = columnsOf(kind))
        box->setHeaderLook(barFromLook(look, c->header, box->headerLook()));
}

void ApplyFooterSettings(const MemTable& look, TItemGraphicElementType kind, TImageListBox* box)
{
    box->setFooterCaption({});
    if (const KindColumns* c = columnsOf(kind))
        box->setFooterLook(barFromLook(look, c->footer, box->footerLook()));
}

void ApplyGUISettingsToBox(TImageListBox* box, TItemGraphicElementType kind, MemTable& items, MemTable& look)
{
    // A null box is ignored, so callers may pass a box that was never created.
    if (!box)
        return;
    box->setCursor(Qt::PointingHandCursor);
    box->setHeaderCaption({});
    box->setFooterCaption({});
    // Form kinds get form action events instead of the main window's command and popup handlers;
    // other kinds get no handlers.
    if (kind == uiApp || kind == uiExp)
        AttachBoxHandlers(box);
    else if (kind == uiFormGUI || kind == uiFormBtn)
        TFormActionEvents::Attach(box);
    const KindColumns* c = columnsOf(kind);
    QFont font;
    if (c) {
        QColor colour = Qt::black;
        // If applying the font throws, the box falls back to a default QFont and its palette keeps
        // its old text colour, because the palette is set only after ApplyFontSettings returns.
        try {
            ApplyFontSettings(font, colour, look.value(col(c->font, "NAME")), look.value(col(c->font, "SIZE")),
                              look.value(col(c->font, "STYLE")), look.value(col(c->font, "COLOR")));
            QPalette p = box->palette();
            p.setColor(QPalette::WindowText, colour);
            box->setPalette(p);
        } catch (...) {
            platform::LogDropped(lcGUI, "box font from the look row not applied");
            font = QFont();
        }
    }
    // The font is set even without columns, which resets a no-kind box to the default font.
    box->setFont(font);
    ApplyHeaderSettings(look, kind, box);
    // The measurer is built from the final font, so caption heights match the text the box draws.
    const FontMeasurer measurer(font);
    const ButtonMetrics metrics = c ? metricsOf(look, *c, measurer) : ButtonMetrics{};

    box->beginUpdate();
    for (int i = 0; i < box->count(); ++i) {
        ImageListItem& it = box->item(i);
        QString caption;
        QString hint;
        bool visible = false;
        // An item whose tag has no row is hidden and skipped, so it keeps its old caption and
        // hint.
        if (!GetItemTexts(caption, hint, visible, it.Tag, items)) {
            it.Visible = false;
            continue;
        }
        it.Visible = true;
        // Only exp boxes take caption, hint and enabled state from the row; the row's visible flag
        // drives Enabled, not Visible.
        if (kind == uiExp) {
            it.Caption = caption;
            it.Hint = hint;
            it.Enabled = visible;
        }
        // CONTROL is read from the items table's current record after the lookup by tag.
        if (kind == uiFormGUI && items.hasField(QStringLiteral("CONTROL")))
            it.FileName = items.asString(QStringLiteral("CONTROL"));
    }
    // An empty box, or a kind without columns, keeps its old footer and placement.
    if (c && box->count() > 0) {
        ApplyButtonAppearance(box, items, metrics, font, integer(look, col(c->captionAlign)),
                              shell::TriState(integer(look, col(c->captionVisible)), 0) == 1, measurer);
        ApplyFooterSettings(look, kind, box);
        ApplyBoxPlacement(box, kind, look);
    }
    box->endUpdate();
}

// The look row is a local table, filled by LoadLookRow for the current user key and dropped on
// return.
void ApplyGUISettingsToBox(TImageListBox* box, TItemGraphicElementType kind, MemTable& items)
{
    MemTable look;
    LoadLookRow(shell::CurrentUserKey, look);
    ApplyGUISettingsToBox(box, kind, items, look);
}

// The default popup list's bars use the same colour number for their background.
QColor SectionPageColour()
{
    return ColorFromNumber(16773091);
}

void StyleSectionTabPage(TSmoothTabPage* page)
{
    if (!page)
        return;
    page->setCursor(Qt::PointingHandCursor);
    page->setFocusPolicy(Qt::TabFocus);
    page->setAutoFillBackground(true);
    QPalette p = page->palette();
    p.setColor(QPalette::Window, SectionPageColour());
    p.setColor(QPalette::WindowText, Qt::black);
    page->setPalette(p);
    QFont f(QStringLiteral("Tahoma"));
    f.setPixelSize(11);
    page->setFont(f);
}

// The buttons are 50×50, the header hides its navigator and the footer shows one.
void StyleDefaultPopupList(TImageListBox* box)
{
    if (!box)
        return;
    box->setCursor(Qt::PointingHandCursor);
    box->setFocusPolicy(Qt::StrongFocus);
    box->setButtonSize({50, 50});
    box->setAutoFillBackground(true);
    QPalette p = box->palette();
    p.setColor(QPalette::Window, ColorFromNumber(14464664));
    p.setColor(QPalette::Highlight, ColorFromNumber(7257087));
    box->setPalette(p);
    box->setHeaderCaption({});
    box->setFooterCaption({});
    // Only direct-child labels are restyled as bars, so labels nested deeper keep their own look.
    for (QLabel* bar : box->findChildren<QLabel*>(QString(), Qt::FindDirectChildrenOnly)) {
        QFont f(QStringLiteral("Tahoma"));
        f.setPixelSize(13);
        bar->setFont(f);
        QPalette bp = bar->palette();
        bp.setColor(QPalette::Window, ColorFromNumber(16773091));
        bp.setColor(QPalette::WindowText, ColorFromNumber(7485192));
        bar->setPalette(bp);
    }
    BarLook header = box->headerLook();
    header.NavigatorVisible = false;
    box->setHeaderLook(header);
    BarLook footer = box->footerLook();
    footer.NavigatorVisible = true;
    box->setFooterLook(footer);
}

} // namespace gui
