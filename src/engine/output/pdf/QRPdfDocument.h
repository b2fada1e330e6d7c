// The PDF file made of what the threads drawing its pages wrote: the pages in order, each with
// its content copied from its thread's part, then the fonts (one program per font file, with
// the glyphs of every thread), the pictures and the forms Qt drew.
#pragma once
#include <QString>
#include <vector>

class QIODevice;
class TQRPdfPageWriter;
class TQRPreparedReport;
struct TQRPdfShared;

struct TQRPdfPart {
    const TQRPdfPageWriter* writer = nullptr;
    QString contentFile; // where the writer's page contents went
    QString qtFile;      // Qt's pages of this writer, empty when it drew none
};

// Writes the document of `pageCount` pages (a report without pages gets one empty page). False
// when `out` refused bytes (its owner knows why); throws EQRError when a part cannot be read.
bool WritePdfDocument(const TQRPreparedReport& report, TQRPdfShared& shared, const std::vector<TQRPdfPart>& parts,
                      int pageCount, QIODevice& out);
