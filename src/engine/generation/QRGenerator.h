// Generation: walks the report's bands over its data sets and lays them out on pages
// of display lists (title, page header and footer, column header, detail, sub-detail,
// groups, child, loop and strings bands, overlay and wild bands, summary; several columns;
// page breaks, linked bands kept together, the report's frame on every page).
#pragma once
#include "engine/output/QRPreparedReport.h"
#include <functional>
#include <memory>

class TQuickRep;

// Where a run stands, for its progress window.
struct TQRGenerationProgress {
    int pages = 0;        // pages finished
    int records = 0;      // records of the report's main data set printed
    int recordCount = -1; // rows of the main data set when already known, else -1
};

class TQRGenerator {
public:
    explicit TQRGenerator(TQuickRep& report);
    ~TQRGenerator();
    TQRGenerator(const TQRGenerator&) = delete;
    TQRGenerator& operator=(const TQRGenerator&) = delete;

    // Called on the generating thread after each finished page and otherwise every few tens of
    // milliseconds between bands. It may process pending events (the preview does, so that it
    // shows pages as they come and answers the user), and it may call Cancel.
    std::function<void(const TQRGenerationProgress&)> OnProgress;

    // Opens the data sets the report uses (when closed), binds its controls and runs the
    // report's before-print event. Returns the prepared report that Run fills, with no pages
    // yet; nullptr when the before-print event cleared its flag. Throws EQRError naming the
    // control and the cause.
    std::unique_ptr<TQRPreparedReport> Start();
    // Generates the pages into the report that Start returned, which must live until Run
    // returns. When cancelled it stops at the next band and keeps the pages made so far
    // (Cancelled tells). Throws EQRError.
    void Run();
    // Start and Run, for callers that need the whole report: a cancelled run throws
    // EQRCancelled (an EAbort, so nothing reports it).
    std::unique_ptr<TQRPreparedReport> Generate();

    // Cancelling: the run checks before each band and stops when Cancel() was called, the
    // check returns true or the report was destroyed meanwhile. The check runs on the
    // generating thread; a progress window keeps its events flowing there and answers whether
    // its cancel button was pressed.
    void SetCancelCheck(std::function<bool()> check);
    // May be called from any thread, or from the check or OnProgress.
    void Cancel();
    // True when Run stopped before the report's end.
    bool Cancelled() const;
    // Pages finished so far.
    int PagesDone() const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

// Generates the report; shorthand for TQRGenerator(report).Generate().
std::unique_ptr<TQRPreparedReport> PrepareReport(TQuickRep& report);
