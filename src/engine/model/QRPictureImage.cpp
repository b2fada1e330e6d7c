#include "engine/model/QRPictureImage.h"
#include <QBuffer>
#include <QImageReader>
#include <algorithm>
#include <cmath>

namespace {

QString TooLarge(const QSize& size)
{
    return QStringLiteral("obrazek jest za duży (%1 × %2 pikseli)").arg(size.width()).arg(size.height());
}

QString Damaged()
{
    return QStringLiteral("obrazek jest uszkodzony albo zapisany w nieznanym formacie");
}

// True when the decoded picture would pass the limit the image readers keep to.
bool OverLimit(const QSize& size)
{
    const int limitMB = QImageReader::allocationLimit();
    return limitMB > 0 && qint64(size.width()) * size.height() * 4 > qint64(limitMB) * 1024 * 1024;
}

} // namespace

TQRPictureInfo PictureInfo(const QByteArray& data)
{
    TQRPictureInfo info;
    QByteArray bytes = data;
    QBuffer buffer(&bytes);
    QImageReader reader(&buffer);
    const QSize size = reader.canRead() ? reader.size() : QSize();
    if (!size.isValid() || size.isEmpty())
        info.problem = Damaged();
    else if (OverLimit(size))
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
    // The readers that can decode at a smaller size do (JPEG); the others decode and scale.
    if (size != part.size())
        reader.setScaledSize(size);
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
