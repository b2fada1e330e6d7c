/*
 * Places and sizes a choice menu on the main window. The position is read from the user's look row
 * in the users database. Pure helpers turn heights and widths into row and column counts. The box
 * overloads take the available height from the window height, less the section pager height that
 * FitMainPagerToBox stored in Host(). ShowExpMenu logs placement failures and still opens the
 * menu.
 */
#include "GUI/ExpMenu.h"
#include "GUI/CaptionFit.h"
#include "GUI/GUIActions.h"
#include "GUI/GUIHost.h"
#include "GUI/Log.h"
#include "GUI/LookRow.h"
#include "GUI/TextMeasure.h"
#include "GUI/widgets/ImageListBox.h"
#include "GUI/widgets/SmoothTabPager.h"
#include "platform/Firebird.h"
#include "platform/Log.h"
#include "platform/MemTable.h"
#include "shell/Globals.h"
#include "shell/QrSlave.h"
#include <QMainWindow>
#include <algorithm>
#include <QSqlError>
#include <QSqlQuery>

namespace gui {

namespace {
QVariant lookValue(const char* column, int userKey)
{
    QSqlQuery q = shell::CreateIBQuery(shell::UsersDatabase());
    // The column name goes into the SQL text, and the user key is bound. A failed prepare or exec
    // throws FbError.
    if (!q.prepare(QStringLiteral("select %1\nfrom QRP_GUI_UZYTKOWNIK\nwhere UZYTKOWNIK = :UZYTKOWNIK")
                       .arg(QString::fromLatin1(column))))
        throw platform::FbError::fromSqlError(q.lastError());
    q.bindValue(QStringLiteral(":UZYTKOWNIK"), userKey);
    if (!q.exec())
        throw platform::FbError::fromSqlError(q.lastError());
    // No row gives an invalid QVariant, whose toInt is 0, so the menu opens beside its button.
    return q.next() ? q.value(0) : QVariant();
}

QWidget* mainWindow()
{
    return Host().form;
}

// The main window's client area below its menu panel.
QRect clientArea(QWidget* form)
{
    // With a central widget, the area is its geometry; otherwise it is the whole window.
    if (auto* main = qobject_cast<QMainWindow*>(form); main && main->centralWidget())
        return main->centralWidget()->geometry();
    return form->rect();
}

int barsHeight(const TImageListBox* menu)
{
    return menu->headerHeight() + menu->footerHeight();
}

// Size of a menu opened next to its button, then its left edge kept on the window.
void fitBesideButton(TImageListBox* menu, QWidget* form)
{
    const ItemAppearance& a = menu->appearance();
    menu->setColumns(ColumnsForItems(menu, menu->count()));
    // One leading spacing plus an item and spacing per column: 3 columns of 60 with spacing 3 give
    // 3 + 63 * 3 = 192.
    const int width = a.HorizontalSpacing + (a.ItemWidth + a.HorizontalSpacing) * menu->columns();
    const int height = menu->rowCount() * (a.ItemHeight + a.VerticalSpacing) + a.VerticalSpacing + barsHeight(menu);
    menu->resize(width, height);
    // The top stays, and only the left edge is clamped.
    menu->move(ClampedExpMenuLeft(menu, form, menu->x()), menu->y());
}
} // namespace

int ClampedExpMenuLeft(const TImageListBox* menu, const QWidget* form, int left)
{
    const int width = menu->width();
    const int spacing = menu->appearance().HorizontalSpacing;
    // With left 300, a section button width of 80 from the freshly loaded look row, and a menu 200
    // wide, left becomes 300 + 80 - 200 = 180.
    if (width < left) {
        // the menu ends where the pressed section button ends
        platform::MemTable look;
        LoadLookRow(shell::CurrentUserKey, look);
        left += look.asInteger(QStringLiteral("ITEM_APP_MENU_BUTTON_WIDTH")) - width;
    } else if (width < form->width() - left && !menu->autoFillBackground()) {
        // This shift applies only while the background is not filled, and ShowExpMenu turns that
        // filling on.
        left -= 2 * spacing;
    }
    // A left edge within one item width of the window's edge moves to the pager's left edge plus
    // one spacing, or to one spacing when there is no pager.
    if (left < menu->appearance().ItemWidth) {
        const TSmoothTabPager* pager = MainSectionPager();
        left = (pager && form->isAncestorOf(pager) ? pager->mapTo(form, QPoint()).x() : 0) + spacing;
    }
    // never past the window's right edge
    return std::max(0, std::min(left, form->width() - width));
}

int RowsThatFit(int availableHeight, int itemHeight, int verticalSpacing)
{
    const int row = itemHeight + 2 * verticalSpacing;
    // Each row takes an item and two spacings: 400 available with items of 60 and spacing 3 gives
    // 400 / 66 = 6 rows.
    return row > 0 && availableHeight > 0 ? availableHeight / row : 0;
}

int ColumnsForItems(int rows, int count)
{
    // With 6 rows and 20 items this gives 4. With 0 rows and any items, no c qualifies and the
    // result is 1.
    for (int c = 1; c <= 15; ++c)
        if (rows * c >= count)
            return c;
    return 1;
}

int SideColumns(int rows, int count)
{
    // With 20 items and 6 rows, RoundHalfEven(20, 6) gives 3.
    return rows > 0 ? std::max(1, RoundHalfEven(count, rows)) : 1;
}

int SpreadColumns(int width, int itemWidth, int horizontalSpacing)
{
    const int column = itemWidth + 2 * horizontalSpacing;
    // A width of 1000 with items of 60 and spacing 3 gives 1000 / 66 = 15 columns.
    return column > 0 ? std::max(1, width / column) : 1;
}

int ExpMenuAvailableHeight(const TImageListBox* menu)
{
    const QWidget* form = mainWindow();
    const int formHeight = form ? form->height() : 0;
    // Subtracts the pager height, two spacings, a fixed 50 and the bars. A negative result leads
    // RowsThatFit to 0 rows.
    return formHeight - Host().sectionPagerHeight - 2 * menu->appearance().VerticalSpacing - 50 - barsHeight(menu);
}

int RowsThatFit(const TImageListBox* menu)
{
    return RowsThatFit(ExpMenuAvailableHeight(menu), menu->appearance().ItemHeight, menu->appearance().VerticalSpacing);
}

int ColumnsForItems(const TImageListBox* menu, int count)
{
    return ColumnsForItems(RowsThatFit(menu), count);
}

int ExpMenuDefaultLeft(const QObject* sender)
{
    const auto* box = qobject_cast<const TImageListBox*>(sender);
    // A sender that is not a box gives a left edge of 10.
    if (!box)
        return 10;
    // The pressed button's own left edge on the main window.
    if (const QWidget* form = mainWindow(); form && box->selectedIndex() >= 0 && form->isAncestorOf(box)) {
        const QRect item = box->itemRect(box->selectedIndex());
        if (item.isValid())
            return box->mapTo(form, item.topLeft()).x();
    }
    const ItemAppearance& a = box->appearance();
    // Otherwise the left edge is estimated from the selected index times one item stride. A value
    // past the window's width is pulled back by the box's width.
    int x = std::max(0, box->selectedIndex()) * (a.ItemWidth + a.HorizontalSpacing);
    const QWidget* form = mainWindow();
    if (form && x > form->width())
        x = form->width() - box->width();
    return x + 2 * a.HorizontalSpacing + 10;
}

int ExpMenuPosition(int userKey)
{
    return lookValue("EXP_MENU_POSITION", userKey).toInt();
}

void PlaceExpMenu(QObject* sender, TImageListBox* menu, int position)
{
    QWidget* form = mainWindow();
    if (!menu || !form)
        return;
    // The menu is reparented onto the main window, so its geometry is in window coordinates.
    if (menu->parentWidget() != form)
        menu->setParent(form);
    const ItemAppearance& a = menu->appearance();
    const QRect area = clientArea(form);
    switch (position) {
    case 0:
        // Beside the button, the menu starts just below the section pager.
        menu->move(ExpMenuDefaultLeft(sender), Host().sectionPagerHeight);
        fitBesideButton(menu, form);
        break;
    case 1:
    case 2: {
        menu->setColumns(SideColumns(RowsThatFit(menu), menu->count()));
        // A side menu is as tall as the client area. QRect's right edge is inclusive, so
        // area.right() + 1 puts a right-docked menu flush with the area.
        const int width = (a.ItemWidth + a.HorizontalSpacing) * menu->columns() + 20;
        const int left = position == 1 ? area.left() : area.right() + 1 - width;
        menu->setGeometry(left, area.top(), width, area.height());
        break;
    }
    case 3:
    case 4: {
        const int width = form->width();
        menu->setColumns(SpreadColumns(width, a.ItemWidth, a.HorizontalSpacing));
        // A top or bottom menu spans the whole window width. Its height counts items per row but
        // spacing only twice.
        const int height = menu->rowCount() * a.ItemHeight + 2 * a.VerticalSpacing + barsHeight(menu);
        const int top = position == 3 ? area.top() : area.bottom() + 1 - height;
        menu->setGeometry(0, top, width, height);
        break;
    }
    default: break;
    }
}

void ShowExpMenu(QObject* sender, TImageListBox* menu)
{
    if (!menu)
        return;
    // A database or placement failure is logged, and the menu shows at its previous geometry.
    try {
        PlaceExpMenu(sender, menu, ExpMenuPosition(shell::CurrentUserKey));
    } catch (...) {
        platform::LogDropped(lcGUI, "choice menu left where it was");
        // the menu still opens where it was
    }
    // the user panel keeps out of the open menu's way
    ShowUserPanel(false);
    menu->setAutoFillBackground(true);
    menu->show();
    menu->raise();
    menu->update();
}

} // namespace gui
