// Pages that Qt's PDF writer drew (what the PDF writer of our own leaves to Qt: formatted texts,
// charts, texts in fonts without TrueType outlines) taken into our document, each as a form that our page draws
// where the items stood: the page's content and everything its resources need, renumbered.
// The files are ones this program's PDF writer made a moment before.
#pragma once
#include <QString>
#include <map>
#include <memory>
#include <vector>

class TQRPdfFile;

class TQRPdfQtPages {
public:
    // Reads the file's cross-reference table and its list of pages; throws EQRError when it
    // cannot be read or is not a PDF as Qt's writer makes them.
    explicit TQRPdfQtPages(const QString& fileName);
    ~TQRPdfQtPages();
    int PageCount() const { return int(FPages.size()); }
    // Page `index` (from 0) written into `file` as a form XObject (with what it needs, each
    // object once for all the forms of this file); its object number.
    int Form(TQRPdfFile& file, int index);

private:
    class Reader;
    int Copy(TQRPdfFile& file, int number);

    std::unique_ptr<Reader> FReader;
    std::vector<int> FPages;
    std::map<int, int> FCopied; // the file's object numbers to the document's
};
