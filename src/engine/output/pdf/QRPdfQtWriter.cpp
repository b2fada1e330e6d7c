/*
 * Runs one Qt PDF writer on a thread of its own, fed through a bounded queue of item lists. Draw
 * may be called from any thread: it starts the thread on first use, queues the items and returns
 * the page's number. Run opens the device at the first page and draws one page per queue entry.
 * Finish lets the queue drain before ending the file; the destructor drops whatever is still
 * queued. Errors on the drawing thread are stored in FError and rethrown by Draw or Finish.
 */
#include "engine/output/pdf/QRPdfQtWriter.h"
#include "engine/output/QRPageRenderer.h"
#include "engine/output/QRPreparedReport.h"
#include <QPainter>
#include <QPdfWriter>
#include <memory>

namespace {

// Pages waiting for Qt's thread before the threads that queue them wait.
constexpr size_t kQueued = 16;

} // namespace

TQRPdfQtWriter::TQRPdfQtWriter(const TQRPreparedReport& report, std::function<QIODevice&()> device)
    : FReport(report), FDevice(std::move(device))
{
}

TQRPdfQtWriter::~TQRPdfQtWriter()
{
    {
        std::lock_guard lock(FLock);
        FStop = true;
        FQueue.clear();
    }
    FChanged.notify_all();
    if (FThread.joinable())
        FThread.join();
}

int TQRPdfQtWriter::Draw(std::vector<TQRPageItem> items)
{
    std::unique_lock lock(FLock);
    if (!FThread.joinable())
        FThread = std::thread([this] { Run(); });
    // The page number is taken under the same lock as the push, so numbers follow queue order.
    FChanged.wait(lock, [this] { return FQueue.size() < kQueued || FError || FStop; });
    if (FError)
        std::rethrow_exception(FError);
    FQueue.push_back(std::move(items));
    FChanged.notify_all();
    return FPages++;
}

QPageSize TQRPdfQtWriter::PageSizeOf(const TQRPreparedReport& report)
{
    // Converts 96-dpi pixels to millimetres: 794 px becomes 210.08 mm.
    return QPageSize(report.PageSize() * 25.4 / 96.0, QPageSize::Millimeter, QString(), QPageSize::ExactMatch);
}

int TQRPdfQtWriter::PageCount() const
{
    std::lock_guard lock(FLock);
    return FPages;
}

bool TQRPdfQtWriter::Finish()
{
    {
        std::lock_guard lock(FLock);
        // FEnding lets Run drain the queue before it stops, while FStop ends it at once.
        FEnding = true;
    }
    FChanged.notify_all();
    if (FThread.joinable())
        FThread.join();
    std::lock_guard lock(FLock);
    if (FError)
        std::rethrow_exception(FError);
    return FOk;
}

void TQRPdfQtWriter::Run()
{
    std::unique_ptr<QPdfWriter> writer;
    std::unique_ptr<QPainter> painter;
    std::unique_ptr<TQRPageRenderer> renderer;
    bool ok = true;
    try {
        for (;;) {
            std::vector<TQRPageItem> items;
            {
                std::unique_lock lock(FLock);
                FChanged.wait(lock, [this] { return !FQueue.empty() || FEnding || FStop; });
                if (FStop || FQueue.empty())
                    break;
                items = std::move(FQueue.front());
                FQueue.pop_front();
            }
            // Wakes any Draw that is waiting on a full queue.
            FChanged.notify_all();
            if (!writer) {
                writer = std::make_unique<QPdfWriter>(&FDevice());
                writer->setResolution(600);
                writer->setPageSize(PageSizeOf(FReport));
                writer->setPageMargins(QMarginsF(0, 0, 0, 0));
                painter = std::make_unique<QPainter>(writer.get());
                // At 600 dpi the renderer scales by 600 / 96 = 6.25.
                renderer = std::make_unique<TQRPageRenderer>(FReport, *painter, writer->resolution() / 96.0);
            } else {
                writer->newPage();
            }
            TQRPreparedPage page;
            page.items = std::move(items);
            renderer->DrawPage(page);
        }
        renderer.reset();
        // Ending the painter completes the file, and its result becomes what Finish returns.
        if (painter)
            ok = painter->end();
    } catch (...) {
        std::lock_guard lock(FLock);
        FError = std::current_exception();
    }
    // Qt's writer and its fonts go with this thread.
    renderer.reset();
    painter.reset();
    writer.reset();
    {
        std::lock_guard lock(FLock);
        FOk = ok;
        FQueue.clear();
    }
    FChanged.notify_all();
}
