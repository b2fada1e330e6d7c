// Editing a popup in place: the small editing menu that a right click on a popup window opens
// (add, remove, move left or up, move right or down) and the dialog that shows removed items again.
#pragma once
#include "GUI/PopupWindows.h"
#include <QDialog>

namespace gui {

// The editing menu (form "frmSettingsPopup"); its entries act on the item that was selected in the
// edited popup when the menu opened.
class TfrmSettingsPopup : public TPopupFrame {
    Q_OBJECT
public:
    // Takes the user's look and stops both popup windows from closing while the menu is in use.
    explicit TfrmSettingsPopup(QWidget* owner);

    // Binds the menu to the main or the child popup, fills it, places it at the cursor and shows it;
    // a failure while filling is reported and the menu is shown all the same.
    void CreateSettingsPopupMenu(TPopupType type);
    // Runs the entry at the position (0 add, 1 remove, 2 move left, 3 move right), then closes the
    // menu; errors reach the caller after that.
    void ChooseEntry(int position);
    // Hides the item with the tag (ITEM_USER 0) and rebuilds the popup.
    void DropButton(platform::MemTable* rows, int tag);
    // Swap the selected item's ITEM_ORDER with its neighbour's (nothing at the first or last item).
    void MoveButtonToLeft();
    void MoveButtonToRight();
    // Rebuilds the edited popup after an edit of that kind and saves its rows.
    void ReloadPopupMenu(platform::MemTable* rows, TUpdatePopup kind);
    void FreeFormVariables();

    TPopupType PopupType() const { return m_type; }
    int ClickedItemIndex() const { return m_clicked; }
    platform::MemTable* localData() const;
    TImageListBox* localListBox() const;

protected:
    void deactivated() override;
    void escapePressed() override;

private:
    int tagAt(int index) const;
    void swapWithNeighbour(int neighbour);

    TPopupType m_type = ptMain;
    QPointer<TPopupWindow> m_window;
    int m_clicked = -1;
    TUpdatePopup m_kind = upUpdate;
};

// The dialog that lists the removed items of a popup; a double click shows one again.
class TfrmPopupAddButton : public QDialog {
    Q_OBJECT
public:
    explicit TfrmPopupAddButton(QWidget* owner);
    // Binds the dialog to the popup's rows and fills it (the index is not used).
    void CreateAddButtonForm(platform::MemTable* data, int itemIndex);
    void LoadPopupButtons();
    // Shows the hidden item at the index again in the edited popup.
    void ItemDoubleClick(int index);
    TImageListBox* PopupButtons() const { return m_list; }

protected:
    void done(int result) override;

private:
    TImageListBox* m_list = nullptr;
    platform::MemTable* m_rows = nullptr;
};

TfrmSettingsPopup* SettingsPopup();
// Creates the editing menu for the popup window of that type (an open one is closed first).
void OpenSettingsPopup(TPopupType type);
// Closes the editing menu when it exists (errors ignored).
void FreeSettingsPopup();

} // namespace gui
