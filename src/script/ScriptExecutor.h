// Runs compiled scripts: host functions are registered by their upper-case names, a program
// is loaded (every host function it declares must be registered) and its main block runs.
// A run is bounded: a step limit ends endless loops, a depth limit ends runaway recursion
// and texts cannot grow without bound. Variables start from 0, '' or False at every run.
#pragma once
#include "script/ScriptProgram.h"
#include <QHash>
#include <cstdint>
#include <functional>
#include <memory>

namespace script {

class TScriptExecutor {
public:
    // Gets the arguments as the declaration types them, returns the result (nothing for a
    // procedure). Any exception it throws ends the run as an error of the call, except the
    // silent abort (EAbort), which ends the run and goes on to the run's caller.
    using THostFunction = std::function<TScriptValue(const TScriptValue* args)>;

    static constexpr qint64 DefaultStepLimit = 1'000'000;
    static constexpr int MaxDepth = 5000;
    static constexpr std::uintptr_t MaxStackBytes = 1 << 20;
    static constexpr qsizetype MaxTextLength = 1 << 20;

    // Registering unloads the program: load it again afterwards.
    void RegisterFunction(const QString& name, THostFunction function);
    // Binds the program's host functions to the registered ones; false (nothing loaded) when one
    // is not registered.
    bool LoadProgram(std::shared_ptr<const TScriptProgram> program);
    bool Loaded() const { return FProgram != nullptr; }
    void SetStepLimit(qint64 steps) { FStepLimit = steps; }
    // Runs the main block of the loaded program; throws EScriptError (Run) with the line and column
    // of the failing statement or expression.
    void RunMain();

private:
    class Runner;
    QHash<QString, THostFunction> FRegistered;
    std::shared_ptr<const TScriptProgram> FProgram;
    std::vector<const THostFunction*> FHosts;
    qint64 FStepLimit = DefaultStepLimit;
    // Kept between runs so that a run allocates nothing it allocated before.
    std::vector<TScriptValue> FGlobals;
    std::vector<TScriptValue> FStack;
};

} // namespace script
