// The ADO data-set classes of a report: a table and a query over a connection string.
#pragma once
#include "platform/data/DataSource.h"
#include "platform/data/Parameters.h"

class TCustomADODataSet : public TDataSet {
    Q_OBJECT
    Q_PROPERTY(int CommandTimeout READ CommandTimeout WRITE SetCommandTimeout)
    Q_PROPERTY(QString ConnectionString READ ConnectionString WRITE SetConnectionString)
    Q_PROPERTY(TDataSource* DataSource READ DataSource WRITE SetDataSource)
public:
    explicit TCustomADODataSet(QObject* parent = nullptr) : TDataSet(parent) {}

    int CommandTimeout() const { return FCommandTimeout; }
    void SetCommandTimeout(int v) { FCommandTimeout = v; }
    QString ConnectionString() const { return FConnectionString; }
    void SetConnectionString(const QString& v) { FConnectionString = v; }
    // The master link of a detail data set.
    TDataSource* DataSource() const { return FDataSource; }
    void SetDataSource(TDataSource* v) { FDataSource = v; }

private:
    int FCommandTimeout = 30;
    QString FConnectionString;
    QPointer<TDataSource> FDataSource;
};

class TADOQuery : public TCustomADODataSet {
    Q_OBJECT
    Q_PROPERTY(TParameters* Parameters READ Parameters)
    Q_PROPERTY(QStringList SQL READ SQL WRITE SetSQL)
public:
    explicit TADOQuery(QObject* parent = nullptr) : TCustomADODataSet(parent), FParameters(this) {}

    TParameters* Parameters() { return &FParameters; }
    QStringList SQL() const { return FSQL; }
    void SetSQL(const QStringList& v) { FSQL = v; }
    // The SQL lines as one text, each line ended by a line break.
    QString SQLText() const;
    void SetSQLText(const QString& text);

private:
    TParameters FParameters;
    QStringList FSQL;
};

class TADOTable : public TCustomADODataSet {
    Q_OBJECT
    Q_PROPERTY(QString IndexFieldNames READ IndexFieldNames WRITE SetIndexFieldNames)
    Q_PROPERTY(QString IndexName READ IndexName WRITE SetIndexName)
    Q_PROPERTY(QString MasterFields READ MasterFields WRITE SetMasterFields)
    Q_PROPERTY(QString TableName READ TableName WRITE SetTableName)
public:
    explicit TADOTable(QObject* parent = nullptr) : TCustomADODataSet(parent) {}

    QString IndexFieldNames() const { return FIndexFieldNames; }
    void SetIndexFieldNames(const QString& v) { FIndexFieldNames = v; }
    QString IndexName() const { return FIndexName; }
    void SetIndexName(const QString& v) { FIndexName = v; }
    QString MasterFields() const { return FMasterFields; }
    void SetMasterFields(const QString& v) { FMasterFields = v; }
    // The table name is the table's command text.
    QString TableName() const { return FTableName; }
    void SetTableName(const QString& v) { FTableName = v; }
    QString CommandText() const { return FTableName; }

private:
    QString FIndexFieldNames;
    QString FIndexName;
    QString FMasterFields;
    QString FTableName;
};
