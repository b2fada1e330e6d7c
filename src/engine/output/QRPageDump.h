// A text dump of prepared pages, one line per band print and per item, so that the
// layout can be checked exactly without pixels:
//   page 1/3
//     band DetailBand1 rbDetail 37.8,75.6 718.1x20.0
//       text 47.8,77.6 "Kowalski"
//       rich 47.8,97.6 120.0x40.0 "first paragraph|second"
//     page
//       line 37.8,37.8 -> 756.0,37.8   (items of the page itself: the report's frame)
#pragma once
#include "engine/output/QRPreparedReport.h"

// Every page of the report; `withGeometry` false leaves out positions and sizes of items.
QString DumpPreparedReport(const TQRPreparedReport& report, bool withGeometry = true);
QString DumpPreparedPage(const TQRPreparedReport& report, int pageIndex, bool withGeometry = true);
