// The structure loader: GFF V3.2 bytes into the tables of a TNwnData, with its load log.
//
// A GFF file is a 56-byte header and seven blocks: Entry (struct) records of 12 bytes,
// Element (field) records of 12 bytes, 16-byte labels, the field data, the field-index
// ("multimap") block with each Entry's run of element numbers, and the list block, where each
// List is a count word followed by that many Entry numbers. The header gives each block's
// place; the loader reads labels, Entries, Elements, Lists and the multimap in that order,
// checking every block and every number against the stream before it is used.
//
// Quirks that shape this reader:
// - Lists are read at their LIST Element's data word (an offset into the list block), not
//   one after another from the block's start. The Toolset writes area (.git) and palette
//   (.itp) files whose list block also holds groups that no LIST Element points to; the game
//   reads them by offset, so a sequential reading would misassign or refuse them. For files
//   whose groups do follow the Element order, both readings give the same Lists. A data word
//   whose group does not lie inside the list block answers ResultBadOffset.
// - Values are checked against the end of the stream, not against the field-data size; a
//   STRREF's string count counts modulo 256, and strings running past the end are dropped.
// - An Element number may appear in two Entries' runs and an Entry in two Lists (the later
//   one wins as Owner or ParentList). But a CAPREF or List that leads back to one of its own
//   ancestors would make every walk of the tree endless, so such a file answers
//   ResultBadOffset, as does nesting deeper than MaxNestingDepth or a tree whose shared parts
//   would unfold (as every walk unfolds them) into far more objects than the file holds: more
//   than 16 times its Entries and Elements (and 65536) or more than MAXSIZE. A few hundred
//   bytes could otherwise ask a writer for billions of records.
#include "structures/Class_NwnData.h"
#include "structures/Header_Version.h"

#include <algorithm>
#include <charconv>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string_view>

namespace vesk {

struct TBicVariantAccess {
    // A STRREF's pair as found in the file (trivial, so that a reader's array of 256 costs
    // nothing to set up).
    struct TLoadedPair {
        std::int32_t Language;
        std::uint32_t Size;
        const char* Chars;
        std::string_view Text() const { return std::string_view(Chars, Size); }
    };
    // Moves a freshly read value into an Element's (fresh) value.
    static void Take(TBicVariant& dst, TBicVariant& src) {
        std::swap(dst.Slot, src.Slot);
        std::swap(dst.FType, src.FType);
        const std::uint8_t full = dst.FFull, arena = dst.FArena;
        dst.FFull = src.FFull;
        dst.FArena = src.FArena;
        src.FFull = full & 1u;
        src.FArena = arena & 1u;
        dst.Reference = src.Reference;
        src.Reference = -1;
    }
    // A fresh value takes a loaded text; with an arena the text is kept there.
    static void SetText(TBicVariant& v, std::uint8_t type, std::string_view text,
                        detail::TArena* arena) {
        v.SwitchType(type);
        if (!arena || text.empty() || v.FFull || v.Slot.Text) {
            v.SetTextField(type, text);
            return;
        }
        v.Slot.Text = TBicVariant::PutText(arena->Take(TBicVariant::TextBytes(text)), text);
        v.FArena = true;
    }
    // A fresh value takes a loaded STRREF; with an arena its object and its pairs are kept
    // there, in the layout TBicStrRef::AddString builds.
    static TBicStrRef& NewStrRef(TBicVariant& v, detail::TArena* arena, const TLoadedPair* pairs,
                                 int count) {
        v.SwitchType(TypeSTRREF);
        if (!arena || v.FFull || v.Slot.StrRef) { // the ordinary way
            TBicStrRef& ref = v.StrRef();
            for (int i = 0; i < count; ++i)
                ref.AddString(pairs[i].Text(), pairs[i].Language);
            return ref;
        }
        auto* ref = new (arena->Take(sizeof(TBicStrRef))) TBicStrRef();
        v.Slot.StrRef = ref;
        v.FArena = true;
        if (count == 0) return *ref;
        std::size_t bytes = sizeof(TBicStrRef::TPacked);
        for (int i = 0; i < count; ++i)
            bytes += TBicStrRef::PairBytes(pairs[i].Text());
        auto* block = static_cast<unsigned char*>(arena->Take(bytes));
        const TBicStrRef::TPacked header{static_cast<std::uint16_t>(count), 1,
                                         static_cast<std::uint32_t>(bytes)};
        std::memcpy(block, &header, sizeof header);
        unsigned char* p = block + sizeof header;
        for (int i = 0; i < count; ++i)
            p = TBicStrRef::PutPair(p, pairs[i].Language, pairs[i].Text());
        ref->Packed = reinterpret_cast<TBicStrRef::TPacked*>(block);
        return *ref;
    }
    static void SetBits(TBicVariant& v, std::uint8_t type, std::uint64_t bits) {
        v.InitScalar(type, bits);
    }
};

namespace {

std::uint32_t Word(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

// True when [pos, pos + n) lies inside a stream of the given size.
bool Inside(std::int64_t pos, std::int64_t n, std::int64_t size) {
    return pos >= 0 && n >= 0 && pos + n <= size;
}

// A STRING's or DATREF's length word: unsigned where the bytes are there (a value of 2 GiB or
// more in a big file), else signed as it always was (a length of 2^31 or more that the stream
// cannot hold reads as 0 or less, an empty value).
std::int64_t ValueLength(std::uint32_t word, std::int64_t at, std::int64_t size) {
    if (Inside(at, word, size)) return word;
    return static_cast<std::int32_t>(word);
}

std::string_view WithoutTrailingNuls(const std::uint8_t* p, std::size_t n) {
    while (n > 0 && p[n - 1] == 0)
        --n;
    return std::string_view(reinterpret_cast<const char*>(p), n);
}

// "00" to "99", for the log's numbers.
constexpr char DigitPairs[] =
    "0001020304050607080910111213141516171819202122232425262728293031323334353637383940414243444546"
    "4748495051525354555657585960616263646566676869707172737475767778798081828384858687888990919293"
    "949596979899";

// The log's lines in one text, each ended with CR LF. A big file logs tens of thousands of
// member lines at level 2, so the frequent ones are put together by hand (Append...), not
// formatted one text at a time.
class TLoadLog {
public:
    TLoadLog(const std::string& fileName, int level, std::string& text)
        : FileName(fileName), Level(level), Text(text) {
        Text.clear();
    }
    void Add(const std::string& line) {
        if (Level < 1) return;
        Text += line;
        Text += "\r\n";
    }
    // A printf-formatted line, formatted in place (a line longer than the buffer is rare).
    __attribute__((format(printf, 2, 3))) void AddFormat(const char* fmt, ...) {
        if (Level < 1) return;
        char buf[512];
        va_list args;
        va_start(args, fmt);
        va_list again;
        va_copy(again, args);
        const int n = std::vsnprintf(buf, sizeof buf, fmt, args);
        va_end(args);
        if (n >= 0 && static_cast<std::size_t>(n) < sizeof buf) {
            Text.append(buf, static_cast<std::size_t>(n));
        } else if (n > 0) {
            const std::size_t at = Text.size();
            Text.resize(at + static_cast<std::size_t>(n) + 1);
            std::vsnprintf(Text.data() + at, static_cast<std::size_t>(n) + 1, fmt, again);
            Text.resize(at + static_cast<std::size_t>(n));
        }
        va_end(again);
        Text += "\r\n";
    }
    // Room for the lines to come, so that a long log is not copied as it grows.
    void Expect(std::size_t bytes) {
        if (Level >= 1) Text.reserve(Text.size() + bytes);
    }
    // The pieces of a line put together by hand: a number right-aligned in a width (printf's
    // "%4d"), a text left-aligned in one ("%-16s"); texts end at a NUL, as printf's do.
    struct TRight {
        std::int64_t N;
        int Width;
    };
    struct TLeft {
        const std::string& S;
        std::size_t Width;
    };
    // An Element's value as its display text, cut short where it would be huge: a VOID shows
    // its first MaxLoggedBytes bytes, a text its first MaxLoggedText characters, each then
    // followed by "... (N bytes)". A 1 GB blob would otherwise log 3 GB of hex.
    struct TValue {
        const TBicVariant& V;
    };
    static constexpr std::size_t MaxLoggedBytes = 64;
    static constexpr std::size_t MaxLoggedText = 64 << 10;
    template <class... T> void AddLine(const T&... pieces) {
        if (Level < 1) return;
        (Put(pieces), ...);
        Text += "\r\n";
    }
    // "<prefix><n right-aligned in width>" and, when given, ": <label>".
    void AddNumbered(std::string_view prefix, std::int64_t n, int width,
                     const std::string* label = nullptr) {
        if (!label)
            AddLine(prefix, TRight{n, width});
        else
            AddLine(prefix, TRight{n, width}, ": ", *label);
    }
    // Lines end with CR LF; the file is replaced. Nothing is written at level 0; without a
    // file name the text stays in the structure's LoadLog.
    void Save() {
        if (Level < 1 || FileName.empty()) return;
        try {
            SaveBytesToFile(FileName,
                            std::span<const std::uint8_t>(
                                reinterpret_cast<const std::uint8_t*>(Text.data()), Text.size()));
        } catch (const EStreamError&) {
            return; // a log that cannot be written fails no load: its text stays in LoadLog
        }
        std::string().swap(Text); // a big file's log is not held twice
    }

private:
    std::string FileName;
    int Level;
    std::string& Text;

    void Put(std::string_view s) { Text += s; }
    void Put(const char* s) { Text += s; }
    void Put(const std::string& s) { Text += std::string_view(s.c_str()); }
    // The number is written two digits at a time from the right, and with its padding in one
    // piece: std::to_chars and a second append were a sixth of a big file's level-2 log.
    void Put(const TRight& r) {
        char digits[48];
        char* const end = digits + sizeof digits;
        char* first = end;
        if (r.N >= 0) {
            auto rest = static_cast<std::uint64_t>(r.N);
            while (rest >= 100) {
                first -= 2;
                std::memcpy(first, DigitPairs + 2 * (rest % 100), 2);
                rest /= 100;
            }
            if (rest >= 10) {
                first -= 2;
                std::memcpy(first, DigitPairs + 2 * rest, 2);
            } else {
                *--first = static_cast<char>('0' + rest);
            }
        } else {
            char sign[24];
            const auto n = static_cast<std::size_t>(std::to_chars(sign, sign + 24, r.N).ptr - sign);
            first -= n;
            std::memcpy(first, sign, n);
        }
        const auto length = static_cast<int>(end - first);
        if (length < r.Width) {
            const auto pad = static_cast<std::size_t>(r.Width - length);
            if (pad <= static_cast<std::size_t>(first - digits)) {
                first -= pad;
                std::memset(first, ' ', pad);
            } else {
                Text.append(pad, ' ');
            }
        }
        Text.append(first, static_cast<std::size_t>(end - first));
    }
    void Put(const TValue& v) {
        std::size_t total = 0;
        if (v.V.Type() == TypeDATREF) {
            static const char hex[] = "0123456789ABCDEF";
            const auto& bytes = v.V.Bytes();
            total = bytes.size();
            const std::size_t n = std::min(total, MaxLoggedBytes);
            for (std::size_t i = 0; i < n; ++i) {
                const char piece[3] = {hex[bytes[i] >> 4], hex[bytes[i] & 15], ' '};
                Text.append(piece, 3);
            }
            if (total <= MaxLoggedBytes) return;
        } else if (v.V.HasStoredText()) {
            const std::string_view text = v.V.TextView();
            total = text.size();
            Text += text.substr(0, MaxLoggedText);
            if (total <= MaxLoggedText) return;
        } else {
            v.V.AppendText(Text);
            return;
        }
        Text += "... (";
        Put(TRight{static_cast<std::int64_t>(total), 0});
        Text += " bytes)";
    }
    void Put(const TLeft& l) {
        const std::string_view s(l.S.c_str());
        Text += s;
        if (s.size() < l.Width) Text.append(l.Width - s.size(), ' ');
    }
};

using TRight = TLoadLog::TRight;
using TLeft = TLoadLog::TLeft;

} // namespace

bool TNwnData::ReadValueInto(TMemoryStream& stream, std::uint8_t type, std::int64_t varDataOffset,
                             TBicVariant& value, detail::TArena* arena) {
    const std::int64_t size = stream.Size();
    if (stream.Remaining() < 4) return false;
    if (IsInlineType(type)) {
        value.ReadInline(stream, type, 4);
        return true;
    }
    // The data word is an unsigned offset into the field data; Reference keeps its bits.
    const std::uint32_t offset = Word(stream.Data() + stream.Position());
    const auto word = static_cast<std::int32_t>(offset);
    stream.Seek(stream.Position() + 4);
    const std::int64_t p = varDataOffset + offset;
    const std::uint8_t* data = stream.Data();
    switch (type) {
    case TypeUINT64:
    case TypeINT64:
    case TypeDOUBLE: {
        value.Reference = word;
        if (!Inside(p, 8, size)) return false;
        const std::uint64_t bits = static_cast<std::uint64_t>(Word(data + p)) |
                                   (static_cast<std::uint64_t>(Word(data + p + 4)) << 32);
        TBicVariantAccess::SetBits(value, type, bits);
        return true;
    }
    case TypeSTRING:
    case TypeRESREF: {
        value.Reference = word;
        const int lengthSize = type == TypeSTRING ? 4 : 1;
        if (!Inside(p, lengthSize, size)) return false;
        const std::int64_t n =
            type == TypeSTRING ? ValueLength(Word(data + p), p + 4, size) : data[p];
        std::string_view text;
        if (n > 0) {
            if (!Inside(p + lengthSize, n, size)) return false;
            text = WithoutTrailingNuls(data + p + lengthSize, static_cast<std::size_t>(n));
        }
        TBicVariantAccess::SetText(value, type, text, arena);
        return true;
    }
    case TypeSTRREF: {
        value.Reference = word;
        if (!Inside(p, 12, size)) return false;
        const int count = static_cast<int>(Word(data + p + 8) & 0xFFu);
        TBicVariantAccess::TLoadedPair pairs[256];
        int read = 0;
        std::int64_t q = p + 12;
        for (; read < count; ++read) {
            if (!Inside(q, 8, size)) break;
            const std::int32_t language = static_cast<std::int32_t>(Word(data + q));
            const std::int64_t n = Word(data + q + 4);
            if (!Inside(q + 8, n, size)) break;
            const std::string_view text =
                WithoutTrailingNuls(data + q + 8, static_cast<std::size_t>(n));
            pairs[read] = {language, static_cast<std::uint32_t>(text.size()), text.data()};
            q += 8 + n;
        }
        TBicStrRef& ref = TBicVariantAccess::NewStrRef(value, arena, pairs, read);
        ref.TotalSize = static_cast<std::int32_t>(Word(data + p));
        ref.StringRef = Word(data + p + 4);
        return true;
    }
    case TypeDATREF: {
        value.Reference = word;
        if (!Inside(p, 4, size)) return false;
        const std::int64_t n = ValueLength(Word(data + p), p + 4, size);
        value.SetType(TypeDATREF);
        if (n > 0) {
            if (!Inside(p + 4, n, size)) {
                value.SetType(TypeINVALID);
                return false;
            }
            value.SetBytes(std::vector<std::uint8_t>(data + p + 4, data + p + 4 + n));
        }
        return true;
    }
    case TypeCAPREF:
    case TypeLIST:
        value.Reference = word;
        value.SetType(type);
        return true;
    default:
        return false;
    }
}

std::unique_ptr<TBicVariant> TNwnData::ReadValue(TMemoryStream& stream, std::uint8_t type,
                                                 std::int32_t varDataOffset) {
    auto value = std::make_unique<TBicVariant>();
    auto scratch = std::make_unique<TBicVariant>();
    if (ReadValueInto(stream, type, static_cast<std::uint32_t>(varDataOffset), *scratch))
        return scratch;
    value->Reference = scratch->Reference;
    return value;
}

// The steps of one load, sharing the stream, the header and the log.
struct TLoader {
    TNwnData& Data;
    TMemoryStream& Stream;
    TLoadLog Log;
    TITPHeader Header;
    std::int64_t Size;
    int Level;
    int FirstLabel, FirstEntry;
    std::vector<TBicList*> NewLists;
    std::vector<TLabel> FileLabels; // the file's labels, each shared by the Elements bearing it
    std::vector<TBicElement*> NewElements; // the file's Elements by number
    // The tree in numbers, for CheckTree: per Element its child (an Entry number, -2 - a List
    // number, or -1), and the Elements of each Entry and the Entries of each List in runs.
    std::vector<std::int32_t> Child;
    std::vector<std::int32_t> EntryRuns, EntryStart;
    std::vector<std::int32_t> ListRuns, ListStart;

    TLoader(TNwnData& data, TMemoryStream& stream)
        : Data(data), Stream(stream), Log(data.LogFileName, data.LogLevel, data.LoadLog),
          Size(stream.Size()), Level(data.LogLevel),
          FirstLabel(static_cast<int>(data.Labels.size())),
          FirstEntry((data.Entries.Compact(), data.Entries.Count())) {}

    TResult Fail(TResult code) {
        Log.AddFormat("ERROR (offset %lld): %s", static_cast<long long>(Stream.Position()),
                      ResultText(code).c_str());
        Log.Save();
        return code;
    }
    bool Items(std::int64_t count) const { return Level >= 3 || (Level >= 2 && count <= 5000); }
    void Title(const char* title) {
        if (Level >= 2) {
            Log.Add("");
            Log.Add(title);
        }
    }
    // The header's offsets and sizes are unsigned words; only a header cut short (a stream of
    // under 56 bytes) leaves the -1 of a word that could not be read.
    std::int64_t H(std::int32_t word) const {
        return Size >= 56 ? static_cast<std::int64_t>(static_cast<std::uint32_t>(word)) : word;
    }
    std::int64_t Count(std::int32_t word) const { return std::max<std::int64_t>(H(word), 0); }
    // A block must lie inside the stream; one that would end past what the format can hold is
    // too large for it rather than corrupt.
    TResult CheckBlock(std::int64_t start, std::int64_t length) const {
        if (start < 0) return ResultBadOffset;
        const std::int64_t end = start + std::max<std::int64_t>(length, 0);
        if (end > MaxStructureSize) return ResultTooLarge;
        return end <= Size ? ResultSucceeded : ResultBadOffset;
    }
    // The tables hold no gaps while a load runs (Run closes them first), so the loader reads
    // their positions directly.
    TBicEntry* EntryNo(std::int64_t i) const {
        return Data.Entries.Items[static_cast<std::size_t>(FirstEntry + i)];
    }
    TBicElement* ElementNo(std::int64_t i) const {
        return NewElements[static_cast<std::size_t>(i)];
    }

    TResult Run();
    TResult ReadLabels();
    TResult ReadEntries();
    TResult ReadElements();
    TResult ReadLists();
    TResult ReadMultiMap();
    TResult CheckTree();
};

TResult TLoader::Run() {
    if (Level >= 1) {
        if (!Data.LogFileName.empty()) {
            Log.Add(Data.LogFileName);
            Log.Add("");
        }
        Log.Add("Vesk version: " + VersionText());
        Log.Add("This is a diagnostics log that can be used by the developers to troubleshoot "
                "Vesk if it can't load your BIC. You can safely delete this file.");
        Log.Add("");
    }
    ReadItpHeader(Stream, Header);
    if (Level >= 2) {
        // About the length of the item lines each block will log.
        const auto n = [this](std::int32_t word, std::size_t bytes) {
            return static_cast<std::size_t>(Count(word)) * bytes;
        };
        std::size_t expected = 4096;
        if (Items(Count(Header.VarNameCount))) expected += n(Header.VarNameCount, 32);
        if (Items(Count(Header.EntryCount)))
            expected += n(Header.EntryCount, 96) + n(Header.ElementCount, 40);
        if (Items(Count(Header.ElementCount))) expected += n(Header.ElementCount, 72);
        Log.Expect(std::min<std::size_t>(expected, std::size_t(1) << 28));
    }
    Data.Signature = Header.Signature;
    Data.Version = Header.Version;
    if (Level >= 2) {
        Log.Add("File format: " + Header.Signature + Header.Version);
        Log.Add("");
        Log.Add("HEADER:");
        Log.AddFormat("  %-16s: %s%s", "SIG", Header.Signature.c_str(), Header.Version.c_str());
        const std::pair<const char*, std::int32_t> numbers[] = {
            {"EntryOffset", Header.EntryOffset},       {"EntryCount", Header.EntryCount},
            {"ElementOffset", Header.ElementOffset},   {"ElementCount", Header.ElementCount},
            {"VarNameOffset", Header.VarNameOffset},   {"VarNameCount", Header.VarNameCount},
            {"VarDataOffset", Header.VarDataOffset},   {"VarDataSize", Header.VarDataSize},
            {"MultiMapOffset", Header.MultiMapOffset}, {"MultiMapSize", Header.MultiMapSize},
            {"ListOffset", Header.ListOffset},         {"ListSize", Header.ListSize}};
        for (const auto& [name, value] : numbers)
            Log.AddFormat("  %-16s: %lld", name, static_cast<long long>(H(value)));
    }
    if (Size > MaxStructureSize) return Fail(ResultTooLarge);
    TResult r;
    if ((r = ReadLabels()) != ResultSucceeded) return r;
    if ((r = ReadEntries()) != ResultSucceeded) return r;
    if ((r = ReadElements()) != ResultSucceeded) return r;
    if ((r = ReadLists()) != ResultSucceeded) return r;
    if ((r = ReadMultiMap()) != ResultSucceeded) return r;
    if ((r = CheckTree()) != ResultSucceeded) return r;
    if (Level >= 1) {
        Log.Add("");
        Log.Add("Done.");
    }
    Log.Save();
    Data.Loaded = true;
    return ResultSucceeded;
}

TResult TLoader::ReadLabels() {
    Title("VARNAME:");
    const std::int64_t count = H(Header.VarNameCount);
    if (const TResult r = CheckBlock(H(Header.VarNameOffset), count * 16); r != ResultSucceeded)
        return Fail(r);
    Stream.Seek(H(Header.VarNameOffset));
    const bool items = Items(count);
    if (count > 0) {
        Data.Labels.reserve(Data.Labels.size() + static_cast<std::size_t>(count));
        FileLabels.reserve(static_cast<std::size_t>(count));
    }
    for (std::int64_t i = 0; i < count; ++i) {
        std::string label;
        ReadFixedText(Stream, 16, label);
        if (items) Log.AddLine("  [", TRight{i, 4}, "]: ", label);
        FileLabels.emplace_back(label);
        Data.Labels.push_back(std::move(label));
    }
    return ResultSucceeded;
}

TResult TLoader::ReadEntries() {
    Title("ENTRIES:");
    const std::int64_t count = H(Header.EntryCount);
    const std::int64_t offset = H(Header.EntryOffset);
    if (const TResult r = CheckBlock(offset, count * 12); r != ResultSucceeded) return Fail(r);
    Stream.Seek(offset);
    const bool items = Items(count);
    if (count > 0) {
        if (Data.Entries.Count() + count > Data.Entries.Capacity())
            Data.Entries.SetCapacity(Data.Entries.Count() + count);
        Data.Entries.Store.Reserve(static_cast<std::size_t>(count));
    }
    // The block lies inside the stream (checked above), so records are read in place.
    const std::uint8_t* records = Stream.Data() + offset;
    TBicEntry templ;
    for (std::int64_t i = 0; i < count; ++i) {
        const std::uint8_t* r = records + 12 * i;
        templ.Code = Word(r);
        templ.FileDataField = static_cast<std::int32_t>(Word(r + 4));
        templ.FileFieldCount = static_cast<std::int32_t>(Word(r + 8));
        TBicEntry* e = Data.Entries.AddCopy(templ);
        e->Index = static_cast<std::int32_t>(i);
        if (items)
            Log.AddLine("  [", TRight{i, 4}, "]: Code ",
                        TRight{static_cast<std::int32_t>(templ.Code), 6}, ", Offset ",
                        TRight{templ.FileDataField, 6}, ", Count ",
                        TRight{templ.FileFieldCount, 4});
    }
    Stream.Seek(offset + 12 * std::max<std::int64_t>(count, 0));
    Data.Entries.InvalidateIndexCache();
    return ResultSucceeded;
}

TResult TLoader::ReadElements() {
    Title("ELEMENTS:");
    const std::int64_t count = H(Header.ElementCount);
    const std::int64_t offset = H(Header.ElementOffset);
    if (const TResult r = CheckBlock(offset, count * 12); r != ResultSucceeded) return Fail(r);
    Stream.Seek(offset);
    const bool items = Items(count);
    if (count > 0) {
        if (Data.Elements.Count() + count > Data.Elements.Capacity())
            Data.Elements.SetCapacity(Data.Elements.Count() + count);
        Data.Elements.Store.Reserve(static_cast<std::size_t>(count));
        // Loaded texts take about the room of the file's field data: blocks of a quarter of
        // it leave little over.
        Data.Elements.Texts.SetBlockSize(std::min<std::size_t>(
            static_cast<std::size_t>(Count(Header.VarDataSize)) / 4, 256u << 10));
    }
    const std::int64_t entryCount = Count(Header.EntryCount);
    const std::int64_t varDataOffset = H(Header.VarDataOffset);
    if (count > 0) {
        Child.reserve(static_cast<std::size_t>(count));
        NewElements.reserve(static_cast<std::size_t>(count));
    }
    TBicVariant value;
    for (std::int64_t i = 0; i < count; ++i) {
        const std::int64_t at = offset + 12 * i;
        const std::uint8_t* r = Stream.Data() + at;
        const std::int32_t type = static_cast<std::int32_t>(Word(r));
        Stream.Seek(at + 4);
        if (type < 0 || type > 15) return Fail(ResultInvalidType);
        const std::int32_t labelIndex = static_cast<std::int32_t>(Word(r + 4));
        Stream.Seek(at + 8);
        const std::int64_t labelAt = static_cast<std::int64_t>(FirstLabel) + labelIndex;
        // A label past the table is damage like any other: a result, not an error raised.
        if (labelIndex < 0 || labelAt >= static_cast<std::int64_t>(Data.Labels.size()))
            return Fail(ResultBadOffset);
        if (IsInlineType(type)) {
            // Most Elements: the value is the data word itself, read straight into place.
            Child.push_back(-1);
            TBicElement* e = Data.Elements.NewItem();
            NewElements.push_back(e);
            e->Type = static_cast<std::uint8_t>(type);
            e->LabelIndex = labelIndex;
            e->Label = FileLabels[static_cast<std::size_t>(labelIndex)];
            e->Index = static_cast<std::int32_t>(i);
            TBicVariantAccess::SetBits(e->Value, static_cast<std::uint8_t>(type), Word(r + 8));
            Stream.Seek(at + 12);
            if (items)
                Log.AddLine("  [", TRight{i, 4}, "]: ", TLeft{e->Label.str(), 16}, ", type ",
                            TLeft{TypeName(type), 8}, ", data ", TLoadLog::TValue{e->Value});
            continue;
        }
        if (!Data.ReadValueInto(Stream, static_cast<std::uint8_t>(type), varDataOffset, value,
                                &Data.Elements.Texts) ||
            value.Type() == TypeINVALID) {
            return Fail(ResultInvalidType);
        }
        TBicEntry* nested = nullptr;
        if (type == TypeCAPREF) {
            if (value.Reference < 0 || value.Reference >= entryCount)
                return Fail(ResultBadStructRef);
            nested = EntryNo(value.Reference);
        }
        Child.push_back(type == TypeCAPREF ? value.Reference
                        : type == TypeLIST ? -2 - static_cast<std::int32_t>(NewLists.size())
                                           : -1);
        TBicElement* e = Data.Elements.NewItem();
        NewElements.push_back(e);
        e->Type = static_cast<std::uint8_t>(type);
        e->LabelIndex = labelIndex;
        e->Label = FileLabels[static_cast<std::size_t>(labelIndex)];
        e->Index = static_cast<std::int32_t>(i);
        TBicVariantAccess::Take(e->Value, value);
        value.SetType(TypeINVALID);
        e->Value.SetStruct(nested);
        if (type == TypeLIST) {
            TBicList* list = Data.Lists.NewItem();
            list->OwnerElement = e;
            e->Value.SetList(list);
            NewLists.push_back(list);
        }
        if (items)
            Log.AddLine("  [", TRight{i, 4}, "]: ", TLeft{e->Label.str(), 16}, ", type ",
                        TLeft{TypeName(type), 8}, ", data ", TLoadLog::TValue{e->Value});
    }
    return ResultSucceeded;
}

TResult TLoader::ReadLists() {
    Title("LISTS:");
    const std::int64_t listOffset = H(Header.ListOffset);
    if (const TResult r = CheckBlock(listOffset, H(Header.ListSize)); r != ResultSucceeded)
        return Fail(r);
    const std::int64_t listSize = Count(Header.ListSize);
    const std::int64_t entryCount = Count(Header.EntryCount);
    const bool items = Items(static_cast<std::int64_t>(NewLists.size()));
    ListStart.reserve(NewLists.size() + 1);
    // The Lists' references take twice the room of their words in the list block (in blocks of
    // at most 4 MB: a file's claims do not make one huge block).
    detail::TArena& refs = Data.Lists.Refs;
    refs.SetBlockSize(std::min<std::size_t>(static_cast<std::size_t>(listSize) * 2, 4u << 20));
    for (std::size_t n = 0; n < NewLists.size(); ++n) {
        ListStart.push_back(static_cast<std::int32_t>(ListRuns.size()));
        TBicList* list = NewLists[n];
        const TBicElement* owner = list->OwnerElement;
        // The data word: an unsigned offset into the list block.
        const std::int64_t at = static_cast<std::uint32_t>(owner->Value.Reference);
        if (!Inside(at, 4, listSize)) return Fail(ResultBadOffset);
        Stream.Seek(listOffset + at);
        list->FileCount = ReadInt32(Stream);
        const std::int64_t count = std::max<std::int32_t>(list->FileCount, 0);
        if (!Inside(at + 4, count * 4, listSize)) return Fail(ResultBadOffset);
        if (items)
            Log.AddLine("  List ", TRight{static_cast<std::int64_t>(n), 4}, ", [",
                        TRight{owner->Index, 4}, "] ", owner->Label.str());
        if (count > 0) list->SetCapacity(count);
        list->Entries.Borrow(refs, static_cast<std::size_t>(count));
        // The group lies inside the list block (checked above): its words are read in place.
        const std::int64_t first = listOffset + at + 4;
        const std::uint8_t* words = Stream.Data() + first;
        for (std::int64_t k = 0; k < count; ++k) {
            const std::int32_t number = static_cast<std::int32_t>(Word(words + 4 * k));
            if (number < 0 || number >= entryCount) {
                Stream.Seek(first + 4 * (k + 1)); // the error names the place after the word
                return Fail(ResultBadListEntry);
            }
            TBicEntry* e = EntryNo(number);
            list->AppendEntry(e);
            e->ParentList = list;
            ListRuns.push_back(number);
            if (items) Log.AddNumbered("    Entry ", number, 4);
        }
        Stream.Seek(first + 4 * count);
    }
    ListStart.push_back(static_cast<std::int32_t>(ListRuns.size()));
    return ResultSucceeded;
}

TResult TLoader::ReadMultiMap() {
    Title("MULTIMAP:");
    if (const TResult r = CheckBlock(H(Header.MultiMapOffset), H(Header.MultiMapSize));
        r != ResultSucceeded)
        return Fail(r);
    const std::int64_t mmSize = Count(Header.MultiMapSize);
    const std::uint8_t* block = Stream.Data() + H(Header.MultiMapOffset);
    const std::int64_t elementCount = Count(Header.ElementCount);
    const std::int64_t entryCount = Count(Header.EntryCount);
    const bool items = Items(entryCount);
    std::int64_t pos = 0; // read position inside the block
    EntryStart.reserve(static_cast<std::size_t>(entryCount) + 1);
    EntryRuns.reserve(static_cast<std::size_t>(elementCount));
    // The Entries' references in one block: as many as the Entries announce, at most what the
    // block's words and the one-Element Entries can hold.
    std::int64_t announced = 0;
    for (std::int64_t j = 0; j < entryCount; ++j)
        announced += std::max<std::int32_t>(EntryNo(j)->FileFieldCount, 0);
    detail::TArena& refs = Data.Entries.Refs;
    refs.SetBlockSize(std::min<std::size_t>(
        static_cast<std::size_t>(std::min(announced, mmSize / 4 + entryCount)) *
            sizeof(TBicElement*),
        4u << 20));
    for (std::int64_t j = 0; j < entryCount; ++j) {
        EntryStart.push_back(static_cast<std::int32_t>(EntryRuns.size()));
        TBicEntry* entry = EntryNo(j);
        const std::int32_t count = entry->FileFieldCount;
        if (count == 1) {
            const std::int32_t number = entry->FileDataField;
            if (number < 0 || number >= elementCount) return Fail(ResultBadFieldIndex);
            TBicElement* el = ElementNo(number);
            entry->Elements.Borrow(refs, 1);
            entry->AppendElement(el);
            el->Owner = entry;
            EntryRuns.push_back(number);
            if (items) {
                Log.AddNumbered("  Entry ", j, 4);
                Log.AddNumbered("    Member Element ", number, 4, &el->Label.str());
            }
            continue;
        }
        // The data word of a run: an unsigned offset into the multimap block.
        const std::int64_t runAt = static_cast<std::uint32_t>(entry->FileDataField);
        if (count > 0 && !Inside(runAt, static_cast<std::int64_t>(count) * 4, mmSize)) {
            Log.AddFormat("ERROR (mmap offset %lld): %s", static_cast<long long>(pos),
                          ResultText(ResultBadOffset).c_str());
            Log.Save();
            return ResultBadOffset;
        }
        if (items)
            Log.AddLine("  Entry ", TRight{j, 4}, " (mmap offset ", TRight{entry->FileDataField, 6},
                        ")");
        if (count <= 0) continue;
        pos = runAt;
        entry->SetCapacity(count);
        entry->Elements.Borrow(refs, static_cast<std::size_t>(count));
        for (std::int32_t k = 0; k < count; ++k) {
            const std::int32_t number = static_cast<std::int32_t>(Word(block + pos));
            pos += 4;
            if (number < 0 || number >= elementCount) return Fail(ResultBadFieldIndex);
            TBicElement* el = ElementNo(number);
            entry->Elements.push_back(el); // within the capacity set above
            el->Owner = entry;
            EntryRuns.push_back(number);
            if (items) Log.AddNumbered("    Member element ", number, 4, &el->Label.str());
        }
    }
    EntryStart.push_back(static_cast<std::int32_t>(EntryRuns.size()));
    return ResultSucceeded;
}

// Refuses cycles, nesting deeper than MaxNestingDepth and shared parts that would unfold into
// far more objects than the file holds, in one iterative pass over the tree in numbers (so no input
// can exhaust the stack, and a big file is not walked object by object once more).
TResult TLoader::CheckTree() {
    const std::int64_t count = static_cast<std::int64_t>(EntryStart.size()) - 1;
    if (count <= 0) return ResultSucceeded;
    enum : std::uint8_t { White, Grey, Black };
    std::vector<std::uint8_t> state(static_cast<std::size_t>(count), White);
    std::vector<std::int32_t> height(static_cast<std::size_t>(count), 0);
    std::vector<std::int64_t> unfolded(static_cast<std::size_t>(count), 0);
    const std::int64_t unfoldLimit = std::min<std::int64_t>(
        MAXSIZE, 16 * (count + static_cast<std::int64_t>(Child.size())) + 65536);

    // Per Entry on the path: where its walk through its children stands.
    struct TFrame {
        std::int32_t Entry;
        std::int32_t K;       // next Element of the Entry's run
        std::int32_t M, MEnd; // next Entry of the List being gone through
    };
    auto nextChild = [&](TFrame& f) -> std::int32_t {
        while (true) {
            if (f.M < f.MEnd) return ListRuns[static_cast<std::size_t>(f.M++)];
            if (f.K >= EntryStart[static_cast<std::size_t>(f.Entry) + 1]) return -1;
            const std::int32_t element = EntryRuns[static_cast<std::size_t>(f.K++)];
            const std::int32_t c = Child[static_cast<std::size_t>(element)];
            if (c >= 0) return c;
            if (c <= -2) {
                const std::size_t l = static_cast<std::size_t>(-2 - c);
                f.M = ListStart[l];
                f.MEnd = ListStart[l + 1];
            }
        }
    };
    std::vector<TFrame> stack;
    const auto at = [](std::int32_t i) { return static_cast<std::size_t>(i); };
    for (std::int32_t start = 0; start < count; ++start) {
        if (state[at(start)] != White) continue;
        state[at(start)] = Grey;
        stack.push_back({start, EntryStart[at(start)], 0, 0});
        while (!stack.empty()) {
            const std::int32_t c = nextChild(stack.back());
            if (c >= 0) {
                if (state[at(c)] == Grey) return Fail(ResultBadOffset); // back to an ancestor
                if (state[at(c)] == White) {
                    state[at(c)] = Grey;
                    stack.push_back({c, EntryStart[at(c)], 0, 0});
                }
                continue;
            }
            // Every child is done: the Entry's height and the size of its unfolded tree.
            const std::int32_t j = stack.back().Entry;
            stack.pop_back();
            std::int32_t h = 0;
            std::int64_t size = 1 + (EntryStart[at(j) + 1] - EntryStart[at(j)]);
            TFrame again{j, EntryStart[at(j)], 0, 0};
            for (std::int32_t d; (d = nextChild(again)) >= 0;) {
                h = std::max(h, height[at(d)]);
                size = std::min<std::int64_t>(size + unfolded[at(d)], unfoldLimit + 1);
            }
            height[at(j)] = h + 1;
            unfolded[at(j)] = size;
            state[at(j)] = Black;
            if (height[at(j)] > TNwnData::MaxNestingDepth || size > unfoldLimit)
                return Fail(ResultBadOffset);
        }
    }
    return ResultSucceeded;
}

TResult TNwnData::LoadStructure(TMemoryStream* stream) {
    if (!stream) return ResultUnexpectedData;
    TLoader loader(*this, *stream);
    return loader.Run();
}

} // namespace vesk
