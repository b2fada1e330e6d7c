// Statements that would run for hours stop at "Anuluj" and at the command time-out, on SQLite (its
// ODBC driver) and embedded Firebird, at their source: the connection serves the next statement.
// Texts come whole across every piece boundary; a text longer than the data sets keep comes cut,
// marked and told of.
#include "DataSetFixture.h"
#include "platform/AppPaths.h"
#include "platform/Dialogs.h"
#include "platform/Firebird.h"
#include "platform/data/ADODataSet.h"
#include "platform/data/RowCursor.h"
#include "platform/data/StatementWait.h"
#include <QElapsedTimer>
#include <QSqlError>
#include <QSqlQuery>
#include <gtest/gtest.h>

using platform::Firebird;

namespace {

// Runs statements on the Firebird file through a connection of the test's own; `texts` are bound
// in turn to the "?" of the last statement.
void OnFirebird(const QString& file, const QStringList& statements, const QStringList& texts = {})
{
    const QString name = QStringLiteral("stop-setup");
    {
        QSqlDatabase db = Firebird::open(name, platform::FbConnectParams(file));
        QSqlQuery q(db);
        for (const QString& s : statements)
            ASSERT_TRUE(q.exec(s)) << s.toStdString() << ": " << q.lastError().text().toStdString();
        if (!texts.isEmpty()) {
            ASSERT_TRUE(q.prepare(QStringLiteral("INSERT INTO TEKSTY VALUES (?, ?, ?)")));
            for (qsizetype i = 0; i < texts.size(); ++i) {
                q.bindValue(0, int(i));
                q.bindValue(1, texts[i].size() <= 8191 ? QVariant(texts[i]) : QVariant(QMetaType::fromType<QString>()));
                q.bindValue(2, texts[i]);
                ASSERT_TRUE(q.exec()) << q.lastError().text().toStdString();
            }
        }
    }
    QSqlDatabase::removeDatabase(name);
}

class StatementStop : public ::testing::Test {
protected:
    void SetUp() override
    {
        platform::setConfigDir(tmp.file("cfg"));
        datatest::UseTestOdbcConfig();
        Firebird::createDatabase(firebirdFile, "SYSDBA", {});
        engines = datatest::EndlessStatements(sqliteFile, firebirdFile);
    }
    void TearDown() override { platform::setConfigDir({}); }

    static std::unique_ptr<TADOQuery> Query(const QString& connection, const QString& sql, int timeout = 30)
    {
        auto q = std::make_unique<TADOQuery>();
        q->SetName(QStringLiteral("qDane"));
        q->SetConnectionString(connection);
        q->SetSQLText(sql);
        q->SetCommandTimeout(timeout);
        return q;
    }

    testsupport::TempDir tmp;
    QString sqliteFile = tmp.file("firma.db");
    QString firebirdFile = tmp.file("firma.fdb");
    QList<datatest::TEndlessStatement> engines;
};

TEST_F(StatementStop, AnulujStopsTheStatementAtItsSourceAndTheDatabaseServesTheNext)
{
    for (const datatest::TEndlessStatement& e : engines) {
        const bool firebird = QLatin1String(e.engine) == QLatin1String("Firebird");
        // Another data set of the database keeps a statement running meanwhile.
        auto keeper = Query(e.connection, e.one);
        keeper->Open();
        const QStringList connections = datatest::OpenDataConnections();
        auto endless = Query(e.connection, e.endless);
        int polls = 0;
        {
            const platform::TStatementWaitScope anuluj([&polls](qint64) {
                ++polls;
                return true;
            });
            EXPECT_THROW(endless->Open(), ECommandCancelled) << e.engine;
        }
        EXPECT_GE(polls, 1) << e.engine;
        EXPECT_FALSE(endless->Active()) << e.engine;
        // Stopped by the driver, not left running.
        EXPECT_EQ(platform::StatementCallsLeftRunning(), 0) << e.engine;
        auto next = Query(e.connection, e.one);
        next->Open();
        EXPECT_EQ(next->Fields(0)->AsInteger(), 1) << e.engine;
        // Firebird's cancel stops that statement alone: its connection goes on. SQLite's stops every
        // statement of the connection until none runs: the next statement gets a connection of its own.
        if (firebird) {
            EXPECT_EQ(datatest::OpenDataConnections(), connections);
        }
        keeper->First();
        EXPECT_EQ(keeper->Fields(0)->AsInteger(), 1) << e.engine;
    }
}

const QString kTimedOut = QStringLiteral(
    "Zapytanie źródła danych qDane trwało dłużej, niż pozwala limit czasu, i zostało "
    "przerwane. Zawęź zapytanie (na przykład warunkiem WHERE) albo zwiększ limit "
    "czasu.");

TEST_F(StatementStop, TheCommandTimeoutStopsTheStatementAndSaysSo)
{
    for (const datatest::TEndlessStatement& e : engines) {
        auto q = Query(e.connection, e.endless, 1);
        try {
            q->Open();
            ADD_FAILURE() << e.engine << " opened";
        } catch (const ECommandTimeout& failure) {
            // The sentence names the data set; the limit, and the driver's text when it stopped the
            // statement itself, follow as the detail.
            EXPECT_EQ(int(failure.Failure()), int(TDbFailure::Timeout));
            EXPECT_TRUE(failure.Message().startsWith(kTimedOut)) << failure.Message().toStdString();
            EXPECT_TRUE(failure.Message().contains(QStringLiteral("\n\nSzczegóły: Limit czasu zapytania: 1 s.")))
                << failure.Message().toStdString();
        }
        EXPECT_FALSE(q->Active()) << e.engine;
        // The same data set goes on with another statement.
        q->SetSQLText(e.one);
        q->Open();
        EXPECT_EQ(q->Fields(0)->AsInteger(), 1) << e.engine;
    }
}

TEST_F(StatementStop, AStatementStoppedBetweenItsRowsEndsTheWalkAndRunsAgainLater)
{
    // Three rows at once, then none for hours.
    auto q = Query(
        engines[0].connection,
        "with recursive c(x) as (select 1 union all select x + 1 from c) select x from c where x <= 3 or x < 0");
    q->Open();
    QList<int> rows{q->Fields(0)->AsInteger()};
    {
        const platform::TStatementWaitScope anuluj([](qint64) { return true; });
        try {
            for (q->Next(); !q->Eof(); q->Next())
                rows << q->Fields(0)->AsInteger();
            ADD_FAILURE() << "the walk ended";
        } catch (const ECommandCancelled&) {
        }
    }
    EXPECT_EQ(rows, QList<int>({1, 2, 3}));
    q->Close();
    q->SetSQLText(engines[0].one);
    q->Open();
    EXPECT_EQ(q->Fields(0)->AsInteger(), 1);
}

TEST_F(StatementStop, CountingRowsThatNeverEndWaitsLikeAStatementAndStopsAtAnulujOrTheTimeout)
{
    for (const datatest::TEndlessStatement& e : engines) {
        for (const bool anuluj : {true, false}) {
            auto q = Query(e.connection, e.rows, anuluj ? 0 : 1);
            q->Open();
            int polls = 0;
            {
                const platform::TStatementWaitScope wait([&](qint64) {
                    ++polls;
                    return anuluj;
                });
                if (anuluj) {
                    EXPECT_THROW(q->RecordCount(), ECommandCancelled) << e.engine;
                } else {
                    EXPECT_THROW(q->RecordCount(), ECommandTimeout) << e.engine;
                }
            }
            // The count showed its wait, and its statement stopped at the driver.
            EXPECT_GE(polls, 1) << e.engine;
            EXPECT_EQ(platform::StatementCallsLeftRunning(), 0) << e.engine;
            // The data set reads again from its first row.
            q->First();
            EXPECT_EQ(q->Fields(0)->AsInteger(), 1) << e.engine;
        }
    }
}

TEST_F(StatementStop, TheCallersOwnCancelStopsTheStatementItWaitsFor)
{
    for (const datatest::TEndlessStatement& e : engines) {
        auto q = Query(e.connection, e.endless, 600);
        QElapsedTimer waited;
        waited.start();
        {
            // No window: only the caller's cancel, asked after a while.
            const platform::TStatementStopScope cancel([&waited] { return waited.elapsed() > 300; });
            EXPECT_THROW(q->Open(), ECommandCancelled) << e.engine;
        }
        EXPECT_FALSE(q->Active()) << e.engine;
        EXPECT_EQ(platform::StatementCallsLeftRunning(), 0) << e.engine;
        q->SetSQLText(e.one);
        q->Open();
        EXPECT_EQ(q->Fields(0)->AsInteger(), 1) << e.engine;
    }
}

TEST_F(StatementStop, AResultReadPartWayOrCancelledLeavesTheDatabaseToOtherStatements)
{
    for (const datatest::TEndlessStatement& e : engines) {
        // One data set stays part-way through its rows, another's count was cancelled.
        auto partWay = Query(e.connection, e.rows);
        partWay->Open();
        partWay->Next();
        auto counted = Query(e.connection, e.rows);
        counted->Open();
        {
            const platform::TStatementWaitScope anuluj([](qint64) { return true; });
            EXPECT_THROW(counted->RecordCount(), ECommandCancelled) << e.engine;
        }
        // Another statement on the database runs at once (its time-out would tell otherwise).
        auto next = Query(e.connection, e.one, 10);
        next->Open();
        EXPECT_EQ(next->Fields(0)->AsInteger(), 1) << e.engine;
        EXPECT_EQ(platform::StatementCallsLeftRunning(), 0) << e.engine;
        // The part-way walk goes on where it was.
        partWay->Next();
        EXPECT_EQ(partWay->Fields(0)->AsInteger(), QLatin1String(e.engine) == QLatin1String("Firebird") ? 1 : 3)
            << e.engine;
    }
}

TEST_F(StatementStop, TextsComeWholeAcrossEveryPieceBoundary)
{
    QStringList texts;
    for (const datatest::TBoundaryText& t : datatest::BoundaryTexts())
        texts << t.text;
    // SQLite: a text column; Firebird: a VARCHAR where the text fits one, and a text blob.
    QStringList inserts;
    for (qsizetype i = 0; i < texts.size(); ++i)
        inserts << QStringLiteral("INSERT INTO TEKSTY VALUES (%1, '%2')").arg(i).arg(texts[i]);
    datatest::Exec(sqliteFile, QStringList{"CREATE TABLE TEKSTY (ID INTEGER, T TEXT)"} + inserts);
    OnFirebird(firebirdFile,
               {"CREATE TABLE TEKSTY (ID INTEGER, V VARCHAR(8191) CHARACTER SET UTF8, T BLOB SUB_TYPE TEXT "
                "CHARACTER SET UTF8)"},
               texts);
    for (const datatest::TEndlessStatement& e : engines) {
        const bool firebird = QLatin1String(e.engine) == QLatin1String("Firebird");
        auto q = Query(e.connection, firebird ? QStringLiteral("select ID, T, V from TEKSTY order by ID")
                                              : QStringLiteral("select ID, T from TEKSTY order by ID"));
        q->Open();
        int row = 0;
        for (; !q->Eof(); q->Next(), ++row) {
            const QString& expected = texts.at(q->Fields(0)->AsInteger());
            EXPECT_EQ(q->Fields(1)->AsString(), expected) << e.engine << " length " << expected.size();
            if (firebird && expected.size() <= 8191) {
                EXPECT_EQ(q->Fields(2)->AsString(), expected) << e.engine << " VARCHAR length " << expected.size();
            }
        }
        EXPECT_EQ(row, texts.size()) << e.engine;
    }
}

TEST_F(StatementStop, ATextLongerThanTheDataSetsKeepComesCutMarkedAndToldOnce)
{
    const QString polish(kMaxTextLength + 1, u'ż');
    OnFirebird(firebirdFile,
               {"CREATE TABLE TEKSTY (ID INTEGER, V VARCHAR(10), T BLOB SUB_TYPE TEXT CHARACTER SET UTF8)"},
               {QString(kMaxTextLength, u'ż'), polish, polish + polish});
    const QString sqlite = QStringLiteral("select 0 as ID, replace(hex(zeroblob(%1)), '00', 'ż') as T union all "
                                          "select 1, replace(hex(zeroblob(%2)), '00', 'ż') union all "
                                          "select 2, replace(hex(zeroblob(%3)), '00', 'ż') order by 1")
                               .arg(kMaxTextLength)
                               .arg(kMaxTextLength + 1)
                               .arg(kMaxTextLength * 3);
    for (const datatest::TEndlessStatement& e : engines) {
        const bool firebird = QLatin1String(e.engine) == QLatin1String("Firebird");
        auto q = Query(e.connection, firebird ? QStringLiteral("select ID, T from TEKSTY order by ID") : sqlite);
        platform::ScriptedDialogs dialogs;
        dialogs.answerResult(1);
        q->Open();
        QStringList values;
        for (; !q->Eof(); q->Next())
            values << q->Fields(1)->AsString();
        const QString cut = QString(kMaxTextLength, u'ż') + kCutMark;
        ASSERT_EQ(values.size(), 3) << e.engine;
        EXPECT_TRUE(values[0] == QString(kMaxTextLength, u'ż')) << e.engine << " " << values[0].size();
        EXPECT_TRUE(values[1] == cut) << e.engine << " " << values[1].size() << " " << values[1].right(5).toStdString();
        EXPECT_TRUE(values[2] == cut) << e.engine << " " << values[2].size() << " " << values[2].right(5).toStdString();
        ASSERT_EQ(dialogs.asked().size(), 1u) << e.engine;
        EXPECT_EQ(dialogs.asked()[0].text,
                  QStringLiteral("Źródło danych qDane: tekst w polu T jest dłuższy niż 1 000 000 znaków. Odczytano "
                                 "tylko jego początek, a miejsce obcięcia oznaczono znakami […]."))
            << e.engine;
    }
}

} // namespace
