// The dialogs that extend the ribbon: "SEKCJE GUI" adds one of the nine sections as a new empty tab,
// the add-button dialog shows a section's standard buttons and copies the chosen one into the
// ribbon's active section or into the user panel.
#pragma once
#include "GUI/Commands.h"
#include <QDialog>

class QListWidget;
class QMenu;
class QPushButton;
class QToolButton;

namespace gui {

class TImageListBox;
class TSmoothTabPager;

enum TSectionFilter { sfEnableSection, sfAllSection };

// The captions of sections 1..9: all of them, or those the pager has no tab for.
void FillGUISectionList(const TSmoothTabPager* pager, TSectionFilter filter, QListWidget* list);

class TQrAddGUISectionForm : public QDialog {
    Q_OBJECT
public:
    explicit TQrAddGUISectionForm(TSmoothTabPager* pager, QWidget* parent = nullptr);

    QListWidget* lboxGUISection = nullptr;
    QPushButton* sbSave = nullptr;
    QPushButton* sbEsc = nullptr;
    QToolButton* sbFilter = nullptr;
    QMenu* pmSectionFilter = nullptr;
    TSectionFilter FSectionFilter = sfEnableSection;
    void SetFilter(TSectionFilter filter);
    QString SelectedCaption() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TSmoothTabPager* m_pager;
};

// The section dialog for the pager at left, top; the chosen section becomes an empty tab after the
// active one, unless the pager has it already.
void ShowAddGUISectionDialog(TSmoothTabPager* pager, int left, int top);

class TQrUserGUIAddButtonForm : public QDialog {
    Q_OBJECT
public:
    explicit TQrUserGUIAddButtonForm(QWidget* parent = nullptr);

    TSmoothTabPager* TabPager() const { return FTabPager; }
    TImageListBox* Box() const;
    QMenu* ButtonMenu() const { return pmButtonMenu; }
    // acAddButtonToSection, acAddButtonToUserPanel.
    TActionList& Actions() { return m_actions; }
    // Copies the selected button into the ribbon's active section (before its selected button, or
    // at the end) or into the user panel; a tag the target holds already is not copied.
    void acAddButtonToSectionExecute();
    void acAddButtonToUserPanelExecute();
    // Columns and size from the buttons.
    void FitAddButtonDialog();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    TSmoothTabPager* FTabPager = nullptr;
    QMenu* pmButtonMenu = nullptr;
    TActionList m_actions;
    bool m_fitting = false;
};

// The add-button dialog for the section of the code; nothing when the registry has no button of it.
void ShowUserGUIAddButtonDialog(int code);

} // namespace gui
