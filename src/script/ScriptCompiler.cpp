/*
 * Compiles a Pascal-like script text into a TScriptProgram made of flat tables (statements,
 * expressions, argument lists, constants, global and local types, routines, host functions) whose
 * nodes refer to one another by index. TScriptCompiler::Compile creates a Parser for that one call
 * and points FParser at it, so AddDeclaration, for example from the FOnUses callback that UseUnit
 * calls while compiling, adds host functions through the same parser; outside Compile it throws.
 * The parser is recursive descent over the tokens from Tokenize: it resolves names in FLocals,
 * then FGlobals, checks types as it builds each node and inserts Integer-to-Double widening. Every
 * error throws EScriptError with the line and column of the offending token, and both statement
 * nesting and expression-tree height are capped at MaxNesting.
 */
#include "script/ScriptCompiler.h"
#include "script/ScriptLexer.h"
#include <QHash>
#include <QSet>
#include <limits>

namespace script {

namespace {

// kind tells which table index points into: a global or local slot for Variable, routines for
// Routine, hosts for Host; type is the variable's type or the result type.
struct Symbol {
    enum Kind : quint8 { Variable, Routine, Host };
    Kind kind = Variable;
    TScriptType type = TScriptType::Void;
    int index = -1;
};

// Polish names of token kinds for "Oczekiwano X, a jest Y" messages; kinds without an entry read
// "innego słowa".
QString KindText(TTok kind)
{
    switch (kind) {
    case TTok::Ident: return QStringLiteral("nazwy");
    case TTok::Semicolon: return QStringLiteral("';'");
    case TTok::Comma: return QStringLiteral("','");
    case TTok::Colon: return QStringLiteral("':'");
    case TTok::Dot: return QStringLiteral("'.'");
    case TTok::Assign: return QStringLiteral("':='");
    case TTok::LParen: return QStringLiteral("'('");
    case TTok::RParen: return QStringLiteral("')'");
    case TTok::Begin: return QStringLiteral("'begin'");
    case TTok::End: return QStringLiteral("'end'");
    case TTok::Then: return QStringLiteral("'then'");
    case TTok::Do: return QStringLiteral("'do'");
    case TTok::To: return QStringLiteral("'to'");
    case TTok::Until: return QStringLiteral("'until'");
    case TTok::Eof: return QStringLiteral("końca tekstu");
    default: return QStringLiteral("innego słowa");
    }
}

bool IsNumeric(TScriptType t)
{
    return t == TScriptType::Integer || t == TScriptType::Double;
}

// Called only after ParseExpr has checked for a comparison token, so the Eq default covers
// TTok::Eq itself.
TRel RelationOf(TTok kind)
{
    switch (kind) {
    case TTok::Ne: return TRel::Ne;
    case TTok::Lt: return TRel::Lt;
    case TTok::Gt: return TRel::Gt;
    case TTok::Le: return TRel::Le;
    case TTok::Ge: return TRel::Ge;
    default: return TRel::Eq;
    }
}

} // namespace

class TScriptCompiler::Parser {
public:
    // The program is shared so the compiled result outlives the parser that built it.
    explicit Parser(TScriptCompiler& owner) : FOwner(owner), FProgram(std::make_shared<TScriptProgram>()) {}

    std::shared_ptr<const TScriptProgram> Compile(const QString& text)
    {
        FTokens = Tokenize(text);
        // SYSTEM is requested before parsing, at the first token's position, so an error for it
        // points at the start of the text.
        UseUnit(QStringLiteral("SYSTEM"), FTokens.front());
        ParseProgram();
        return FProgram;
    }

    void AddDeclaration(const QString& declaration)
    {
        // The declaration is read with the script's own parser over its own tokens.
        std::vector<TToken> saved = std::move(FTokens);
        const size_t savedPos = FPos;
        FTokens = Tokenize(declaration);
        FPos = 0;
        const Header h = ParseHeader();
        // The trailing ';' is optional, but nothing may follow it.
        Accept(TTok::Semicolon);
        if (Tok().kind != TTok::Eof)
            Fail(QStringLiteral("Oczekiwano końca deklaracji, a jest %1").arg(TokenText(Tok())), Tok());
        TScriptProgram::HostFunction host;
        host.name = h.name.toUpper();
        host.result = h.result;
        for (const auto& p : h.params)
            host.params.push_back(p.second);
        // Declared among the globals, so a host function clashes with any script name of the same
        // spelling; its index is the position push_back gives it next.
        Declare(FGlobals, h.nameTok, {Symbol::Host, h.result, int(FProgram->hosts.size())});
        FProgram->hosts.push_back(std::move(host));
        FTokens = std::move(saved);
        FPos = savedPos;
    }

private:
    struct Header {
        TToken nameTok;
        QString name;
        bool function = false;
        std::vector<std::pair<TToken, TScriptType>> params;
        TScriptType result = TScriptType::Void;
    };

    // Counts nesting while the parser descends; too deep a script is refused.
    struct Nesting {
        Parser& p;
        Nesting(Parser& parser, const TToken& at) : p(parser)
        {
            if (++p.FDepth > MaxNesting)
                p.Fail(QStringLiteral("Zbyt głębokie zagnieżdżenie"), at);
        }
        ~Nesting() { --p.FDepth; }
    };

    // ---- tokens ---------------------------------------------------------------------

    const TToken& Tok() const { return FTokens[FPos]; }
    // Clamped to the last token, so lookahead at the end of text sees the final token instead of
    // reading past the vector.
    const TToken& Peek() const { return FTokens[std::min(FPos + 1, FTokens.size() - 1)]; }
    // Never moves past the last token, so Tok() at the end keeps returning that final token.
    void Next()
    {
        if (FPos + 1 < FTokens.size())
            ++FPos;
    }
    bool Accept(TTok kind)
    {
        if (Tok().kind != kind)
            return false;
        Next();
        return true;
    }
    const TToken& Expect(TTok kind)
    {
        if (Tok().kind != kind)
            Fail(QStringLiteral("Oczekiwano %1, a jest %2").arg(KindText(kind), TokenText(Tok())), Tok());
        const TToken& t = Tok();
        Next();
        return t;
    }
    [[noreturn]] void Fail(const QString& message, const TToken& at) const
    {
        throw EScriptError(EScriptError::Compile, message, at.line, at.col);
    }
    [[noreturn]] void Fail(const QString& message, int line, int col) const
    {
        throw EScriptError(EScriptError::Compile, message, line, col);
    }

    // ---- names ----------------------------------------------------------------------

    void Declare(QHash<QString, Symbol>& scope, const TToken& name, const Symbol& symbol)
    {
        // Keys are upper-cased, making names case-insensitive: "Suma" and "SUMA" clash.
        const QString key = name.text.toUpper();
        if (scope.contains(key))
            Fail(QStringLiteral("Powtórzony identyfikator '%1'").arg(name.text), name);
        scope.insert(key, symbol);
    }

    // A variable of the routine being compiled (local) or of the script (global).
    bool FindVariable(const QString& key, Symbol& symbol, bool& local) const
    {
        // Locals are searched only while a routine is being compiled and hide globals of the same
        // name.
        if (FRoutine >= 0)
            if (const auto it = FLocals.constFind(key); it != FLocals.constEnd()) {
                symbol = *it;
                local = true;
                return true;
            }
        const auto it = FGlobals.constFind(key);
        // A global routine or host function is not a variable, so callers go on to treat the name
        // as a call.
        if (it == FGlobals.constEnd() || it->kind != Symbol::Variable)
            return false;
        symbol = *it;
        local = false;
        return true;
    }

    // Each unit is asked of FOnUses once per compile; a missing callback or a false answer is an
    // error.
    void UseUnit(const QString& name, const TToken& at)
    {
        const QString key = name.toUpper();
        if (FUnits.contains(key))
            return;
        if (!FOwner.FOnUses || !FOwner.FOnUses(FOwner, key))
            Fail(QStringLiteral("Nieznany moduł '%1'").arg(name), at);
        FUnits.insert(key);
    }

    // The four type names are matched case-insensitively; anything else fails.
    TScriptType ParseType()
    {
        const TToken& t = Expect(TTok::Ident);
        const QString key = t.text.toUpper();
        if (key == QLatin1String("INTEGER"))
            return TScriptType::Integer;
        if (key == QLatin1String("STRING"))
            return TScriptType::String;
        if (key == QLatin1String("BOOLEAN"))
            return TScriptType::Boolean;
        if (key == QLatin1String("DOUBLE"))
            return TScriptType::Double;
        Fail(QStringLiteral("Nieznany typ '%1'").arg(t.text), t);
    }

    // ---- declarations -----------------------------------------------------------------

    void ParseProgram()
    {
        // The program header is optional and its name is not kept.
        if (Accept(TTok::Program)) {
            Expect(TTok::Ident);
            Expect(TTok::Semicolon);
        }
        if (Accept(TTok::Uses)) {
            do {
                const TToken& unit = Expect(TTok::Ident);
                UseUnit(unit.text, unit);
            } while (Accept(TTok::Comma));
            Expect(TTok::Semicolon);
        }
        // Var sections and routines may come in any order and number before the main begin.
        for (;;) {
            if (Tok().kind == TTok::Var)
                ParseVarSection();
            else if (Tok().kind == TTok::Procedure || Tok().kind == TTok::Function)
                ParseRoutine();
            else
                break;
        }
        Expect(TTok::Begin);
        FProgram->main = ParseCompound();
        Expect(TTok::Dot);
    }

    void ParseVarSection()
    {
        // Skips 'var'; the section continues while the next line starts with an identifier and
        // ends at the next keyword.
        Next();
        do {
            std::vector<TToken> names{Expect(TTok::Ident)};
            while (Accept(TTok::Comma))
                names.push_back(Expect(TTok::Ident));
            Expect(TTok::Colon);
            const TScriptType type = ParseType();
            Expect(TTok::Semicolon);
            // Slots follow declaration order: "var a, b: Integer; s: String;" gives a = 0, b = 1,
            // s = 2.
            for (const TToken& name : names) {
                if (FRoutine >= 0) {
                    // Inside a routine the local slots continue after its parameters and Result.
                    auto& locals = FProgram->routines[size_t(FRoutine)].locals;
                    Declare(FLocals, name, {Symbol::Variable, type, int(locals.size())});
                    locals.push_back(type);
                } else {
                    Declare(FGlobals, name, {Symbol::Variable, type, int(FProgram->globals.size())});
                    FProgram->globals.push_back(type);
                }
            }
        } while (Tok().kind == TTok::Ident);
    }

    Header ParseHeader()
    {
        Header h;
        h.function = Tok().kind == TTok::Function;
        if (!h.function && Tok().kind != TTok::Procedure)
            Fail(QStringLiteral("Oczekiwano 'procedure' lub 'function', a jest %1").arg(TokenText(Tok())), Tok());
        Next();
        h.nameTok = Expect(TTok::Ident);
        h.name = h.nameTok.text;
        // "()" counts as no parameters; groups are separated by ';', as in "(a, b: Integer; s:
        // String)".
        if (Accept(TTok::LParen) && !Accept(TTok::RParen)) {
            for (;;) {
                std::vector<TToken> names{Expect(TTok::Ident)};
                while (Accept(TTok::Comma))
                    names.push_back(Expect(TTok::Ident));
                Expect(TTok::Colon);
                const TScriptType type = ParseType();
                for (const TToken& name : names) {
                    // Parameter names are checked against the earlier ones case-insensitively,
                    // because they are not in FLocals yet.
                    for (const auto& p : h.params)
                        if (p.first.text.compare(name.text, Qt::CaseInsensitive) == 0)
                            Fail(QStringLiteral("Powtórzony identyfikator '%1'").arg(name.text), name);
                    h.params.emplace_back(name, type);
                }
                if (!Accept(TTok::Semicolon))
                    break;
            }
            Expect(TTok::RParen);
        }
        if (h.function) {
            Expect(TTok::Colon);
            h.result = ParseType();
        }
        return h;
    }

    void ParseRoutine()
    {
        const Header h = ParseHeader();
        Expect(TTok::Semicolon);
        const int index = int(FProgram->routines.size());
        // Declared before its body is parsed, so the routine can call itself.
        Declare(FGlobals, h.nameTok, {Symbol::Routine, h.result, index});
        TScriptProgram::Routine r;
        r.name = h.name;
        r.result = h.result;
        // The parameters are the first paramCount locals; ParseCall reads their types from there.
        r.paramCount = int(h.params.size());
        FLocals.clear();
        for (const auto& p : h.params) {
            Declare(FLocals, p.first, {Symbol::Variable, p.second, int(r.locals.size())});
            r.locals.push_back(p.second);
        }
        if (h.function) {
            // Result follows the parameters: "function F(a, b: Integer): Double" gives a = 0, b =
            // 1, Result = 2.
            r.resultSlot = int(r.locals.size());
            FLocals.insert(QStringLiteral("RESULT"), {Symbol::Variable, h.result, r.resultSlot});
            r.locals.push_back(h.result);
        }
        FProgram->routines.push_back(std::move(r));
        // FRoutine and FRoutineKey hold while the routine's locals and body are parsed and are
        // reset after its closing ';'.
        FRoutine = index;
        FRoutineKey = h.name.toUpper();
        while (Tok().kind == TTok::Var)
            ParseVarSection();
        Expect(TTok::Begin);
        FProgram->routines[size_t(index)].body = ParseCompound();
        Expect(TTok::Semicolon);
        FRoutine = -1;
        FRoutineKey.clear();
        FLocals.clear();
    }

    // ---- statements -------------------------------------------------------------------

    int AddStmt(const TScriptProgram::Stmt& s)
    {
        FProgram->stmts.push_back(s);
        return int(FProgram->stmts.size()) - 1;
    }

    // Appends the indexes to the shared lists table and returns where they start; callers store
    // the count beside it.
    int AddList(const std::vector<int>& items)
    {
        const int first = int(FProgram->lists.size());
        FProgram->lists.insert(FProgram->lists.end(), items.begin(), items.end());
        return first;
    }

    TScriptProgram::Stmt NewStmt(TStmtOp op, const TToken& at) const
    {
        TScriptProgram::Stmt s{op};
        s.line = at.line;
        s.col = at.col;
        return s;
    }

    // The statements up to `end` (after its begin), as one block.
    int ParseCompound()
    {
        // The token before the current one is the 'begin' the caller consumed, so the block
        // carries its position.
        const TToken& at = FTokens[FPos > 0 ? FPos - 1 : 0];
        const std::vector<int> list = ParseStatementList(TTok::End);
        Expect(TTok::End);
        TScriptProgram::Stmt s = NewStmt(TStmtOp::Block, at);
        s.first = AddList(list);
        s.count = int(list.size());
        return AddStmt(s);
    }

    // Statements are separated by ';'; empty ones (-1) are dropped, so "begin ; end" gives an
    // empty block. Anything other than ';' or the terminator after a statement is an error.
    std::vector<int> ParseStatementList(TTok terminator)
    {
        std::vector<int> list;
        for (;;) {
            if (const int s = ParseStatement(); s >= 0)
                list.push_back(s);
            if (Accept(TTok::Semicolon))
                continue;
            if (Tok().kind == terminator)
                return list;
            Fail(QStringLiteral("Oczekiwano ';', a jest %1").arg(TokenText(Tok())), Tok());
        }
    }

    // One statement; -1 for an empty one.
    int ParseStatement()
    {
        const TToken& t = Tok();
        // Each statement level counts toward MaxNesting, so deeply nested begin or if chains are
        // refused.
        const Nesting nesting(*this, t);
        switch (t.kind) {
        case TTok::Begin: Next(); return ParseCompound();
        case TTok::If: {
            Next();
            TScriptProgram::Stmt s = NewStmt(TStmtOp::If, t);
            s.expr = Condition();
            Expect(TTok::Then);
            s.body = ParseStatement();
            // The innermost if takes the else, because its ParseStatement reaches the else token
            // first.
            if (Accept(TTok::Else))
                s.other = ParseStatement();
            return AddStmt(s);
        }
        case TTok::While: {
            Next();
            TScriptProgram::Stmt s = NewStmt(TStmtOp::While, t);
            s.expr = Condition();
            Expect(TTok::Do);
            s.body = ParseStatement();
            return AddStmt(s);
        }
        case TTok::Repeat: {
            Next();
            TScriptProgram::Stmt s = NewStmt(TStmtOp::Repeat, t);
            const std::vector<int> list = ParseStatementList(TTok::Until);
            Expect(TTok::Until);
            s.first = AddList(list);
            s.count = int(list.size());
            s.expr = Condition();
            return AddStmt(s);
        }
        case TTok::For: return ParseFor();
        case TTok::Exit: Next(); return AddStmt(NewStmt(TStmtOp::Exit, t));
        case TTok::Ident: return ParseAssignOrCall();
        case TTok::Semicolon:
        case TTok::End:
        case TTok::Else:
        // An empty statement consumes nothing; the caller handles the separator or terminator.
        case TTok::Until: return -1;
        default: Fail(QStringLiteral("Oczekiwano instrukcji, a jest %1").arg(TokenText(t)), t);
        }
    }

    int Condition()
    {
        const TToken& at = Tok();
        return Convert(ParseExpr(), TScriptType::Boolean, at);
    }

    int ParseFor()
    {
        const TToken& t = Tok();
        Next();
        const TToken& name = Expect(TTok::Ident);
        Symbol v;
        bool local = false;
        // The loop variable must be an Integer variable, local or global; a routine name or a
        // Double fails.
        if (!FindVariable(name.text.toUpper(), v, local) || v.type != TScriptType::Integer)
            Fail(QStringLiteral("Zmienna sterująca pętli musi być zmienną typu Integer"), name);
        TScriptProgram::Stmt s = NewStmt(TStmtOp::For, t);
        s.index = v.index;
        s.local = local;
        Expect(TTok::Assign);
        const TToken& from = Tok();
        s.expr = Convert(ParseExpr(), TScriptType::Integer, from);
        // 'downto' sets down, otherwise 'to' is required.
        if (Accept(TTok::Downto))
            s.down = true;
        else
            Expect(TTok::To);
        const TToken& to = Tok();
        s.expr2 = Convert(ParseExpr(), TScriptType::Integer, to);
        Expect(TTok::Do);
        s.body = ParseStatement();
        return AddStmt(s);
    }

    int ParseAssignOrCall()
    {
        const TToken& name = Tok();
        const QString key = name.text.toUpper();
        Symbol v;
        bool local = false;
        const bool isVariable = FindVariable(key, v, local);
        // One token of lookahead tells an assignment from a call.
        if (Peek().kind == TTok::Assign) {
            // Inside a function its own name can be assigned as its result: in "function F:
            // Integer; begin F := 1 end;" the value goes to the Result slot, unless a variable
            // named F hides it.
            if (!isVariable && FRoutine >= 0 && key == FRoutineKey
                && FProgram->routines[size_t(FRoutine)].resultSlot >= 0) {
                // The function's own name stands for its result.
                v = {Symbol::Variable, FProgram->routines[size_t(FRoutine)].result,
                     FProgram->routines[size_t(FRoutine)].resultSlot};
                local = true;
            } else if (!isVariable) {
                // A routine or host function name followed by ':=' cannot be assigned.
                if (FGlobals.contains(key))
                    Fail(QStringLiteral("Nie można przypisać wartości do '%1'").arg(name.text), name);
                Fail(QStringLiteral("Nieznany identyfikator '%1'").arg(name.text), name);
            }
            // Skips the name and ':='.
            Next();
            Next();
            const TToken& at = Tok();
            TScriptProgram::Stmt s = NewStmt(local ? TStmtOp::AssignLocal : TStmtOp::AssignGlobal, name);
            s.index = v.index;
            s.expr = Convert(ParseExpr(), v.type, at);
            return AddStmt(s);
        }
        // A variable followed by anything but ':=' is an error reported at the token after its
        // name.
        if (isVariable) {
            Next();
            Fail(QStringLiteral("Oczekiwano ':=', a jest %1").arg(TokenText(Tok())), Tok());
        }
        const auto it = FGlobals.constFind(key);
        if (it == FGlobals.constEnd())
            Fail(QStringLiteral("Nieznany identyfikator '%1'").arg(name.text), name);
        // A call statement; a function's result is not used.
        Next();
        TScriptProgram::Stmt s = NewStmt(TStmtOp::Call, name);
        s.expr = ParseCall(*it, name);
        return AddStmt(s);
    }

    // ---- expressions ------------------------------------------------------------------

    TScriptType TypeOf(int e) const { return FProgram->exprs[size_t(e)].type; }

    TScriptProgram::Expr NewExpr(TExprOp op, TScriptType type, const TToken& at) const
    {
        TScriptProgram::Expr e{op, type};
        e.line = at.line;
        e.col = at.col;
        return e;
    }

    // Tree height is checked here so long operator chains, which do not recurse, are limited too;
    // FHeights runs parallel to exprs.
    int AddExpr(const TScriptProgram::Expr& e, int height)
    {
        if (height > MaxNesting)
            Fail(QStringLiteral("Zbyt głębokie zagnieżdżenie"), e.line, e.col);
        FProgram->exprs.push_back(e);
        FHeights.push_back(height);
        return int(FProgram->exprs.size()) - 1;
    }

    int Height(int e) const { return FHeights[size_t(e)]; }

    int Unary(TExprOp op, TScriptType type, int a, const TToken& at)
    {
        TScriptProgram::Expr e = NewExpr(op, type, at);
        e.a = a;
        // A node is one higher than its operand.
        return AddExpr(e, Height(a) + 1);
    }

    int Binary(TExprOp op, TScriptType type, int a, int b, const TToken& at, TRel rel = TRel::Eq)
    {
        TScriptProgram::Expr e = NewExpr(op, type, at);
        e.a = a;
        e.b = b;
        e.rel = rel;
        return AddExpr(e, std::max(Height(a), Height(b)) + 1);
    }

    int Constant(const TScriptValue& v, const TToken& at)
    {
        TScriptProgram::Expr e = NewExpr(TExprOp::Const, v.type, at);
        e.index = int(FProgram->constants.size());
        FProgram->constants.push_back(v);
        // Constants and variable reads are leaves of height 1.
        return AddExpr(e, 1);
    }

    int ToDouble(int e)
    {
        return TypeOf(e) == TScriptType::Double ? e : Unary(TExprOp::ToDouble, TScriptType::Double, e, Position(e));
    }

    TToken Position(int e) const
    {
        TToken t;
        t.line = FProgram->exprs[size_t(e)].line;
        t.col = FProgram->exprs[size_t(e)].col;
        return t;
    }

    // The value as the type wants it: the same type, or an Integer widened to Double.
    int Convert(int e, TScriptType wanted, const TToken& at)
    {
        const TScriptType type = TypeOf(e);
        if (type == wanted)
            return e;
        if (wanted == TScriptType::Double && type == TScriptType::Integer)
            return ToDouble(e);
        if (type == TScriptType::Void)
            Fail(QStringLiteral("Wyrażenie nie ma wartości"), at);
        Fail(QStringLiteral("Niezgodność typów: oczekiwano %1, a jest %2").arg(TypeName(wanted), TypeName(type)), at);
    }

    [[noreturn]] void OperatorFail(const TToken& op, int a, int b) const
    {
        Fail(QStringLiteral("Operator %1 nie działa na typach %2 i %3")
                 .arg(TokenText(op), TypeName(TypeOf(a)), TypeName(TypeOf(b))),
             op);
    }

    // At most one comparison, and comparisons bind loosest while 'and' and 'or' bind tighter, as
    // in Pascal: "a > 0 and b > 0" reads as "a > (0 and b) > 0" and needs parentheses.
    int ParseExpr()
    {
        const int left = ParseSimple();
        const TToken& op = Tok();
        if (op.kind != TTok::Eq && op.kind != TTok::Ne && op.kind != TTok::Lt && op.kind != TTok::Gt
            && op.kind != TTok::Le && op.kind != TTok::Ge)
            return left;
        Next();
        const int right = ParseSimple();
        const TScriptType a = TypeOf(left), b = TypeOf(right);
        const TRel rel = RelationOf(op.kind);
        // Two Integers compare as integers; one Integer beside a Double is widened and compared as
        // Double.
        if (a == TScriptType::Integer && b == TScriptType::Integer)
            return Binary(TExprOp::CmpI, TScriptType::Boolean, left, right, op, rel);
        if (IsNumeric(a) && IsNumeric(b))
            return Binary(TExprOp::CmpD, TScriptType::Boolean, ToDouble(left), ToDouble(right), op, rel);
        if (a == TScriptType::String && b == TScriptType::String)
            return Binary(TExprOp::CmpS, TScriptType::Boolean, left, right, op, rel);
        if (a == TScriptType::Boolean && b == TScriptType::Boolean)
            return Binary(TExprOp::CmpB, TScriptType::Boolean, left, right, op, rel);
        OperatorFail(op, left, right);
    }

    // Left-associative: "a - b - c" is "(a - b) - c".
    int ParseSimple()
    {
        int left = ParseTerm();
        for (;;) {
            const TToken& op = Tok();
            if (op.kind != TTok::Plus && op.kind != TTok::Minus && op.kind != TTok::Or)
                return left;
            Next();
            left = Arithmetic(op, left, ParseTerm());
        }
    }

    int ParseTerm()
    {
        int left = ParseFactor();
        for (;;) {
            const TToken& op = Tok();
            if (op.kind != TTok::Star && op.kind != TTok::Slash && op.kind != TTok::Div && op.kind != TTok::Mod
                && op.kind != TTok::And)
                return left;
            Next();
            left = Arithmetic(op, left, ParseFactor());
        }
    }

    // + joins two Strings; two Integers stay Integer and any Double widens both sides; '/' is
    // always Double (7 / 2 = 3.5) while div and mod need Integers (7 div 2 = 3); and/or are
    // logical on Booleans and bitwise on Integers.
    int Arithmetic(const TToken& op, int a, int b)
    {
        const TScriptType ta = TypeOf(a), tb = TypeOf(b);
        const bool ints = ta == TScriptType::Integer && tb == TScriptType::Integer;
        const bool numbers = IsNumeric(ta) && IsNumeric(tb);
        const auto numeric = [&](TExprOp i, TExprOp d) {
            return ints ? Binary(i, TScriptType::Integer, a, b, op)
                        : Binary(d, TScriptType::Double, ToDouble(a), ToDouble(b), op);
        };
        switch (op.kind) {
        case TTok::Plus:
            if (ta == TScriptType::String && tb == TScriptType::String)
                return Binary(TExprOp::Concat, TScriptType::String, a, b, op);
            if (numbers)
                return numeric(TExprOp::AddI, TExprOp::AddD);
            break;
        case TTok::Minus:
            if (numbers)
                return numeric(TExprOp::SubI, TExprOp::SubD);
            break;
        case TTok::Star:
            if (numbers)
                return numeric(TExprOp::MulI, TExprOp::MulD);
            break;
        case TTok::Slash:
            if (numbers)
                return Binary(TExprOp::DivD, TScriptType::Double, ToDouble(a), ToDouble(b), op);
            break;
        case TTok::Div:
        case TTok::Mod:
            if (ints)
                return Binary(op.kind == TTok::Div ? TExprOp::DivI : TExprOp::ModI, TScriptType::Integer, a, b, op);
            break;
        case TTok::And:
        case TTok::Or:
            if (ta == TScriptType::Boolean && tb == TScriptType::Boolean)
                return Binary(op.kind == TTok::And ? TExprOp::AndB : TExprOp::OrB, TScriptType::Boolean, a, b, op);
            if (ints)
                return Binary(op.kind == TTok::And ? TExprOp::AndI : TExprOp::OrI, TScriptType::Integer, a, b, op);
            break;
        default: break;
        }
        OperatorFail(op, a, b);
    }

    int ParseFactor()
    {
        const TToken& t = Tok();
        const Nesting nesting(*this, t);
        switch (t.kind) {
        case TTok::IntLit:
            Next();
            // The lexer keeps literals as 64-bit, so anything above 2147483647 is refused here.
            if (t.integer > std::numeric_limits<qint32>::max())
                Fail(QStringLiteral("Liczba poza zakresem"), t);
            return Constant(TScriptValue::Integer(qint32(t.integer)), t);
        case TTok::FloatLit: Next(); return Constant(TScriptValue::Double(t.number), t);
        case TTok::StrLit: Next(); return Constant(TScriptValue::String(t.text), t);
        case TTok::True:
        case TTok::False: Next(); return Constant(TScriptValue::Boolean(t.kind == TTok::True), t);
        case TTok::LParen: {
            Next();
            const int e = ParseExpr();
            Expect(TTok::RParen);
            return e;
        }
        case TTok::Not: {
            Next();
            const int a = ParseFactor();
            if (TypeOf(a) == TScriptType::Boolean)
                return Unary(TExprOp::NotB, TScriptType::Boolean, a, t);
            if (TypeOf(a) == TScriptType::Integer)
                return Unary(TExprOp::NotI, TScriptType::Integer, a, t);
            Fail(QStringLiteral("Operator 'not' nie działa na typie %1").arg(TypeName(TypeOf(a))), t);
        }
        case TTok::Minus:
        case TTok::Plus: {
            Next();
            // The smallest Integer can only be written negated.
            if (t.kind == TTok::Minus && Tok().kind == TTok::IntLit
                && Tok().integer == qint64(std::numeric_limits<qint32>::max()) + 1) {
                const TToken& literal = Tok();
                Next();
                return Constant(TScriptValue::Integer(std::numeric_limits<qint32>::min()), literal);
            }
            const int a = ParseFactor();
            if (!IsNumeric(TypeOf(a)))
                Fail(QStringLiteral("Operator %1 nie działa na typie %2").arg(TokenText(t), TypeName(TypeOf(a))), t);
            // Unary plus adds no node and returns the operand as it is.
            if (t.kind == TTok::Plus)
                return a;
            return Unary(TypeOf(a) == TScriptType::Integer ? TExprOp::NegI : TExprOp::NegD, TypeOf(a), a, t);
        }
        case TTok::Ident: return ParseName();
        default: Fail(QStringLiteral("Oczekiwano wyrażenia, a jest %1").arg(TokenText(t)), t);
        }
    }

    int ParseName()
    {
        const TToken& name = Tok();
        const QString key = name.text.toUpper();
        Next();
        Symbol v;
        bool local = false;
        // A name that is not a variable is a call; a function used without parentheses is called
        // with no arguments.
        if (FindVariable(key, v, local)) {
            TScriptProgram::Expr e = NewExpr(local ? TExprOp::Local : TExprOp::Global, v.type, name);
            e.index = v.index;
            return AddExpr(e, 1);
        }
        const auto it = FGlobals.constFind(key);
        if (it == FGlobals.constEnd())
            Fail(QStringLiteral("Nieznany identyfikator '%1'").arg(name.text), name);
        return ParseCall(*it, name);
    }

    // The arguments of a call of the routine or host function, after its name.
    int ParseCall(const Symbol& callee, const TToken& name)
    {
        std::vector<TScriptType> params;
        if (callee.kind == Symbol::Routine) {
            const TScriptProgram::Routine& r = FProgram->routines[size_t(callee.index)];
            // A routine's parameter types are the first paramCount entries of its locals.
            params.assign(r.locals.begin(), r.locals.begin() + r.paramCount);
        } else {
            params = FProgram->hosts[size_t(callee.index)].params;
        }
        std::vector<int> args;
        std::vector<TToken> at;
        // "F()" and "F" both call with no arguments.
        if (Accept(TTok::LParen) && !Accept(TTok::RParen)) {
            do {
                at.push_back(Tok());
                args.push_back(ParseExpr());
            } while (Accept(TTok::Comma));
            Expect(TTok::RParen);
        }
        // The argument count must match exactly; each argument is then converted to its parameter
        // type, Integer widening to Double.
        if (args.size() != params.size())
            Fail(QStringLiteral("Nieprawidłowa liczba parametrów w wywołaniu '%1'").arg(name.text), name);
        // The call is one higher than its tallest argument, or height 1 with none.
        int height = 0;
        for (size_t i = 0; i < args.size(); ++i) {
            args[i] = Convert(args[i], params[i], at[i]);
            height = std::max(height, Height(args[i]));
        }
        TScriptProgram::Expr e = NewExpr(callee.kind == Symbol::Routine ? TExprOp::CallUser : TExprOp::CallHost,
                                         callee.type, name);
        e.index = callee.index;
        e.first = AddList(args);
        e.count = int(args.size());
        return AddExpr(e, height + 1);
    }

    TScriptCompiler& FOwner;
    std::shared_ptr<TScriptProgram> FProgram;
    std::vector<TToken> FTokens;
    size_t FPos = 0;
    int FDepth = 0;
    std::vector<int> FHeights;
    QHash<QString, Symbol> FGlobals; // variables, routines and host functions of the script
    QHash<QString, Symbol> FLocals;  // parameters, Result and variables of the routine being compiled
    int FRoutine = -1;
    QString FRoutineKey;
    QSet<QString> FUnits;
};

TScriptCompiler::TScriptCompiler() = default;

TScriptCompiler::~TScriptCompiler() = default;

void TScriptCompiler::AddDeclaration(const QString& declaration)
{
    if (!FParser)
        throw EScriptError(EScriptError::Compile, QStringLiteral("Deklaracje dodaje się tylko podczas kompilacji"));
    FParser->AddDeclaration(declaration);
}

// FParser points at this stack parser only during the call; Reset's destructor clears it even when
// compiling throws, so AddDeclaration outside Compile gets the error instead of a dead parser.
std::shared_ptr<const TScriptProgram> TScriptCompiler::Compile(const QString& text)
{
    Parser parser(*this);
    FParser = &parser;
    struct Reset {
        Parser*& p;
        ~Reset() { p = nullptr; }
    } reset{FParser};
    return parser.Compile(text);
}

// Void reads "brak wartości" in messages.
QString TypeName(TScriptType type)
{
    switch (type) {
    case TScriptType::Integer: return QStringLiteral("Integer");
    case TScriptType::Double: return QStringLiteral("Double");
    case TScriptType::String: return QStringLiteral("String");
    case TScriptType::Boolean: return QStringLiteral("Boolean");
    case TScriptType::Void: break;
    }
    return QStringLiteral("brak wartości");
}

} // namespace script
