/*
 * Reads, defaults, saves and applies each user's look for popup windows, and fills their
 * image-button boxes. The look table gets its columns from PopupLookDefaults, and
 * LoadPopupSettings reads the user's rows from QRP_POPUP_GUI. EnsurePopupSettingsRow and
 * FillMissingPopupSettings supply defaults, and SavePopupSettings writes the rows back in a
 * transaction. ApplyPopupSettings and ApplyPopupBorder turn the current row into font, button
 * geometry, spacing and border. SetPopupFormSize sizes the window from the list, and
 * SetPopupTransparent paints what lies under the list as its background. LoadPopupItems adds one
 * button per visible row in ITEM_ORDER, with wrapped captions and pictures read through
 * TPopupImages.
 */
#include "GUI/PopupLook.h"
#include "GUI/BoxLook.h"
#include "GUI/CaptionFit.h"
#include "GUI/GUIHost.h"
#include "GUI/Log.h"
#include "GUI/LookRow.h"
#include "GUI/TextMeasure.h"
#include "platform/Log.h"
#include "platform/MemTable.h"
#include "shell/Globals.h"
#include "shell/QrSlave.h"
#include <QApplication>
#include <QLayout>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QSqlError>
#include <QSqlQuery>

using platform::FieldType;
using platform::MemTable;

namespace gui {

namespace {

const QString kPopupGUI = QStringLiteral("QRP_POPUP_GUI");

// Reads an integer look column by its Latin-1 name from the current row; every numeric setting
// below goes through it.
int column(const MemTable& look, const char* name)
{
    return look.asInteger(QString::fromLatin1(name));
}

// The popup windows' own object names. GrabBeneath does not paint these windows into the captured
// area.
bool isPopupFrame(const QWidget* w)
{
    const QString name = w->objectName();
    return name == QLatin1String("frmPopupMain") || name == QLatin1String("frmExtendedPopup")
           || name == QLatin1String("frmSettingsPopup");
}

// Paints the part of a window that covers the area.
void paintWindow(QPainter& p, QWidget* w, const QRect& area)
{
    // Both rectangles are global. Example: a 200x200 window at (100,100) and a 100x100 area at
    // (250,150) overlap in 50x100 at (250,150). That part is grabbed from the window at (150,50)
    // and drawn into the image at (0,0).
    const QRect frame(w->mapToGlobal(QPoint(0, 0)), w->size());
    const QRect common = frame & area;
    if (common.isEmpty())
        return;
    const QPixmap part = w->grab(QRect(common.topLeft() - frame.topLeft(), common.size()));
    p.drawPixmap(QRect(common.topLeft() - area.topLeft(), common.size()), part);
}

} // namespace

const std::vector<PopupLookDefault>& PopupLookDefaults()
{
    // Each entry gives column, type, size and default. KLUCZ and UZYTKOWNIK have a null default,
    // so the default-filling functions skip them and SetDefaultPopupSettings sets them itself.
    static const std::vector<PopupLookDefault> defaults = {
        {"KLUCZ", FieldType::Integer, 0, {}},
        {"UZYTKOWNIK", FieldType::Integer, 0, {}},
        {"POPUP_TOP_SPACE_HEIGHT", FieldType::Integer, 0, 1},
        {"POPUP_BOTTOM_SPACE_HEIGHT", FieldType::Integer, 0, 1},
        {"POPUP_HORIZONTAL_SPACE", FieldType::Integer, 0, 1},
        {"POPUP_VERTICAL_SPACE", FieldType::Integer, 0, 1},
        {"POPUP_BACKGROUND_COLOR", FieldType::Integer, 0, 13624831},
        {"POPUP_BUTTON_FONT_NAME", FieldType::WideString, 100, QStringLiteral("Verdana")},
        {"POPUP_BUTTON_FONT_SIZE", FieldType::Integer, 0, 7},
        {"POPUP_BUTTON_FONT_COLOR", FieldType::Integer, 0, 0},
        {"POPUP_BUTTON_FONT_STYLE", FieldType::Integer, 0, 0},
        {"POPUP_BUTTON_TEXT_ALIGN", FieldType::Integer, 0, 4},
        {"POPUP_BUTTON_TEXT_VISIBLE", FieldType::Integer, 0, 1},
        {"POPUP_BUTTON_WIDTH", FieldType::Integer, 0, 255},
        {"POPUP_BUTTON_HEIGHT", FieldType::Integer, 0, 32},
        {"POPUP_COLUMNS", FieldType::Integer, 0, 1},
        {"POPUP_SHOW_ONLY_ONE", FieldType::Integer, 0, 0},
        {"POPUP_SHOW_TRANSPARENT", FieldType::Integer, 0, 0},
        {"POPUP_DRAW_BORDER", FieldType::Integer, 0, 1},
        {"POPUP_BORDER_COLOR", FieldType::Integer, 0, 0},
        {"POPUP_BORDER_SIZE", FieldType::Integer, 0, 2},
    };
    return defaults;
}

void CreatePopupSettingsFields(MemTable& look)
{
    // Closing and clearing the fields first lets a second call rebuild the same columns instead of
    // adding them again.
    look.close();
    look.clearFields();
    for (const PopupLookDefault& d : PopupLookDefaults())
        look.addField(QString::fromLatin1(d.column), d.type, d.size);
    look.createDataSet();
}

void LoadPopupSettings(int userKey, MemTable& look)
{
    CreatePopupSettingsFields(look);
    shell::LoadByKey(look, kPopupGUI, QStringLiteral("UZYTKOWNIK"), shell::UsersDatabase(), true,
                     QString::number(userKey));
    // Leaves the cursor on the first row read, which is the row every reader and applier below
    // uses.
    look.first();
}

void SetDefaultPopupSettings(MemTable& look, int userKey)
{
    EditLookRow(look);
    look.setValue(QStringLiteral("KLUCZ"), look.recordCount() + 1);
    look.setValue(QStringLiteral("UZYTKOWNIK"), userKey);
    for (const PopupLookDefault& d : PopupLookDefaults())
        if (!d.value.isNull())
            look.setValue(QString::fromLatin1(d.column), d.value);
    PostLookRow(look);
}

void FillMissingPopupSettings(MemTable& look)
{
    EditLookRow(look);
    for (const PopupLookDefault& d : PopupLookDefaults()) {
        const QString name = QString::fromLatin1(d.column);
        // Writes a default only where the column exists and is still null, so values the user
        // already has are kept.
        if (!d.value.isNull() && look.hasField(name) && look.isNull(name))
            look.setValue(name, d.value);
    }
    PostLookRow(look);
}

void EnsurePopupSettingsRow(MemTable& look)
{
    // Only an empty table gets a default row for the current user, saved at once. An existing row
    // with null columns is left as it is.
    if (!look.isEmpty())
        return;
    SetDefaultPopupSettings(look, shell::CurrentUserKey);
    SavePopupSettings(look);
}

void SavePopupSettings(const MemTable& look)
{
    QSqlDatabase db = shell::UsersDatabase();
    shell::StartIBTransaction(db);
    try {
        // An exception from the upsert or the commit is logged and rolled back, and it does not
        // reach the caller.
        shell::UpsertDataSet(look, kPopupGUI, {QStringLiteral("UZYTKOWNIK")}, db, {QStringLiteral("KLUCZ")});
        shell::CommitIBTransaction(db);
    } catch (...) {
        platform::LogDropped(lcGUI, "popup look row not saved");
        shell::RollbackIBTransaction(db);
    }
}

int PopupColumns(const MemTable& look)
{
    return column(look, "POPUP_COLUMNS");
}

bool PopupShowOnlyOne(const MemTable& look)
{
    // Any stored value other than 1 counts as off; the same holds for the transparency flag below.
    return column(look, "POPUP_SHOW_ONLY_ONE") == 1;
}

bool PopupShowTransparent(const MemTable& look)
{
    return column(look, "POPUP_SHOW_TRANSPARENT") == 1;
}

int PopupLayoutOfAlign(int code)
{
    // Maps the stored text-align code to a layout. Code 0 gives 1 (caption above), and 3 and 4
    // keep their value (picture right or left). Every other code gives 2 (caption below), so the
    // default code 4 puts the picture on the left.
    switch (code) {
    case 0: return 1;
    case 3: return 3;
    case 4: return 4;
    default: return 2;
    }
}

ItemAppearance PopupButtonAppearance(int layout, bool captionsVisible, int height, int width, int captionHeight,
                                     int blankWidth)
{
    const int hs = 1; // the layout's own button spacing; the look row's spacing is set afterwards
    ItemAppearance a;
    a.ItemWidth = width;
    a.ItemHeight = height;
    a.HorizontalSpacing = hs;
    a.VerticalSpacing = 1;
    a.PictureWidth = width;
    a.PictureHeight = height;
    a.PictureMargins = QMargins(5, 5, 5, 5);
    a.PictureStretch = true;
    a.TextMargins = QMargins(5, 5, 5, 5);
    a.TextWidth = width;
    a.TextVisible = captionsVisible;
    switch (layout) {
    case 1:
    case 2: {
        const bool above = layout == 1;
        a.PictureAlign = above ? ItemAlign::Bottom : ItemAlign::Top;
        a.CaptionTextAlign = Qt::AlignHCenter;
        // Without captions the item is the picture plus its bottom margin and the spacing: height
        // 32 and width 255 give a 256 x 37 item.
        if (!captionsVisible) {
            a.ItemHeight = height + a.PictureMargins.bottom();
            a.ItemWidth = width + hs;
            break;
        }
        if (above) {
            a.PictureMargins.setTop(captionHeight);
            a.TextMargins.setLeft(2);
            a.TextMargins.setTop(3);
        } else {
            a.PictureMargins.setTop(2);
            a.PictureMargins.setBottom(captionHeight);
            a.TextMargins.setTop(5);
            a.TextMargins.setLeft(3);
        }
        a.TextLeft = blankWidth;
        a.TextHeight = std::max(0, captionHeight - a.TextMargins.top());
        a.TextWidth = std::max(0, width - a.TextMargins.left() - a.TextMargins.right());
        // drawn from the top of the item (caption above) or below the picture
        a.TextTop = above ? 0 : height - a.TextMargins.top();
        // Example with the caption below, height 32, width 255 and caption height 14. Text margins
        // become left 3, top 5, right 5, so TextHeight is 9, TextWidth 247, TextTop 27 and the
        // item 256 x 46.
        a.ItemHeight = captionHeight + height;
        a.ItemWidth = width + hs;
        break;
    }
    case 3:
    case 4: {
        const bool left = layout == 4; // picture on the left, caption on its right
        a.PictureAlign = left ? ItemAlign::Left : ItemAlign::Right;
        a.PictureLeft = 5;
        a.PictureMargins.setLeft(5);
        // The picture is square in these layouts: its width is the button height.
        a.PictureWidth = height;
        a.ItemHeight = height + a.PictureMargins.top() + a.PictureMargins.bottom();
        if (!captionsVisible)
            break;
        a.TextMargins.setLeft(3);
        a.TextMargins.setTop(3);
        a.CaptionPlacement = Qt::AlignVCenter | (left ? Qt::AlignLeft : Qt::AlignRight);
        a.CaptionTextAlign = Qt::AlignVCenter | (left ? Qt::AlignLeft : Qt::AlignRight);
        a.TextHeight = std::max(0, a.ItemHeight - a.TextMargins.top() - a.TextMargins.bottom());
        // Example with the defaults (height 32, width 255, picture left) and a blank width of 3.
        // The item height is 42 and TextHeight 42 - 3 - 5 = 34. TextWidth is 255 - 5 - 32 - 5 - 3
        // - 5 = 205 and TextLeft 35. ItemWidth sums to 3 + 5 + 5 + 3 + 5 + 1 + 32 + 205 = 259.
        a.TextWidth = std::max(0, width - a.PictureMargins.left() - a.PictureWidth - a.PictureMargins.right()
                                      - a.TextMargins.left() - a.TextMargins.right());
        a.TextLeft = left ? blankWidth + a.PictureWidth : blankWidth;
        a.ItemWidth = blankWidth + a.PictureMargins.left() + a.PictureMargins.right() + a.TextMargins.left()
                      + a.TextMargins.right() + hs + a.PictureWidth + a.TextWidth;
        break;
    }
    // Any other layout keeps the starting values set above.
    default: break;
    }
    return a;
}

void ApplyPopupButtonLayout(TImageListBox* list, const QFont& font, int layout, bool captionsVisible, int height,
                            int width)
{
    if (!list)
        return;
    const FontMeasurer m(font);
    // The caption area height comes from the font and the layout. The width of one space is the
    // blank width that offsets the text.
    ItemAppearance a = PopupButtonAppearance(layout, captionsVisible, height, width, CaptionAreaHeight(m, layout),
                                             m.width(QStringLiteral(" ")));
    a.CaptionFont = font;
    list->setAppearance(a);
}

void ApplyPopupSettings(TImageListBox* list, const MemTable& look)
{
    if (!list)
        return;
    QFont font;
    QColor colour = Qt::black;
    ApplyFontSettings(font, colour, look.value(QStringLiteral("POPUP_BUTTON_FONT_NAME")),
                      look.value(QStringLiteral("POPUP_BUTTON_FONT_SIZE")),
                      look.value(QStringLiteral("POPUP_BUTTON_FONT_STYLE")),
                      look.value(QStringLiteral("POPUP_BUTTON_FONT_COLOR")));
    QPalette p = list->palette();
    // The font colour from the look row becomes the list's WindowText colour; the geometry is
    // measured with the same font.
    p.setColor(QPalette::WindowText, colour);
    list->setPalette(p);
    list->setFont(font);
    ApplyPopupButtonLayout(list, font, PopupLayoutOfAlign(column(look, "POPUP_BUTTON_TEXT_ALIGN")),
                           column(look, "POPUP_BUTTON_TEXT_VISIBLE") == 1, column(look, "POPUP_BUTTON_HEIGHT"),
                           column(look, "POPUP_BUTTON_WIDTH"));
    // Rows that do not fit scroll, shown by a thin fading indicator.
    list->setScrollIndicator(ScrollIndicator{true, 5, 100, true});
    ItemAppearance a = list->appearance();
    // The look's spacings replace the 1-pixel spacing PopupButtonAppearance set, and negative
    // stored values count as 0. ItemWidth still includes that 1 pixel.
    a.VerticalSpacing = std::max(0, column(look, "POPUP_VERTICAL_SPACE"));
    a.HorizontalSpacing = std::max(0, column(look, "POPUP_HORIZONTAL_SPACE"));
    list->setAppearance(a);
}

void ApplyPopupBorder(QWidget* window, QWidget* titleStrip, const MemTable& look)
{
    if (!window)
        return;
    const QColor colour = ColorFromNumber(column(look, "POPUP_BORDER_COLOR"));
    const int border = std::max(0, column(look, "POPUP_BORDER_SIZE"));
    QPalette p = window->palette();
    p.setColor(QPalette::Window, colour);
    // The border colour fills the window background, and equal contents margins expose it as a
    // frame of the border size. A title strip, when given, gets a fixed height of 20 in the same
    // colour.
    window->setPalette(p);
    window->setAutoFillBackground(true);
    window->setContentsMargins(border, border, border, border);
    if (titleStrip) {
        titleStrip->setFixedHeight(20);
        QPalette tp = titleStrip->palette();
        tp.setColor(QPalette::Window, colour);
        titleStrip->setPalette(tp);
        titleStrip->setAutoFillBackground(true);
        titleStrip->update();
    }
}

QSize PopupFormSize(const TImageListBox* list, int border, int extra)
{
    const ItemAppearance& a = list->appearance();
    const int columns = std::max(1, list->columns());
    // Width counts each column's item, both borders and one spacing on each side of every column.
    // Two columns of 256 with border 2 and spacing 1 give 512 + 4 + 3 = 519. The height is at
    // least one item plus its spacing.
    const int width = columns * a.ItemWidth + 2 * border + (columns + 1) * a.HorizontalSpacing;
    const int height = list->contentHeight() + 2 * border + extra;
    return {width, std::max(height, a.ItemHeight + a.VerticalSpacing)};
}

void SetPopupFormSize(QWidget* window, TImageListBox* list, int extra)
{
    if (!window || !list)
        return;
    // Only the left margin is read as the border, which relies on ApplyPopupBorder setting all
    // four margins equal.
    QSize size = PopupFormSize(list, window->contentsMargins().left(), extra);
    // Never taller than the screen: the rows that do not fit scroll.
    const QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (screen)
        size.setHeight(std::min(size.height(), screen->availableGeometry().height()));
    window->setFixedSize(size);
}

QImage GrabBeneath(const QRect& area, const QWidget* above, const QColor& fill)
{
    QImage image(area.size(), QImage::Format_ARGB32_Premultiplied);
    // The fill colour stays wherever neither the screen shot nor a window covers the area. An
    // empty area returns just the filled image.
    image.fill(fill);
    if (area.isEmpty())
        return image;
    QPainter p(&image);
    // The screen is captured only when there is no visible window above; otherwise the shot could
    // contain that window, so only the program's windows are painted.
    if (!above || !above->isVisible()) {
        QScreen* screen = QGuiApplication::screenAt(area.center());
        if (!screen)
            screen = QGuiApplication::primaryScreen();
        if (screen) {
            // grabWindow with window id 0 takes coordinates relative to the screen, so the global
            // area is shifted by the screen's origin.
            const QPoint at = area.topLeft() - screen->geometry().topLeft();
            const QPixmap shot = screen->grabWindow(0, at.x(), at.y(), area.width(), area.height());
            if (!shot.isNull())
                p.drawPixmap(QRect(QPoint(0, 0), area.size()), shot);
        }
    }
    // The program's own windows are painted by themselves: the screen may still show the popup.
    QWidget* main = Host().form;
    if (main && main->isVisible() && main != above)
        paintWindow(p, main, area);
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w != main && w != above && w->isVisible() && !isPopupFrame(w) && !(w->windowType() == Qt::ToolTip))
            paintWindow(p, w, area);
    return image;
}

void SetPopupTransparent(TImageListBox* list)
{
    if (!list)
        return;
    QWidget* window = list->window();
    // The list's place in a window that has not been shown yet: its layouts are run from the top.
    QList<QWidget*> parents;
    // Collects the ancestors up to and including the window, outermost first. Running each layout
    // in that order gives the list its final place before mapToGlobal reads it.
    for (QWidget* w = list->parentWidget(); w; w = w->isWindow() ? nullptr : w->parentWidget())
        parents.prepend(w);
    for (QWidget* w : parents)
        if (w->layout())
            w->layout()->setGeometry(w->contentsRect());
    const QRect area(list->mapToGlobal(QPoint(0, 0)), list->size());
    // The list's own window is passed as the window above, so it is not painted into its own
    // background; the list's Window colour fills what nothing covers.
    list->setBackgroundPicture(GrabBeneath(area, window, list->palette().color(QPalette::Window)));
    list->update();
}

QString WrapPopupCaption(const TextMeasurer& m, int textWidth, int textHeight, const QString& text)
{
    QString caption = text;
    caption.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    // A caption narrower than the text width becomes one paragraph; one exactly as wide goes on to
    // be wrapped.
    if (m.width(caption) < textWidth)
        return QStringLiteral("<p>") + caption + QStringLiteral("</p>");
    const int lineHeight = std::abs(m.lineHeight());
    // The number of lines that fit the text height: 0 when there is no height (the caption then
    // comes out empty), 1 when the line height is 0.
    const int lines = textHeight <= 0 ? 0 : lineHeight > 0 ? textHeight / lineHeight : 1;
    const int n = CharsThatFit(m, textWidth, caption); // 1-based position where the width is reached
    QString result;
    qsizetype at = 0;
    for (int line = 0; line < lines; ++line) {
        const bool last = line == lines - 1;
        // Each line but the last takes n - 2 characters, leaving room for a hyphen, and the last
        // takes n - 1; text beyond the last line is dropped. With n = 10, two lines and
        // "abcdefghijklmnopqrst", the lines are "abcdefgh-" and "ijklmnopq".
        const qsizetype take = std::max(0, last ? n - 1 : n - 2);
        QString part = at < caption.size() ? caption.mid(at, take) : QString();
        if (!last) {
            const qsizetype next = at + take;
            if (!part.isEmpty() && next < caption.size() && part.back() != QLatin1Char(' ')
                && caption.at(next) != QLatin1Char(' '))
                part += QLatin1Char('-');
            at = next;
        }
        result += QStringLiteral("<p>") + part + QStringLiteral("</p>");
    }
    return result;
}

void LoadPopupItems(TImageListBox* list, MemTable& rows)
{
    if (!list)
        return;
    // The previous sort order and control updates are restored on both the normal and the
    // exception path, and the exception is then passed on.
    const QString previousOrder = rows.indexFieldNames();
    rows.disableControls();
    auto restore = [&] {
        rows.setIndexFieldNames(previousOrder);
        rows.enableControls();
    };
    try {
        rows.setIndexFieldNames(QStringLiteral("ITEM_ORDER"));
        const ItemAppearance& a = list->appearance();
        const FontMeasurer m(a.CaptionFont);
        // One prepared picture query is shared by every row of this load.
        TPopupImages images;
        for (rows.first(); !rows.eof(); rows.next()) {
            // Sorted on ITEM_ORDER, the buttons follow that column. Rows whose ITEM_USER is not 1
            // are hidden items and get no button.
            if (rows.asInteger(QStringLiteral("ITEM_USER")) != 1)
                continue;
            ImageListItem& item = list->addItem();
            item.Tag = rows.asInteger(QStringLiteral("ITEM_TAG"));
            const QString action = rows.asString(QStringLiteral("ACTION_NAME"));
            if (action == QLatin1String("acSeparator")) {
                // A separator row keeps its tag but gets no caption, hint or picture.
                item.Separator = true;
                continue;
            }
            item.Caption = WrapPopupCaption(m, a.TextWidth, a.TextHeight,
                                            rows.asString(QStringLiteral("ITEM_CAPTION")));
            item.Hint = rows.asString(QStringLiteral("ITEM_HINT"));
            item.Picture = images.picture(rows.asString(QStringLiteral("PARENT_FORM")), action);
        }
    } catch (...) {
        restore();
        throw;
    }
    restore();
}

TPopupImages::TPopupImages()
{
    try {
        // The query is kept only if it prepares. Otherwise m_query stays empty and every call to
        // picture returns a null image.
        auto q = std::make_unique<QSqlQuery>(shell::CreateIBQuery(shell::UsersDatabase()));
        q->setForwardOnly(true);
        if (q->prepare(QStringLiteral("SELECT b.ITEM_IMAGE FROM QRP_POPUP_ACTION_SCHEMAT a, APP_IMAGE b\n"
                                      "WHERE a.ITEM_IMAGE_ID = b.IMAGE_ID\n"
                                      "AND a.PARENT_FORM = :PARENT_FORM AND a.ACTION_NAME = :ACTION_NAME")))
            m_query = std::move(q);
    } catch (...) {
        // no pictures: the picture table lacks the columns, or there is no database
        platform::LogDropped(lcGUI, "popup pictures not read");
    }
}

TPopupImages::~TPopupImages() = default;

QImage TPopupImages::picture(const QString& parentForm, const QString& actionName)
{
    if (!m_query)
        return {};
    m_query->bindValue(QStringLiteral(":PARENT_FORM"), parentForm.toUpper());
    m_query->bindValue(QStringLiteral(":ACTION_NAME"), actionName.toUpper());
    QImage picture;
    if (m_query->exec() && m_query->next() && !m_query->value(0).isNull())
        shell::LoadPictureData(m_query->value(0).toByteArray(), &picture);
    // finish releases the result so the same prepared query can run again for the next row. A
    // missing or null image yields a null QImage.
    m_query->finish();
    return picture;
}

QImage LoadPopupImage(const QString& parentForm, const QString&, const QString& actionName)
{
    // Prepares a new query for this one picture, while LoadPopupItems shares one TPopupImages
    // across all its rows.
    return TPopupImages().picture(parentForm, actionName);
}

} // namespace gui
