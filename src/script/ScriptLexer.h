// Tokens of a script text: names, numbers, texts, symbols and the reserved words, each
// with its line and column. Comments ({ }, (* *), //) and blanks are dropped.
#pragma once
#include <QString>
#include <vector>

namespace script {

// clang-format off
enum class TTok : quint8 {
    Eof, Ident, IntLit, FloatLit, StrLit,
    Semicolon, Comma, Colon, Dot, Assign, LParen, RParen,
    Plus, Minus, Star, Slash, Eq, Ne, Lt, Gt, Le, Ge,
    // reserved words
    And, Begin, Div, Do, Downto, Else, End, Exit, False, For, Function, If, Mod, Not, Or,
    Procedure, Program, Repeat, Then, To, True, Until, Uses, Var, While,
};
// clang-format on

struct TToken {
    TTok kind = TTok::Eof;
    int line = 0;
    int col = 0;
    QString text;       // as written; the value of a text literal
    qint64 integer = 0; // value of an integer literal
    double number = 0;  // value of a real literal
};

// Splits the text into tokens ending with one Eof token. Throws EScriptError (Compile) with
// the position of a character that starts no token, an unterminated comment or text, a
// character code out of range or an integer literal beyond 64 bits.
std::vector<TToken> Tokenize(const QString& text);

// How a token reads in a message: 'end', ';', the name or literal as written, "koniec tekstu".
QString TokenText(const TToken& token);

} // namespace script
