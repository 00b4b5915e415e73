// What the install's readers share: little-endian fields of the game's binary headers, and a
// whole small file (an index, a table) read at once.
#pragma once

#include "structures/Header_Files.h"
#include "structures/Header_NwnData.h"

#include <cstdint>
#include <string>
#include <vector>

namespace vesk {

inline std::uint32_t Word(const std::uint8_t* p) {
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
           std::uint32_t(p[3]) << 24;
}
inline std::uint16_t Half(const std::uint8_t* p) {
    return static_cast<std::uint16_t>(p[0] | p[1] << 8);
}

/// The bytes of a file; false with `error` telling why it could not be read.
inline bool ReadWholeFile(const std::string& fileName, std::vector<std::uint8_t>& bytes,
                          std::string& error) {
    try {
        TFileReader file(fileName);
        bytes = file.ReadAt(0, static_cast<std::size_t>(file.Size()));
        return true;
    } catch (const EStreamError& e) {
        error = e.what();
        return false;
    }
}

} // namespace vesk
