// The classes a report file may hold, and the table of report-control kinds: one row per
// kind in insert-code order (class, name prefix and size of the control factory, Polish
// name). A new kind is added as a row of ReportControlKinds() in ReportClasses.cpp; its
// design painter and output compiler come from its engine base class unless the row names them.
#pragma once
#include "engine/model/QRControlKinds.h"
#include <QString>
#include <vector>

// Registers the report's classes with the class registry and the control-kind table, the
// designer's painters and every report's export window; safe to call again.
void RegisterReportClasses();

// The 37 report-control kinds; a kind's index is its insert code.
const std::vector<TQRControlKind>& ReportControlKinds();
// The 36 kinds the control factory creates (every kind but the report), in palette order.
const std::vector<TQRControlKind>& FactoryControlKinds();
// The factory's kind of that exact class name, or nullptr.
const TQRControlKind* FindFactoryControlKind(const QString& className);
