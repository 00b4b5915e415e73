// The one little-endian writer and reader of the tests and benchmarks: every word of the
// game's files is a 32-bit little-endian number.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace vesk::test {

using TBytes = std::vector<std::uint8_t>;

/// Appends a 32-bit word.
inline void PutWord(TBytes& b, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
/// Appends a 16-bit word (the type and size fields of the resource files).
inline void PutHalf(TBytes& b, std::uint16_t v) {
    b.push_back(static_cast<std::uint8_t>(v));
    b.push_back(static_cast<std::uint8_t>(v >> 8));
}
/// Overwrites the 32-bit word at a byte offset.
inline void PatchWord(TBytes& b, std::size_t at, std::uint32_t v) {
    for (std::size_t i = 0; i < 4; ++i)
        b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}
/// The 32-bit word at a byte offset.
inline std::uint32_t WordAt(const TBytes& b, std::size_t at) {
    return std::uint32_t(b[at]) | std::uint32_t(b[at + 1]) << 8 | std::uint32_t(b[at + 2]) << 16 |
           std::uint32_t(b[at + 3]) << 24;
}
/// The word at a byte offset as a signed number; -1 when the bytes end before it.
inline std::int32_t Int32At(const TBytes& b, std::size_t at) {
    if (at + 4 > b.size()) return -1;
    return static_cast<std::int32_t>(WordAt(b, at));
}

} // namespace vesk::test
