// The data-source wizard: makes one report data source, or rebuilds one, page by page: the kind
// (table or SQL query), the alias and table, the index (tables) or the SQL text with the visual
// query builder (queries), the link to a master data source or the parameter values, and the name.
// The result is an open ADO table or query with the alias's connection string, which the caller
// takes into the report; a wizard closed without a result frees what it made.
#pragma once
#include "GUI/FormBars.h"
#include "platform/MemTable.h"
#include <QDialog>
#include <QPointer>
#include <QVariant>
#include <functional>
#include <memory>
#include <tuple>

class QCalendarWidget;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTableWidget;
class QTimer;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;
class TComponent;
class TCustomADODataSet;
class TDataSet;
class TDataSource;
class TQuickRepExt;
class TWizardLogos;
namespace query {
class TatVisualQuery;
}
namespace shell {
class TOpenSQL_form;
}

class TfrmDataSet : public QDialog {
    Q_OBJECT
public:
    // A wizard for a new data source (or one EditDataSet gives it).
    explicit TfrmDataSet(QWidget* owner = nullptr);
    // The wizard for a detail of masterDataSet: the master is listed and ticked, the priority Detail.
    TfrmDataSet(QWidget* owner, TDataSet* masterDataSet);
    ~TfrmDataSet() override;

    // Kind of source: 0 table, 1 SQL query, 255 none chosen yet.
    quint8 iClickedFlag = 255;
    QString TableName;
    // The data source being built or edited; after OK the result.
    TDataSet* fdataset = nullptr;
    // The master link made for a detail.
    TDataSource* FDataSource = nullptr;
    bool DataSetEdited = false;
    bool DataSetCreate = false;
    bool SetParams = false;
    bool EditSQL = false;
    bool EditParams = false;
    int RowHeight = 0;
    // Names the data source may not take besides those of the report it goes to (the other data
    // source of the new-report wizard).
    QStringList ReservedNames;

    // Priority Master (true) or Detail (false); the choice is no longer offered.
    void SetDataSetType(bool boMaster);
    // Loads an existing data source for rebuilding (it is closed meanwhile).
    void EditDataSet(TDataSet* dataSet);
    void ReadAliasesToNodes();
    // The report the data source goes to (its names are taken); the active report unless set.
    void SetTargetReport(TQuickRepExt* report);

    // After OK: a new data source and its master link pass to the caller, who owns them from then on
    // (nullptr for an edited one, which stays where it was).
    std::unique_ptr<TDataSet> TakeDataSet();
    std::unique_ptr<TDataSource> TakeDataSource();

    // Commands of the bars and the window's own buttons.
    void ChooseKind(quint8 kind);
    void NewConnection();
    void ButtonNext();
    void ButtonBack();
    void ButtonCancel();
    // SQL page.
    void OpenSQL();
    void SaveSQL();
    void RunSQLEditor();
    // Runs the test query of the SQL text now; false after the shown failure.
    bool TestQuery();

    // Alias tree.
    void AliasClicked(QTreeWidgetItem* item);
    void AliasDoubleClicked(QTreeWidgetItem* item);
    void EditAlias();
    void DeleteAlias();
    // Selects the node of the alias (and table); false when there is none. Tables are listed as a
    // double-click lists them.
    bool SelectAliasNode(const QString& alias, const QString& table = {});
    // Master/detail page.
    void IndexChanged();
    void JoinFields();
    void RemoveJoin();
    void MasterTicked(int row);
    // Parameter page: a value typed into row (0-based) and a type chosen from the list.
    void SetParamValue(int row, const QString& value);
    void SetParamType(int row, const QString& typeName);
    // Whether a key typed into the value cell of the row is taken.
    bool ParamKeyAccepted(int row, QChar key) const;
    void ShowCalendar();
    void CalendarChosen();

    // Pages and components.
    gui::FormBarHost host;
    QWidget* tsStart = nullptr;
    QWidget* tsAliasDir = nullptr;
    QWidget* tsTable = nullptr;
    QWidget* tsSQL = nullptr;
    QWidget* tsParams = nullptr;
    QWidget* tsMasterDetail = nullptr;
    QWidget* tsDataSourceName = nullptr;
    // The logo pictures of the start page; they follow the page changes of the commands.
    TWizardLogos* Logos = nullptr;
    QGroupBox* rgMasterDetail = nullptr;
    QRadioButton* rbMaster = nullptr;
    QRadioButton* rbDetail = nullptr;
    QTreeWidget* tvAliases = nullptr;
    QMenu* pmAlias = nullptr;
    QTreeWidget* tvIndexDefs = nullptr;
    QPlainTextEdit* memSQL = nullptr;
    query::TatVisualQuery* atVisualQuery1 = nullptr;
    QLabel* lPozycja = nullptr;
    QPushButton* sbEdytor = nullptr;
    QPushButton* sbOpen = nullptr;
    QPushButton* sbSave = nullptr;
    QPushButton* sbCheck = nullptr;
    platform::MemTable tblParamsType;
    QTableWidget* dbgParams = nullptr;
    QToolButton* sbSetValue = nullptr;
    QCalendarWidget* mcDate = nullptr;
    // Watches the application's focus for the calendar; ends with the window's own part.
    QMetaObject::Connection FCalendarFocus;
    QComboBox* cbIndex = nullptr;
    QListWidget* lbIndexFields = nullptr;
    QListWidget* lbTableFields = nullptr;
    QListWidget* lbJoinedFields = nullptr;
    QListWidget* clbDataSets = nullptr;
    QLineEdit* edDataSourceName = nullptr;
    QPushButton* btnNext = nullptr;
    QPushButton* btnBack = nullptr;
    QPushButton* btnCancel = nullptr;

    // The four parameter types in the order of the type list.
    static const QStringList& ParamTypeNames();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void FormCreate();
    void BuildStartPage();
    void BuildAliasPage();
    void BuildTablePage();
    void BuildSQLPage();
    void BuildParamsPage();
    void BuildMasterDetailPage();
    void BuildNamePage();
    void ShowPage(QWidget* page);
    QWidget* CurrentPage() const;
    bool IsDetail() const;
    TDataSet* FirstTickedMaster() const;

    void FillIndexTree();
    bool FillIndexCombo();
    QTreeWidgetItem* AliasNode(QTreeWidgetItem* item) const;
    bool ListTables(QTreeWidgetItem* aliasNode);

    void EnterSQLPage();
    void MetaSQLChanged();
    void RestoreBuilder(TDataSet* query);
    void ImportIntoBuilder(const QString& sql);
    void ShowCursorPosition();

    void CreateParamTable();
    bool BuildParamTable();
    void GetDataParams(TDataSet* dataSet);
    void FillParamGrid();
    void ApplyParamValues(TDataSet* query);
    int ParamTypeIndex(int row) const;
    void ParamCellClicked(int row, int column);

    void ShowNamePage();
    void Finish();
    void CreateDataSourceDataSet();
    bool LinkMasterDataSource(TDataSet* master);
    void CreateQueryDataSet();
    void CreateTableDataSet();
    bool NameAccepted(const QString& name) const;
    void ReleaseLinkOnCancel();

    // What an edited data source held, put back when the wizard ends without a result.
    struct TEditedState {
        QPointer<TCustomADODataSet> DataSet;
        QString ConnectionString;
        QPointer<TDataSource> DataSource;
        std::function<void(TDataSet*)> BeforeOpen;
        QStringList SQL;
        QList<std::tuple<QString, int, QVariant>> Params;
        QString TableName, IndexName, IndexFieldNames, MasterFields;
        void Save(TDataSet* dataSet);
        void Restore();
    };

    std::unique_ptr<TDataSet> FNewDataSet;
    std::unique_ptr<TDataSource> FNewLink;
    // The master whose link this wizard set, what the master held before, and whether the user
    // agreed to replace it.
    QPointer<TCustomADODataSet> FLinkedMaster;
    QPointer<TDataSource> FFormerLink;
    bool FFinished = false;
    QPointer<TQuickRepExt> FTargetReport;
    bool FTargetChosen = false;
    TEditedState FEditedState;
    std::unique_ptr<shell::TOpenSQL_form> FWaitWindow;
    QTimer* FTestTimer = nullptr;
    // The SQL text is being put in by the program (a file, an edited query): no test query.
    bool FLoadingSQL = false;
    bool FFillingParams = false;
};
