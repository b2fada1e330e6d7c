// Offline packages over a remote SQLite database reached through the SQLite ODBC driver: the remote
// database, a report over it, the users database with the user's alias to it, and looks into
// package files.
#pragma once
#include "DataSetFixture.h"
#include "TestSupport.h"
#include "UsersDbFixture.h"
#include "platform/data/ADODataSet.h"
#include "reports/QuickRepExt.h"
#include <QByteArray>
#include <QStringList>
#include <gtest/gtest.h>
#include <memory>

class TQRLabelExt;

namespace olptest {

extern const QString kQuerySql;

// The remote database: three tables, the orders with a value of every kind the copy maps.
void CreateRemote(const QString& file);
// A report with a table over MIASTA, a query over KLIENCI and ZAMOWIENIA (the report's data set,
// printed by a detail band) and a label.
std::unique_ptr<TQuickRepExt> MakePackageReport(const QString& connection);
TADOQuery* Query(const TQuickRepExt& r);
TADOTable* Table(const TQuickRepExt& r);
TQRLabelExt* Label(const TQuickRepExt& r);
// Every row of an open data set, values as text, fields separated by "|".
QStringList Rows(TDataSet& ds);
// Runs a statement on a package (attached without its triggers) and gives its rows as text.
QStringList PackageRows(const QString& package, const QString& sql);
void ExecOnPackage(const QString& package, const QString& sql);
// What a package holds: its template and data-set rows (the file's bytes change with every
// attachment, which counts transactions in it).
QStringList PackageContent(const QString& package);
// A file's bytes as a digest: the same file byte for byte.
QByteArray FileDigest(const QString& file);

class PackageTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    QString remote() const { return tmp.file("zdalna/firma.db"); }
    // The string the package stores, and the user's alias FIRMA (SQLite has no logins to ask for).
    QString connection() const
    {
        return datatest::OdbcString(remote()) + QStringLiteral(";Persist Security Info=True");
    }
    // In a folder whose name a connection string would read apart, as a user's folder may be.
    QString package() const { return tmp.file("pakiety;{2024}/sprzedaz.olp"); }
    // The remote database's folder goes away (nothing can create the file there) and comes back.
    void HideRemote();
    void ShowRemote();
    // The package folder's entries, hidden ones included.
    QStringList PackageFolder() const;
    // Saves the report as the package.
    void SavePackage();
    std::unique_ptr<TQuickRepExt> Open() const;

    testsupport::TempDir tmp;
    testsupport::UsersDb users{tmp};
};

} // namespace olptest
