/*
 * Tests the script language end to end. Harness compiles text with a compiler whose uses hook
 * gives only the SYSTEM unit's five declarations, loads the program into an executor whose host
 * functions append their argument to out, runs main and joins the output with '|'. CompileError
 * and RunError catch the EScriptError, add a failure when none was thrown, and return it so the
 * message, line and column can be checked. The cases cover operators, literals, control flow,
 * variables across runs, step and nesting limits, and loading without host functions.
 */
#include "script/ScriptCompiler.h"
#include "script/ScriptExecutor.h"
#include <QStringList>
#include <gtest/gtest.h>

using namespace script;

namespace {

// Compiles and runs scripts against a test unit whose host functions write what they get.
struct Harness {
    // Each host call adds one entry, so an expected "8|-10" means two calls.
    QStringList out;
    TScriptExecutor executor;

    Harness()
    {
        // Each host function reads the value field that matches its declared parameter type: s for
        // string, i for integer, d for double and b for boolean. They are registered in upper
        // case, while the declarations below use mixed case.
        executor.RegisterFunction("OUT", [this](const TScriptValue* a) {
            out << a[0].s;
            return TScriptValue();
        });
        executor.RegisterFunction("OUTI", [this](const TScriptValue* a) {
            out << QString::number(a[0].i);
            return TScriptValue();
        });
        executor.RegisterFunction("OUTD", [this](const TScriptValue* a) {
            out << QString::number(a[0].d);
            return TScriptValue();
        });
        executor.RegisterFunction("OUTB", [this](const TScriptValue* a) {
            out << (a[0].b ? "T" : "F");
            return TScriptValue();
        });
        // FAIL throws, so a host error comes back as a run error with the host's message and
        // position. The and/or case also relies on it never being called.
        executor.RegisterFunction("FAIL",
                                  [](const TScriptValue*) -> TScriptValue { throw std::runtime_error("host failed"); });
    }

    static std::shared_ptr<const TScriptProgram> compile(const QString& text)
    {
        TScriptCompiler compiler;
        // Any unit other than SYSTEM is refused, which gives the unknown-module compile error for
        // "uses Windows".
        compiler.SetOnUses([](TScriptCompiler& c, const QString& unit) {
            if (unit != "SYSTEM")
                return false;
            c.AddDeclaration("procedure Out(S: string)");
            c.AddDeclaration("procedure OutI(I: integer)");
            c.AddDeclaration("procedure OutD(D: double)");
            c.AddDeclaration("procedure OutB(B: boolean)");
            c.AddDeclaration("function Fail():integer");
            return true;
        });
        return compiler.Compile(text);
    }

    // out is cleared and the step limit set again on each run, because one executor is reused by
    // many cases and by RunError.
    QString run(const QString& text, qint64 steps = TScriptExecutor::DefaultStepLimit)
    {
        out.clear();
        EXPECT_TRUE(executor.LoadProgram(compile(text)));
        executor.SetStepLimit(steps);
        executor.RunMain();
        return out.join('|');
    }
};

// After ADD_FAILURE it returns an empty Compile error, so callers can still read its fields
// without crashing.
EScriptError CompileError(const QString& text)
{
    try {
        Harness::compile(text);
    } catch (const EScriptError& e) {
        return e;
    }
    ADD_FAILURE() << "compiled: " << text.toStdString();
    return EScriptError(EScriptError::Compile, {});
}

// Also checks that the error is of the Run kind, as opposed to a compile error raised from inside
// run.
EScriptError RunError(Harness& h, const QString& text, qint64 steps = TScriptExecutor::DefaultStepLimit)
{
    try {
        h.run(text, steps);
    } catch (const EScriptError& e) {
        EXPECT_EQ(e.ErrorKind(), EScriptError::Run);
        return e;
    }
    ADD_FAILURE() << "ran: " << text.toStdString();
    return EScriptError(EScriptError::Run, {});
}

} // namespace

TEST(ScriptLanguage, StatementsOperatorsAndLiterals)
{
    struct Case {
        const char* script;
        const char* out;
    };
    // Worked cases: 7 + 3*2 - 8 div 3 - 7 mod 4 = 7 + 6 - 2 - 3 = 8, and -(2+3)*2 = -10. Integers
    // wrap at 32 bits, so 2147483647 + 1 gives -2147483648. $FF and 15 gives 15, which or 256
    // makes 271, and not 0 is the bitwise -1. The real division 7 / 2 gives 3.5.
    const Case cases[] = {
        {"begin end.", ""},
        {"begin OutI(7 + 3 * 2 - 8 div 3 - 7 mod 4); OutI(-(2 + 3) * 2) end.", "8|-10"},
        {"begin OutD(7 / 2); OutD(1 + 0.5); OutD(2.5e2) end.", "3.5|1.5|250"},
        {"begin OutI(2147483647 + 1); OutI(-2147483648 div -1); OutI($FF and 15 or 256); OutI(not 0) end.",
         "-2147483648|-2147483648|271|-1"},
        {"begin Out('it''s' + #32 + 'a'#13#10'b' + #$41) end.", "it's a\r\nbA"},
        {"begin OutB(1 < 2); OutB('abc' < 'abd'); OutB(2.0 = 2); OutB(True > False); OutB(not (1 <> 1)) end.",
         "T|T|T|T|T"},
        // comments of the three kinds, names in any letter case, uses of the system unit
        {"uses system; { one } (* two *) // three\nVAR X: INTEGER; BEGIN x := 5; OUTi(X) END.", "5"},
        {"program P; var s: string; b: boolean; begin s := 'x'; b := s = 'x'; if b then Out(s) else Out('no') end.",
         "x"},
        {"var i: integer; begin for i := 1 to 3 do OutI(i); for i := 3 downto 2 do OutI(i); for i := 2 to 1 do "
         "OutI(99) end.",
         "1|2|3|3|2"},
        {"var i: integer; begin i := 0; while i < 3 do begin i := i + 1; if i = 2 then begin Out('two') end else "
         "OutI(i) end end.",
         "1|two|3"},
        {"var i: integer; begin i := 5; repeat i := i - 2; OutI(i) until i < 0 end.", "3|1|-1"},
        {"var i: integer; begin for i := 1 to 10 do begin if i = 3 then exit; OutI(i) end end.", "1|2"},
        // a for loop runs over its bounds whatever the body assigns
        {"var i: integer; begin for i := 1 to 3 do begin OutI(i); i := 10 end end.", "1|2|3"},
        // and/or evaluate their right side only when needed
        {"begin if False and (Fail() = 1) then Out('x'); if True or (Fail() = 1) then Out('y') end.", "y"},
        // procedures and functions: parameters, locals, Result, the function's name, exit, recursion
        {"var g: integer;\n"
         "procedure Add(n: integer); var k: integer; begin k := n * 2; g := g + k; if g > 10 then exit; Out('a') end;\n"
         "function Twice(s: string): string; begin Result := s + s end;\n"
         "function Fact(n: integer): integer; begin if n <= 1 then Fact := 1 else Fact := n * Fact(n - 1) end;\n"
         "begin Add(2); Add(5); OutI(g); Out(Twice('ab')); OutI(Fact(5)) end.",
         "a|14|abab|120"},
        {"function Half(x: double): double; begin Result := x / 2 end; begin OutD(Half(3)) end.", "1.5"},
    };
    Harness h;
    // Every case compiles and loads its own program into the same Harness.
    for (const Case& c : cases)
        EXPECT_EQ(h.run(QString::fromUtf8(c.script)), QString::fromUtf8(c.out)) << c.script;
}

TEST(ScriptLanguage, VariablesStartAgainAtEveryRun)
{
    Harness h;
    // n and s start from zero and empty on every RunMain, so both runs print 1 and x instead of 2
    // and xx.
    h.executor.LoadProgram(Harness::compile("var n: integer; s: string; begin n := n + 1; s := s + 'x'; OutI(n); "
                                            "Out(s) end."));
    h.executor.RunMain();
    h.executor.RunMain();
    EXPECT_EQ(h.out, QStringList({"1", "x", "1", "x"}));
}

TEST(ScriptLanguage, CompileErrorsNameTheirLineAndColumn)
{
    struct Case {
        const char* script;
        int line;
        int col;
        const char* message;
    };
    const Case cases[] = {
        {"begin\n  Out('a')\n  Out('b')\nend.", 3, 3, "Oczekiwano ';', a jest 'Out'"},
        {"begin\n  Hide('x');\nend.", 2, 3, "Nieznany identyfikator 'Hide'"},
        {"uses Windows;\nbegin end.", 1, 6, "Nieznany moduł 'Windows'"},
        {"var i: integer;\nbegin\n  i := 'a';\nend.", 3, 8, "Niezgodność typów: oczekiwano Integer, a jest String"},
        {"begin if 1 then Out('x') end.", 1, 10, "Niezgodność typów: oczekiwano Boolean, a jest Integer"},
        {"begin Out('a' - 'b') end.", 1, 15, "Operator '-' nie działa na typach String i String"},
        {"begin Out('a', 'b') end.", 1, 7, "Nieprawidłowa liczba parametrów w wywołaniu 'Out'"},
        {"var x: integer; x: string; begin end.", 1, 17, "Powtórzony identyfikator 'x'"},
        {"var x: real; begin end.", 1, 8, "Nieznany typ 'real'"},
        {"begin Out := 1 end.", 1, 7, "Nie można przypisać wartości do 'Out'"},
        {"var s: string; begin for s := 1 to 2 do ; end.", 1, 26,
         "Zmienna sterująca pętli musi być zmienną typu Integer"},
        {"begin x := Out('a') end.", 1, 7, "Nieznany identyfikator 'x'"},
        {"begin OutI(2147483648) end.", 1, 12, "Liczba poza zakresem"},
        {"begin Out('abc\n') end.", 1, 11, "Niezakończony tekst"},
        {"begin { never closed\nend.", 1, 7, "Niezakończony komentarz"},
        {"begin Out(#70000) end.", 1, 11, "Nieprawidłowy kod znaku"},
        {"begin\n  Out('a') ?\nend.", 2, 12, "Nieoczekiwany znak '?'"},
        {"begin Out('a') end", 1, 19, "Oczekiwano '.', a jest koniec tekstu"},
    };
    for (const Case& c : cases) {
        const EScriptError e = CompileError(QString::fromUtf8(c.script));
        EXPECT_EQ(e.ErrorKind(), EScriptError::Compile);
        EXPECT_EQ(e.Message(), QString::fromUtf8(c.message)) << c.script;
        EXPECT_EQ(e.Line(), c.line) << c.script;
        EXPECT_EQ(e.Column(), c.col) << c.script;
    }
}

TEST(ScriptLanguage, RunErrorsNameTheirLineAndColumn)
{
    Harness h;
    EScriptError e = RunError(h, "var i: integer;\nbegin\n  i := 0;\n  OutI(10 div i);\nend.");
    EXPECT_EQ(e.Message(), "Dzielenie przez zero");
    EXPECT_EQ(e.Line(), 4);
    EXPECT_EQ(e.Column(), 11);
    e = RunError(h, "begin\n  Out('a');\n  OutI(Fail())\nend.");
    EXPECT_EQ(e.Message(), "host failed");
    EXPECT_EQ(e.Line(), 3);
    EXPECT_EQ(e.Column(), 8);
    EXPECT_EQ(h.out, QStringList({"a"})); // what ran before the error stays done
}

TEST(ScriptLanguage, RunawayScriptsEndWithAnError)
{
    Harness h;
    const char* endless[] = {
        "begin while True do ; end.",
        "begin repeat until False end.",
        "var i: integer; begin while i >= 0 do i := i + 0 end.",
    };
    for (const char* script : endless) {
        // With a limit of 10000 steps, each endless loop stops with a message that starts with
        // that number.
        const EScriptError e = RunError(h, script, 10'000);
        EXPECT_TRUE(e.Message().startsWith("Przekroczono limit 10000 kroków")) << script;
        EXPECT_EQ(e.Line(), 1);
    }
    // recursion without end and a text doubled without end stop before the machine does
    EXPECT_TRUE(RunError(h, "procedure P; begin P end; begin P end.").Message().startsWith("Przepełnienie stosu"));
    // Only a non-empty message is required here, not a particular one.
    EXPECT_FALSE(RunError(h, "var s: string; begin s := 'x'; while True do s := s + s end.").Message().isEmpty());
}

TEST(ScriptLanguage, DeepNestingIsRefusedAtCompileTime)
{
    // 5000 nested parentheses, a flat chain of 5000 additions and 5000 nested begin blocks are all
    // refused with the nesting message, while 50 parentheses compile and run.
    const QString deep = "begin OutI(" + QString("(").repeated(5000) + "1" + QString(")").repeated(5000) + ") end.";
    EXPECT_EQ(CompileError(deep).Message(), "Zbyt głębokie zagnieżdżenie");
    QString chain = "begin OutI(1";
    for (int i = 0; i < 5000; ++i)
        chain += "+1";
    EXPECT_EQ(CompileError(chain + ") end.").Message(), "Zbyt głębokie zagnieżdżenie");
    EXPECT_EQ(CompileError("begin " + QString("begin ").repeated(5000) + " end.").Message(),
              "Zbyt głębokie zagnieżdżenie");
    // a realistic depth compiles
    Harness h;
    EXPECT_EQ(h.run("begin OutI(" + QString("(").repeated(50) + "1" + QString(")").repeated(50) + ") end."), "1");
}

TEST(ScriptLanguage, LoadingNeedsEveryDeclaredHostFunction)
{
    // An executor with no host functions registered refuses the program, and RunMain then throws
    // instead of running anything.
    TScriptExecutor bare;
    EXPECT_FALSE(bare.LoadProgram(Harness::compile("begin end.")));
    EXPECT_THROW(bare.RunMain(), EScriptError);
}
