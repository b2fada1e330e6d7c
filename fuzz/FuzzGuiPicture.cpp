// A picture of the users database of any content (the main window's background and logo, the
// section buttons, menu items and image list boxes read them from there), read as the GUI reads
// them and drawn as an image list box draws one: scaled to its cell. No crash and no undefined
// behaviour.
#include "FuzzReportFile.h"
#include "shell/QrSlave.h"
#include <QBuffer>
#include <QGuiApplication>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <cstddef>
#include <cstdint>

namespace {

// Pixels of the largest picture an input may hold: 8 MB decoded.
constexpr qint64 kMaxFuzzPixels = 2 << 20;

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    // A few bytes can give a picture of Qt's whole limit, filled at every input: such pictures only
    // take longer through the same code, and are left out.
    {
        QBuffer buffer;
        buffer.setData(bytes);
        buffer.open(QIODevice::ReadOnly);
        const QSize said = QImageReader(&buffer).size();
        if (said.isValid() && qint64(said.width()) * said.height() > kMaxFuzzPixels)
            return -1;
    }
    QImage picture;
    if (!shell::LoadPictureData(bytes, &picture))
        return 0;
    QImage cell(48, 48, QImage::Format_ARGB32_Premultiplied);
    cell.fill(Qt::white);
    QPainter painter(&cell);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRect(0, 0, 48, 48), picture);
    return 0;
}
