// Codes and their texts, the memory stream, atomic file replacement, the header readers and
// the small text helpers.
#include "structures/Header_NwnData.h"

#include "structures/Header_Files.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace vesk {

// ---- Codes ------------------------------------------------------------------------------

std::string TypeName(int code) {
    // The position in this array is the type code, 0 for UINT8 up to 19 for *INVALID*, so entries
    // can't be reordered or inserted without changing what stored codes mean.
    static const char* const names[] = {
        "UINT8",  "INT8",  "UINT16", "INT16",         "UINT32",    "INT32",    "UINT64",
        "INT64",  "FLOAT", "DOUBLE", "STRING",        "RESREF",    "STRREF",   "DATREF",
        "CAPREF", "LIST",  "*TEXT*", "*UNSPECIFIED*", "*VARIANT*", "*INVALID*"};
    // The upper limit is written as a number, not taken from the array, so it has to move together
    // with the list above. A code outside 0 to 19 gives a text of its own instead of an index out
    // of bounds.
    if (code < 0 || code > 19) return "UNLISTED";
    return names[code];
}

// The code indexes the text table directly, so 4 gives "Succeeded." and 18, the last entry, the
// text about a structure that refers back to itself. The entry in parentheses is one text made of
// two joined literals; a comma between them would shift every later code by one.
std::string ResultText(int code) {
    static const char* const texts[] = {
        "Unknown error.",
        "Unspecified error.",
        "General error.",
        "User cancelled operation.",
        "Succeeded.",
        "The specified file does not exist.",
        "Unknown file format.",
        "The file contained unexpected data, or was too short.",
        "Bad offset. File corrupt, or an unrecognised type / structure.",
        "Invalid or unsupported Element type.",
        "Capref refers to a non-existant Entry.",
        "List table exceeds number of actual List Elements.",
        "Lists refers to a non-existant Entry.",
        "MultiMap refers to a non-existant Element.",
        "No obvious Entries for a player character were found.",
        "The file is too large for the format: a structure file holds at most 4 GiB.",
        "The file could not be read or written.",
        ("The file was changed by another program after it was read; nothing was written. "
         "Open it again and repeat the save."),
        "The structure refers back to one of its own Entries."};
    // The bound follows the array size, so a text appended at the end is reachable without
    // touching this test. Codes outside the table get the same wording as code 1.
    if (code < 0 || code >= static_cast<int>(std::size(texts))) return "Unspecified error.";
    return texts[code];
}

namespace {

// Ext is held in upper case because ExtToResType folds its argument to upper case and then
// compares exactly; a lower-case row would never be found by extension.
struct TResTypeRow {
    const char* Ext;
    std::int32_t Code;
};

// One row per resource type, in code order; both directions read this table.
constexpr std::array<TResTypeRow, 70> ResTypeTable{{
    {"RES", 0},    {"BMP", 1},    {"MVE", 2},    {"TGA", 3},    {"WAV", 4},    {"PLT", 6},
    {"INI", 7},    {"BMU", 8},    {"MPG", 9},    {"TXT", 10},   {"PLH", 2000}, {"TEX", 2001},
    {"MDL", 2002}, {"THG", 2003}, {"FNT", 2005}, {"LUA", 2007}, {"SLT", 2008}, {"NSS", 2009},
    {"NCS", 2010}, {"MOD", 2011}, {"ARE", 2012}, {"SET", 2013}, {"IFO", 2014}, {"BIC", 2015},
    {"WOK", 2016}, {"2DA", 2017}, {"TLK", 2018}, {"TXI", 2022}, {"GIT", 2023}, {"BTI", 2024},
    {"UTI", 2025}, {"BTC", 2026}, {"UTC", 2027}, {"DLG", 2029}, {"ITP", 2030}, {"BTT", 2031},
    {"UTT", 2032}, {"DDS", 2033}, {"UTS", 2035}, {"LTR", 2036}, {"GFF", 2037}, {"FAC", 2038},
    {"BTE", 2039}, {"UTE", 2040}, {"BTD", 2041}, {"UTD", 2042}, {"BTP", 2043}, {"UTP", 2044},
    {"DTF", 2045}, {"GIC", 2046}, {"GUI", 2047}, {"CSS", 2048}, {"CCS", 2049}, {"BTM", 2050},
    {"UTM", 2051}, {"DWK", 2052}, {"PWK", 2053}, {"BTG", 2054}, {"UTG", 2055}, {"JRL", 2056},
    {"SAV", 2057}, {"UTW", 2058}, {"4PC", 2059}, {"SSF", 2060}, {"HAK", 2061}, {"NWM", 2062},
    {"BIK", 2063}, {"ERF", 9997}, {"BIF", 9998}, {"KEY", 9999},
}};

} // namespace

std::string ResTypeToExt(std::int32_t code) {
    for (const auto& row : ResTypeTable)
        if (row.Code == code) return row.Ext;
    return "???";
}

// Blanks around the extension and its case don't matter: " utc " becomes "UTC" and gives 2027. A
// leading dot is not removed, so ".utc" gives -1. Callers must test for -1 and not for zero, since
// 0 is the code of RES.
std::int32_t ExtToResType(std::string_view ext) {
    const std::string key = UpperCase(Trim(ext));
    for (const auto& row : ResTypeTable)
        if (key == row.Ext) return row.Code;
    return -1;
}

// The list is built on the first call and shared afterwards, in table order. The returned
// reference stays valid until the program shuts down.
const std::vector<std::string>& ResTypeExtensions() {
    static const std::vector<std::string> exts = [] {
        std::vector<std::string> v;
        for (const auto& row : ResTypeTable)
            v.emplace_back(row.Ext);
        return v;
    }();
    return exts;
}

// ---- Memory stream --------------------------------------------------------------------------

TMemoryStream::TMemoryStream(std::vector<std::uint8_t> bytes) : Owned(std::move(bytes)) {}

// The stream only points at the caller's bytes, so they must outlive it and stay where they are.
// IsView makes Write and SetSize throw instead of changing memory the stream does not own.
TMemoryStream TMemoryStream::View(std::span<const std::uint8_t> bytes) {
    TMemoryStream s;
    s.Borrowed = bytes;
    s.IsView = true;
    return s;
}

// A request beyond the end is shortened, not refused: with 3 bytes left, asking for 8 copies 3 and
// returns 3. Callers that need the full amount must compare the result or check Remaining() first,
// as ReadFixedText does.
std::size_t TMemoryStream::Read(void* dst, std::size_t n) {
    const std::int64_t left = Remaining();
    const std::size_t count =
        static_cast<std::size_t>(std::min<std::int64_t>(left, static_cast<std::int64_t>(n)));
    if (count > 0) std::memcpy(dst, Data() + Pos, count);
    Pos += static_cast<std::int64_t>(count);
    return count;
}

// Writes at the current position, overwriting what is there and growing the buffer as needed. With
// 10 bytes held and Pos at 8, writing 4 replaces bytes 8 and 9, adds two more and leaves Pos at
// 12.
void TMemoryStream::Write(const void* src, std::size_t n) {
    if (IsView) throw EStreamError("Stream write error: the stream is read-only.");
    if (n == 0) return;
    const std::size_t at = static_cast<std::size_t>(Pos);
    const std::size_t end = at + n;
    // Capacity at least doubles when it runs out, so a long series of small writes does not
    // reallocate each time.
    if (end > Owned.capacity()) Owned.reserve(std::max(end, Owned.capacity() * 2));
    if (at == Owned.size()) {
        // At the end (the usual case) the bytes are appended, not zeroed first and copied.
        const auto* p = static_cast<const std::uint8_t*>(src);
        Owned.insert(Owned.end(), p, p + n);
    } else {
        if (end > Owned.size()) Owned.resize(end);
        std::memcpy(Owned.data() + at, src, n);
    }
    Pos = static_cast<std::int64_t>(end);
}

// The lowest byte goes first whatever the byte order of the machine: 0x01020304 is stored as 04 03
// 02 01, the order ReadInt32 expects.
void TMemoryStream::WriteUInt32(std::uint32_t v) {
    const std::uint8_t b[4] = {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8),
                               static_cast<std::uint8_t>(v >> 16),
                               static_cast<std::uint8_t>(v >> 24)};
    Write(b, 4);
}

// Takes the whole content of the other stream, whatever its position, and leaves that position
// alone. The bytes land at this stream's own position, not necessarily at its end.
void TMemoryStream::CopyFrom(const TMemoryStream& other) {
    const auto bytes = other.View();
    Write(bytes.data(), bytes.size());
}

// Growing fills the new bytes with zeros, and a negative size counts as 0. After shrinking, Pos is
// pulled back to the new end so that it never points past the data.
void TMemoryStream::SetSize(std::int64_t n) {
    if (IsView) throw EStreamError("Stream write error: the stream is read-only.");
    Owned.resize(static_cast<std::size_t>(n < 0 ? 0 : n));
    if (Pos > Size()) Pos = Size();
}

// Also drops a borrowed view, after which the stream is an empty, writable one. The shrink_to_fit
// call asks for the memory back, which clear() alone would keep.
void TMemoryStream::Clear() {
    Owned.clear();
    Owned.shrink_to_fit();
    Borrowed = {};
    IsView = false;
    Pos = 0;
}

TMemoryStream TMemoryStream::LoadFromFile(const std::string& fileName) {
    std::ifstream in(fileName, std::ios::binary);
    if (!in)
        throw EStreamError(
            Format("Cannot open file \"%s\". %s", fileName.c_str(), std::strerror(errno)));
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    in.seekg(0, std::ios::beg);
    std::vector<std::uint8_t> bytes(size > 0 ? static_cast<std::size_t>(size) : 0);
    // A read that delivers fewer bytes than the measured size sets the stream's fail state and
    // throws, so no partly filled buffer is returned. An empty file skips the read and gives an
    // empty stream.
    if (!bytes.empty() && !in.read(reinterpret_cast<char*>(bytes.data()), size))
        throw EStreamError(Format("Cannot read file \"%s\".", fileName.c_str()));
    return TMemoryStream(std::move(bytes));
}

void TMemoryStream::SaveToFile(const std::string& fileName) const {
    SaveBytesToFile(fileName, View());
}

// ---- Files ------------------------------------------------------------------------------------

void SaveBytesToFile(const std::string& fileName, std::span<const std::uint8_t> bytes) {
    // Commit comes last, so an exception from Write leaves this function before the commit step is
    // reached.
    TAtomicFileWriter out(fileName);
    out.Write(bytes);
    out.Commit();
}

// The error_code overload reports failures such as a denied path as false instead of throwing. A
// folder also gives false; MissingFileText tells that case apart.
bool FileExists(const std::string& fileName) {
    std::error_code ec;
    return !fileName.empty() && std::filesystem::is_regular_file(fileName, ec);
}

std::string MissingFileText(const std::string& fileName) {
    std::error_code ec;
    if (!fileName.empty() && std::filesystem::is_directory(fileName, ec))
        return "The specified name is a folder, not a file.";
    return ResultText(ResultFileNotFound);
}

// An empty result means the name fits. Otherwise the text is a phrase without capital or full
// stop, for use inside a longer message, and it names only the first character that does not fit.
std::string ResRefProblem(std::string_view name) {
    if (name.empty()) return "a resource name needs at least one character";
    if (name.size() > 16) return "a resource name cannot be longer than 16 characters";
    for (const char c : name) {
        const bool fits =
            (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
        if (fits) continue;
        // Without the unsigned cast, a byte such as 0xE9 could be negative and would fail the
        // range test and print wrongly in hex. A space is 32, so it is shown as "the byte 0x20"
        // rather than as an invisible character in quotes.
        const auto byte = static_cast<unsigned char>(c);
        const std::string shown =
            byte > 32 && byte < 127 ? Format("\"%c\"", c) : Format("the byte 0x%02X", byte);
        return "a resource name holds only a-z, 0-9 and _, not " + shown;
    }
    return {};
}

// Only folds the case; length and characters are checked separately by ResRefProblem.
std::string ResRefOf(std::string_view name) {
    return LowerCase(name);
}

// ---- Readers ----------------------------------------------------------------------------------

std::int32_t ReadInt32(TMemoryStream& stream, int count) {
    // On a bad count or too few bytes the result is -1 and the position does not move. Four stored
    // FF bytes also read as -1, so a caller that must tell the two apart has to check Remaining()
    // beforehand.
    if (count < 1 || count > 4 || stream.Remaining() < count) return -1;
    // Bytes that are not read stay zero, so short values are never sign-extended: one byte FF
    // gives 255, and the two bytes 2C 01 give 300.
    std::uint8_t b[4] = {0, 0, 0, 0};
    std::memcpy(b, stream.Data() + stream.Position(), static_cast<std::size_t>(count));
    stream.Seek(stream.Position() + count);
    const std::uint32_t v =
        static_cast<std::uint32_t>(b[0]) | (static_cast<std::uint32_t>(b[1]) << 8) |
        (static_cast<std::uint32_t>(b[2]) << 16) | (static_cast<std::uint32_t>(b[3]) << 24);
    return static_cast<std::int32_t>(v);
}

void ReadFixedText(TMemoryStream& stream, int count, std::string& text) {
    // With too few bytes left, both the position and the caller's text stay as they were, so an
    // earlier value in the text survives.
    if (count < 1 || stream.Remaining() < count) return;
    std::string s(static_cast<std::size_t>(count), '\0');
    stream.Read(s.data(), s.size());
    // Only zero bytes at the end are padding here; trailing spaces stay, which is why
    // DetectFileKind trims the signature itself.
    while (!s.empty() && s.back() == '\0')
        s.pop_back();
    text = std::move(s);
}

// Tries the signature first, then the layout. A non-negative fileSize stands for the real length
// when the stream holds only the start of a file. The position is moved along the way, so callers
// must seek again before reading on.
TFileKind DetectFileKind(TMemoryStream& stream, std::int64_t fileSize) {
    stream.Seek(0);
    const std::int64_t size = fileSize >= 0 ? fileSize : stream.Size();
    // 56 bytes is the full length of the header ReadItpHeader reads: two 4-byte texts and twelve
    // 4-byte numbers.
    if (size < 56 || stream.Size() < 56) return TFileKind::Unknown;
    std::string sig;
    ReadFixedText(stream, 4, sig);
    sig = LowerCase(Trim(sig));
    static const struct {
        const char* Sig;
        TFileKind Kind;
    } known[] = {{"itp", TFileKind::Itp}, {"bic", TFileKind::Bic}, {"dlg", TFileKind::Dlg},
                 {"git", TFileKind::Git}, {"gff", TFileKind::Gff}, {"fac", TFileKind::Fac},
                 {"uti", TFileKind::Uti}, {"utc", TFileKind::Utc}, {"utt", TFileKind::Utt},
                 {"uts", TFileKind::Uts}, {"ute", TFileKind::Ute}, {"utd", TFileKind::Utd},
                 {"utp", TFileKind::Utp}, {"utm", TFileKind::Utm}, {"utw", TFileKind::Utw},
                 {"sav", TFileKind::Sav}, {"hak", TFileKind::Hak}, {"erf", TFileKind::Erf},
                 {"nwm", TFileKind::Nwm}, {"mod", TFileKind::Mod}};
    // A known signature decides at once; the version and the rest of the header are not looked at.
    for (const auto& k : known)
        if (sig == k.Sig) return k.Kind;

    std::string version;
    ReadFixedText(stream, 4, version);
    if (version.empty() || version[0] != 'V') return TFileKind::Unknown;

    // A structure of unknown signature is recognised by its list block ending the file.
    stream.Seek(48);
    // These are the list offset and list size, the last two numbers of the structure header. Going
    // through uint32 into int64 keeps values from 2 GiB up positive and stops the sum from
    // wrapping. With offset 940 and size 60, a 1000-byte file matches.
    const std::int64_t a = static_cast<std::uint32_t>(ReadInt32(stream)); // offsets are unsigned
    const std::int64_t b = static_cast<std::uint32_t>(ReadInt32(stream));
    if (a + b == size) return TFileKind::Itp;

    // A package of unknown signature: its 29 reserved header words are all zero.
    stream.Seek(44);
    // The words run from byte 44, just after the last number ReadPackageHeader takes, to byte 160.
    // If the stream ends sooner, ReadInt32 gives -1, which is not zero, so the result is Unknown.
    for (int i = 0; i < 29; ++i)
        if (ReadInt32(stream) != 0) return TFileKind::Unknown;
    return TFileKind::Package;
}

void ReadItpHeader(TMemoryStream& stream, TITPHeader& header) {
    stream.Seek(0);
    ReadFixedText(stream, 4, header.Signature);
    ReadFixedText(stream, 4, header.Version);
    // The pointers stand in file order, from byte 8 to byte 56, and the loop fills them one after
    // another. Swapping two of them would put the numbers into the wrong fields. Numbers past the
    // end of a short stream become -1.
    std::int32_t* fields[] = {&header.EntryOffset,   &header.EntryCount,    &header.ElementOffset,
                              &header.ElementCount,  &header.VarNameOffset, &header.VarNameCount,
                              &header.VarDataOffset, &header.VarDataSize,   &header.MultiMapOffset,
                              &header.MultiMapSize,  &header.ListOffset,    &header.ListSize};
    for (std::int32_t* f : fields)
        *f = ReadInt32(stream);
    // Comes last because detection seeks to the start and would disturb the sequential reads
    // above.
    header.Kind = DetectFileKind(stream);
}

void ReadPackageHeader(TMemoryStream& stream, TMODHeader& header) {
    stream.Seek(0);
    ReadFixedText(stream, 4, header.Signature);
    ReadFixedText(stream, 4, header.Version);
    // From here each read continues where the previous one stopped, so the order of these
    // statements is the file layout.
    header.LanguageCount = ReadInt32(stream);
    header.LocalizedStringSize = ReadInt32(stream);
    header.EntryCount = ReadInt32(stream);
    header.LocalizedStringOffset = ReadInt32(stream);
    header.KeyListOffset = ReadInt32(stream);
    header.ResourceListOffset = ReadInt32(stream);
    // A year that cannot be read stays -1 like every other unreadable number.
    const bool yearReadable = stream.Remaining() >= 4;
    header.BuildYear = ReadInt32(stream);
    if (yearReadable) // wraps, as 32-bit arithmetic does, for a nonsense year
        header.BuildYear =
            static_cast<std::int32_t>(static_cast<std::uint32_t>(header.BuildYear) + 1900u);
    header.BuildDay = ReadInt32(stream);
    header.DescriptionStrRef = ReadInt32(stream);
    header.Kind = DetectFileKind(stream);
}

// ---- Text helpers -------------------------------------------------------------------------------

std::string LowerCase(std::string_view s) {
    std::string r(s);
    for (char& c : r)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return r;
}

std::string UpperCase(std::string_view s) {
    std::string r(s);
    for (char& c : r)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return r;
}

// Compares without building folded copies. Unequal lengths can be rejected at once because ASCII
// folding never changes the length.
bool SameText(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

std::string Trim(std::string_view s) {
    return std::string(TrimView(s));
}

// The result points into the caller's text and must not outlive it; Trim returns an independent
// copy instead.
std::string_view TrimView(std::string_view s) {
    std::size_t b = 0, e = s.size();
    // Strips every byte up to 32, so tabs, line ends and zero bytes go as well as spaces. The
    // unsigned cast keeps bytes from 0x80 up from counting as negative and being stripped.
    while (b < e && static_cast<unsigned char>(s[b]) <= 32)
        ++b;
    // Stopping at b gives an empty view for text made only of blanks.
    while (e > b && static_cast<unsigned char>(s[e - 1]) <= 32)
        --e;
    return s.substr(b, e - b);
}

// Takes printf arguments, so a std::string must be passed as c_str(). The first vsnprintf call
// only measures and the second writes.
std::string Format(const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    // A va_list can't be used again after vsnprintf has walked through it, so the measuring pass
    // works on a copy.
    va_list copy;
    va_copy(copy, args);
    const int n = std::vsnprintf(nullptr, 0, fmt, copy);
    va_end(copy);
    std::string out;
    if (n > 0) {
        // The extra byte holds the terminating zero that vsnprintf writes; the second resize
        // removes it. An empty or failed format skips this block and gives an empty string.
        out.resize(static_cast<std::size_t>(n) + 1);
        std::vsnprintf(out.data(), out.size(), fmt, args);
        out.resize(static_cast<std::size_t>(n));
    }
    va_end(args);
    return out;
}

} // namespace vesk
