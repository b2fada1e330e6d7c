// The ADO data-set classes of a report: a table and a query over a connection string.
#pragma once
#include "platform/data/ADOConnection.h"
#include "platform/data/DataSource.h"
#include "platform/data/Parameters.h"
#include <memory>
#include <vector>

class QDataStream;
class TDataSnapshot;
class TDbConnection;
class TWorkerCursor;
class TCustomADODataSet;

// What the gate every data set's own connection passes (SetConnectGate) decided.
struct TConnectPass {
    QString User; // the login sent; empty: only what the connection string names
    QString Password;
    bool Bare = false;                  // a place only a file names: nothing goes there beyond what the string names
    QString Hint;                       // added to the message of a connection that fails
    std::function<void()> LoginRefused; // the database refused the login
};

// Decides, where a data set connects through its connection string, whether it may and with which
// login; it starts from what BeforeOpen gave. Throws EOpenDeclined to leave the data set closed.
using TConnectGate = std::function<void(TCustomADODataSet&, TConnectPass&)>;
void SetConnectGate(TConnectGate gate);
// Whether a window of the program's own (the data-source wizard, its query builder) may connect where
// the data set's string points: what the gate lets the data set reach over an alias or boot.xml. The
// gate may ask; a place only a file names, agreed or not, is not.
bool ConnectGateAllows(TCustomADODataSet& dataSet);

class TCustomADODataSet : public TDataSet {
    Q_OBJECT
    Q_PROPERTY(int CommandTimeout READ CommandTimeout WRITE SetCommandTimeout)
    Q_PROPERTY(QString ConnectionString READ ConnectionString WRITE SetConnectionString)
    Q_PROPERTY(TDataSource* DataSource READ DataSource WRITE SetDataSource)
    Q_PROPERTY(TDataSource* DetailLink READ DetailLink WRITE SetDetailLink)
public:
    explicit TCustomADODataSet(QObject* parent = nullptr);
    ~TCustomADODataSet() override;

    // Seconds the program waits for the statement to run, and then for each next rows, before it
    // stops the statement (ECommandTimeout); 0 waits without limit.
    int CommandTimeout() const { return FCommandTimeout; }
    void SetCommandTimeout(int v) { FCommandTimeout = v; }
    QString ConnectionString() const { return FConnectionString; }
    // Kept without passwords, whatever the source: the login session supplies them at open.
    void SetConnectionString(const QString& v);
    // The master link of a detail data set.
    TDataSource* DataSource() const { return FDataSource; }
    void SetDataSource(TDataSource* v) { FDataSource = v; }
    // On a master: the link data source of the detail that follows it (null when none), so that a
    // second detail is not linked without asking.
    TDataSource* DetailLink() const { return FDetailLink; }
    void SetDetailLink(TDataSource* v) { FDetailLink = v; }

    // A shared connection; when set it is opened as needed and ConnectionString is not used.
    TADOConnection* Connection() const { return FConnectionObject; }
    void SetConnection(TADOConnection* connection) { FConnectionObject = connection; }

    // Credentials of the login session, used to connect; never part of ConnectionString,
    // so they never reach a report file or a package. The gate (SetConnectGate) may replace them.
    void SetLoginCredentials(const QString& user, const QString& password);
    void ClearLoginCredentials() { SetLoginCredentials({}, {}); }
    // The login the last connection was made with.
    QString LoginUserID() const { return FLoginUser; }

    // The master data set, when the link leads to one.
    TDataSet* MasterDataSet() const;

    // The open database connection (nullptr while closed or on a snapshot), for readers that
    // walk a table their own way on the same connection and credentials.
    std::shared_ptr<TDbConnection> DbConnection() const { return FConnection; }
    // The connection Open would use (BeforeOpen and the gate run first, for its credentials) without
    // running the command; nullptr when either refuses. Connection errors raise.
    std::shared_ptr<TDbConnection> Connect();

    // Rows from a snapshot instead of the database (an offline package's copy): the data set
    // is closed, takes the snapshot and opens on it. It keeps the snapshot, through closing
    // and opening again, until it is given a connection string.
    void LoadFromSnapshot(std::shared_ptr<const TDataSnapshot> snapshot);
    bool HasSnapshot() const { return FSnapshot != nullptr; }

    void FinishStatement() override;

protected:
    // The statement text, "?" for each value of CommandValues().
    virtual QString CommandSql(const TDbConnection& connection) const = 0;
    // The values bound to the statement, in order; read again at each execution.
    virtual QVariantList CommandValues() const { return {}; }

    void DoOpen() override;
    void DoClose() override;
    bool FetchFirst() override;
    bool FetchNext() override;
    int CountRecords() const override;

private:
    // The connection object's connection, or the pooled one of the connection string after the gate.
    // A string that cannot be used at all is refused naming this data set; a failed connection
    // carries the gate's hint.
    std::shared_ptr<TDbConnection> AcquireConnection();
    // Connects when no connection is held, then prepares and runs the statement; the result's fields.
    std::vector<TFieldDef> RunCommand();
    // After a failure: when the server dropped the connection (the failure says so, or the
    // connection reads as dead), lets go of it (the next RunCommand connects anew) and says so.
    bool ForgetLostConnection(const EDatabaseError& failure);
    // Runs the statement again from its first row.
    void Reexecute();
    // After FinishStatement: runs the statement again and passes the rows the walk had read.
    void Resume();
    bool FetchRow();
    void MasterScrolled();
    // After a statement was stopped ("Anuluj", the time-out): lets go of its cursor, and of its
    // connection when the stopped call still runs on it.
    void ForgetStoppedCursor();
    // Tells the user once per column and execution that long texts were cut.
    void ReportCutValues();

    int FCommandTimeout = 30;
    QString FConnectionString;
    QPointer<TDataSource> FDataSource;
    QPointer<TDataSource> FDetailLink;
    QPointer<TADOConnection> FConnectionObject;
    QString FLoginUser;
    QString FLoginPassword;

    std::shared_ptr<TDbConnection> FConnection;
    std::shared_ptr<const TDataSnapshot> FSnapshot;
    int FSnapshotRow = -1;
    // Rows come through the ODBC cursor, or for Firebird through its read-only cursor, whose calls
    // run on a worker thread.
    std::unique_ptr<TWorkerCursor> FCursor;
    bool FConnectionLeft = false;
    QList<int> FCutReported;
    QString FSql;
    bool FFreshlyExecuted = false;
    // Rows this execution's cursor handed over so far; FResume: its result was ended before its
    // last row.
    int FCursorRows = 0;
    bool FResume = false;
    mutable int FCount = -1;
    // Rows of this execution read ahead of the current row to count them, kept compactly
    // until the walk reaches them.
    mutable std::unique_ptr<QDataStream> FAheadReader;
    mutable int FAheadRows = 0;
    QMetaObject::Connection FMasterLink;
};

class TADOQuery : public TCustomADODataSet {
    Q_OBJECT
    Q_PROPERTY(TParameters* Parameters READ Parameters)
    Q_PROPERTY(QStringList SQL READ SQL WRITE SetSQL)
public:
    explicit TADOQuery(QObject* parent = nullptr) : TCustomADODataSet(parent), FParameters(this) {}

    TParameters* Parameters() { return &FParameters; }
    const TParameters* Parameters() const { return &FParameters; }
    QStringList SQL() const { return FSQL; }
    void SetSQL(const QStringList& v) { FSQL = v; }
    // The SQL lines as one text, each line ended by a line break.
    QString SQLText() const;
    void SetSQLText(const QString& text);

    // Makes the parameter list follow the text: new names are added, names no longer
    // used are dropped, kept ones keep their type and value.
    void RefreshParameters();

protected:
    QString CommandSql(const TDbConnection& connection) const override;
    QVariantList CommandValues() const override;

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

    // Fields (";"-separated) the rows are ordered by; with a master, the detail-side
    // fields that match MasterFields pair by pair.
    QString IndexFieldNames() const { return FIndexFieldNames; }
    void SetIndexFieldNames(const QString& v) { FIndexFieldNames = v; }
    QString IndexName() const { return FIndexName; }
    void SetIndexName(const QString& v) { FIndexName = v; }
    // Master-side fields (";"-separated) of a detail table.
    QString MasterFields() const { return FMasterFields; }
    void SetMasterFields(const QString& v) { FMasterFields = v; }
    // The fields the rows are ordered by: IndexFieldNames, else those of the index IndexName.
    QStringList OrderFields(const TDbConnection& connection) const;
    // The table name is the table's command text.
    QString TableName() const { return FTableName; }
    void SetTableName(const QString& v) { FTableName = v; }
    QString CommandText() const { return FTableName; }

protected:
    QString CommandSql(const TDbConnection& connection) const override;
    QVariantList CommandValues() const override;

private:
    QString FIndexFieldNames;
    QString FIndexName;
    QString FMasterFields;
    QString FTableName;
};

// A ";"-separated field list as names (blanks trimmed, empty items dropped).
QStringList SplitFieldList(const QString& list);
