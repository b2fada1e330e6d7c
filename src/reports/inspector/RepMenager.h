// The property inspector: one docked window for the whole program that shows the properties of
// the controls selected in the active designer as a grid of Polish labels and values, lets the
// user change them (typing, word and object lists, "..." editors, the frame panel) in every
// selected control at once, and lists the report's controls in a combo box that selects them.
#pragma once
#include "reports/inspector/PropertyDescriptors.h"
#include <QDockWidget>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>

class QLabel;
class QLineEdit;
class QListWidget;
class QTableWidget;
class QToolButton;
class TfrmRaportDesigner;
class TQuickRepExt;

namespace shell {
class TfrmMain;
}

namespace inspector {
class TComponentBox;
class TFramePanel;
} // namespace inspector

class TfrmRepMenager : public QDockWidget {
    Q_OBJECT
public:
    explicit TfrmRepMenager(QWidget* parent = nullptr);
    ~TfrmRepMenager() override;

    // Selection. The object becomes the current one; the selected objects that the designer of
    // its report no longer holds are dropped and the last one kept becomes current; the grid,
    // its values and the component box are filled again.
    void SetSelectedObject(QObject* object);
    // The objects become the selection; the last one is current.
    void SetSelectedObjects(const QList<QObject*>& objects);
    QObject* SelectedObject() const { return FSelectedObject; }
    // The selected objects still alive, in selection order.
    QList<QObject*> SelectedObjects() const;
    // True when the object is among the selected ones; it is then shown in the component box.
    bool FindSelObject(QObject* object);
    // Refills the component box and selects the object's row; true when found.
    bool SetSelObject(QObject* object);
    // The current object when it is a report, else its owner when that is a report.
    TQuickRepExt* GetSelectedReport() const;
    // Refreshes the value of the "Strona" row.
    void CheckClassesPage();
    void FillBoxComponent(TQuickRepExt* report);
    // Reads the current object's values and the report's controls again (after an undo or a load).
    void Refresh();
    // Reads the values again when the object is the one shown (after the mouse resized it).
    void ValuesChanged(const QObject* object);

    void ShowInspector();
    void HideInspector();
    // Shows the inspector again on its first row (after a preview).
    void ShowAtFirstRow();

    // The grid as shown.
    int RowCount() const;
    QStringList Labels() const;
    QString RowText(int row) const;
    // The first row with that label (letter case ignored), -1 when none.
    int RowOf(const QString& label) const;
    QString StatusText() const;
    int CurrentRow() const;

    // Editing: the row becomes current and gets its editor (button, typing); the button's action;
    // typed text applied as Enter applies it; the highlighted list item applied.
    void SelectRow(int row);
    void ActionButtonClick();
    void ApplyTypedText(const QString& text);
    void ApplyEnumSelection();
    // Double click on the value cell: "Tak" and "Nie" swap, then the button's action runs.
    void ValueDoubleClick();

    QTableWidget* Grid() const { return sgProps; }
    QToolButton* ActionButton() const { return sbAction; }
    QListWidget* ValueList() const { return lbEnums; }
    QLineEdit* ValueEdit() const { return FEdit; }
    inspector::TFramePanel* FramePanel() const { return paFrame; }
    inspector::TComponentBox* ComponentBox() const { return cbComponentBox; }

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct TRow {
        QString label;
        inspector::TPropertyDescriptor property;
    };
    enum class TButton { None, Dialog, List };

    // Selection and grid contents.
    void ShowRows();
    void FillPropertyList();
    void RefreshPropertyValues();
    bool AllSelectedHaveProperty(const QString& name) const;
    QList<QObject*> TargetsOf(const QString& property) const;
    void ObjectDestroyed(QObject* object);
    // Watches the selected objects for moves and resizes, whoever makes them.
    void WatchSelection();
    void PostValuesRefresh();
    void RefillAfterLoss();
    void ComponentChosen(const QString& name);
    TfrmRaportDesigner* Designer() const;

    // Editing.
    const TRow* RowAt(int row) const;
    TButton ButtonOf(const inspector::TPropertyDescriptor& property, bool& editing) const;
    void ShowPropertyEditorButton(int row);
    void PlaceEditors();
    void CurrentCellChanged(int row, int column);
    bool CommitPendingEdit();
    bool ApplyTextToRow(int row, const QString& text);
    bool EditKey(QKeyEvent* key);
    void EditPropertyWithList(const TRow& row);
    void OpenValueList();
    void HidePopups();
    void FocusChanged(QWidget* old, QWidget* now);
    void RunEditor(const TRow& row);
    void ShowFrameEditor(const TRow& row);
    void ApplyFrameEditor();
    // Writes the value into the objects after an undo snapshot; false (the user told) on failure.
    bool ApplyPropertyValue(const QString& property, const QVariant& value, const QList<QObject*>& objects);
    bool Rename(const QString& name);
    void AfterChange();
    void ShowFailure(const QString& message);
    void SaveSnapshot();

    QWidget* paObjName = nullptr;
    inspector::TComponentBox* cbComponentBox = nullptr;
    QTableWidget* sgProps = nullptr;
    QLabel* sbMain = nullptr;
    QListWidget* lbEnums = nullptr;
    QToolButton* sbAction = nullptr;
    QLineEdit* FEdit = nullptr;
    inspector::TFramePanel* paFrame = nullptr;

    QPointer<QObject> FSelectedObject;
    QList<QPointer<QObject>> FSelectedObjectList;
    QPointer<TQuickRepExt> FBoxReport;
    unsigned FBoxGeneration = 0;
    QString FBoxReportName;
    QList<TRow> FRows;
    // The value cell's text as last shown, to tell a typed change.
    QString FEditOriginal;
    int FEditRow = -1;
    bool FEditing = false;
    bool FBusy = false;
    bool FListApplying = false;
    bool FRefillPosted = false;
    bool FValuesPosted = false;
    QList<QPointer<QObject>> FWatched;
    bool FWidthSet = false;
};

// The inspector of the program, created on first use.
TfrmRepMenager& frmRepMenager();
// Docks the inspector at the main window's right edge (hidden until asked for) and lets F12
// show it.
void InstallInspector(shell::TfrmMain* main);
