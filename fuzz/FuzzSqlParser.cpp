// The SQL tokenizer and statement parser on any text: no crash, no undefined
// behaviour, and a text that parses without error comes back exactly.
#include "SQL_Parser/AdvancedSQLParser.h"
#include "SQL_Parser/Exceptions.h"
#include "SQL_Parser/SQLTableReferences.h"
#include <QStringList>
#include <cstdio>
#include <cstdlib>

using namespace sqlparser;

namespace {

// The first byte chooses how the rest becomes text: UTF-8, or raw UTF-16
// (lone surrogates included), set as one text or as lines.
QString TextOf(const std::uint8_t* data, std::size_t size, bool& asLines)
{
    const std::uint8_t mode = size ? data[0] : 0;
    asLines = mode & 2;
    const char* rest = reinterpret_cast<const char*>(data) + (size ? 1 : 0);
    const std::size_t length = size ? size - 1 : 0;
    if (mode & 1)
        return QString(reinterpret_cast<const QChar*>(rest), qsizetype(length / 2));
    return QString::fromUtf8(rest, qsizetype(length));
}

[[noreturn]] void Mismatch(const char* what, const QString& expected, const QString& actual)
{
    std::fprintf(stderr, "%s does not give the text back\nexpected: %s\nactual:   %s\n", what,
                 expected.toUtf8().constData(), actual.toUtf8().constData());
    std::abort();
}

void Tokenize(const QString& text)
{
    TgaBasicSQLParser scanner;
    try {
        scanner.SetText(text);
        while (scanner.TokenType() != stEnd)
            scanner.NextToken();
    } catch (const Exception&) {
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    bool asLines = false;
    const QString text = TextOf(data, size, asLines);
    Tokenize(text);

    TgaAdvancedSQLParser parser;
    bool failed = false;
    try {
        if (asLines)
            parser.SetSQLText(text.split(QLatin1Char('\n')));
        else
            parser.SetText(text);
        if (parser.Text().isEmpty())
            parser.Reset();
        while (parser.TokenType() != stEnd)
            parser.NextToken();
    } catch (const Exception&) {
        failed = true;
    }
    TgaCustomSQLStatement* statement = parser.CurrentStatement();
    if (!failed) {
        if (statement->AsString() != parser.Text())
            Mismatch("AsString", parser.Text(), statement->AsString());
        if (statement->OriginalSQL()->AsString() != parser.Text())
            Mismatch("OriginalSQL", parser.Text(), statement->OriginalSQL()->AsString());
    }
    // What a caller reads after a parse, failed or not.
    TgaListOfSQLTokenLists* tables = statement->AllTables();
    for (TdllNode* n = tables->Head()->dllnNext; n != tables->Tail(); n = n->dllnNext) {
        const auto* table = static_cast<TgaSQLTable*>(n->dllnData);
        (void)table->TableName();
        (void)table->TableAlias();
        (void)table->TablePrefix();
    }
    return 0;
}
