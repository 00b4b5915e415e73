// TBifFile: one of the game's data files (BIF V1), the resources that the index names.
//
// Layout: a 20-byte header ("BIFF", "V1  ", count of variable resources, count of fixed
// resources, offset of the variable resource table), then 16 bytes per variable resource (id,
// offset of the data from the start of the file, size, type); the fixed resource table that
// follows is unused by the game and never read. A resource is found by the low 20 bits of its
// index id, which give its place in the table.
//
// Only the header is read at open. Reading a resource reads its table entry and its data
// alone, so a 300 MB BIF costs nothing but the bytes asked for. Table and data positions come
// from the file and are checked against its size; a table entry whose id disagrees with the
// index is damage and reported as such.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace vesk {

class TFileReader;

class TBifFile {
public:
    TBifFile();
    ~TBifFile();
    TBifFile(const TBifFile&) = delete;
    TBifFile& operator=(const TBifFile&) = delete;

    /// Opens a BIF V1 file and reads its header; false with Error() telling why.
    bool Open(const std::string& fileName);
    /// Whether a BIF is open.
    bool IsValid() const { return File != nullptr; }
    /// Why the last open or read failed.
    const std::string& Error() const { return Reason; }
    /// Number of variable resources.
    std::uint32_t Count() const { return VariableCount; }

    /// The bytes of the resource at place `index` (low 20 bits of its id), checked to be of
    /// `type`; false with Error() telling why when the table or the data are damaged.
    bool Read(std::uint32_t index, std::uint16_t type, std::vector<std::uint8_t>& out);

private:
    std::unique_ptr<TFileReader> File;
    std::uint32_t VariableCount = 0;
    std::uint32_t TableOffset = 0;
    std::string Name;
    std::string Reason;
};

} // namespace vesk
