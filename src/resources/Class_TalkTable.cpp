// The talk table reader: header and entry table at open, texts on demand.
#include "resources/Class_TalkTable.h"

#include "resources/Header_ResourceBytes.h"
#include "structures/Header_Files.h"
#include "structures/Header_NwnData.h"

#include <cstring>

namespace vesk {

namespace {

// Byte sizes of the header and of one entry in the file; the entry table starts right after the
// header.
constexpr std::size_t HeaderSize = 20;
constexpr std::size_t EntrySize = 40;
constexpr std::uint32_t FlagTextPresent = 1;

} // namespace

TTalkTable::TTalkTable() = default;
TTalkTable::~TTalkTable() = default;

// Lets go of both possible sources, the open file and the bytes in memory, together with the
// entries read from them.
bool TTalkTable::Fail(const std::string& why) {
    Entries.clear();
    Bytes.clear();
    File.reset();
    Valid = false;
    Reason = why;
    return false;
}

// The one place that knows where the table lives: the file when one is open, otherwise the bytes
// in memory. The negative test must come before the cast, which would turn a negative offset into
// a huge number.
std::vector<std::uint8_t> TTalkTable::ReadAt(std::int64_t offset, std::size_t n) const {
    if (File) return File->ReadAt(offset, n);
    if (offset < 0 || static_cast<std::uint64_t>(offset) + n > Bytes.size())
        throw EStreamError("talk table read past its end");
    return {Bytes.begin() + offset, Bytes.begin() + offset + static_cast<std::ptrdiff_t>(n)};
}

// The file stays open after success, because Text reads each string from it on demand.
bool TTalkTable::Open(const std::string& fileName) {
    Fail({});
    try {
        File = std::make_unique<TFileReader>(fileName);
    } catch (const EStreamError& e) {
        return Fail(e.what());
    }
    return ReadHeader(File->Size());
}

bool TTalkTable::OpenBytes(std::vector<std::uint8_t> bytes) {
    Fail({});
    Bytes = std::move(bytes);
    return ReadHeader(static_cast<std::int64_t>(Bytes.size()));
}

bool TTalkTable::ReadHeader(std::int64_t size) {
    if (size < static_cast<std::int64_t>(HeaderSize))
        return Fail("talk table too short for its header (" + std::to_string(size) + " bytes)");
    std::vector<std::uint8_t> h = ReadAt(0, HeaderSize);
    if (std::memcmp(h.data(), "TLK ", 4) != 0) return Fail("not a talk table (no \"TLK \")");
    if (std::memcmp(h.data() + 4, "V3.0", 4) != 0)
        return Fail("talk table version \"" + std::string(h.begin() + 4, h.begin() + 8) +
                    "\" is not V3.0");
    LanguageId = Word(&h[8]);
    const std::uint64_t count = Word(&h[12]);
    const std::uint64_t textStart = Word(&h[16]);
    // With 2 strings the table ends at 20 + 2 * 40 = 100, so the string data may start at 100 at
    // the earliest and at the file size at the latest. Checking this first keeps a damaged count
    // from driving the read and the resize below.
    const std::uint64_t tableEnd = HeaderSize + count * EntrySize;
    if (tableEnd > static_cast<std::uint64_t>(size))
        return Fail("talk table of " + std::to_string(count) + " strings ends at " +
                    std::to_string(tableEnd) + ", past the end of the file at " +
                    std::to_string(size));
    if (textStart < tableEnd || textStart > static_cast<std::uint64_t>(size))
        return Fail("talk table string data offset " + std::to_string(textStart) +
                    " lies outside " + std::to_string(tableEnd) + ".." + std::to_string(size));
    // The whole entry table comes in with one read instead of one per string.
    std::vector<std::uint8_t> table =
        ReadAt(HeaderSize, static_cast<std::size_t>(count) * EntrySize);
    Entries.resize(static_cast<std::size_t>(count));
    for (std::size_t i = 0; i < Entries.size(); ++i) {
        const std::uint8_t* p = &table[i * EntrySize];
        TEntry& e = Entries[i];
        e.Flags = Word(p);
        // All 16 bytes may be in use with no NUL at the end, so Sound must be read with a length
        // limit, as SoundResRef does.
        std::memcpy(e.Sound, p + 4, 16);
        // The entry counts from the start of the string data; the sum is a position in the file.
        // With data at 100, a stored 50 becomes 150.
        const std::uint64_t offset = textStart + Word(p + 28);
        e.Size = Word(p + 32);
        // A text outside the file is damage: the entry is kept (numbers stay in place) but
        // answers no text.
        if (offset + e.Size > static_cast<std::uint64_t>(size)) {
            e.Flags &= ~FlagTextPresent;
            e.Size = 0;
        }
        e.Offset = static_cast<std::uint32_t>(offset);
    }
    Valid = true;
    Reason.clear();
    return true;
}

// The range test comes first and guards the indexing; with no table open there are no entries and
// every number answers false.
bool TTalkTable::HasText(std::uint32_t n) const {
    return n < Entries.size() && (Entries[n].Flags & FlagTextPresent) != 0;
}

// A missing string, an empty one and a failed read all give the same empty result; HasText tells
// the first from the other two.
std::string TTalkTable::Text(std::uint32_t n) const {
    if (!HasText(n) || Entries[n].Size == 0) return {};
    try {
        std::vector<std::uint8_t> b = ReadAt(Entries[n].Offset, Entries[n].Size);
        return std::string(b.begin(), b.end());
    } catch (const EStreamError&) {
        return {}; // the file changed under us
    }
}

// Does not look at the text flag, so an entry without text can still name a sound.
std::string TTalkTable::SoundResRef(std::uint32_t n) const {
    if (n >= Entries.size()) return {};
    return std::string(Entries[n].Sound, strnlen(Entries[n].Sound, 16));
}

// NoStrRef is sorted out before the custom bit is looked at, so it reaches neither table. The bit
// is stripped because the module's table has its own numbering from 0. A custom number that is not
// found gives empty text, with no fall back to the game's table.
std::string TTalkTables::Text(std::uint32_t strRef) const {
    if (strRef == NoStrRef) return {};
    if (strRef & CustomTalkTableBit) return Custom.Text(strRef & ~CustomTalkTableBit);
    return Dialog.Text(strRef);
}

namespace {

// Windows-1252 bytes 0x80..0x9F and the characters they stand for.
constexpr char32_t Cp1252High[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// Decodes S as UTF-8; false when it is not valid UTF-8.
bool DecodeUtf8(const std::string& s, std::u32string& out) {
    for (std::size_t i = 0; i < s.size();) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        // The lead byte tells how many bytes follow: 0xE2 shifted right by 4 is 14, so two more. A
        // continuation byte in lead position, or any other pattern, gives -1.
        int more = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
        if (more < 0 || i + static_cast<std::size_t>(more) >= s.size()) return false;
        const std::size_t extra = static_cast<std::size_t>(more);
        // The mask keeps the lead byte's payload bits. E2 82 AC: 0xE2 & 0x0F is 2, then 0x82, then
        // 0x20AC, the euro sign.
        char32_t cp = static_cast<char32_t>(more == 0 ? c : c & (0x3F >> more));
        for (std::size_t k = 1; k <= extra; ++k) {
            const unsigned char d = static_cast<unsigned char>(s[i + k]);
            if ((d & 0xC0) != 0x80) return false;
            cp = cp << 6 | (d & 0x3F);
        }
        // Refuses values written with more bytes than they need, such as C0 80 for 0, and values
        // beyond the Unicode range.
        if ((more == 1 && cp < 0x80) || (more == 2 && cp < 0x800) || (more == 3 && cp < 0x10000) ||
            cp > 0x10FFFF)
            return false;
        out.push_back(cp);
        i += extra + 1;
    }
    return true;
}

} // namespace

// Turns UTF-8 into Windows-1252, one byte per character. Whether the input is UTF-8 is judged from
// its bytes alone: a lone E9 at the end is cut short as UTF-8 and passes unchanged, while C3 A9
// becomes E9.
std::string ToCodePage(const std::string& text) {
    bool plain = true;
    for (char c : text)
        if (static_cast<unsigned char>(c) >= 0x80) plain = false;
    if (plain) return text;
    std::u32string cps;
    if (!DecodeUtf8(text, cps)) return text; // already 8-bit
    std::string out;
    out.reserve(cps.size());
    for (char32_t cp : cps) {
        // In these ranges the code point and the Windows-1252 byte are the same number.
        if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) {
            out.push_back(static_cast<char>(cp));
            continue;
        }
        // Stays a question mark when the code page has no such character. Otherwise the position
        // in the table gives the byte: 0x2019 stands at 18, so 0x80 + 18 = 0x92.
        char mapped = '?';
        for (int k = 0; k < 32; ++k)
            if (Cp1252High[k] == cp && cp != 0) mapped = static_cast<char>(0x80 + k);
        out.push_back(mapped);
    }
    return out;
}

} // namespace vesk
