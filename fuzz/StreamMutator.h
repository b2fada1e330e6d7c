// A mutator for inputs that are component streams (platform/stream/StreamFormat.h): the stream is
// read into its values (names, identifiers, numbers, texts, binary blocks, the items of lists,
// sets and collections) and one value is changed, never a length: the stream is written again with
// the lengths of what it now holds. Inputs that do not read as a stream, and one input in four,
// get libFuzzer's own mutations, which change the layout too. Included by one source of each
// fuzzer, which defines LLVMFuzzerCustomMutator with it.
#pragma once
#include "platform/stream/StreamFormat.h"
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

extern "C" size_t LLVMFuzzerMutate(uint8_t* data, size_t size, size_t maxSize);

namespace fuzzdata {

// A piece of the stream: a layout byte or bytes (kept as they are), a text behind a length byte or
// a four-byte length, or a number of a fixed width.
struct TStreamPiece {
    enum Kind { Layout, Short, Long, Integer, Real };
    Kind kind = Layout;
    std::string bytes;
};

class TStreamPieces {
public:
    // False when the bytes are no stream (a tail after the root component is kept as layout).
    bool Read(const uint8_t* data, size_t size)
    {
        FData = data;
        FSize = size;
        FAt = 0;
        FPieces.clear();
        if (size < 4 || std::memcmp(data, stream::Signature, 4) != 0)
            return false;
        Layout(4);
        if (!Component(0))
            return false;
        if (FAt < FSize)
            Layout(FSize - FAt);
        return true;
    }

    std::vector<TStreamPiece>& Pieces() { return FPieces; }

    std::string Write() const
    {
        std::string out;
        for (const TStreamPiece& p : FPieces) {
            if (p.kind == TStreamPiece::Short) {
                const size_t n = p.bytes.size() < 255 ? p.bytes.size() : 255;
                out.push_back(char(n));
                out.append(p.bytes, 0, n);
            } else if (p.kind == TStreamPiece::Long) {
                const uint32_t n = uint32_t(p.bytes.size());
                for (int i = 0; i < 4; ++i)
                    out.push_back(char((n >> (8 * i)) & 0xff));
                out.append(p.bytes);
            } else {
                out.append(p.bytes);
            }
        }
        return out;
    }

private:
    bool Has(size_t n) const { return FSize - FAt >= n; }
    void Layout(size_t n) { Add(TStreamPiece::Layout, n, 0); }
    void Add(TStreamPiece::Kind kind, size_t n, size_t skip)
    {
        FPieces.push_back({kind, std::string(reinterpret_cast<const char*>(FData + FAt + skip), n)});
        FAt += skip + n;
    }
    bool Number(TStreamPiece::Kind kind, size_t width)
    {
        if (!Has(width))
            return false;
        Add(kind, width, 0);
        return true;
    }
    // A length byte and its text; `empty` is set when the text is empty (an end marker).
    bool ShortText(bool* empty = nullptr)
    {
        if (!Has(1) || !Has(1 + size_t(FData[FAt])))
            return false;
        const size_t n = FData[FAt];
        if (empty)
            *empty = n == 0;
        if (n == 0)
            Layout(1);
        else
            Add(TStreamPiece::Short, n, 1);
        return true;
    }
    bool LongText()
    {
        if (!Has(4))
            return false;
        const size_t n = size_t(FData[FAt]) | size_t(FData[FAt + 1]) << 8 | size_t(FData[FAt + 2]) << 16
                         | size_t(FData[FAt + 3]) << 24;
        if (!Has(4 + n))
            return false;
        Add(TStreamPiece::Long, n, 4);
        return true;
    }
    // Takes the end marker (a zero byte) when it is next.
    bool AtEnd(bool* end)
    {
        if (!Has(1))
            return false;
        *end = FData[FAt] == 0;
        if (*end)
            Layout(1);
        return true;
    }
    // Items up to the end marker: `end` takes the marker when it is next, `item` reads one item.
    template <typename End, typename Item>
    bool Until(End end, Item item)
    {
        for (;;) {
            bool done = false;
            if (!end(&done))
                return false;
            if (done)
                return true;
            if (!item())
                return false;
        }
    }
    bool Props(int depth)
    {
        return Until([this](bool* end) { return ShortText(end); }, [this, depth] { return Value(depth + 1); });
    }
    bool Component(int depth)
    {
        bool empty = false;
        if (depth > stream::MaxDepth || !ShortText(&empty) || empty || !ShortText() || !Props(depth))
            return false;
        return Until([this](bool* end) { return AtEnd(end); }, [this, depth] { return Component(depth + 1); });
    }
    bool Value(int depth)
    {
        if (depth > stream::MaxDepth || !Has(1))
            return false;
        const uint8_t tag = FData[FAt];
        Layout(1);
        using stream::ValueType;
        switch (static_cast<ValueType>(tag)) {
        case ValueType::Null:
        case ValueType::Nil:
        case ValueType::False:
        case ValueType::True: return true;
        case ValueType::Int8: return Number(TStreamPiece::Integer, 1);
        case ValueType::Int16: return Number(TStreamPiece::Integer, 2);
        case ValueType::Int32: return Number(TStreamPiece::Integer, 4);
        case ValueType::Int64: return Number(TStreamPiece::Integer, 8);
        case ValueType::Date:
        case ValueType::Double: return Number(TStreamPiece::Real, 8);
        case ValueType::Ident: return ShortText();
        case ValueType::Binary:
        case ValueType::Utf8String: return LongText();
        case ValueType::Set: return Until([this](bool* end) { return ShortText(end); }, [] { return true; });
        case ValueType::List:
            return Until([this](bool* end) { return AtEnd(end); }, [this, depth] { return Value(depth + 1); });
        case ValueType::Collection:
            return Until([this](bool* end) { return AtEnd(end); },
                         [this, depth] {
                             if (FData[FAt] != static_cast<uint8_t>(ValueType::List))
                                 return false;
                             Layout(1);
                             return Props(depth + 1);
                         });
        default: return false;
        }
    }

    const uint8_t* FData = nullptr;
    size_t FSize = 0;
    size_t FAt = 0;
    std::vector<TStreamPiece> FPieces;
};

// Changes one value of the piece.
inline void MutateNumber(TStreamPiece& piece, std::minstd_rand& random)
{
    const size_t width = piece.bytes.size();
    if (piece.kind == TStreamPiece::Real) {
        static const double kReals[] = {0.0,
                                        -0.0,
                                        1.0,
                                        -1.0,
                                        0.5,
                                        36526.0, // 2000-01-01 as a date
                                        2958465.0,
                                        -693594.0,
                                        1e308,
                                        -1e308,
                                        1e-310,
                                        std::numeric_limits<double>::infinity(),
                                        -std::numeric_limits<double>::infinity(),
                                        std::numeric_limits<double>::quiet_NaN()};
        double value = 0;
        std::memcpy(&value, piece.bytes.data(), sizeof value);
        if (random() % 2)
            value = kReals[random() % (sizeof kReals / sizeof *kReals)];
        else
            value += double(int(random() % 201) - 100) * (random() % 2 ? 1.0 : 0.01);
        std::memcpy(piece.bytes.data(), &value, sizeof value);
        return;
    }
    int64_t value = 0;
    for (size_t i = 0; i < width; ++i)
        value |= int64_t(uint8_t(piece.bytes[i])) << (8 * i);
    if (width < 8 && (value >> (8 * width - 1)) & 1)
        value -= int64_t(1) << (8 * width); // its sign
    const int64_t high = width == 8 ? std::numeric_limits<int64_t>::max() : (int64_t(1) << (8 * width - 1)) - 1;
    switch (random() % 4) {
    case 0: value += int64_t(random() % 33) - 16; break;
    case 1: {
        const int64_t kInts[] = {0, 1, -1, 2, 7, 8, 100, 255, 256, 1000, 65535, 100000, high, -high - 1};
        value = kInts[random() % (sizeof kInts / sizeof *kInts)];
        break;
    }
    case 2: value = -value; break;
    default: value = int64_t(uint64_t(random()) << 32 | uint64_t(random()));
    }
    for (size_t i = 0; i < width; ++i)
        piece.bytes[i] = char((uint64_t(value) >> (8 * i)) & 0xff);
}

inline size_t MutateStream(uint8_t* data, size_t size, size_t maxSize, unsigned int seed)
{
    std::minstd_rand random(seed);
    TStreamPieces stream;
    if (random() % 4 == 0 || !stream.Read(data, size))
        return LLVMFuzzerMutate(data, size, maxSize);
    std::vector<TStreamPiece>& pieces = stream.Pieces();
    std::vector<size_t> values;
    for (size_t i = 0; i < pieces.size(); ++i)
        if (pieces[i].kind != TStreamPiece::Layout)
            values.push_back(i);
    if (values.empty())
        return LLVMFuzzerMutate(data, size, maxSize);
    TStreamPiece& piece = pieces[values[random() % values.size()]];
    if (piece.kind == TStreamPiece::Integer || piece.kind == TStreamPiece::Real) {
        MutateNumber(piece, random);
    } else {
        switch (random() % 4) {
        case 0: {
            // another text of the stream of the same kind: a class, property or component name, an identifier
            std::vector<size_t> same;
            for (size_t i : values)
                if (pieces[i].kind == piece.kind)
                    same.push_back(i);
            piece.bytes = pieces[same[random() % same.size()]].bytes;
            break;
        }
        case 1:
            // a text or block made empty; a name never (an empty one is an end marker)
            if (piece.kind == TStreamPiece::Long)
                piece.bytes.clear();
            break;
        default: {
            // the text's bytes by libFuzzer's own mutations, with the dictionary's words
            const size_t limit = piece.kind == TStreamPiece::Short ? 255 : piece.bytes.size() + 256;
            std::string bytes = piece.bytes;
            bytes.resize(limit);
            const size_t n = LLVMFuzzerMutate(reinterpret_cast<uint8_t*>(bytes.data()), piece.bytes.size(), limit);
            bytes.resize(n);
            if (!bytes.empty() || piece.kind == TStreamPiece::Long)
                piece.bytes = bytes;
        }
        }
    }
    const std::string out = stream.Write();
    if (out.size() > maxSize)
        return LLVMFuzzerMutate(data, size, maxSize);
    std::memcpy(data, out.data(), out.size());
    return out.size();
}

} // namespace fuzzdata
