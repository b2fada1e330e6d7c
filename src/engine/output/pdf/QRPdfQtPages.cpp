#include "engine/output/QRPdfJoin.h"
#include "engine/model/QRError.h"
#include <QDir>
#include <QFile>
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

[[noreturn]] void Damaged(const QString& fileName, const char* what)
{
    throw EQRError(QStringLiteral("Nie można połączyć części dokumentu PDF: plik %1 jest uszkodzony (%2).")
                       .arg(QDir::toNativeSeparators(fileName), QString::fromUtf8(what)));
}

class Part {
public:
    explicit Part(const QString& fileName) : FFile(fileName)
    {
        if (!FFile.open(QIODevice::ReadOnly))
            throw EQRError(QStringLiteral("Nie można odczytać pliku %1: %2")
                               .arg(QDir::toNativeSeparators(fileName), FFile.errorString()));
        ReadCrossReference();
    }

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
            Damaged(FFile.fileName(), "obiekt poza plikiem");
        QByteArray bytes = FFile.read(end - at);
        if (bytes.size() != end - at)
            Damaged(FFile.fileName(), "obiekt poza plikiem");
        return bytes;
    }

    QByteArray Object(int number)
    {
        for (size_t i = 0; i < FObjects.size(); ++i)
            if (FObjects[i].second == number)
                return Read(i);
        Damaged(FFile.fileName(), "brak obiektu");
    }

    // What stands before the first object: the PDF header.
    QByteArray Header()
    {
        const qint64 first = FObjects.empty() ? 0 : FObjects.front().first;
        FFile.seek(0);
        return FFile.read(std::min<qint64>(first, 1024));
    }

    QString FileName() const { return FFile.fileName(); }

private:
    void ReadCrossReference()
    {
        const qint64 size = FFile.size();
        FFile.seek(std::max<qint64>(0, size - 1024));
        const QByteArray tail = FFile.read(1024);
        qsizetype i = tail.lastIndexOf("startxref");
        if (i < 0)
            Damaged(FFile.fileName(), "brak startxref");
        i += 9;
        SkipSpace(tail, i);
        FXref = NumberAt(tail, i);
        if (FXref <= 0 || FXref >= size || !FFile.seek(FXref))
            Damaged(FFile.fileName(), "zły startxref");
        const QByteArray table = FFile.readAll();
        qsizetype j = 0;
        if (!table.startsWith("xref"))
            Damaged(FFile.fileName(), "brak tablicy xref");
        j = 4;
        for (;;) {
            SkipSpace(table, j);
            if (table.mid(j, 7) == "trailer")
                break;
            const qint64 first = NumberAt(table, j);
            SkipSpace(table, j);
            const qint64 count = NumberAt(table, j);
            if (first < 0 || count < 0 || count > table.size() / 18)
                Damaged(FFile.fileName(), "zła tablica xref");
            for (qint64 n = 0; n < count; ++n) {
                SkipSpace(table, j);
                const qint64 offset = NumberAt(table, j);
                SkipSpace(table, j);
                const qint64 generation = NumberAt(table, j);
                SkipSpace(table, j);
                if (offset < 0 || generation < 0 || j >= table.size() || (table[j] != 'n' && table[j] != 'f'))
                    Damaged(FFile.fileName(), "zła tablica xref");
                if (table[j] == 'n') {
                    if (offset >= FXref || first + n > (1 << 30))
                        Damaged(FFile.fileName(), "zła tablica xref");
                    FObjects.emplace_back(offset, int(first + n));
                }
                ++j;
            }
        }
        FInfo = int(ReferenceAfter(table, "/Info"));
        FRoot = int(ReferenceAfter(table, "/Root"));
        if (FRoot < 0 || FObjects.empty())
            Damaged(FFile.fileName(), "brak katalogu");
        std::sort(FObjects.begin(), FObjects.end());
    }

    QFile FFile;
    std::vector<std::pair<qint64, int>> FObjects; // offset, number
    qint64 FXref = 0;
    int FInfo = -1, FRoot = -1;
};

// The object with its number and every reference in its dictionary renumbered through `map`;
// strings and stream data are copied as they stand.
QByteArray Renumber(const QByteArray& object, const std::map<int, int>& map, const QString& fileName)
{
    const auto mapped = [&](qint64 number) {
        const auto found = map.find(int(number));
        if (number > (1 << 30) || found == map.end())
            Damaged(fileName, "odwołanie do nieznanego obiektu");
        return QByteArray::number(found->second);
    };
    QByteArray out;
    out.reserve(object.size() + 16);
    qsizetype i = 0;
    SkipSpace(object, i);
    {
        const qint64 number = NumberAt(object, i);
        if (number < 0)
            Damaged(fileName, "obiekt bez numeru");
        out += mapped(number);
    }
    const qsizetype n = object.size();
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
                out += object.mid(i);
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

class Output {
public:
    explicit Output(QIODevice& device) : FDevice(device) {}
    bool Write(const QByteArray& bytes)
    {
        if (FDevice.write(bytes) != bytes.size())
            return false;
        FAt += bytes.size();
        return true;
    }
    // Starts object `number` here.
    void Mark(int number)
    {
        if (FOffsets.size() <= size_t(number))
            FOffsets.resize(number + 1, -1);
        FOffsets[number] = FAt;
    }
    qint64 At() const { return FAt; }
    const std::vector<qint64>& Offsets() const { return FOffsets; }

private:
    QIODevice& FDevice;
    qint64 FAt = 0;
    std::vector<qint64> FOffsets;
};

} // namespace

bool JoinPdfParts(const std::vector<TQRPdfPart>& parts, int pageCount, QIODevice& device)
{
    constexpr int kInfo = 1, kCatalog = 2, kPages = 3;
    std::vector<std::unique_ptr<Part>> files;
    std::vector<std::map<int, int>> maps;
    std::vector<int> kids(size_t(std::max(0, pageCount)), -1);
    int next = kPages + 1;
    for (const TQRPdfPart& spec : parts) {
        auto part = std::make_unique<Part>(spec.fileName);
        const QByteArray catalog = part->Object(part->Root());
        const qint64 pages = ReferenceAfter(catalog, "/Pages");
        std::map<int, int> map;
        for (const auto& [offset, number] : part->Objects())
            map[number] = number == part->Info()   ? kInfo
                          : number == part->Root() ? kCatalog
                          : number == pages        ? kPages
                                                   : next++;
        const std::vector<int> partKids = ReferencesIn(part->Object(int(pages)), "/Kids", spec.fileName);
        if (partKids.size() != spec.pages.size())
            Damaged(spec.fileName, "inna liczba stron");
        for (size_t k = 0; k < partKids.size(); ++k) {
            const int page = spec.pages[k];
            const auto mapped = map.find(partKids[k]);
            if (page < 0 || page >= pageCount || kids[size_t(page)] >= 0 || mapped == map.end())
                Damaged(spec.fileName, "zła lista stron");
            kids[size_t(page)] = mapped->second;
        }
        files.push_back(std::move(part));
        maps.push_back(std::move(map));
    }
    if (files.empty() || std::find(kids.begin(), kids.end(), -1) != kids.end())
        throw EQRError(QStringLiteral("Nie można połączyć części dokumentu PDF: brakuje stron."));

    Output out(device);
    if (!out.Write(files.front()->Header()))
        return false;
    // The first part's information and catalogue stand for the document.
    Part& first = *files.front();
    if (first.Info() >= 0) {
        out.Mark(kInfo);
        if (!out.Write(Renumber(first.Object(first.Info()), maps.front(), first.FileName())))
            return false;
    }
    out.Mark(kCatalog);
    if (!out.Write(Renumber(first.Object(first.Root()), maps.front(), first.FileName())))
        return false;
    QByteArray tree = QByteArrayLiteral("3 0 obj\n<<\n/Type /Pages\n/Kids \n[\n");
    for (const int kid : kids)
        tree += QByteArray::number(kid) + " 0 R\n";
    tree += "]\n/Count " + QByteArray::number(pageCount) + "\n/ProcSet [/PDF /Text /ImageB /ImageC]\n>>\nendobj\n";
    out.Mark(kPages);
    if (!out.Write(tree))
        return false;
    for (size_t p = 0; p < files.size(); ++p) {
        Part& part = *files[p];
        for (size_t i = 0; i < part.Objects().size(); ++i) {
            const int target = maps[p].at(part.Objects()[i].second);
            if (target <= kPages)
                continue;
            out.Mark(target);
            if (!out.Write(Renumber(part.Read(i), maps[p], part.FileName())))
                return false;
        }
    }
    const qint64 xref = out.At();
    const std::vector<qint64>& offsets = out.Offsets();
    QByteArray table = "xref\n0 " + QByteArray::number(qsizetype(offsets.size())) + "\n0000000000 65535 f \n";
    for (size_t i = 1; i < offsets.size(); ++i)
        table += offsets[i] >= 0 ? QByteArray::number(offsets[i]).rightJustified(10, '0') + " 00000 n \n"
                                 : QByteArrayLiteral("0000000000 65535 f \n");
    table += "trailer\n<<\n/Size " + QByteArray::number(qsizetype(offsets.size())) + "\n";
    if (first.Info() >= 0)
        table += "/Info 1 0 R\n";
    table += "/Root 2 0 R\n>>\nstartxref\n" + QByteArray::number(xref) + "\n%%EOF\n";
    return out.Write(table);
}
