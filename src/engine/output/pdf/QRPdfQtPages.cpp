#include "engine/output/pdf/QRPdfQtPages.h"
#include "engine/model/QRError.h"
#include "engine/output/pdf/QRPdfFile.h"
#include "engine/output/pdf/QRPdfSyntax.h"
#include "platform/AtomicFile.h"
#include <QIODevice>
#include <algorithm>
#include <map>
#include <memory>

namespace {

bool IsSpace(char c)
{
    return c == ' ' || c == '\n' || c == '\r' || c == '\t' || c == '\f' || c == '\0';
}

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

[[noreturn]] void Damaged(const QString& target, const char* what)
{
    throw EQRError(platform::FileWriteError(
                       target, QStringLiteral("część dokumentu PDF jest uszkodzona (%1)").arg(QString::fromUtf8(what)))
                       .message());
}

} // namespace

class TQRPdfQtPages::Reader {
public:
    Reader(QIODevice& part, const QString& target) : FFile(part), FTarget(target) { ReadCrossReference(); }

    // The objects in the order they stand in the file, each with where it ends.
    const std::vector<std::pair<qint64, int>>& Objects() const { return FObjects; }
    qint64 EndOf(size_t i) const { return i + 1 < FObjects.size() ? FObjects[i + 1].first : FXref; }
    int Info() const { return FInfo; }
    int Root() const { return FRoot; }

    // Object `index` of Objects(), whole.
    QByteArray Read(size_t index)
    {
        const qint64 at = FObjects[index].first, end = EndOf(index);
        if (end < at || end - at > (qint64(1) << 30) || !FFile.seek(at))
            Damaged(FTarget, "obiekt poza plikiem");
        QByteArray bytes = FFile.read(end - at);
        if (bytes.size() != end - at)
            Damaged(FTarget, "obiekt poza plikiem");
        return bytes;
    }

    QByteArray Object(int number)
    {
        const auto found = FIndex.find(number);
        if (found == FIndex.end())
            Damaged(FTarget, "brak obiektu");
        return Read(found->second);
    }

    QString FileName() const { return FTarget; }

private:
    void ReadCrossReference()
    {
        const qint64 size = FFile.size();
        FFile.seek(std::max<qint64>(0, size - 1024));
        const QByteArray tail = FFile.read(1024);
        qsizetype i = tail.lastIndexOf("startxref");
        if (i < 0)
            Damaged(FTarget, "brak startxref");
        i += 9;
        SkipSpace(tail, i);
        FXref = NumberAt(tail, i);
        if (FXref <= 0 || FXref >= size || !FFile.seek(FXref))
            Damaged(FTarget, "zły startxref");
        const QByteArray table = FFile.readAll();
        qsizetype j = 0;
        if (!table.startsWith("xref"))
            Damaged(FTarget, "brak tablicy xref");
        j = 4;
        for (;;) {
            SkipSpace(table, j);
            if (table.mid(j, 7) == "trailer")
                break;
            const qint64 first = NumberAt(table, j);
            SkipSpace(table, j);
            const qint64 count = NumberAt(table, j);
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
                if (table[j] == 'n') {
                    if (offset >= FXref || first + n > (1 << 30))
                        Damaged(FTarget, "zła tablica xref");
                    FObjects.emplace_back(offset, int(first + n));
                }
                ++j;
            }
        }
        FInfo = int(ReferenceAfter(table, "/Info"));
        FRoot = int(ReferenceAfter(table, "/Root"));
        if (FRoot < 0 || FObjects.empty())
            Damaged(FTarget, "brak katalogu");
        std::sort(FObjects.begin(), FObjects.end());
        for (size_t i = 0; i < FObjects.size(); ++i)
            FIndex[FObjects[i].second] = i;
    }

    QIODevice& FFile;
    const QString FTarget;
    std::vector<std::pair<qint64, int>> FObjects; // offset, number
    std::map<int, size_t> FIndex;                 // number to its place in FObjects
    qint64 FXref = 0;
    int FInfo = -1, FRoot = -1;
};

namespace {

// What stands between an object's "N G obj" and its "endobj", with every reference before its
// stream data renumbered through `map`; strings and stream data are copied as they stand.
QByteArray RenumberBody(const QByteArray& object, const std::function<int(int)>& map, const QString& fileName)
{
    const auto mapped = [&](qint64 number) {
        if (number > (1 << 30))
            Damaged(fileName, "odwołanie do nieznanego obiektu");
        return QByteArray::number(map(int(number)));
    };
    QByteArray out;
    out.reserve(object.size() + 16);
    qsizetype i = object.indexOf("obj");
    const qsizetype n = object.lastIndexOf("endobj");
    if (i < 0 || n < i)
        Damaged(fileName, "obiekt bez numeru");
    i += 3;
    while (i < n) {
        const char c = object[i];
        if (c == '(') {
            // A literal string: balanced brackets, backslash escapes.
            const qsizetype start = i++;
            int depth = 1;
            while (i < n && depth > 0) {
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
    const qsizetype at = s.indexOf(key);
    const qsizetype open = at < 0 ? -1 : s.indexOf('[', at);
    const qsizetype close = open < 0 ? -1 : s.indexOf(']', open);
    return close < 0 ? QByteArray() : s.mid(open, close - open + 1);
}

} // namespace

TQRPdfQtPages::TQRPdfQtPages(QIODevice& part, const QString& target) : FReader(std::make_unique<Reader>(part, target))
{
    const QString& fileName = target;
    const qint64 pages = ReferenceAfter(FReader->Object(FReader->Root()), "/Pages");
    if (pages < 0)
        Damaged(fileName, "brak listy stron");
    FPages = ReferencesIn(FReader->Object(int(pages)), "/Kids", fileName);
}

TQRPdfQtPages::~TQRPdfQtPages() = default;

int TQRPdfQtPages::Copy(TQRPdfFile& file, int number)
{
    std::vector<int> pending;
    const auto numberOf = [&](int old) {
        const auto [at, added] = FCopied.try_emplace(old, 0);
        if (added) {
            at->second = file.Reserve();
            pending.push_back(old);
        }
        return at->second;
    };
    const int copied = numberOf(number);
    while (!pending.empty()) {
        const int old = pending.back();
        pending.pop_back();
        file.Object(FCopied[old], RenumberBody(FReader->Object(old), numberOf, FReader->FileName()));
    }
    return copied;
}

int TQRPdfQtPages::Form(TQRPdfFile& file, int index)
{
    const QString name = FReader->FileName();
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
    qint64 length = ReferenceAfter(dictionary, "/Length");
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
    if (keyword < 0 || length < 0 || start + length > stream.size())
        Damaged(name, "zła treść strony");
    QByteArray entries = "/Type/XObject/Subtype/Form/BBox" + box + "/Resources "
                         + QByteArray::number(Copy(file, int(resources))) + " 0 R";
    if (dictionary.contains("/FlateDecode"))
        entries += "/Filter/FlateDecode";
    const int form = file.Reserve();
    file.Stream(form, entries, stream.mid(start, length));
    return form;
}
