// Picture files for the tests of the picture reader: pictures whose headers understate what they
// decode to, and files that are no picture files at all.
#pragma once
#include "TestSupport.h"
#include <QByteArray>
#include <QSize>
#include <QString>
#include <vector>

namespace testsupport {

struct NamedBytes {
    QString name;
    QByteArray bytes;
};

// A picture of `size` in one colour, written in `format` by Qt.
QByteArray EncodedPicture(const QSize& size, const char* format);
// A PNG whose header says `size`, with no pixels behind it.
QByteArray PngHeaderOfSize(const QSize& size);
// An icon (type 1) or a cursor (type 2) whose directory says 16 × 16 and whose one entry is `entry`.
QByteArray IconHolding(const QByteArray& entry, int type = 1);
// A GIF whose one frame is a pixel on a screen of `screen`.
QByteArray GifOnScreen(const QSize& screen);
// An ICO and a CUR holding a PNG of 12,000 × 12,000, and a GIF of one pixel on a screen of
// 20,000 × 20,000: each names a small picture in the header the reader reports.
std::vector<NamedBytes> UnderstatedPictures();

struct NamedPath {
    QString name;
    QString path;
};
// A FIFO, /dev/zero, a folder and a sparse file of 2 GB, made in `dir`.
std::vector<NamedPath> NotPictureFiles(const TempDir& dir);

} // namespace testsupport
