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
    // of pages as they come, and one more joins whenever a thread takes a run and finds at least
    // kJoinAt finished pages waiting beyond it although it has drawn without pause (at least half
    // of the time since it last looked, over kPaceMs or more): the drawing, not generation or a
    // busy machine, holds the output back, and another thread pays for itself.
    TQROutputThread(const TQRPreparedReport& report, Body body, TQRWorkers workers);
    static constexpr int kJoinAt = 16;
    static constexpr double kPaceMs = 20;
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
    // How many threads have drawn so far.
    int Workers() const;

private:
    void Finish(bool rethrow);
    void Join(int worker);
    // Processor and wall milliseconds of a thread where it last looked at its pace.
    struct Pace {
        double cpu = 0, wall = 0;
    };
    int Claim(Pace& pace);

    const TQRPreparedReport& FReport;
    std::atomic<bool> FStop{false};
    std::atomic<bool> FFailed{false};
    std::mutex FErrorLock;
    std::exception_ptr FError;
    Body FBody;
    TQRWorkers FWorkers;
    bool FShared = false;
    std::atomic<int> FNextRun{0};
    mutable std::mutex FThreadsLock;
    std::vector<std::thread> FThreads;
};
