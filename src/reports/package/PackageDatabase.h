// An offline package file: a Firebird database with the report's template row, one row per
// data set (its snapshot, source and tag) and the local copies of the tables its queries read.
#pragma once
#include <QByteArray>
#include <QDateTime>
#include <QSqlDatabase>
#include <QSqlError>
#include <QString>
#include <QTemporaryDir>
#include <memory>
#include <stdexcept>
#include <vector>

namespace platform {
class TTrustedPackageFile;
}

namespace olp {

// A package step that failed: the result code it ends the operation with and the reason.
class EPackageError : public std::runtime_error {
public:
    EPackageError(int code, const QString& reason);
    int Code() const { return FCode; }
    const QString& Reason() const { return FReason; }

private:
    int FCode;
    QString FReason;
};

// The engine's text of a failed statement.
QString SqlErrorText(const QSqlError& error);

// A row of tDataSet.
struct TPackageRow {
    int Id = 0;
    QByteArray DataSet; // the snapshot
    QString TableName;
    QString ConnectString;
    QString DataSetName;
    QString Sql;
    int Tag = 0;
};

// The connection string by which data sets reach the package's table copies; no password
// (the SYSDBA password setting applies when it opens).
QString LocalConnectionString(const QString& packagePath);

// Who vouches for a package file before the engine attaches it.
enum class TPackageTrust {
    Made,     // made by this run of the program (TPackageDatabase::Create)
    Rebuilt,  // made anew by the checking process from a package from elsewhere (PackageFileCheck.h)
    Checking, // a package from elsewhere, read in the checking process: a failed open leaves the engine alone
    Foreign,  // anything else: first read in the checking process, which must be able to rebuild it
};

class TPackageDatabase {
public:
    // Creates a new package file (dialect 3, UTF8 texts) to be filled and then put in place whole:
    // pages are not forced to the disk one by one meanwhile. Throws EPackageError 2.
    static void Create(const QString& path);
    // Pages of a package that is to be filled (false), or that is complete (true), are forced to the
    // disk at once; needs the only attachment. Throws EPackageError 7.
    static void SetForcedWrites(const QString& path, bool on);

    // Opens the package without its database triggers and, unless the program made it, checks that
    // it holds nothing but what the program makes in a package (PackageCheck.h); throws EPackageError
    // 7 with the engine's reason or the foreign objects found. The engine writes to a file it opens: a package from
    // elsewhere is opened through a copy first (ReadPackage). A foreign file is rebuilt apart first,
    // the rebuild thrown away (RebuildPackageApart, which may also throw EAbort).
    TPackageDatabase(const QString& path, TPackageTrust trust);
    ~TPackageDatabase();
    TPackageDatabase(const TPackageDatabase&) = delete;
    TPackageDatabase& operator=(const TPackageDatabase&) = delete;

    QSqlDatabase Database() const;
    const QString& Path() const { return FPath; }

    // tRepTemplate and tDataSet with their generators and triggers; throws EPackageError 3 or 4.
    void CreateSchema();
    // Each of the two alone.
    void CreateTemplateTable();
    void CreateDataSetTable();
    // Throws EPackageError 5 / 8.
    void InsertTemplate(const QByteArray& report);
    void UpdateTemplate(const QByteArray& report);
    // The template of the first row; throws EPackageError 11 when there is none or the table
    // cannot be read.
    QByteArray ReadTemplate();
    // Every data-set row in ID order; throws EPackageError 12 when the table cannot be read.
    std::vector<TPackageRow> ReadRows();
    // Throws EPackageError 6 (insert) / 9 (update, delete). A row with an ID keeps it.
    void InsertRow(const TPackageRow& row);
    // The generator of tDataSet's IDs goes on after `id`; throws EPackageError 6.
    void SetLastRowId(int id);
    void UpdateRow(const TPackageRow& row, bool withSnapshot);
    void DeleteRow(int id);

    // Runs one statement; throws EPackageError with `code`.
    void Exec(const QString& sql, int code);
    // Whether a table of exactly that (stored) name exists.
    bool TableExists(const QString& storedName);

private:
    QString FPath;
    QString FConnection;
};

// A private package made anew from a package from elsewhere by the checking process, checked
// (PackageCheck.h) and vouched for, that data sets may read while it lives: the package's own file,
// and its pages, are never attached here, so opening it never writes it.
struct TCheckedPackage {
    TCheckedPackage();
    ~TCheckedPackage();
    TCheckedPackage(const TCheckedPackage&) = delete;
    TCheckedPackage& operator=(const TCheckedPackage&) = delete;
    const QString& Path() const { return FPath; }

    QTemporaryDir FFolder;
    QString FPath; // set once the rebuild passed the checks
    std::unique_ptr<platform::TTrustedPackageFile> FTrust;
};

// What a package holds for opening it: the report, the data-set rows and the checked rebuild its data
// sets read when no alias reaches their source.
struct TPackageContent {
    QByteArray Template;
    std::vector<TPackageRow> Rows;
    std::shared_ptr<const TCheckedPackage> Copy;
};

// Reads a package through a private copy of it, which the checking process reads and rebuilds; the
// program attaches only the rebuild, checked as it opens: a package that is refused, or that cannot
// be read, stays as it was, byte for byte. Throws EPackageError (7, 11, 12) with a reason that names
// `path`, EAbort when the user stopped the check.
TPackageContent ReadPackage(const QString& path);

} // namespace olp
