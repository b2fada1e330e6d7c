/*
 * Reads and caches a connection's table list and per-table field lists through the schema
 * look-ups, opening the connection when a list is first needed. SetConnection and Refresh drop
 * both caches, so the next call reads again, and name quoting asks the open connection whether it
 * is Firebird.
 */
#include "query/QueryDatabase.h"
#include "platform/data/ADOConnection.h"
#include "platform/data/DataSet.h"
#include "platform/data/DbConnection.h"
#include "platform/data/SchemaLookup.h"
#include "query/SQLNames.h"

namespace query {

namespace {

// Throws when no connection is set; otherwise opens it if closed, so any listing call may open the
// connection.
const TDbConnection& Open(TADOConnection* connection)
{
    if (!connection)
        throw EDatabaseError(QStringLiteral("Kreator zapytań nie ma połączenia z bazą danych"));
    if (!connection->Connected())
        connection->Open();
    return *connection->DbConnection();
}

} // namespace

void TatADODatabase::SetConnection(TADOConnection* connection)
{
    FConnection = connection;
    Refresh();
}

void TatADODatabase::Refresh()
{
    FTables.clear();
    FTablesRead = false;
    FFields.clear();
}

QStringList TatADODatabase::TableNames()
{
    // A flag, not an empty list, marks the read, so a database with no tables is not listed again.
    if (!FTablesRead) {
        FTables = GetTableNames(Open(FConnection), false);
        FTablesRead = true;
    }
    return FTables;
}

QStringList TatADODatabase::FieldNames(const QString& table)
{
    // Keyed by the table text exactly as passed, so "a" and "A" are read and cached separately.
    auto it = FFields.constFind(table);
    if (it != FFields.constEnd())
        return *it;
    const QStringList names = GetFieldNames(Open(FConnection), table);
    FFields.insert(table, names);
    return names;
}

bool TatADODatabase::CaseSensitive()
{
    // Firebird folds plain names to upper case; SQLite and most ODBC sources ignore case.
    return FConnection && FConnection->Connected() && FConnection->DbConnection()->IsFirebird();
}

QString TatADODatabase::SQLTableName(const QString& table)
{
    return SQLQualifiedName(table, CaseSensitive());
}

QString TatADODatabase::SQLFieldName(const QString& field)
{
    return SQLName(field, CaseSensitive());
}

} // namespace query
