// The one reader of pictures: a picture file the user chose, and the bytes of a picture from a
// report, a package or a database. Whether a picture can be read at all and how large it is are
// found from its header without decoding it, as the size its decoder will produce (the largest
// entry of an icon, a GIF's screen); the picture is then decoded once and scaled down to the size
// it is shown at.
#pragma once
#include <QByteArray>
#include <QImage>
#include <QRect>
#include <QSize>
#include <QString>
#include <atomic>
#include <functional>

class QWidget;

struct TQRPictureInfo {
    QSize size;      // in pixels; empty when the picture cannot be read
    QString problem; // why it cannot be read, in the user's words; empty when it can
    bool Readable() const { return problem.isEmpty(); }
};

// Bytes a picture file may have.
inline constexpr qint64 kMaxPictureFileBytes = qint64(128) << 20;

// The picture's size and whether it can be read, from its header: a damaged or unknown file, or
// one larger than the program decodes, has a problem.
TQRPictureInfo PictureInfo(const QByteArray& data);

// The part `source` of the picture (its pixels; empty: all of it), scaled down (never up) so
// that it has no more than `target` pixels across and down (an empty target keeps its size).
// A null image when it cannot be read, with the reason in `problem`.
QImage ScaledPicture(const QByteArray& data, const QRect& source, const QSize& target, QString* problem = nullptr);

struct TPictureFile {
    QByteArray data;
    QString problem;      // why the file cannot be taken, in the user's words; empty when it can
    bool unknown = false; // the problem is that no reader knows the picture (damaged or of an unknown format)
    bool cancelled = false;
    bool Taken() const { return problem.isEmpty() && !cancelled; }
};

// The bytes of a picture file: only a regular file (a device, a pipe, a socket or a folder is
// refused by what it is, never waited for) of no more than kMaxPictureFileBytes, whose header
// PictureInfo accepts. `stop` ends the reading (cancelled); `progress` gets the bytes read so far.
TPictureFile ReadPictureFile(const QString& fileName, const std::atomic<bool>* stop = nullptr,
                             const std::function<void(qint64 done, qint64 total)>& progress = {});

// The same, read on a thread of its own while the window waits with a gauge and "Anuluj".
TPictureFile ReadPictureFileShown(QWidget* parent, const QString& fileName);

// "Nie można wczytać obrazka z pliku <name>: <problem>".
QString PictureFileMessage(const QString& fileName, const QString& problem);
