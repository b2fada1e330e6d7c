/*
 * Keeps the prepared pages of a report in a temporary page file, along with shared tables of
 * fonts, band names, pictures and warnings. All of these are guarded by FLock, so output threads
 * can read while the generating thread adds. AddPage serialises a page with PageWriter, writes it
 * at the end of the file, records its offset and wakes waiters. Readers wait with WaitForPage,
 * then take the page from the hand-over queue if StartHandOver enabled one, or read it back with
 * Page. Page parses with PageReader and keeps the last page read. Pictures are stored as bytes
 * under a hash key, with decoded images, sizes and problems remembered per key.
 */
#include "engine/output/QRPreparedReport.h"
#include "platform/SystemReason.h"
#include "engine/output/QRPageFileLimit.h"
#include "engine/model/QRError.h"
#include "engine/model/QRGraphics.h"
#include "engine/model/QRPictureImage.h"
#include <QBuffer>
#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QImage>
#include <QImageReader>
#include <QTextDocument>
#include <algorithm>
#include <cerrno>
#include <climits>
#include <limits>
#include <cstring>
#include <sys/statvfs.h>
#include <unistd.h>

QString TQRPreparedReport::DocumentTitle() const
{
    // Example: "Preview - [sales.rap]" has " - [" at index 7, so mid(11, 9) gives "sales.rap", and
    // the listed suffix is then cut off, leaving "sales". A title without the brackets is taken
    // whole.
    QString title = FTitle.trimmed();
    if (title.endsWith(u']')) {
        const qsizetype open = title.lastIndexOf(QLatin1String(" - ["));
        if (open >= 0)
            title = title.mid(open + 4, title.size() - open - 5).trimmed();
    }
    static const QStringList kReportFiles{QStringLiteral("rap"), QStringLiteral("szb"), QStringLiteral("frm"),
                                          QStringLiteral("olp")};
    const QFileInfo file(title);
    // The suffix is compared in lower case, so a name ending in "RAP" is shortened as well.
    if (kReportFiles.contains(file.suffix().toLower()))
        title = file.completeBaseName();
    return title;
}

QFont TQRFontSpec::ToQFont() const
{
    QFont f(family);
    f.setPointSizeF(pointSize);
    f.setBold(bold);
    f.setItalic(italic);
    f.setUnderline(underline);
    f.setStrikeOut(strikeOut);
    f.setHintingPreference(QFont::PreferNoHinting);
    return f;
}

TQRPreparedReport::TQRPreparedReport(QSizeF pageSize) : FPageSize(pageSize) {}

TQRPreparedReport::~TQRPreparedReport() = default;

int TQRPreparedReport::AddFont(const TFont& font)
{
    std::lock_guard lock(FLock);
    TQRFontSpec spec;
    spec.family = font.Name();
    spec.pointSize = font.Size();
    spec.bold = font.Style().testFlag(QR::fsBold);
    spec.italic = font.Style().testFlag(QR::fsItalic);
    spec.underline = font.Style().testFlag(QR::fsUnderline);
    spec.strikeOut = font.Style().testFlag(QR::fsStrikeOut);
    // Fonts are matched on the six style fields only, since ascent and height follow from them.
    // Indexes never change, because fonts are only ever appended.
    for (size_t i = 0; i < FFonts.size(); ++i) {
        const TQRFontSpec& f = FFonts[i];
        if (f.family == spec.family && f.pointSize == spec.pointSize && f.bold == spec.bold && f.italic == spec.italic
            && f.underline == spec.underline && f.strikeOut == spec.strikeOut)
            return static_cast<int>(i);
    }
    // Metrics in report pixels: points at 96 dots per inch.
    QFont q = spec.ToQFont();
    // Example: 10 pt becomes qRound(13.33) = 13 pixels. A size that rounds to 0 pixels still gets
    // 1.
    q.setPixelSize(qMax(1, qRound(spec.pointSize * 96.0 / 72.0)));
    const QFontMetricsF fm(q);
    spec.ascent = fm.ascent();
    spec.height = fm.height();
    FFonts.push_back(spec);
    return static_cast<int>(FFonts.size() - 1);
}

const TQRFontSpec& TQRPreparedReport::Font(int index) const
{
    std::lock_guard lock(FLock);
    return FFonts.at(size_t(index));
}

int TQRPreparedReport::FontCount() const
{
    std::lock_guard lock(FLock);
    return static_cast<int>(FFonts.size());
}

const QString& TQRPreparedReport::Name(int index) const
{
    std::lock_guard lock(FLock);
    return FNames.at(size_t(index));
}

int TQRPreparedReport::AddName(const QString& name)
{
    std::lock_guard lock(FLock);
    // Each name is stored once, and FNameIndex maps it back to its index, so repeated band names
    // cost a single entry.
    const auto it = FNameIndex.constFind(name);
    if (it != FNameIndex.constEnd())
        return it.value();
    FNames.push_back(name);
    FNameIndex.insert(name, static_cast<int>(FNames.size() - 1));
    return static_cast<int>(FNames.size() - 1);
}

QString TQRPreparedReport::AddPicture(const QByteArray& data)
{
    // The key is the MD5 hex of the bytes, computed outside the lock. Equal pictures get the same
    // key and are stored once.
    const QString key = QString::fromLatin1(QCryptographicHash::hash(data, QCryptographicHash::Md5).toHex());
    std::lock_guard lock(FLock);
    if (!FPictures.contains(key))
        FPictures.insert(key, data);
    return key;
}

QImage TQRPreparedReport::Picture(const QString& key) const
{
    QByteArray data;
    {
        std::lock_guard lock(FLock);
        // Decoded images are cached with a cost in KiB, plus one and capped at INT_MAX. Decoding
        // happens outside the lock, so other threads are not held while it runs.
        if (const QImage* known = FDecoded.object(key))
            return *known;
        data = FPictures.value(key);
    }
    // An unknown key gives empty bytes and a null image, and that null image is cached too.
    const QImage image = QImage::fromData(data);
    std::lock_guard lock(FLock);
    FDecoded.insert(key, new QImage(image), int(std::min<qint64>(image.sizeInBytes() / 1024 + 1, INT_MAX)));
    return image;
}

QString TQRPreparedReport::PictureProblem(const QString& key) const
{
    QByteArray data;
    {
        std::lock_guard lock(FLock);
        const auto known = FPictureProblems.constFind(key);
        if (known != FPictureProblems.cend())
            return *known;
        data = FPictures.value(key);
    }
    const TQRPictureInfo info = PictureInfo(data);
    std::lock_guard lock(FLock);
    // The result is remembered even when it is empty. A readable picture's size is stored as well,
    // so PictureSize need not decode it.
    FPictureProblems.insert(key, info.problem);
    if (info.Readable())
        FPictureSizes.insert(key, info.size);
    return info.problem;
}

namespace {

bool IsJpeg(const QByteArray& data)
{
    return data.startsWith("\xFF\xD8\xFF");
}

} // namespace

QString TQRPreparedReport::FitPicture(const QString& key, const QRect& source, const QSize& target)
{
    // A picture with a known problem gives an empty key.
    if (!PictureProblem(key).isEmpty())
        return {};
    const QSize size = PictureSize(key);
    const QRect whole(QPoint(0, 0), size);
    // An empty source means the whole picture; any other source is clipped to it.
    const QRect part = source.isEmpty() ? whole : source & whole;
    // boundedTo returns the same size only when the picture fits the target both ways. For
    // example, 800x600 into 1000x1000 keeps the original key, but into 400x300 it does not.
    if (part == whole && (target.isEmpty() || size.boundedTo(target) == size))
        return key;
    // The derived key names the source part and the target, for example key@0,0,800x600:400x300,
    // so each fit is made only once.
    const QString fitted = QStringLiteral("%1@%2,%3,%4x%5:%6x%7")
                               .arg(key)
                               .arg(part.x())
                               .arg(part.y())
                               .arg(part.width())
                               .arg(part.height())
                               .arg(target.width())
                               .arg(target.height());
    QByteArray data;
    {
        std::lock_guard lock(FLock);
        if (FPictures.contains(fitted))
            return fitted;
        data = FPictures.value(key);
    }
    QString problem;
    const QImage image = ScaledPicture(data, part, target, &problem);
    if (image.isNull()) {
        std::lock_guard lock(FLock);
        // The problem is filed under the original key, so later PictureProblem calls return it at
        // once.
        FPictureProblems.insert(key, problem);
        return {};
    }
    // Stored as the kind of file it came as: a photograph stays a JPEG, which PDF keeps as it is.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // Data that starts with the bytes IsJpeg checks is saved as JPEG at quality 90; everything
    // else is saved as PNG.
    if (IsJpeg(data))
        image.save(&buffer, "JPEG", 90);
    else
        image.save(&buffer, "PNG", 80);
    std::lock_guard lock(FLock);
    // The size, an empty problem and the decoded image are stored with the bytes, so later lookups
    // of the fitted key need no decoding.
    FPictures.insert(fitted, bytes);
    FPictureSizes.insert(fitted, image.size());
    FPictureProblems.insert(fitted, QString());
    FDecoded.insert(fitted, new QImage(image), int(std::min<qint64>(image.sizeInBytes() / 1024 + 1, INT_MAX)));
    return fitted;
}

void TQRPreparedReport::AddWarning(const QString& text)
{
    std::lock_guard lock(FLock);
    // A repeated warning is kept only once, in the order first given.
    if (!FWarnings.contains(text))
        FWarnings.append(text);
}

QStringList TQRPreparedReport::Warnings() const
{
    std::lock_guard lock(FLock);
    return FWarnings;
}

QByteArray TQRPreparedReport::PictureData(const QString& key) const
{
    std::lock_guard lock(FLock);
    return FPictures.value(key);
}

QSize TQRPreparedReport::PictureSize(const QString& key) const
{
    QByteArray data;
    {
        std::lock_guard lock(FLock);
        const auto known = FPictureSizes.constFind(key);
        if (known != FPictureSizes.cend())
            return *known;
        data = FPictures.value(key);
    }
    QBuffer buffer(&data);
    QImageReader reader(&buffer);
    // The reader takes the size from the file header where it can; only otherwise is the whole
    // image decoded. Either result is remembered.
    QSize size = reader.size();
    if (!size.isValid())
        size = reader.read().size();
    std::lock_guard lock(FLock);
    FPictureSizes.insert(key, size);
    return size;
}

namespace {

// Pages in the page file: plain values as they lie in memory (the file lives and dies with this
// process), each text as its length and its UTF-16 code units.
// Appends to `out`, which holds exactly what was put once the writer is gone.
class PageWriter {
public:
    // Writing starts at the array's current end. The destructor cuts the array back to exactly
    // what was put, dropping the slack Raw added.
    explicit PageWriter(QByteArray& out) : FOut(out), FAt(out.size()) {}
    ~PageWriter() { FOut.truncate(FAt); }
    PageWriter(const PageWriter&) = delete;
    PageWriter& operator=(const PageWriter&) = delete;
    template <class T>
    void Put(T value)
    {
        // The value is copied byte for byte, so T must be a plain type whose bytes are the value
        // itself.
        Raw(&value, sizeof value);
    }
    void Put(const QString& text)
    {
        // Example: "abc" takes 4 bytes for its length and 6 bytes for its UTF-16 code units.
        Put(quint32(text.size()));
        Raw(text.constData(), text.size() * qsizetype(sizeof(QChar)));
    }

private:
    // Bytes copied in place; the array grows by doubling, not at every field.
    void Raw(const void* data, qsizetype size)
    {
        if (FAt + size > FOut.size()) {
            // Growing to at least double, or to the capacity already reserved, keeps many small
            // writes from reallocating each time. data() is taken again because resize may move
            // the bytes.
            FOut.resize(std::max({FOut.size() * 2, FOut.capacity(), FAt + size + 256}));
            FData = FOut.data();
        } else if (!FData) {
            FData = FOut.data();
        }
        std::memcpy(FData + FAt, data, size_t(size));
        FAt += size;
    }

    QByteArray& FOut;
    qsizetype FAt;
    char* FData = nullptr;
};

class PageReader {
public:
    explicit PageReader(const QByteArray& in) : FIn(in) {}
    template <class T>
    void Get(T& value)
    {
        // Once anything is missing, FWhole stays false, and every later Get leaves its value
        // untouched.
        if (!Have(sizeof value))
            return;
        std::memcpy(&value, FIn.constData() + FAt, sizeof value);
        FAt += qsizetype(sizeof value);
    }
    void Get(QString& text)
    {
        quint32 length = 0;
        Get(length);
        // The length is checked against the remaining bytes before any text is built, so a bad
        // length cannot read past the end.
        if (!Have(qsizetype(length) * qsizetype(sizeof(QChar))))
            return;
        text = QString(reinterpret_cast<const QChar*>(FIn.constData() + FAt), qsizetype(length));
        FAt += qsizetype(length) * qsizetype(sizeof(QChar));
    }
    // Everything asked for was there.
    bool Whole() const { return FWhole; }

private:
    bool Have(qsizetype bytes)
    {
        FWhole = FWhole && FAt + bytes <= FIn.size();
        return FWhole;
    }
    const QByteArray& FIn;
    qsizetype FAt = 0;
    bool FWhole = true;
};

template <class Stream, class Item>
void ItemFields(Stream& s, Item& i)
{
    // One field order serves both writing and reading through the stream functor, so any change
    // here applies to both alike.
    s(i.flags);
    s(i.penStyle);
    s(i.font);
    s(i.band);
    s(i.x);
    s(i.y);
    s(i.w);
    s(i.h);
    s(i.penWidth);
    s(i.color);
    s(i.fill);
    s(i.text);
    // Only pictures have the source rect, so the kind must be known before these fields; that is
    // why the kind is written and read first.
    if (i.kind == TQRPageItem::Picture) {
        s(i.sx);
        s(i.sy);
        s(i.sw);
        s(i.sh);
    }
}

template <class Stream, class Band>
void BandFields(Stream& s, Band& b)
{
    s(b.name);
    s(b.type);
    s(b.x);
    s(b.y);
    s(b.w);
    s(b.h);
}

} // namespace

namespace {

// Throws EQRError naming the action, the page file, the system reason (or, when error is 0, that
// the file is too short) and the temporary folder.
[[noreturn]] void PageFileFailed(const QFileDevice& file, const QString& what, int error)
{
    throw EQRError(QStringLiteral("%1 w pliku tymczasowym %2: %3.\nGenerowanie raportu zostało przerwane; sprawdź "
                                  "wolne miejsce w folderze plików tymczasowych %4.")
                       .arg(what, QDir::toNativeSeparators(file.fileName()),
                            error ? platform::SystemReason(error) : QStringLiteral("plik jest krótszy, niż powinien"),
                            QDir::toNativeSeparators(QDir::tempPath())));
}

// Whole blocks at a place in the file, unbuffered, so that a failure shows at once; the
// error number, 0 for a file that ends early.
int WriteAt(int fd, const char* data, qint64 size, qint64 offset)
{
    // Returns -1 when everything is written and an error number otherwise, so callers test error
    // >= 0. An interrupted call is retried, and a pwrite that writes nothing counts as ENOSPC.
    while (size > 0) {
        const ssize_t n = ::pwrite(fd, data, size_t(size), off_t(offset));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return n < 0 ? errno : ENOSPC;
        data += n;
        size -= n;
        offset += n;
    }
    return -1;
}

int ReadAt(int fd, char* data, qint64 size, qint64 offset)
{
    // Follows the same convention as WriteAt, but returns 0 when the file ends before `size`
    // bytes.
    while (size > 0) {
        const ssize_t n = ::pread(fd, data, size_t(size), off_t(offset));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return n < 0 ? errno : 0;
        data += n;
        size -= n;
        offset += n;
    }
    return -1;
}

} // namespace

namespace {

std::atomic<qint64>& PageFolderFree()
{
    // Holds -1 until SetPageFolderFree stores another value, and is shared by all reports.
    static std::atomic<qint64> free{-1};
    return free;
}

// The free space of the folder when the page file was made: what its file system has free now
// and what the file already takes.
qint64 FreeAtStart(int fd, qint64 taken)
{
    if (const qint64 set = PageFolderFree(); set >= 0)
        return set;
    struct statvfs fs {};
    // Returns -1 when the file system cannot be asked, which leaves the page file without a limit.
    if (::fstatvfs(fd, &fs) != 0)
        return -1;
    // Blocks free to unprivileged users times the fragment size, plus what the file already holds.
    // For example, 10 GiB free with 2 GiB written counts as 12 GiB, so the limit stays at 6 GiB as
    // the file grows.
    return qint64(fs.f_bavail) * qint64(fs.f_frsize) + taken;
}

} // namespace

void SetPageFolderFree(qint64 bytes)
{
    PageFolderFree() = bytes;
}

void TQRPreparedReport::AddPage(TQRPreparedPage page)
{
    // The page file is created with the first page, in the temporary folder.
    if (!FFile) {
        FFile = std::make_unique<QTemporaryFile>(QDir::tempPath() + QStringLiteral("/tolvidar-pages-XXXXXX"));
        if (!FFile->open())
            throw EQRError(
                QStringLiteral("Nie można utworzyć pliku stron raportu w folderze %1: %2")
                    .arg(QDir::toNativeSeparators(QDir::tempPath()), platform::SystemReason(FFile->errorString())));
    }
    // The page's length goes in front of it, once it is known.
    qint64 len = 0;
    QByteArray bytes;
    // Reserved for the length plus about 64 bytes per item, so most pages need no growth while
    // being written.
    bytes.reserve(qsizetype(sizeof len) + 64 * qsizetype(page.items.size()));
    {
        // The writer's scope ends before bytes.size() is used, so the size covers exactly the page
        // and none of the writer's slack.
        PageWriter w(bytes);
        const auto put = [&](const auto& v) { w.Put(v); };
        // A placeholder for the length, overwritten below.
        w.Put(len);
        w.Put(quint32(page.bands.size()));
        for (const TQRPageBand& b : page.bands)
            BandFields(put, b);
        w.Put(quint32(page.items.size()));
        for (const TQRPageItem& i : page.items) {
            w.Put(quint8(i.kind));
            ItemFields(put, i);
        }
    }
    // Only this thread adds pages: FEnd changes here alone.
    const qint64 end = FEnd;
    // A folder that tells no free space is not held.
    const qint64 free = FreeAtStart(FFile->handle(), end);
    // Example: 10 GiB free at the start gives a 5 GiB limit. A page that would pass it is refused
    // before anything is written.
    const qint64 limit = free >= 0 ? PageFileLimit(free) : std::numeric_limits<qint64>::max();
    if (end + bytes.size() > limit)
        throw EQRError(
            QStringLiteral("Plik stron raportu %1 przekroczyłby na stronie %2 granicę %3 MB (połowę miejsca "
                           "wolnego w folderze plików tymczasowych %4 na początku generowania).\nGenerowanie "
                           "raportu zostało przerwane; zwolnij miejsce w tym folderze albo ogranicz dane "
                           "raportu.")
                .arg(QDir::toNativeSeparators(FFile->fileName()))
                .arg(PageCount() + 1)
                .arg(limit / (1024 * 1024))
                .arg(QDir::toNativeSeparators(QDir::tempPath())));
    // The length counts the page after its own 8-byte prefix; Page checks it against the distance
    // to the next offset.
    len = bytes.size() - qint64(sizeof len);
    std::memcpy(bytes.data(), &len, sizeof len);
    // Each page reaches the file before the next is made: a full disk stops generation here.
    if (const int error = WriteAt(FFile->handle(), bytes.constData(), bytes.size(), end); error >= 0)
        PageFileFailed(*FFile, QStringLiteral("Nie można zapisać strony %1 raportu").arg(PageCount() + 1), error);
    {
        std::lock_guard lock(FLock);
        // The offset is published only after the write succeeded, so a waiting reader never sees a
        // page that is not yet in the file.
        FOffsets.push_back(end);
        FEnd = end + qint64(sizeof len) + len;
        // With hand-over on, the page itself goes into the queue with its index, so a reader can
        // take it without reading the file.
        if (FHandOverLimit > 0)
            FHandedOver.emplace_back(int(FOffsets.size()) - 1, std::move(page));
    }
    FChanged.notify_all();
    // A full hand-over waits until the reader has taken half of it: generation then goes on for
    // several pages at a time rather than waking for every page the reader takes.
    std::unique_lock lock(FLock);
    // Example: with a limit of 8, generation stops when 8 pages are waiting. It goes on once
    // readers have taken the queue down to 4, or when hand-over is stopped.
    if (FHandOverLimit > 0 && int(FHandedOver.size()) >= FHandOverLimit)
        FRoom.wait(lock, [&] { return FHandOverLimit == 0 || int(FHandedOver.size()) <= FHandOverLimit / 2; });
}

void TQRPreparedReport::StartHandOver(int pages)
{
    std::lock_guard lock(FLock);
    // The limit is at least one page, so 0 keeps its meaning of hand-over off.
    FHandOverLimit = std::max(1, pages);
}

void TQRPreparedReport::StopHandOver() const
{
    {
        std::lock_guard lock(FLock);
        FHandOverLimit = 0;
        // Pages dropped from the queue are still in the file, so readers read them back from
        // there. Both condition variables are woken, including the one generation blocks on while
        // waiting for room.
        FHandedOver.clear();
    }
    FChanged.notify_all();
    FRoom.notify_all();
}

bool TQRPreparedReport::TakeHandedOver(int index, TQRPreparedPage& page) const
{
    bool found = false, room = false;
    {
        std::lock_guard lock(FLock);
        // Readers sharing the pages take them in any order, each its own.
        const auto at = std::find_if(FHandedOver.begin(), FHandedOver.end(),
                                     [&](const auto& handed) { return handed.first == index; });
        if (at != FHandedOver.end()) {
            page = std::move(at->second);
            FHandedOver.erase(at);
            found = true;
        }
        // With hand-over off the limit is 0, so room then means only an empty queue.
        room = int(FHandedOver.size()) <= FHandOverLimit / 2;
    }
    if (room)
        FRoom.notify_all();
    return found;
}

int TQRPreparedReport::PageCount() const
{
    std::lock_guard lock(FLock);
    return static_cast<int>(FOffsets.size());
}

bool TQRPreparedReport::Finished() const
{
    std::lock_guard lock(FLock);
    return FFinished;
}

void TQRPreparedReport::SetFinished(bool finished)
{
    {
        std::lock_guard lock(FLock);
        FFinished = finished;
    }
    FChanged.notify_all();
}

bool TQRPreparedReport::WaitForPage(int index, const std::atomic<bool>& stop) const
{
    std::unique_lock lock(FLock);
    // Returns true only when the page is there. It returns false when stopped, or when the report
    // finished with fewer pages.
    FChanged.wait(lock, [&] { return stop || int(FOffsets.size()) > index || FFinished; });
    return !stop && int(FOffsets.size()) > index;
}

bool TQRPreparedReport::WaitUntilFinished(const std::atomic<bool>& stop) const
{
    std::unique_lock lock(FLock);
    FChanged.wait(lock, [&] { return stop || FFinished; });
    return !stop;
}

void TQRPreparedReport::WakeWaiting() const
{
    {
        // Taking and releasing the lock orders this wake after every waiter's check. A waiter that
        // tested stop before Cancel set it is therefore already waiting when notify_all comes, so
        // the wake is not missed.
        std::lock_guard lock(FLock);
    }
    FChanged.notify_all();
}

TQRPreparedPage TQRPreparedReport::Page(int index) const
{
    TQRPreparedPage page;
    qint64 offset = 0, next = 0;
    {
        std::lock_guard lock(FLock);
        // The last page read is kept, so drawing and then dumping the same page reads the file
        // only once.
        if (index == FCachedIndex)
            return FCached;
        // An index outside the pages gives an empty page.
        if (index < 0 || index >= int(FOffsets.size()))
            return page;
        offset = FOffsets[size_t(index)];
        next = size_t(index) + 1 < FOffsets.size() ? FOffsets[size_t(index) + 1] : FEnd;
    }
    qint64 len = -1;
    QByteArray bytes;
    int error = ReadAt(FFile->handle(), reinterpret_cast<char*>(&len), sizeof len, offset);
    // The stored length must match the space up to the next offset, or up to FEnd for the last
    // page. Any mismatch is treated as a short file and reported with error 0.
    if (error < 0 && len == next - offset - qint64(sizeof len)) {
        bytes.resize(len);
        error = ReadAt(FFile->handle(), bytes.data(), len, offset + qint64(sizeof len));
    } else if (error < 0) {
        error = 0;
    }
    if (error >= 0)
        PageFileFailed(*FFile, QStringLiteral("Nie można odczytać strony %1 raportu").arg(index + 1), error);
    PageReader r(bytes);
    const auto get = [&](auto& v) { r.Get(v); };
    quint32 n = 0;
    r.Get(n);
    // Every band and item takes at least one byte, so a count above the byte count is refused
    // before resizing.
    page.bands.resize(r.Whole() && n <= quint32(bytes.size()) ? n : 0);
    for (TQRPageBand& b : page.bands)
        BandFields(get, b);
    r.Get(n);
    page.items.resize(r.Whole() && n <= quint32(bytes.size()) ? n : 0);
    for (TQRPageItem& i : page.items) {
        quint8 kind = 0;
        r.Get(kind);
        i.kind = static_cast<TQRPageItem::Kind>(kind);
        ItemFields(get, i);
    }
    // A page that runs out of bytes while being parsed is reported the same way as a short file.
    if (!r.Whole())
        PageFileFailed(*FFile, QStringLiteral("Nie można odczytać strony %1 raportu").arg(index + 1), 0);
    std::lock_guard lock(FLock);
    FCachedIndex = index;
    FCached = page;
    return page;
}

QString TQRPreparedReport::ItemText(const TQRPageItem& item) const
{
    if (item.kind == TQRPageItem::Rich)
        return RichDocument(RichSpecOf(item))->toPlainText();
    // Only text and value items flagged PageCount are changed; every other item returns its text
    // as stored.
    if ((item.kind != TQRPageItem::Text && item.kind != TQRPageItem::Value) || !(item.flags & TQRPageItem::PageCount))
        return item.text;
    QString text = item.text;
    std::lock_guard lock(FLock);
    // With 12 pages and generation finished, the mark becomes "12"; until then an ellipsis holds
    // its place.
    return text.replace(PageCountMark(), FFinished ? QString::number(FOffsets.size()) : QStringLiteral("…"));
}

TQRRichSpec TQRPreparedReport::RichSpecOf(const TQRPageItem& item) const
{
    TQRRichSpec spec;
    spec.text = item.text;
    // RTF wins over HTML when both flags are set, just as right alignment wins over centre below.
    spec.source = (item.flags & TQRPageItem::RichRtf)    ? TQRRichSource::Rtf
                  : (item.flags & TQRPageItem::RichHtml) ? TQRRichSource::Html
                                                         : TQRRichSource::Plain;
    spec.font = Font(item.font).ToQFont();
    spec.alignment = (item.flags & TQRPageItem::AlignRight)    ? Qt::AlignRight
                     : (item.flags & TQRPageItem::AlignCenter) ? Qt::AlignHCenter
                                                               : Qt::AlignLeft;
    spec.width = item.w;
    spec.wrap = !(item.flags & TQRPageItem::NoWrap);
    return spec;
}
