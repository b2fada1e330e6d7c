// Pages that Qt's PDF writer drew (what the PDF writer of our own leaves to Qt: formatted texts,
// charts, texts in fonts without TrueType outlines) taken into our document, each as a form that our page draws
// where the items stood: the page's content and everything its resources need, renumbered.
// The part is one this program's Qt writer made a moment before.
#pragma once
#include <QString>
#include <map>
#include <memory>
#include <vector>

class QIODevice;
class TQRPdfFile;

class TQRPdfQtPages {
public:
    // Reads the part's cross-reference table and its list of pages; throws EQRError naming
    // `target`, the file being written, when it cannot be read or is not a PDF as Qt's writer
    // makes them.
    TQRPdfQtPages(QIODevice& part, const QString& target);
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
