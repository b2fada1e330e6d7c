/*
 * Checks ClassifyStatement against a table of texts, testing whether each is reported as reading
 * and which word is named for it.
 */
#include "SQL_Parser/StatementKind.h"
#include <gtest/gtest.h>

using sqlparser::ClassifyStatement;

TEST(StatementKind, OnlySelectAndWithSelectRead)
{
    struct Case {
        const char* sql;
        bool reading;
        const char* word;
    };
    // Leading comments and parentheses are skipped, and quoted words are ignored. WITH before a
    // SELECT reads, but a WITH before or containing DELETE does not. SELECT ... INTO names "INTO"
    // and a second statement names ";", neither reading. An unclosed quote does not read, and
    // empty or comment-only text gives an empty word.
    const Case cases[] = {
        {"select * from t", true, "SELECT"},
        {"  -- lista\n/* komentarz */ SELECT a FROM t;", true, "SELECT"},
        {"((select a from t) union (select b from u))", true, "SELECT"},
        {"WITH RECURSIVE x(n) AS (SELECT 1) SELECT n FROM x", true, "WITH"},
        {"select a from t for update", true, "SELECT"},
        {"select 'delete from t', \"update\" from t", true, "SELECT"},
        {"select cast(a as varchar(5) character set win1250) from t", true, "SELECT"},
        {"delete from t", false, "DELETE"},
        {"UPDATE t SET a = 1", false, "UPDATE"},
        {"insert into t values (1)", false, "INSERT"},
        {"execute procedure p", false, "EXECUTE"},
        {"with x as (select 1) delete from t", false, "DELETE"},
        {"with d as (delete from t returning *) select * from d", false, "DELETE"},
        {"select * into kopia from t", false, "INTO"},
        {"select 1; drop table t", false, ";"},
        {"select 'unclosed", false, "SELECT"},
        {"", false, ""},
        {"-- nic", false, ""},
    };
    for (const Case& c : cases) {
        const sqlparser::TStatementKind kind = ClassifyStatement(QString::fromUtf8(c.sql));
        EXPECT_EQ(kind.Reading, c.reading) << c.sql;
        // Streaming the SQL text into each check makes a failure name its case.
        EXPECT_EQ(kind.Word, QString::fromLatin1(c.word)) << c.sql;
    }
}
