// The PDF file made of what the threads drawing its pages wrote: the pages in order, each with
// its content copied from its thread's part, then the fonts (one program per font file, with
// the glyphs of every thread), the pictures and the forms Qt drew (one part for all threads).
#pragma once
#include <QString>
#include <functional>
#include <vector>

class QIODevice;
class TQRPdfPageWriter;
class TQRPreparedReport;
struct TQRPdfShared;

struct TQRPdfPart {
    const TQRPdfPageWriter* writer = nullptr;
    QIODevice* content = nullptr; // where the writer's page contents went, open for reading
    // Gives back the room of bytes read for the last time (may be empty).
    std::function<void(qint64 offset, qint64 length)> release;
};

// Writes the document of `pageCount` pages (a report without pages gets one empty page); `qtPart`
// holds the pages Qt drew (its content null when it drew none). Each part's bytes are given back
// once they are in the document, so that the parts and the document need little more room than
// the document. False when `out` refused bytes (its owner
// knows why); throws EQRError naming `target`, the file being written, when a part cannot be read.
bool WritePdfDocument(const TQRPreparedReport& report, TQRPdfShared& shared, const std::vector<TQRPdfPart>& parts,
                      const TQRPdfPart& qtPart, int pageCount, QIODevice& out, const QString& target);
