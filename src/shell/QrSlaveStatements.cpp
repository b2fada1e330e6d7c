/*
 * Run statements on the users database and track how a lost server connection is reported.
 * UsersDatabase reopens a dropped server connection once a probe connection succeeds. It shares
 * two flags with NoteLostConnection and LostConnectionNoteShown, and these flags decide how
 * ReportException words a lost connection. The builders turn the data fields of a MemTable's
 * current record into named parameters and check every identifier pasted into the text. run
 * prepares, binds and executes, throwing FbError on failure. Loaders append query rows to
 * MemTables by field name. CopyFieldDefs and CopyTableDefs take a table's structure from an empty
 * select, and ExecLocalSQL runs a statement over one MemTable.
 */
#include "shell/QrSlave.h"
#include "platform/Firebird.h"
#include "platform/LocalSql.h"
#include "platform/Log.h"
#include "platform/OverrideCursor.h"
#include "shell/Log.h"
#include <QCoreApplication>
#include <QRegularExpression>
#include <QTimer>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <stdexcept>

using platform::ControlsOff;
using platform::FbError;
using platform::FieldKind;
using platform::FieldType;
using platform::MemTable;

namespace shell {

namespace {

// Set once the long note has been given since the server last answered. A successful ping or
// reopen clears it, so the next loss is told at length again.
bool g_lostConnectionTold = false;
// Set when a note was given in the current action. The zero timer of LostConnectionNoteShown
// clears it, and so does the server answering again.
bool g_toldThisAction = false;

// Whether the server of the users database takes a new connection now.
bool ServerAnswers(const QSqlDatabase& db)
{
    // The probe uses its own connection name, so the users connection keeps its state while the
    // server is tried.
    const QString probe = QStringLiteral("IBDBTolvidarA-probe");
    bool answers = false;
    {
        QSqlDatabase p = QSqlDatabase::cloneDatabase(db, probe);
        answers = p.open();
        p.close();
    }
    // The probe is removed only after its handle has left the inner scope; Qt warns when a
    // connection still in use is removed.
    QSqlDatabase::removeDatabase(probe);
    return answers;
}

} // namespace

QSqlDatabase UsersDatabase()
{
    QSqlDatabase db = QSqlDatabase::database(kUsersConnection, false);
    // On a server, a connection the server dropped (a restart) is opened again on its next use.
    // While the server is away the dropped connection stays, so that every statement on it
    // fails as a lost connection.
    if (!db.isOpen() || !platform::Firebird::isServerName(db.databaseName()))
        return db;
    // The existing connection still answers, so nothing was lost or the loss is over.
    if (platform::Firebird::ping(db)) {
        // answering again: a later loss is told anew
        g_lostConnectionTold = g_toldThisAction = false;
        return db;
    }
    // The ping failed but a fresh connection opens, so the server came back, for example after a
    // restart, and the old connection is replaced. When the probe fails too, the dead connection
    // is left, so that statements fail as a lost connection.
    if (ServerAnswers(db)) {
        db.close();
        if (db.open())
            g_lostConnectionTold = g_toldThisAction = false;
        else
            platform::LogDropped(lcShell, "the users database could not be opened again");
    }
    return db;
}

void CheckUsersDatabase()
{
    // Never opened (no login yet): nothing was lost, the command's own statements say what fails.
    const QSqlDatabase db = UsersDatabase();
    if (!db.isOpen())
        return;
    // A one-row system-table select; its error becomes an FbError, which ReportException can
    // recognise as a lost connection.
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("select 1 from RDB$DATABASE")))
        throw FbError::fromSqlError(q.lastError());
}

bool UsersDatabaseAnswers()
{
    try {
        CheckUsersDatabase();
        return true;
    } catch (...) {
        // The failure goes through ReportException, so a lost connection follows the long, short
        // and none rules of NoteLostConnection.
        ReportException();
        return false;
    }
}

LostConnectionNote NoteLostConnection()
{
    // Trace: first failure with both flags false gives Full and sets both flags. Another failure
    // before the event loop runs gives None. After the timer clears g_toldThisAction, the next
    // action gives Short.
    if (g_toldThisAction)
        return LostConnectionNote::None;
    g_toldThisAction = true;
    if (g_lostConnectionTold)
        return LostConnectionNote::Short;
    g_lostConnectionTold = true;
    return LostConnectionNote::Full;
}

void LostConnectionNoteShown()
{
    if (QCoreApplication* app = QCoreApplication::instance())
        QTimer::singleShot(0, app, [] { g_toldThisAction = false; });
}

QString CheckIdentifier(const QString& name)
{
    // A letter, then up to 62 letters, digits, '_' or '$', so at most 63 characters. "USERS_1"
    // passes; "1A", "a b" or an empty name throws.
    static const QRegularExpression re(QStringLiteral("^[A-Za-z][A-Za-z0-9_$]{0,62}$"));
    if (!re.match(name).hasMatch())
        throw std::invalid_argument(QStringLiteral("Nieprawidłowa nazwa w poleceniu SQL: %1").arg(name).toStdString());
    return name;
}

namespace {

// Qt type used for a typed null of each field type; types not listed bind as strings.
QMetaType metaTypeOf(FieldType t)
{
    switch (t) {
    case FieldType::SmallInt:
    case FieldType::Integer: return QMetaType::fromType<int>();
    case FieldType::LargeInt: return QMetaType::fromType<qlonglong>();
    case FieldType::Boolean: return QMetaType::fromType<bool>();
    case FieldType::Float:
    case FieldType::Currency:
    case FieldType::FMTBcd: return QMetaType::fromType<double>();
    case FieldType::Date: return QMetaType::fromType<QDate>();
    case FieldType::Time: return QMetaType::fromType<QTime>();
    case FieldType::DateTime: return QMetaType::fromType<QDateTime>();
    case FieldType::Blob:
    case FieldType::Graphic: return QMetaType::fromType<QByteArray>();
    default: return QMetaType::fromType<QString>();
    }
}

// A parameter value with the field's type; a null field gives a typed null.
QVariant paramValue(const MemTable& source, int index)
{
    const FieldType t = source.fieldDefs().at(index).type;
    const QVariant v = source.value(index);
    // A null becomes a null of the column's type, not an invalid variant, so the driver binds a
    // typed NULL.
    if (v.isNull())
        return QVariant(metaTypeOf(t));
    return v;
}

bool isDataField(const MemTable& source, const QString& name, int* index)
{
    *index = source.fieldIndex(name);
    // Only Data fields count; an unknown name gives false with index -1.
    return *index >= 0 && source.fieldDefs().at(*index).kind == FieldKind::Data;
}

void run(QSqlQuery& q, const SqlStatement& st)
{
    if (!q.prepare(st.text))
        throw FbError::fromSqlError(q.lastError());
    // Each parameter is bound by ':' plus its name, so the names must match the placeholders in
    // the text.
    for (const auto& [name, value] : st.params)
        q.bindValue(QLatin1Char(':') + name, value);
    if (!q.exec())
        throw FbError::fromSqlError(q.lastError());
}

void execChecked(QSqlQuery& q, const QString& sql)
{
    if (!q.exec(sql))
        throw FbError::fromSqlError(q.lastError());
}

QStringList fieldList(const MemTable& t, const QStringList& excluded)
{
    QStringList names;
    // Data fields not named in excluded; the comparison ignores case through InList.
    for (const auto& def : t.fieldDefs())
        if (def.kind == FieldKind::Data && !InList(def.name, excluded))
            names << def.name;
    return names;
}

} // namespace

QString JoinWithCommas(const QStringList& items)
{
    return items.join(QLatin1Char(','));
}

SqlStatement BuildUpsertSQL(const MemTable& source, const QStringList& fields, const QString& table,
                            const QStringList& matching)
{
    SqlStatement st;
    QStringList names;
    QStringList params;
    for (const QString& f : fields) {
        int idx = -1;
        // Names that are missing or not Data fields are skipped silently; each kept name is
        // checked before it enters the text.
        if (!isDataField(source, f, &idx))
            continue;
        names << CheckIdentifier(f);
        params << QLatin1Char(':') + f;
        st.params.append({f, paramValue(source, idx)});
    }
    // The matching names go into the text unbound, so they are checked even though their values
    // come from the listed fields.
    for (const QString& m : matching)
        CheckIdentifier(m);
    // Example: fields ID and NAME, matching ID, table T give "UPDATE OR INSERT INTO T ( ID, NAME)
    // VALUES (:ID, :NAME) MATCHING( ID)".
    st.text = QStringLiteral("UPDATE OR INSERT INTO ") + CheckIdentifier(table) + QStringLiteral(" ( ")
              + names.join(QStringLiteral(", ")) + QStringLiteral(") VALUES (") + params.join(QStringLiteral(", "))
              + QStringLiteral(")") + QStringLiteral(" MATCHING( ") + JoinWithCommas(matching) + QStringLiteral(")");
    return st;
}

SqlStatement BuildInsertSQL(const MemTable& source, const QStringList& fields, const QString& table)
{
    SqlStatement st;
    QStringList names;
    QStringList params;
    for (const QString& f : fields) {
        const int idx = source.fieldIndex(f);
        // Missing fields and null values are left out, so those columns take the table's default.
        // Unlike the upsert builder, the field kind is not checked here.
        if (idx < 0 || source.value(idx).isNull())
            continue;
        names << CheckIdentifier(f);
        params << QLatin1Char(':') + f;
        st.params.append({f, paramValue(source, idx)});
    }
    st.text = QStringLiteral("INSERT INTO ") + CheckIdentifier(table) + QStringLiteral(" (")
              + names.join(QStringLiteral(", ")) + QStringLiteral(") VALUES (") + params.join(QStringLiteral(", "))
              + QStringLiteral(")");
    return st;
}

bool UpsertDataSet(const MemTable& dataSet, const QString& table, const QStringList& matching, QSqlDatabase db,
                   const QStringList& excluded)
{
    QSqlQuery q(db);
    // Writes only the current record. The result is true whenever it returns, because a failure
    // throws FbError.
    run(q, BuildUpsertSQL(dataSet, fieldList(dataSet, excluded), table, matching));
    return true;
}

bool SaveToTable(MemTable& table, const TIBTable& target, const QVariant& keyValue, QSqlDatabase db,
                 const QStringList& excluded)
{
    // The key column is checked first, then every row stored under keyValue is deleted before the
    // table's records are inserted again.
    const QString keyField = CheckIdentifier(target.IndexFieldNames);
    QSqlQuery q(db);
    run(q, SqlStatement{
               QStringLiteral("DELETE FROM %1 WHERE %2 =:wartosc").arg(CheckIdentifier(target.TableName), keyField),
               {{QStringLiteral("wartosc"), keyValue}}});
    // An empty MemTable only deletes, so saving no records clears the key's rows.
    if (table.recordCount() > 0) {
        const QStringList fields = fieldList(table, excluded);
        // Screen updates of the table are off and the wait cursor is shown until the loop's scope
        // ends, also when an insert throws.
        ControlsOff off(table);
        const OverrideCursor wait;
        for (table.first(); !table.eof(); table.next()) {
            // The key is written into each record before its insert, so rows loaded under another
            // key are saved under keyValue and the table keeps the new key.
            if (table.hasField(keyField)) {
                table.edit();
                table.setValue(keyField, keyValue);
                table.post();
            }
            QSqlQuery ins(db);
            // One insert per record. A failing insert throws out of the loop, and the delete and
            // earlier inserts stay as the caller's transaction leaves them.
            run(ins, BuildInsertSQL(table, fields, target.TableName));
        }
    }
    return true;
}

void ExecIBQuery(const QString& sql, QSqlDatabase db)
{
    // A blank statement does nothing.
    if (sql.trimmed().isEmpty())
        return;
    QSqlQuery q(db);
    execChecked(q, sql);
}

void CreateGenerator(const QString& name, QSqlDatabase db)
{
    ExecIBQuery(QStringLiteral("CREATE GENERATOR ") + CheckIdentifier(name), db);
}

void AddColumnIfMissing(const QString& table, const QString& column, const QString& clause, QSqlDatabase db)
{
    try {
        QSqlQuery q(db);
        // The select is used only for its column list; a missing table or failed select ends in
        // the outer catch.
        execChecked(q, QStringLiteral("select * from ") + CheckIdentifier(table));
        if (q.record().indexOf(column) >= 0)
            return;
        // The open select is finished before the table is altered.
        q.finish();
        CheckIdentifier(column);
        StartIBTransaction(db);
        try {
            // The table name was checked by the select above, while the clause is appended as
            // given, for example "add FLAG integer".
            ExecIBQuery(QStringLiteral("alter table ") + table + QLatin1Char('\n') + clause, db);
            CommitIBTransaction(db);
        } catch (...) {
            platform::LogDropped(lcShell, "adding a column failed, rolled back");
            RollbackIBTransaction(db);
        }
    } catch (...) {
        // Any failure of the check itself is logged only, so a missing column stays missing and
        // the caller goes on.
        platform::LogDropped(lcShell, "column check skipped");
        // A missing column stays missing; the caller goes on.
    }
}

namespace {
bool existsBy(const QString& sql, const QString& param, const QString& name, QSqlDatabase db)
{
    QSqlQuery q(db);
    run(q, SqlStatement{sql, {{param, name}}});
    // True when the system table returned at least one row for the name as given.
    return q.next();
}
} // namespace

bool TableExists(const QString& name, QSqlDatabase db)
{
    return existsBy(QStringLiteral("select * from RDB$RELATIONS where RDB$RELATION_NAME = :NAZWATAB"),
                    QStringLiteral("NAZWATAB"), name, db);
}

bool GeneratorExists(const QString& name, QSqlDatabase db)
{
    return existsBy(QStringLiteral("select * from RDB$GENERATORS where RDB$GENERATOR_NAME = :NAZWAGEN"),
                    QStringLiteral("NAZWAGEN"), name, db);
}

bool TriggerExists(const QString& name, QSqlDatabase db)
{
    return existsBy(QStringLiteral("select * from RDB$TRIGGERS where RDB$TRIGGER_NAME = :NAZWATRIGGER"),
                    QStringLiteral("NAZWATRIGGER"), name, db);
}

int LoadByKey(MemTable& target, const QString& table, const QString& keyColumn, QSqlDatabase db, bool clearFirst,
              const QString& keyValue)
{
    ControlsOff off(target);
    // Without clearFirst, the loaded rows are appended after the records already there.
    if (clearFirst)
        target.emptyDataSet();
    QSqlQuery q(db);
    q.setForwardOnly(true);
    run(q, SqlStatement{QStringLiteral("select * from %1 where %2 = :indexValue")
                            .arg(CheckIdentifier(table), CheckIdentifier(keyColumn)),
                        {{QStringLiteral("indexValue"), keyValue}}});
    while (q.next())
        AppendFromQuery(target, q);
    // The count covers every record in target, including those kept from before.
    return target.recordCount();
}

int LoadByTwoKeys(MemTable& target, const QString& table, const QString& keyColumn1, QSqlDatabase db, bool clearFirst,
                  const QVariant& value1, const QVariant& value2, const QString& keyColumn2)
{
    ControlsOff off(target);
    if (clearFirst) {
        // Records are deleted one by one from the first until the table is empty.
        target.first();
        while (!target.isEmpty())
            target.deleteRecord();
    }
    QSqlQuery q(db);
    q.setForwardOnly(true);
    run(q, SqlStatement{QStringLiteral("select * from %1 where %2 = :indexValue1 and %3 = :indexValue2")
                            .arg(CheckIdentifier(table), CheckIdentifier(keyColumn1), CheckIdentifier(keyColumn2)),
                        {{QStringLiteral("indexValue1"), value1}, {QStringLiteral("indexValue2"), value2}}});
    while (q.next())
        AppendFromQuery(target, q);
    return target.recordCount();
}

void AppendFromQuery(MemTable& target, QSqlQuery& query)
{
    // The query must be active and on a row; the row is appended as one new record.
    if (!query.isActive())
        throw std::logic_error("AppendFromQuery: the query is not open");
    const QSqlRecord rec = query.record();
    target.append();
    for (int i = 0; i < target.fieldCount(); ++i) {
        const auto& def = target.fieldDefs().at(i);
        if (def.kind != FieldKind::Data)
            continue;
        // Fields are matched by name; target fields the query lacks stay null.
        const int src = rec.indexOf(def.name);
        if (src < 0)
            continue;
        try {
            // A value the field rejects is skipped and the rest of the row is still posted.
            target.setValue(i, query.value(src));
        } catch (const std::exception&) {
            // A value the field cannot take is left out.
        }
    }
    target.post();
}

void AppendFromDataSet(MemTable& target, const MemTable& source)
{
    // Same rule from MemTable to MemTable: source Data fields go into target fields of the same
    // name.
    target.append();
    for (int i = 0; i < source.fieldCount(); ++i) {
        const auto& def = source.fieldDefs().at(i);
        if (def.kind != FieldKind::Data)
            continue;
        const int dst = target.fieldIndex(def.name);
        if (dst < 0)
            continue;
        try {
            target.setValue(dst, source.value(i));
        } catch (const std::exception&) {
        }
    }
    target.post();
}

void LoadClientFromQuery(MemTable& client, QSqlQuery& query)
{
    // Client's structure is replaced by the query's columns before any row is copied.
    client.setStructureFrom(query.record());
    client.createDataSet();
    ControlsOff off(client);
    // A select that was already advanced is rewound, so every row is loaded.
    if (query.isSelect() && query.at() != QSql::BeforeFirstRow)
        query.seek(QSql::BeforeFirstRow);
    while (query.next())
        AppendFromQuery(client, query);
    // Leaves client on its first record.
    client.first();
}

namespace {
// Field definitions of a users-database table, read from the server.
bool readTableDefs(const TIBTable& table, MemTable& into)
{
    QSqlQuery q(table.Database);
    // "first 0" returns no rows but still gives the column record. An empty record gives false and
    // the caller keeps its table as it is.
    execChecked(q, QStringLiteral("select first 0 * from ") + CheckIdentifier(table.TableName));
    const QSqlRecord rec = q.record();
    if (rec.isEmpty())
        return false;
    into.setStructureFrom(rec);
    return true;
}
} // namespace

void CopyFieldDefs(const TIBTable& table, MemTable& client)
{
    try {
        // Client is closed before the read, so after a failure it stays closed and without rows.
        client.close();
        if (readTableDefs(table, client)) {
            client.createDataSet();
            client.emptyDataSet();
        }
    } catch (...) {
        // Errors are shown through ReportException and not raised.
        ReportException();
    }
}

void CopyTableDefs(const TIBTable& table, MemTable& client)
{
    try {
        MemTable defs;
        // The structure is read into a separate table, so a failed read leaves client untouched.
        if (readTableDefs(table, defs)) {
            client.close();
            client.clearFields();
            for (const auto& d : defs.fieldDefs())
                client.addField(d);
            client.createDataSet();
            client.emptyDataSet();
        }
    } catch (...) {
        ReportException();
    }
}

bool FieldExists(const MemTable& client, const QString& name)
{
    return client.hasField(name);
}

void SetLocalSQLFormats(platform::LocalSql& query)
{
    query.setFormats(platform::LocalSqlFormats{});
}

bool ExecLocalSQL(MemTable* dataSet, const QString& statement)
{
    // No table gives false without running anything.
    if (!dataSet)
        return false;
    try {
        platform::LocalSql sql;
        SetLocalSQLFormats(sql);
        // Edit followed by post leaves the current record posted before the table is handed to the
        // local engine.
        dataSet->edit();
        dataSet->post();
        // The statement names the table "local", as in "delete from local where X = 1".
        sql.addTable(QStringLiteral("local"), dataSet);
        sql.exec(statement);
        return true;
    } catch (const std::exception&) {
        platform::LogDropped(lcShell, "local SQL failed");
        return false;
    }
}

} // namespace shell
