// The builder's pages below the canvas: the selected fields with alias, aggregate, order
// and grouping, and the condition lists of WHERE and HAVING.
#pragma once
#include "query/MetaSQL.h"
#include <QWidget>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QTableWidget;

namespace query {

class TatVisualQuery;

class TQueryFieldGrid : public QWidget {
    Q_OBJECT
public:
    explicit TQueryFieldGrid(TatVisualQuery* owner);
    void Show(const TatMetaSQL& meta);
    QTableWidget* Table() const { return FTable; }
    QCheckBox* DistinctBox() const { return FDistinct; }

private:
    int CurrentRow() const;
    TatVisualQuery* FOwner;
    QCheckBox* FDistinct;
    QTableWidget* FTable;
    bool FShowing = false;
};

class TQueryConditionGrid : public QWidget {
    Q_OBJECT
public:
    using TList = QList<TSQLCondition> TatMetaSQL::*;
    TQueryConditionGrid(TatVisualQuery* owner, TList list);
    void Show(const TatMetaSQL& meta, const QStringList& fields);
    QTableWidget* Table() const { return FTable; }
    QComboBox* FieldBox() const { return FField; }
    QComboBox* OperatorBox() const { return FOperator; }
    QLineEdit* ValueEdit() const { return FValue; }
    // Adds the condition the field, operator and value make.
    void AddCondition();

private:
    TatVisualQuery* FOwner;
    TList FList;
    QTableWidget* FTable;
    QComboBox* FField;
    QComboBox* FOperator;
    QLineEdit* FValue;
    bool FShowing = false;
};

} // namespace query
