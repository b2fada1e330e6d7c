/*
 * Creates, opens and edits package files as Firebird databases, each under its own numbered Qt
 * connection. Reads and writes of tRepTemplate and tDataSet go through prepared statements, and
 * every failure is mapped to an EPackageError carrying the operation's code. A file of Foreign
 * trust is first rebuilt in a throw-away folder by the checking process, and one not Made or
 * Rebuilt is checked for foreign objects after it opens. ReadPackage copies a received file into a
 * private temporary folder, has the checking process rebuild it, and opens only the rebuild. It
 * then hands the folder, the rebuild and its trust to the caller through a shared pointer.
 */
#include "reports/package/PackageDatabase.h"
#include "platform/AppPaths.h"
#include "platform/SystemReason.h"
#include "platform/Firebird.h"
#include "platform/data/ConnectionString.h"
#include "platform/data/DatabaseTrust.h"
#include "reports/package/PackageCheck.h"
#include "reports/package/PackageCodes.h"
#include "reports/package/PackageFileCheck.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QTemporaryDir>
#include <QSqlQuery>
#include <QVariant>

namespace olp {

namespace {

// Supplies the DATA_ timestamp that every write stamps.
QVariant Now()
{
    return QDateTime::currentDateTime();
}

// Keeps a NULL column as a null QString, so a TPackageRow can tell NULL from an empty text.
QString NullableText(const QVariant& v)
{
    return v.isNull() ? QString() : v.toString();
}

// An empty text is stored as one, not as NULL.
QVariant Text(const QString& s)
{
    // A null QString is bound as "" because table_name and connect_string are NOT NULL columns.
    return s.isNull() ? QVariant(QStringLiteral("")) : QVariant(s);
}

// Prepares a statement; throws EPackageError with `code`.
QSqlQuery Prepared(const QSqlDatabase& db, const QString& sql, int code)
{
    // Positional binds later follow the order in which the named placeholders appear in the
    // statement.
    QSqlQuery q(db);
    if (!q.prepare(sql))
        throw EPackageError(code, SqlErrorText(q.lastError()));
    return q;
}

} // namespace

// Uses the engine's text first and the driver's text second. The result is empty when both are
// empty.
QString SqlErrorText(const QSqlError& error)
{
    QString text = error.databaseText().trimmed();
    if (text.isEmpty())
        text = error.driverText().trimmed();
    return text;
}

// what() joins the code's text and the reason, while Reason() keeps the reason alone so that
// ReadPackage can rewrite the paths in it and throw again with the same code.
EPackageError::EPackageError(int code, const QString& reason)
    : std::runtime_error((CodeText(code) + QStringLiteral(" ") + reason).toStdString()), FCode(code), FReason(reason)
{
}

QString LocalConnectionString(const QString& packagePath)
{
    // Logs in as sysdba with no password in the string itself.
    return QStringLiteral("DRIVER=Firebird/InterBase(r) driver; UID=sysdba;DBNAME=") + OdbcValue(packagePath);
}

void TPackageDatabase::Create(const QString& path)
{
    try {
        // Any engine failure during creation or the forced-writes change is reported as code 2.
        platform::Firebird::createDatabase(path, QStringLiteral("SYSDBA"), {}, QStringLiteral("UTF8"));
        platform::Firebird::setForcedWrites(path, false);
    } catch (const platform::FbError& e) {
        throw EPackageError(pcCannotCreateFile, e.message());
    }
}

void TPackageDatabase::SetForcedWrites(const QString& path, bool on)
{
    try {
        // Both directions map an engine failure to code 7.
        platform::Firebird::setForcedWrites(path, on);
    } catch (const platform::FbError& e) {
        throw EPackageError(pcCannotOpenFile, e.message());
    }
}

TPackageDatabase::TPackageDatabase(const QString& path, TPackageTrust trust) : FPath(path)
{
    if (trust == TPackageTrust::Foreign) {
        // The folder and the rebuild in it are deleted when scratch goes out of scope at the end
        // of this block. The rebuild only shows that the checking process could read and rebuild
        // the file.
        const QTemporaryDir scratch(platform::tempDir() + QStringLiteral("/pakiet-XXXXXX"));
        if (!scratch.isValid())
            throw EPackageError(pcCannotOpenFile, platform::SystemReason(scratch.errorString()));
        RebuildPackageApart(path, scratch.filePath(QStringLiteral("sprawdzenie.olp")), path);
    }
    // Each construction takes the next number, so two open packages never share a Qt connection
    // name. For example, the second package becomes "tolvidar-package-2".
    static int counter = 0;
    FConnection = QStringLiteral("tolvidar-package-%1").arg(++counter);
    platform::FbConnectParams params(path);
    // Database triggers are kept from running when this connection attaches.
    params.noDbTriggers = true;
    try {
        platform::Firebird::open(FConnection, params);
    } catch (const platform::FbError& e) {
        throw EPackageError(pcCannotOpenFile, e.message());
    }
    // What the program made itself, or rebuilt from a checked package, holds only what it writes.
    if (trust == TPackageTrust::Made || trust == TPackageTrust::Rebuilt)
        return;
    // When the constructor throws, the destructor does not run. The connection is therefore closed
    // here for every trust level except Checking, whose process exits after reporting the failure.
    try {
        CheckPackageObjects(Database());
    } catch (...) {
        // A damaged file can hold the engine's detach for ever: the checking process ends instead.
        if (trust != TPackageTrust::Checking)
            platform::Firebird::close(FConnection);
        throw;
    }
}

TPackageDatabase::~TPackageDatabase()
{
    platform::Firebird::close(FConnection);
}

// Passing false returns the connection opened in the constructor without opening it again.
QSqlDatabase TPackageDatabase::Database() const
{
    return QSqlDatabase::database(FConnection, false);
}

void TPackageDatabase::Exec(const QString& sql, int code)
{
    QSqlQuery q(Database());
    if (!q.exec(sql))
        throw EPackageError(code, SqlErrorText(q.lastError()));
}

void TPackageDatabase::CreateSchema()
{
    // The template table comes first. A failure in the second leaves the first in place.
    CreateTemplateTable();
    CreateDataSetTable();
}

// The generator and trigger names are unquoted, so they are stored in upper case. They must stay
// in step with the names PackageCheck.cpp accepts, or every package the program writes would be
// refused when opened from elsewhere.
void TPackageDatabase::CreateTemplateTable()
{
    Exec(QStringLiteral("CREATE TABLE tRepTemplate (ID INTEGER NOT NULL,REP_TEMPLATE BLOB NOT NULL,DATA_ TIMESTAMP NOT "
                        "NULL)"),
         pcCannotCreateTemplateTable);
    Exec(QStringLiteral("CREATE GENERATOR tRepTemplate_ID_GEN"), pcCannotCreateTemplateTable);
    Exec(QStringLiteral("CREATE TRIGGER BI_tRepTemplate_ID FOR tRepTemplate ACTIVE BEFORE INSERT POSITION 0 AS BEGIN "
                        "IF (NEW.ID IS NULL) THEN NEW.ID = GEN_ID(tRepTemplate_ID_GEN, 1);END"),
         pcCannotCreateTemplateTable);
}

void TPackageDatabase::CreateDataSetTable()
{
    Exec(QStringLiteral("CREATE TABLE tDataSet (ID INTEGER NOT NULL,data_set BLOB NOT NULL,table_name varchar(200) NOT "
                        "NULL,connect_string VARCHAR(900) NOT NULL,dataset_name VARCHAR(100),sql varchar(2000),tag_ "
                        "INTEGER,DATA_ TIMESTAMP NOT NULL)"),
         pcCannotCreateDataSetTable);
    Exec(QStringLiteral("CREATE GENERATOR tDataSet_ID_GEN"), pcCannotCreateDataSetTable);
    Exec(QStringLiteral("CREATE TRIGGER BI_tDataSet_ID FOR tDataSet ACTIVE BEFORE INSERT POSITION 0 AS BEGIN IF "
                        "(NEW.ID IS NULL) THEN NEW.ID = GEN_ID(tDataSet_ID_GEN, 1);END"),
         pcCannotCreateDataSetTable);
}

// ID is left out so that the BEFORE INSERT trigger takes it from the generator.
void TPackageDatabase::InsertTemplate(const QByteArray& report)
{
    QSqlQuery q = Prepared(
        Database(), QStringLiteral("insert into tRepTemplate (rep_template,data_) values (:REP_TEMPLATE,:DATA_)"),
        pcTemplateWriteError);
    q.bindValue(0, report);
    q.bindValue(1, Now());
    if (!q.exec())
        throw EPackageError(pcTemplateWriteError, SqlErrorText(q.lastError()));
}

// The statement has no WHERE clause, so every template row is rewritten. ReadTemplate reads the
// one with the lowest ID.
void TPackageDatabase::UpdateTemplate(const QByteArray& report)
{
    QSqlQuery q = Prepared(Database(),
                           QStringLiteral("update tRepTemplate set rep_template=:REP_TEMPLATE,data_=:DATA_"),
                           pcTemplateUpdateError);
    q.bindValue(0, report);
    q.bindValue(1, Now());
    if (!q.exec())
        throw EPackageError(pcTemplateUpdateError, SqlErrorText(q.lastError()));
}

QByteArray TPackageDatabase::ReadTemplate()
{
    QSqlQuery q(Database());
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral("select rep_template from treptemplate order by id")))
        throw EPackageError(pcNoTemplate, SqlErrorText(q.lastError()));
    // A fetch error is told apart from an empty table, which is reported as a package holding no
    // report.
    if (!q.next())
        throw EPackageError(pcNoTemplate, q.lastError().isValid() ? SqlErrorText(q.lastError())
                                                                  : QStringLiteral("pakiet nie zawiera raportu"));
    return q.value(0).toByteArray();
}

// NULL text columns stay null QStrings, while a NULL id or tag_ becomes 0 through toInt().
std::vector<TPackageRow> TPackageDatabase::ReadRows()
{
    QSqlQuery q(Database());
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral(
            "select id,data_set,table_name,connect_string,dataset_name,sql,tag_ from tdataset order by id")))
        throw EPackageError(pcNoDataSets, SqlErrorText(q.lastError()));
    std::vector<TPackageRow> rows;
    while (q.next()) {
        TPackageRow row;
        row.Id = q.value(0).toInt();
        row.DataSet = q.value(1).toByteArray();
        row.TableName = NullableText(q.value(2));
        row.ConnectString = NullableText(q.value(3));
        row.DataSetName = NullableText(q.value(4));
        row.Sql = NullableText(q.value(5));
        row.Tag = q.value(6).toInt();
        rows.push_back(std::move(row));
    }
    if (q.lastError().isValid())
        throw EPackageError(pcNoDataSets, SqlErrorText(q.lastError()));
    return rows;
}

void TPackageDatabase::InsertRow(const TPackageRow& row)
{
    QSqlQuery q = Prepared(Database(),
                           QStringLiteral("insert into tdataset (data_set,table_name,connect_string,dataset_name,sql,"
                                          "tag_,data_,id) values (:data_set,:table_name,:connect_string,:dataset_name,"
                                          ":sql,:tag_,:data_,:id)"),
                           pcDataSetWriteError);
    q.bindValue(0, row.DataSet);
    q.bindValue(1, Text(row.TableName));
    q.bindValue(2, Text(row.ConnectString));
    q.bindValue(3, Text(row.DataSetName));
    q.bindValue(4, Text(row.Sql));
    q.bindValue(5, row.Tag);
    q.bindValue(6, Now());
    // A row with an ID above 0 keeps it. Otherwise a typed NULL integer is bound, so the trigger
    // assigns the next generator value; for example, Id 0 gets the next value and Id 5 stays 5.
    q.bindValue(7, row.Id > 0 ? QVariant(row.Id) : QVariant(QMetaType(QMetaType::Int)));
    if (!q.exec())
        throw EPackageError(pcDataSetWriteError, SqlErrorText(q.lastError()));
}

// If the copied rows have IDs 3 and 7 and this is called with 7, the next insert without an ID
// gets 8, because GEN_ID adds 1 before returning.
void TPackageDatabase::SetLastRowId(int id)
{
    Exec(QStringLiteral("SET GENERATOR tDataSet_ID_GEN TO %1").arg(id), pcDataSetWriteError);
}

// Without the snapshot, data_set is left untouched. dataset_name is never changed by either
// statement.
void TPackageDatabase::UpdateRow(const TPackageRow& row, bool withSnapshot)
{
    QSqlQuery q = Prepared(Database(),
                           withSnapshot
                               ? QStringLiteral("update tdataset set data_set=:data_set, sql=:sql, data_=:data_, "
                                                "table_name=:table_name, connect_string=:connect_string, "
                                                "tag_=:tag_ where id=:id")
                               : QStringLiteral("update tdataset set sql=:sql, data_=:data_, "
                                                "table_name=:table_name, connect_string=:connect_string, "
                                                "tag_=:tag_ where id=:id"),
                           pcDataSetUpdateError);
    if (withSnapshot)
        q.bindValue(0, row.DataSet);
    // Indices shift by one with the snapshot. For example, id is bound at 6 with the snapshot and
    // at 5 without it.
    const int first = withSnapshot ? 1 : 0;
    q.bindValue(first, Text(row.Sql));
    q.bindValue(first + 1, Now());
    q.bindValue(first + 2, Text(row.TableName));
    q.bindValue(first + 3, Text(row.ConnectString));
    q.bindValue(first + 4, row.Tag);
    q.bindValue(first + 5, row.Id);
    if (!q.exec())
        throw EPackageError(pcDataSetUpdateError, SqlErrorText(q.lastError()));
}

void TPackageDatabase::DeleteRow(int id)
{
    // A delete failure uses the update code, 9.
    QSqlQuery q = Prepared(Database(), QStringLiteral("delete from tdataset where id=:id"), pcDataSetUpdateError);
    q.bindValue(0, id);
    if (!q.exec())
        throw EPackageError(pcDataSetUpdateError, SqlErrorText(q.lastError()));
}

// The name must match the stored form exactly, for example "TDATASET" and not "tDataSet". A
// prepare or exec failure also gives false.
bool TPackageDatabase::TableExists(const QString& storedName)
{
    QSqlQuery q(Database());
    q.prepare(QStringLiteral("select 1 from rdb$relations where rdb$relation_name = ?"));
    q.bindValue(0, storedName);
    return q.exec() && q.next();
}

// The defaults are defined here, where TTrustedPackageFile is complete, because the unique_ptr's
// deleter needs the full type.
TCheckedPackage::TCheckedPackage() = default;
TCheckedPackage::~TCheckedPackage() = default;

TPackageContent ReadPackage(const QString& path)
{
    auto checked = std::make_shared<TCheckedPackage>();
    const QString copy = checked->FFolder.filePath(QStringLiteral("odebrany.olp"));
    const QString rebuilt = checked->FFolder.filePath(QStringLiteral("pakiet.olp"));
    // Engine reasons name the private copy or the rebuild. For example, a reason mentioning the
    // temporary odebrany.olp is shown with the user's own path instead.
    const auto naming = [&](const QString& reason) {
        const QString shown = QDir::toNativeSeparators(path);
        return QString(reason).replace(copy, shown).replace(rebuilt, shown);
    };
    if (!QFileInfo(path).isFile())
        throw EPackageError(pcCannotOpenFile, QStringLiteral("Nie znaleziono pliku bazy danych: %1").arg(path));
    {
        QFile source(path);
        // The reason comes from the folder when the folder could not be made, and from the copy
        // otherwise. The source file is only read here.
        if (!checked->FFolder.isValid() || !source.copy(copy))
            throw EPackageError(pcCannotOpenFile,
                                QStringLiteral("Nie można odczytać pliku %1: %2")
                                    .arg(path, checked->FFolder.isValid()
                                                   ? platform::SystemReason(source.errorString())
                                                   : platform::SystemReason(checked->FFolder.errorString())));
    }
    try {
        // The pages from elsewhere are read in the checking process only.
        RebuildPackageApart(copy, rebuilt, path);
        // Only the rebuild is needed from here on.
        QFile::remove(copy);
        TPackageContent content;
        {
            // The block closes this connection before the rebuild is handed over with its trust.
            TPackageDatabase db(rebuilt, TPackageTrust::Rebuilt);
            content.Template = db.ReadTemplate();
            content.Rows = db.ReadRows();
        }
        // FPath is set only after both reads have succeeded.
        checked->FPath = rebuilt;
        checked->FTrust = std::make_unique<platform::TTrustedPackageFile>(rebuilt);
        // Keeps the temporary folder alive. QTemporaryDir removes it, together with the rebuild,
        // when the last owner lets go.
        content.Copy = std::move(checked);
        return content;
    } catch (const EPackageError& e) {
        // Only EPackageError has its reason rewritten, and EAbort passes through unchanged. Either
        // way, checked is released and its folder removed.
        throw EPackageError(e.Code(), naming(e.Reason()));
    }
}

} // namespace olp
