// A data set's driver calls run on a worker thread while the screen's thread waits for them. After
// a moment the wait shows progress with "Anuluj" (the window the program installs); "Anuluj", the
// command time-out and the program ending stop the call at its source (the cursor's cancel: the
// driver's SQLCancel, Firebird's fb_cancel_operation, SQLite's interrupt), which leaves the
// connection usable.
#pragma once
#include "platform/Abort.h"
#include "platform/data/DataSet.h"
#include <functional>
#include <memory>

// What both stops of a statement are, to catch them together.
class EStatementStopped {
public:
    virtual ~EStatementStopped() = default;
};

// The user stopped the statement: an abort, which nothing reports.
class ECommandCancelled : public EAbort, public EStatementStopped {
public:
    const char* what() const noexcept override { return "Statement cancelled"; }
};

// The statement ran past the command time-out and was stopped: a time-out failure whose detail
// gives the limit, and the driver's text when the driver stopped it.
class ECommandTimeout : public EDatabaseError, public EStatementStopped {
public:
    explicit ECommandTimeout(int seconds, const QString& driverText = {});
    int Seconds() const { return FSeconds; }

private:
    int FSeconds;
};

namespace platform {

// What the waiting thread shows while a call runs.
class TStatementWait {
public:
    virtual ~TStatementWait() = default;
    // Called every few tens of milliseconds once the call has run a moment, with the time it has
    // run; handles the user's events. True when the user, or the program ending, asks to stop.
    virtual bool Poll(qint64 elapsedMs) = 0;
};

using TStatementWaitFactory = std::function<std::unique_ptr<TStatementWait>()>;
// Makes the wait of each call; the program installs its progress window. Without one a call waits
// without a window, its time-out still holding.
void SetStatementWaitFactory(TStatementWaitFactory factory);

// While it lives, calls waited for on this thread poll `poll` instead of making a wait (a window
// that has a progress panel and "Anuluj" of its own, such as the preview while it generates).
class TStatementWaitScope {
public:
    explicit TStatementWaitScope(std::function<bool(qint64 elapsedMs)> poll);
    ~TStatementWaitScope();
    TStatementWaitScope(const TStatementWaitScope&) = delete;
    TStatementWaitScope& operator=(const TStatementWaitScope&) = delete;

private:
    std::function<bool(qint64)> FPoll;
    TStatementWaitScope* FOuter;
};

// While it lives, calls waited for on this thread also stop as at "Anuluj" once `stop` returns true
// (a caller's own cancel, such as the generator's), whatever window they show; asked every few tens of
// milliseconds from the start of each call.
class TStatementStopScope {
public:
    explicit TStatementStopScope(std::function<bool()> stop);
    ~TStatementStopScope();
    TStatementStopScope(const TStatementStopScope&) = delete;
    TStatementStopScope& operator=(const TStatementStopScope&) = delete;

    // Whether a scope living on this thread asks to stop.
    static bool Asked();

private:
    std::function<bool()> FStop;
    TStatementStopScope* FOuter;
};

// Runs `call` on a worker thread and waits for it. `cancel` stops the running call at its source;
// the waiting thread calls it when the user or a TStatementStopScope asks to stop, when
// `timeoutSeconds` (0: no limit) have passed, or when the program is ending. Throws what the call threw; after a stop
// ECommandCancelled, after the time-out ECommandTimeout, also when the call then ended without an
// error. A call that has not stopped a few seconds after its cancel is left to end on its own, the
// result being that of the stop: both functions must therefore own what they use (capture it by
// value or by shared pointer), and they are released on the thread that waited; `leftRunning`, when
// given, is called on the waiting thread when that happens.
void RunStatementCall(std::function<void()> call, std::function<void()> cancel, int timeoutSeconds,
                      const std::function<void()>& leftRunning = {});

// Calls stopped but still running, left to end on their own (none when every driver stopped its
// call at the cancel).
int StatementCallsLeftRunning();

// How long a wait runs before its window shows, and how long a cancelled call may take to stop
// before it is left to end on its own.
inline constexpr int kStatementWaitShowMs = 400;
inline constexpr int kStatementGiveUpMs = 3000;

} // namespace platform
