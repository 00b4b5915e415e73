// TTalkTable: the game's talk table (TLK V3.0), the strings that the game's tables and
// blueprints name by number (a STRREF).
//
// Layout: a 20-byte header ("TLK ", "V3.0", language id, string count, offset of the string
// data), then one 40-byte entry per string (flags, sound resref of 16 bytes, volume and pitch
// variance, offset of the text from the string data, text length, sound length), then the
// texts, without terminators.
//
// Quirks the reader keeps in mind:
// - only entries whose flag bit 1 ("text present") is set have text; the others answer empty
//   text, however their offset and length read;
// - texts are bytes in the table's own code page (Windows-1252 for the Western languages), but
//   tables written by newer tools hold UTF-8; ToCodePage turns such text into the 8-bit form the
//   rest of the system works in;
// - a module's own table answers the numbers with bit 24 set (0x01000000): TTalkTables sends
//   those there, with the bit removed, and everything else to the game's dialog.tlk;
// - the header's counts and offsets come from the file and are checked against its size before
//   anything is read; an entry pointing past the end answers empty text, never a crash.
// Only the header and the entry table are held in memory; a text is read from the file when it
// is asked for, so a table of 100,000 strings opens in a few milliseconds.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace vesk {

class TFileReader;

/// String reference numbers with this bit set name the module's own talk table.
inline constexpr std::uint32_t CustomTalkTableBit = 0x01000000;
/// The string reference that names no string.
inline constexpr std::uint32_t NoStrRef = 0xFFFFFFFF;

class TTalkTable {
public:
    TTalkTable();
    ~TTalkTable();
    TTalkTable(const TTalkTable&) = delete;
    TTalkTable& operator=(const TTalkTable&) = delete;

    /// Opens a TLK V3.0 file; false with Error() telling why when it is not sound.
    bool Open(const std::string& fileName);
    /// Reads a TLK V3.0 table held in memory; false with Error() telling why.
    bool OpenBytes(std::vector<std::uint8_t> bytes);

    /// Closes the table (it answers no strings).
    void Close() { Fail({}); }
    /// Whether a table is open.
    bool IsValid() const { return Valid; }
    /// Why the last open failed (with the offset where it matters); empty after a sound open.
    const std::string& Error() const { return Reason; }
    /// The language id of the header (0 English, 1 French, 2 German...).
    std::uint32_t Language() const { return LanguageId; }
    /// Number of strings in the table.
    std::uint32_t Count() const { return static_cast<std::uint32_t>(Entries.size()); }
    /// Whether string n exists and has text.
    bool HasText(std::uint32_t n) const;
    /// The bytes of string n as stored; empty past the end, without text or when damaged.
    std::string Text(std::uint32_t n) const;
    /// The sound resref of string n; empty when there is none.
    std::string SoundResRef(std::uint32_t n) const;

private:
    struct TEntry {
        std::uint32_t Flags;
        std::uint32_t Offset; // from the start of the file
        std::uint32_t Size;
        char Sound[16];
    };
    bool ReadHeader(std::int64_t size);
    std::vector<std::uint8_t> ReadAt(std::int64_t offset, std::size_t n) const;
    bool Fail(const std::string& why);

    std::unique_ptr<TFileReader> File; // when opened from a file
    std::vector<std::uint8_t> Bytes;   // when opened from memory
    std::vector<TEntry> Entries;
    std::uint32_t LanguageId = 0;
    std::string Reason;
    bool Valid = false;
};

/// The game's talk table and, optionally, the module's own: a string reference with
/// CustomTalkTableBit goes to the custom table, every other one to the game's.
class TTalkTables {
public:
    /// The game's table (dialog.tlk); may be left closed.
    TTalkTable Dialog;
    /// The module's own table; may be left closed.
    TTalkTable Custom;

    /// The text of a string reference; empty for NoStrRef, a closed table or a missing string.
    std::string Text(std::uint32_t strRef) const;
};

/// Text from a talk table in the system's 8-bit form: valid UTF-8 with characters beyond
/// ASCII becomes Windows-1252 ("?" for characters it lacks); anything else is kept as it is.
std::string ToCodePage(const std::string& text);

} // namespace vesk
