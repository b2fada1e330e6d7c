// Report script texts (they come with report files) through the compiler
// and, when they compile, a short bounded run against host functions that do nothing.
#include "script/ScriptCompiler.h"
#include "script/ScriptExecutor.h"
#include <cstddef>
#include <cstdint>

using namespace script;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    TScriptCompiler compiler;
    // Only a uses clause naming SYSTEM gets declarations; for any other unit the handler answers
    // false and declares nothing.
    compiler.SetOnUses([](TScriptCompiler& c, const QString& unit) {
        if (unit != QLatin1String("SYSTEM"))
            return false;
        c.AddDeclaration(QStringLiteral("procedure ShowMessage(Data: string)"));
        c.AddDeclaration(QStringLiteral("function GetDataSetInt(FieldName:string):integer"));
        c.AddDeclaration(QStringLiteral("function GetProp(ObjectName: string;PropName:string):string"));
        // what the language tests declare, so their scripts compile as seeds
        c.AddDeclaration(QStringLiteral("procedure Out(S: string)"));
        c.AddDeclaration(QStringLiteral("procedure OutI(I: integer)"));
        c.AddDeclaration(QStringLiteral("procedure OutD(D: double)"));
        c.AddDeclaration(QStringLiteral("procedure OutB(B: boolean)"));
        return true;
    });
    std::shared_ptr<const TScriptProgram> program;
    try {
        program = compiler.Compile(text);
    } catch (const EScriptError&) {
        return 0;
    }
    TScriptExecutor executor;
    // Each declared routine is registered under its upper-case name, and every host function
    // either does nothing or returns a fixed or simple value.
    executor.RegisterFunction(QStringLiteral("SHOWMESSAGE"), [](const TScriptValue*) { return TScriptValue(); });
    executor.RegisterFunction(QStringLiteral("GETDATASETINT"),
                              [](const TScriptValue* a) { return TScriptValue::Integer(qint32(a[0].s.size())); });
    executor.RegisterFunction(QStringLiteral("GETPROP"),
                              [](const TScriptValue*) { return TScriptValue::String(QStringLiteral("NOT FINISHED")); });
    for (const char* name : {"OUT", "OUTI", "OUTD", "OUTB"})
        executor.RegisterFunction(QLatin1String(name), [](const TScriptValue*) { return TScriptValue(); });
    // A program the compiler accepted must load, so a refusal traps and the fuzzer reports the
    // input.
    if (!executor.LoadProgram(program))
        __builtin_trap();
    // Bounds the run to 20,000 steps, so that a script's endless loop ends instead of holding the
    // fuzzer.
    executor.SetStepLimit(20'000);
    try {
        // Errors a script meets while running are expected and ignored.
        executor.RunMain();
    } catch (const EScriptError&) {
    }
    return 0;
}
