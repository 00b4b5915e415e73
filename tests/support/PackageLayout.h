// Where the words of a package image lie, named as TMODHeader names them, so that a test that
// reads or spoils a package says which word it means.
#pragma once

#include <cstddef>

namespace vesk::test {

/// Byte offsets of the 160-byte package header.
namespace PackageHeader {
inline constexpr std::size_t Signature = 0, Version = 4;
inline constexpr std::size_t LanguageCount = 8, LocalizedStringSize = 12, EntryCount = 16;
inline constexpr std::size_t LocalizedStringOffset = 20, KeyListOffset = 24;
inline constexpr std::size_t ResourceListOffset = 28;
inline constexpr std::size_t BuildYear = 32, BuildDay = 36, DescriptionStrRef = 40;
inline constexpr std::size_t Reserved = 44; // 29 zero words
inline constexpr std::size_t Size = 160;
} // namespace PackageHeader

/// A description string in the localised-string block: language, length, text.
namespace PackageString {
inline constexpr std::size_t Language = 0, Length = 4, Text = 8;
}
/// A key: 16-byte name (NUL-padded), resource number, type.
namespace PackageKey {
inline constexpr std::size_t Name = 0, ResId = 16, Type = 20, Size = 24;
}
/// A record of the resource list: offset and size of the resource's bytes.
namespace PackageResource {
inline constexpr std::size_t Offset = 0, Length = 4, Size = 8;
}

} // namespace vesk::test
