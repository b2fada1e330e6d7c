// Token kinds of the SQL tokenizer.
#pragma once

namespace sqlparser {

enum TSQLToken {
    stSymbol,
    stQuotedSymbol,
    stString,
    stDelimitier,
    stParameter,
    stNumber,
    stComment,
    stComma,
    stPeriod,
    stEQ,
    stLParen,
    stRParen,
    stOther,
    stPlaceHolder,
    stSubStatementEnd,
    stEnd
};

const char* SQLTokenName(TSQLToken token);

} // namespace sqlparser
