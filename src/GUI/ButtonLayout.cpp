/*
 * Works out the geometry of an image list box's buttons from their metrics and a caption alignment
 * code, applies it to the box with a fitted caption for each item, and sizes or docks the box by
 * its element kind. ButtonAppearance is a pure calculation. ApplyButtonAppearance feeds it a
 * blank's width from the measurer, then looks each item up by its Tag to set its caption, hint and
 * enabled state. ApplyBoxPlacement reads the geometry the box already holds: a section box gets a
 * one-row height and the main pager is fitted around it, while a form bar's parent panel is docked
 * by the look row's position. FitMainPagerToBox stores the pager height that choice menus later
 * read from Host().
 */
#include "GUI/ButtonLayout.h"
#include "GUI/CaptionFit.h"
#include "GUI/FormBarStore.h"
#include "GUI/FormBars.h"
#include "GUI/GUIHost.h"
#include "GUI/ItemTexts.h"
#include "GUI/TextMeasure.h"
#include "GUI/widgets/AlignLayout.h"
#include "GUI/widgets/ExpanderPanel.h"
#include "GUI/widgets/SmoothTabPager.h"
#include "platform/MemTable.h"
#include <QTabBar>
#include <algorithm>

using platform::MemTable;

namespace gui {

ItemAppearance ButtonAppearance(const ButtonMetrics& metrics, int captionAlignCode, bool captionVisible, int blankWidth)
{
    const int b = metrics.height;
    const int w = metrics.width;
    const int c = metrics.captionHeight;
    ItemAppearance a;
    // Spacings are 5% of the button size, rounded half to even: b = 50 gives 250 / 100 = 2.5, so
    // 2; b = 70 gives 3.5, so 4.
    a.VerticalSpacing = RoundHalfEven(static_cast<long long>(b) * 5, 100);
    a.HorizontalSpacing = RoundHalfEven(static_cast<long long>(w) * 5, 100);
    const int hs = a.HorizontalSpacing;
    a.PictureTop = 2;
    // The picture fills the button less one spacing: w = 60 gives hs = 3, PictureWidth 57 and
    // ItemWidth 63.
    a.PictureWidth = w - hs;
    a.PictureHeight = b - a.VerticalSpacing;
    a.PictureMargins = QMargins(5, 3, 5, 5);
    a.TextVisible = captionVisible;
    a.TextHeight = c;
    a.TextWidth = metrics.captionWidth;
    a.TextMargins = QMargins(5, 5, 5, 0);
    a.ItemHeight = b + a.VerticalSpacing;
    a.ItemWidth = w + hs;
    a.PictureStretch = true;
    a.CaptionPlacement = Qt::AlignHCenter | Qt::AlignTop;

    // Code 1 puts the picture at the bottom with the caption above it. Codes 3 and 4 put it at the
    // left or right with the caption beside it. Codes 0, 2, 5 and 6 put it at the top with the
    // caption below. Any other code keeps the defaults set above.
    switch (captionAlignCode) {
    case 1:
        a.PictureAlign = ItemAlign::Bottom;
        if (captionVisible) {
            a.ItemHeight = a.PictureHeight + c;
            // The top margin reserves the caption area above the picture.
            a.PictureMargins.setTop(c);
            a.TextMargins.setLeft(0);
            a.TextLeft = 0;
            a.TextWidth = a.ItemWidth;
            a.TextTop = 0;
        } else {
            a.ItemHeight = a.PictureHeight + a.PictureMargins.bottom();
        }
        // PictureWidth + hs gives back w, so the item is exactly the button width: 57 + 3 = 60.
        a.ItemWidth = a.PictureWidth + hs;
        break;
    case 3:
    case 4: {
        const bool right = captionAlignCode == 4;
        a.PictureAlign = right ? ItemAlign::Right : ItemAlign::Left;
        a.PictureLeft = 5;
        a.PictureMargins.setLeft(5);
        // A side picture is square, as wide as it is high.
        a.PictureWidth = a.PictureHeight;
        if (captionVisible) {
            a.TextAlign = a.PictureAlign;
            a.TextMargins.setLeft(0);
            a.CaptionPlacement = (right ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter;
            a.ItemHeight = a.PictureHeight + a.PictureMargins.bottom() + a.PictureMargins.top();
            // The text starts one blank after the picture.
            a.TextLeft = blankWidth + a.PictureWidth;
            // The item holds a blank, both sets of margins, one spacing, the picture and the
            // caption width side by side.
            a.ItemWidth = blankWidth + a.PictureMargins.left() + a.PictureMargins.right() + a.TextMargins.left()
                          + a.TextMargins.right() + hs + a.PictureWidth + a.TextWidth;
        }
        break;
    }
    case 0:
    case 2:
    case 5:
    case 6:
        a.PictureAlign = ItemAlign::Top;
        if (captionVisible) {
            a.PictureMargins.setTop(2);
            a.TextMargins.setTop(2);
            a.ItemHeight = a.PictureHeight + c;
            a.PictureMargins.setBottom(c);
            a.TextMargins.setLeft(0);
            // The caption is shifted left by one blank, and TextTop places it just under the
            // picture.
            a.TextLeft = -blankWidth;
            a.TextWidth = a.ItemWidth;
            a.TextTop = a.PictureHeight + a.TextMargins.top() - a.TextMargins.bottom();
        } else {
            a.ItemHeight = a.PictureHeight + a.PictureMargins.bottom();
        }
        a.ItemWidth = a.PictureWidth + hs;
        break;
    default: break;
    }
    return a;
}

void ApplyButtonAppearance(TImageListBox* box, MemTable& items, const ButtonMetrics& metrics, const QFont& font,
                           int captionAlignCode, bool captionVisible, const TextMeasurer& m)
{
    if (!box)
        return;
    // The blank is measured with the same measurer as the captions, so the side layout's text
    // offset matches the fitted text.
    ItemAppearance a = ButtonAppearance(metrics, captionAlignCode, captionVisible, m.width(QStringLiteral(" ")));
    a.CaptionFont = font;
    box->beginUpdate();
    box->setAppearance(a);
    for (int i = 0; i < box->count(); ++i) {
        ImageListItem& it = box->item(i);
        QString caption;
        QString hint;
        bool visible = false;
        // An item whose texts are not found keeps its previous caption, hint and enabled state.
        if (!GetItemTexts(caption, hint, visible, it.Tag, items))
            continue;
        it.Enabled = visible;
        // When captions are hidden, the item's caption is left as it was.
        if (captionVisible)
            it.Caption = FitCaptionText(m, captionAlignCode, a.TextWidth, caption);
        it.Hint = hint;
    }
    box->endUpdate();
}

int BoxHeightForOneRow(const TImageListBox* box)
{
    const ItemAppearance& a = box->appearance();
    // Needs a non-null box. The height is one item, one spacing above and one below, plus the
    // header and footer bars: ItemHeight 53 and spacing 3 with no bars give 59.
    return a.ItemHeight + 2 * a.VerticalSpacing + box->headerHeight() + box->footerHeight();
}

namespace {

void unfixWidth(QWidget* w)
{
    w->setMinimumWidth(0);
    w->setMaximumWidth(QWIDGETSIZE_MAX);
}

void oneRow(TImageListBox* box)
{
    box->setColumns(0);
    box->setRows(1);
}

// The panel's height for one row of the box's buttons; the option bar fills the panel, the footer
// bar is placed by its position.
void fitFormBarPanel(TImageListBox* box, TPanel* panel, TItemGraphicElementType kind)
{
    if (panel) {
        const ItemAppearance& a = box->appearance();
        // Unlike BoxHeightForOneRow, this also adds the picture's top margin.
        panel->setFixedHeight(a.ItemHeight + 2 * a.VerticalSpacing + a.PictureMargins.top() + box->headerHeight()
                              + box->footerHeight());
    }
    // The footer box is not aligned to the client area, so placeFooterBar can fix its width and
    // dock it at one side.
    SetAlign(box, kind == uiFormBtn ? TAlign::None : TAlign::Client);
}

void placeOptionBar(TImageListBox* box, TPanel* panel, const MemTable& look)
{
    // Position 0 docks the panel left, 1 right, 2 top and 3 bottom. Any other value, or a missing
    // panel, leaves everything as it is.
    const int position = FormBarMenuPosition(look);
    if (!panel || position < 0 || position > 3)
        return;
    const ItemAppearance& a = box->appearance();
    if (position < 2) {
        box->setColumns(1);
        // Limits from an earlier top or bottom placement are cleared before one column's width is
        // fixed.
        unfixWidth(panel);
        panel->setMinimumHeight(0);
        panel->setMaximumHeight(QWIDGETSIZE_MAX);
        // With one column this is one item and two spacings: 60 + 3 * 2 = 66.
        panel->setFixedWidth(a.ItemWidth + a.HorizontalSpacing * (box->columns() + 1));
        SetAlign(box, TAlign::Client);
        SetAlign(panel, position == 0 ? TAlign::Left : TAlign::Right);
    } else {
        // For top or bottom the width is freed and the height fixed instead, which undoes a side
        // placement.
        oneRow(box);
        unfixWidth(panel);
        fitFormBarPanel(box, panel, uiFormGUI);
        SetAlign(panel, position == 2 ? TAlign::Top : TAlign::Bottom);
    }
}

void placeFooterBar(TImageListBox* box, TPanel* panel, const MemTable& look)
{
    const int position = FormBtnMenuPosition(look);
    // Position 0 goes on without a panel; positions 1 to 3 need one.
    if (position < 0 || position > 3 || (position > 0 && !panel))
        return;
    const MemTable* table = FindFormBarHost(box->window()).LocalActionTable;
    // The button count comes from the footer rows of the window's LocalActionTable, or from the
    // box's visible buttons when the window has none.
    const int n = table ? CountFooterItems(*table) : box->visibleCount();
    const ItemAppearance& a = box->appearance();
    fitFormBarPanel(box, panel, uiFormBtn);
    // Positions 0 and 1 dock the panel at the bottom and 2 and 3 at the top. Positions 1 and 3 put
    // the box at the right, 0 and 2 at the left.
    SetAlign(panel, position < 2 ? TAlign::Bottom : TAlign::Top);
    oneRow(box);
    // at least the width the box's own grid gives the buttons, so that no scroll arrows cover them
    const int grid = n * (a.ItemWidth + a.HorizontalSpacing) + a.HorizontalSpacing;
    // With n = 4, ItemWidth 60 and spacing 3, the grid is 4 * 63 + 3 = 255 against 240 + 9 = 249,
    // so 255. The second term is larger only when n is below 2.
    box->setFixedWidth(std::max(grid, n * a.ItemWidth + a.HorizontalSpacing * (position < 2 ? 3 : 2)));
    SetAlign(box, position == 1 || position == 3 ? TAlign::Right : TAlign::Left);
}

} // namespace

void ApplyBoxPlacement(TImageListBox* box, TItemGraphicElementType kind, const MemTable& look)
{
    if (!box)
        return;
    // A section box gets a fixed one-row height, then the pager around it is fitted.
    if (kind == uiApp) {
        box->setFixedHeight(BoxHeightForOneRow(box));
        FitMainPagerToBox(box);
    } else if (kind == uiExp) {
        // A choice menu keeps its width and only takes the one-row height.
        box->resize(box->width(), BoxHeightForOneRow(box));
    } else if (kind == uiFormGUI) {
        // Form bars work on their parent panel. The cast gives nullptr when the parent is not a
        // TPanel.
        placeOptionBar(box, qobject_cast<TPanel*>(box->parentWidget()), look);
    } else if (kind == uiFormBtn) {
        placeFooterBar(box, qobject_cast<TPanel*>(box->parentWidget()), look);
    }
}

void FitMainPagerToBox(TImageListBox* box)
{
    TSmoothTabPager* pager = MainSectionPager();
    TSmoothExpanderPanel* panel = Host().appGUIPanel;
    // Nothing is done unless the box lies inside the pager, and the pager inside the application's
    // expander panel.
    if (!box || !pager || !panel || !panel->isAncestorOf(pager) || !pager->isAncestorOf(box))
        return;
    // The pager's height is the box, the tab bar's hinted height and 7 more.
    const int height = box->height() + pager->tabBar()->sizeHint().height() + 7;
    pager->setFixedHeight(height);
    // the expander button looks like the box footer's navigator buttons
    const BarLook footer = box->footerLook();
    panel->setExpanderSize(footer.NavigatorButtonSize);
    panel->setExpanderShape(footer.Shape);
    pager->setObjectName(QStringLiteral("ATabPager"));
    // Choice menus use this stored height as their top edge and subtract it from the height they
    // have available.
    Host().sectionPagerHeight = height;
}

} // namespace gui
