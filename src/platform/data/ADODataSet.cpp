/*
 * Runs a query's text or a table's SELECT as a read-only statement and hands its rows to the data
 * set one at a time. An execution gets a connection (the shared object's, or the pooled one after
 * the connect gate), then prepares and executes on a worker cursor. Rows come from a snapshot,
 * from rows CountRecords read ahead, or from the cursor. A lost connection is dropped and the
 * command retried once. A stopped statement drops its cursor, and its connection while the call
 * still runs there. Resume replays a result that FinishStatement ended early.
 */
#include "platform/data/ADODataSet.h"
#include "platform/data/ConnectionPolicy.h"
#include "platform/data/DataSetFilter.h"
#include "platform/data/DataSnapshot.h"
#include "platform/data/DbConnection.h"
#include "platform/data/FbCursor.h"
#include "platform/data/FieldTypeNames.h"
#include "platform/data/OdbcCursor.h"
#include "platform/data/OdbcSession.h"
#include "platform/data/SchemaLookup.h"
#include "platform/data/SqlParameters.h"
#include "platform/data/StatementKind.h"
#include "platform/data/StatementWait.h"
#include "platform/data/WorkerCursor.h"
#include "platform/Dialogs.h"
#include <QDataStream>
#include <QIODevice>

namespace {

// A parameter's value in the type the parameter declares; null stays a typed null.
QVariant TypedValue(const QVariant& value, DB::TFieldType type)
{
    QMetaType meta;
    switch (type) {
    case DB::ftString:
    case DB::ftWideString:
    case DB::ftFixedChar:
    case DB::ftMemo:
    case DB::ftFmtMemo:
    case DB::ftGuid: meta = QMetaType(QMetaType::QString); break;
    case DB::ftSmallint:
    case DB::ftInteger:
    case DB::ftWord:
    case DB::ftAutoInc: meta = QMetaType(QMetaType::Int); break;
    case DB::ftLargeint: meta = QMetaType(QMetaType::LongLong); break;
    case DB::ftBoolean: meta = QMetaType(QMetaType::Bool); break;
    case DB::ftFloat:
    case DB::ftCurrency:
    case DB::ftBCD:
    case DB::ftFMTBcd: meta = QMetaType(QMetaType::Double); break;
    case DB::ftDate: meta = QMetaType(QMetaType::QDate); break;
    case DB::ftTime: meta = QMetaType(QMetaType::QTime); break;
    case DB::ftDateTime:
    case DB::ftTimeStamp: meta = QMetaType(QMetaType::QDateTime); break;
    case DB::ftBlob:
    case DB::ftGraphic:
    case DB::ftBytes:
    case DB::ftVarBytes:
    case DB::ftTypedBinary: meta = QMetaType(QMetaType::QByteArray); break;
    // Other field types pass the value through unconverted.
    default: return value;
    }
    // An invalid or null value becomes a null of the declared type, so the statement still binds
    // that type.
    if (!value.isValid() || value.isNull())
        return QVariant(meta);
    QVariant v = value;
    // Decimal commas are accepted: " 1,5 " becomes 1.5 before binding as a double.
    if (meta.id() == QMetaType::Double && v.typeId() == QMetaType::QString)
        return QVariant(v.toString().trimmed().replace(u',', u'.').toDouble());
    if (!v.convert(meta))
        throw EDatabaseError(QStringLiteral("Wartość '%1' nie pasuje do typu parametru.").arg(value.toString()));
    return v;
}

// A number with its thousands set apart by blanks, as Polish writes it ("1 000 000").
QString GroupedNumber(qint64 number)
{
    // 1000000 gives "1000000" (7 digits): a blank goes in at 4, then at 1, giving "1 000 000"; the
    // next position, -2, ends the loop.
    QString digits = QString::number(number);
    for (qsizetype at = digits.size() - 3; at > 0; at -= 3)
        digits.insert(at, u' ');
    return digits;
}

// One gate for the whole program, held in a function-local static; empty until SetConnectGate
// fills it.
TConnectGate& Gate()
{
    static TConnectGate gate;
    return gate;
}

} // namespace

void SetConnectGate(TConnectGate gate)
{
    Gate() = std::move(gate);
}

bool ConnectGateAllows(TCustomADODataSet& dataSet)
{
    const TConnectGate& gate = Gate();
    // Without a gate, or for a data set with no connection string, nothing is asked and the answer
    // is yes.
    if (!gate || dataSet.ConnectionString().trimmed().isEmpty())
        return true;
    TConnectPass pass;
    try {
        // The gate declines with EAbort; any other exception leaves this function unchanged.
        gate(dataSet, pass);
    } catch (const EAbort&) {
        return false;
    }
    // A bare place is refused even when the gate let it through.
    return !pass.Bare;
}

QStringList SplitFieldList(const QString& list)
{
    // "A; ;B;" gives ["A", "B"]: each part is trimmed and empty parts are skipped.
    QStringList names;
    for (const QString& part : list.split(u';'))
        if (!part.trimmed().isEmpty())
            names << part.trimmed();
    return names;
}

TCustomADODataSet::TCustomADODataSet(QObject* parent) : TDataSet(parent) {}

TCustomADODataSet::~TCustomADODataSet()
{
    DoClose();
}

void TCustomADODataSet::SetLoginCredentials(const QString& user, const QString& password)
{
    FLoginUser = user;
    FLoginPassword = password;
}

void TCustomADODataSet::SetConnectionString(const QString& v)
{
    // Only a non-empty string drops the snapshot, so the next open reads the database; an empty
    // string leaves the snapshot in use.
    FConnectionString = StripCredentials(v);
    if (!FConnectionString.isEmpty())
        FSnapshot.reset();
}

void TCustomADODataSet::LoadFromSnapshot(std::shared_ptr<const TDataSnapshot> snapshot)
{
    // Closed first so that the following Open runs DoOpen with the new snapshot in place.
    Close();
    FSnapshot = std::move(snapshot);
    Open();
}

TDataSet* TCustomADODataSet::MasterDataSet() const
{
    return FDataSource ? FDataSource->DataSet() : nullptr;
}

std::shared_ptr<TDbConnection> TCustomADODataSet::Connect()
{
    // BeforeOpen may set credentials. Its EAbort and the gate's EOpenDeclined both end in nullptr,
    // while connection errors propagate.
    if (BeforeOpen) {
        try {
            BeforeOpen(this);
        } catch (const EAbort&) {
            return nullptr;
        }
    }
    try {
        return AcquireConnection();
    } catch (const EOpenDeclined&) {
        return nullptr;
    }
}

std::shared_ptr<TDbConnection> TCustomADODataSet::AcquireConnection()
{
    // The gate starts from the login session's credentials and may replace them.
    TConnectPass pass{FLoginUser, FLoginPassword, false, {}, {}};
    try {
        // A shared connection object bypasses the gate and this data set's own string.
        if (FConnectionObject) {
            FConnectionObject->Open();
            return FConnectionObject->DbConnection();
        }
        if (const TConnectGate& gate = Gate(); gate && !FConnectionString.trimmed().isEmpty()) {
            gate(*this, pass);
            // What the gate chose is kept, so LoginUserID reports it and the next connect starts
            // from it.
            SetLoginCredentials(pass.User, pass.Password);
        }
        TDbTarget target = TranslateConnectionString(FConnectionString, pass.User, pass.Password);
        target.bare = pass.Bare;
        return TDbConnection::Acquire(target);
    } catch (const EConnectionRefused& e) {
        // The refusal is raised again with this data set's name ahead of the message.
        throw EConnectionRefused(QStringLiteral("Źródło danych %1: %2").arg(Name(), e.Message()));
    } catch (const EConnectionLost&) {
        // A lost connection passes on as it is, without the source name or the hint.
        throw;
    } catch (EDatabaseError& e) {
        e.NameSource(DataSetSource(Name()));
        if (e.Failure() == TDbFailure::Login && pass.LoginRefused)
            pass.LoginRefused();
        // A plain rethrow keeps the failure's own type; with a hint, a new EDatabaseError carries
        // the message and the hint on a second line.
        if (pass.Hint.isEmpty())
            throw;
        throw EDatabaseError(e.Message() + u'\n' + pass.Hint);
    }
}

void TCustomADODataSet::DoOpen()
{
    // On a snapshot, the field definitions come from the snapshot and the row position is set
    // before its first row; nothing connects.
    if (FSnapshot) {
        std::vector<TFieldDef> defs;
        for (const TDataSnapshot::TFieldDef& f : FSnapshot->Fields())
            defs.push_back({f.Name, f.DataType, f.Size});
        SetFieldDefs(defs);
        FSnapshotRow = -1;
        return;
    }
    // A connection the server dropped since its last use is opened again, once.
    std::vector<TFieldDef> defs;
    try {
        defs = RunCommand();
    } catch (const EDatabaseError& e) {
        if (!ForgetLostConnection(e))
            throw;
        // This second run is not guarded: a second failure propagates.
        defs = RunCommand();
    }
    // Marks the result as just run, so the first FetchFirst reads it instead of executing again.
    FFreshlyExecuted = true;
    FCount = -1;
    SetFieldDefs(defs);

    // A detail follows its master's scrolling. The link is kept so that DoClose can disconnect it.
    if (TDataSet* master = MasterDataSet(); master && master != this)
        FMasterLink = connect(master, &TDataSet::AfterScroll, this, [this] { MasterScrolled(); });
}

std::vector<TDataSet::TFieldDef> TCustomADODataSet::RunCommand()
{
    // A connection is acquired only when none is held, so a retry after ForgetLostConnection
    // connects anew.
    if (!FConnection)
        FConnection = AcquireConnection();
    // The SQL is built for this connection, since table names are quoted by it.
    FSql = CommandSql(*FConnection);
    // Everything belonging to the previous execution is reset: cursor, read-ahead rows, walked
    // count, pending resume and reported cut columns.
    FCursor.reset();
    FAheadReader.reset();
    FAheadRows = 0;
    FCursorRows = 0;
    FResume = false;
    FCutReported.clear();
    // Prepared and run on the worker, with what the call needs owned by it.
    const QString sql = FSql;
    // Values are taken now, on the caller's side; the worker gets copies and never reads the data
    // set.
    const QVariantList values = CommandValues();
    const int timeout = FCommandTimeout;
    // Shared so that the worker can fill in the field definitions and this method can return them
    // after Run.
    auto defs = std::make_shared<std::vector<TFieldDef>>();
    std::shared_ptr<TRowCursor> inner;
    std::function<void()> run;
    // The Firebird cursor gets no timeout of its own; FCommandTimeout reaches it only through the
    // worker cursor.
    if (FConnection->IsFirebird()) {
        auto cursor = std::make_shared<TFbCursor>(FConnection->Database());
        run = [cursor, sql, values, defs] {
            cursor->Prepare(sql);
            cursor->Execute(values);
            for (const TFbCursor::TColumn& c : cursor->Columns())
                defs->push_back({c.name, c.dataType, qMax(0, c.size)});
        };
        inner = std::move(cursor);
    } else {
        auto cursor = std::make_shared<TOdbcCursor>(FConnection->OdbcInfo());
        run = [cursor, sql, values, timeout, defs] {
            cursor->Prepare(sql);
            cursor->SetTimeout(timeout);
            cursor->Execute(values);
            for (const TOdbcCursor::TColumn& c : cursor->Columns())
                defs->push_back({c.name, OdbcFieldTypeName(c.sqlType, c.size, c.scale), qMax(0, c.size)});
        };
        inner = std::move(cursor);
    }
    auto worker = std::make_unique<TWorkerCursor>(std::move(inner), FConnection, FCommandTimeout);
    // Runs when a stopped call is still working on this connection. The flag makes
    // ForgetStoppedCursor release the connection too.
    worker->OnLeftRunning = [this] {
        // The stopped call still runs on this connection: new statements get a connection of their own.
        FConnectionLeft = true;
        if (FConnection)
            FConnection->Forget();
    };
    FCursor = std::move(worker);
    try {
        // On any failure or stop, the half-run cursor is dropped before the exception propagates.
        FCursor->Run(std::move(run));
    } catch (...) {
        // No result: the data set reads from a new execution next time.
        ForgetStoppedCursor();
        throw;
    }
    return std::move(*defs);
}

void TCustomADODataSet::ForgetStoppedCursor()
{
    FCursor.reset();
    FResume = false;
    FAheadReader.reset();
    FAheadRows = 0;
    // SQLite fails every statement that starts on the connection while one interrupted there still
    // runs: the next statements get a connection of their own.
    if (FConnection && FConnection->StopReachesEveryStatement()) {
        FConnection->Forget();
        FConnectionLeft = true;
    }
    // The flag is cleared here, so each flagged connection is released once.
    if (FConnectionLeft) {
        FConnectionLeft = false;
        FConnection.reset();
        if (FConnectionObject)
            FConnectionObject->Close();
    }
}

void TCustomADODataSet::ReportCutValues()
{
    if (!FCursor)
        return;
    QStringList names;
    // A column is reported once per execution: FCutReported is cleared only by RunCommand. Columns
    // past the field list are skipped.
    for (int column : FCursor->TakeCutColumns()) {
        if (FCutReported.contains(column) || column >= FieldCount())
            continue;
        FCutReported << column;
        names << Fields(column)->FieldName();
    }
    if (names.isEmpty())
        return;
    // The message gives the limit grouped in thousands and the mark placed where the text was cut.
    platform::showMessageDialog(
        QString(),
        QStringLiteral("Źródło danych %1: tekst w polu %2 jest dłuższy niż %3 znaków. Odczytano tylko jego początek, "
                       "a miejsce obcięcia oznaczono znakami %4.")
            .arg(Name(), names.join(QStringLiteral(", ")), GroupedNumber(kMaxTextLength), kCutMark),
        QStringLiteral("W"), 1);
}

bool TCustomADODataSet::ForgetLostConnection(const EDatabaseError& failure)
{
    // A statement stopped at its time-out says nothing of its connection.
    if (dynamic_cast<const ECommandTimeout*>(&failure))
        return false;
    // Counts as lost when the failure says so, or when the held connection itself reads as dead;
    // without a connection there is nothing to forget.
    if (!FConnection || (!dynamic_cast<const EConnectionLost*>(&failure) && !FConnection->Lost()))
        return false;
    // Cursor and read-ahead rows belong to the dead connection and are dropped with it; true tells
    // the caller to run the command again.
    FCursor.reset();
    FResume = false;
    FAheadReader.reset();
    FAheadRows = 0;
    FConnection->Forget();
    FConnection.reset();
    if (FConnectionObject)
        FConnectionObject->Close();
    return true;
}

void TCustomADODataSet::DoClose()
{
    if (FMasterLink)
        disconnect(FMasterLink);
    FMasterLink = {};
    FCursor.reset(); // its transaction ends before the connection may close
    FConnection.reset();
    FConnectionLeft = false;
    // After closing, the next FetchFirst must execute; the count is unknown again.
    FFreshlyExecuted = false;
    FCount = -1;
    FAheadReader.reset();
    FAheadRows = 0;
    FCursorRows = 0;
    FResume = false;
}

void TCustomADODataSet::FinishStatement()
{
    // Nothing to end when closed, without a cursor, after a stop, or when the result was already
    // ended early.
    if (!Active() || !FCursor || FCursor->Stopped() || FResume)
        return;
    // False means rows were left unread, so the next fetch has to replay the result first.
    if (!FCursor->Finish())
        FResume = true;
}

void TCustomADODataSet::Resume()
{
    // Example: 5 rows had been handed over when the result was ended. The statement runs again and
    // 5 rows are skipped, so the next fetch gives row 6. A shorter new result stops the skipping
    // early.
    const int walked = FCursorRows;
    Reexecute();
    QList<QVariant> row;
    try {
        while (FCursor && FCursorRows < walked && FCursor->Next(row))
            ++FCursorRows;
    } catch (const EStatementStopped&) {
        ForgetStoppedCursor();
        throw;
    }
}

void TCustomADODataSet::Reexecute()
{
    FAheadReader.reset();
    FAheadRows = 0;
    FCursorRows = 0;
    FResume = false;
    // A connection let go of after an earlier failure (the server was away) is opened anew.
    if (!FCursor) {
        RunCommand();
        FCount = -1;
        return;
    }
    try {
        // The prepared statement runs again with the current values, for example a master's new
        // key.
        FCursor->Execute(CommandValues());
    } catch (const EStatementStopped&) {
        ForgetStoppedCursor();
        throw;
    } catch (const EDatabaseError& e) {
        // A lost connection is replaced once, by a full run; any other failure propagates.
        if (!ForgetLostConnection(e))
            throw;
        RunCommand();
    }
    FCount = -1;
}

bool TCustomADODataSet::FetchFirst()
{
    // On a snapshot, going back to the first row only resets the position.
    if (FSnapshot) {
        FSnapshotRow = -1;
        return FetchNext();
    }
    // Right after DoOpen the result is already fresh. Every later first fetch, for example after
    // the master scrolled, executes again.
    if (!FFreshlyExecuted)
        Reexecute();
    FFreshlyExecuted = false;
    return FetchRow();
}

bool TCustomADODataSet::FetchNext()
{
    return FetchRow();
}

bool TCustomADODataSet::FetchRow()
{
    if (FSnapshot) {
        if (FSnapshotRow + 1 >= FSnapshot->RowCount())
            return false;
        FSnapshot->ReadRow(++FSnapshotRow, FRow);
        return true;
    }
    // Rows that CountRecords read ahead come first, one value per field in field order. The reader
    // is dropped after its last row.
    if (FAheadRows > 0) {
        for (QVariant& value : FRow)
            *FAheadReader >> value;
        if (--FAheadRows == 0)
            FAheadReader.reset();
        return true;
    }
    // No result after a failed run: the data set ends here until read from its first row again.
    if (!FCursor)
        return false;
    // A result ended early is replayed up to the walked row before reading on.
    if (FResume)
        Resume();
    try {
        if (!FCursor || !FCursor->Next(FRow)) {
            // Past the last row the statement is finished at once.
            if (FCursor)
                FCursor->Finish();
            return false;
        }
    } catch (const EStatementStopped&) {
        ForgetStoppedCursor();
        throw;
    }
    // Counted so that Resume knows how many rows to skip after a replay.
    ++FCursorRows;
    ReportCutValues();
    return true;
}

int TCustomADODataSet::CountRecords() const
{
    // Cached until the next execution or close sets it back to -1.
    if (FCount >= 0)
        return FCount;
    if (FSnapshot) {
        // On a snapshot with a filter, only the matching rows are counted, once.
        const TDataSetFilter* filter = ActiveFilter();
        if (!filter)
            return FSnapshot->RowCount();
        int count = 0;
        QList<QVariant> row;
        for (int i = 0; i < FSnapshot->RowCount(); ++i) {
            FSnapshot->ReadRow(i, row);
            count += filter->Matches(row) ? 1 : 0;
        }
        return FCount = count;
    }
    // Counted from this execution, without running the statement again: the rows walked so far, and
    // the rows after them, read now in one wait with progress and "Anuluj" and kept until the walk
    // reaches them.
    const auto readAhead = [this](int count) {
        struct TAhead {
            QByteArray bytes;
            QDataStream out{&bytes, QIODevice::WriteOnly};
            std::unique_ptr<TDataSetFilter> filter; // the data set's own, parsed anew for the worker
            int rows = 0;
            int count = 0;
        };
        auto ahead = std::make_shared<TAhead>();
        // The filter is parsed anew for the reader, from the filter text and the field names.
        if (ActiveFilter())
            ahead->filter = std::make_unique<TDataSetFilter>(Filter(), FieldNames());
        try {
            FCursor->ReadRest([ahead](const QList<QVariant>& row) {
                for (const QVariant& value : row)
                    ahead->out << value;
                ++ahead->rows;
                if (!ahead->filter || ahead->filter->Matches(row))
                    ++ahead->count;
            });
        } catch (const EStatementStopped&) {
            // What was read goes with the stopped statement.
            const_cast<TCustomADODataSet*>(this)->ForgetStoppedCursor();
            throw;
        }
        // Every row is here: the statement is finished.
        FCursor->Finish();
        // The rows wait in the stream, and FetchRow hands them out before asking the cursor again.
        FAheadRows = ahead->rows;
        FAheadReader = std::make_unique<QDataStream>(ahead->bytes);
        // Example: on record 3 with 7 rows left, 4 of them matching the filter, the count is 3 + 4
        // = 7; without a filter it is 10.
        return count + ahead->count;
    };
    auto* self = const_cast<TCustomADODataSet*>(this);
    if (FResume)
        self->Resume();
    // At the end of the result, the rows walked are all the rows there are.
    int count = RecNo();
    if (!FCursor) {
        // Let go of after a failure: counted from a new execution's first row.
        self->RunCommand();
        self->FFreshlyExecuted = true;
        count = readAhead(0);
    } else if (!Eof()) {
        try {
            count = readAhead(count);
        } catch (const EDatabaseError& e) {
            // The server dropped the connection since the statement last ran: connected anew, once,
            // and counted from the new execution's first row.
            if (!self->ForgetLostConnection(e))
                throw;
            self->RunCommand();
            self->FFreshlyExecuted = true;
            count = readAhead(0);
        }
    }
    // Text cut in the rows just read ahead is reported now, not when the walk reaches them.
    self->ReportCutValues();
    FCount = count;
    return count;
}

void TCustomADODataSet::MasterScrolled()
{
    if (!Active())
        return;
    // Cleared so the next first-row fetch runs the statement again with the master's new values.
    FFreshlyExecuted = false;
    Refresh();
}

// ---- TADOQuery

QString TADOQuery::SQLText() const
{
    // Each line ends with CR LF, so ["a", "b"] gives "a\r\nb\r\n".
    QString text;
    for (const QString& line : FSQL)
        text += line + QStringLiteral("\r\n");
    return text;
}

void TADOQuery::SetSQLText(const QString& text)
{
    QString t = text;
    // "a\r\nb\r\n" becomes "a\nb\n" and splits into ["a", "b", ""]; the trailing empty item is
    // dropped, leaving ["a", "b"].
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QStringList lines = t.split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.last().isEmpty() && t.endsWith(QLatin1Char('\n')))
        lines.removeLast();
    // An empty text gives no lines, not one empty line.
    if (t.isEmpty())
        lines.clear();
    SetSQL(lines);
}

void TADOQuery::RefreshParameters()
{
    const QStringList names = DistinctParameterNames(ScanSqlParameters(SQLText()).names);
    // Deletes from the end so the indexes still to be visited stay valid; names compare
    // case-insensitively.
    for (int i = FParameters.Count() - 1; i >= 0; --i)
        if (!names.contains(FParameters.Items(i)->Name(), Qt::CaseInsensitive))
            FParameters.Delete(i);
    for (const QString& name : names)
        if (!FParameters.FindParam(name))
            FParameters.AddParameter()->SetName(name);
}

QString TADOQuery::CommandSql(const TDbConnection&) const
{
    // The text with its named parameters turned into "?", in the order CommandValues follows.
    const QString sql = ScanSqlParameters(SQLText()).sql;
    // A data set only reads: a statement that could change data never reaches the database.
    const TStatementKind kind = ClassifyStatement(sql);
    if (!kind.Reading)
        throw EDatabaseError(StatementRefusal(kind, Name()));
    return sql;
}

QVariantList TADOQuery::CommandValues() const
{
    QVariantList values;
    const TDataSet* master = MasterDataSet();
    // One value per parameter occurrence in the text, in order.
    for (const QString& name : ScanSqlParameters(SQLText()).names) {
        const TParameter* p = FParameters.FindParam(name);
        // A field of the active master with the parameter's name supplies the value; a parameter
        // of that name still gives its type.
        const TField* masterField = master && master != this && master->Active() ? master->FindField(name) : nullptr;
        if (masterField)
            values << (p ? TypedValue(masterField->Value(), p->DataType()) : masterField->Value());
        else if (p)
            values << TypedValue(p->Value(), p->DataType());
        else
            values << QVariant();
    }
    return values;
}

// ---- TADOTable

QString TADOTable::CommandSql(const TDbConnection& connection) const
{
    if (FTableName.trimmed().isEmpty())
        throw EDatabaseError(QStringLiteral("Brak nazwy tabeli"));
    // Example: MasterFields "ID" and IndexFieldNames "KLIENT;DATA" give a WHERE on KLIENT = ? and
    // an ORDER BY on KLIENT, DATA. Extra detail fields only order the rows.
    QString sql = QStringLiteral("SELECT * FROM ") + connection.QuoteName(FTableName);
    const QStringList detailFields = OrderFields(connection);
    const QStringList masterFields = SplitFieldList(FMasterFields);
    if (MasterDataSet() && !masterFields.isEmpty()) {
        // Detail fields pair with master fields by position, so at least as many are needed.
        if (detailFields.size() < masterFields.size())
            throw EDatabaseError(QStringLiteral("Pola indeksu nie odpowiadają polom źródła nadrzędnego"));
        QStringList conditions;
        for (int i = 0; i < masterFields.size(); ++i)
            conditions << connection.QuoteName(detailFields.at(i)) + QStringLiteral(" = ?");
        sql += QStringLiteral(" WHERE ") + conditions.join(QStringLiteral(" AND "));
    }
    if (!detailFields.isEmpty()) {
        QStringList order;
        for (const QString& f : detailFields)
            order << connection.QuoteName(f);
        sql += QStringLiteral(" ORDER BY ") + order.join(QStringLiteral(", "));
    }
    return sql;
}

QStringList TADOTable::OrderFields(const TDbConnection& connection) const
{
    // IndexFieldNames wins when set. With both empty, the list is empty and the rows are
    // unordered.
    if (!FIndexFieldNames.trimmed().isEmpty() || FIndexName.trimmed().isEmpty())
        return SplitFieldList(FIndexFieldNames);
    // The index is found by name, case-insensitively, among the table's indexes read through this
    // connection.
    for (const TIndexDef& index : GetIndexDefs(connection, FTableName))
        if (index.Name.compare(FIndexName.trimmed(), Qt::CaseInsensitive) == 0)
            return index.Fields;
    throw EDatabaseError(QStringLiteral("Nie znaleziono indeksu '%1'").arg(FIndexName));
}

QVariantList TADOTable::CommandValues() const
{
    QVariantList values;
    const TDataSet* master = MasterDataSet();
    if (!master)
        return values;
    // One value per master field, in the order the WHERE clause binds them; null while the master
    // is closed.
    for (const QString& name : SplitFieldList(FMasterFields)) {
        if (!master->Active()) {
            values << QVariant();
            continue;
        }
        values << master->FieldByName(name)->Value();
    }
    return values;
}
