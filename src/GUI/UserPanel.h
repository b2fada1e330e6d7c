// The user panel: the user's own stay-on-top window holding section 10 with the buttons he put
// there, always ending with the end-program button; it can host the inspector at its left or right
// edge, fits its size to its buttons and keeps its place, size, state, whether it shows at start
// and whether the inspector was docked in it, per user, in the user's look row.
#pragma once
#include "GUI/Commands.h"
#include <QMainWindow>
#include <QPointer>
#include <QRect>
#include <utility>

class QDockWidget;
class QMenu;
class QTimer;

namespace gui {

class TImageListBox;
class TSmoothTabPager;

constexpr int kEndProgramTag = 900;

class TQrUserPrivGUIForm : public QMainWindow {
    Q_OBJECT
public:
    explicit TQrUserPrivGUIForm(QWidget* owner);
    ~TQrUserPrivGUIForm() override;

    TSmoothTabPager* TabPager() const { return FTabPager; }
    // The section's button box; nullptr when it is missing.
    TImageListBox* Box() const;
    QMenu* ButtonMenu() const { return pmButtonMenu; }
    // acMoveBottonToLeft, acMoveBottonToRight, acBottonDelete, acSaveUserPanelSettings, acButtonImageRefresh.
    TActionList& Actions() { return ActionList; }

    // Del, Ctrl+C/V/X/Z run the edit commands; every other key its hot key. Errors are dropped.
    void FormKeyDown(int key, Qt::KeyboardModifiers modifiers);
    // Refits the panel to its buttons when it is shown in the normal state.
    void FormResize();
    // The user closed the panel: it stays closed until a command shows it, and starts closed.
    bool ClosedByUser() const { return m_closedByUser; }
    void SetClosedByUser(bool closed) { m_closedByUser = closed; }
    // The layout rows of the panel were read: its buttons may be saved over them.
    bool LayoutLoaded() const { return m_layoutLoaded; }
    // The width the inspector asks for when it is shown in the panel, once; 0 when none.
    int TakeInspectorWidthOnShow() { return std::exchange(m_inspectorWidthOnShow, 0); }
    // Buttons, look and place from the current user's rows, and the inspector docked in it when the
    // user's row asks for it and takeInspector. Errors reach the caller.
    void LoadButtons(int code, bool takeInspector);

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void CreateMenu();
    void RunPanelCommand(const std::function<void()>& command);

    TSmoothTabPager* FTabPager = nullptr;
    QMenu* pmButtonMenu = nullptr;
    TActionList ActionList;
    bool m_closedByUser = false;
    bool m_layoutLoaded = false;
    bool m_fitting = false;
    int m_inspectorWidthOnShow = 0;
    // Refits once the inspector's moves and resizes are over (the mouse released).
    QTimer* m_refit = nullptr;
};

// The panel; nullptr while it does not exist.
TQrUserPrivGUIForm* QrUserPrivGUIForm();
// Creates the panel when it does not exist (its buttons, look, state and docked inspector from the
// user's rows), then shows it.
void ShowUserPrivPanel(int code);
// Creates the panel when it does not exist, left hidden; an existing one stays as it is.
TQrUserPrivGUIForm* EnsureUserPrivPanel();
// Frees the panel; a dock window in it goes back to the main window first.
void FreeUserPrivPanel();

struct UserPanelState {
    int top = 350;
    int left = 150;
    int height = 100;
    int width = 200;
    Qt::WindowStates state = Qt::WindowNoState;
};
// The user's stored panel state with the defaults; a place off every screen is moved onto one.
UserPanelState ReadUserPanelState(int userKey);
// Stores the panel's state in the user's look row; nothing without a panel or a row. Errors are
// rolled back silently.
void SaveUserPanelState(int userKey);
bool UserPanelVisibleOnStart(int userKey);
bool UserPanelDockOnStart(int userKey);

// The inspector, docked into the panel when the user's row asks for it.
void SetInspectorDock(QDockWidget* dock);
QDockWidget* InspectorDock();
// Whether the inspector is docked in the panel.
bool IsRepMenagerDocked();
// The inspector's width while it shows docked in the panel, else 0.
int InspectorDockedWidth();
int CountVisibleButtons(const TImageListBox* box);
void UpdateUserPanelSize(TImageListBox* box);
void FitUserPanelToBox(TImageListBox* box);

} // namespace gui
