// The data file reader: the header at open, one table entry and its data per read.
#include "resources/Class_BifFile.h"

#include "resources/Header_ResourceBytes.h"
#include "structures/Header_Files.h"
#include "structures/Header_NwnData.h"

#include <cstring>

namespace vesk {

namespace {

constexpr std::size_t HeaderSize = 20;
constexpr std::size_t EntrySize = 16;

} // namespace

TBifFile::TBifFile() = default;
TBifFile::~TBifFile() = default;

bool TBifFile::Open(const std::string& fileName) {
    // Dropped before anything can fail, so a failed Open leaves no file open instead of still
    // serving the previous one.
    File.reset();
    Name = fileName;
    std::unique_ptr<TFileReader> file;
    std::vector<std::uint8_t> h;
    try {
        file = std::make_unique<TFileReader>(fileName);
        if (file->Size() < static_cast<std::int64_t>(HeaderSize)) {
            Reason = fileName + ": too short for a BIF header";
            return false;
        }
        h = file->ReadAt(0, HeaderSize);
    } catch (const EStreamError& e) {
        Reason = e.what();
        return false;
    }
    if (std::memcmp(h.data(), "BIFF", 4) != 0 || std::memcmp(h.data() + 4, "V1  ", 4) != 0) {
        Reason = fileName + ": not a BIF V1 file";
        return false;
    }
    VariableCount = Word(&h[8]);
    TableOffset = Word(&h[16]);
    // Summed in 64 bits: a count of 0x10000000 times 16 would wrap to 0 in 32 bits and let the
    // table pass.
    if (std::uint64_t(TableOffset) + std::uint64_t(VariableCount) * EntrySize >
        static_cast<std::uint64_t>(file->Size())) {
        Reason = fileName + ": resource table of " + std::to_string(VariableCount) +
                 " entries at " + std::to_string(TableOffset) + " runs past the end";
        return false;
    }
    // Set last, because a non-null File is what tells Read that count and table offset have been
    // checked.
    File = std::move(file);
    Reason.clear();
    return true;
}

bool TBifFile::Read(std::uint32_t index, std::uint16_t type, std::vector<std::uint8_t>& out) {
    out.clear();
    if (!File) {
        Reason = "no BIF open";
        return false;
    }
    if (index >= VariableCount) {
        Reason =
            Name + ": resource " + std::to_string(index) + " of " + std::to_string(VariableCount);
        return false;
    }
    try {
        // With the table at 20, entry 3 starts at 20 + 3 * 16 = 68. The index test above and the
        // table check in Open keep this inside the file.
        std::vector<std::uint8_t> e = File->ReadAt(
            std::int64_t(TableOffset) + std::int64_t(index) * std::int64_t(EntrySize), EntrySize);
        const std::uint32_t id = Word(&e[0]);
        const std::uint64_t offset = Word(&e[4]);
        const std::uint64_t size = Word(&e[8]);
        const std::uint32_t stored = Word(&e[12]);
        // Bits above the low 20 are ignored: id 0x300005 is accepted at place 5.
        if ((id & 0xFFFFF) != index) {
            Reason = Name + ": entry " + std::to_string(index) + " carries id " +
                     std::to_string(id & 0xFFFFF);
            return false;
        }
        // Compared in all 32 bits, so a stray value above the low 16 counts as a mismatch too.
        if (stored != type) {
            Reason = Name + ": resource " + std::to_string(index) + " is of type " +
                     std::to_string(stored) + ", the index says " + std::to_string(type);
            return false;
        }
        // Two 32-bit values cannot overflow a 64-bit sum. Passing also limits the buffer below to
        // the size of the file, whatever size the entry claims.
        if (offset + size > static_cast<std::uint64_t>(File->Size())) {
            Reason = Name + ": resource " + std::to_string(index) + " at " +
                     std::to_string(offset) + " (" + std::to_string(size) +
                     " bytes) runs past the end";
            return false;
        }
        out = File->ReadAt(static_cast<std::int64_t>(offset), static_cast<std::size_t>(size));
    } catch (const EStreamError& e) {
        // A throw comes before out is assigned, so it is still empty here.
        Reason = e.what();
        return false;
    }
    Reason.clear();
    return true;
}

} // namespace vesk
