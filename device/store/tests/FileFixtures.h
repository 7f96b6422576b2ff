/*
 * Appends little-endian integers, length-prefixed UTF-16 texts and date values to byte vectors, so
 * tests can build table files by hand, damaged ones included.
 */
#pragma once
// Byte builders for table-file fixtures.

#include <cstdint>
#include <string>

#include "device/testing/ScratchDevice.h"

// Little-endian byte builders for file fixtures.
inline void PutU32(Bytes& b, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        b.push_back(static_cast<unsigned char>(v >> (8 * i)));
}
inline void PutText(Bytes& b, const std::u16string& t) {
    // Four prefix bytes come first, the last being the text's length cut to one byte, then each
    // character as two bytes with the low byte first.
    b.insert(b.end(), {0xFF, 0xFE, 0xFF, static_cast<unsigned char>(t.size())});
    for (char16_t c : t) {
        b.push_back(static_cast<unsigned char>(c & 0xFF));
        b.push_back(static_cast<unsigned char>(c >> 8));
    }
}
inline void PutDate(Bytes& b, std::int32_t status, double days) {
    PutU32(b, static_cast<std::uint32_t>(status));
    // The double's eight bytes go in the host's own byte order.
    const auto* p = reinterpret_cast<const unsigned char*>(&days);
    b.insert(b.end(), p, p + 8);
}
