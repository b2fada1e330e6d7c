// The visual query builder: the database's tables are dragged (or double-clicked) from a
// list onto a canvas, fields are ticked, joins drawn by dragging one field onto another,
// and the selected fields, conditions, grouping, order and parameters edited below; the
// SQL shows live and every change of the query is signalled.
#pragma once
#include "query/MetaSQL.h"
#include <QWidget>
#include <functional>

class QCheckBox;
class QLabel;
class QListWidget;
class QPlainTextEdit;
class QTableWidget;
class QTabWidget;

namespace query {

class TatADODatabase;
class TQueryCanvas;
class TQueryConditionGrid;
class TQueryFieldGrid;

class TatVisualQuery : public QWidget {
    Q_OBJECT
public:
    explicit TatVisualQuery(QWidget* parent = nullptr);
    ~TatVisualQuery() override;

    // The database whose tables the list offers (not owned); nullptr detaches it.
    TatADODatabase* Database() const { return FDatabase; }
    void SetDatabase(TatADODatabase* database);

    const TatMetaSQL& MetaSQL() const { return FMeta; }
    void SetMetaSQL(const TatMetaSQL& meta);
    QString SQL() const { return FMeta.SQL(); }
    // Reads SQL into the builder; a syntax error is thrown and the query stays as it was.
    void ImportSQL(const QString& sql);
    // The meta-SQL text, and back (EMetaSQLError; the query stays as it was).
    QString SaveToText() const { return FMeta.SaveToText(); }
    void LoadFromText(const QString& text);
    void Clear();

    // What the canvas and the grids do, one step each.
    // Adds a table as the database names it; false when the name is empty.
    bool AddTable(const QString& table, QPoint position);
    void RemoveTable(const QString& ref);
    bool SetTableAlias(const QString& ref, const QString& alias);
    void MoveTable(const QString& ref, QPoint position);
    void SetFieldChecked(const QString& ref, const QString& field, bool checked);
    int LinkFields(const QString& leftRef, const QString& leftField, const QString& rightRef,
                   const QString& rightField);
    void SetJoinKind(int join, TJoinKind kind);
    void RemoveJoinLink(int join, int link);
    // Any other change of the query; the canvas is rebuilt when asked.
    void Edit(const std::function<void(TatMetaSQL&)>& change, bool tablesChanged = false);

    // The fields a table box lists: the database's, then selected ones it does not know.
    // Pairs of the name as shown and as SQL text.
    QList<QPair<QString, QString>> FieldsOf(const TSQLTable& table);
    // Value texts the condition editors offer.
    QStringList FieldChoices() const;
    // Shows a failure below the builder (empty clears it).
    void ShowStatus(const QString& text);

    QListWidget* TableList() const { return FTableList; }
    TQueryCanvas* Canvas() const { return FCanvas; }
    QPlainTextEdit* SQLView() const { return FSQLView; }
    QLabel* StatusLabel() const { return FStatus; }
    QTabWidget* Pages() const { return FPages; }
    TQueryFieldGrid* FieldGrid() const { return FFieldGrid; }
    TQueryConditionGrid* WhereGrid() const { return FWhereGrid; }
    QTableWidget* ParamGrid() const { return FParamGrid; }
    // Runs a step of the user's, showing what it throws instead of passing it on.
    void Guard(const std::function<void()>& step);

signals:
    void MetaSQLChanged();

private:
    void Changed(bool tablesChanged);
    void RefreshViews();
    void FillTableList();
    void ApplySQLText();
    void AddTableAtFreePlace(const QString& table);

    TatMetaSQL FMeta;
    TatADODatabase* FDatabase = nullptr;
    QListWidget* FTableList;
    TQueryCanvas* FCanvas;
    QTabWidget* FPages;
    TQueryFieldGrid* FFieldGrid;
    TQueryConditionGrid* FWhereGrid;
    TQueryConditionGrid* FHavingGrid;
    QTableWidget* FParamGrid;
    QPlainTextEdit* FSQLView;
    QLabel* FStatus;
    bool FRefreshPending = false;
    bool FSQLEdited = false; // the SQL page holds text typed and not yet read in
    bool FShowingSQL = false;
};

} // namespace query
