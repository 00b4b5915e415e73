// TKeyIndex: the game's resource index (KEY V1, chitin.key or data/nwn_base.key), which names
// every resource shipped in the game's BIF data files.
//
// Layout: a 64-byte header ("KEY ", "V1  ", BIF count, key count, offset of the file table,
// offset of the key table, build year and day, 32 reserved bytes); the file table, 12 bytes per
// BIF (file size, offset and length of its name, drives); the names; the key table, 22 bytes
// per resource (16-byte resref padded with NULs and not terminated when full, 16-bit type,
// 32-bit resource id). The id holds the BIF number in its top 12 bits and the resource's place
// in that BIF in its low 20 bits.
//
// Quirks:
// - BIF names are relative to the game folder and use backslashes ("data\2da.bif"), and the
//   files on a Linux disk may differ in letter case; BifPath gives the name as written;
// - resrefs compare without regard to case; a later key of the same name and type is ignored,
//   as the game keeps the first;
// - the table offsets come from the header and are checked against the file size, and every
//   BIF name against the file; a key whose BIF number lies outside the file table is damage
//   and is reported, not followed.
// Only this file is read at open: the BIFs themselves are opened when a resource in them is
// asked for (TBifFile).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace vesk {

/// One resource named by the index.
struct TKeyEntry {
    std::string ResRef;     // as stored, trailing NULs removed
    std::uint16_t Type = 0; // resource type code
    std::uint32_t ResId = 0;
    /// The BIF number (top 12 bits of the id).
    std::uint32_t Bif() const { return ResId >> 20; }
    /// The resource's place in its BIF (low 20 bits of the id).
    std::uint32_t Index() const { return ResId & 0xFFFFF; }
};

/// One BIF file named by the index.
struct TKeyBif {
    std::string Name; // as written, with backslashes
    std::uint32_t Size = 0;
    std::uint16_t Drives = 0;
};

class TKeyIndex {
public:
    /// Reads a KEY V1 file; false with Error() telling why.
    bool Open(const std::string& fileName);
    /// Reads a KEY V1 index held in memory; false with Error() telling why.
    bool OpenBytes(const std::vector<std::uint8_t>& bytes);

    /// Whether an index is open.
    bool IsValid() const { return Valid; }
    /// Why the last open failed; empty after a sound open.
    const std::string& Error() const { return Reason; }

    /// The BIF files, in file-table order.
    const std::vector<TKeyBif>& Bifs() const { return BifTable; }
    /// Every key, in file order.
    const std::vector<TKeyEntry>& Entries() const { return Keys; }
    /// The key of a resource by name (case ignored) and type; nothing when the index lacks it.
    const TKeyEntry* Find(std::string_view resRef, std::uint16_t type) const;

    /// The folder-relative path of a BIF with forward slashes ("data/2da.bif").
    static std::string BifPath(const TKeyBif& bif);

private:
    bool Fail(const std::string& why);
    std::vector<TKeyBif> BifTable;
    std::vector<TKeyEntry> Keys;
    std::unordered_map<std::string, std::uint32_t> ByName; // lower-case resref + type -> key
    std::string Reason;
    bool Valid = false;
};

/// The hash key of a resource: its lower-cased resref, a NUL and its type as two bytes.
std::string ResourceHashKey(std::string_view resRef, std::uint16_t type);

} // namespace vesk
