// GFF images described record by record, for the tests that feed the loader exact bytes and
// for the benchmarks that need large files. The header words and the record layouts have
// names, so that a test that spoils an image says which word it spoils.
#pragma once

#include "LittleEndian.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace vesk::test {

/// Byte offsets of the words of the 56-byte GFF header (the names of TITPHeader).
namespace GffHeader {
inline constexpr std::size_t Signature = 0, Version = 4;
inline constexpr std::size_t EntryOffset = 8, EntryCount = 12;
inline constexpr std::size_t ElementOffset = 16, ElementCount = 20;
inline constexpr std::size_t VarNameOffset = 24, VarNameCount = 28;
inline constexpr std::size_t VarDataOffset = 32, VarDataSize = 36;
inline constexpr std::size_t MultiMapOffset = 40, MultiMapSize = 44;
inline constexpr std::size_t ListOffset = 48, ListSize = 52;
inline constexpr std::size_t Size = 56;
} // namespace GffHeader

/// An Entry record: struct code, its Element (one) or multimap offset (several), the count.
namespace GffEntry {
inline constexpr std::size_t Code = 0, Fields = 4, Count = 8, Size = 12;
}
/// An Element record: type, label index, data word (the value or an offset).
namespace GffElement {
inline constexpr std::size_t Type = 0, Label = 4, Data = 8, Size = 12;
}
/// A label record: 16 bytes, NUL-padded.
inline constexpr std::size_t GffLabelSize = 16;

/// A GFF image; Bytes() lays it out like the game's writer (header, Entries, Elements, labels,
/// field data, multimap, lists).
struct TGff {
    struct TEntry {
        std::uint32_t Code = 0;
        std::vector<std::uint32_t> Fields;
    };
    struct TField {
        std::uint32_t Type, Label, Data;
    };
    std::string Signature = "GFF ";
    std::string Version = "V3.2";
    std::vector<TEntry> Entries;
    std::vector<TField> Fields;
    std::vector<std::string> Labels;
    TBytes FieldData;
    TBytes ListData;
    TBytes Trailer; // bytes after the list block, outside every block

    /// Index of a label, added when new.
    std::uint32_t Label(const std::string& l);
    /// Appends an Element record; answers its number.
    std::uint32_t Field(std::uint32_t type, const std::string& label, std::uint32_t data);
    /// Appends an Entry; answers its number.
    std::uint32_t Entry(std::vector<std::uint32_t> fields, std::uint32_t code = 0);
    /// Appends an Entry whose Elements are the Count numbers from First on.
    std::uint32_t EntryRun(std::uint32_t code, std::uint32_t first, std::uint32_t count);
    /// Appends raw bytes to the field data; answers their offset.
    std::uint32_t Data(const TBytes& bytes);
    /// The offset the next field data will get.
    std::uint32_t DataAt() const { return static_cast<std::uint32_t>(FieldData.size()); }
    /// A STRING value in the field data; answers its offset.
    std::uint32_t String(const std::string& s);
    /// A list group (count + Entry numbers); answers its offset in the list block.
    std::uint32_t Group(const std::vector<std::uint32_t>& entries);
    /// The image.
    TBytes Bytes() const;

private:
    std::unordered_map<std::string, std::uint32_t> LabelIndex;
};

} // namespace vesk::test
