/*
 * Implements the small editing menu shown over the main or extended popup, and the dialog that
 * adds buttons back into a popup. The menu is kept as one instance in settingsRef and offers four
 * entries. Each entry edits the edited popup's local table, then rebuilds that popup through
 * ReloadPopupMenu. Delete sets ITEM_USER to 0, and each move swaps ITEM_ORDER with the
 * neighbouring item. Add opens TfrmPopupAddButton, which lists the rows with ITEM_USER 0 and sets
 * the chosen one back to 1. The menu records its popup and that popup's selection when it opens,
 * and is released after a choice.
 */
#include "GUI/PopupEditing.h"
#include "GUI/BoxLook.h"
#include "GUI/Log.h"
#include "GUI/PopupLook.h"
#include "GUI/PopupPlacement.h"
#include "GUI/TextMeasure.h"
#include "GUI/widgets/ImageListBox.h"
#include "platform/Dialogs.h"
#include "platform/Log.h"
#include "shell/Globals.h"
#include "shell/QrSlave.h"
#include <QCursor>
#include <QScopeGuard>
#include <QVBoxLayout>
#include <climits>

using platform::MemTable;

namespace gui {

namespace {

// Held by a QPointer, so it turns null by itself once the menu object is destroyed.
QPointer<TfrmSettingsPopup>& settingsRef()
{
    static QPointer<TfrmSettingsPopup> menu;
    return menu;
}

struct Entry {
    int tag;
    const char* caption;
    const char* hint;
    const char* picture; // ACTION_NAME of the picture row under EXTRA_BUTTON_MENU
};

// An entry's array position is its position in the menu. kindOf and the switch in ChooseEntry both
// go by it, so the order must stay add, delete, left, right.
const Entry kEntries[] = {
    {1, "Dodaj nowy przycisk", "Dodanie nowego przycisku do menu", "EXTRA_MENU_BUTTON_ADD"},
    {2, "Usuń wybrany przycisk", "Usunięcie aktywnego przycisku z menu", "EXTRA_MENU_BUTTON_DROP"},
    {3, "Przesuń w lewo / do góry", "Zmiana pozycji aktywnego przycisku w lewo / do góry", "EXTRA_MENU_BUTTON_UP"},
    {4, "Przesuń w prawo / w dół", "Zmiana pozycji aktywnego przycisku w prawo / w dół", "EXTRA_MENU_BUTTON_DN"},
};

const QString kExtraMenu = QStringLiteral("EXTRA_BUTTON_MENU");

// The edit kind of each entry position.
TUpdatePopup kindOf(int position)
{
    switch (position) {
    case 0: return upInsert;
    case 1: return upDelete;
    case 2: return upMoveUp;
    case 3: return upMovevDn;
    default: return upUpdate;
    }
}

// ITEM_ORDER of the row with the tag; -1 when there is none.
int orderOf(MemTable& rows, int tag)
{
    // locate also moves the table's current row to the found item. A null ITEM_ORDER counts as
    // missing, the same as an absent tag.
    if (!rows.locate({QStringLiteral("ITEM_TAG")}, {tag}))
        return -1;
    return rows.isNull(QStringLiteral("ITEM_ORDER")) ? -1 : rows.asInteger(QStringLiteral("ITEM_ORDER"));
}

void setOrder(MemTable& rows, int tag, int order)
{
    // An absent tag changes nothing; otherwise the new order is posted at once.
    if (!rows.locate({QStringLiteral("ITEM_TAG")}, {tag}))
        return;
    rows.edit();
    rows.setValue(QStringLiteral("ITEM_ORDER"), order);
    rows.post();
}

} // namespace

// ---- editing menu ----

TfrmSettingsPopup::TfrmSettingsPopup(QWidget* owner)
    : TPopupFrame(QStringLiteral("frmSettingsPopup"), QStringLiteral("ExtraPopup"), false, owner)
{
    setWindowFlag(Qt::WindowStaysOnTopHint);
    TImageListBox* box = list();
    box->setCursor(Qt::PointingHandCursor);
    // Hovering selects, so Enter acts on the item under the mouse.
    connect(box, &TImageListBox::itemMouseEnter, box, [box](int index) { box->setSelectedIndex(index); });
    connect(box, &TImageListBox::itemMouseDown, this, [this](int index, Qt::MouseButton button) {
        // Only the left button chooses. Exceptions are reported here instead of leaving the slot.
        if (button != Qt::LeftButton)
            return;
        try {
            ChooseEntry(index);
        } catch (...) {
            shell::ReportException();
        }
    });
    connect(box, &TImageListBox::enterPressed, this, [this] {
        try {
            ChooseEntry(list()->selectedIndex());
        } catch (...) {
            shell::ReportException();
        }
    });
    loadLook();
    // Neither popup closes while its menu is being edited.
    if (TPopupWindow* main = MainPopup())
        main->setCloseOnDeactivate(false);
    if (TPopupWindow* child = ExtendedPopup())
        child->setCloseOnDeactivate(false);
}

MemTable* TfrmSettingsPopup::localData() const
{
    // Null once FreeFormVariables has cleared the window, so edits made after that find no data.
    return m_window ? &m_window->localQueryData() : nullptr;
}

TImageListBox* TfrmSettingsPopup::localListBox() const
{
    return m_window ? m_window->list() : nullptr;
}

void TfrmSettingsPopup::CreateSettingsPopupMenu(TPopupType type)
{
    m_type = type;
    m_window = type == ptMain ? MainPopup() : ExtendedPopup();
    // The popup's selection at the moment the menu opens. The later delete and moves use this
    // index even if the popup's selection changes.
    m_clicked = localListBox() ? localListBox()->selectedIndex() : -1;
    // An error while filling the list is held instead of raised, so sizing, placement and showing
    // still run. It is rethrown inside the second try and reported there.
    std::exception_ptr error;
    try {
        styleList();
        TImageListBox* box = list();
        const ItemAppearance& a = box->appearance();
        const FontMeasurer m(a.CaptionFont);
        TPopupImages images;
        box->beginUpdate();
        // The inner try keeps beginUpdate and endUpdate paired when adding an item fails.
        try {
            box->clearItems();
            for (const Entry& e : kEntries) {
                ImageListItem& item = box->addItem();
                item.Tag = e.tag;
                item.Caption = WrapPopupCaption(m, a.TextWidth, a.TextHeight, QString::fromUtf8(e.caption));
                item.Hint = QString::fromUtf8(e.hint);
                item.Picture = images.picture(kExtraMenu, QString::fromLatin1(e.picture));
            }
        } catch (...) {
            box->endUpdate();
            throw;
        }
        box->endUpdate();
    } catch (...) {
        error = std::current_exception();
    }
    try {
        list()->setColumns(std::max(1, PopupColumns(localVisualSettings())));
        SetPopupFormSize(this, list(), 0);
        QRect screen;
        QRect available;
        const QPoint cursor = QCursor::pos();
        ScreenAt(cursor, screen, available);
        move(PlaceSettingsMenu(cursor, size(), screen, available));
        if (error)
            std::rethrow_exception(error);
        // Reached only when no error was held, since the rethrow comes first.
        if (PopupShowTransparent(localVisualSettings()))
            SetPopupTransparent(list());
    } catch (...) {
        shell::ReportException();
    }
    ShowPopupList(nullptr, this, list());
}

int TfrmSettingsPopup::tagAt(int index) const
{
    const TImageListBox* box = localListBox();
    // INT_MIN for any index outside the edited popup's list, including -1.
    return box && index >= 0 && index < box->count() ? box->item(index).Tag : INT_MIN;
}

void TfrmSettingsPopup::ChooseEntry(int position)
{
    if (position < 0)
        return;
    const Busy busy(this);
    // So a loss of focus while the choice runs does not close the menu underneath it.
    setCloseOnDeactivate(false);
    // Off the screen before the edited popup is rebuilt, so that the focus the menu gives up does not
    // land on the popup's owner after the popup has taken it.
    hide();
    m_kind = kindOf(position);
    try {
        switch (position) {
        case 0: {
            // The guard deletes the dialog when this block ends, but only if it still exists. A
            // dialog destroyed elsewhere leaves the QPointer null, and deleting null does nothing.
            const QPointer<TfrmPopupAddButton> dialog = new TfrmPopupAddButton(PopupOwner());
            const auto release = qScopeGuard([dialog] { delete dialog.data(); });
            dialog->CreateAddButtonForm(localData(), m_clicked);
            platform::Question question{QStringLiteral("popupAddButton"), dialog->windowTitle(), {}, {}};
            question.details.insert(QStringLiteral("dialog"), QVariant::fromValue<QObject*>(dialog.data()));
            // The dialog travels in the question's details; the callback runs it modally and
            // answers 1.
            platform::ask(question, [dialog] {
                if (dialog)
                    dialog->exec();
                return platform::Answer{1, {}, {}};
            });
            break;
        }
        case 1: DropButton(localData(), tagAt(m_clicked)); break;
        case 2: MoveButtonToLeft(); break;
        case 3: MoveButtonToRight(); break;
        default: break;
        }
    } catch (...) {
        // Released on both paths, so the menu is freed after every choice, while an error still
        // reaches the slot that reports it.
        FreeSettingsPopup();
        throw;
    }
    FreeSettingsPopup();
}

void TfrmSettingsPopup::DropButton(MemTable* rows, int tag)
{
    if (rows && rows->isActive() && rows->locate({QStringLiteral("ITEM_TAG")}, {tag})) {
        // ITEM_USER 0 takes the button out of the popup. The add dialog then offers it again,
        // since it lists exactly those rows.
        rows->edit();
        rows->setValue(QStringLiteral("ITEM_USER"), 0);
        rows->post();
    }
    // Reloads even when no row had the tag, so the popup is rebuilt either way.
    ReloadPopupMenu(rows, upDelete);
}

void TfrmSettingsPopup::swapWithNeighbour(int neighbour)
{
    const int a = tagAt(m_clicked);
    const int b = tagAt(neighbour);
    MemTable* rows = localData();
    try {
        if (!rows)
            throw EPopupError(QStringLiteral("E1002(LeftButton): Nie udało się odnaleźć danych menu podręcznego"));
        const int orderA = orderOf(*rows, a);
        const int orderB = orderOf(*rows, b);
        // Both orders are checked before either is written, so a missing one leaves the table
        // unchanged. Example: positions 2 and 1 with orders 5 and 3 give the clicked item 3 and
        // its neighbour 5.
        if (orderA == -1 || orderB == -1)
            throw EPopupError(QStringLiteral("Wystąpił wewnętrzny błąd aplikacji. Przesunięcie przycisku nie "
                                             "powiodło się\r\nJeśli problem będzie się powtarzać przywróć program "
                                             "do ustawień początkowych"));
        setOrder(*rows, a, orderB);
        setOrder(*rows, b, orderA);
    } catch (...) {
        // The popup is rebuilt after a failure too. A neighbour before the clicked item means an
        // upward move.
        ReloadPopupMenu(rows, neighbour < m_clicked ? upMoveUp : upMovevDn);
        throw;
    }
    ReloadPopupMenu(rows, neighbour < m_clicked ? upMoveUp : upMovevDn);
}

void TfrmSettingsPopup::MoveButtonToLeft()
{
    if (m_clicked > 0)
        swapWithNeighbour(m_clicked - 1);
}

void TfrmSettingsPopup::MoveButtonToRight()
{
    const TImageListBox* box = localListBox();
    // Does nothing for the last item, or when no selection was recorded.
    if (box && m_clicked >= 0 && m_clicked < box->count() - 1)
        swapWithNeighbour(m_clicked + 1);
}

void TfrmSettingsPopup::ReloadPopupMenu(MemTable* rows, TUpdatePopup kind)
{
    TPopupWindow* window = m_window;
    if (!window || !rows)
        return;
    window->ReloadPopupMenu(*rows, kind, window->list()->selectedIndex());
    // Only the main popup gets close-on-deactivate back; the extended popup keeps it off, as the
    // constructor left it.
    if (m_type == ptMain)
        window->setCloseOnDeactivate(true);
}

void TfrmSettingsPopup::FreeFormVariables()
{
    // From here on, localData and localListBox return null.
    m_window = nullptr;
    localVisualSettings().close();
}

void TfrmSettingsPopup::deactivated()
{
    const QString under = windowUnderCursor();
    // With no window under the cursor, the menu stays open.
    if (under.isEmpty())
        return;
    FreeSettingsPopup();
    // A click on either popup keeps both; anywhere else both popups are freed as well.
    if (under != QLatin1String("FRMEXTENDEDPOPUP") && under != QLatin1String("FRMPOPUPMAIN")) {
        FreeExtendedPopup();
        FreeMainPopup();
    }
}

void TfrmSettingsPopup::escapePressed()
{
    FreeSettingsPopup();
}

TfrmSettingsPopup* SettingsPopup()
{
    return settingsRef();
}

void OpenSettingsPopup(TPopupType type)
{
    // Any previous menu is released first, so at most one exists.
    FreeSettingsPopup();
    auto* menu = new TfrmSettingsPopup(PopupOwner());
    // Stored before the build, so SettingsPopup() already returns it while the menu is filled and
    // shown.
    settingsRef() = menu;
    menu->CreateSettingsPopupMenu(type);
}

void FreeSettingsPopup()
{
    try {
        if (TfrmSettingsPopup* menu = settingsRef()) {
            menu->FreeFormVariables();
            // Cleared before releaseLater, so a second call finds nothing to release.
            settingsRef() = nullptr;
            menu->releaseLater();
        }
    } catch (...) {
        platform::LogDropped(lcGUI, "releasing the popup editing menu failed");
    }
}

// ---- add dialog ----

TfrmPopupAddButton::TfrmPopupAddButton(QWidget* owner) : QDialog(owner, Qt::Tool)
{
    // A tool window in which items are added only by double click.
    setObjectName(QStringLiteral("frmPopupAddButton"));
    setWindowTitle(QStringLiteral("Dodaj nowy przycisk"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_list = new TImageListBox(this);
    m_list->setObjectName(QStringLiteral("PopupButtons"));
    m_list->setCursor(Qt::PointingHandCursor);
    layout->addWidget(m_list);
    connect(m_list, &TImageListBox::itemMouseEnter, m_list, [this](int index) { m_list->setSelectedIndex(index); });
    connect(m_list, &TImageListBox::itemDoubleClick, this, [this](int index) {
        try {
            ItemDoubleClick(index);
        } catch (...) {
            shell::ReportException();
        }
    });
}

void TfrmPopupAddButton::CreateAddButtonForm(MemTable* data, int)
{
    // Borrowed from the edited popup: the dialog changes its rows but does not own it, and done
    // drops the pointer. The int argument is not used.
    m_rows = data;
    LoadPopupButtons();
}

void TfrmPopupAddButton::LoadPopupButtons()
{
    MemTable look;
    // The list is shown on both exits, including when loading fails.
    auto finish = [&] { m_list->show(); };
    try {
        LoadPopupSettings(shell::CurrentUserKey, look);
        EnsurePopupSettingsRow(look);
        FillMissingPopupSettings(look);
        StyleDefaultPopupList(m_list);
        m_list->setHeaderVisible(false);
        m_list->setFooterVisible(false);
        ApplyPopupSettings(m_list, look);
        m_list->hide();
        m_list->setColumns(std::max(1, PopupColumns(look)));
        const ItemAppearance& a = m_list->appearance();
        const FontMeasurer m(a.CaptionFont);
        TPopupImages images;
        m_list->beginUpdate();
        m_list->clearItems();
        if (m_rows && m_rows->isActive()) {
            // Walks the shared table and leaves its current row at the end. Only rows with
            // ITEM_USER 0, the ones taken out of the popup, are offered.
            for (m_rows->first(); !m_rows->eof(); m_rows->next()) {
                if (m_rows->asInteger(QStringLiteral("ITEM_USER")) != 0)
                    continue;
                ImageListItem& item = m_list->addItem();
                item.Tag = m_rows->asInteger(QStringLiteral("ITEM_TAG"));
                item.Caption = WrapPopupCaption(m, a.TextWidth, a.TextHeight,
                                                m_rows->asString(QStringLiteral("ITEM_CAPTION")));
                item.Hint = m_rows->asString(QStringLiteral("ITEM_HINT"));
                item.Picture = images.picture(m_rows->asString(QStringLiteral("PARENT_FORM")),
                                              m_rows->asString(QStringLiteral("ACTION_NAME")));
            }
        }
        // When nothing can be added, a disabled placeholder is shown, and ItemDoubleClick ignores
        // disabled items.
        if (m_list->count() == 0) {
            ImageListItem& none = m_list->addItem();
            none.Enabled = false;
            none.Caption = WrapPopupCaption(m, a.TextWidth, a.TextHeight, QStringLiteral("Brak przycisków do dodania"));
            none.Hint = QStringLiteral("Brak przycisków możliwych do dodania");
            none.Picture = images.picture(kExtraMenu, QStringLiteral("EXTRA_MENU_BUTTON_NONE"));
        }
        m_list->endUpdate();
        const QSize size = PopupFormSize(m_list, 0, 0);
        setFixedSize(size);
        QRect screen;
        QRect available;
        ScreenAt(QCursor::pos(), screen, available);
        // Centred on the available area and kept on it. Example: a 400×300 dialog on a 1920×1040
        // area at the origin goes to (760, 370).
        move(
            KeepOnScreen(available.topLeft()
                             + QPoint((available.width() - size.width()) / 2, (available.height() - size.height()) / 2),
                         size, available));
    } catch (...) {
        finish();
        throw;
    }
    finish();
}

void TfrmPopupAddButton::ItemDoubleClick(int index)
{
    if (index < 0 || index >= m_list->count() || !m_list->item(index).Enabled || !m_rows || !m_rows->isActive())
        return;
    // The row is checked again, since the table may have changed after the list was built; a
    // button already back in a popup is left alone.
    if (!m_rows->locate({QStringLiteral("ITEM_TAG")}, {m_list->item(index).Tag})
        || m_rows->asInteger(QStringLiteral("ITEM_USER")) != 0)
        return;
    m_rows->edit();
    m_rows->setValue(QStringLiteral("ITEM_USER"), 1);
    m_rows->post();
    // The edited popup is rebuilt through the menu only while the menu still exists.
    if (TfrmSettingsPopup* menu = SettingsPopup())
        menu->ReloadPopupMenu(m_rows, upInsert);
    // The button is back in its popup: the dialog has done its work.
    done(QDialog::Accepted);
}

void TfrmPopupAddButton::done(int result)
{
    // With the table pointer dropped, any later double click returns at once.
    m_rows = nullptr;
    QDialog::done(result);
}

} // namespace gui
