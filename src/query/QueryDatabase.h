// The query builder's database: the table and field lists of a connection, read through
// the data-set layer's schema look-ups (ODBC and Firebird) and kept until refreshed.
#pragma once
#include <QHash>
#include <QString>
#include <QStringList>

class TADOConnection;

namespace query {

class TatADODatabase {
public:
    // The connection looked up; not owned. It opens on first use, with its hooks.
    TADOConnection* Connection() const { return FConnection; }
    void SetConnection(TADOConnection* connection);

    // User tables and views, sorted; throws EDatabaseError when they cannot be listed.
    QStringList TableNames();
    // The fields of a table as the database names them ("schema.table" allowed).
    QStringList FieldNames(const QString& table);
    // A table or field name as SQL text for this database (quoted where needed).
    QString SQLTableName(const QString& table);
    QString SQLFieldName(const QString& field);
    // Forgets the lists read so far.
    void Refresh();

private:
    bool CaseSensitive();
    TADOConnection* FConnection = nullptr;
    QStringList FTables;
    bool FTablesRead = false;
    QHash<QString, QStringList> FFields;
};

} // namespace query
