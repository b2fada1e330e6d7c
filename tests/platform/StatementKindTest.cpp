/*
 * Tests ClassifyStatement, which decides whether an SQL text only reads data, and
 * StatementRefusal, which turns a classification into the message shown when a data source's query
 * is refused. Each case gives the expected reason and the word the classifier reports. Reading
 * must be true exactly when the reason is srReads. The cases cover comments, the quoting rules of
 * several engines, writing CTEs, SELECT INTO, several statements, sequence functions, locking
 * clauses, unclosed text, a NUL character and comment nesting depth.
 */
#include "platform/data/StatementKind.h"
#include <gtest/gtest.h>

namespace {

// word is the token reported: keywords come upper-cased even when written in lower case, a quoted
// name keeps its spelling ("select"), and it is empty when the text holds no word.
struct Case {
    const char* sql;
    TStatementKind::TReason reason;
    const char* word;
};

void ExpectKinds(const std::vector<Case>& cases)
{
    for (const Case& c : cases) {
        const TStatementKind kind = ClassifyStatement(QString::fromUtf8(c.sql));
        EXPECT_EQ(kind.Reason, c.reason) << c.sql;
        // Reading is not set independently: it must match the reason being srReads.
        EXPECT_EQ(kind.Reading, c.reason == TStatementKind::srReads) << c.sql;
        EXPECT_EQ(kind.Word.toStdString(), c.word) << c.sql;
    }
}

} // namespace

TEST(StatementKind, SelectsOfReportsRead)
{
    const auto reads = TStatementKind::srReads;
    // Words such as delete, update or insert appear only inside strings, quoted names, dollar
    // quotes or comments, so they do not count. A trailing ";;" is still one statement.
    ExpectKinds({
        {"select * from t", reads, "SELECT"},
        {"  -- lista\r\n/* komentarz */ SELECT a FROM t;", reads, "SELECT"},
        {"((select a from t) union (select b from u))", reads, "SELECT"},
        {"WITH RECURSIVE x(n) AS (SELECT 1) SELECT n FROM x", reads, "WITH"},
        {"select 'delete from t', \"update\" from t", reads, "SELECT"},
        {"select 'it''s -- ; /* $$' from t where b like '%--%'", reads, "SELECT"},
        {"select cast(a as varchar(5) character set win1250) from t", reads, "SELECT"},
        {"select [Nazwa klienta], `kod`, \"Zażółć\" from \"Tabela Łódź\"", reads, "SELECT"},
        {"select a from t where d >= ? and n = ? order by 1 -- koniec\r\n", reads, "SELECT"},
        {"select $$abc$$, x$y from t;;", reads, "SELECT"},
        {"select a.* from t a where a.x = 'C:\\dane\\plik' and a.y = 1e-5", reads, "SELECT"},
        {"select first 10 skip 5 gen from generatory", reads, "SELECT"},
        {"select a from t /* delete, update */ -- insert\n", reads, "SELECT"},
    });
}

TEST(StatementKind, WritingLockingAndSequenceMovingTextsAreRefused)
{
    using K = TStatementKind;
    ExpectKinds({
        {"delete from t", K::srNotSelect, "DELETE"},
        {"UPDATE t SET a = 1", K::srNotSelect, "UPDATE"},
        {"execute block as begin end", K::srNotSelect, "EXECUTE"},
        {"\"select\" from t", K::srNotSelect, "select"},
        {"", K::srNotSelect, ""},
        {"-- nic", K::srNotSelect, ""},
        {"with x as (select 1) delete from t", K::srWrites, "DELETE"},
        {"with d as (delete from t returning *) select * from d", K::srWrites, "DELETE"},
        {"select * into kopia from t", K::srWrites, "INTO"},
        {"select 1; drop table t", K::srSeveral, ";"},
        {"select gen_id(G, 1000) from rdb$database", K::srMovesSequence, "GEN_ID"},
        {"select next /* x */ value\nfor S from rdb$database", K::srMovesSequence, "NEXT VALUE FOR"},
        {"select pg_catalog.setval ('s', 1)", K::srMovesSequence, "SETVAL"},
        {"select \"nextval\"('s')", K::srMovesSequence, "NEXTVAL"},
        {"select a from t for update", K::srLocks, "FOR UPDATE"},
        {"select a from t with lock", K::srLocks, "WITH LOCK"},
        {"select a from t for key share", K::srLocks, "FOR KEY"},
        {"select a from t lock in share mode", K::srLocks, "LOCK IN SHARE"},
        {"select a from t with (updlock)", K::srLocks, "UPDLOCK"},
    });
}

// Quoting as the engines read it: what one engine takes for a name, a string or a comment another
// reads as words, and a text reads only when every reading finds a lone SELECT.
TEST(StatementKind, QuotingAnyEngineReadsOtherwiseIsRefused)
{
    using K = TStatementKind;
    ExpectKinds({
        // the texts
        {"WITH x AS (SELECT 1 AS [--]) DELETE FROM KLIENCI", K::srWrites, "DELETE"},
        {"WITH x AS (SELECT 1 AS `--`) DELETE FROM KLIENCI", K::srWrites, "DELETE"},
        {"WITH x AS (SELECT 1 AS [/*]) DELETE FROM KLIENCI", K::srUnclear, "/*"},
        {"WITH x AS (SELECT $$--$$ AS a) DELETE FROM KLIENCI", K::srWrites, "DELETE"},
        {"WITH x AS (SELECT $q$--$q$ AS a) DELETE FROM KLIENCI", K::srWrites, "DELETE"},
        {"select 1 // ; delete from KLIENCI", K::srSeveral, ";"},
        {"select E'a\\'' ; delete from KLIENCI; -- '", K::srUnclear, "'"},
        // a backslash before a quote ends the text in one engine and escapes the quote in another
        {"select 'x\\' , '; delete from t; -- '", K::srUnclear, "'"},
        {"select \"x\\\" , \"; delete from t; -- \"", K::srUnclear, "\""},
        // comments of one engine are words of another
        {"select 1 # ; delete from t", K::srSeveral, ";"},
        {"select 1 /*! ; delete from t */", K::srUnclear, "/*!"},
        {"select 1 /* /* */ ; delete from t */", K::srSeveral, ";"},
        {"select 1 --x\r; delete from t", K::srUnclear, "\\r"},
        {"select 1 --delete\n from t", K::srWrites, "DELETE"},
        // names and strings of one engine only
        {"select q'{'; delete from t; '}' from rdb$database", K::srSeveral, ";"},
        {"select $a(') ; delete from t; --')", K::srSeveral, ";"},
        {"WITH x AS (SELECT 1 AS [a]]; delete from t; --]) SELECT 1", K::srSeveral, ";"},
        {"select U&\"d\\0065lete\" from t", K::srUnclear, "U&\""},
        // what does not close
        {"select 'unclosed", K::srUnclear, "'"},
        {"select 1 /* unclosed", K::srUnclear, "/*"},
        {"select $tag$ unclosed $TAG$", K::srUnclear, "$tag$"},
        {"select [unclosed from t", K::srUnclear, "["},
    });
}

TEST(StatementKind, NulAndDeepNestingAreUnclear)
{
    // Text before the NUL is a lone SELECT, yet the whole is unclear.
    const TStatementKind nul = ClassifyStatement(QStringLiteral("select 1 from t") + QChar(0) + "; delete from t");
    EXPECT_EQ(nul.Reason, TStatementKind::srUnclear);
    // nested comments end where PostgreSQL ends them, up to a depth; deeper is not read
    const QString nested = QStringLiteral("select 1 ") + QStringLiteral("/* ").repeated(64)
                           + QStringLiteral("*/ ").repeated(64);
    // 64 nested levels still read, while 65 are unclear, so the limit lies between the two.
    EXPECT_TRUE(ClassifyStatement(nested).Reading);
    const QString deep = QStringLiteral("select 1 ") + QStringLiteral("/* ").repeated(65)
                         + QStringLiteral("*/ ").repeated(65);
    EXPECT_EQ(ClassifyStatement(deep).Reason, TStatementKind::srUnclear);
}

TEST(StatementKind, RefusalsSayWhatAndWhy)
{
    // The data set's name follows "danych" and the word is quoted. With an empty name (the next
    // case) the name and its space are simply left out.
    EXPECT_EQ(StatementRefusal(ClassifyStatement("select gen_id(G, 1) from rdb$database"), "qZam"),
              QStringLiteral("Zapytanie źródła danych qZam zmienia wartość generatora lub sekwencji (\"GEN_ID\"): "
                             "źródło danych raportu tylko odczytuje dane, więc zapytania nie wykonano."));
    EXPECT_EQ(StatementRefusal(ClassifyStatement("delete from t"), {}),
              QStringLiteral("Zapytanie źródła danych nie jest zapytaniem SELECT (\"DELETE\"): źródło danych "
                             "raportu tylko odczytuje dane, więc zapytania nie wykonano."));
    EXPECT_TRUE(StatementRefusal(ClassifyStatement("select 1 /*"), "q")
                    .startsWith("Tekstu zapytania źródła danych q nie da się odczytać jednoznacznie"));
    // A text that reads gives an empty refusal, meaning no message.
    EXPECT_TRUE(StatementRefusal(ClassifyStatement("select 1"), "q").isEmpty());
}
