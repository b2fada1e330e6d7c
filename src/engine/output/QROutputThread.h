// Drawing a report's pages on threads of their own while generation adds them. Generation stays
// on the GUI thread (before-print events and report scripts work on the report's widgets);
// finished pages are plain data in the page file, which is all an output needs, so PDF writers
// can draw pages 1 to 4 and 5 to 8 while page 9 is being laid out.
#pragma once
#include <atomic>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

class TQRPreparedReport;
struct TQRPreparedPage;

// The pages of a report in order, each as soon as it is finished; with several workers, this
// worker's share: runs of kRun pages, the workers taking turns, or, given `claim`, each run that
// `claim` gives (its number) when the last is done.
class TQRPageFeed {
public:
    static constexpr int kRun = 4;
    TQRPageFeed(const TQRPreparedReport& report, const std::atomic<bool>& stop, int worker = 0, int workers = 1,
                std::function<int()> claim = {})
        : FReport(report), FStop(stop), FWorker(worker), FWorkers(workers), FClaim(std::move(claim))
    {
    }
    // Waits for the next page: true with the page and its index (from 0); false once the report
    // ended or the output was cancelled. A page that shows the page count comes when generation
    // has ended and the count is known.
    bool Next(TQRPreparedPage& page, int& index);
    bool Stopped() const { return FStop; }
    int Worker() const { return FWorker; }

private:
    const TQRPreparedReport& FReport;
    const std::atomic<bool>& FStop;
    const int FWorker, FWorkers;
    const std::function<int()> FClaim;
    int FNext = 0, FRunLeft = 0;
};

// How many threads draw the pages: `start` at once; while finished pages wait for them, more
// join, up to `most`.
struct TQRWorkers {
    int start = 1, most = 1;
};

class TQROutputThread {
public:
    using Body = std::function<void(TQRPageFeed&)>;
    // Starts `body` on `workers` threads of their own, each taking its share of the pages from
    // its feed. Pages of a report that hands them over (TQRPreparedReport::StartHandOver) come
    // from memory. A worker that fails stops the others.
    TQROutputThread(const TQRPreparedReport& report, Body body, int workers = 1);
    // Starts `body` on `workers.start` threads; when `workers.most` is more, the threads take runs
    // of pages as they come, and more join while they pay for themselves. Another joins when a
    // thread takes a run and finds at least kJoinAt finished pages waiting beyond it although it
    // drew without pause (at least half the time since it last looked, kPaceMs or more ago): the
    // drawing holds the output back, not generation or a busy machine. It stays only if, over
    // kTrialMs once it settled, pages came at least kFaster times as fast as just before it came,
    // at no more than kDearer times the processor time a page; otherwise it leaves at the end of
    // its run, and no other joins.
    TQROutputThread(const TQRPreparedReport& report, Body body, TQRWorkers workers);
    static constexpr int kJoinAt = 16;
    static constexpr double kPaceMs = 20, kTrialMs = 40, kFaster = 1.1, kDearer = 1.2;
    // Cancels and waits for the threads.
    ~TQROutputThread();
    TQROutputThread(const TQROutputThread&) = delete;
    TQROutputThread& operator=(const TQROutputThread&) = delete;

    // The feeds end at their next page; may be called from any thread.
    void Cancel();
    // True once a body failed (threw); generation has no reason to go on then.
    bool Failed() const { return FFailed; }
    // Waits for the bodies to end and throws what the first failing one threw.
    void Finish();
    // How many threads have drawn so far, and how many of them left as they did not pay.
    int Workers() const;
    int Left() const;

private:
    void Finish(bool rethrow);
    void Join(int worker);
    // Processor time the threads drew for (milliseconds) and the runs they finished, at a moment.
    struct Tally {
        double wall = 0, cpu = 0;
        long long runs = 0;
    };
    // One thread's own count.
    struct Drawer {
        int index = 0, runs = 0;
        double cpu = 0; // its processor time at its last run
        Tally pace;     // where it last looked at its pace
    };
    // The next run for the thread, or -1 when it leaves.
    int Claim(Drawer& me);

    const TQRPreparedReport& FReport;
    std::atomic<bool> FStop{false};
    std::atomic<bool> FFailed{false};
    std::mutex FErrorLock;
    std::exception_ptr FError;
    Body FBody;
    TQRWorkers FWorkers;
    bool FShared = false;
    std::atomic<int> FNextRun{0};
    mutable std::mutex FPaceLock;
    Tally FDrawn, FMark, FPreviousMark, FBefore, FTrial;
    double FJoinedAt = 0;
    int FLeaving = -1;
    mutable std::mutex FThreadsLock;
    std::vector<std::thread> FThreads;
};
