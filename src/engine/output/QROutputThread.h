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
// worker's share: runs of kRun pages, the workers taking turns.
class TQRPageFeed {
public:
    static constexpr int kRun = 4;
    TQRPageFeed(const TQRPreparedReport& report, const std::atomic<bool>& stop, int worker = 0, int workers = 1)
        : FReport(report), FStop(stop), FWorker(worker), FWorkers(workers)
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
    int FNext = 0;
};

class TQROutputThread {
public:
    using Body = std::function<void(TQRPageFeed&)>;
    // Starts `body` on `workers` threads of their own, each taking its share of the pages from
    // its feed. Pages of a report that hands them over (TQRPreparedReport::StartHandOver) come
    // from memory. A worker that fails stops the others.
    TQROutputThread(const TQRPreparedReport& report, Body body, int workers = 1);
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

private:
    const TQRPreparedReport& FReport;
    std::atomic<bool> FStop{false};
    std::atomic<bool> FFailed{false};
    std::mutex FErrorLock;
    std::exception_ptr FError;
    std::vector<std::thread> FThreads;
};
