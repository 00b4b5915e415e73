// The resource index reader: every key into a hash table at open, no BIF touched.
#include "resources/Class_KeyIndex.h"

#include "resources/Header_ResourceBytes.h"
#include "structures/Header_Files.h"
#include "structures/Header_NwnData.h"

#include <cstring>

namespace vesk {

namespace {

// Sizes in the file, not of C++ structs: a key entry takes 22 bytes with its 32-bit id at offset
// 18, so fields are picked out by byte offset instead of laying a struct over the bytes.
constexpr std::size_t HeaderSize = 64;
constexpr std::size_t BifEntrySize = 12;
constexpr std::size_t KeyEntrySize = 22;

} // namespace

// Only A to Z are folded, by hand, so the key does not depend on the locale. Names and lookups
// must both pass through here to match. The type goes low byte first: 0x07E1 ends the key with E1
// 07.
std::string ResourceHashKey(std::string_view resRef, std::uint16_t type) {
    std::string k;
    k.reserve(resRef.size() + 3);
    for (char c : resRef)
        k.push_back(c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c);
    k.push_back('\0');
    k.push_back(static_cast<char>(type & 0xFF));
    k.push_back(static_cast<char>(type >> 8));
    return k;
}

// Empties the tables along with setting the reason, so a failure halfway through leaves no partial
// index to search.
bool TKeyIndex::Fail(const std::string& why) {
    BifTable.clear();
    Keys.clear();
    ByName.clear();
    Valid = false;
    Reason = why;
    return false;
}

bool TKeyIndex::Open(const std::string& fileName) {
    std::vector<std::uint8_t> bytes;
    if (std::string error; !ReadWholeFile(fileName, bytes, error)) return Fail(error);
    return OpenBytes(bytes);
}

bool TKeyIndex::OpenBytes(const std::vector<std::uint8_t>& b) {
    // Drops any earlier index first; the tables below are then filled from empty.
    Fail({});
    const std::uint64_t size = b.size();
    if (size < HeaderSize)
        return Fail("index too short for its header (" + std::to_string(size) + " bytes)");
    if (std::memcmp(b.data(), "KEY ", 4) != 0) return Fail("not a resource index (no \"KEY \")");
    if (std::memcmp(b.data() + 4, "V1  ", 4) != 0)
        return Fail("index version \"" + std::string(b.begin() + 4, b.begin() + 8) +
                    "\" is not V1");
    // Held in 64 bits so that the bounds checks cannot wrap: even 4294967295 keys of 22 bytes plus
    // a 32-bit offset fit easily.
    const std::uint64_t bifCount = Word(&b[8]);
    const std::uint64_t keyCount = Word(&b[12]);
    const std::uint64_t fileTable = Word(&b[16]);
    const std::uint64_t keyTable = Word(&b[20]);
    // Both tables are checked before any resize, so a damaged count fails here instead of asking
    // for a huge allocation.
    if (fileTable + bifCount * BifEntrySize > size)
        return Fail("file table of " + std::to_string(bifCount) + " BIFs at " +
                    std::to_string(fileTable) + " runs past the end at " + std::to_string(size));
    if (keyTable + keyCount * KeyEntrySize > size)
        return Fail("key table of " + std::to_string(keyCount) + " keys at " +
                    std::to_string(keyTable) + " runs past the end at " + std::to_string(size));

    BifTable.resize(static_cast<std::size_t>(bifCount));
    for (std::size_t i = 0; i < BifTable.size(); ++i) {
        const std::uint8_t* p = &b[fileTable + i * BifEntrySize];
        const std::uint64_t nameOffset = Word(p + 4);
        const std::uint64_t nameSize = Half(p + 8);
        if (nameOffset + nameSize > size)
            return Fail("name of BIF " + std::to_string(i) + " at " + std::to_string(nameOffset) +
                        " runs past the end at " + std::to_string(size));
        const char* name = reinterpret_cast<const char*>(&b[nameOffset]);
        // The stored length is an upper bound; the name ends earlier at a NUL, if there is one.
        BifTable[i].Name.assign(name, strnlen(name, nameSize));
        BifTable[i].Size = Word(p);
        BifTable[i].Drives = Half(p + 10);
    }

    Keys.resize(static_cast<std::size_t>(keyCount));
    ByName.reserve(Keys.size());
    for (std::size_t i = 0; i < Keys.size(); ++i) {
        const std::uint8_t* p = &b[keyTable + i * KeyEntrySize];
        TKeyEntry& k = Keys[i];
        const char* name = reinterpret_cast<const char*>(p);
        k.ResRef.assign(name, strnlen(name, 16));
        k.Type = Half(p + 16);
        k.ResId = Word(p + 18);
        // Once this holds for every key, Bif() is a valid position in Bifs(). With 3 BIFs, id
        // 0x00300005 means BIF 3, place 5, and is refused.
        if (k.Bif() >= BifTable.size())
            return Fail("key " + std::to_string(i) + " (\"" + k.ResRef + "\") names BIF " +
                        std::to_string(k.Bif()) + " of " + std::to_string(BifTable.size()));
        // emplace leaves an existing entry alone, which makes the first of two equal keys win. The
        // later one stays in Entries() but Find does not reach it.
        ByName.emplace(ResourceHashKey(k.ResRef, k.Type), static_cast<std::uint32_t>(i));
    }
    Valid = true;
    Reason.clear();
    return true;
}

// The pointer leads into Keys and lasts only until the next open, failed or not.
const TKeyEntry* TKeyIndex::Find(std::string_view resRef, std::uint16_t type) const {
    auto it = ByName.find(ResourceHashKey(resRef, type));
    return it == ByName.end() ? nullptr : &Keys[it->second];
}

std::string TKeyIndex::BifPath(const TKeyBif& bif) {
    std::string path = bif.Name;
    for (char& c : path)
        if (c == '\\') c = '/';
    return path;
}

} // namespace vesk
