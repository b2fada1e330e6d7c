#include "platform/data/StatementWait.h"
#include "platform/Log.h"
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThreadPool>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <unistd.h>

namespace {

QString TimeoutDetail(int seconds, const QString& driverText)
{
    const QString limit = seconds > 0 ? QStringLiteral("Limit czasu zapytania: %1 s.").arg(seconds) : QString();
    if (driverText.isEmpty())
        return limit;
    return limit.isEmpty() ? driverText : limit + u'\n' + driverText;
}

} // namespace

ECommandTimeout::ECommandTimeout(int seconds, const QString& driverText)
    : EDatabaseError(TDbFailure::Timeout, TimeoutDetail(seconds, driverText)), FSeconds(seconds)
{
}

namespace platform {

namespace {

TStatementWaitFactory& Factory()
{
    static TStatementWaitFactory factory;
    return factory;
}

thread_local TStatementWaitScope* tScope = nullptr;
thread_local std::function<bool(qint64)>* tScopePoll = nullptr;
thread_local TStatementStopScope* tStop = nullptr;

// Worker threads for the calls: kept a while for the next call; never joined, so that a call left
// to end on its own cannot hold up the program's exit. A forked child has none of its parent's
// threads, so it makes a pool of its own (the parent's, which it cannot use, is left alone).
QThreadPool& Workers()
{
    static std::mutex lock;
    static QThreadPool* pool = nullptr;
    static pid_t owner = 0;
    std::lock_guard guard(lock);
    if (!pool || owner != ::getpid()) {
        pool = new QThreadPool;
        pool->setMaxThreadCount(64);
        pool->setExpiryTimeout(30000);
        owner = ::getpid();
    }
    return *pool;
}

// What the worker and the waiting thread share.
struct TCallState {
    std::mutex lock;
    std::condition_variable finished;
    bool done = false;
    bool abandoned = false;
    std::exception_ptr failure;
    std::function<void()> call;
    std::function<void()> cancel;
};

// Releases the call's functions on the thread of the program's event loop, or here when there is none.
void ReleaseOnMainThread(std::shared_ptr<TCallState> state)
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app) {
        state.reset();
        return;
    }
    QMetaObject::invokeMethod(
        app, [state = std::move(state)]() mutable { state.reset(); }, Qt::QueuedConnection);
}

enum class TStop { None, User, Timeout };

std::atomic<int> gLeftRunning{0};

} // namespace

int StatementCallsLeftRunning()
{
    return gLeftRunning;
}

void SetStatementWaitFactory(TStatementWaitFactory factory)
{
    Factory() = std::move(factory);
}

TStatementWaitScope::TStatementWaitScope(std::function<bool(qint64)> poll) : FPoll(std::move(poll)), FOuter(tScope)
{
    tScope = this;
    tScopePoll = &FPoll;
}

TStatementWaitScope::~TStatementWaitScope()
{
    tScope = FOuter;
    tScopePoll = FOuter ? &FOuter->FPoll : nullptr;
}

TStatementStopScope::TStatementStopScope(std::function<bool()> stop) : FStop(std::move(stop)), FOuter(tStop)
{
    tStop = this;
}

TStatementStopScope::~TStatementStopScope()
{
    tStop = FOuter;
}

bool TStatementStopScope::Asked()
{
    for (const TStatementStopScope* s = tStop; s; s = s->FOuter)
        if (s->FStop && s->FStop())
            return true;
    return false;
}

void RunStatementCall(std::function<void()> call, std::function<void()> cancel, int timeoutSeconds,
                      const std::function<void()>& leftRunning)
{
    auto state = std::make_shared<TCallState>();
    state->call = std::move(call);
    state->cancel = std::move(cancel);
    QElapsedTimer running;
    running.start();
    Workers().start([state]() mutable {
        std::exception_ptr failure;
        try {
            state->call();
        } catch (...) {
            failure = std::current_exception();
        }
        std::unique_lock guard(state->lock);
        state->failure = failure;
        state->done = true;
        state->finished.notify_all();
        if (state->abandoned) {
            guard.unlock();
            --gLeftRunning;
            ReleaseOnMainThread(std::move(state));
        }
    });

    const qint64 limitMs = timeoutSeconds > 0 ? qint64(timeoutSeconds) * 1000 : -1;
    std::unique_ptr<TStatementWait> wait;
    TStop stop = TStop::None;
    qint64 stoppedAt = 0;
    const auto waitFor = [&](qint64 ms) {
        std::unique_lock guard(state->lock);
        return state->finished.wait_for(guard, std::chrono::milliseconds(std::max<qint64>(ms, 1)),
                                        [&] { return state->done; });
    };
    for (;;) {
        const qint64 elapsed = running.elapsed();
        // Until the window shows the thread only waits; then it polls the window between short waits.
        qint64 next = elapsed < kStatementWaitShowMs ? kStatementWaitShowMs - elapsed : 40;
        if (tStop)
            next = std::min<qint64>(next, 40);
        if (stop == TStop::None && limitMs >= 0)
            next = std::min(next, limitMs - elapsed);
        if (waitFor(next))
            break;
        const qint64 now = running.elapsed();
        if (stop != TStop::None && now - stoppedAt >= kStatementGiveUpMs) {
            // The driver did not stop the call: it ends on its own, what it uses released then.
            std::lock_guard guard(state->lock);
            if (!state->done) {
                state->abandoned = true;
                ++gLeftRunning;
                qCWarning(lcPlatform) << "a cancelled statement did not stop; left to end on its own";
            }
            break;
        }
        bool asked = false;
        if (stop == TStop::None && tStop) {
            try {
                asked = TStatementStopScope::Asked();
            } catch (...) {
                LogDropped(lcPlatform, "the cancel check of a statement failed");
            }
        }
        if (!asked && now >= kStatementWaitShowMs) {
            try {
                if (tScopePoll)
                    asked = (*tScopePoll)(now);
                else if (Factory()) {
                    if (!wait)
                        wait = Factory()();
                    asked = wait && wait->Poll(now);
                }
            } catch (...) {
                LogDropped(lcPlatform, "the wait of a statement failed");
            }
        }
        if (stop == TStop::None && (asked || (limitMs >= 0 && now >= limitMs))) {
            stop = asked ? TStop::User : TStop::Timeout;
            stoppedAt = now;
            try {
                state->cancel();
            } catch (...) {
                LogDropped(lcPlatform, "cancelling a statement failed");
            }
        }
    }
    wait.reset();

    std::exception_ptr failure;
    bool abandoned = false;
    {
        std::lock_guard guard(state->lock);
        failure = state->failure;
        abandoned = state->abandoned;
        if (!abandoned) {
            // The functions go here, on the waiting thread, with what they hold.
            state->call = nullptr;
            state->cancel = nullptr;
        }
    }
    if (abandoned && leftRunning)
        leftRunning();
    if (stop == TStop::User)
        throw ECommandCancelled();
    if (stop == TStop::Timeout)
        throw ECommandTimeout(timeoutSeconds);
    if (failure)
        std::rethrow_exception(failure);
}

} // namespace platform
