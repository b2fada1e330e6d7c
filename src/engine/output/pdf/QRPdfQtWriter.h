// What Qt's PDF writer draws of a document (formatted texts, charts, texts in fonts without
// TrueType outlines, see-through fills), for every thread that draws its pages: one writer on a
// thread of its own, one page per group of items, so that each font Qt embeds is in the
// document once however many threads draw. Qt's fonts belong to the thread that made them,
// which is why one thread draws and ends the file.
#pragma once
#include <QIODevice>
#include <QPageSize>
#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

class TQRPreparedReport;
struct TQRPageItem;

class TQRPdfQtWriter {
public:
    // `device` gives the file at the first page.
    TQRPdfQtWriter(const TQRPreparedReport& report, std::function<QIODevice&()> device);
    // Stops drawing (what is queued is dropped) and waits for the thread.
    ~TQRPdfQtWriter();
    TQRPdfQtWriter(const TQRPdfQtWriter&) = delete;
    TQRPdfQtWriter& operator=(const TQRPdfQtWriter&) = delete;

    // Queues the items as the next page of the file and returns its number (from 0); any thread.
    // Waits while many pages wait to be drawn; rethrows what ended the drawing.
    int Draw(std::vector<TQRPageItem> items);
    // Draws what is queued and ends the file; false when Qt's writer failed. Rethrows what ended
    // the drawing.
    bool Finish();
    // The pages queued so far.
    int PageCount() const;
    // The report's page as Qt's writer sizes it.
    static QPageSize PageSizeOf(const TQRPreparedReport& report);

private:
    void Run();

    const TQRPreparedReport& FReport;
    std::function<QIODevice&()> FDevice;
    mutable std::mutex FLock;
    std::condition_variable FChanged;
    std::deque<std::vector<TQRPageItem>> FQueue;
    int FPages = 0;
    bool FEnding = false, FStop = false, FOk = true;
    std::exception_ptr FError;
    std::thread FThread;
};
