/*
 * Builds and runs the two program-wide popup windows: a main popup for a right-clicked control and
 * a child popup for an item that opens a submenu. Each is tracked by a static QPointer, so the
 * reference reads nullptr once the window is deleted. TPopupFrame supplies the borderless tool
 * window, the drag strip, the look row, closing on focus loss and a release that waits until no
 * Busy guard is alive. TPopupWindow copies the query's rows into its own table, fills and places
 * the list, and runs the selected item's action from the parent form. It also rebuilds the list
 * after an edit. OpenMainPopup and ShowExtendedPopup create the windows in that order.
 */
#include "GUI/PopupWindows.h"
#include "GUI/BoxLook.h"
#include "GUI/Commands.h"
#include "GUI/GUIHost.h"
#include "GUI/Log.h"
#include "GUI/PopupActions.h"
#include "GUI/PopupEditing.h"
#include "GUI/PopupLook.h"
#include "GUI/PopupPlacement.h"
#include "GUI/widgets/ImageListBox.h"
#include "platform/Log.h"
#include "shell/Globals.h"
#include "shell/Komunikaty.h"
#include "shell/QrSlave.h"
#include <QApplication>
#include <QCursor>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

using platform::MemTable;

namespace gui {

namespace {

// freeWindow clears this reference before the window's deletion is scheduled, so MainPopup() reads
// nullptr at once.
QPointer<TPopupWindow>& mainRef()
{
    static QPointer<TPopupWindow> window;
    return window;
}

QPointer<TPopupWindow>& childRef()
{
    static QPointer<TPopupWindow> window;
    return window;
}

// Runs a handler of a window; an error is shown, never let out of the event handler.
template <class Handler>
void guarded(Handler&& handler)
{
    // Handlers run from Qt signal and event dispatch. Any exception is reported here instead of
    // passing into the event loop.
    try {
        handler();
    } catch (...) {
        shell::ReportException();
    }
}

void giveFocus(QWidget* window, QWidget* focus)
{
    // While a modal dialog is open the popup is only shown. Taking the activation would pull focus
    // from the dialog.
    if (QApplication::activeModalWidget())
        return; // a modal window keeps the focus; the popup is only shown
    window->raise();
    window->activateWindow();
    focus->setFocus();
}

} // namespace

// ---- title strip ----

TPopupTitleStrip::TPopupTitleStrip(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("pnlMove"));
    setFixedHeight(20);
    setCursor(Qt::SizeAllCursor);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 2, 0);
    layout->addStretch();
    m_close = new QToolButton(this);
    m_close->setObjectName(QStringLiteral("sbClose"));
    m_close->setAutoRaise(true);
    m_close->setCursor(Qt::ArrowCursor);
    m_close->setIcon(style()->standardIcon(QStyle::SP_TitleBarCloseButton));
    m_close->setFixedSize(18, 18);
    m_close->setToolTip(QStringLiteral("Ukryj menu podręczne"));
    layout->addWidget(m_close);
}

void TPopupTitleStrip::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    // The offset from the window's corner to the cursor, kept while dragging. Example: a window at
    // (100,100) pressed at (130,105) gives a grab of (30,5). Moving the cursor to (200,300) then
    // moves the window to (170,295).
    m_grab = event->globalPosition().toPoint() - window()->pos();
    m_dragging = true;
}

void TPopupTitleStrip::mouseMoveEvent(QMouseEvent* event)
{
    if (m_dragging)
        window()->move(event->globalPosition().toPoint() - m_grab);
}

void TPopupTitleStrip::mouseReleaseEvent(QMouseEvent* event)
{
    // A release of another button, or one with no drag before it, goes to the base handler. Only a
    // finished left-button drag emits dragged.
    if (!m_dragging || event->button() != Qt::LeftButton)
        return QWidget::mouseReleaseEvent(event);
    m_dragging = false;
    emit dragged();
}

// ---- frame ----

TPopupFrame::TPopupFrame(const QString& name, const QString& listName, bool titleStrip, QWidget* owner)
    : QWidget(owner, Qt::Tool | Qt::FramelessWindowHint)
{
    setObjectName(name);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    if (titleStrip) {
        m_title = new TPopupTitleStrip(this);
        layout->addWidget(m_title);
        // The close button only hides the window. The window stays referenced and is not released.
        connect(m_title->closeButton(), &QToolButton::clicked, this, &QWidget::hide);
    }
    auto* panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("pnlPopuo"));
    auto* panelLayout = new QVBoxLayout(panel);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    m_list = new TImageListBox(panel);
    m_list->setObjectName(listName);
    panelLayout->addWidget(m_list);
    layout->addWidget(panel, 1);
    m_look.setObjectName(QStringLiteral("localVisualSettings"));
}

TPopupFrame::~TPopupFrame() = default;

int TPopupFrame::titleHeight() const
{
    return m_title ? m_title->height() : 0;
}

// While a Busy guard is alive, deletion waits for the last guard's destructor. An example is
// GetAndExecuteAction releasing its own window. Otherwise deleteLater defers it to the event loop.
void TPopupFrame::releaseLater()
{
    hide();
    if (m_busy > 0)
        m_releasePending = true;
    else
        deleteLater();
}

void TPopupFrame::loadLook()
{
    // The default style comes first, so the border taken from the look row overrides it.
    StyleDefaultPopupList(m_list);
    m_list->setHeaderVisible(false);
    m_list->setFooterVisible(false);
    LoadPopupSettings(shell::CurrentUserKey, m_look);
    // A user without a look row gets one, and columns missing from the row are filled, before the
    // border is applied.
    EnsurePopupSettingsRow(m_look);
    FillMissingPopupSettings(m_look);
    ApplyPopupBorder(this, m_title, m_look);
}

void TPopupFrame::styleList()
{
    StyleDefaultPopupList(m_list);
    m_list->setHeaderVisible(false);
    m_list->setFooterVisible(false);
    // Settings from the look row are applied over the freshly reset default style.
    ApplyPopupSettings(m_list, m_look);
}

TPopupFrame::Busy::Busy(TPopupFrame* frame) : m_frame(frame)
{
    // A counter, not a flag, so nested guards on the same window keep it alive until the outermost
    // one ends.
    if (frame)
        ++frame->m_busy;
}

TPopupFrame::Busy::~Busy()
{
    // m_frame is a QPointer, so a frame deleted meanwhile is skipped. The last guard to end
    // deletes a frame whose release was requested while it was busy.
    if (m_frame && --m_frame->m_busy == 0 && m_frame->m_releasePending)
        m_frame->deleteLater();
}

bool TPopupFrame::event(QEvent* event)
{
    if (event->type() == QEvent::WindowDeactivate && m_closeOnDeactivate) {
        // Errors are logged rather than thrown, because event() has no reporter above it. The
        // event still reaches the base class below.
        try {
            deactivated();
        } catch (...) {
            platform::LogDropped(lcGUI, "closing a popup on focus loss failed");
        }
    }
    return QWidget::event(event);
}

void TPopupFrame::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        // Escape is consumed here. The base frame only hides; a subclass may override
        // escapePressed.
        guarded([this] { escapePressed(); });
        return;
    }
    QWidget::keyPressEvent(event);
}

QString TPopupFrame::windowUnderCursor()
{
    const QWidget* w = QApplication::topLevelAt(QCursor::pos());
    // The result is compared with upper-cased object names such as "FRMPOPUPMAIN" in
    // deactivated().
    return w ? w->window()->objectName().toUpper() : QString();
}

// ---- main and child popup ----

TPopupWindow::TPopupWindow(TPopupType type, QWidget* owner)
    : TPopupFrame(type == ptMain ? QStringLiteral("frmPopupMain") : QStringLiteral("frmExtendedPopup"),
                  type == ptMain ? QStringLiteral("PopupMain") : QStringLiteral("ExtPopup"), true, owner),
      m_type(type)
{
    m_rows.setObjectName(QStringLiteral("localQueryData"));
    TImageListBox* box = list();
    box->setCursor(Qt::PointingHandCursor);
    // The filter catches right-button presses on the list before the list handles them; see
    // eventFilter.
    box->installEventFilter(this);
    connect(box, &TImageListBox::itemMouseEnter, box, [box](int index) { box->setSelectedIndex(index); });
    connect(box, &TImageListBox::itemMouseDown, this, [this](int, Qt::MouseButton button) {
        if (button == Qt::LeftButton)
            guarded([this] { GetAndExecuteAction(); });
    });
    // Enter and a left-button press both run the selected item. Hovering only selects.
    connect(box, &TImageListBox::enterPressed, this, [this] { guarded([this] { GetAndExecuteAction(); }); });
    connect(titleStrip(), &TPopupTitleStrip::dragged, this, [this] {
        guarded([this] {
            // Transparency is reapplied after each drag when the look row asks for it.
            if (localVisualSettings().isActive() && PopupShowTransparent(localVisualSettings()))
                SetPopupTransparent(list());
        });
    });
    loadLook();
    // In show-only-one mode the child takes the main popup's position and the main popup is
    // hidden. Otherwise the main popup is kept open when the focus moves to the child.
    if (type == ptExended) {
        m_showOnlyOne = PopupShowOnlyOne(localVisualSettings());
        if (TPopupWindow* main = MainPopup()) {
            if (m_showOnlyOne) {
                move(main->pos());
                main->hide();
            } else {
                main->setCloseOnDeactivate(false);
            }
        }
    }
}

void TPopupWindow::CreatePopupMenu(const PopupQuery& query, QObject* parentForm)
{
    m_parentForm = parentForm;
    // The control's name comes from the CONTROL column of the first row. It is empty when the
    // query has no rows.
    m_parentControlName =
        query.rows && !query.rows->isEmpty()
            ? query.rows->data().rows.front().value(query.rows->fieldIndex(QStringLiteral("CONTROL"))).toString()
            : QString();
    // An error is held so that placement, and for a child the showing, still happen. It is
    // rethrown at the end.
    std::exception_ptr error;
    try {
        styleList();
        if (query.rows)
            CopyPopupRows(*query.rows, m_rows);
        list()->beginUpdate();
        try {
            list()->clearItems();
            LoadPopupItems(list(), m_rows);
        } catch (...) {
            // The list must not be left inside an update when loading fails.
            list()->endUpdate();
            throw;
        }
        list()->endUpdate();
        // At least one column, even when the look row holds 0 or less.
        list()->setColumns(std::max(1, PopupColumns(localVisualSettings())));
        SetPopupFormSize(this, list(), titleHeight());
    } catch (...) {
        error = std::current_exception();
    }
    // Placement comes after SetPopupFormSize, because it reads size().
    place();
    if (!error) {
        try {
            if (m_type == ptMain)
                m_showOnlyOne = PopupShowOnlyOne(localVisualSettings());
            if (PopupShowTransparent(localVisualSettings()))
                SetPopupTransparent(list());
        } catch (...) {
            error = std::current_exception();
        }
    }
    // A child is shown also after an error; the main popup's caller reports it.
    if (!error || m_type == ptExended)
        ShowPopupList(parentForm, this, list());
    if (error)
        std::rethrow_exception(error);
}

void TPopupWindow::place()
{
    QRect screen;
    QRect available;
    const QPoint cursor = QCursor::pos();
    ScreenAt(cursor, screen, available);
    if (m_type == ptMain) {
        move(PlaceMainPopup(cursor, size(), screen, available));
        return;
    }
    TPopupWindow* main = MainPopup();
    if (m_showOnlyOne || !main) {
        // With a main popup, the child's own x is used; in show-only-one mode the constructor set
        // it to the main popup's position. Without a main popup, the cursor's x is used.
        move(PlaceChildInPlace(cursor, main ? pos().x() : cursor.x(), size(), screen, available));
        return;
    }
    const ItemAppearance& look = main->list()->appearance();
    // The child goes beside the main popup's selected item. One row there is VerticalSpacing +
    // ItemHeight high.
    move(PlaceChildBeside(main->frameGeometry(), main->list()->selectedIndex(), list()->columns(),
                          look.VerticalSpacing + look.ItemHeight, size(), screen, available));
}

void TPopupWindow::GetAndExecuteAction()
{
    // Keeps this window alive although FreeMainPopup or FreeExtendedPopup below may release it.
    const Busy busy(this);
    const int index = list()->selectedIndex();
    if (index < 0 || list()->item(index).Separator)
        return;
    const int tag = list()->item(index).Tag;
    // An item's Tag holds its row's ITEM_TAG. locate moves m_rows to that row, so the columns read
    // below belong to the item.
    if (!m_rows.isActive() || !m_rows.locate({QStringLiteral("ITEM_TAG")}, {tag}))
        return;
    const QString actionName = m_rows.asString(QStringLiteral("ACTION_NAME"));
    // An item with children keeps the main popup open, so its command can open the child popup
    // beside it.
    const bool hasChildren = m_rows.asInteger(QStringLiteral("HAS_CHILDREN")) == 1;
    const TActionList* actions = FormPopupActionList(m_parentForm);
    const TAction* action = actions ? actions->find(actionName, Qt::CaseInsensitive) : nullptr;
    if (!action) {
        shell::ShowMessageDialog(QString(),
                                 QStringLiteral("Nie odnaleziono \"akcji\" :") + actionName
                                     + QStringLiteral(" podanej jako parametr wejściowy !"),
                                 QStringLiteral("I"), 1);
        return;
    }
    // The handler is copied before the windows are released.
    const auto handler = action->OnExecute;
    // The popup goes off the screen first; it stays alive, as the command's sender, until the command returns.
    if (m_type == ptMain) {
        if (!hasChildren)
            FreeMainPopup();
    } else {
        // An item of the child popup closes both windows.
        FreeExtendedPopup();
        FreeMainPopup();
    }
    if (handler)
        handler(this); // an error is the command's own: the caller reports it
}

void TPopupWindow::ReloadPopupMenu(MemTable& rows, TUpdatePopup kind, int index)
{
    // The list is rebuilt while hidden. endUpdate, the selection and show below run even after an
    // error, which is rethrown last.
    hide();
    list()->beginUpdate();
    std::exception_ptr error;
    try {
        list()->clearItems();
        styleList();
        LoadPopupItems(list(), rows);
        list()->setColumns(std::max(1, PopupColumns(localVisualSettings())));
        SetPopupFormSize(this, list(), titleHeight());
        if (PopupShowTransparent(localVisualSettings()))
            SetPopupTransparent(list());
        // The rows are saved as the user's first, then copied into the parent form's PopupCDS.
        SavePopupUserData(rows);
        RefreshPopupData(m_parentForm, &rows);
    } catch (...) {
        error = std::current_exception();
    }
    list()->endUpdate();
    // Example: an insert at index 4 gives 5, and with 6 items the limit is 5, so 5 is selected.
    // With no items the result is -1.
    list()->setSelectedIndex(std::min(NextPopupItemIndex(kind, index), list()->count() - 1));
    show();
    giveFocus(this, list());
    if (error)
        std::rethrow_exception(error);
}

void TPopupWindow::FreeFormVariables()
{
    // The parent form is cleared before release, so a window awaiting deletion runs nothing on
    // that form.
    m_parentForm = nullptr;
}

void TPopupWindow::deactivated()
{
    if (m_type == ptMain) {
        // The main popup releases itself whenever it loses the focus while this handler is on.
        FreeMainPopup();
        return;
    }
    const QString under = windowUnderCursor();
    // With no window of the program under the cursor, both popups stay.
    if (under.isEmpty())
        return;
    FreeExtendedPopup();
    // Clicking into the main popup or the main form keeps the main popup. Any other window of the
    // program closes both popups.
    if (under != QLatin1String("FRMPOPUPMAIN") && under != QLatin1String("FRMMAIN"))
        FreeMainPopup();
}

void TPopupWindow::showEvent(QShowEvent* event)
{
    if (m_type == ptMain && localVisualSettings().isActive())
        guarded([this] { ApplyPopupBorder(this, titleStrip(), localVisualSettings()); });
    TPopupFrame::showEvent(event);
}

bool TPopupWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == list() && event->type() == QEvent::MouseButtonPress) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::RightButton) {
            // A right press selects the item under the cursor and opens the settings menu.
            // Returning true keeps the list from handling the press.
            const int index = list()->itemAt(mouse->position().toPoint());
            if (index >= 0)
                list()->setSelectedIndex(index);
            guarded([this] { openSettingsMenu(); });
            return true;
        }
    }
    return TPopupFrame::eventFilter(watched, event);
}

void TPopupWindow::openSettingsMenu()
{
    OpenSettingsPopup(m_type);
}

// ---- program-wide windows ----

QWidget* PopupOwner()
{
    return Host().form;
}

TPopupWindow* MainPopup()
{
    return mainRef();
}

TPopupWindow* ExtendedPopup()
{
    return childRef();
}

namespace {
void freeWindow(QPointer<TPopupWindow>& reference)
{
    try {
        // The reference is cleared before releaseLater, so it reads nullptr even while deletion
        // waits on a Busy guard. Errors are logged, never thrown.
        if (TPopupWindow* w = reference) {
            w->FreeFormVariables();
            reference = nullptr;
            w->releaseLater();
        }
    } catch (...) {
        platform::LogDropped(lcGUI, "releasing a popup failed");
    }
}
} // namespace

void FreeMainPopup()
{
    freeWindow(mainRef());
}

void FreeExtendedPopup()
{
    freeWindow(childRef());
}

TPopupWindow* OpenMainPopup(const PopupQuery& query, QObject* parentForm)
{
    FreeMainPopup();
    auto* window = new TPopupWindow(ptMain, PopupOwner());
    // The reference is set before filling, so the failure path's FreeMainPopup releases this new
    // window.
    mainRef() = window;
    try {
        window->CreatePopupMenu(query, parentForm);
    } catch (...) {
        FreeMainPopup();
        throw;
    }
    // The window is shown and focused here even when ShowPopupList did nothing because the list
    // was empty.
    window->show();
    giveFocus(window, window->list());
    return window;
}

void ShowExtendedPopup(QObject* parentForm, const QString& controlName)
{
    // Turned off before the child is built, so activating the child does not close the main popup.
    // In show-only-one mode the child's constructor hides the main popup instead.
    if (TPopupWindow* main = MainPopup(); main && !main->ShowOnlyOne())
        main->setCloseOnDeactivate(false);
    PopupQuery query;
    // With no items nothing opens, and any earlier child stays.
    if (!LoadPopupData(parentForm, controlName, query))
        return;
    FreeExtendedPopup();
    auto* child = new TPopupWindow(ptExended, PopupOwner());
    childRef() = child;
    // An error passes to the caller. A child has been shown by then.
    child->CreatePopupMenu(query, parentForm);
    child->show();
}

void ShowPopupList(QObject*, TPopupFrame* window, TImageListBox* list)
{
    // Nothing is shown for an empty list.
    if (!window || !list || list->count() == 0)
        return;
    try {
        list->show();
        window->show();
        if (list->selectedIndex() < 0)
            list->setSelectedIndex(0);
    } catch (...) {
        // The focus is still given when showing fails, then the error passes on.
        giveFocus(window, list);
        throw;
    }
    giveFocus(window, list);
}

int NextPopupItemIndex(TUpdatePopup kind, int index)
{
    switch (kind) {
    case upInsert:
    case upMovevDn: index += 1; break;
    case upDelete:
    case upMoveUp: index -= 1; break;
    default: break;
    }
    // upUpdate keeps the index. Example: a delete at index 0 gives -1, raised to 0.
    return std::max(0, index);
}

} // namespace gui
