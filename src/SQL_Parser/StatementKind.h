// What a statement text does, told from its words: whether it only reads.
#pragma once
#include <QString>

namespace sqlparser {

struct TStatementKind {
    bool Reading = false; // a SELECT, or WITH ... SELECT, that writes nothing
    QString Word;         // the word that decided (SELECT, DELETE, INTO, ";" ...); empty for an empty text
};

// A text reads when its first word (after opening parentheses) is SELECT or WITH, no word
// of a writing statement (INSERT, UPDATE, DELETE, MERGE, INTO, CREATE, ALTER, DROP, EXECUTE
// ...) stands anywhere in it, apart from FOR UPDATE, and no second statement follows a ";".
// Quoted names, strings and comments are not words.
TStatementKind ClassifyStatement(const QString& sql);

} // namespace sqlparser
