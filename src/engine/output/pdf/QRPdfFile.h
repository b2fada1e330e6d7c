// A PDF file written object by object into a device: numbers handed out in advance, each
// object's place noted for the cross-reference table written at the end.
#pragma once
#include <QByteArray>
#include <vector>

class QIODevice;

class TQRPdfFile {
public:
    // Writes the header.
    explicit TQRPdfFile(QIODevice& device);
    // A number for an object written later.
    int Reserve();
    // An object: its dictionary, array or value as it stands.
    void Object(int number, const QByteArray& body);
    // A stream object: its dictionary's entries (without Length) and its bytes as they go in.
    void Stream(int number, const QByteArray& entries, const QByteArray& data);
    // A stream whose bytes come in pieces: Begin, then Write, then End.
    void BeginStream(int number, const QByteArray& entries, qint64 length);
    void Write(const QByteArray& bytes);
    void EndStream();
    // The cross-reference table and the trailer.
    void Finish(int root, int info);
    // False once the device refused bytes (its owner knows why).
    bool Ok() const { return FOk; }

private:
    void Begin(int number);

    QIODevice& FDevice;
    qint64 FAt = 0;
    bool FOk = true;
    std::vector<qint64> FOffsets{0};
};
