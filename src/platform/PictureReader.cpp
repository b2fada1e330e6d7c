#include "platform/PictureReader.h"
#include "platform/PlainText.h"
#include "platform/SystemReason.h"
#include <QBuffer>
#include <QEventLoop>
#include <QFile>
#include <QHash>
#include <QImageReader>
#include <QProgressDialog>
#include <QTimer>
#include <QtEndian>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

QString TooLarge(const QSize& size)
{
    return QStringLiteral("obrazek jest za duży (%1 × %2 pikseli)").arg(size.width()).arg(size.height());
}

QString Damaged()
{
    return QStringLiteral("obrazek jest uszkodzony albo zapisany w nieznanym formacie");
}

// What a picture may take decoded whole: a photograph of over 100 megapixels fits.
constexpr qint64 kMaxPictureBytes = qint64(512) << 20;
// Decodes larger than what Qt allows by default go one at a time.
constexpr qint64 kOneAtATimeBytes = qint64(128) << 20;

// Qt's image readers allocate no more than a picture may take: a second wall behind the check
// of every picture before it is decoded.
void AllowPictureSize()
{
    static std::once_flag once;
    std::call_once(once, [] { QImageReader::setAllocationLimit(int(kMaxPictureBytes >> 20) + 1); });
}

// Bytes a picture takes decoded whole: four a pixel, more for 16 bits a channel.
qint64 DecodedBytes(const QSize& size, QImage::Format format)
{
    const int bits = format == QImage::Format_Invalid ? 32
                                                      : std::max(32, int(QImage::toPixelFormat(format).bitsPerPixel()));
    return qint64(size.width()) * size.height() * (bits / 8);
}

struct Decoded {
    QSize size;
    qint64 bytes = 0;
};

// Whether the reader took the picture as an icon or a cursor (the icon reader gives no format
// name when it was found by content): its header, and the size the icon reader reports.
bool IsIcon(const QByteArray& data, const QByteArray& format, const QSize& size)
{
    if ((!format.isEmpty() && format != "ico" && format != "cur") || data.size() < 22)
        return false;
    const auto* bytes = reinterpret_cast<const uchar*>(data.constData());
    const quint16 type = qFromLittleEndian<quint16>(bytes + 2);
    if (qFromLittleEndian<quint16>(bytes) != 0 || (type != 1 && type != 2)
        || qFromLittleEndian<quint16>(bytes + 4) == 0)
        return false;
    QByteArray copy = data;
    QBuffer buffer(&copy);
    QImageReader icon(&buffer, "ico");
    return icon.canRead() && icon.size() == size;
}

// What a picture decodes to: the image read (an icon's first entry) and the largest one the file
// holds (what it may take). An icon's or cursor's reader gives the size its directory names, while
// an entry that holds a PNG is decoded at the PNG's own size.
struct DecodedSizes {
    Decoded first, largest;
};

DecodedSizes IconEntrySizes(const QByteArray& data)
{
    static const QByteArray png("\x89PNG\r\n\x1A\n", 8);
    DecodedSizes sizes;
    // Entries that share their PNG are asked once.
    QHash<std::pair<qint64, qint64>, Decoded> asked;
    const auto* bytes = reinterpret_cast<const uchar*>(data.constData());
    const qsizetype count = data.size() < 6 ? 0 : qFromLittleEndian<quint16>(bytes + 4);
    for (qsizetype i = 0; i < count && 6 + 16 * (i + 1) <= data.size(); ++i) {
        const uchar* entry = bytes + 6 + 16 * i;
        const qint64 length = qFromLittleEndian<quint32>(entry + 8);
        const qint64 offset = qFromLittleEndian<quint32>(entry + 12);
        Decoded d;
        if (const auto known = asked.constFind({offset, length}); known != asked.cend()) {
            d = *known;
        } else if (offset + png.size() <= data.size() && QByteArrayView(data).sliced(offset, png.size()) == png) {
            QByteArray inner = QByteArray::fromRawData(data.constData() + offset,
                                                       qsizetype(std::min<qint64>(length, data.size() - offset)));
            QBuffer buffer(&inner);
            QImageReader reader(&buffer, "png");
            d.size = reader.size();
            if (d.size.isValid())
                d.bytes = DecodedBytes(d.size, reader.imageFormat());
            asked.insert({offset, length}, d);
        } else {
            // Qt decodes a bitmap entry of at most 256 pixels a side.
            d.size = QSize(entry[0] ? entry[0] : 256, entry[1] ? entry[1] : 256);
            d.bytes = DecodedBytes(d.size, QImage::Format_ARGB32);
        }
        if (i == 0)
            sizes.first = d;
        if (d.bytes > sizes.largest.bytes)
            sizes.largest = d;
    }
    return sizes;
}

// The size the reader decodes a picture to, and what it takes. A GIF is decoded onto its logical
// screen wherever the file gives one, while the reader tells the size of its first frame: a few
// bytes could otherwise pass as one pixel and decode to hundreds of megabytes.
DecodedSizes DecodedSize(const QByteArray& data, const QImageReader& reader, const QSize& size)
{
    const QByteArray format = reader.format();
    if (IsIcon(data, format, size))
        return IconEntrySizes(data);
    Decoded d{size, 0};
    if (format == "gif" && data.size() >= 10) {
        const int width = qFromLittleEndian<quint16>(data.constData() + 6);
        const int height = qFromLittleEndian<quint16>(data.constData() + 8);
        d.size = {width ? width : size.width(), height ? height : size.height()};
    }
    d.bytes = DecodedBytes(d.size, reader.imageFormat());
    return {d, d};
}

bool IsJpeg(const QByteArray& data)
{
    return data.startsWith("\xFF\xD8\xFF");
}

} // namespace

TQRPictureInfo PictureInfo(const QByteArray& data)
{
    AllowPictureSize();
    TQRPictureInfo info;
    QByteArray bytes = data;
    QBuffer buffer(&bytes);
    QImageReader reader(&buffer);
    const QSize said = reader.canRead() ? reader.size() : QSize();
    const DecodedSizes decoded = said.isValid() && !said.isEmpty() ? DecodedSize(data, reader, said) : DecodedSizes();
    if (decoded.largest.bytes > kMaxPictureBytes)
        info.problem = TooLarge(decoded.largest.size);
    else if (!decoded.first.size.isValid() || decoded.first.size.isEmpty())
        info.problem = Damaged();
    else
        info.size = decoded.first.size;
    return info;
}

QImage ScaledPicture(const QByteArray& data, const QRect& source, const QSize& target, QString* problem)
{
    const TQRPictureInfo info = PictureInfo(data);
    if (!info.Readable()) {
        if (problem)
            *problem = info.problem;
        return {};
    }
    const QRect whole(QPoint(0, 0), info.size);
    const QRect part = source.isEmpty() ? whole : source & whole;
    if (part.isEmpty()) {
        if (problem)
            *problem = Damaged();
        return {};
    }
    QSize size = part.size();
    if (!target.isEmpty())
        size = size.boundedTo(target);
    QByteArray bytes = data;
    QBuffer buffer(&bytes);
    QImageReader reader(&buffer);
    if (part != whole)
        reader.setClipRect(part);
    // The readers that can decode at a smaller size do (JPEG), so that a photograph never takes
    // its whole size in memory; the others decode and scale, large ones one at a time.
    if (size != part.size())
        reader.setScaledSize(size);
    static std::mutex oneAtATime;
    std::unique_lock lock(oneAtATime, std::defer_lock);
    if (!IsJpeg(data) && DecodedBytes(info.size, reader.imageFormat()) > kOneAtATimeBytes)
        lock.lock();
    QImage image = reader.read();
    if (image.isNull()) {
        if (problem)
            *problem = Damaged();
        return {};
    }
    if (image.size() != size)
        image = image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return image;
}

TPictureFile ReadPictureFile(const QString& fileName, const std::atomic<bool>* stop,
                             const std::function<void(qint64, qint64)>& progress)
{
    TPictureFile file;
    // Opened without waiting: a pipe or a device is then refused by what it is.
    const int fd = ::open(QFile::encodeName(fileName).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        file.problem = platform::SystemReason(errno);
        return file;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        file.problem = platform::SystemReason(errno);
    else if (S_ISDIR(st.st_mode))
        file.problem = platform::SystemReason(EISDIR);
    else if (!S_ISREG(st.st_mode))
        file.problem = QStringLiteral("to nie jest zwykły plik");
    else if (st.st_size > kMaxPictureFileBytes)
        file.problem = QStringLiteral("plik jest za duży (%1 MB, obrazek może mieć najwyżej %2 MB)")
                           .arg((st.st_size + (1 << 20) - 1) >> 20)
                           .arg(kMaxPictureFileBytes >> 20);
    if (!file.problem.isEmpty()) {
        ::close(fd);
        return file;
    }
    const qint64 total = st.st_size;
    QByteArray bytes;
    bytes.reserve(qsizetype(total));
    constexpr qint64 kChunk = 1 << 20;
    for (;;) {
        if (stop && stop->load()) {
            file.cancelled = true;
            break;
        }
        // One byte beyond the limit tells a file that grew past it.
        const qint64 room = std::min(kChunk, kMaxPictureFileBytes + 1 - bytes.size());
        const qsizetype at = bytes.size();
        bytes.resize(at + qsizetype(room));
        const ssize_t n = ::read(fd, bytes.data() + at, size_t(room));
        if (n < 0 && errno == EINTR) {
            bytes.resize(at);
            continue;
        }
        if (n < 0) {
            file.problem = platform::SystemReason(errno);
            break;
        }
        bytes.resize(at + n);
        if (n == 0)
            break;
        if (bytes.size() > kMaxPictureFileBytes) {
            file.problem =
                QStringLiteral("plik jest za duży (obrazek może mieć najwyżej %1 MB)").arg(kMaxPictureFileBytes >> 20);
            break;
        }
        if (progress)
            progress(bytes.size(), total);
    }
    ::close(fd);
    if (!file.Taken())
        return file;
    file.problem = PictureInfo(bytes).problem;
    file.unknown = file.problem == Damaged();
    if (file.problem.isEmpty())
        file.data = std::move(bytes);
    return file;
}

TPictureFile ReadPictureFileShown(QWidget* parent, const QString& fileName)
{
    std::atomic<bool> stop{false}, done{false};
    std::atomic<qint64> read{0}, total{0};
    TPictureFile file;
    QEventLoop loop;
    std::thread worker([&] {
        file = ReadPictureFile(fileName, &stop, [&](qint64 d, qint64 t) {
            read = d;
            total = t;
        });
        done = true;
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    QProgressDialog gauge(QString(), QStringLiteral("Anuluj"), 0, 100, parent);
    // The file's name as written.
    gauge.setLabel(platform::PlainLabel(QStringLiteral("Wczytywanie obrazka z pliku %1").arg(fileName), nullptr));
    gauge.setWindowModality(Qt::WindowModal);
    gauge.setMinimumDuration(300);
    gauge.setAutoClose(false);
    gauge.setAutoReset(false);
    QObject::connect(&gauge, &QProgressDialog::canceled, &loop, [&] { stop = true; });
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, &gauge, [&] {
        const qint64 t = total;
        gauge.setValue(t > 0 ? int(std::min<qint64>(99, read * 100 / t)) : 0);
    });
    tick.start(100);
    if (!done)
        loop.exec();
    stop = true; // the loop ended early: the program is ending
    worker.join();
    return file;
}

QString PictureFileMessage(const QString& fileName, const QString& problem)
{
    return QStringLiteral("Nie można wczytać obrazka z pliku %1: %2").arg(fileName, problem);
}
