#include "engine/model/QRPictureImage.h"
#include <QBuffer>
#include <QImageReader>
#include <QtEndian>
#include <algorithm>
#include <cmath>
#include <mutex>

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

// The image readers may allocate what this program allows a picture (Qt's own limit is a
// third of it); every picture is checked against that before it is decoded.
void AllowPictureSize()
{
    static std::once_flag once;
    std::call_once(once, [] {
        const int limitMB = int(kMaxPictureBytes >> 20) + 1;
        if (QImageReader::allocationLimit() > 0 && QImageReader::allocationLimit() < limitMB)
            QImageReader::setAllocationLimit(limitMB);
    });
}

// Bytes the picture takes decoded whole: four a pixel, more for 16 bits a channel.
qint64 DecodedBytes(const QSize& size, QImage::Format format)
{
    const int bits = format == QImage::Format_Invalid ? 32
                                                      : std::max(32, int(QImage::toPixelFormat(format).bitsPerPixel()));
    return qint64(size.width()) * size.height() * (bits / 8);
}

// The size the reader decodes a picture to. A GIF is decoded onto its logical screen wherever
// the file gives one, while the reader tells the size of its first frame: a few bytes could
// otherwise pass as one pixel and decode to hundreds of megabytes.
QSize DecodedSize(const QByteArray& data, const QImageReader& reader, const QSize& size)
{
    if (reader.format() != "gif" || data.size() < 10)
        return size;
    const int width = qFromLittleEndian<quint16>(data.constData() + 6);
    const int height = qFromLittleEndian<quint16>(data.constData() + 8);
    return {width ? width : size.width(), height ? height : size.height()};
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
    QSize size = reader.canRead() ? reader.size() : QSize();
    if (size.isValid() && !size.isEmpty())
        size = DecodedSize(data, reader, size);
    if (!size.isValid() || size.isEmpty())
        info.problem = Damaged();
    else if (DecodedBytes(size, reader.imageFormat()) > kMaxPictureBytes)
        info.problem = TooLarge(size);
    else
        info.size = size;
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

QSize PrintPixels(const QSizeF& reportPixels)
{
    const auto side = [](double px) {
        return int(std::clamp(std::ceil(px * kPicturePrintScale), 1.0, double(1 << 20)));
    };
    return {side(reportPixels.width()), side(reportPixels.height())};
}
