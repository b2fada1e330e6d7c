#include "engine/output/QROutputThread.h"
#include "engine/output/QRPreparedReport.h"
#include <algorithm>

bool TQRPageFeed::Next(TQRPreparedPage& page, int& index)
{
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

TQROutputThread::TQROutputThread(const TQRPreparedReport& report, Body body) : FReport(report)
{
    FThread = std::thread([this, body = std::move(body)] {
        TQRPageFeed feed(FReport, FStop);
        try {
            body(feed);
        } catch (...) {
            FError = std::current_exception();
            FFailed = true;
        }
        // Whatever ended the output, generation waits for it no more.
        FReport.StopHandOver();
    });
}

TQROutputThread::~TQROutputThread()
{
    Cancel();
    if (FThread.joinable())
        FThread.join();
}

void TQROutputThread::Cancel()
{
    FStop = true;
    FReport.WakeWaiting();
}

void TQROutputThread::Finish()
{
    if (FThread.joinable())
        FThread.join();
    if (FError)
        std::rethrow_exception(FError);
}
