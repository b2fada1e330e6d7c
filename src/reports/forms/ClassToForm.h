// A report shown as a data-entry form: a panel per band stacked by the bands' tops, the detail band
// as a grid, database texts as edit boxes, labels, shapes and expressions copied, and the report's
// data-entry buttons running their SQL commands over empty in-memory copies of the report's data
// sets. Nothing is read from or written to a database; the data go with the form.
#pragma once
#include <QDialog>
#include <QHash>
#include <QPointer>
#include <functional>

class QScrollArea;
class QToolButton;
class TComponent;
class TDataSet;
class TFormDataSource;
class TQRCustomBand;
class TQRControl;
class TQuickRepExt;
namespace platform {
class MemTable;
}

enum TGetSQLCommandType {
    GetInsertSQLCommandType,
    GetEditSQLCommandType,
    GetDeleteSQLCommandType,
    GetPostSQLCommandType
};

class TqrClassToForm : public QDialog {
    Q_OBJECT
public:
    explicit TqrClassToForm(QWidget* parent = nullptr);
    ~TqrClassToForm() override;

    // Builds the form for the report (see ClassToFormBuild.cpp); errors of the form as a whole reach
    // the caller, errors of one control are reported and skip that control.
    void BuildFromReport(TQuickRepExt& report);

    // The click handlers of the form's own buttons and of the buttons made from the report's.
    void sbInsertClick(QObject* sender);
    void sbEditClick(QObject* sender);
    void sbDeleteClick(QObject* sender);
    void sbSaveClick(QObject* sender);
    // Runs the button's before and after commands of the action kind over the form's tables.
    void XQueryExecute(QObject* sender, TGetSQLCommandType kind);

    // A generated component by name (ignoring case), nullptr when there is none.
    QObject* FormComponent(const QString& name) const;
    // The form's copies of the report's data sets, in the report's order.
    const QVector<platform::MemTable*>& DataSets() const { return FDataSets; }
    QScrollArea* ScrollBox() const { return FScrollBox; }

    platform::MemTable* cdsEvents = nullptr;
    platform::MemTable* cdsCompOrder = nullptr;
    QToolButton* sbInsert = nullptr;
    QToolButton* sbEdit = nullptr;
    QToolButton* sbSave = nullptr;
    QToolButton* sbDelete = nullptr;
    int FSqlCursor = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    // Building blocks, ClassToFormBuild.cpp.
    void CreateFormScrollBox();
    bool CreateFormDataSets(TQuickRepExt& report);
    QWidget* CreateBandPanel(TQRCustomBand& band);
    void CreateBandControls(TQuickRepExt& report, TQRCustomBand& band, QWidget& panel);
    void CreateControl(TQuickRepExt& report, TQRControl& control, TQRCustomBand& band, QWidget& panel);
    void CreateDetailGrid(TQuickRepExt& report, TQRCustomBand& band, QWidget& panel);
    void ArrangeBandPanels();
    TFormDataSource* FindFormDataSource(const TDataSet* dataSet) const;
    // Gives the object its name; a name the form already holds is an error.
    void RegisterName(QObject* object, const QString& name);

    // Moves the event table to the button's row and returns the form's table that the row names;
    // nullptr without a row or such a table.
    platform::MemTable* LinkedDataSet(QObject* sender);
    // Writes what is typed into the controls and posts the records being edited; a new record
    // nothing was typed into is dropped.
    void CommitTables();
    // Runs the button's commands once prepare agreed; a failure is shown.
    void Press(QObject* sender, TGetSQLCommandType kind, const std::function<bool(platform::MemTable&)>& prepare);

    QScrollArea* FScrollBox = nullptr;
    QWidget* FPanels = nullptr;
    QVector<platform::MemTable*> FDataSets;
    QHash<const platform::MemTable*, int> FCommandTimeouts; // the report data set's, in seconds
    QVector<TFormDataSource*> FDataSources;
    QHash<QString, QPointer<QObject>> FNames; // upper-cased name -> component
    bool FFiltering = false;
};

// Band type names kept in cdsCompOrder ("rbTitle" ... "rbChild").
QString BandTypeName(int bandType);
// 150 plus the heights of the report's bands and groups.
int GetFormHeight(const TQuickRepExt& report);
// The report engine's band and group classes, whatever their type.
bool IsFormBand(const QObject* component);

// Builds the form for the report, shows it modally (a question of kind "dataEntryForm" on the dialog
// seam, with the form as the detail "form") and frees it; the second argument is not used. Errors
// while building free the form and reach the caller.
void ShowReportAsForm(TQuickRepExt* report, int unused);
