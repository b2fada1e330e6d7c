// The users-database data module: the connection, the table components and the schema
// of the program's own tables.
#pragma once
#include "platform/Firebird.h"
#include "shell/QrSlave.h"
#include <QObject>
#include <QSqlDatabase>
#include <functional>
#include <map>

namespace shell {

// One of the program's own tables: DDL texts and the names that go with them.
struct OwnTable {
    QString name;
    QString generator;
    QString trigger;
    QString index; // empty: no index
    QString indexColumn;
    QString createTable; // CREATE TABLE text
    int progress;        // splash progress shown before it is created
    QString createTrigger() const;
    QString createIndex() const;
};

// The 14 tables in the order they are created.
const std::vector<OwnTable>& OwnTables();
// The own tables the users database lacks, in that order; throws on a server error.
QStringList MissingOwnTables(QSqlDatabase db = UsersDatabase());

// How a workstation connects to the users database: its transactions read committed (rec_version)
// and nowait.
platform::FbConnectParams UsersConnectParams(const QString& databaseName);

class TIBDLOG : public QObject {
    Q_OBJECT
public:
    explicit TIBDLOG(QObject* parent = nullptr);
    ~TIBDLOG() override;

    // Opens IBDBTolvidarA on the database name (embedded file or host:/path); in start modes 2 and 5
    // the own tables are created where missing and upgraded. Throws platform::FbError.
    void Open(const QString& databaseName, int startMode);
    void Close();
    QSqlDatabase IBDBTolvidarA() const { return UsersDatabase(); }

    // Table components by component name ("T_GUI_MENU" ...).
    const TIBTable& Table(const QString& component) const;

    // Receives the splash progress (0..99) during schema work.
    std::function<void(int)> SetSplashProgress;

    // Creates every missing own table with its generator, trigger and index, then adds the upgrade column.
    void IBDBTolvidarAAfterConnect();
    // Create-if-missing for one table; errors are rolled back and swallowed.
    void CreateOwnTable(const OwnTable& table);

private:
    std::map<QString, TIBTable> m_tables;
    int m_startMode = 0;
};

// The one data module, created during the splash phase.
TIBDLOG* IBDLOG();
void SetIBDLOG(TIBDLOG* module);

} // namespace shell
