/*
 * Builds the files and settings the data-layer tests connect to. One lazily created temporary
 * folder holds the unixODBC configuration and the DSN's SQLite file, and UseTestOdbcConfig writes
 * them once and points the environment at them. Exec fills SQLite files through Qt's own QSQLITE
 * driver, independent of ODBC, and RunInAnotherProgram does the same through a separate sqlite3
 * process. The remaining functions produce fixed statements and texts sized around buffer
 * boundaries.
 */
#include "DataSetFixture.h"
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <stdexcept>

namespace datatest {

namespace {

// A function-local static, so the folder is created on first use and removed at program exit.
// Every path handed out points into this one folder for the whole run.
QTemporaryDir& ConfigDir()
{
    static QTemporaryDir dir;
    return dir;
}

// An existing file is truncated, and a file that cannot be opened stops the setup with an
// exception naming the path.
void WriteFile(const QString& path, const QByteArray& text)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw std::runtime_error("cannot write " + path.toStdString());
    f.write(text);
}

} // namespace

QString OdbcConfigDir()
{
    return ConfigDir().path();
}

QString DsnDatabase()
{
    return ConfigDir().filePath(QStringLiteral("dsn.db"));
}

void UseTestOdbcConfig()
{
    // done is set before the files are written, so a call after one that threw returns without
    // trying again.
    static bool done = false;
    if (done)
        return;
    done = true;
    const QString dir = ConfigDir().path();
    WriteFile(dir + QStringLiteral("/odbcinst.ini"),
              "[SQLite3]\nDescription=SQLite3 ODBC Driver\nDriver=libsqlite3odbc.so\nSetup=libsqlite3odbc.so\n"
              "[PostgreSQL Unicode]\nDriver=psqlodbcw.so\n[MariaDB Unicode]\nDriver=libmaodbc.so\n");
    // The DSN names a database file in the same folder, under the driver section "SQLite3" written
    // just above.
    const QByteArray dsn = "[TolvidarTest]\nDriver=SQLite3\nDatabase=" + DsnDatabase().toUtf8() + "\n";
    WriteFile(dir + QStringLiteral("/odbc.ini"), dsn);
    // unixODBC reads ODBCSYSINI as the folder of odbcinst.ini and ODBCINI as the odbc.ini file.
    // Both are set only after the files exist.
    qputenv("ODBCSYSINI", dir.toUtf8());
    qputenv("ODBCINI", (dir + QStringLiteral("/odbc.ini")).toUtf8());
}

void Exec(const QString& file, const QStringList& statements)
{
    const QString name = QStringLiteral("datatest-setup");
    {
        // A fixed connection name is used. The inner block destroys the QSqlQuery and QSqlDatabase
        // handles before removeDatabase, which Qt expects when a connection is removed.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(file);
        if (!db.open())
            throw std::runtime_error(db.lastError().text().toStdString());
        QSqlQuery q(db);
        // Stops at the first failing statement and reports that statement's text along with the
        // driver's error.
        for (const QString& s : statements)
            if (!q.exec(s))
                throw std::runtime_error((s + QStringLiteral(": ") + q.lastError().text()).toStdString());
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
}

QString RunInAnotherProgram(const QString& file, const QString& statement)
{
    QProcess sqlite;
    // The file and the statement are passed as separate arguments, so no shell quoting is
    // involved.
    sqlite.start(QStringLiteral("sqlite3"), {file, statement});
    if (!sqlite.waitForFinished(60'000))
        return QStringLiteral("sqlite3 did not end");
    const QString said = QString::fromLocal8Bit(sqlite.readAllStandardError()).trimmed();
    // Success needs a normal exit, exit code 0 and nothing on standard error. A failure with a
    // silent standard error still returns a non-empty message.
    if (sqlite.exitStatus() == QProcess::NormalExit && sqlite.exitCode() == 0 && said.isEmpty())
        return {};
    return said.isEmpty() ? QStringLiteral("sqlite3 failed") : said;
}

void CreateSalesDatabase(const QString& file)
{
    // LINES holds a SOUTH 2023 row with no ORDERS row, and two NORTH 2023 rows inserted out of
    // ITEM order. The second order's NOTE is NULL, and the titles hold non-ASCII letters.
    Exec(file, {
                   "CREATE TABLE ORDERS (REGION VARCHAR(10), YEAR INTEGER, TITLE VARCHAR(40), AMOUNT DOUBLE, "
                   "PRICE NUMERIC(12,2), SOLD TIMESTAMP, NOTE TEXT)",
                   "INSERT INTO ORDERS VALUES ('NORTH', 2023, 'Północ 23', 10.5, 1.25, '2023-05-01 10:00:00', 'a')",
                   "INSERT INTO ORDERS VALUES ('NORTH', 2024, 'Północ 24', 20.0, 2.50, '2024-05-01 10:00:00', NULL)",
                   "INSERT INTO ORDERS VALUES ('SOUTH', 2024, 'Południe 24', 30.25, 3.75, '2024-06-01 12:30:00', 'c')",
                   "CREATE TABLE LINES (REGION VARCHAR(10), YEAR INTEGER, ITEM VARCHAR(20), QTY INTEGER)",
                   "INSERT INTO LINES VALUES ('NORTH', 2023, 'n23-b', 2)",
                   "INSERT INTO LINES VALUES ('NORTH', 2023, 'n23-a', 1)",
                   "INSERT INTO LINES VALUES ('NORTH', 2024, 'n24-a', 3)",
                   "INSERT INTO LINES VALUES ('SOUTH', 2023, 'wrong-year', 9)",
                   "INSERT INTO LINES VALUES ('SOUTH', 2024, 's24-a', 4)",
                   "INSERT INTO LINES VALUES ('SOUTH', 2024, 's24-b', 5)",
                   "CREATE INDEX IDX_LINES_KEY ON LINES (REGION, YEAR)",
                   "CREATE INDEX IDX_LINES_ITEM ON LINES (ITEM)",
               });
}

QString OdbcString(const QString& file)
{
    // The driver name must match the "SQLite3" section that UseTestOdbcConfig writes into
    // odbcinst.ini.
    return QStringLiteral("Driver=SQLite3;Database=") + file;
}

QList<TEndlessStatement> EndlessStatements(const QString& sqliteFile, const QString& firebirdFile)
{
    // Only the SQLite file is prepared here; the Firebird file is used as given.
    Exec(sqliteFile, {"CREATE TABLE T (N INTEGER)", "INSERT INTO T VALUES (1)"});
    return {{"SQLite", OdbcString(sqliteFile),
             "with recursive c(x) as (select 1 union all select x + 1 from c) select max(x) as N from c",
             "select N from T", "with recursive c(x) as (select 1 union all select x + 1 from c) select x as N from c"},
            {"Firebird", "DRIVER=Firebird/InterBase(r) driver;DBNAME=" + firebirdFile,
             "select count(*) as N from rdb$types a, rdb$types b, rdb$types c, rdb$types d",
             "select 1 as N from rdb$database",
             "select 1 as N from rdb$types a, rdb$types b, rdb$types c, rdb$types d"}};
}

TBoundaryText BoundaryText(const QString& letter, int length)
{
    TBoundaryText t{letter, length, 0, 0, {}};
    // For example, "😀" is two UTF-16 units, so length 8 gives letters = 7/2 = 3 and bs = 7 − 6 =
    // 1, and the text is "a", three emoji and "b": 1 + 6 + 1 = 8 units. Length 1 gives only "a".
    t.letters = (length - 1) / int(letter.size());
    t.bs = length - 1 - t.letters * int(letter.size());
    t.text = QStringLiteral("a") + letter.repeated(t.letters) + QString(t.bs, u'b');
    return t;
}

QString LongParagraph(int length)
{
    const QString words = QStringLiteral("Zażółć gęślą jaźń, \"cytat\" <&> ");
    QString text;
    text.reserve(length + words.size());
    // The words are repeated until they reach length, then cut, possibly inside a word. Every
    // character is in the BMP, so units and characters agree.
    while (text.size() < length)
        text += words;
    text.truncate(length);
    return text;
}

QList<TBoundaryText> BoundaryTexts()
{
    QList<TBoundaryText> texts;
    // Four letters times twenty lengths gives 80 texts, grouped by letter.
    for (const QString& letter : {QStringLiteral("x"), QStringLiteral("ż"), QStringLiteral("€"), QStringLiteral("😀")})
        for (int length : {1,    255,  256,  257,  1023, 1024,  1025,  2047,  2048,  2049,
                           4095, 4096, 4097, 8190, 8191, 16383, 16384, 32767, 32768, 100000})
            texts << BoundaryText(letter, length);
    return texts;
}

QStringList OpenDataConnections()
{
    QStringList names;
    // Picks from Qt's registered connection names those with the data layer's prefix.
    for (const QString& n : QSqlDatabase::connectionNames())
        if (n.startsWith(QLatin1String("tolvidar-data-")))
            names << n;
    return names;
}

} // namespace datatest
