// A report's pictures as they print: whether one can be read at all and how large it is, found
// from its header without decoding it, and the picture decoded once and scaled down to the size
// it prints at. The designer, generation and the outputs keep what this gives, so that a picture
// of thousands of pixels a side is decoded once, not at every row or repaint.
#pragma once
#include <QByteArray>
#include <QImage>
#include <QRect>
#include <QSize>
#include <QString>

// Printed pixels kept per report pixel: pictures print at 300 dots per inch (report pixels are 96).
inline constexpr double kPicturePrintScale = 300.0 / 96.0;

struct TQRPictureInfo {
    QSize size;      // in pixels; empty when the picture cannot be read
    QString problem; // why it cannot be read, in the user's words; empty when it can
    bool Readable() const { return problem.isEmpty(); }
};

// The picture's size and whether it can be read, from its header: a damaged or unknown file, or
// one larger than the program decodes, has a problem.
TQRPictureInfo PictureInfo(const QByteArray& data);

// The part `source` of the picture (its pixels; empty: all of it), scaled down (never up) so
// that it has no more than `target` pixels across and down (an empty target keeps its size).
// A null image when it cannot be read, with the reason in `problem`.
QImage ScaledPicture(const QByteArray& data, const QRect& source, const QSize& target, QString* problem = nullptr);

// The pixels a box of `reportPixels` prints with: at least one each way.
QSize PrintPixels(const QSizeF& reportPixels);
