// Schema look-ups on an open connection: table names, their fields, indexes and their fields.
#pragma once
#include <QList>
#include <QString>
#include <QStringList>

class TDbConnection;

struct TIndexDef {
    QString Name;
    QStringList Fields; // in key order
    bool Unique = false;
};

// Tables and views of the database; with the system tables when asked. Sorted by name.
QStringList GetTableNames(const TDbConnection& connection, bool systemTables);

// The fields of a table ("schema.table" allowed) in their order in the table.
// Throws EDatabaseError with the driver's message when it cannot list them.
QStringList GetFieldNames(const TDbConnection& connection, const QString& tableName);

// The indexes of a table ("schema.table" allowed), in the order the driver lists them.
// Throws EDatabaseError with the driver's message when it cannot list them.
QList<TIndexDef> GetIndexDefs(const TDbConnection& connection, const QString& tableName);
