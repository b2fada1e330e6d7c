// Pages that Qt's PDF writer drew (what the PDF writer of our own leaves to Qt: formatted texts,
// charts, texts in fonts without TrueType outlines) taken into our document, each as a form that our page draws
// where the items stood: the page's content and everything its resources need, renumbered.
// The part is one this program's Qt writer made a moment before.
#pragma once
#include <QByteArray>
#include <QString>
#include <functional>
#include <map>
#include <memory>
#include <vector>

class QIODevice;
class TQRPdfFile;
class TQRPdfFontTable;

class TQRPdfQtPages {
public:
    // Reads the part's cross-reference table and its list of pages; throws EQRError naming
    // `target`, the file being written, when it cannot be read or is not a PDF as Qt's writer
    // makes them. A font Qt embedded that is a file of `fonts` our texts drew takes that face's
    // program (its glyphs kept there), so that the file holds it once.
    // The bytes of what is copied are given back through `release` (may be empty).
    TQRPdfQtPages(QIODevice& part, const QString& target, TQRPdfFontTable* fonts = nullptr,
                  std::function<void(qint64, qint64)> release = {});
    ~TQRPdfQtPages();
    int PageCount() const { return int(FPages.size()); }
    // Page `index` (from 0) written into `file` as a form XObject (with what it needs, each
    // object once for all the forms of this file); its object number.
    int Form(TQRPdfFile& file, int index);

private:
    class Reader;
    int Copy(TQRPdfFile& file, int number);
    // A font of Qt (a Type 0 font's object) drawn with the face's program where every glyph
    // of Qt's is the face's: its descendant written here, its program never copied.
    void Adopt(TQRPdfFile& file, const QByteArray& font, const std::function<int(int)>& numberOf);
    QByteArray StreamData(int number);

    std::unique_ptr<Reader> FReader;
    TQRPdfFontTable* FFonts;
    std::function<void(qint64, qint64)> FRelease;
    std::vector<int> FPages;
    std::map<int, int> FCopied; // the file's object numbers to the document's
};
