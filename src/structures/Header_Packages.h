// Packages of the ERF V1.0 family (.erf, .hak, .mod, .sav, .nwm): a 160-byte header, a block
// of localised description strings, a key list (24 bytes per resource: 16-byte name padded
// with NULs and not terminated when full, resource number, 32-bit type), a resource list
// (8 bytes per resource: offset from the start of the file, size) and the resource data.
//
// Quirks that real files show, and that the reader therefore never assumes away:
// - the blocks are found through the header only; the Toolset leaves 8 zero bytes per entry
//   between the key list and the resource list, so nothing may be computed from the layout;
// - the resource data need not lie in key order, nor without gaps;
// - another game's V1.1 packages have 32-character names and 40-byte keys and would be misread
//   as V1.0, so any version but "V1.0" is refused as an unknown format;
// - counts and offsets are signed 32-bit words; corrupt files carry negative or huge ones, so
//   every block and every resource is checked against the end of the file before it is read.
// Packages written here always lay the blocks out one after another in the order above, with
// the resource data in key order and without gaps. Reading and writing both live here; the
// documents add only the pickers a save asks.
#pragma once

#include "structures/Header_Files.h"
#include "structures/Header_NwnData.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vesk {

/// One resource of a package, as its key and resource records describe it.
struct TPackageKey {
    std::string Name;       // trailing NULs removed, not trimmed
    std::int32_t ResId = 0; // resource number
    std::int32_t Type = -1; // resource type code
    std::int64_t Offset = 0;
    std::int64_t Size = 0;
};

/// The header and the key and resource lists of a package.
struct TPackageIndex {
    TMODHeader Header;
    std::vector<TPackageKey> Keys;
};

/// The sizes of a package's header, of one key record and of one resource record.
constexpr std::int32_t PackageHeaderSize = 160;
constexpr std::int32_t PackageKeySize = 24;
constexpr std::int32_t PackageResourceSize = 8;

/// The version word of the packages this system reads and writes.
constexpr const char* PackageVersion = "V1.0";

/// Reads and checks the header and both lists: 6 for a version other than "V1.0", 7 for
/// negative counts or a block or resource outside the stream, 4 when sound.
[[nodiscard]] TResult ReadPackageIndex(TMemoryStream& stream, TPackageIndex& index);
/// The same over a stream that holds the file up to its lists at least (Size is the whole
/// file's). ForRebuild also demands that the description block and every resource lie inside
/// the file, since a rebuild copies them.
[[nodiscard]] TResult ReadPackageIndexIn(TMemoryStream& stream, TPackageIndex& index,
                                         bool forRebuild, std::int64_t size);
/// The same for a package file, of which only the header and the two lists are read; the
/// resources are not looked at (ReadResource checks the one it reads).
[[nodiscard]] TResult ReadPackageIndex(const TFileReader& file, TPackageIndex& index);
/// The same, handing each key to Each in order instead of keeping them: a listing of a big
/// package holds no more than a part of its key list at a time.
[[nodiscard]] TResult ReadPackageKeys(const TFileReader& file, TMODHeader& header,
                                      const std::function<void(const TPackageKey&)>& each);

/// A run of a package's key records (24 bytes each) and the resource records (8 bytes each)
/// of the same resources, as they lie in the file.
struct TPackageRecords {
    const std::uint8_t* Keys = nullptr;
    const std::uint8_t* Resources = nullptr;
    std::size_t Count = 0;

    /// The I-th key's name without its trailing NULs (not trimmed).
    std::string_view Name(std::size_t i) const;
    std::int32_t Type(std::size_t i) const { return Word(Keys + 24 * i + 20); }
    std::int64_t Size(std::size_t i) const { return Word(Resources + 8 * i + 4); }
    /// The I-th key as the index holds it (into K, whose name's room is reused).
    void KeyInto(std::size_t i, TPackageKey& k) const;

private:
    static std::int32_t Word(const std::uint8_t* p) {
        return static_cast<std::int32_t>(std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 |
                                         std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24);
    }
};

/// The same checks as ReadPackageIndex, then the two lists a few thousand records at a time,
/// handed to Each as they lie in the file: a listing of a big package reads its numbers
/// straight from the bytes and makes no object per key.
[[nodiscard]] TResult ReadPackageRecords(const TFileReader& file, TMODHeader& header,
                                         const std::function<void(const TPackageRecords&)>& each);

/// The listing lines of Records, one per key: its shown name (KeyDisplayName, at most 16
/// bytes) left-aligned in 16 places, its type's extension in 4, its size right-aligned in 10,
/// as "%-16s %-4s %10lld\n" gives them. Written at Out, which has room for
/// ListingLineMax bytes per key; answers the end of the text.
constexpr std::size_t ListingLineMax = 64;
char* FormatPackageListing(const TPackageRecords& records, char* out);

/// DetectFileKind of a file from its first 160 bytes (and its size).
TFileKind DetectFileKindOf(const TFileReader& file);

/// The bytes of one resource of a package file; EStreamError when they lie outside it.
TMemoryStream ReadResource(const TFileReader& file, const TPackageKey& key);

/// The key list's name of a resource as the pickers show it (trimmed).
std::string KeyDisplayName(const TPackageKey& key);

// ---- Writing: a package rebuilt around one resource -------------------------------------
// A save into a package reads the old package's header and lists (ReadPackageSource), finds or
// is told the place of its resource (FindPackageSlot, or the pickers of the save flow), starts
// a package that is not there yet (StartPackage), and writes the new file (WritePackage): the
// new head, then every resource copied by the system from the old file by its own offset and
// size, the written one at its place. None of them raises; a failure the system reports comes
// back as ResultFileError with its words in Why.

/// The old package as far as a rebuild needs it: its header, its lists and its description
/// block (Head), and the file its resources are copied from.
struct TPackageSource {
    bool Exists = false;
    TFileStamp Stamp; // of the file read, or of none
    std::unique_ptr<TFileReader> Source;
    TMemoryStream Head;
    TPackageIndex Index;
};

/// The resource a rebuild writes: its place among the keys and whether it replaces the key
/// there (else it is added at the end).
struct TPackageSlot {
    std::string ResName;
    std::int32_t ResType = -1;
    std::int64_t At = 0;
    bool Replace = false;
};

/// Reads the header and the lists of the package FileName; a file that is not there is none
/// (Exists false), which is no error. 6 for a file of another kind, 7 for a corrupt package.
[[nodiscard]] TResult ReadPackageSource(const std::string& fileName, TPackageSource& package,
                                        std::string& why) noexcept;
/// Slot's place: the key of its name (case ignored, as the game finds resources) and type,
/// which it replaces, keeping the stored name; else a new key after the last. True when it
/// replaces one.
bool FindPackageSlot(const TPackageSource& package, TPackageSlot& slot);
/// A package not yet on disk starts as an empty one of the type its file name gives, holding
/// the one description string.
[[nodiscard]] TResult StartPackage(const std::string& fileName, const std::string& description,
                                   TPackageSource& package);
/// Writes the package anew with Resource at Slot and every other resource as Package holds
/// it, replacing the file atomically, and only when the file is still what was read (else
/// ResultTargetChanged). A package past the 2 GiB its signed offsets reach is refused.
[[nodiscard]] TResult WritePackage(const std::string& fileName, const TPackageSource& package,
                                   const TPackageSlot& slot, std::span<const std::uint8_t> resource,
                                   std::string& why) noexcept;
/// The header and the one description string of a new, empty package.
void WritePackageHeader(TMemoryStream& stream, const std::string& typeAndVersion,
                        std::int32_t descriptionStrRef, const std::string& description);

} // namespace vesk
