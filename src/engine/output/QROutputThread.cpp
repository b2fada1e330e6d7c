/*
 * Runs an output body on worker threads that pull finished pages from a TQRPreparedReport while
 * generation still adds them. Each worker gets its own TQRPageFeed. With a fixed thread count the
 * feeds split the pages into interleaved runs of kRun pages. When threads can be added, each feed
 * asks Claim for the next run number from one shared counter. Claim also keeps, under FPaceLock,
 * the processor-time and run tallies that decide when a thread joins and whether the last one
 * leaves. A failing body records the first exception and cancels the rest, and Finish rethrows it
 * once every thread is joined.
 */
#include "engine/output/QROutputThread.h"
#include "engine/output/QRPreparedReport.h"
#include <algorithm>
#include <chrono>
#include <ctime>
#include <system_error>

namespace {

// Processor time used by the calling thread alone, in milliseconds. Claim sets it against wall
// time to tell a busy thread from one waiting for pages.
double ThreadCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) * 1e-6;
}

// Monotonic wall time in milliseconds; it is only ever used as a difference.
double WallMs()
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

} // namespace

bool TQRPageFeed::Next(TQRPreparedPage& page, int& index)
{
    // With a claim function, a new run is asked for only when the last one is used up. For
    // example, run 3 starts at page 12 and lasts 4 pages.
    if (FClaim) {
        if (FRunLeft == 0) {
            const int run = FClaim();
            if (run < 0)
                return false;
            FNext = run * kRun;
            FRunLeft = kRun;
        }
    } else {
        // Without one, pages are skipped until this worker's turn: with 2 workers, worker 1 takes
        // pages 4..7, 12..15 and so on, because (index / kRun) % 2 == 1 for them.
        while (FWorkers > 1 && (FNext / kRun) % FWorkers != FWorker)
            ++FNext;
    }
    if (!FReport.WaitForPage(FNext, FStop))
        return false;
    // A page still in the hand-over queue is moved out of memory; any other page is read back from
    // the page file.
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
    // FRunLeft stays 0 when workers take turns, so only claimed runs count down.
    if (FRunLeft > 0)
        --FRunLeft;
    return true;
}

TQROutputThread::TQROutputThread(const TQRPreparedReport& report, Body body, int workers)
    : TQROutputThread(report, std::move(body), TQRWorkers{std::max(1, workers), std::max(1, workers)})
{
}

TQROutputThread::TQROutputThread(const TQRPreparedReport& report, Body body, TQRWorkers workers)
    : FReport(report), FBody(std::move(body)), FWorkers(workers)
{
    // At least one thread always starts, and most is never below start. Runs are shared through
    // Claim only when threads can be added; the int overload gives start == most.
    FWorkers.start = std::max(1, FWorkers.start);
    FWorkers.most = std::max(FWorkers.start, FWorkers.most);
    FShared = FWorkers.most > FWorkers.start;
    // Reserved to the most threads there can be, so emplace_back never moves the vector. This lets
    // Finish keep a pointer to an element after releasing the lock.
    FThreads.reserve(size_t(FWorkers.most));
    FMark = FPreviousMark = {WallMs(), 0, 0};
    // The lock guard lies inside the try block, so it is released before the handler's Finish
    // takes FThreadsLock again.
    try {
        std::lock_guard lock(FThreadsLock);
        for (int w = 0; w < FWorkers.start; ++w)
            Join(w);
    } catch (...) {
        // The threads that started end before the error goes on.
        Cancel();
        Finish(false);
        throw;
    }
}

void TQROutputThread::Join(int worker)
{
    // Each thread keeps its Drawer on its own stack. The claim function holds it by reference,
    // which stays valid because the feed and the body end inside this lambda.
    FThreads.emplace_back([this, worker] {
        const double cpu = ThreadCpuMs();
        Drawer me{worker, 0, cpu, {WallMs(), cpu, 0}};
        TQRPageFeed feed(FReport, FStop, worker, FShared ? 1 : FWorkers.start,
                         FShared ? std::function<int()>([this, &me] { return Claim(me); }) : std::function<int()>());
        try {
            FBody(feed);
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

int TQROutputThread::Claim(Drawer& me)
{
    const double cpu = ThreadCpuMs(), wall = WallMs();
    std::lock_guard lock(FPaceLock);
    // Processor time since this thread's previous claim is added to the shared total. A thread's
    // first claim counts no finished run.
    FDrawn.cpu += cpu - me.cpu;
    me.cpu = cpu;
    if (me.runs++ > 0)
        ++FDrawn.runs;
    // FLeaving holds the index of the thread judged not to pay; that thread gets -1 here, and its
    // feed ends.
    if (me.index == FLeaving)
        return -1;
    const int run = FNextRun.fetch_add(1);
    const auto since = [&](const Tally& t) { return Tally{wall - t.wall, FDrawn.cpu - t.cpu, FDrawn.runs - t.runs}; };
    // The marks shift every kPaceMs, so FPreviousMark lies 20 to 40 ms back and gives a settled
    // span for the pace before a join.
    if (wall - FMark.wall >= kPaceMs) {
        FPreviousMark = FMark;
        FMark = {wall, FDrawn.cpu, FDrawn.runs};
    }
    // The thread that joined last, once settled, on trial; then judged.
    if (FJoinedAt > 0 && FTrial.wall == 0 && wall - FJoinedAt >= kPaceMs)
        FTrial = {wall, FDrawn.cpu, FDrawn.runs};
    // Example: before the join, 10 runs in 40 ms at 8 ms of processor time each. The new thread
    // stays only with at least 0.275 runs per ms and at most 9.6 ms of processor time per run.
    if (FTrial.wall > 0 && wall - FTrial.wall >= kTrialMs) {
        const Tally after = since(FTrial);
        const bool paid = after.runs > 0 && after.runs / after.wall >= kFaster * FBefore.runs / FBefore.wall
                          && after.cpu / double(after.runs) <= kDearer * FBefore.cpu / double(FBefore.runs);
        if (!paid) {
            std::lock_guard threads(FThreadsLock);
            // The thread that joined last is the one to go. At most one thread ever leaves, since
            // joining requires FLeaving < 0.
            FLeaving = int(FThreads.size()) - 1;
        }
        FJoinedAt = 0;
        FTrial = {};
    }
    if (wall - me.pace.wall < kPaceMs)
        return run;
    // Finished pages that no thread has taken yet, while this one drew without pause.
    const int waiting = FReport.PageCount() - (run + 1) * TQRPageFeed::kRun;
    const Tally before = since(FPreviousMark);
    // Processor time of at least half the wall time since the last look means this thread was
    // drawing, not waiting for pages.
    if (waiting >= kJoinAt && cpu - me.pace.cpu >= (wall - me.pace.wall) / 2 && FJoinedAt == 0 && FLeaving < 0
        && before.runs >= 4) {
        std::lock_guard threads(FThreadsLock);
        if (int(FThreads.size()) < FWorkers.most && !FStop) {
            // std::thread throws std::system_error when no thread can be started.
            try {
                Join(int(FThreads.size()));
                FBefore = before;
                FJoinedAt = wall;
            } catch (const std::system_error&) {
                // No thread to be had: the ones there draw on, and none is asked for again.
                FWorkers.most = int(FThreads.size());
            }
        }
    }
    me.pace = {wall, cpu, 0};
    return run;
}

int TQROutputThread::Workers() const
{
    std::lock_guard lock(FThreadsLock);
    return int(FThreads.size());
}

int TQROutputThread::Left() const
{
    std::lock_guard lock(FPaceLock);
    return FLeaving >= 0 ? 1 : 0;
}

TQROutputThread::~TQROutputThread()
{
    Cancel();
    // The bodies' errors are dropped here; only Finish() rethrows them.
    Finish(false);
}

void TQROutputThread::Cancel()
{
    FStop = true;
    FReport.WakeWaiting();
}

void TQROutputThread::Finish()
{
    Finish(true);
}

void TQROutputThread::Finish(bool rethrow)
{
    // A thread joins only while another runs: once all that were there have ended, none comes.
    for (size_t i = 0;; ++i) {
        std::thread* thread = nullptr;
        {
            std::lock_guard lock(FThreadsLock);
            if (i >= FThreads.size())
                break;
            thread = &FThreads[i];
        }
        if (thread->joinable())
            thread->join();
    }
    if (rethrow && FError)
        std::rethrow_exception(FError);
}
