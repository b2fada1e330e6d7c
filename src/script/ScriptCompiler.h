// Compiles a script text of the Pascal subset that report scripts use:
//   [program Name;] [uses Unit, ...;] {var section | procedure | function} begin ... end.
// with Integer, Double, String and Boolean variables and parameters, assignment, calls,
// if/then/else, while, for to/downto, repeat/until, begin/end blocks and exit; the
// operators + - * / div mod and or not = <> < > <= >=. Names are compared ignoring case.
// The host functions the script may call come from the unit handler, which the compiler
// asks first for "SYSTEM" and then for every other unit a uses clause names.
#pragma once
#include "script/ScriptProgram.h"
#include <functional>
#include <memory>

namespace script {

class TScriptCompiler {
public:
    // Answers whether the unit exists; it adds the unit's declarations with AddDeclaration.
    using TUsesHandler = std::function<bool(TScriptCompiler& compiler, const QString& unitName)>;

    // Deepest nesting of statements and expressions a script may have.
    static constexpr int MaxNesting = 200;

    TScriptCompiler();
    ~TScriptCompiler();
    TScriptCompiler(const TScriptCompiler&) = delete;
    TScriptCompiler& operator=(const TScriptCompiler&) = delete;

    void SetOnUses(TUsesHandler handler) { FOnUses = std::move(handler); }

    // Declares a host function for the script being compiled, in the script's own syntax:
    // "procedure Show(Data: string)", "function GetCaller():string". Only from the unit handler;
    // throws EScriptError (Compile) for a declaration it cannot read.
    void AddDeclaration(const QString& declaration);

    // Compiles the text; throws EScriptError (Compile) with the line and column of the first error.
    std::shared_ptr<const TScriptProgram> Compile(const QString& text);

private:
    class Parser;
    TUsesHandler FOnUses;
    Parser* FParser = nullptr;
};

} // namespace script
