// One PDF document from the files that several PDF writers drew, each some of the document's
// pages: the parts' objects renumbered into one file, one page tree with every page in its place.
// The parts are files this program's PDF writer made a moment before; their fonts and pictures
// stay each with its own pages.
#pragma once
#include <QString>
#include <vector>

class QIODevice;

struct TQRPdfPart {
    QString fileName;
    std::vector<int> pages; // the document's index (from 0) of each of the part's pages, in order
};

// Writes the document of `pageCount` pages to `out`. False when `out` refused bytes (its owner
// knows why); throws EQRError when a part cannot be read or is not a PDF as the writer makes them.
bool JoinPdfParts(const std::vector<TQRPdfPart>& parts, int pageCount, QIODevice& out);
