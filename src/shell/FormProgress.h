// The progress window of offline-package creation, which also holds per-operation values
// (connection-string override, meta-SQL, offline-package flag and path); the wait windows
// shown while queries and data sources open; starting external programs.
#pragma once
#include "platform/OverrideCursor.h"
#include "platform/data/ADOConnection.h"
#include "platform/data/ADODataSet.h"
#include "query/QueryDatabase.h"
#include "shell/ReportHolder.h"
#include <QDialog>
#include <QWidget>
#include <optional>

class QIODevice;
class QLabel;
class QProgressBar;
class QStatusBar;
class QTimer;

namespace shell {

class TFormProgress : public QDialog, public TReportHolder {
    Q_OBJECT
public:
    explicit TFormProgress(QWidget* parent = nullptr);
    ~TFormProgress() override;

    // The query builder's definition for a parameterised query, built from its parameters and the
    // stored definition read from the stream's current position; empty when the SQL already carries
    // the separator or the query has no parameters.
    QString LoadMetaSQL(TADOQuery* query, QIODevice* stream);
    // The rest of the stream, from its current position, as text; kept in sMetaSQL.
    void SetMetaSql(QIODevice* stream);

    QProgressBar* ProgressBar1 = nullptr;
    QLabel* Label1 = nullptr;
    QStatusBar* StatusBar1 = nullptr;

    // The data-source wizard's connection, its test query and the query builder's database on it.
    TADOConnection ADOConnection1;
    TADOQuery ADOQuery1;
    query::TatADODatabase atADODatabase1;
};

// The holder window of the run (created at start); nullptr before.
TFormProgress* FormProgress();
// The holder window; a hidden one is made when the run has none yet.
TFormProgress& HolderForm();

// Wait window while an SQL query opens; the busy cursor is on while it is shown.
class TOpenSQL_form : public QWidget {
    Q_OBJECT
public:
    explicit TOpenSQL_form(QWidget* parent = nullptr);

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    // Also restored when the window is freed while shown.
    std::optional<OverrideCursor> m_busy;
};

// Wait window while data sources connect; its progress bar moves every 10 seconds. The busy
// cursor is on while it is shown.
class TfrmOpenDataSource : public QWidget {
    Q_OBJECT
public:
    explicit TfrmOpenDataSource(QWidget* parent = nullptr);
    QProgressBar* ProgressBar() const { return m_progress; }
    void Timer1Timer();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QProgressBar* m_progress;
    QTimer* m_timer;
    std::optional<OverrideCursor> m_busy;
};

// Starts a program file (no arguments); 0 on success, else the system error code after the
// message naming the file.
int ExecuteProgram(const QString& programFile, int showState = 1);
void RunProgram(const QString& programFile, int showState = 1);

} // namespace shell
