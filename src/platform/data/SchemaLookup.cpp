/*
 * Lists the tables, fields and indexes of an open connection in one of two ways. Firebird
 * connections run prepared QSqlQuery look-ups on the RDB$ system tables. Other connections take
 * the ODBC handle from under a QODBC driver and call the wide catalog functions on a statement
 * owned by OdbcStatement, reading each column of each row with OdbcText or OdbcInteger. Every
 * failure becomes an EDatabaseError built from the driver's texts. Table names use the ODBC path
 * only when system tables are not asked for, and fall back to Qt's own listings otherwise.
 */
#include "platform/data/SchemaLookup.h"
#include "platform/data/DataSet.h"
#include "platform/data/DbConnection.h"
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <sql.h>
#include <sqlext.h>
#include <sqlucode.h>
#include <vector>

namespace {

// The casts between SQLWCHAR and char16_t buffers in OdbcDiagnostics, OdbcText and Wide rely on
// this; where SQLWCHAR is wider, the build stops here.
static_assert(sizeof(SQLWCHAR) == sizeof(char16_t), "unixODBC wide characters are UTF-16");

// The driver's diagnostics of a statement, one line each.
QString OdbcDiagnostics(SQLSMALLINT handleType, SQLHANDLE handle)
{
    QStringList lines;
    // Diagnostic records are numbered from 1; the loop reads until SQLGetDiagRecW stops
    // succeeding, so a handle with no records gives an empty string.
    for (SQLSMALLINT i = 1;; ++i) {
        SQLWCHAR state[6] = {};
        SQLWCHAR text[1024] = {};
        SQLINTEGER native = 0;
        SQLSMALLINT length = 0;
        const SQLRETURN r = SQLGetDiagRecW(handleType, handle, i, state, &native, text, 1024, &length);
        if (!SQL_SUCCEEDED(r))
            break;
        // length is what the driver had for the message, in characters; the cap keeps the read
        // inside the 1024-element buffer, whose last slot holds the terminator.
        lines << QString::fromUtf16(reinterpret_cast<const char16_t*>(text), qMin<int>(length, 1023));
    }
    return lines.join(u'\n');
}

// A character column of the current row; null when the column is null.
QString OdbcText(SQLHSTMT stmt, SQLUSMALLINT column)
{
    // The buffer length SQLGetData takes is in bytes, hence size times sizeof; the value is then
    // read up to its terminating zero.
    std::vector<SQLWCHAR> buffer(512);
    SQLLEN indicator = 0;
    const SQLRETURN r = SQLGetData(stmt, column, SQL_C_WCHAR, buffer.data(),
                                   static_cast<SQLLEN>(buffer.size() * sizeof(SQLWCHAR)), &indicator);
    if (!SQL_SUCCEEDED(r) || indicator == SQL_NULL_DATA)
        return {};
    return QString::fromUtf16(reinterpret_cast<const char16_t*>(buffer.data()));
}

// An integer column of the current row, or the fallback when the read fails or the value is SQL
// NULL, so each caller picks a neutral value per column.
SQLINTEGER OdbcInteger(SQLHSTMT stmt, SQLUSMALLINT column, SQLINTEGER fallback)
{
    SQLINTEGER value = 0;
    SQLLEN indicator = 0;
    const SQLRETURN r = SQLGetData(stmt, column, SQL_C_SLONG, &value, sizeof value, &indicator);
    return SQL_SUCCEEDED(r) && indicator != SQL_NULL_DATA ? value : fallback;
}

// The ODBC connection handle behind a QODBC connection.
SQLHDBC OdbcConnectionHandle(const TDbConnection& connection)
{
    const QSqlDatabase db = connection.Database();
    const QVariant handle = db.driver() ? db.driver()->handle() : QVariant();
    // Only a QODBC driver whose handle() holds a void* gives a handle; otherwise nullptr, which
    // GetTableNames takes as its cue to use Qt's listings and RequireOdbcHandle turns into an
    // error.
    if (db.driverName() != QLatin1String("QODBC") || handle.typeId() != QMetaType::VoidStar)
        return nullptr;
    return static_cast<SQLHDBC>(handle.value<void*>());
}

// A failed catalog call of an ODBC driver, told apart by its texts (the records' codes are not kept).
EDatabaseError CatalogFailure(const QString& diagnostics)
{
    // Only the diagnostic text goes to the classification, and it becomes the message as well.
    return EDatabaseError(ClassifyOdbcError({}, diagnostics), diagnostics);
}

// A failed look-up in a Firebird database's system tables.
EDatabaseError FirebirdFailure(const QSqlError& error)
{
    bool ok = false;
    // The native code counts only when it parses as an integer, 0 otherwise; the database text is
    // used unless it is blank, when QSqlError::text() takes its place.
    const int code = error.nativeErrorCode().toInt(&ok);
    const QString text = error.databaseText().trimmed().isEmpty() ? error.text() : error.databaseText();
    return EDatabaseError(ClassifyFirebird(ok ? code : 0, text), text.trimmed());
}

// The ODBC connection handle, or the error that there is none.
SQLHDBC RequireOdbcHandle(const TDbConnection& connection)
{
    const SQLHDBC dbc = OdbcConnectionHandle(connection);
    if (!dbc)
        throw EDatabaseError(QStringLiteral("Brak uchwytu połączenia ODBC"));
    return dbc;
}

// Owns one ODBC statement handle. The constructor throws with the connection's diagnostics when
// allocation fails, so a constructed object always holds a handle, and the destructor frees it
// however the catalog read ends, a throw from Check or Fetch included.
class OdbcStatement {
public:
    explicit OdbcStatement(SQLHDBC dbc)
    {
        if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, dbc, &FStmt)))
            throw CatalogFailure(OdbcDiagnostics(SQL_HANDLE_DBC, dbc));
    }
    ~OdbcStatement() { SQLFreeHandle(SQL_HANDLE_STMT, FStmt); }
    OdbcStatement(const OdbcStatement&) = delete;
    OdbcStatement& operator=(const OdbcStatement&) = delete;
    SQLHSTMT Handle() const { return FStmt; }
    // Throws the driver's diagnostics when a catalog call failed.
    void Check(SQLRETURN r, const char* call) const
    {
        if (!SQL_SUCCEEDED(r)) {
            const QString message = OdbcDiagnostics(SQL_HANDLE_STMT, FStmt);
            // When the driver left no diagnostics, the call's name becomes the message, so the
            // error text is never empty.
            throw CatalogFailure(message.isEmpty() ? QString::fromLatin1(call) : message);
        }
    }
    // The next row of the result; false after the last.
    bool Fetch() const
    {
        const SQLRETURN f = SQLFetch(FStmt);
        // SQL_NO_DATA is the normal end of the rows; any other result that did not succeed throws.
        if (f == SQL_NO_DATA)
            return false;
        if (!SQL_SUCCEEDED(f))
            throw CatalogFailure(OdbcDiagnostics(SQL_HANDLE_STMT, FStmt));
        return true;
    }

private:
    SQLHSTMT FStmt = SQL_NULL_HSTMT;
};

// The catalog functions take a name that may carry its schema ("schema.table").
struct TSchemaName {
    QString schema;
    QString table;
    explicit TSchemaName(const QString& name)
    {
        // Splits at the last dot: "sales.orders" gives schema "sales" and table "orders", "a.b.c"
        // gives "a.b" and "c", and a name without a dot gives an empty schema.
        const qsizetype dot = name.lastIndexOf(u'.');
        schema = dot < 0 ? QString() : name.left(dot);
        table = dot < 0 ? name : name.mid(dot + 1);
    }
};

SQLWCHAR* Wide(const QString& s)
{
    // Hands over the QString's own UTF-16 storage; the const_cast is there because the ODBC
    // prototypes take non-const pointers, and the pointer lives only as long as the string it came
    // from.
    return const_cast<SQLWCHAR*>(reinterpret_cast<const SQLWCHAR*>(s.utf16()));
}

QList<TIndexDef> OdbcIndexDefs(SQLHDBC dbc, const QString& tableName)
{
    const TSchemaName name(tableName);
    OdbcStatement stmt(dbc);
    // An empty schema goes as nullptr with length 0, so the driver does not filter by schema;
    // SQL_INDEX_ALL lists unique and non-unique indexes alike.
    const SQLRETURN r = SQLStatisticsW(stmt.Handle(), nullptr, 0, name.schema.isEmpty() ? nullptr : Wide(name.schema),
                                       name.schema.isEmpty() ? 0 : SQL_NTS, Wide(name.table), SQL_NTS, SQL_INDEX_ALL,
                                       SQL_QUICK);
    stmt.Check(r, "SQLStatistics");
    QList<TIndexDef> defs;
    while (stmt.Fetch()) {
        // Columns: 4 NON_UNIQUE, 6 INDEX_NAME, 7 TYPE, 8 ORDINAL_POSITION, 9 COLUMN_NAME.
        const int nonUnique = OdbcInteger(stmt.Handle(), 4, 1);
        const QString name = OdbcText(stmt.Handle(), 6);
        const int type = OdbcInteger(stmt.Handle(), 7, SQL_TABLE_STAT);
        const int position = OdbcInteger(stmt.Handle(), 8, 0);
        const QString column = OdbcText(stmt.Handle(), 9);
        // SQL_TABLE_STAT rows describe the table, not an index; a row whose type cannot be read
        // falls back to that type and is skipped as well.
        if (type == SQL_TABLE_STAT || name.isEmpty())
            continue;
        // Rows are matched to their index by name; an index's first row creates its entry, unique
        // when NON_UNIQUE is 0.
        auto it = std::find_if(defs.begin(), defs.end(), [&](const TIndexDef& d) { return d.Name == name; });
        if (it == defs.end()) {
            defs.append({name, {}, nonUnique == 0});
            it = defs.end() - 1;
        }
        // ORDINAL_POSITION is 1-based: position 3 goes into Fields[2], padding with empty strings
        // while positions 1 and 2 have not arrived; a position of 0 or less appends.
        const int at = position > 0 ? position - 1 : static_cast<int>(it->Fields.size());
        while (it->Fields.size() <= at)
            it->Fields.append(QString());
        it->Fields[at] = column;
    }
    for (TIndexDef& d : defs)
        d.Fields.removeAll(QString());
    return defs;
}

QStringList OdbcFieldNames(SQLHDBC dbc, const QString& tableName)
{
    const TSchemaName name(tableName);
    OdbcStatement stmt(dbc);
    const SQLRETURN r = SQLColumnsW(stmt.Handle(), nullptr, 0, name.schema.isEmpty() ? nullptr : Wide(name.schema),
                                    name.schema.isEmpty() ? 0 : SQL_NTS, Wide(name.table), SQL_NTS, nullptr, 0);
    stmt.Check(r, "SQLColumns");
    QList<QPair<int, QString>> columns;
    while (stmt.Fetch()) {
        // Columns: 4 COLUMN_NAME, 17 ORDINAL_POSITION.
        columns.append({OdbcInteger(stmt.Handle(), 17, int(columns.size()) + 1), OdbcText(stmt.Handle(), 4)});
    }
    // Stable, so rows with equal positions keep the driver's order.
    std::stable_sort(columns.begin(), columns.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    QStringList names;
    for (const auto& c : columns)
        names << c.second;
    return names;
}

QStringList FirebirdFieldNames(const TDbConnection& connection, const QString& tableName)
{
    QSqlQuery q(connection.Database());
    q.setForwardOnly(true);
    // TRIM removes the blank padding of Firebird's fixed-length name columns; the table name is
    // bound as given, so it must match the stored spelling.
    if (!q.prepare(QStringLiteral("SELECT TRIM(RDB$FIELD_NAME) FROM RDB$RELATION_FIELDS "
                                  "WHERE RDB$RELATION_NAME = ? ORDER BY RDB$FIELD_POSITION")))
        throw FirebirdFailure(q.lastError());
    q.addBindValue(tableName);
    if (!q.exec())
        throw FirebirdFailure(q.lastError());
    QStringList names;
    while (q.next())
        names << q.value(0).toString();
    return names;
}

QList<TIndexDef> FirebirdIndexDefs(const TDbConnection& connection, const QString& tableName)
{
    QSqlQuery q(connection.Database());
    q.setForwardOnly(true);
    if (!q.prepare(
            QStringLiteral("SELECT TRIM(I.RDB$INDEX_NAME), TRIM(S.RDB$FIELD_NAME), COALESCE(I.RDB$UNIQUE_FLAG, 0) "
                           "FROM RDB$INDICES I JOIN RDB$INDEX_SEGMENTS S ON S.RDB$INDEX_NAME = I.RDB$INDEX_NAME "
                           "WHERE I.RDB$RELATION_NAME = ? "
                           "ORDER BY I.RDB$INDEX_NAME, S.RDB$FIELD_POSITION")))
        throw FirebirdFailure(q.lastError());
    q.addBindValue(tableName);
    if (!q.exec())
        throw FirebirdFailure(q.lastError());
    QList<TIndexDef> defs;
    while (q.next()) {
        const QString name = q.value(0).toString();
        // The query orders by index name and then segment position, so one index's segments come
        // together; a new entry starts whenever the name differs from the last one. COALESCE turns
        // a null flag into 0, and only 1 counts as unique.
        if (defs.isEmpty() || defs.last().Name != name)
            defs.append({name, {}, q.value(2).toInt() == 1});
        defs.last().Fields << q.value(1).toString();
    }
    return defs;
}

} // namespace

namespace {

// The servers' own schemas (and MariaDB's own databases), whose tables are no company data.
bool IsSystemSchema(const QString& name)
{
    static const QStringList system{QStringLiteral("information_schema"),
                                    QStringLiteral("performance_schema"),
                                    QStringLiteral("mysql"),
                                    QStringLiteral("sys"),
                                    QStringLiteral("pg_catalog"),
                                    QStringLiteral("pg_toast")};
    // Compared without regard to case; the per-session temporary schemas are matched by their
    // prefixes.
    return system.contains(name, Qt::CaseInsensitive) || name.startsWith(QLatin1String("pg_temp_"))
           || name.startsWith(QLatin1String("pg_toast_temp_"));
}

// Tables and views as SQLTables lists them, without those of the system schemas.
QStringList OdbcTableNames(SQLHDBC dbc)
{
    QStringList names;
    OdbcStatement stmt(dbc);
    static const QString types = QStringLiteral("TABLE,VIEW");
    // Null catalog, schema and table patterns select every table; the type list is passed with its
    // length in characters.
    stmt.Check(SQLTablesW(stmt.Handle(), nullptr, 0, nullptr, 0, nullptr, 0, Wide(types), SQLSMALLINT(types.size())),
               "SQLTables");
    while (stmt.Fetch()) {
        // Column 1 is TABLE_CAT and column 2 TABLE_SCHEM; a system name in either excludes the
        // row, covering drivers that report databases as catalogs.
        if (IsSystemSchema(OdbcText(stmt.Handle(), 1)) || IsSystemSchema(OdbcText(stmt.Handle(), 2)))
            continue;
        const QString name = OdbcText(stmt.Handle(), 3);
        if (!name.isEmpty())
            names << name;
    }
    return names;
}

} // namespace

QStringList GetTableNames(const TDbConnection& connection, bool systemTables)
{
    const QSqlDatabase db = connection.Database();
    // The ODBC catalog path serves only ordinary listings of non-Firebird connections that have a
    // handle; system tables and every other case go through Qt.
    if (!systemTables && !connection.IsFirebird())
        if (const SQLHDBC dbc = OdbcConnectionHandle(connection)) {
            QStringList names = OdbcTableNames(dbc);
            // Only bare table names are kept, so a name found in two schemas appears once.
            names.removeDuplicates();
            names.sort(Qt::CaseInsensitive);
            return names;
        }
    // Tables, then views, then system tables when asked for, each pass through Qt's driver;
    // duplicates are removed and the list sorted without regard to case.
    QStringList names = db.tables(QSql::Tables);
    names << db.tables(QSql::Views);
    if (systemTables)
        names << db.tables(QSql::SystemTables);
    names.removeDuplicates();
    names.sort(Qt::CaseInsensitive);
    return names;
}

QStringList GetFieldNames(const TDbConnection& connection, const QString& tableName)
{
    // Firebird reads its system tables; any other connection needs an ODBC handle and throws
    // EDatabaseError when there is none.
    if (connection.IsFirebird())
        return FirebirdFieldNames(connection, tableName);
    return OdbcFieldNames(RequireOdbcHandle(connection), tableName);
}

QList<TIndexDef> GetIndexDefs(const TDbConnection& connection, const QString& tableName)
{
    if (connection.IsFirebird())
        return FirebirdIndexDefs(connection, tableName);
    return OdbcIndexDefs(RequireOdbcHandle(connection), tableName);
}
