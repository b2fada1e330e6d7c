/*
 * Makes inputs that picture loading must refuse cheaply. These are encoded images whose headers
 * claim huge sizes over tiny data, and paths named like pictures that are a FIFO, a folder,
 * /dev/zero or a sparse 2 GB file. PngHeaderOfSize patches a 1×1 PNG's IHDR and recomputes its
 * CRC. IconHolding wraps such a PNG in an ICO or CUR directory, and UnderstatedPictures gathers
 * the results under file names.
 */
#include "PictureFiles.h"
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QtEndian>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

namespace testsupport {

namespace {

// Bitwise CRC-32 with the reflected polynomial that PNG uses. 0u − (crc & 1) is all ones when the
// low bit is set, so the polynomial is XORed in only then.
quint32 Crc32(const char* data, qsizetype size)
{
    quint32 crc = 0xFFFFFFFFu;
    for (qsizetype i = 0; i < size; ++i) {
        crc ^= uchar(data[i]);
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

template <typename T>
void AppendLE(QByteArray& out, T v)
{
    char b[sizeof(T)];
    qToLittleEndian(v, b);
    out.append(b, sizeof(T));
}

} // namespace

QByteArray EncodedPicture(const QSize& size, const char* format)
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(Qt::darkCyan);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

QByteArray PngHeaderOfSize(const QSize& size)
{
    QByteArray png = EncodedPicture(QSize(1, 1), "PNG");
    // IHDR: its data starts at 16, width and height first; its CRC covers the type and the data.
    qToBigEndian(quint32(size.width()), png.data() + 16);
    qToBigEndian(quint32(size.height()), png.data() + 20);
    // The CRC starts at offset 12 and covers the 4 type bytes plus the 13 IHDR data bytes (17),
    // and is written right after them at 16 + 13 = 29.
    qToBigEndian(Crc32(png.constData() + 12, 17), png.data() + 29);
    return png;
}

// Type 1 makes an icon and type 2 a cursor. A 6-byte header and one 16-byte entry put the image
// data at offset 22, and the entry claims 16×16 whatever the embedded image says.
QByteArray IconHolding(const QByteArray& entry, int type)
{
    QByteArray icon;
    AppendLE<quint16>(icon, 0);
    AppendLE<quint16>(icon, quint16(type));
    AppendLE<quint16>(icon, 1);
    icon.append(char(16)).append(char(16)).append(char(0)).append(char(0));
    AppendLE<quint16>(icon, 1);
    AppendLE<quint16>(icon, 32);
    AppendLE<quint32>(icon, quint32(entry.size()));
    AppendLE<quint32>(icon, 22);
    return icon + entry;
}

QByteArray GifOnScreen(const QSize& screen)
{
    QByteArray gif("GIF89a");
    // The GIF screen size fields are 16-bit, so 20000 fits.
    AppendLE<quint16>(gif, quint16(screen.width()));
    AppendLE<quint16>(gif, quint16(screen.height()));
    gif.append("\x80\x00\x00\xff\x00\x00\x00\x00\x00", 9);
    gif.append(",\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02\x44\x01\x00;", 17);
    return gif;
}

std::vector<NamedBytes> UnderstatedPictures()
{
    // 12000×12000 exists only in the header; the encoded pixels are still 1×1.
    const QByteArray huge = PngHeaderOfSize(QSize(12000, 12000));
    return {{QStringLiteral("duzy.ico"), IconHolding(huge, 1)},
            {QStringLiteral("duzy.cur"), IconHolding(huge, 2)},
            {QStringLiteral("duzy.gif"), GifOnScreen(QSize(20000, 20000))}};
}

std::vector<NamedPath> NotPictureFiles(const TempDir& dir)
{
    const QString fifo = dir.file(QStringLiteral("kolejka.png"));
    // EXPECT rather than ASSERT, so a failure is reported and the remaining files are still made.
    EXPECT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString folder = dir.file(QStringLiteral("folder.png"));
    EXPECT_TRUE(QDir().mkpath(folder));
    const QString sparse = dir.file(QStringLiteral("rzadki.png"));
    QFile file(sparse);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    // qint64(2) << 30 is 2147483648 bytes; resize extends the file without writing data.
    EXPECT_TRUE(file.resize(qint64(2) << 30));
    return {{QStringLiteral("FIFO"), fifo},
            {QStringLiteral("/dev/zero"), QStringLiteral("/dev/zero")},
            {QStringLiteral("folder"), folder},
            {QStringLiteral("2 GB"), sparse}};
}

} // namespace testsupport
