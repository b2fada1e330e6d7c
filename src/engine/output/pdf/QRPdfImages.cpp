/*
 * Turns a report's pictures into PDF image objects. Name() gives each picture key a stable
 * resource name, encodes the picture once, and appends the bytes to the calling thread's part
 * through the writer callback. Object() numbers an image's object whenever a page first needs it.
 * Write() runs after drawing: it reads each stream back from its part and emits it, with its soft
 * mask first. One mutex guards both maps.
 */
#include "engine/output/pdf/QRPdfImages.h"
#include "engine/output/QRPreparedReport.h"
#include "engine/output/pdf/QRPdfFile.h"
#include "engine/output/pdf/QRPdfSyntax.h"
#include <QCryptographicHash>
#include <QImage>

namespace {

// The colour components of a baseline or progressive JPEG, 0 when it is none.
int JpegComponents(const QByteArray& data)
{
    // A JPEG starts with the marker bytes FF D8; anything shorter or different is not one.
    if (data.size() < 4 || quint8(data[0]) != 0xFF || quint8(data[1]) != 0xD8)
        return 0;
    qsizetype at = 2;
    // Walks the segments, each FF, a marker and a two-byte big-endian length that counts itself.
    // The nine bytes ahead must exist before the component count at at + 9 can be read.
    while (at + 9 < data.size()) {
        if (quint8(data[at]) != 0xFF)
            return 0;
        const quint8 marker = quint8(data[at + 1]);
        const int length = (quint8(data[at + 2]) << 8) | quint8(data[at + 3]);
        // SOF0 to SOF2 are baseline, extended and progressive. At+9 skips the marker, length,
        // precision, height and width (2+2+1+2+2), which lands on the component count.
        if (marker >= 0xC0 && marker <= 0xC2)
            return quint8(data[at + 9]);
        // The walk ends at EOI or at the start of scan, whose entropy-coded data has no length. A
        // length under 2 would stall the walk or move it backwards.
        if (marker == 0xD9 || marker == 0xDA || length < 2)
            return 0;
        at += 2 + length;
    }
    return 0;
}

QByteArray ImageEntries(int width, int height, const char* colorSpace)
{
    QByteArray e = "/Type/XObject/Subtype/Image/Width ";
    pdf::AppendInt(e, width);
    e += "/Height ";
    pdf::AppendInt(e, height);
    e += "/ColorSpace/";
    e += colorSpace;
    e += "/BitsPerComponent 8";
    return e;
}

struct Encoded {
    QByteArray entries, data, maskEntries, mask;
};

Encoded Encode(const QByteArray& data)
{
    Encoded e;
    const QImage image = QImage::fromData(data);
    const int components = JpegComponents(data);
    // Only gray and RGB JPEGs pass through unchanged as DCTDecode. Four-component JPEGs, and any
    // JPEG without a readable SOF, are re-encoded as pixels below.
    if (!image.isNull() && (components == 1 || components == 3)) {
        e.entries = ImageEntries(image.width(), image.height(), components == 1 ? "DeviceGray" : "DeviceRGB")
                    + "/Filter/DCTDecode";
        e.data = data;
        return e;
    }
    if (image.isNull()) {
        // Never drawn (its size could not be read); a white pixel keeps the file whole.
        e.entries = ImageEntries(1, 1, "DeviceGray");
        e.data = QByteArray(1, char(0xFF));
        return e;
    }
    const int w = image.width(), h = image.height();
    // The soft mask is kept only if some pixel is not fully opaque; an all-0xFF alpha adds
    // nothing.
    if (image.hasAlphaChannel()) {
        const QImage alpha = image.convertToFormat(QImage::Format_Alpha8);
        QByteArray mask;
        mask.reserve(qsizetype(w) * h);
        bool opaque = true;
        for (int y = 0; y < h; ++y) {
            const char* line = reinterpret_cast<const char*>(alpha.constScanLine(y));
            mask.append(line, w);
            for (int x = 0; x < w && opaque; ++x)
                opaque = quint8(line[x]) == 0xFF;
        }
        if (!opaque) {
            e.maskEntries = ImageEntries(w, h, "DeviceGray") + "/Filter/FlateDecode";
            e.mask = pdf::Deflate(mask);
        }
    }
    // Lines are copied one by one because QImage pads each scan line. A 10-pixel gray row is 10
    // bytes, an RGB row 30.
    const bool gray = image.allGray();
    const QImage pixels = image.convertToFormat(gray ? QImage::Format_Grayscale8 : QImage::Format_RGB888);
    const int bytesPerLine = gray ? w : 3 * w;
    QByteArray bytes;
    bytes.reserve(qsizetype(bytesPerLine) * h);
    for (int y = 0; y < h; ++y)
        bytes.append(reinterpret_cast<const char*>(pixels.constScanLine(y)), bytesPerLine);
    e.entries = ImageEntries(w, h, gray ? "DeviceGray" : "DeviceRGB") + "/Filter/FlateDecode";
    e.data = pdf::Deflate(bytes);
    return e;
}

} // namespace

QByteArray TQRPdfImageTable::Name(const TQRPreparedReport& report, const QString& key, int part,
                                  const PartWriter& write)
{
    QByteArray name;
    {
        std::lock_guard lock(FLock);
        const auto known = FNames.find(key);
        if (known != FNames.end())
            return known->second;
        // The same name in every writing of the document; another key that hashes alike gets a number.
        const QByteArray hashed = "I"
                                  + QCryptographicHash::hash(key.toUtf8(), QCryptographicHash::Md5).toHex().left(16);
        name = hashed;
        for (int n = 2; FImages.count(name); ++n)
            name = hashed + '_' + QByteArray::number(n);
        FNames.emplace(key, name);
        // The empty entry claims the name at once, so a colliding key sees it and Object() can
        // number it before encoding ends.
        FImages.try_emplace(name);
    }
    // Encoded outside the lock: the other threads only need the name.
    const Encoded e = Encode(report.PictureData(key));
    Entry placed;
    placed.part = part;
    placed.image = {e.entries, write(e.data), e.data.size()};
    if (!e.mask.isEmpty())
        placed.mask = {e.maskEntries, write(e.mask), e.mask.size()};
    std::lock_guard lock(FLock);
    // Keeps any object number that Object() reserved while the picture was being encoded.
    placed.object = FImages[name].object;
    FImages[name] = placed;
    return name;
}

int TQRPdfImageTable::Object(TQRPdfFile& file, const QByteArray& name)
{
    std::lock_guard lock(FLock);
    Entry& entry = FImages[name];
    if (entry.object == 0)
        entry.object = file.Reserve();
    return entry.object;
}

QByteArray TQRPdfImageTable::Write(TQRPdfFile& file, const PartReader& read)
{
    QByteArray entries;
    for (const auto& [name, entry] : FImages) {
        const int object = Object(file, name);
        QByteArray dictionary = entry.image.entries;
        // A length of -1 means no mask was written. The mask's object is written first so the
        // image dictionary can refer to it.
        if (entry.mask.length >= 0) {
            const int mask = file.Reserve();
            file.Stream(mask, entry.mask.entries, read(entry.part, entry.mask.offset, entry.mask.length));
            dictionary += "/SMask " + QByteArray::number(mask) + " 0 R";
        }
        file.Stream(object, dictionary, read(entry.part, entry.image.offset, entry.image.length));
        entries += '/' + name + ' ' + QByteArray::number(object) + " 0 R";
    }
    return entries;
}
