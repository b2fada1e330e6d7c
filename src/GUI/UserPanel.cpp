/*
 * Builds and runs the user panel, a stay-on-top window that shows one section's buttons from the
 * user's layout rows and can dock the inspector. Host() holds the state this file shares: the
 * panel, the inspector and the inspectorInPanel flag. The panel must be registered there before
 * LoadButtons runs, because the docking checks find it through Host(). Size changes, shown events
 * and inspector events all end in FormResize, which calls FitUserPanelToBox and then
 * UpdateUserPanelSize. Place, size, state and start flags are read from and written to the user's
 * QRP_GUI_UZYTKOWNIK row.
 */
#include "GUI/UserPanel.h"
#include "GUI/ButtonDispatch.h"
#include "GUI/DockSites.h"
#include "GUI/GUIActions.h"
#include "GUI/GUIHost.h"
#include "GUI/GUIItems.h"
#include "GUI/HotKeys.h"
#include "GUI/Log.h"
#include "GUI/LookRow.h"
#include "GUI/MainGUI.h"
#include "GUI/SectionButtons.h"
#include "GUI/SectionLayout.h"
#include "GUI/Sections.h"
#include "GUI/UsersQueries.h"
#include "GUI/Visibility.h"
#include "GUI/widgets/ImageListBox.h"
#include "GUI/widgets/SmoothTabPager.h"
#include "platform/Log.h"
#include "platform/MemTable.h"
#include "platform/OverrideCursor.h"
#include "shell/Globals.h"
#include "shell/MainHooks.h"
#include "shell/QrSlave.h"
#include <QCloseEvent>
#include <QDockWidget>
#include <QGuiApplication>
#include <QMenu>
#include <QScreen>
#include <QTabBar>
#include <QTimer>
#include <algorithm>
#include <utility>

using platform::MemTable;

namespace gui {

namespace {

// Reads one look-row column of the user; invalid without a row.
QVariant panelColumn(const char* column, int userKey)
{
    // A column cannot be bound as a parameter, so its name is put into the query text. In this
    // file it is given only the two literal start-flag columns.
    QSqlQuery q = PrepareUsersQuery(QStringLiteral("select %1\nfrom QRP_GUI_UZYTKOWNIK\nwhere UZYTKOWNIK = :UZYTKOWNIK")
                                        .arg(QString::fromLatin1(column)));
    q.bindValue(QStringLiteral(":UZYTKOWNIK"), userKey);
    ExecUsersQuery(q);
    // Without a row the invalid QVariant turns into 0 under toInt, so both start flags read as
    // false.
    return q.next() ? q.value(0) : QVariant();
}

// A window whose title strip lies on no screen could not be reached: it goes to the default place
// on the primary screen, and it is kept within that screen.
void keepOnScreen(UserPanelState& s)
{
    // The title strip is the stored left and top, the stored width, and 30 pixels high. It counts
    // as reachable when at least 40 by 20 pixels of it lie in some screen's available area. For
    // example, left 1900 and width 200 on one screen 1920 wide leaves a 20-pixel overlap, which is
    // not enough.
    const auto reachable = [&s] {
        const QRect grip(s.left, s.top, s.width, 30);
        for (const QScreen* screen : QGuiApplication::screens()) {
            const QRect on = screen->availableGeometry().intersected(grip);
            if (on.width() >= 40 && on.height() >= 20)
                return true;
        }
        return false;
    };
    if (reachable())
        return;
    s.left = 150;
    s.top = 350;
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect room = screen->availableGeometry();
        // The size shrinks to the room first, so each clamp's upper bound stays at or above its
        // lower bound, as std::clamp requires. For a room from 0 to 1919 and width 200, left is
        // kept within 0..1720.
        s.width = std::min(s.width, room.width());
        s.height = std::min(s.height, room.height());
        s.left = std::clamp(s.left, room.left(), room.right() + 1 - s.width);
        s.top = std::clamp(s.top, room.top(), room.bottom() + 1 - s.height);
    }
}

// The tags of the section's layout rows after the end-program button, each once, in place order.
void loadButtonTable(int code, MemTable& buttons)
{
    // The end-program row is added before any stored row. A stored row with the same tag is then
    // skipped by the locate below.
    CreateSectionButtonTable(buttons);
    buttons.appendRecord({kEndProgramTag, kEndProgramTag});
    QSqlQuery q = PrepareUsersQuery(
        QStringLiteral("select ITEM_SECTION_CAPTION, ITEM_TAG, ITEM_SECTION_ID\nfrom QRP_GUI_MENU\n"
                       "where ITEM_SECTION_CAPTION = :SECTION\nand UZYTKOWNIK = :UZYTKOWNIK\n"
                       "group by ITEM_SECTION_CAPTION, ITEM_TAG, ITEM_SECTION_ID\norder by ITEM_SECTION_ID"));
    q.bindValue(QStringLiteral(":SECTION"), SectionNameOfCode(code));
    q.bindValue(QStringLiteral(":UZYTKOWNIK"), shell::CurrentUserKey);
    ExecUsersQuery(q);
    // The group by only merges identical rows, so a tag can still come back with several
    // ITEM_SECTION_ID values. Since rows arrive in ITEM_SECTION_ID order, the lowest one is kept.
    while (q.next()) {
        const int tag = q.value(1).toInt();
        if (!buttons.locate({QStringLiteral("ITEM_TAG")}, {tag}))
            buttons.appendRecord({tag, q.value(2).toInt()});
    }
}

// A panel created hidden (only to be saved) leaves the inspector where it is.
TQrUserPrivGUIForm* createPanel(int code, bool takeInspector)
{
    QWidget* owner = Host().form;
    auto* panel = new TQrUserPrivGUIForm(owner);
    // The panel is registered before LoadButtons, because the docking checks it makes find the
    // panel through Host().
    Host().userPanel = panel;
    // A panel created only to be saved is stored as not visible on start. ShowUserPrivPanel clears
    // this flag.
    panel->SetClosedByUser(true); // until it is shown
    try {
        // A failure while loading is logged, and the partly filled panel is still kept and
        // returned.
        panel->LoadButtons(code, takeInspector);
    } catch (...) {
        platform::LogDropped(lcGUI, "user panel created incomplete");
    }
    return panel;
}

} // namespace

TQrUserPrivGUIForm::TQrUserPrivGUIForm(QWidget* owner) : QMainWindow(owner)
{
    setObjectName(QStringLiteral("QrUserPrivGUIForm"));
    setWindowFlags(Qt::Window | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    // The title is a single blank, not an empty string.
    setWindowTitle(QStringLiteral(" ")); // no caption: an empty one would show the program's name
    resize(264, 260);
    // Dock windows stand at the left and right edges only, behind grey 5-pixel splitters.
    setDockOptions(QMainWindow::AnimatedDocks);
    setStyleSheet(QStringLiteral("QMainWindow::separator { background: grey; width: 5px; }"));
    FTabPager = new TSmoothTabPager(this);
    FTabPager->setObjectName(QStringLiteral("FTabPager"));
    FTabPager->tabBar()->hide(); // one section: no tabs
    FTabPager->setCursor(Qt::PointingHandCursor);
    setCentralWidget(FTabPager);
    AddDockSite(this);
    // This single-shot 50 ms timer merges bursts of inspector events into one refit. It keeps
    // restarting while the left mouse button is held.
    m_refit = new QTimer(this);
    m_refit->setSingleShot(true);
    m_refit->setInterval(50);
    connect(m_refit, &QTimer::timeout, this, [this] {
        if (QGuiApplication::mouseButtons() & Qt::LeftButton)
            m_refit->start(); // a splitter or the inspector is still being dragged
        else
            FormResize();
    });
    // This covers an inspector that already exists. SetInspectorDock installs the same filter for
    // one set later.
    if (QDockWidget* inspector = InspectorDock())
        inspector->installEventFilter(this);
    CreateMenu();
}

// The pointer is cleared only while it still names this panel, so a newer panel is not dropped.
TQrUserPrivGUIForm::~TQrUserPrivGUIForm()
{
    if (Host().userPanel == this)
        Host().userPanel = nullptr;
}

TImageListBox* TQrUserPrivGUIForm::Box() const
{
    return ActiveSectionListBox(FTabPager);
}

void TQrUserPrivGUIForm::CreateMenu()
{
    pmButtonMenu = new QMenu(this);
    pmButtonMenu->setObjectName(QStringLiteral("pmButtonMenu"));
    auto add = [this](const char* name, const char* caption, std::function<void()> command) {
        const QString actionName = QString::fromLatin1(name);
        // Each command is stored under its name and the menu entry runs it by that name. Whether
        // it comes from the menu or the list, it goes through RunPanelCommand.
        ActionList.add(actionName, [this, command](QObject*) { RunPanelCommand(command); });
        QAction* entry = pmButtonMenu->addAction(QString::fromUtf8(caption));
        entry->setObjectName(actionName);
        connect(entry, &QAction::triggered, this, [this, actionName] { ActionList.run(actionName, this); });
    };
    add("acMoveBottonToLeft", "Przesuń przycisk w lewo", [this] { MoveSectionButtonLeft(FTabPager); });
    add("acMoveBottonToRight", "Przesuń przycisk w prawo", [this] { MoveSectionButtonRight(FTabPager); });
    pmButtonMenu->addSeparator();
    add("acButtonImageRefresh", "Odśwież widok przycisku", [this] {
        TImageListBox* box = Box();
        // A selectedIndex of -1 means no button is selected, and then nothing is reloaded.
        if (box && box->selectedIndex() >= 0) {
            LoadButtonImage(box->item(box->selectedIndex()));
            box->update();
        }
    });
    pmButtonMenu->addSeparator();
    add("acBottonDelete", "Usuń przycisk z panela", [this] {
        // The panel is refitted only when a button was actually deleted.
        if (DeleteSelectedSectionButton(FTabPager))
            FormResize();
    });
    pmButtonMenu->addSeparator();
    add("acSaveUserPanelSettings", "Zapisz bieżącą konfigurację GUI", [] {
        // Showing first creates the panel when needed and clears its closed flag before the layout
        // is saved.
        ShowUserPrivPanel(kPrivateSection);
        SaveMainGUILayout();
    });
}

void TQrUserPrivGUIForm::RunPanelCommand(const std::function<void()>& command)
{
    try {
        command();
    } catch (...) {
        platform::LogDropped(lcGUI, "user panel command failed");
    }
    // The repaint runs after both success and failure.
    repaint();
}

void TQrUserPrivGUIForm::LoadButtons(int code, bool takeInspector)
{
    MemTable look;
    MemTable buttons;
    LoadLookRow(shell::CurrentUserKey, look);
    loadButtonTable(code, buttons);
    // This is set once both tables are read, so a later failure in geometry or tab setup still
    // leaves it true. A failure while reading leaves it false.
    m_layoutLoaded = true;

    // Place and size are those of the client area, as stored: the frame is the window manager's.
    const UserPanelState state = ReadUserPanelState(shell::CurrentUserKey);
    setGeometry(state.left, state.top, state.width, state.height);
    setWindowState(state.state);

    CreateSectionTab(FTabPager, SectionCaptionOfCode(code), &buttons);
    ApplyGUISettingsToPager(FTabPager, localActionTable(), look);
    FTabPager->setActivePageIndex(0);
    FTabPager->update();

    TImageListBox* box = Box();
    // Without a box the panel gets no handlers, no minimum size and no docked inspector.
    if (!box)
        return;
    // The panel's buttons run their commands as the ribbon's do; a right click opens the panel's menu.
    DetachBoxEvents(box);
    AttachBoxCommandHandlers(box);
    box->setContextMenuPolicy(Qt::CustomContextMenu);
    // A right click selects the button under the cursor only when it is enabled. The menu opens
    // either way, so its commands then act on the earlier selection.
    connect(box, &QWidget::customContextMenuRequested, this, [this, box](const QPoint& at) {
        const int index = box->itemAt(at);
        if (index >= 0 && box->item(index).Enabled)
            box->setSelectedIndex(index);
        pmButtonMenu->popup(box->mapToGlobal(at));
    });
    connect(box, &TImageListBox::keyDown, this, &TQrUserPrivGUIForm::FormKeyDown);
    // Height limits are lifted so the box follows the panel's size.
    box->setMinimumHeight(0);
    box->setMaximumHeight(QWIDGETSIZE_MAX);
    const ItemAppearance& a = box->appearance();
    // The minimum holds one button with spacing on both sides. For example, a 64×64 item with
    // spacings of 4 gives a width of 72 and a height of 112 plus the footer.
    setMinimumSize(2 * a.HorizontalSpacing + a.ItemWidth,
                   2 * a.VerticalSpacing + a.ItemHeight + box->footerHeight() + 40);

    QDockWidget* inspector = InspectorDock();
    if (!takeInspector)
        return;
    // The flag is read and cleared in one step, so a redock left by FreeUserPrivPanel is used only
    // once. A hidden creation returns earlier and leaves the flag set.
    const bool dockAgain = std::exchange(Host().inspectorInPanel, false);
    if (inspector && !IsRepMenagerDocked() && (dockAgain || UserPanelDockOnStart(shell::CurrentUserKey)))
        DockInto(this, inspector, Qt::LeftDockWidgetArea);
}

void TQrUserPrivGUIForm::FormKeyDown(int key, Qt::KeyboardModifiers modifiers)
{
    // Only Shift, Ctrl, Alt and Meta are kept, so other flags such as keypad do not change the
    // comparisons below.
    const Qt::KeyboardModifiers held = modifiers
                                       & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    try {
        switch (key) {
        // Delete runs acDelete with any modifiers and never reaches the hot keys.
        case Qt::Key_Delete: AppActionList().run(QStringLiteral("acDelete"), this); return;
        case Qt::Key_C:
        case Qt::Key_V:
        case Qt::Key_X:
        case Qt::Key_Z:
            // Alt with these letters is a hot key the user may choose.
            if (held == Qt::AltModifier)
                break;
            // Only Ctrl alone runs the edit command. No modifier, Shift or Ctrl with Shift still
            // return, so those keys reach no hot key.
            if (held == Qt::ControlModifier)
                AppActionList().run(QLatin1String(key == Qt::Key_C   ? "acCopy"
                                                  : key == Qt::Key_V ? "acPaste"
                                                  : key == Qt::Key_X ? "acCut"
                                                                     : "acUndo"),
                                    this);
            return;
        default: break;
        }
        // The hot key text is built from the unfiltered modifiers together with the mouse buttons
        // held.
        ExecuteHotKey(HotKeyText(key, modifiers, QGuiApplication::mouseButtons()), localActionTable());
    } catch (...) {
        platform::LogDropped(lcGUI, "user panel key dropped");
    }
}

void TQrUserPrivGUIForm::FormResize()
{
    // m_fitting stops the loop caused by the panel's own resize, which calls resizeEvent and then
    // this method again. Maximized and minimized sizes are never changed.
    if (m_fitting || !isVisible() || windowState() != Qt::WindowNoState)
        return;
    m_fitting = true;
    try {
        FitUserPanelToBox(Box());
    } catch (...) {
        platform::LogDropped(lcGUI, "user panel not fitted");
    }
    // The flag is reset after the catch, so one failed fit does not block later ones.
    m_fitting = false;
}

void TQrUserPrivGUIForm::closeEvent(QCloseEvent* event)
{
    // The program hides the panel, it never closes it: a close is the user's.
    m_closedByUser = true;
    QMainWindow::closeEvent(event);
}

void TQrUserPrivGUIForm::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    FormResize();
}

void TQrUserPrivGUIForm::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    // Fitted once shown, when the box knows its place.
    QTimer::singleShot(0, this, [this] { FormResize(); });
    update();
    RepaintMainForm();
}

bool TQrUserPrivGUIForm::eventFilter(QObject* watched, QEvent* event)
{
    // The inspector docked in or taken out of the panel, shown, hidden or resized there changes the
    // room left to the buttons.
    const QEvent::Type type = event->type();
    QDockWidget* inspector = InspectorDock();
    // Events of any other object pass through untouched. The filter never consumes an event.
    if (watched != inspector || !inspector)
        return QMainWindow::eventFilter(watched, event);
    // Shown in the panel, it gets at least the width it asks for (docked while hidden, it has none yet).
    if (type == QEvent::Show && IsRepMenagerDocked())
        m_inspectorWidthOnShow = std::max(inspector->width(), inspector->sizeHint().width());
    if (type == QEvent::Show || type == QEvent::Hide || type == QEvent::Resize || type == QEvent::ParentChange)
        m_refit->start();
    return QMainWindow::eventFilter(watched, event);
}

TQrUserPrivGUIForm* QrUserPrivGUIForm()
{
    // qobject_cast gives nullptr when the host's panel is some other window.
    return qobject_cast<TQrUserPrivGUIForm*>(Host().userPanel.data());
}

TQrUserPrivGUIForm* EnsureUserPrivPanel()
{
    if (TQrUserPrivGUIForm* panel = QrUserPrivGUIForm())
        return panel;
    if (Host().userPanel) // a window standing in for the panel: not ours to replace
        return nullptr;
    // The panel is created hidden, with takeInspector false, so the inspector stays where it is.
    return createPanel(kPrivateSection, false);
}

void ShowUserPrivPanel(int code)
{
    const OverrideCursor wait;
    QWidget* panel = Host().userPanel;
    // Only a newly created panel takes the inspector. An existing window is just shown again.
    if (!panel)
        panel = createPanel(code, true);
    if (auto* own = qobject_cast<TQrUserPrivGUIForm*>(panel))
        own->SetClosedByUser(false);
    panel->show();
    RepaintMainForm();
}

void FreeUserPrivPanel()
{
    TQrUserPrivGUIForm* panel = QrUserPrivGUIForm();
    if (!panel)
        return;
    // Deleting the panel would also delete a dock widget it parents, so the inspector is moved out
    // first. The flag asks the next shown panel to dock it again.
    if (QDockWidget* inspector = InspectorDock(); inspector && IsRepMenagerDocked()) {
        Host().inspectorInPanel = true;
        if (auto* main = qobject_cast<QMainWindow*>(Host().form.data()))
            DockInto(main, inspector, Qt::RightDockWidgetArea);
        else
            inspector->setParent(nullptr);
    }
    delete panel;
    Host().userPanel = nullptr;
}

UserPanelState ReadUserPanelState(int userKey)
{
    UserPanelState s;
    QSqlQuery q = PrepareUsersQuery(QStringLiteral(
        "select PRIV_MENU_LEFT, PRIV_MENU_TOP,\nPRIV_MENU_HEIGTH, PRIV_MENU_WIDTH,\nPRIV_MENU_WINDOWS_STATE\n"
        "from QRP_GUI_UZYTKOWNIK\nwhere UZYTKOWNIK = :UZYTKOWNIK"));
    q.bindValue(QStringLiteral(":UZYTKOWNIK"), userKey);
    ExecUsersQuery(q);
    if (q.next()) {
        const int left = q.value(0).toInt();
        const int top = q.value(1).toInt();
        // A left below 20 or a top below 10, including a null column read as 0, falls back to the
        // defaults.
        s.left = left >= 20 ? left : 150;
        s.top = top >= 10 ? top : 350;
        // An empty size keeps the default; the panel fits itself to its buttons anyway.
        if (q.value(2).toInt() > 0)
            s.height = q.value(2).toInt();
        if (q.value(3).toInt() > 0)
            s.width = q.value(3).toInt();
        s.state = WindowStateFromCode(q.value(4).toInt(), Qt::WindowNoState);
    }
    // This runs even without a row, so the defaults are checked against the screens too.
    keepOnScreen(s);
    return s;
}

void SaveUserPanelState(int userKey)
{
    const TQrUserPrivGUIForm* panel = QrUserPrivGUIForm();
    if (!panel)
        return;
    const bool normal = panel->windowState() == Qt::WindowNoState;
    // When the panel is maximized or minimized, its normal geometry is stored so the next start
    // restores the normal place. When that geometry is invalid, the current geometry is used.
    const QRect place = normal || !panel->normalGeometry().isValid() ? panel->geometry() : panel->normalGeometry();
    SilentUsersTransaction("saving the user panel's state failed, rolled back", [&] {
        // A user without a look row gets nothing stored.
        QSqlQuery q = PrepareUsersQuery(QStringLiteral(
            "update QRP_GUI_UZYTKOWNIK\nset PRIV_MENU_LEFT =:PRIV_MENU_LEFT,\nPRIV_MENU_TOP =:PRIV_MENU_TOP,\n"
            "PRIV_MENU_HEIGTH =:PRIV_MENU_HEIGTH,\nPRIV_MENU_WIDTH =:PRIV_MENU_WIDTH,\n"
            "PRIV_MENU_WINDOWS_STATE =:PRIV_MENU_WINDOWS_STATE,\n"
            "PRIV_MENU_VISIBLE_ON_START =:PRIV_MENU_VISIBLE_ON_START,\n"
            "PRIV_MENU_DOCK_ON_START =:PRIV_MENU_DOCK_ON_START\nwhere UZYTKOWNIK = :UZYTKOWNIK"));
        q.bindValue(QStringLiteral(":UZYTKOWNIK"), userKey);
        q.bindValue(QStringLiteral(":PRIV_MENU_LEFT"), place.x());
        q.bindValue(QStringLiteral(":PRIV_MENU_TOP"), place.y());
        q.bindValue(QStringLiteral(":PRIV_MENU_HEIGTH"), place.height());
        q.bindValue(QStringLiteral(":PRIV_MENU_WIDTH"), place.width());
        q.bindValue(QStringLiteral(":PRIV_MENU_WINDOWS_STATE"), WindowStateCode(panel->windowState()));
        // The closed flag is stored inverted as the visible-on-start flag, 1 or 0.
        q.bindValue(QStringLiteral(":PRIV_MENU_VISIBLE_ON_START"), panel->ClosedByUser() ? 0 : 1);
        q.bindValue(QStringLiteral(":PRIV_MENU_DOCK_ON_START"), IsRepMenagerDocked() ? 1 : 0);
        ExecUsersQuery(q);
    });
}

bool UserPanelVisibleOnStart(int userKey)
{
    // Only the value 1 counts. Null, 0 or any other value gives false.
    return panelColumn("PRIV_MENU_VISIBLE_ON_START", userKey).toInt() == 1;
}

bool UserPanelDockOnStart(int userKey)
{
    return panelColumn("PRIV_MENU_DOCK_ON_START", userKey).toInt() == 1;
}

void SetInspectorDock(QDockWidget* dock)
{
    Host().inspector = dock;
    AddDockClient(dock);
    // The filter is installed only when a panel exists. A panel created later installs it in its
    // constructor.
    if (TQrUserPrivGUIForm* panel = QrUserPrivGUIForm(); panel && dock)
        dock->installEventFilter(panel);
}

QDockWidget* InspectorDock()
{
    return qobject_cast<QDockWidget*>(Host().inspector.data());
}

bool IsRepMenagerDocked()
{
    QDockWidget* dock = InspectorDock();
    TQrUserPrivGUIForm* panel = QrUserPrivGUIForm();
    return dock && panel && DockSiteOf(dock) == panel;
}

int InspectorDockedWidth()
{
    QDockWidget* dock = InspectorDock();
    TQrUserPrivGUIForm* panel = QrUserPrivGUIForm();
    // IsRepMenagerDocked being true guarantees that dock and panel are both non-null below.
    if (!IsRepMenagerDocked() || dock->isHidden())
        return 0;
    const int width = std::max(dock->width(), panel->TakeInspectorWidthOnShow());
    // The width wanted on show is applied to the dock itself, not only returned.
    panel->resizeDocks({dock}, {width}, Qt::Horizontal);
    return width;
}

int CountVisibleButtons(const TImageListBox* box)
{
    return box ? box->visibleCount() : 0;
}

void UpdateUserPanelSize(TImageListBox* box)
{
    TQrUserPrivGUIForm* panel = QrUserPrivGUIForm();
    if (!panel || !box)
        return;
    const int d = InspectorDockedWidth();
    const ItemAppearance& a = box->appearance();
    const int w = a.ItemWidth;
    const int h = a.ItemHeight;
    const int hs = a.HorizontalSpacing;
    const int vs = a.VerticalSpacing;
    // The minimum size leaves room for the docked inspector plus one button.
    panel->setMinimumSize(d + w + hs + 30, h + vs + 20);
    const int c = CountVisibleButtons(box);
    // The current width decides the column count, so widening the panel by hand adds columns. For
    // example, with no inspector, a width of 300, a 64-pixel item and spacing of 4, 300 / 68 gives
    // 4 columns.
    const int columns = c == 1 ? 1 : std::max(1, (panel->width() - d) / std::max(1, w + hs));
    // Fewer buttons than columns shrink to one row of exactly those buttons. Zero buttons still
    // give one column.
    const int n = std::max(1, c < columns ? c : columns);
    const int width = d + n * (w + hs) + 2 * hs + 13;
    const int rows = std::max(1, (c + n - 1) / n);
    // For example, 5 buttons in 4 columns give 2 rows. With an item height of 64, spacing of 4 and
    // a footer of 20, that is 2×64 + 16 + 20 + 40 = 204, with a width of 4×68 + 8 + 13 = 293.
    int height = rows * h + 4 * vs + box->footerHeight() + 40;
    if (const QScreen* screen = panel->screen()) {
        const int screenHeight = screen->geometry().height();
        const int taskbar = shell::TaskbarHeight();
        // A height reaching within taskbar+10 of the screen height is cut to the screen height
        // minus taskbar+20.
        if (height >= screenHeight - (taskbar + 10))
            height = screenHeight - (taskbar + 20);
    }
    box->setColumns(n);
    // Called from FormResize, the resize event this raises is stopped by m_fitting.
    panel->resize(width, height);
    box->update();
}

void FitUserPanelToBox(TImageListBox* box)
{
    TQrUserPrivGUIForm* panel = QrUserPrivGUIForm();
    if (!panel || !box)
        return;
    UpdateUserPanelSize(box);
    panel->repaint();
}

} // namespace gui
