// Byte layout of the binary component stream.
//
//   stream     = "TPF0" component
//   component  = shortstr(class name) shortstr(name) { shortstr(property) value } 0
//                { component } 0
//   shortstr   = length byte, UTF-8 bytes
// Integers are little-endian. Nested components are the ones whose parent is the
// enclosing component; every component read is owned by the component read first.
#pragma once
#include <cstdint>

namespace stream {

inline constexpr char Signature[4] = {'T', 'P', 'F', '0'};

enum class ValueType : std::uint8_t {
    Null = 0, // end of a list, an empty variant
    List = 1, // values up to Null
    Int8 = 2,
    Int16 = 3,
    Int32 = 4,
    Extended = 5, // 80-bit float; read, never written
    String = 6,   // shortstr in the Windows code page; read, never written
    Ident = 7,    // shortstr: an enumeration value or a component name
    False = 8,
    True = 9,
    Binary = 10,     // 32-bit length, bytes
    Set = 11,        // shortstr identifiers up to an empty one
    LString = 12,    // 32-bit length, bytes in the Windows code page; read, never written
    Nil = 13,        // an empty reference
    Collection = 14, // items, each List then properties up to 0; then Null
    Single = 15,     // 32-bit float; read, never written
    Currency = 16,   // 64-bit integer in ten-thousandths; read, never written
    Date = 17,       // 64-bit float: days since 1899-12-30
    WString = 18,    // 32-bit length in UTF-16 units, UTF-16LE; read, never written
    Int64 = 19,
    Utf8String = 20, // 32-bit length, UTF-8 bytes
    Double = 21,     // 64-bit float
};

// Deepest nesting of components and lists a reader accepts.
inline constexpr int MaxDepth = 200;

} // namespace stream
