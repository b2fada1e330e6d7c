/*
 * Copies the pages of a PDF that the Qt writer made into the document as form XObjects. A Reader
 * finds the objects through the cross-reference table at the file's end and sorts them by offset,
 * so that each object's bytes run up to the next object's start, or up to the table for the last
 * one. Form wraps one page's content stream as a form and copies its resources through Copy. Copy
 * follows references depth-first, reserves a document number for each object only once (FCopied
 * stays across calls) and rewrites the references with RenumberBody. When a font table is given,
 * Adopt points a Type 0 font at a face program the document already holds. The bytes of each
 * copied object are handed back through the release callback.
 */
#include "engine/output/pdf/QRPdfQtPages.h"
#include "engine/model/QRError.h"
#include "engine/output/pdf/QRPdfFile.h"
#include "engine/output/pdf/QRPdfFonts.h"
#include "engine/output/pdf/QRPdfSyntax.h"
#include "platform/AtomicFile.h"
#include <QIODevice>
#include <QRegularExpression>
#include <QtEndian>
#include <algorithm>
#include <map>
#include <memory>

namespace {

// The PDF whitespace characters, NUL among them.
bool IsSpace(char c)
{
    return c == ' ' || c == '\n' || c == '\r' || c == '\t' || c == '\f' || c == '\0';
}

// A delimiter ends a token: whitespace, or any of the PDF delimiter characters. It tells a name or
// number that ends here from a longer one that only starts the same way.
bool IsDelimiter(char c)
{
    return IsSpace(c) || c == '(' || c == ')' || c == '<' || c == '>' || c == '[' || c == ']' || c == '{' || c == '}'
           || c == '/' || c == '%';
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Reads an unsigned number at `i` (moved past it); -1 when none stands there.
qint64 NumberAt(const QByteArray& s, qsizetype& i)
{
    // At most 18 digits are read, so the value fits in a qint64 (10^18 is below its limit). For
    // "123 " the result is 123, with `i` on the space.
    const qsizetype start = i;
    qint64 value = 0;
    while (i < s.size() && IsDigit(s[i]) && i - start < 18)
        value = value * 10 + (s[i++] - '0');
    return i > start ? value : -1;
}

void SkipSpace(const QByteArray& s, qsizetype& i)
{
    while (i < s.size() && IsSpace(s[i]))
        ++i;
}

// "N G R" at `i`: N, with `i` moved past the R; else -1 and `i` unmoved.
qint64 ReferenceAt(const QByteArray& s, qsizetype& i)
{
    // The work is done on the copy `j`, so a failed match leaves `i` where it was. For "12 0 R]"
    // the result is 12, with `i` on ']'. The R must be followed by a delimiter or the end, so "12
    // 0 RG" is not a reference.
    qsizetype j = i;
    const qint64 object = NumberAt(s, j);
    if (object < 0 || j >= s.size() || !IsSpace(s[j]))
        return -1;
    SkipSpace(s, j);
    if (NumberAt(s, j) < 0 || j >= s.size() || !IsSpace(s[j]))
        return -1;
    SkipSpace(s, j);
    if (j >= s.size() || s[j] != 'R' || (j + 1 < s.size() && !IsDelimiter(s[j + 1])))
        return -1;
    i = j + 1;
    return object;
}

// The reference that follows `key` in a dictionary's text, or -1.
qint64 ReferenceAfter(const QByteArray& s, const QByteArray& key)
{
    // Every occurrence of the key is tried in turn. A match inside a longer name, or one not
    // followed by a reference, moves on to the next occurrence.
    for (qsizetype at = s.indexOf(key); at >= 0; at = s.indexOf(key, at + 1)) {
        qsizetype i = at + key.size();
        if (i < s.size() && !IsDelimiter(s[i]))
            continue; // a longer name
        SkipSpace(s, i);
        const qint64 object = ReferenceAt(s, i);
        if (object >= 0)
            return object;
    }
    return -1;
}

// Throws EQRError with a write-error message for `target` that includes the description. Because
// it is noreturn, callers need no value after the call.
[[noreturn]] void Damaged(const QString& target, const char* what)
{
    throw EQRError(platform::FileWriteError(
                       target, QStringLiteral("część dokumentu PDF jest uszkodzona (%1)").arg(QString::fromUtf8(what)))
                       .message());
}

} // namespace

// Building a Reader reads the whole cross-reference table, so every object can be found by number
// afterwards. A damaged table throws from the constructor.
class TQRPdfQtPages::Reader {
public:
    Reader(QIODevice& part, const QString& target) : FFile(part), FTarget(target) { ReadCrossReference(); }

    // The objects in the order they stand in the file, each with where it ends.
    const std::vector<std::pair<qint64, int>>& Objects() const { return FObjects; }
    // Objects are sorted by offset, so an object's bytes end where the next one starts. They
    // include any whitespace in between. The last object ends at the xref table.
    qint64 EndOf(size_t i) const { return i + 1 < FObjects.size() ? FObjects[i + 1].first : FXref; }
    int Info() const { return FInfo; }
    int Root() const { return FRoot; }

    // Object `index` of Objects(), whole.
    QByteArray Read(size_t index)
    {
        const qint64 at = FObjects[index].first, end = EndOf(index);
        // Rejects an end before the start, and any object over 1 GiB, before reading anything.
        if (end < at || end - at > (qint64(1) << 30) || !FFile.seek(at))
            Damaged(FTarget, "obiekt poza plikiem");
        QByteArray bytes = FFile.read(end - at);
        if (bytes.size() != end - at)
            Damaged(FTarget, "obiekt poza plikiem");
        return bytes;
    }

    // An object number the table does not list throws rather than returning empty bytes.
    QByteArray Object(int number)
    {
        const auto found = FIndex.find(number);
        if (found == FIndex.end())
            Damaged(FTarget, "brak obiektu");
        return Read(found->second);
    }

    QString FileName() const { return FTarget; }

    // Where object `number` stands: offset and length (0 for none).
    std::pair<qint64, qint64> Place(int number) const
    {
        const auto found = FIndex.find(number);
        if (found == FIndex.end())
            return {0, 0};
        const qint64 at = FObjects[found->second].first;
        return {at, std::max<qint64>(0, EndOf(found->second) - at)};
    }

private:
    void ReadCrossReference()
    {
        const qint64 size = FFile.size();
        // Only the last 1024 bytes are searched, and the last "startxref" in them is used.
        FFile.seek(std::max<qint64>(0, size - 1024));
        const QByteArray tail = FFile.read(1024);
        qsizetype i = tail.lastIndexOf("startxref");
        if (i < 0)
            Damaged(FTarget, "brak startxref");
        // 9 is the length of "startxref".
        i += 9;
        SkipSpace(tail, i);
        FXref = NumberAt(tail, i);
        if (FXref <= 0 || FXref >= size || !FFile.seek(FXref))
            Damaged(FTarget, "zły startxref");
        // Reads from the table to the end of the file: the table and its trailer.
        const QByteArray table = FFile.readAll();
        qsizetype j = 0;
        if (!table.startsWith("xref"))
            Damaged(FTarget, "brak tablicy xref");
        j = 4;
        // Each subsection is "first count" followed by `count` entries of the form "offset
        // generation n|f". The loop ends at the "trailer" keyword.
        for (;;) {
            SkipSpace(table, j);
            if (table.mid(j, 7) == "trailer")
                break;
            const qint64 first = NumberAt(table, j);
            SkipSpace(table, j);
            const qint64 count = NumberAt(table, j);
            // The count is checked against the table's size before the loop, so a huge count
            // throws instead of looping.
            if (first < 0 || count < 0 || count > table.size() / 18)
                Damaged(FTarget, "zła tablica xref");
            for (qint64 n = 0; n < count; ++n) {
                SkipSpace(table, j);
                const qint64 offset = NumberAt(table, j);
                SkipSpace(table, j);
                const qint64 generation = NumberAt(table, j);
                SkipSpace(table, j);
                if (offset < 0 || generation < 0 || j >= table.size() || (table[j] != 'n' && table[j] != 'f'))
                    Damaged(FTarget, "zła tablica xref");
                // Only in-use ('n') entries are recorded; free ('f') entries are skipped. The
                // offset must lie before the table, because object ends are worked out from
                // neighbouring offsets. For example, subsection "5 2" records objects 5 and 6.
                if (table[j] == 'n') {
                    if (offset >= FXref || first + n > (1 << 30))
                        Damaged(FTarget, "zła tablica xref");
                    FObjects.emplace_back(offset, int(first + n));
                }
                ++j;
            }
        }
        // The search runs over the table text, in which only the trailer holds names. /Info may be
        // missing (-1); /Root is required.
        FInfo = int(ReferenceAfter(table, "/Info"));
        FRoot = int(ReferenceAfter(table, "/Root"));
        if (FRoot < 0 || FObjects.empty())
            Damaged(FTarget, "brak katalogu");
        // Sorting by offset is what EndOf relies on. If one number appears twice, the index keeps
        // the entry with the higher offset.
        std::sort(FObjects.begin(), FObjects.end());
        for (size_t i = 0; i < FObjects.size(); ++i)
            FIndex[FObjects[i].second] = i;
    }

    QIODevice& FFile;
    const QString FTarget;
    std::vector<std::pair<qint64, int>> FObjects; // offset, number
    std::map<int, size_t> FIndex;                 // number to its place in FObjects
    // The xref table's offset, where the last object ends.
    qint64 FXref = 0;
    int FInfo = -1, FRoot = -1;
};

namespace {

// What stands between an object's "N G obj" and its "endobj", with every reference before its
// stream data renumbered through `map`; strings and stream data are copied as they stand.
QByteArray RenumberBody(const QByteArray& object, const std::function<int(int)>& map, const QString& fileName)
{
    // Numbers above 2^30 throw before the cast to int. The generation is always written as 0.
    const auto mapped = [&](qint64 number) {
        if (number > (1 << 30))
            Damaged(fileName, "odwołanie do nieznanego obiektu");
        return QByteArray::number(map(int(number)));
    };
    QByteArray out;
    out.reserve(object.size() + 16);
    // The first "obj" is taken as the header keyword and the last "endobj" as the end. Neither is
    // copied.
    qsizetype i = object.indexOf("obj");
    const qsizetype n = object.lastIndexOf("endobj");
    if (i < 0 || n < i)
        Damaged(fileName, "obiekt bez numeru");
    i += 3;
    while (i < n) {
        const char c = object[i];
        // Literal strings and comments are copied as they are, so digits inside them are never
        // taken for references.
        if (c == '(') {
            // A literal string: balanced brackets, backslash escapes.
            const qsizetype start = i++;
            int depth = 1;
            while (i < n && depth > 0) {
                // A backslash skips the character after it, so "\)" does not close the string.
                // "(a(b)\))" is one string.
                if (object[i] == '\\')
                    ++i;
                else if (object[i] == '(')
                    ++depth;
                else if (object[i] == ')')
                    --depth;
                ++i;
            }
            out += object.mid(start, i - start);
        } else if (c == '%') {
            const qsizetype start = i;
            while (i < n && object[i] != '\n' && object[i] != '\r')
                ++i;
            out += object.mid(start, i - start);
        } else if (IsDigit(c) && IsDelimiter(object[i - 1])) {
            qsizetype j = i;
            const qint64 reference = ReferenceAt(object, j);
            if (reference >= 0) {
                out += mapped(reference);
                out += " 0 R";
                i = j;
            } else {
                const qsizetype start = i;
                while (i < n && !IsDelimiter(object[i]))
                    ++i;
                out += object.mid(start, i - start);
            }
        } else if (!IsDelimiter(c)) {
            const qsizetype start = i;
            while (i < n && !IsDelimiter(object[i]))
                ++i;
            const QByteArray word = object.mid(start, i - start);
            out += word;
            // Everything after "stream" is copied raw, because stream data is binary and could
            // look like references.
            if (word == "stream") {
                out += object.mid(i, n - i);
                break;
            }
        } else {
            out += c;
            ++i;
        }
    }
    return out;
}

// The references of an array that follows `key` ("/Kids [1 0 R 2 0 R]").
std::vector<int> ReferencesIn(const QByteArray& dictionary, const QByteArray& key, const QString& fileName)
{
    // Only the first occurrence of the key is read. Its value must be an array that holds only
    // references, or the call throws.
    qsizetype i = dictionary.indexOf(key);
    if (i < 0)
        Damaged(fileName, "brak listy stron");
    i += key.size();
    SkipSpace(dictionary, i);
    if (i >= dictionary.size() || dictionary[i] != '[')
        Damaged(fileName, "brak listy stron");
    ++i;
    std::vector<int> references;
    for (;;) {
        SkipSpace(dictionary, i);
        if (i >= dictionary.size())
            Damaged(fileName, "niedokończona lista stron");
        if (dictionary[i] == ']')
            return references;
        const qint64 object = ReferenceAt(dictionary, i);
        if (object < 0 || object > (1 << 30))
            Damaged(fileName, "zła lista stron");
        references.push_back(int(object));
    }
}

// The array that follows `key` in a dictionary's text, brackets included, or an empty text.
QByteArray ArrayAfter(const QByteArray& s, const QByteArray& key)
{
    // Takes the first '[' after the key and the first ']' after that. For "/MediaBox [0 0 595
    // 842]" the result is "[0 0 595 842]".
    const qsizetype at = s.indexOf(key);
    const qsizetype open = at < 0 ? -1 : s.indexOf('[', at);
    const qsizetype close = open < 0 ? -1 : s.indexOf(']', open);
    return close < 0 ? QByteArray() : s.mid(open, close - open + 1);
}

} // namespace

TQRPdfQtPages::TQRPdfQtPages(QIODevice& part, const QString& target, TQRPdfFontTable* fonts,
                             std::function<void(qint64, qint64)> release)
    : FReader(std::make_unique<Reader>(part, target)), FFonts(fonts), FRelease(std::move(release))
{
    const QString& fileName = target;
    // Goes from the catalog through /Pages to its /Kids. Form reads each kid as a page, in array
    // order.
    const qint64 pages = ReferenceAfter(FReader->Object(FReader->Root()), "/Pages");
    if (pages < 0)
        Damaged(fileName, "brak listy stron");
    FPages = ReferencesIn(FReader->Object(int(pages)), "/Kids", fileName);
}

TQRPdfQtPages::~TQRPdfQtPages() = default;

int TQRPdfQtPages::Copy(TQRPdfFile& file, int number)
{
    std::vector<int> pending;
    // The first time an old number is seen, a document number is reserved and the old number is
    // pushed onto `pending`. Later sightings reuse the same number. This keeps each object written
    // once, even when references form a cycle.
    const auto numberOf = [&](int old) {
        const auto [at, added] = FCopied.try_emplace(old, 0);
        if (added) {
            at->second = file.Reserve();
            pending.push_back(old);
        }
        return at->second;
    };
    // FCopied lasts across calls. A resource shared by several pages is therefore copied only
    // once, and its existing number is returned.
    const int copied = numberOf(number);
    while (!pending.empty()) {
        const int old = pending.back();
        pending.pop_back();
        const QByteArray object = FReader->Object(old);
        // Adopt runs before the font is renumbered. It can preset FCopied for the descendant and
        // the program, and numberOf then reuses those entries instead of queuing the objects.
        if (FFonts && object.contains("/Type0"))
            Adopt(file, object, numberOf);
        file.Object(FCopied[old], RenumberBody(object, numberOf, FReader->FileName()));
        // Copied once: never read again.
        if (FRelease)
            FRelease(FReader->Place(old).first, FReader->Place(old).second);
    }
    return copied;
}

QByteArray TQRPdfQtPages::StreamData(int number)
{
    const QByteArray object = FReader->Object(number);
    const qsizetype keyword = object.indexOf("stream");
    const qsizetype end = object.lastIndexOf("endstream");
    if (keyword < 0 || end < keyword)
        return {};
    // 6 is the length of "stream". An end of line of CR LF or LF after the keyword is skipped.
    qsizetype start = keyword + 6;
    if (start < object.size() && object[start] == '\r')
        ++start;
    if (start < object.size() && object[start] == '\n')
        ++start;
    const QByteArray data = object.mid(start, end - start);
    // Only Flate is decoded, judged by the dictionary text before the keyword. Any other data is
    // returned as it stands.
    if (!object.left(keyword).contains("/FlateDecode"))
        return data;
    QByteArray plain;
    // A font program Qt cut down: far below this.
    return pdf::Inflate(data, qsizetype(64) << 20, plain) ? plain : QByteArray();
}

namespace {

// The text each code of a ToUnicode map stands for (Qt's: single codes and ranges, an array or
// a first text counting up).
std::map<quint32, QString> UnicodeMap(const QByteArray& cmap)
{
    // Reads both bfchar pairs and bfrange entries of a ToUnicode CMap.
    std::map<quint32, QString> map;
    // The next <hex> before `end` (nothing else but spaces before it), `i` moved past it.
    const auto hexAt = [&](qsizetype& i, qsizetype end, QByteArray& out) {
        while (i < end && (cmap[i] == ' ' || cmap[i] == '\n' || cmap[i] == '\r'))
            ++i;
        if (i >= end || cmap[i] != '<')
            return false;
        const qsizetype close = cmap.indexOf('>', i);
        if (close < 0 || close >= end)
            return false;
        out = QByteArray::fromHex(cmap.mid(i + 1, close - i - 1));
        i = close + 1;
        return true;
    };
    // Packs bytes big-endian into one code: <0102> gives 258.
    const auto code = [](const QByteArray& b) {
        quint32 v = 0;
        for (const char c : b)
            v = (v << 8) | quint8(c);
        return v;
    };
    // Reads UTF-16BE text. A trailing odd byte is dropped.
    const auto text = [](const QByteArray& b) {
        QString t;
        for (qsizetype k = 0; k + 1 < b.size(); k += 2)
            t += QChar(char16_t((quint8(b[k]) << 8) | quint8(b[k + 1])));
        return t;
    };
    for (qsizetype at = cmap.indexOf("beginbfchar"); at >= 0; at = cmap.indexOf("beginbfchar", at + 1)) {
        const qsizetype end = cmap.indexOf("endbfchar", at);
        qsizetype i = at + 11;
        QByteArray from, to;
        // A block ends at its first token that is not a hex string.
        while (hexAt(i, end, from) && hexAt(i, end, to))
            map[code(from)] = text(to);
    }
    for (qsizetype at = cmap.indexOf("beginbfrange"); at >= 0; at = cmap.indexOf("beginbfrange", at + 1)) {
        const qsizetype end = cmap.indexOf("endbfrange", at);
        qsizetype i = at + 12;
        QByteArray first, last, to;
        while (hexAt(i, end, first) && hexAt(i, end, last)) {
            while (i < end && (cmap[i] == ' ' || cmap[i] == '\n' || cmap[i] == '\r'))
                ++i;
            const quint32 a = code(first), b = code(last);
            // A reversed range, or one over 65536 codes, ends the block.
            if (b < a || b - a > 0xFFFF)
                break;
            if (i < end && cmap[i] == '[') {
                ++i;
                // In the array form, each code takes the next string until the array runs out.
                for (quint32 c = a; c <= b && hexAt(i, end, to); ++c)
                    map[c] = text(to);
                i = cmap.indexOf(']', i);
                if (i < 0)
                    break;
                ++i;
            } else if (hexAt(i, end, to)) {
                QString t = text(to);
                // In the counting form, the last UTF-16 unit goes up by one per code.
                // "<0003><0005><0041>" maps 3, 4 and 5 to "A", "B" and "C".
                for (quint32 c = a; c <= b && !t.isEmpty(); ++c) {
                    map[c] = t;
                    t.back() = QChar(char16_t(t.back().unicode() + 1));
                }
            }
        }
    }
    return map;
}

// The tables of an sfnt font program, by tag.
QByteArray SfntTable(const QByteArray& program, const char* tag)
{
    // Out-of-range reads give 0, so a short program yields no tables instead of reading past its
    // end.
    const auto u16 = [&](qsizetype at) {
        return at + 2 <= program.size() ? qFromBigEndian<quint16>(program.constData() + at) : 0;
    };
    const auto u32 = [&](qsizetype at) {
        return at + 4 <= program.size() ? qFromBigEndian<quint32>(program.constData() + at) : 0u;
    };
    // The table count is at offset 4. The 16-byte table records start at offset 12, with the
    // table's offset at +8 and its length at +12.
    const int tables = u16(4);
    for (int t = 0; t < tables; ++t) {
        const qsizetype rec = 12 + 16 * qsizetype(t);
        if (rec + 16 > program.size())
            break;
        if (program.mid(rec, 4) != QByteArray(tag, 4))
            continue;
        const qint64 at = u32(rec + 8), length = u32(rec + 12);
        return at + length <= program.size() ? program.mid(at, length) : QByteArray();
    }
    return {};
}

} // namespace

void TQRPdfQtPages::Adopt(TQRPdfFile& file, const QByteArray& font, const std::function<int(int)>& numberOf)
{
    qsizetype at = font.indexOf("/DescendantFonts");
    at = at < 0 ? -1 : font.indexOf('[', at);
    if (at < 0)
        return;
    ++at;
    SkipSpace(font, at);
    const qint64 descendant = ReferenceAt(font, at);
    const qint64 unicode = ReferenceAfter(font, "/ToUnicode");
    // Adopting needs the first descendant and a ToUnicode map, and the descendant must not have
    // been copied already.
    if (descendant < 0 || unicode < 0 || FCopied.count(int(descendant)))
        return;
    const QByteArray cid = FReader->Object(int(descendant));
    static const QRegularExpression identity(QStringLiteral("/CIDToGIDMap\\s*/Identity"));
    // A TrueType CID font with an Identity CIDToGIDMap: its CIDs are Qt's glyph numbers.
    if (!cid.contains("/CIDFontType2") || !QString::fromLatin1(cid).contains(identity))
        return;
    const qint64 descriptor = ReferenceAfter(cid, "/FontDescriptor");
    const qint64 program = descriptor < 0 ? -1 : ReferenceAfter(FReader->Object(int(descriptor)), "/FontFile2");
    if (program < 0 || FCopied.count(int(program)))
        return;
    const QByteArray bytes = StreamData(int(program));
    TQRTrueTypeFont qt;
    if (!qt.Load([&](const char* tag) { return SfntTable(bytes, tag); }))
        return;
    // The face is looked up by the program's PostScript name, and its units per em must match so
    // that advances and boxes can be compared.
    TQRPdfFace* face = FFonts->Drawn(qt.PostScriptName(QString()));
    if (!face || face->font.UnitsPerEm() != qt.UnitsPerEm())
        return;
    // Each glyph of Qt's by the character it shows: the same advance and bounds in the face.
    const std::map<quint32, QString> texts = UnicodeMap(StreamData(int(unicode)));
    std::vector<quint32> glyphs(size_t(qt.GlyphCount()), 0);
    // Every glyph from 1 up must show a single character the face has, with the same advance and a
    // bounding box within 1 unit. A single mismatch leaves the whole font as it is. Glyph 0 stays
    // mapped to 0.
    for (quint32 g = 1; g < quint32(qt.GlyphCount()); ++g) {
        const auto found = texts.find(g);
        const QList<uint> chars = found == texts.end() ? QList<uint>() : found->second.toUcs4();
        quint32 own = chars.size() == 1 ? face->GlyphOf(chars.front()) : 0;
        if (own == 0 && chars.size() == 1 && chars.front() < 0x20)
            own = face->GlyphOf(U' '); // Qt's map gives the space a tab or a line's end
        int a[4], b[4];
        if (own == 0 || qt.Advance(g) != face->font.Advance(own) || !qt.GlyphBox(g, a) || !face->font.GlyphBox(own, b)
            || std::abs(a[0] - b[0]) > 1 || std::abs(a[1] - b[1]) > 1 || std::abs(a[2] - b[2]) > 1
            || std::abs(a[3] - b[3]) > 1)
            return; // Qt's font keeps its own program
        glyphs[g] = own;
    }
    // The CIDToGIDMap stream holds 2 big-endian bytes per Qt glyph. If Qt glyph 3 maps to face
    // glyph 41, bytes 6 and 7 are 00 29. Keep marks each used glyph in the face.
    QByteArray map(2 * qsizetype(glyphs.size()), '\0');
    for (size_t g = 0; g < glyphs.size(); ++g) {
        qToBigEndian(quint16(glyphs[g]), map.data() + 2 * qsizetype(g));
        face->Keep(glyphs[g]);
    }
    // The program's old number now maps to the face's program, so the descriptor's /FontFile2 is
    // renumbered to point there.
    FCopied[int(program)] = face->Program(file);
    const int mapObj = file.Reserve(), copied = file.Reserve();
    // The descendant is preset here so that Copy never writes its own copy of it.
    FCopied[int(descendant)] = copied;
    file.Stream(mapObj, "/Filter/FlateDecode", pdf::Deflate(map));
    QString body = QString::fromLatin1(RenumberBody(cid, numberOf, FReader->FileName()));
    // The Identity entry is replaced by a reference to the map stream.
    body.replace(identity, QStringLiteral("/CIDToGIDMap %1 0 R").arg(mapObj));
    file.Object(copied, body.toLatin1());
}

int TQRPdfQtPages::Form(TQRPdfFile& file, int index)
{
    const QString name = FReader->FileName();
    // An index at or above PageCount throws.
    if (index < 0 || index >= PageCount())
        Damaged(name, "inna liczba stron");
    const QByteArray page = FReader->Object(FPages[size_t(index)]);
    const qint64 contents = ReferenceAfter(page, "/Contents");
    const qint64 resources = ReferenceAfter(page, "/Resources");
    const QByteArray box = ArrayAfter(page, "/MediaBox");
    if (contents < 0 || resources < 0 || box.isEmpty())
        Damaged(name, "strona bez treści");
    // The page's content as it stands (compressed), read by its length.
    const QByteArray stream = FReader->Object(int(contents));
    const qsizetype keyword = stream.indexOf("stream");
    const QByteArray dictionary = keyword < 0 ? QByteArray() : stream.left(keyword);
    // /Length is either a reference, whose value follows its object's "obj", or a direct number.
    const qint64 lengthObject = ReferenceAfter(dictionary, "/Length");
    qint64 length = lengthObject;
    if (length >= 0) {
        const QByteArray value = FReader->Object(int(length));
        qsizetype i = value.indexOf("obj") + 3;
        SkipSpace(value, i);
        length = NumberAt(value, i);
    } else if (const qsizetype at = dictionary.indexOf("/Length"); at >= 0) {
        qsizetype i = at + 7;
        SkipSpace(dictionary, i);
        length = NumberAt(dictionary, i);
    }
    qsizetype start = keyword + 6;
    if (start < stream.size() && stream[start] == '\r')
        ++start;
    if (start < stream.size() && stream[start] == '\n')
        ++start;
    // The content bytes are copied still compressed, so the length must fit inside the object.
    if (keyword < 0 || length < 0 || start + length > stream.size())
        Damaged(name, "zła treść strony");
    // The form's BBox is the page's MediaBox. Its resources are copied through Copy.
    QByteArray entries = "/Type/XObject/Subtype/Form/BBox" + box + "/Resources "
                         + QByteArray::number(Copy(file, int(resources))) + " 0 R";
    // Flate is the only filter carried over to the form.
    if (dictionary.contains("/FlateDecode"))
        entries += "/Filter/FlateDecode";
    const int form = file.Reserve();
    file.Stream(form, entries, stream.mid(start, length));
    // Each page of the part is one form: its page, content, length and (empty) annotations are
    // read no more.
    if (FRelease)
        for (const qint64 object :
             {qint64(FPages[size_t(index)]), contents, lengthObject, ReferenceAfter(page, "/Annots")})
            if (object >= 0)
                FRelease(FReader->Place(int(object)).first, FReader->Place(int(object)).second);
    return form;
}
