// A compiled script: flat arrays of typed expression and statement nodes that refer to each
// other by index, with the routines, variables and host functions the script uses. Built
// once per script text by TScriptCompiler, run any number of times by TScriptExecutor.
#pragma once
#include "script/ScriptTypes.h"
#include <vector>

namespace script {

// clang-format off
enum class TExprOp : quint8 {
    Const, Global, Local, CallUser, CallHost, ToDouble,
    NegI, NegD, NotB, NotI,
    AddI, SubI, MulI, DivI, ModI, AndI, OrI,
    AddD, SubD, MulD, DivD,
    Concat, AndB, OrB,
    CmpI, CmpD, CmpS, CmpB,
};
// clang-format on

enum class TRel : quint8 { Eq, Ne, Lt, Gt, Le, Ge };

enum class TStmtOp : quint8 { AssignGlobal, AssignLocal, Call, If, While, Repeat, For, Block, Exit };

struct TScriptProgram {
    struct Expr {
        TExprOp op;
        TScriptType type;
        TRel rel = TRel::Eq;
        int line = 0;
        int col = 0;
        int a = -1;     // operand (or the only one)
        int b = -1;     // second operand
        int index = -1; // constant, variable slot, routine or host function
        int first = 0;  // arguments in `lists`
        int count = 0;
    };
    struct Stmt {
        TStmtOp op;
        bool down = false;  // for ... downto
        bool local = false; // for: the control variable is a local one
        int line = 0;
        int col = 0;
        int expr = -1;  // value, condition, call or start value
        int expr2 = -1; // end value of a for loop
        int index = -1; // variable slot
        int body = -1;  // statement (then branch, loop body)
        int other = -1; // else branch
        int first = 0;  // statements of a block or repeat loop in `lists`
        int count = 0;
    };
    struct Routine {
        QString name;
        TScriptType result = TScriptType::Void;
        int paramCount = 0;
        std::vector<TScriptType> locals; // parameters, then Result of a function, then variables
        int resultSlot = -1;
        int body = -1;
    };
    struct HostFunction {
        QString name; // upper case, as the executor registers it
        TScriptType result = TScriptType::Void;
        std::vector<TScriptType> params;
    };

    std::vector<Expr> exprs;
    std::vector<Stmt> stmts;
    std::vector<int> lists;
    std::vector<TScriptValue> constants;
    std::vector<TScriptType> globals;
    std::vector<Routine> routines;
    std::vector<HostFunction> hosts;
    int main = -1; // the main block
};

} // namespace script
