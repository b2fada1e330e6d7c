// Small pieces of PDF syntax written quickly: numbers, names, hex glyph strings.
#pragma once
#include <QByteArray>
#include <QString>
#include <memory>

namespace pdf {

// `v` with at most three decimals, no exponent, no trailing zeros ("12.5", "-0.125", "3").
void AppendNumber(QByteArray& out, double v);
void AppendInt(QByteArray& out, qint64 v);
// Four hex digits of a glyph code.
void AppendGlyph(QByteArray& out, quint32 glyph);
// Four hex digits of each of `count` codes.
void AppendGlyphs(QByteArray& out, const quint16* codes, size_t count);
// The text as a PDF string in UTF-16 with its byte order mark, hex-written: "<FEFF...>".
QByteArray TextString(const QString& text);
// The data compressed for /FlateDecode.
QByteArray Deflate(const QByteArray& data);
// /FlateDecode data of at most `limit` bytes, whole, into `out`; false otherwise.
bool Inflate(const QByteArray& data, qsizetype limit, QByteArray& out);

// Compresses one stream after another with the same working memory (zlib's is a quarter of a
// megabyte, which a page's content would otherwise ask for and give back every time).
class TDeflater {
public:
    TDeflater();
    ~TDeflater();
    TDeflater(const TDeflater&) = delete;
    TDeflater& operator=(const TDeflater&) = delete;
    // The data compressed for /FlateDecode into `out` (replacing what it held).
    void Deflate(const QByteArray& data, QByteArray& out);

private:
    struct Stream;
    std::unique_ptr<Stream> FStream;
};

} // namespace pdf
