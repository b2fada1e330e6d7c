// The pictures of one PDF document, shared by the threads that draw its pages: each picture
// once, under a name of its own made from its whole key (a cut or scaled version of a picture is
// a picture of its own). The first thread to draw a picture encodes it (a JPEG as
// it is, any other picture as compressed pixels with its transparency) into its own part; the
// document copies it from there at the end.
#pragma once
#include <QByteArray>
#include <QString>
#include <functional>
#include <map>
#include <mutex>

class TQRPdfFile;
class TQRPreparedReport;

class TQRPdfImageTable {
public:
    // Where a thread's part takes bytes: they go at the returned offset.
    using PartWriter = std::function<qint64(const QByteArray&)>;
    // Reads bytes back from a part.
    using PartReader = std::function<QByteArray(int part, qint64 offset, qint64 length)>;

    // The name of the report's picture `key` in the pages' resources. The first caller encodes
    // the picture and writes it into its part (number `part`) through `write`.
    QByteArray Name(const TQRPreparedReport& report, const QString& key, int part, const PartWriter& write);
    // The object of picture `name` (given by Name()), numbered now, written by Write().
    int Object(TQRPdfFile& file, const QByteArray& name);
    // Writes every picture and returns the entries of the resources' XObject dictionary
    // ("/Ixx 12 0 R...").
    QByteArray Write(TQRPdfFile& file, const PartReader& read);

private:
    struct Stream {
        QByteArray entries; // the dictionary's entries but its length
        qint64 offset = 0, length = -1;
    };
    struct Entry {
        int part = -1; // -1 while it is being written
        Stream image, mask;
        int object = 0;
    };
    std::mutex FLock;
    std::map<QByteArray, Entry> FImages;  // by name
    std::map<QString, QByteArray> FNames; // by key
};
