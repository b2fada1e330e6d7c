/*
 * Runs a compiled TScriptProgram. RegisterFunction collects host functions under upper-cased
 * names, LoadProgram binds every host the program names to one of them, and RunMain makes a Runner
 * that resets the globals and the value stack and executes the main statement. Runner walks
 * indices into the program's statement, expression and list tables recursively, and returns
 * Flow::Exit to unwind an exit through the enclosing blocks and loops. Locals of active calls
 * share one stack vector and are addressed from base. Steps, nesting and stack size are bounded,
 * and every failure throws EScriptError (Run) with the line and column.
 */
#include "script/ScriptExecutor.h"
#include "platform/Abort.h"
#include <cstdint>
#include <limits>

namespace script {

namespace {

// Integer arithmetic wraps around at 32 bits, as the language's Integer does.
qint32 Wrap(qint64 v)
{
    // Keeps the low 32 bits: 2147483647 + 1 = 2147483648 becomes -2147483648.
    return qint32(quint32(quint64(v)));
}

template <class T>
bool Compare(TRel rel, const T& a, const T& b)
{
    switch (rel) {
    case TRel::Eq: return a == b;
    case TRel::Ne: return a != b;
    case TRel::Lt: return a < b;
    case TRel::Gt: return a > b;
    case TRel::Le: return a <= b;
    case TRel::Ge: return a >= b;
    }
    // Reached only for a rel value outside the six cases; it counts as false.
    return false;
}

// Values the call stack of a run may hold (parameters and variables of active calls).
constexpr size_t MaxStackValues = 1'000'000;

} // namespace

// Holds the state of one run. Its references are the executor's own members, so the globals and
// stack it writes are the executor's vectors.
class TScriptExecutor::Runner {
public:
    explicit Runner(TScriptExecutor& x)
        : p(*x.FProgram), hosts(x.FHosts), globals(x.FGlobals), stack(x.FStack), limit(x.FStepLimit)
    {
    }

    void Run()
    {
        globals.resize(p.globals.size());
        for (size_t i = 0; i < globals.size(); ++i)
            globals[i] = TScriptValue::Default(p.globals[i]);
        stack.clear();
        const char start = 0;
        // The address of a local marks where the run began on the native stack; Depth measures
        // against it.
        stackStart = reinterpret_cast<std::uintptr_t>(&start);
        Exec(p.main);
    }

private:
    enum class Flow { Next, Exit };
    using Op = TExprOp;

    // Counts nesting of statements and evaluated expressions for as long as each one is active.
    struct Depth {
        Runner& r;
        Depth(Runner& runner, int line, int col) : r(runner)
        {
            // Frames differ in size between builds (a sanitizer's are several times larger): the
            // stack the run has used is bounded as well as the count.
            const char here = 0;
            const auto at = reinterpret_cast<std::uintptr_t>(&here);
            // The distance is taken in either direction, so the direction the stack grows in does
            // not matter.
            const std::uintptr_t used = at < r.stackStart ? r.stackStart - at : at - r.stackStart;
            if (++r.depth > MaxDepth || used > MaxStackBytes)
                r.Fail(QStringLiteral("Przepełnienie stosu (zbyt głębokie wywołania)"), line, col);
        }
        ~Depth() { --r.depth; }
    };

    [[noreturn]] void Fail(const QString& message, int line, int col) const
    {
        throw EScriptError(EScriptError::Run, message, line, col);
    }

    // count lets a single operation, such as a long concatenation, cost several steps at once.
    void Step(int line, int col, qint64 count = 1)
    {
        steps += count;
        if (steps > limit)
            Fail(QStringLiteral("Przekroczono limit %1 kroków skryptu (nieskończona pętla?)").arg(limit), line, col);
    }

    TScriptValue& Variable(bool local, int index)
    {
        // Locals are indexed from base, the first slot of the current routine's frame.
        return local ? stack[size_t(base + index)] : globals[size_t(index)];
    }

    // A block's statements lie one after another in p.lists from first; the first exit stops the
    // list and is passed up.
    Flow ExecList(int first, int count)
    {
        for (int k = 0; k < count; ++k)
            if (Exec(p.lists[size_t(first + k)]) == Flow::Exit)
                return Flow::Exit;
        return Flow::Next;
    }

    Flow Exec(int index)
    {
        // A negative index means there is no statement, for example an if without else; it costs
        // no step.
        if (index < 0)
            return Flow::Next;
        const TScriptProgram::Stmt& s = p.stmts[size_t(index)];
        Step(s.line, s.col);
        const Depth depthGuard(*this, s.line, s.col);
        switch (s.op) {
        case TStmtOp::AssignGlobal:
        case TStmtOp::AssignLocal: {
            TScriptValue v = Eval(s.expr);
            Variable(s.op == TStmtOp::AssignLocal, s.index) = std::move(v);
            return Flow::Next;
        }
        case TStmtOp::Call: Eval(s.expr); return Flow::Next;
        case TStmtOp::If: return Exec(Eval(s.expr).b ? s.body : s.other);
        case TStmtOp::While:
            while (Eval(s.expr).b) {
                // Each pass is charged here as well as by its body, so a loop whose body is empty
                // still reaches the limit.
                Step(s.line, s.col);
                if (Exec(s.body) == Flow::Exit)
                    return Flow::Exit;
            }
            return Flow::Next;
        // The body runs at least once, and the loop ends when the condition becomes true.
        case TStmtOp::Repeat:
            do {
                Step(s.line, s.col);
                if (ExecList(s.first, s.count) == Flow::Exit)
                    return Flow::Exit;
            } while (!Eval(s.expr).b);
            return Flow::Next;
        case TStmtOp::For: {
            // Bounds are taken once; the loop runs over them whatever the body assigns.
            const qint64 from = Eval(s.expr).i;
            const qint64 to = Eval(s.expr2).i;
            // v is 64-bit, so "for i := 2147483646 to 2147483647" runs twice and stops at
            // 2147483648 without overflowing; "3 downto 1" gives 3, 2, 1.
            for (qint64 v = from; s.down ? v >= to : v <= to; v += s.down ? -1 : 1) {
                Step(s.line, s.col);
                Variable(s.local, s.index) = TScriptValue::Integer(qint32(v));
                if (Exec(s.body) == Flow::Exit)
                    return Flow::Exit;
            }
            return Flow::Next;
        }
        case TStmtOp::Block: return ExecList(s.first, s.count);
        // CallUser ignores the flow its body returns, so exit leaves only the current routine, or
        // the main program.
        case TStmtOp::Exit: return Flow::Exit;
        }
        return Flow::Next;
    }

    TScriptValue Eval(int index)
    {
        const TScriptProgram::Expr& e = p.exprs[size_t(index)];
        switch (e.op) {
        // Constants and variable reads are returned as copies, with no depth guard because they do
        // not recurse.
        case Op::Const: return p.constants[size_t(e.index)];
        case Op::Global: return globals[size_t(e.index)];
        case Op::Local: return stack[size_t(base + e.index)];
        default: break;
        }
        const Depth depthGuard(*this, e.line, e.col);
        switch (e.op) {
        case Op::CallHost: return CallHost(e);
        case Op::CallUser: return CallUser(e);
        case Op::ToDouble: return TScriptValue::Double(Eval(e.a).i);
        case Op::NegI: return TScriptValue::Integer(Wrap(-qint64(Eval(e.a).i)));
        case Op::NegD: return TScriptValue::Double(-Eval(e.a).d);
        case Op::NotB: return TScriptValue::Boolean(!Eval(e.a).b);
        case Op::NotI: return TScriptValue::Integer(~Eval(e.a).i);
        // The right operand is evaluated only when the left one does not decide the result.
        case Op::AndB: return TScriptValue::Boolean(Eval(e.a).b && Eval(e.b).b);
        case Op::OrB: return TScriptValue::Boolean(Eval(e.a).b || Eval(e.b).b);
        default: break;
        }
        // Every remaining operator is binary, and its operands are evaluated left before right.
        const TScriptValue a = Eval(e.a);
        const TScriptValue b = Eval(e.b);
        switch (e.op) {
        case Op::AddI: return TScriptValue::Integer(Wrap(qint64(a.i) + b.i));
        case Op::SubI: return TScriptValue::Integer(Wrap(qint64(a.i) - b.i));
        case Op::MulI: return TScriptValue::Integer(Wrap(qint64(a.i) * b.i));
        case Op::DivI:
            if (b.i == 0)
                Fail(QStringLiteral("Dzielenie przez zero"), e.line, e.col);
            // Dividing -2147483648 by -1 does not fit in 32 bits; negating in 64 bits and wrapping
            // gives -2147483648. Otherwise the quotient truncates toward zero: -7 div 2 = -3.
            return TScriptValue::Integer(b.i == -1 ? Wrap(-qint64(a.i)) : a.i / b.i);
        case Op::ModI:
            if (b.i == 0)
                Fail(QStringLiteral("Dzielenie przez zero"), e.line, e.col);
            // Any remainder by -1 is 0, which also covers -2147483648. Otherwise the sign follows
            // the dividend: -7 mod 2 = -1.
            return TScriptValue::Integer(b.i == -1 ? 0 : a.i % b.i);
        case Op::AndI: return TScriptValue::Integer(a.i & b.i);
        case Op::OrI: return TScriptValue::Integer(a.i | b.i);
        case Op::AddD: return TScriptValue::Double(a.d + b.d);
        case Op::SubD: return TScriptValue::Double(a.d - b.d);
        case Op::MulD: return TScriptValue::Double(a.d * b.d);
        case Op::DivD:
            // A zero divisor fails instead of giving an infinity.
            if (b.d == 0)
                Fail(QStringLiteral("Dzielenie przez zero"), e.line, e.col);
            return TScriptValue::Double(a.d / b.d);
        case Op::Concat: {
            const qsizetype length = a.s.size() + b.s.size();
            if (length > MaxTextLength)
                Fail(QStringLiteral("Tekst dłuższy niż %1 znaków").arg(MaxTextLength), e.line, e.col);
            // Long texts cost steps in proportion, so a run cannot build texts without end.
            Step(e.line, e.col, length / 64);
            return TScriptValue::String(a.s + b.s);
        }
        case Op::CmpI: return TScriptValue::Boolean(Compare(e.rel, a.i, b.i));
        case Op::CmpD: return TScriptValue::Boolean(Compare(e.rel, a.d, b.d));
        // Ordering is that of QString::compare with its default case sensitivity, so "a" and "A"
        // differ.
        case Op::CmpS: return TScriptValue::Boolean(Compare(e.rel, QString::compare(a.s, b.s), 0));
        // Booleans compare as 0 and 1, so false < true.
        case Op::CmpB: return TScriptValue::Boolean(Compare(e.rel, int(a.b), int(b.b)));
        default: break;
        }
        return {};
    }

    // Arguments are pushed above the caller's frame, and the host gets a pointer to the first of
    // them. Errors thrown by the host are turned into run errors placed at the call, unless they
    // already carry a line; EAbort passes through unchanged.
    TScriptValue CallHost(const TScriptProgram::Expr& e)
    {
        const size_t start = stack.size();
        for (int k = 0; k < e.count; ++k) {
            TScriptValue v = Eval(p.lists[size_t(e.first + k)]);
            stack.push_back(std::move(v));
        }
        const QString& name = p.hosts[size_t(e.index)].name;
        TScriptValue result;
        try {
            result = (*hosts[size_t(e.index)])(stack.data() + start);
        } catch (const EScriptError& x) {
            if (x.Line() > 0)
                throw;
            Fail(x.Message(), e.line, e.col);
        } catch (const EAbort&) {
            throw; // the host stops the run and whatever it was part of
        } catch (const std::exception& x) {
            Fail(QString::fromUtf8(x.what()), e.line, e.col);
        } catch (...) {
            Fail(QStringLiteral("Błąd funkcji %1").arg(name), e.line, e.col);
        }
        stack.resize(start);
        // A call used as a procedure accepts whatever the host returns; any other call needs
        // exactly the declared type.
        if (e.type != TScriptType::Void && result.type != e.type)
            Fail(QStringLiteral("Funkcja %1 zwróciła wartość złego typu").arg(name), e.line, e.col);
        return result;
    }

    // Parameters take the first paramCount slots of the new frame, and the remaining locals are
    // set to their type's defaults.
    TScriptValue CallUser(const TScriptProgram::Expr& e)
    {
        const TScriptProgram::Routine& r = p.routines[size_t(e.index)];
        const size_t frame = stack.size();
        // The limit is checked before anything is pushed, using the whole frame the routine needs.
        if (frame + r.locals.size() > MaxStackValues)
            Fail(QStringLiteral("Przepełnienie stosu (zbyt głębokie wywołania)"), e.line, e.col);
        for (int k = 0; k < e.count; ++k) {
            TScriptValue v = Eval(p.lists[size_t(e.first + k)]);
            stack.push_back(std::move(v));
        }
        for (size_t k = size_t(r.paramCount); k < r.locals.size(); ++k)
            stack.push_back(TScriptValue::Default(r.locals[k]));
        // base changes only after the arguments are evaluated, so they are read in the caller's
        // frame.
        const int savedBase = base;
        base = int(frame);
        Exec(r.body);
        // The result is taken from its slot before the frame is dropped.
        TScriptValue result = r.resultSlot >= 0 ? std::move(stack[frame + size_t(r.resultSlot)]) : TScriptValue{};
        stack.resize(frame);
        base = savedBase;
        return result;
    }

    const TScriptProgram& p;
    const std::vector<const THostFunction*>& hosts;
    std::vector<TScriptValue>& globals;
    std::vector<TScriptValue>& stack;
    const qint64 limit;
    qint64 steps = 0;
    int depth = 0;
    std::uintptr_t stackStart = 0;
    int base = 0;
};

// A second registration under the same name, in any letter case, replaces the first. Because
// FHosts points into FRegistered, the loaded program is dropped and has to be loaded again.
void TScriptExecutor::RegisterFunction(const QString& name, THostFunction function)
{
    FProgram.reset();
    FHosts.clear();
    FRegistered.insert(name.toUpper(), std::move(function));
}

// Returns false, leaving nothing loaded, for a null program or for any host name that has no
// registration exactly equal to it.
bool TScriptExecutor::LoadProgram(std::shared_ptr<const TScriptProgram> program)
{
    FProgram.reset();
    FHosts.clear();
    if (!program)
        return false;
    std::vector<const THostFunction*> hosts;
    for (const TScriptProgram::HostFunction& h : program->hosts) {
        const auto it = FRegistered.constFind(h.name);
        if (it == FRegistered.constEnd())
            return false;
        hosts.push_back(&it.value());
    }
    FHosts = std::move(hosts);
    FProgram = std::move(program);
    return true;
}

void TScriptExecutor::RunMain()
{
    if (!FProgram)
        throw EScriptError(EScriptError::Run, QStringLiteral("Nie załadowano skryptu"));
    // Each run starts with a fresh Runner, so the step count starts again from zero and the
    // globals are reset.
    Runner(*this).Run();
}

} // namespace script
