// Drawing a report's pages on a second thread while generation adds them. Generation stays on
// the GUI thread (before-print events and report scripts work on the report's widgets); finished
// pages are plain data in the page file, which is all an output needs, so a PDF writer can draw
// page 1 while page 2 is being laid out.
#pragma once
#include <atomic>
#include <exception>
#include <functional>
#include <thread>

class TQRPreparedReport;
struct TQRPreparedPage;

// The pages of a report in order, each as soon as it is finished.
class TQRPageFeed {
public:
    TQRPageFeed(const TQRPreparedReport& report, const std::atomic<bool>& stop) : FReport(report), FStop(stop) {}
    // Waits for the next page: true with the page and its index (from 0); false once the report
    // ended or the output was cancelled. A page that shows the page count comes when generation
    // has ended and the count is known.
    bool Next(TQRPreparedPage& page, int& index);
    bool Stopped() const { return FStop; }

private:
    const TQRPreparedReport& FReport;
    const std::atomic<bool>& FStop;
    int FNext = 0;
};

class TQROutputThread {
public:
    using Body = std::function<void(TQRPageFeed&)>;
    // Starts `body` on a thread of its own; it takes the pages from the feed. Pages of a report
    // that hands them over (TQRPreparedReport::StartHandOver) come from memory.
    TQROutputThread(const TQRPreparedReport& report, Body body);
    // Cancels and waits for the thread.
    ~TQROutputThread();
    TQROutputThread(const TQROutputThread&) = delete;
    TQROutputThread& operator=(const TQROutputThread&) = delete;

    // The feed ends at the next page; may be called from any thread.
    void Cancel();
    // True once the body failed (threw); generation has no reason to go on then.
    bool Failed() const { return FFailed; }
    // Waits for the body to end and throws what it threw.
    void Finish();

private:
    const TQRPreparedReport& FReport;
    std::atomic<bool> FStop{false};
    std::atomic<bool> FFailed{false};
    std::exception_ptr FError;
    std::thread FThread;
};
