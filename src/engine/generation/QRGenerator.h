// Generation: walks the report's bands over its data sets and lays them out on pages
// of display lists (title, page header and footer, column header, detail, sub-detail,
// groups, child, loop and strings bands, summary; several columns; page breaks).
#pragma once
#include "engine/output/QRPreparedReport.h"
#include <functional>
#include <memory>

class TQuickRep;

class TQRGenerator {
public:
    explicit TQRGenerator(TQuickRep& report);
    ~TQRGenerator();
    TQRGenerator(const TQRGenerator&) = delete;
    TQRGenerator& operator=(const TQRGenerator&) = delete;

    // Opens the data sets the report uses (when closed), runs the report's before-print
    // event and generates every page. Returns nullptr when the before-print event cleared
    // its flag. Throws EQRError naming the control and the cause; no pages are returned then.
    std::unique_ptr<TQRPreparedReport> Generate();

    // Cancelling: generation checks between bands and stops by throwing EQRCancelled (an
    // EAbort, so nothing reports it) when Cancel() was called or the check returns true.
    // The check runs on the generating thread before each band; a progress window keeps its
    // events flowing there and answers whether its cancel button was pressed.
    void SetCancelCheck(std::function<bool()> check);
    // May be called from any thread, or from the check itself.
    void Cancel();
    // Pages finished so far.
    int PagesDone() const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

// Generates the report; shorthand for TQRGenerator(report).Generate().
std::unique_ptr<TQRPreparedReport> PrepareReport(TQuickRep& report);
