/*
 * Checks that ScanSqlParameters turns each :name outside quoted text, comments and :: casts into
 * ?, listing names in order with repeats. An unclosed literal, or a colon with no name after it,
 * leaves the text unchanged. DistinctParameterNames keeps the first spelling of names equal
 * ignoring case.
 */
#include "platform/data/SqlParameters.h"
#include <gtest/gtest.h>

TEST(SqlParametersTest, FindsNamesOutsideLiteralsCommentsAndCasts)
{
    struct Case {
        const char* sql;
        const char* odbc;
        QStringList names;
    };
    const Case cases[] = {
        {"select * from t where a = :a and b=:B_2", "select * from t where a = ? and b=?", {"a", "B_2"}},
        {"select ':x', \":y\" from t where c = :c", "select ':x', \":y\" from t where c = ?", {"c"}},
        {"select 'it''s :x' from t", "select 'it''s :x' from t", {}},
        {"select a::int from t -- :x\nwhere b = :b", "select a::int from t -- :x\nwhere b = ?", {"b"}},
        {"select /* :x\n :y */ 1 where d = :d or e = :d", "select /* :x\n :y */ 1 where d = ? or e = ?", {"d", "d"}},
        {"select 'unterminated :x", "select 'unterminated :x", {}},
        {"select : x, a:", "select : x, a:", {}},
    };
    for (const auto& c : cases) {
        const TSqlParameterScan scan = ScanSqlParameters(QString::fromUtf8(c.sql));
        EXPECT_EQ(scan.sql, QString::fromUtf8(c.odbc)) << c.sql;
        EXPECT_EQ(scan.names, c.names) << c.sql;
    }
    // "A" and "b" are dropped because "a" and "B" came first.
    EXPECT_EQ(DistinctParameterNames({"a", "B", "A", "c", "b"}), QStringList({"a", "B", "c"}));
}
