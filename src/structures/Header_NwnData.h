// Shared vocabulary of ITP structures: element type codes, resource types, result codes,
// file kinds, the in-memory stream and the two small readers every header read rests on.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace vesk {

// ---- Element type codes -------------------------------------------------------------
// 0-15 have a file form; 16-19 live in memory only.
enum : std::uint8_t {
    TypeUINT8 = 0,
    TypeINT8 = 1,
    TypeUINT16 = 2,
    TypeINT16 = 3,
    TypeUINT32 = 4,
    TypeINT32 = 5,
    TypeUINT64 = 6,
    TypeINT64 = 7,
    TypeFLOAT = 8,
    TypeDOUBLE = 9,
    TypeSTRING = 10,
    TypeRESREF = 11,
    TypeSTRREF = 12,
    TypeDATREF = 13,
    TypeCAPREF = 14,
    TypeLIST = 15,
    TypeTEXT = 16,
    TypeUNSPECIFIED = 17,
    TypeVARIANT = 18,
    TypeINVALID = 19,
};

/// Types 0-5 and 8: the value sits in the Element's own 4-byte data word, not in the field
/// data.
inline bool IsInlineType(int t) {
    return (t >= TypeUINT8 && t <= TypeINT32) || t == TypeFLOAT;
}

/// Display name of an element type code; "UNLISTED" for codes outside the table.
std::string TypeName(int code);

// ---- Result codes of loading and saving ----------------------------------------------
/// What a load or save answers. Scoped, so that a code is never taken for a count or a byte;
/// the values are those of the load log and the messages.
enum class TResult : std::uint8_t {
    ResultUnknownError = 0,
    ResultUnspecifiedError = 1,
    ResultGeneralError = 2,
    ResultUserCancelled = 3,
    ResultSucceeded = 4,
    ResultFileNotFound = 5,
    ResultUnknownFormat = 6,
    ResultUnexpectedData = 7,
    ResultBadOffset = 8,
    ResultInvalidType = 9,
    ResultBadStructRef = 10,
    ResultListTableOverflow = 11,
    ResultBadListEntry = 12,
    ResultBadFieldIndex = 13,
    ResultNoPlayerFound = 14,
    ResultTooLarge = 15, // beyond what the format's unsigned 32-bit offsets reach
    // The system could not read or write a file; what it said goes with the result (the
    // package side's ErrorText, the Why of FileStep).
    ResultFileError = 16,
    // A file was written by another program between its read and the write that builds on
    // it; nothing was written.
    ResultTargetChanged = 17,
    ResultSelfReference = 18, // an Entry holds itself through its own Elements
};
using enum TResult;

/// Message text of a result code; "Unspecified error." for unknown codes.
std::string ResultText(int code);
inline std::string ResultText(TResult code) {
    return ResultText(static_cast<int>(code));
}

// ---- Resource types -------------------------------------------------------------------
/// Upper-case extension of a resource type code; "???" when not in the table.
std::string ResTypeToExt(std::int32_t code);
/// Code of an extension (blanks trimmed, case ignored); -1 when not in the table.
std::int32_t ExtToResType(std::string_view ext);
/// The 70 extensions in table order (the target resource dialog's type list).
const std::vector<std::string>& ResTypeExtensions();
/// Why Name cannot be a resource name, or empty when it can: the game finds a resource by a
/// ResRef of 1 to 16 characters of a-z, 0-9 and "_" (A-Z are taken as typed and stored in
/// lower case, ResRefOf).
std::string ResRefProblem(std::string_view name);
/// A resource name as it is stored: A-Z in lower case.
std::string ResRefOf(std::string_view name);

// ---- File kinds ------------------------------------------------------------------------
/// What a file is, by its signature. The numbers are the ones vesktool prints (FileKindNumber);
/// 1 and 2 are not kinds of file.
enum class TFileKind : std::uint8_t {
    Unknown = 0,
    Itp = 3,
    Bic = 4,
    Dlg = 5,
    Git = 6,
    Gff = 7,
    Fac = 8,
    Uti = 10,
    Utc = 11,
    Utt = 12,
    Uts = 13,
    Ute = 14,
    Utd = 15,
    Utp = 16,
    Utm = 17,
    Utw = 18,
    Package = 19, // a package of unknown signature
    Sav = 20,
    Hak = 21,
    Erf = 22,
    Nwm = 23,
    Mod = 24,
};
/// The number a kind is printed as.
inline int FileKindNumber(TFileKind k) {
    return static_cast<int>(k);
}
/// An ITP structure the loader reads.
inline bool IsItpKind(TFileKind k) {
    switch (k) {
    case TFileKind::Itp:
    case TFileKind::Bic:
    case TFileKind::Dlg:
    case TFileKind::Git:
    case TFileKind::Gff:
    case TFileKind::Fac:
    case TFileKind::Uti:
    case TFileKind::Utc:
    case TFileKind::Utt:
    case TFileKind::Uts:
    case TFileKind::Ute:
    case TFileKind::Utd:
    case TFileKind::Utp:
    case TFileKind::Utm:
    case TFileKind::Utw:
        return true;
    default:
        return false;
    }
}
/// The packages every part of the system reads and writes. A file of another signature that
/// merely looks like one (TFileKind::Package) is none: it is neither opened, listed nor rebuilt.
inline bool IsPackageKind(TFileKind k) {
    switch (k) {
    case TFileKind::Sav:
    case TFileKind::Hak:
    case TFileKind::Erf:
    case TFileKind::Nwm:
    case TFileKind::Mod:
        return true;
    default:
        return false;
    }
}

// ---- Errors with fixed texts ----------------------------------------------------------
/// A programming limit was passed (table capacity, 257th language string).
class ERangeError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};
/// An index outside a list, as the runtime reports it: "List index out of bounds (%d)".
class EListError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};
/// A stream or file failure ("Cannot create file ...", a read past the end of a buffer).
class EStreamError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// ---- Streams ---------------------------------------------------------------------------
/// An in-memory byte buffer with a position. It either owns its bytes, or is a read-only
/// view over bytes someone else keeps alive (a mapped package, a slice of a larger image),
/// so that large inputs are never copied just to be read.
class TMemoryStream {
public:
    TMemoryStream() = default;
    explicit TMemoryStream(std::vector<std::uint8_t> bytes);
    /// A read-only view; writing to it raises EStreamError.
    static TMemoryStream View(std::span<const std::uint8_t> bytes);

    TMemoryStream(TMemoryStream&&) noexcept = default;
    TMemoryStream& operator=(TMemoryStream&&) noexcept = default;
    TMemoryStream(const TMemoryStream&) = delete;
    TMemoryStream& operator=(const TMemoryStream&) = delete;

    /// Number of bytes.
    std::int64_t Size() const { return static_cast<std::int64_t>(View().size()); }
    /// The read and write position.
    std::int64_t Position() const { return Pos; }
    /// Moves the position; it may be set past the end (reads there read nothing).
    void Seek(std::int64_t pos) { Pos = pos < 0 ? 0 : pos; }
    /// Bytes from the position to the end (0 past the end).
    std::int64_t Remaining() const { return Pos >= Size() ? 0 : Size() - Pos; }

    /// Reads up to n bytes; answers how many were read.
    std::size_t Read(void* dst, std::size_t n);
    /// Writes n bytes at the position, growing the buffer.
    void Write(const void* src, std::size_t n);
    /// Writes one byte.
    void WriteByte(std::uint8_t b) { Write(&b, 1); }
    /// Writes 4 bytes, little-endian.
    void WriteUInt32(std::uint32_t v);
    /// Writes 4 bytes, little-endian.
    void WriteInt32(std::int32_t v) { WriteUInt32(static_cast<std::uint32_t>(v)); }
    /// Writes the characters, without terminator.
    void WriteText(std::string_view s) { Write(s.data(), s.size()); }
    /// Appends the whole of another stream at the position.
    void CopyFrom(const TMemoryStream& other);
    /// Makes room for n bytes in all, so that writes up to there do not move the buffer.
    void Reserve(std::size_t n) { Owned.reserve(n); }
    /// Cuts or grows the buffer (owning streams only).
    void SetSize(std::int64_t n);
    /// Empties the stream (a view becomes an empty owning stream).
    void Clear();

    /// The bytes.
    std::span<const std::uint8_t> View() const {
        return IsView ? Borrowed : std::span<const std::uint8_t>(Owned);
    }
    /// The first byte.
    const std::uint8_t* Data() const { return View().data(); }
    /// The owned buffer; empty for a view.
    std::vector<std::uint8_t>& Bytes() { return Owned; }

    /// Reads a whole file; raises EStreamError when it cannot be read.
    static TMemoryStream LoadFromFile(const std::string& fileName);
    /// Stores the bytes as the file, replacing it atomically: a temporary file in the same
    /// folder is written, flushed and renamed over the old one, so a failure at any point
    /// leaves the old file whole. Raises EStreamError on failure.
    void SaveToFile(const std::string& fileName) const;

private:
    std::vector<std::uint8_t> Owned;
    std::span<const std::uint8_t> Borrowed;
    bool IsView = false;
    std::int64_t Pos = 0;
};

/// Replaces a file atomically with the given bytes (see TMemoryStream::SaveToFile and
/// TAtomicFileWriter, which does the work).
void SaveBytesToFile(const std::string& fileName, std::span<const std::uint8_t> bytes);
/// Whether a regular file of that name exists.
bool FileExists(const std::string& fileName);
/// Why a file that is not there cannot be read: "The specified name is a folder, not a file."
/// for a folder, else the text of result 5.
std::string MissingFileText(const std::string& fileName);

/// Reads Count bytes as a little-endian signed integer; -1 (position unchanged) when fewer
/// remain.
std::int32_t ReadInt32(TMemoryStream& stream, int count = 4);
/// Reads exactly Count bytes into Text with trailing NULs removed; when fewer remain nothing
/// is read and Text keeps its value.
void ReadFixedText(TMemoryStream& stream, int count, std::string& text);
/// What the bytes hold, from their first bytes only (never from a file name). FileSize is the
/// size of the whole file when the stream holds only its start (-1: the stream is the file).
TFileKind DetectFileKind(TMemoryStream& stream, std::int64_t fileSize = -1);

/// The largest structure file: the format's offsets and sizes are unsigned 32-bit words, so no
/// block can end past 4 GiB. A larger file, or a header that claims more, is refused with
/// ResultTooLarge.
inline constexpr std::int64_t MaxStructureSize = std::int64_t(1) << 32;

/// The GFF header record as the loader reads it.
struct TITPHeader {
    TFileKind Kind = TFileKind::Unknown;
    std::string Signature;
    std::string Version;
    std::int32_t EntryOffset = -1, EntryCount = -1;
    std::int32_t ElementOffset = -1, ElementCount = -1;
    std::int32_t VarNameOffset = -1, VarNameCount = -1;
    std::int32_t VarDataOffset = -1, VarDataSize = -1;
    std::int32_t MultiMapOffset = -1, MultiMapSize = -1;
    std::int32_t ListOffset = -1, ListSize = -1;
};
/// Reads the GFF header from offset 0 (unreadable numbers are -1) and the file kind.
void ReadItpHeader(TMemoryStream& stream, TITPHeader& header);

/// The package header record.
struct TMODHeader {
    TFileKind Kind = TFileKind::Unknown;
    std::string Signature;
    std::string Version;
    std::int32_t LanguageCount = -1;
    std::int32_t LocalizedStringSize = -1;
    std::int32_t EntryCount = -1;
    std::int32_t LocalizedStringOffset = -1;
    std::int32_t KeyListOffset = -1;
    std::int32_t ResourceListOffset = -1;
    std::int32_t BuildYear = -1; // full calendar year
    std::int32_t BuildDay = -1;
    std::int32_t DescriptionStrRef = -1;
};
/// Reads the package header from offset 0 (unreadable numbers are -1) and the file kind.
void ReadPackageHeader(TMemoryStream& stream, TMODHeader& header);

// ---- Small text helpers shared by the core ----------------------------------------------
/// Lower case of A-Z only (8-bit texts keep their other bytes).
std::string LowerCase(std::string_view s);
/// Upper case of a-z only.
std::string UpperCase(std::string_view s);
/// Equal without regard to the case of A-Z.
bool SameText(std::string_view a, std::string_view b);
/// Removes leading and trailing characters with codes up to 32.
std::string Trim(std::string_view s);
/// Trim without a copy: the part of S between its leading and trailing blanks.
std::string_view TrimView(std::string_view s);
/// printf-style formatting into a std::string.
std::string Format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

} // namespace vesk
