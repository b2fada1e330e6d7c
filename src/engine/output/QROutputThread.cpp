#include "engine/output/QROutputThread.h"
#include "engine/output/QRPreparedReport.h"
#include <algorithm>

bool TQRPageFeed::Next(TQRPreparedPage& page, int& index)
{
    while (FWorkers > 1 && (FNext / kRun) % FWorkers != FWorker)
        ++FNext;
    if (!FReport.WaitForPage(FNext, FStop))
        return false;
    if (!FReport.TakeHandedOver(FNext, page))
        page = FReport.Page(FNext);
    const bool showsCount = std::any_of(page.items.begin(), page.items.end(), [](const TQRPageItem& item) {
        return item.kind == TQRPageItem::Text && (item.flags & TQRPageItem::PageCount);
    });
    if (showsCount && !FReport.Finished()) {
        // Generation goes on alone until the count is known; the pages come from the file then.
        FReport.StopHandOver();
        if (!FReport.WaitUntilFinished(FStop))
            return false;
    }
    index = FNext++;
    return true;
}

TQROutputThread::TQROutputThread(const TQRPreparedReport& report, Body body, int workers) : FReport(report)
{
    workers = std::max(1, workers);
    for (int w = 0; w < workers; ++w)
        FThreads.emplace_back([this, body, w, workers] {
            TQRPageFeed feed(FReport, FStop, w, workers);
            try {
                body(feed);
            } catch (...) {
                {
                    std::lock_guard lock(FErrorLock);
                    if (!FError)
                        FError = std::current_exception();
                }
                FFailed = true;
                Cancel();
            }
            // Whatever ended the output, generation waits for it no more (a worker ends
            // otherwise only once the report has).
            FReport.StopHandOver();
        });
}

TQROutputThread::~TQROutputThread()
{
    Cancel();
    for (std::thread& thread : FThreads)
        if (thread.joinable())
            thread.join();
}

void TQROutputThread::Cancel()
{
    FStop = true;
    FReport.WakeWaiting();
}

void TQROutputThread::Finish()
{
    for (std::thread& thread : FThreads)
        if (thread.joinable())
            thread.join();
    if (FError)
        std::rethrow_exception(FError);
}
