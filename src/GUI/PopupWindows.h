// The popup windows: a borderless window of image buttons at the cursor for the control that was
// right-clicked (the main popup) and one for an item that opens a submenu (the child popup).
#pragma once
#include "GUI/PopupStore.h"
#include "platform/MemTable.h"
#include <QPointer>
#include <QWidget>

class QToolButton;

namespace gui {

class TImageListBox;

// Which of the two popup windows an editing menu works on.
enum TPopupType { ptMain, ptExended };

// The title strip of a popup window: pressing the mouse on it drags the window.
class TPopupTitleStrip : public QWidget {
    Q_OBJECT
public:
    explicit TPopupTitleStrip(QWidget* parent);
    QToolButton* closeButton() const { return m_close; }

signals:
    // The user let go of the window after dragging it.
    void dragged();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QToolButton* m_close = nullptr;
    QPoint m_grab;
    bool m_dragging = false;
};

// A borderless window of one image-button list with the user's popup look row, optionally under a
// title strip. It closes itself when it loses the focus unless told not to, and it is released only
// once none of its handlers is running any more.
class TPopupFrame : public QWidget {
    Q_OBJECT
public:
    TPopupFrame(const QString& name, const QString& listName, bool titleStrip, QWidget* owner);
    ~TPopupFrame() override;

    TImageListBox* list() const { return m_list; }
    TPopupTitleStrip* titleStrip() const { return m_title; }
    int titleHeight() const;
    platform::MemTable& localVisualSettings() { return m_look; }

    // Whether losing the focus closes the window (its deactivation handler).
    void setCloseOnDeactivate(bool on) { m_closeOnDeactivate = on; }
    bool closesOnDeactivate() const { return m_closeOnDeactivate; }
    // Hides the window and releases it as soon as none of its handlers runs any more.
    void releaseLater();
    // Reads the user's look row (a default row is written when there is none) and gives the list the
    // default popup style and the window its border.
    void loadLook();

    // Keeps a window alive while one of its handlers runs.
    class Busy {
    public:
        explicit Busy(TPopupFrame* frame);
        ~Busy();
        Busy(const Busy&) = delete;
        Busy& operator=(const Busy&) = delete;

    private:
        QPointer<TPopupFrame> m_frame;
    };

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    // The window lost the focus while its deactivation handler is on.
    virtual void deactivated() {}
    virtual void escapePressed() { hide(); }
    // The list's look from the look row, from the default popup style on.
    void styleList();
    // Upper-cased name of the program's window under the mouse cursor; empty when there is none.
    static QString windowUnderCursor();

private:
    TImageListBox* m_list = nullptr;
    TPopupTitleStrip* m_title = nullptr;
    platform::MemTable m_look;
    bool m_closeOnDeactivate = true;
    int m_busy = 0;
    bool m_releasePending = false;
};

// The main popup (form "frmPopupMain") and the child popup (form "frmExtendedPopup").
class TPopupWindow : public TPopupFrame {
    Q_OBJECT
public:
    // Creates the window: its look, and for a child its place beside or instead of the main popup.
    TPopupWindow(TPopupType type, QWidget* owner);

    TPopupType popupType() const { return m_type; }
    // Fills the window from the query's rows and shows it at the cursor (CreateMainPopupMenu,
    // CreateExtPopupMenu).
    void CreatePopupMenu(const PopupQuery& query, QObject* parentForm);
    // Runs the command of the selected item from the parent form's "PopupActionList".
    void GetAndExecuteAction();
    // Rebuilds the list from the rows after an edit, saves the rows as the user's and copies them
    // into the parent form's PopupCDS; then selects the item after the edit and shows the window.
    void ReloadPopupMenu(platform::MemTable& rows, TUpdatePopup kind, int index);
    void FreeFormVariables();

    QObject* ParentForm() const { return m_parentForm; }
    QString GetParentControlName() const { return m_parentControlName; }
    bool ShowOnlyOne() const { return m_showOnlyOne; }
    platform::MemTable& localQueryData() { return m_rows; }

protected:
    void deactivated() override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void place();
    void openSettingsMenu();

    TPopupType m_type;
    QPointer<QObject> m_parentForm;
    QString m_parentControlName;
    bool m_showOnlyOne = false;
    platform::MemTable m_rows;
};

// The current windows of each kind; nullptr when none is open.
TPopupWindow* MainPopup();
TPopupWindow* ExtendedPopup();
// Closes the window, clears its reference and releases it (errors ignored).
void FreeMainPopup();
void FreeExtendedPopup();
// Opens the main popup for the control's items (the right-click handler): the previous main popup
// is released first.
TPopupWindow* OpenMainPopup(const PopupQuery& query, QObject* parentForm);
// Opens the child popup of that name beside (or instead of) the open main popup.
void ShowExtendedPopup(QObject* parentForm, const QString& controlName);
// Shows a filled window with its first item selected and gives it the focus; nothing for an empty list.
void ShowPopupList(QObject* parentForm, TPopupFrame* window, TImageListBox* list);
// The item to select after an edit: one further after an insert or a move right, one back after a
// delete or a move left, never below 0.
int NextPopupItemIndex(TUpdatePopup kind, int index);
// The owner of the popup windows: the application's main form.
QWidget* PopupOwner();

} // namespace gui
