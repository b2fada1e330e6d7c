// Output of prepared pages: PDF (text kept as text, fonts embedded), CSV, HTML and the
// printer. Files are written to a temporary name and renamed when complete.
#pragma once
#include <QString>

class QPrinter;
class QWidget;
class TQRGenerator;
class TQRPreparedReport;

// Each throws EQRError with the cause when the file cannot be written.
// The pages of a PDF are drawn on `workers` threads (0: as many as the machine has cores to
// spare, up to four), each drawing runs of pages into a part; the file is made of the parts.
void ExportToPdf(const TQRPreparedReport& report, const QString& fileName, int workers = 0);
// Generates the report (TQRGenerator::Start and Run, on this thread) and writes it as PDF, each
// page drawn on another thread as soon as it is finished. False when the report's before-print
// event stopped it. A cancelled run throws EQRCancelled; a file that cannot be written throws
// EQRError and stops generation. Either way the file is left as it was.
bool GenerateToPdf(TQRGenerator& generator, const QString& fileName, int workers = 0);
// One line per band print (page headers and footers left out, the column header once),
// the band's texts from left to right, separated by `separator`.
void ExportToCsv(const TQRPreparedReport& report, const QString& fileName, QChar separator = QLatin1Char(','));
// The pages one below the other, each item at its place.
void ExportToHtml(const TQRPreparedReport& report, const QString& fileName);

// Draws pages `fromPage` .. `toPage` (1-based; 0 = all) on the printer.
void PrintPages(const TQRPreparedReport& report, QPrinter& printer, int fromPage = 0, int toPage = 0);
// Asks for the printer through the dialog seam (question kind "print") and prints; false
// when cancelled. A scripted answer with a text prints to that PDF file.
bool PrintWithDialog(const TQRPreparedReport& report, QWidget* parent);
