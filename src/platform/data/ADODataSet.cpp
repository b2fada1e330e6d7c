#include "platform/data/ADODataSet.h"
#include "SQL_Parser/StatementKind.h"
#include "platform/data/DataSnapshot.h"
#include "platform/data/DbConnection.h"
#include "platform/data/FieldTypeNames.h"
#include "platform/data/OdbcCursor.h"
#include "platform/data/SchemaLookup.h"
#include "platform/data/SqlParameters.h"
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>

namespace {

QString QueryMessage(const QSqlError& error)
{
    QString text = error.databaseText().trimmed();
    if (text.isEmpty())
        text = error.driverText().trimmed();
    return text;
}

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
    default: return value;
    }
    if (!value.isValid() || value.isNull())
        return QVariant(meta);
    QVariant v = value;
    if (meta.id() == QMetaType::Double && v.typeId() == QMetaType::QString)
        return QVariant(v.toString().trimmed().replace(u',', u'.').toDouble());
    if (!v.convert(meta))
        throw EDatabaseError(QStringLiteral("Wartość '%1' nie pasuje do typu parametru.").arg(value.toString()));
    return v;
}

} // namespace

QStringList SplitFieldList(const QString& list)
{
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
    FConnectionString = StripCredentials(v);
    if (!FConnectionString.isEmpty())
        FSnapshot.reset();
}

void TCustomADODataSet::LoadFromSnapshot(std::shared_ptr<const TDataSnapshot> snapshot)
{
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
    if (BeforeOpen) {
        try {
            BeforeOpen(this);
        } catch (const EAbort&) {
            return nullptr;
        }
    }
    if (FConnectionObject) {
        FConnectionObject->Open();
        return FConnectionObject->DbConnection();
    }
    return TDbConnection::Acquire(TranslateConnectionString(FConnectionString, FLoginUser, FLoginPassword));
}

void TCustomADODataSet::DoOpen()
{
    if (FSnapshot) {
        std::vector<TFieldDef> defs;
        for (const TDataSnapshot::TFieldDef& f : FSnapshot->Fields())
            defs.push_back({f.Name, f.DataType, f.Size});
        SetFieldDefs(defs);
        FSnapshotRow = -1;
        return;
    }
    // A connection the server dropped since its last use is opened again, once.
    try {
        RunCommand();
    } catch (const EDatabaseError&) {
        if (!ForgetLostConnection())
            throw;
        RunCommand();
    }
    std::vector<TFieldDef> defs;
    FTextBlobs.clear();
    if (FQuery) {
        const QSqlRecord record = FQuery->record();
        for (int i = 0; i < record.count(); ++i) {
            const QSqlField f = record.field(i);
            defs.push_back({f.name(), FieldTypeName(f, false), qMax(0, f.length())});
            if (f.metaType().id() == QMetaType::QByteArray && defs.back().dataType == QLatin1String("Memo"))
                FTextBlobs.push_back(i);
        }
    } else {
        for (const TOdbcCursor::TColumn& c : FCursor->Columns())
            defs.push_back({c.name, OdbcFieldTypeName(c.sqlType, c.size, c.scale), qMax(0, c.size)});
    }
    FFreshlyExecuted = true;
    FCount = -1;
    SetFieldDefs(defs);

    if (TDataSet* master = MasterDataSet(); master && master != this)
        FMasterLink = connect(master, &TDataSet::AfterScroll, this, [this] { MasterScrolled(); });
}

void TCustomADODataSet::RunCommand()
{
    if (!FConnection) {
        if (FConnectionObject) {
            FConnectionObject->Open();
            FConnection = FConnectionObject->DbConnection();
        } else {
            FConnection = TDbConnection::Acquire(
                TranslateConnectionString(FConnectionString, FLoginUser, FLoginPassword));
        }
    }
    FSql = CommandSql(*FConnection);
    FCursor.reset();
    FQuery.reset();
    if (FConnection->IsFirebird()) {
        FQuery = std::make_unique<QSqlQuery>(FConnection->Database());
        FQuery->setForwardOnly(true);
        FQuery->setNumericalPrecisionPolicy(QSql::LowPrecisionDouble);
        if (!FQuery->prepare(FSql))
            throw EDatabaseError(QueryMessage(FQuery->lastError()));
        Execute(*FQuery);
    } else {
        FCursor = std::make_unique<TOdbcCursor>(FConnection->OdbcInfo());
        FCursor->Prepare(FSql);
        FCursor->SetTimeout(FCommandTimeout);
        FCursor->Execute(CommandValues());
    }
}

bool TCustomADODataSet::ForgetLostConnection()
{
    if (!FConnection || !FConnection->Lost())
        return false;
    FCursor.reset();
    FQuery.reset();
    FConnection->Forget();
    FConnection.reset();
    if (FConnectionObject)
        FConnectionObject->Close();
    return true;
}

void TCustomADODataSet::Execute(QSqlQuery& query) const
{
    const QVariantList values = CommandValues();
    for (int i = 0; i < values.size(); ++i)
        query.bindValue(i, values.at(i));
    if (!query.exec())
        throw EDatabaseError(QueryMessage(query.lastError()));
}

void TCustomADODataSet::DoClose()
{
    if (FMasterLink)
        disconnect(FMasterLink);
    FMasterLink = {};
    FCursor.reset();
    FQuery.reset();
    FConnection.reset();
    FFreshlyExecuted = false;
    FCount = -1;
}

void TCustomADODataSet::Reexecute()
{
    try {
        if (FCursor) {
            FCursor->Execute(CommandValues());
        } else {
            FQuery->finish();
            Execute(*FQuery);
        }
    } catch (const EDatabaseError&) {
        if (!ForgetLostConnection())
            throw;
        RunCommand();
    }
    FCount = -1;
}

bool TCustomADODataSet::FetchFirst()
{
    if (FSnapshot) {
        FSnapshotRow = -1;
        return FetchNext();
    }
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
    if (FCursor)
        return FCursor->Next(FRow);
    if (!FQuery->next()) {
        if (FQuery->lastError().isValid())
            throw EDatabaseError(QueryMessage(FQuery->lastError()));
        return false;
    }
    const int n = static_cast<int>(FRow.size());
    for (int i = 0; i < n; ++i)
        FRow[i] = FQuery->value(i);
    for (const int i : FTextBlobs)
        if (!FRow[i].isNull())
            FRow[i] = QString::fromUtf8(FRow[i].toByteArray());
    return true;
}

int TCustomADODataSet::CountRecords() const
{
    if (FCount >= 0)
        return FCount;
    if (FSnapshot) {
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
    // A pass of its own over the same statement, the current row left where it is.
    const auto pass = [this] {
        int count = 0;
        const TDataSetFilter* filter = ActiveFilter();
        QList<QVariant> row(FieldCount());
        if (FCursor) {
            TOdbcCursor counter(FConnection->OdbcInfo());
            counter.Prepare(FSql);
            counter.SetTimeout(FCommandTimeout);
            counter.Execute(CommandValues());
            while (counter.Next(row))
                if (!filter || filter->Matches(row))
                    ++count;
        } else {
            QSqlQuery counter(FConnection->Database());
            counter.setForwardOnly(true);
            if (!counter.prepare(FSql))
                throw EDatabaseError(QueryMessage(counter.lastError()));
            Execute(counter);
            while (counter.next()) {
                if (filter) {
                    for (int i = 0; i < row.size(); ++i)
                        row[i] = counter.value(i);
                    if (!filter->Matches(row))
                        continue;
                }
                ++count;
            }
        }
        FCount = count;
        return count;
    };
    try {
        return pass();
    } catch (const EDatabaseError&) {
        // The server dropped the connection since the statement last ran: connected anew, once.
        auto* self = const_cast<TCustomADODataSet*>(this);
        if (!self->ForgetLostConnection())
            throw;
        self->RunCommand();
        self->FFreshlyExecuted = true;
        return pass();
    }
}

void TCustomADODataSet::MasterScrolled()
{
    if (!Active())
        return;
    FFreshlyExecuted = false;
    Refresh();
}

// ---- TADOQuery

QString TADOQuery::SQLText() const
{
    QString text;
    for (const QString& line : FSQL)
        text += line + QStringLiteral("\r\n");
    return text;
}

void TADOQuery::SetSQLText(const QString& text)
{
    QString t = text;
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QStringList lines = t.split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.last().isEmpty() && t.endsWith(QLatin1Char('\n')))
        lines.removeLast();
    if (t.isEmpty())
        lines.clear();
    SetSQL(lines);
}

void TADOQuery::RefreshParameters()
{
    const QStringList names = DistinctParameterNames(ScanSqlParameters(SQLText()).names);
    for (int i = FParameters.Count() - 1; i >= 0; --i)
        if (!names.contains(FParameters.Items(i)->Name(), Qt::CaseInsensitive))
            FParameters.Delete(i);
    for (const QString& name : names)
        if (!FParameters.FindParam(name))
            FParameters.AddParameter()->SetName(name);
}

QString TADOQuery::CommandSql(const TDbConnection&) const
{
    const QString sql = ScanSqlParameters(SQLText()).sql;
    // A data set only reads: a statement that could change data never reaches the database.
    const sqlparser::TStatementKind kind = sqlparser::ClassifyStatement(sql);
    if (!kind.Reading)
        throw EDatabaseError(QStringLiteral("Zapytanie źródła danych%1 nie jest zapytaniem SELECT (\"%2\"): źródło "
                                            "danych raportu tylko odczytuje dane, więc zapytania nie wykonano.")
                                 .arg(Name().isEmpty() ? QString() : QLatin1Char(' ') + Name(), kind.Word.left(40)));
    return sql;
}

QVariantList TADOQuery::CommandValues() const
{
    QVariantList values;
    const TDataSet* master = MasterDataSet();
    for (const QString& name : ScanSqlParameters(SQLText()).names) {
        const TParameter* p = FParameters.FindParam(name);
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
    QString sql = QStringLiteral("SELECT * FROM ") + connection.QuoteName(FTableName);
    const QStringList detailFields = OrderFields(connection);
    const QStringList masterFields = SplitFieldList(FMasterFields);
    if (MasterDataSet() && !masterFields.isEmpty()) {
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
    if (!FIndexFieldNames.trimmed().isEmpty() || FIndexName.trimmed().isEmpty())
        return SplitFieldList(FIndexFieldNames);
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
    for (const QString& name : SplitFieldList(FMasterFields)) {
        if (!master->Active()) {
            values << QVariant();
            continue;
        }
        values << master->FieldByName(name)->Value();
    }
    return values;
}
