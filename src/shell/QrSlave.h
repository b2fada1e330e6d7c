// Database and dataset routines shared by every part that touches the users database,
// plus small literal, text and picture helpers. Statements and local SQL are in
// QrSlaveStatements.cpp, the rest in QrSlaveTransactions, QrSlaveLiterals, QrSlaveScreen
// and QrSlaveDigest.
#pragma once
#include "platform/Abort.h"
#include "platform/MemTable.h"
#include <QDate>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <stdexcept>

class QImage;
class QPaintDevice;
class QSqlQuery;

namespace platform {
class FbError;
class LocalSql;
} // namespace platform

namespace shell {

// Name of the users-database connection; an absent database argument means this one.
inline const QString kUsersConnection = QStringLiteral("IBDBTolvidarA");
// The users database; on a server, a connection the server dropped is first opened again when
// the server answers (one try, no question).
QSqlDatabase UsersDatabase();
// Throws the users database's failure (a lost connection ...) when no statement can run on it now:
// a command that needs the database asks this before it opens a window.
void CheckUsersDatabase();
// CheckUsersDatabase for a command about to open a window: false, the user told why, when the
// database is away.
bool UsersDatabaseAnswers();
// How the user is told of a lost connection: at length the first time after the server went away,
// in short at each later action, and not again within one action (until the program waits for the
// user again: every statement that fails in it fails for the same cause).
enum class LostConnectionNote { Full, Short, None };
LostConnectionNote NoteLostConnection();
// Called when the note has been shown: the action ends when the program next waits for the user.
void LostConnectionNoteShown();

// A users-database table as the data module knows it: the table's name and the key column
// (the index field names) under which per-user rows are saved.
struct TIBTable {
    QString TableName;
    QString IndexFieldNames;
    QSqlDatabase Database = UsersDatabase();
};

// Statement text with its parameters, in order.
struct SqlStatement {
    QString text;
    QVector<QPair<QString, QVariant>> params;
};

// Throws std::invalid_argument unless the name is a plain SQL identifier.
QString CheckIdentifier(const QString& name);

// Statement builders.
SqlStatement BuildUpsertSQL(const platform::MemTable& source, const QStringList& fields, const QString& table,
                            const QStringList& matching);
SqlStatement BuildInsertSQL(const platform::MemTable& source, const QStringList& fields, const QString& table);
QString JoinWithCommas(const QStringList& items);

// Writers; server errors propagate as platform::FbError.
bool UpsertDataSet(const platform::MemTable& dataSet, const QString& table, const QStringList& matching,
                   QSqlDatabase db = UsersDatabase(), const QStringList& excluded = {});
bool SaveToTable(platform::MemTable& table, const TIBTable& target, const QVariant& keyValue,
                 QSqlDatabase db = UsersDatabase(), const QStringList& excluded = {});
void ExecIBQuery(const QString& sql, QSqlDatabase db);
void CreateGenerator(const QString& name, QSqlDatabase db);
void AddColumnIfMissing(const QString& table, const QString& column, const QString& clause,
                        QSqlDatabase db = UsersDatabase());

// Readers and loaders.
bool TableExists(const QString& name, QSqlDatabase db);
bool GeneratorExists(const QString& name, QSqlDatabase db);
bool TriggerExists(const QString& name, QSqlDatabase db);
int LoadByKey(platform::MemTable& target, const QString& table, const QString& keyColumn, QSqlDatabase db,
              bool clearFirst, const QString& keyValue);
int LoadByTwoKeys(platform::MemTable& target, const QString& table, const QString& keyColumn1, QSqlDatabase db,
                  bool clearFirst, const QVariant& value1, const QVariant& value2, const QString& keyColumn2);
void AppendFromQuery(platform::MemTable& target, QSqlQuery& query);
void AppendFromDataSet(platform::MemTable& target, const platform::MemTable& source);
void LoadClientFromQuery(platform::MemTable& client, QSqlQuery& query);
void CopyFieldDefs(const TIBTable& table, platform::MemTable& client);
void CopyTableDefs(const TIBTable& table, platform::MemTable& client);
bool FieldExists(const platform::MemTable& client, const QString& name);
// A query bound to the database; runs in the database's current transaction when one is open.
QSqlQuery CreateIBQuery(QSqlDatabase db);

// Transactions on the database's connection; never raise.
void StartIBTransaction(QSqlDatabase db = UsersDatabase());
void CommitIBTransaction(QSqlDatabase db = UsersDatabase());
void RollbackIBTransaction(QSqlDatabase db = UsersDatabase());

// Local SQL over one in-memory table under the alias "local"; false when the statement failed.
bool ExecLocalSQL(platform::MemTable* dataSet, const QString& statement);
void SetLocalSQLFormats(platform::LocalSql& query);

// Literals and small helpers.
QString FloatToSQL(double value, int decimals);
QString DateToSQL(const QDate& date);
QString BoolText(int value);
int TriState(int value, int fallback);
bool InList(const QString& text, const QStringList& items);
bool SameTextUpper(const QString& a, const QString& b);
QString TrimRightSpaces(const QString& text);
bool LeftButtonDown();
int TaskbarHeight();
QPointF PixelsPerMM(const QPaintDevice* device);

// The messages of a lost connection to a database server: the first while the server is away, and
// the one of a later action.
QString LostConnectionText(const platform::FbError& error);
QString LostConnectionShortText(const platform::FbError& error);

// Shows the exception being handled (call inside a catch block) with the message dialog: a driver's
// or server's text as its first diagnostic; nothing for EAbort; a lost connection of a server as
// NoteLostConnection says. What is not shown is written to the log with its reason. Never raises.
void ReportException();

// Loads a picture file (PNG, JPEG, bitmap, GIF ...) into picture through the one picture reader;
// false (picture unchanged) when it cannot be read.
bool LoadPictureFile(const QString& fileName, QImage* picture);
// The same for a picture held in memory (a blob).
bool LoadPictureData(const QByteArray& data, QImage* picture);

// MD5 of the text as 32 upper-case hexadecimal characters: the text is taken in WIN1250, then
// as 7-bit ASCII with "?" for every other character (the digest the program family stores).
QString MD5Hex(const QString& text);

} // namespace shell
