/*
 * Writes PDF number, integer and hex glyph tokens straight into byte arrays, and compresses or
 * expands stream data with zlib. Deflate goes through a TDeflater that keeps one z_stream and
 * resets it for each stream, while Inflate sets up its own stream per call and doubles its output
 * buffer up to a caller's cap.
 */
#include "engine/output/pdf/QRPdfSyntax.h"
#include <algorithm>
#include <charconv>
#include <cmath>
#include <new>
#include <zlib.h>

namespace pdf {

void AppendInt(QByteArray& out, qint64 v)
{
    char buf[24];
    const auto end = std::to_chars(buf, buf + sizeof buf, v).ptr;
    out.append(buf, end - buf);
}

void AppendNumber(QByteArray& out, double v)
{
    if (!std::isfinite(v))
        v = 0;
    // Rounds to thousandths before writing: 12.5 becomes n = 12500, written "12" and then ".500"
    // trimmed to ".5"; -0.1254 becomes -125 and is written "-0.125".
    qint64 n = std::llround(v * 1000);
    // Written whole into one buffer: one append.
    char buf[32];
    char* p = buf;
    if (n < 0) {
        *p++ = '-';
        n = -n;
    }
    // The integer part may use at most 24 bytes, which leaves room in the 32-byte buffer for the
    // sign, the point and three digits.
    p = std::to_chars(p, buf + 24, n / 1000).ptr;
    if (const int fraction = int(n % 1000); fraction != 0) {
        *p++ = '.';
        *p++ = char('0' + fraction / 100);
        *p++ = char('0' + fraction / 10 % 10);
        *p++ = char('0' + fraction % 10);
        // Only trailing zeros are trimmed, and the loop always stops at a nonzero digit because
        // the fraction is nonzero.
        while (p[-1] == '0')
            --p;
    }
    out.append(buf, p - buf);
}

void AppendGlyph(QByteArray& out, quint32 glyph)
{
    static const char hex[] = "0123456789ABCDEF";
    // Only the low 16 bits of the glyph are written; any higher bits are dropped.
    const char code[4] = {hex[(glyph >> 12) & 15], hex[(glyph >> 8) & 15], hex[(glyph >> 4) & 15], hex[glyph & 15]};
    out.append(code, 4);
}

void AppendGlyphs(QByteArray& out, const quint16* codes, size_t count)
{
    static const char hex[] = "0123456789ABCDEF";
    const qsizetype at = out.size();
    // Grows the array once and fills the new bytes in place, so there is no append per code.
    out.resize(at + 4 * qsizetype(count));
    char* p = out.data() + at;
    for (size_t i = 0; i < count; ++i, p += 4) {
        const quint16 code = codes[i];
        // A quint16 shifted right by 12 is already at most 15, so it needs no mask.
        p[0] = hex[code >> 12];
        p[1] = hex[(code >> 8) & 15];
        p[2] = hex[(code >> 4) & 15];
        p[3] = hex[code & 15];
    }
}

QByteArray TextString(const QString& text)
{
    // Each UTF-16 code unit is written as four hex digits, so a surrogate pair becomes two groups.
    QByteArray out = "<FEFF";
    for (const QChar c : text)
        AppendGlyph(out, c.unicode());
    out.append('>');
    return out;
}

QByteArray Deflate(const QByteArray& data)
{
    QByteArray out;
    TDeflater().Deflate(data, out);
    return out;
}

bool Inflate(const QByteArray& data, qsizetype limit, QByteArray& out)
{
    z_stream z{};
    if (inflateInit(&z) != Z_OK)
        return false;
    // The first buffer is four times the input, at least 4096 bytes and never more than the limit:
    // 100 input bytes give 4096, and 10000 give 40000.
    out.resize(std::min<qsizetype>(limit, std::max<qsizetype>(4096, data.size() * 4)));
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.constData()));
    z.avail_in = uInt(data.size());
    int status = Z_OK;
    while (status == Z_OK) {
        // When the buffer is full, the loop ends at the limit, where status is still Z_OK so the
        // call fails; otherwise the buffer doubles.
        if (z.total_out == uLong(out.size())) {
            if (out.size() >= limit)
                break;
            out.resize(std::min<qsizetype>(limit, out.size() * 2));
        }
        z.next_out = reinterpret_cast<Bytef*>(out.data()) + z.total_out;
        z.avail_out = uInt(out.size() - qsizetype(z.total_out));
        status = inflate(&z, Z_NO_FLUSH);
    }
    out.resize(qsizetype(z.total_out));
    inflateEnd(&z);
    // A result is true only when the stream ended within the limit; on false, `out` still holds
    // the bytes produced so far.
    return status == Z_STREAM_END;
}

struct TDeflater::Stream {
    z_stream z{};
};

TDeflater::TDeflater() : FStream(std::make_unique<Stream>())
{
    // Level 3: under half the processor time of the default level for 7 % more bytes of a page.
    if (deflateInit(&FStream->z, 3) != Z_OK)
        throw std::bad_alloc();
}

TDeflater::~TDeflater()
{
    deflateEnd(&FStream->z);
}

void TDeflater::Deflate(const QByteArray& data, QByteArray& out)
{
    z_stream& z = FStream->z;
    // Resetting keeps the working memory allocated by the constructor for the next stream.
    deflateReset(&z);
    // deflateBound gives the worst-case size for this input, which is why a single Z_FINISH call
    // can finish.
    out.resize(qsizetype(deflateBound(&z, uLong(data.size()))));
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.constData()));
    z.avail_in = uInt(data.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = uInt(out.size());
    // The bound leaves room for everything: one call finishes the stream.
    if (deflate(&z, Z_FINISH) != Z_STREAM_END)
        throw std::bad_alloc();
    out.resize(qsizetype(z.total_out));
}

} // namespace pdf
