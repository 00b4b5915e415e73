#include "structures/Header_Packages.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cstring>

namespace vesk {

namespace {

// A little-endian word, straight from the bytes: a big package has tens of thousands of keys.
std::int32_t LittleWord(const std::uint8_t* p) {
    return static_cast<std::int32_t>(std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 |
                                     std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24);
}

// Length of a 16-byte key name without its trailing NULs (a NUL inside the name stays).
std::size_t NameLength(const std::uint8_t* key) {
    if constexpr (std::endian::native == std::endian::little) {
        std::uint64_t low, high;
        std::memcpy(&low, key, 8);
        std::memcpy(&high, key + 8, 8);
        if (high) return 16 - static_cast<std::size_t>(std::countl_zero(high)) / 8;
        if (low) return 8 - static_cast<std::size_t>(std::countl_zero(low)) / 8;
        return 0;
    } else {
        std::size_t length = 16;
        while (length > 0 && key[length - 1] == 0)
            --length;
        return length;
    }
}

// Checks and reads the header and both lists, handing the records to Each a part at a time (it
// answers false to refuse them). ForSave also demands that the description block lie inside the
// file, since a rebuild copies it. Head holds the first bytes of the file (the header), Size is
// that of the whole file, and Read gives the bytes of one part of a list, which the checks have
// placed inside the file: so a package read from disk is read at its header and its two lists only,
// a few thousand keys at a time.
template <class TRead, class TEach>
[[nodiscard]] TResult ReadRecordsWith(TMemoryStream& head, std::int64_t size, TRead read,
                                      TMODHeader& header, bool forSave, TEach each) {
    ReadPackageHeader(head, header);
    const TMODHeader& h = header;
    if (size < PackageHeaderSize) return ResultUnexpectedData;
    if (h.Version != PackageVersion) return ResultUnknownFormat;
    const std::int64_t n = h.EntryCount;
    if (n < 0 || h.KeyListOffset < 0 || h.ResourceListOffset < 0) return ResultUnexpectedData;
    if (h.KeyListOffset + PackageKeySize * n > size ||
        h.ResourceListOffset + PackageResourceSize * n > size)
        return ResultUnexpectedData;
    if (forSave && (h.LocalizedStringOffset < 0 || h.LocalizedStringSize < 0 ||
                    std::int64_t(h.LocalizedStringOffset) + h.LocalizedStringSize > size))
        return ResultUnexpectedData;
    constexpr std::int64_t Part = 2048; // keys read at a time
    for (std::int64_t first = 0; first < n; first += Part) {
        const std::int64_t m = std::min(Part, n - first);
        TMemoryStream keys = read(h.KeyListOffset + PackageKeySize * first, PackageKeySize * m);
        TMemoryStream records =
            read(h.ResourceListOffset + PackageResourceSize * first, PackageResourceSize * m);
        if (!each(TPackageRecords{keys.Data(), records.Data(), static_cast<std::size_t>(m)}))
            return ResultUnexpectedData;
    }
    return ResultSucceeded;
}

// The same key by key; ForSave also demands that every resource lie inside the file, since a
// rebuild copies all of them.
template <class TRead, class TEach>
[[nodiscard]] TResult ReadKeysWith(TMemoryStream& head, std::int64_t size, TRead read,
                                   TMODHeader& header, bool forSave, TEach each) {
    TPackageKey k;
    return ReadRecordsWith(head, size, read, header, forSave, [&](const TPackageRecords& block) {
        for (std::size_t i = 0; i < block.Count; ++i) {
            block.KeyInto(i, k);
            if (forSave && (k.Offset < 0 || k.Size < 0 || k.Offset + k.Size > size)) return false;
            each(k);
        }
        return true;
    });
}

template <class TRead>
[[nodiscard]] TResult ReadIndexWith(TMemoryStream& head, std::int64_t size, TRead read,
                                    TPackageIndex& index, bool forSave) {
    index.Keys.clear();
    return ReadKeysWith(head, size, read, index.Header, forSave, [&](const TPackageKey& k) {
        // The count is checked against the file by the time the first key comes.
        if (index.Keys.empty())
            index.Keys.reserve(static_cast<std::size_t>(index.Header.EntryCount));
        index.Keys.push_back(k);
    });
}

// The same over a stream that holds the file, or its part up to the lists.
[[nodiscard]] TResult ReadIndex(TMemoryStream& stream, TPackageIndex& index, bool forSave,
                                std::int64_t size) {
    auto view = [&](std::int64_t offset, std::int64_t length) {
        return TMemoryStream::View(stream.View().subspan(static_cast<std::size_t>(offset),
                                                         static_cast<std::size_t>(length)));
    };
    return ReadIndexWith(stream, size, view, index, forSave);
}

// The first bytes of a file, as far as the header of a package reaches.
TMemoryStream HeadOf(const TFileReader& file) {
    const std::int64_t n = std::min<std::int64_t>(file.Size(), PackageHeaderSize);
    return TMemoryStream(file.ReadAt(0, static_cast<std::size_t>(n)));
}

// The reader of a part of a package file, for the lists' readers above.
auto PartsOf(const TFileReader& file) {
    return [&file](std::int64_t offset, std::int64_t length) {
        return TMemoryStream(file.ReadAt(offset, static_cast<std::size_t>(length)));
    };
}

[[nodiscard]] TResult ReadIndexOfFile(const TFileReader& file, TPackageIndex& index, bool forSave) {
    TMemoryStream head = HeadOf(file);
    return ReadIndexWith(head, file.Size(), PartsOf(file), index, forSave);
}

} // namespace

TResult ReadPackageIndex(TMemoryStream& stream, TPackageIndex& index) {
    return ReadIndex(stream, index, true, stream.Size());
}

TResult ReadPackageIndex(const TFileReader& file, TPackageIndex& index) {
    return ReadIndexOfFile(file, index, false);
}

TResult ReadPackageKeys(const TFileReader& file, TMODHeader& header,
                        const std::function<void(const TPackageKey&)>& each) {
    TMemoryStream head = HeadOf(file);
    return ReadKeysWith(head, file.Size(), PartsOf(file), header, false, each);
}

TResult ReadPackageRecords(const TFileReader& file, TMODHeader& header,
                           const std::function<void(const TPackageRecords&)>& each) {
    TMemoryStream head = HeadOf(file);
    return ReadRecordsWith(head, file.Size(), PartsOf(file), header, false,
                           [&](const TPackageRecords& block) {
                               each(block);
                               return true;
                           });
}

std::string_view TPackageRecords::Name(std::size_t i) const {
    const std::uint8_t* key = Keys + PackageKeySize * i;
    return std::string_view(reinterpret_cast<const char*>(key), NameLength(key));
}

void TPackageRecords::KeyInto(std::size_t i, TPackageKey& k) const {
    const std::string_view name = Name(i);
    k.Name.assign(name.data(), name.size());
    k.ResId = LittleWord(Keys + PackageKeySize * i + 16);
    k.Type = Type(i);
    k.Offset = LittleWord(Resources + PackageResourceSize * i);
    k.Size = Size(i);
}

namespace {

// The pairs "00" to "99", for writing numbers two digits at a time.
constexpr auto DigitPairs = [] {
    std::array<char, 200> pairs{};
    for (int i = 0; i < 100; ++i) {
        pairs[static_cast<std::size_t>(2 * i)] = static_cast<char>('0' + i / 10);
        pairs[static_cast<std::size_t>(2 * i + 1)] = static_cast<char>('0' + i % 10);
    }
    return pairs;
}();

// The 16-byte name field of a key for the listing, when its name does not start with a blank:
// the key's bytes up to the last one above a space (TrimView's end), then spaces; made a word
// at a time. False when the name starts with a blank.
bool NameField(const std::uint8_t* key, char* field) {
    if (std::endian::native != std::endian::little || key[0] <= ' ') return false;
    constexpr std::uint64_t Ones = 0x0101010101010101u;
    auto above = [](std::uint64_t x) { // the top bit of every byte above a space
        return (((x & (0x7F * Ones)) + 0x5F * Ones) | x) & (0x80 * Ones);
    };
    auto kept = [](std::size_t n) { // mask of the first N bytes of a word
        return n >= 8 ? ~std::uint64_t(0) : (std::uint64_t(1) << (8 * n)) - 1;
    };
    std::uint64_t word[2];
    std::memcpy(word, key, 16);
    const std::uint64_t low = above(word[0]), high = above(word[1]);
    const std::size_t length =
        high ? 16 - static_cast<std::size_t>(std::countl_zero(high)) / 8
             : 8 - static_cast<std::size_t>(std::countl_zero(low)) / 8; // low holds key[0]
    const std::uint64_t keepLow = kept(length), keepHigh = kept(length > 8 ? length - 8 : 0);
    word[0] = (word[0] & keepLow) | (0x20 * Ones & ~keepLow);
    word[1] = (word[1] & keepHigh) | (0x20 * Ones & ~keepHigh);
    std::memcpy(field, word, 16);
    return true;
}

} // namespace

char* FormatPackageListing(const TPackageRecords& records, char* out) {
    // Put together by hand, whole fields at a time where the text allows: printf, and even
    // string appends, were most of the time of a listing of 50,000 resources. Most packages
    // hold runs of one type.
    std::int32_t lastType = -1;
    std::string ext;
    for (std::size_t i = 0; i < records.Count; ++i) {
        if (!NameField(records.Keys + PackageKeySize * i, out)) {
            const std::string_view name = TrimView(records.Name(i)).substr(0, 16);
            std::memset(out, ' ', 16);
            std::memcpy(out, name.data(), name.size());
        }
        out[16] = ' ';
        out += 17;
        if (const std::int32_t type = records.Type(i); type != lastType || ext.empty()) {
            lastType = type;
            ext = ResTypeToExt(type).substr(0, 16);
            if (ext.size() < 4) ext.resize(4, ' ');
        }
        if (ext.size() == 4)
            std::memcpy(out, ext.data(), 4);
        else
            std::memcpy(out, ext.data(), ext.size());
        out += ext.size();
        *out++ = ' ';
        // The size right-aligned in ten places; a resource size is a 32-bit word, so only a
        // negative one can be longer.
        std::memset(out, ' ', 10);
        const std::int64_t size = records.Size(i);
        if (size >= 0) {
            char* digit = out + 10;
            auto rest = static_cast<std::uint32_t>(size);
            while (rest >= 10) {
                digit -= 2;
                std::memcpy(digit, &DigitPairs[2 * (rest % 100)], 2);
                rest /= 100;
            }
            if (rest > 0 || digit == out + 10) *--digit = static_cast<char>('0' + rest);
            out += 10;
        } else {
            char digits[24];
            const auto d = std::to_chars(digits, digits + sizeof digits, size);
            const std::size_t n = static_cast<std::size_t>(d.ptr - digits);
            if (n < 10) out += 10 - n;
            std::memcpy(out, digits, n);
            out += n;
        }
        *out++ = '\n';
    }
    return out;
}

TFileKind DetectFileKindOf(const TFileReader& file) {
    TMemoryStream head = HeadOf(file);
    return DetectFileKind(head, file.Size());
}

TMemoryStream ReadResource(const TFileReader& file, const TPackageKey& key) {
    if (key.Offset < 0 || key.Size < 0 || key.Offset + key.Size > file.Size())
        throw EStreamError("The resource " + KeyDisplayName(key) + " lies outside the package.");
    return TMemoryStream(file.ReadAt(key.Offset, static_cast<std::size_t>(key.Size)));
}

std::string KeyDisplayName(const TPackageKey& key) {
    return Trim(key.Name);
}
TResult ReadPackageIndexIn(TMemoryStream& stream, TPackageIndex& index, bool forRebuild,
                           std::int64_t size) {
    return ReadIndex(stream, index, forRebuild, size);
}

} // namespace vesk
