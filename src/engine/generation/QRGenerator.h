// Generation: walks the report's bands over its data sets and lays them out on pages
// of display lists (title, page header and footer, column header, detail, sub-detail,
// groups, child, loop and strings bands, summary; several columns; page breaks).
#pragma once
#include "engine/output/QRPreparedReport.h"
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

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

// Generates the report; shorthand for TQRGenerator(report).Generate().
std::unique_ptr<TQRPreparedReport> PrepareReport(TQuickRep& report);
