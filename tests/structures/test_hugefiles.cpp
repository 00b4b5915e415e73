// Structure files at the edges of the format: offsets and sizes of 2 GiB and more (unsigned
// 32-bit words), files past 4 GiB, and values too long to copy whole into the load log. The
// big files are sparse and made in a scratch folder at run time; they are mapped, not read,
// so a test touches only the few pages the loader reads.
#include "StructureFixtures.h"
#include "structures/Header_NwnDataHL.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#ifdef __unix__
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

using namespace vesk;
using namespace vesk::test;

namespace {

#ifdef __unix__
// A sparse file of Size bytes holding the given pieces at their offsets; empty text on
// success, else why it could not be made (no room, no sparse files).
std::string MakeSparseFile(const std::string& name, std::int64_t size,
                           const std::vector<std::pair<std::int64_t, TBytes>>& pieces) {
    const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) return std::strerror(errno);
    std::string error;
    if (::ftruncate(fd, size) != 0) error = std::strerror(errno);
    for (const auto& [at, bytes] : pieces)
        if (error.empty() &&
            ::pwrite(fd, bytes.data(), bytes.size(), at) != static_cast<ssize_t>(bytes.size()))
            error = std::strerror(errno);
    struct stat st {};
    if (error.empty() && ::fstat(fd, &st) == 0 && st.st_blocks * 512 > (std::int64_t(64) << 20))
        error = "the file system does not keep files sparse";
    ::close(fd);
    return error;
}

// A file mapped read-only, seen as a stream.
class TMappedFile {
public:
    explicit TMappedFile(const std::string& name) {
        Fd = ::open(name.c_str(), O_RDONLY);
        struct stat st {};
        if (Fd < 0 || ::fstat(Fd, &st) != 0) return;
        Size = static_cast<std::size_t>(st.st_size);
        void* p = ::mmap(nullptr, Size, PROT_READ, MAP_PRIVATE, Fd, 0);
        if (p != MAP_FAILED) Bytes = static_cast<const std::uint8_t*>(p);
    }
    ~TMappedFile() {
        if (Bytes) ::munmap(const_cast<std::uint8_t*>(Bytes), Size);
        if (Fd >= 0) ::close(Fd);
    }
    TMappedFile(const TMappedFile&) = delete;
    TMappedFile& operator=(const TMappedFile&) = delete;
    TMemoryStream Stream() const { return TMemoryStream::View({Bytes, Size}); }
    bool Mapped() const { return Bytes != nullptr; }

private:
    int Fd = -1;
    std::size_t Size = 0;
    const std::uint8_t* Bytes = nullptr;
};
#endif

TBytes Record(std::initializer_list<std::uint32_t> words) {
    TBytes b;
    for (std::uint32_t w : words)
        PutWord(b, w);
    return b;
}

TBytes LengthAndBytes(const std::string& s) {
    TBytes b;
    PutWord(b, static_cast<std::uint32_t>(s.size()));
    b.insert(b.end(), s.begin(), s.end());
    return b;
}

} // namespace

#ifdef __unix__

// A structure whose field data is 2.5 GiB long (nearly all of it a hole): two values and the
// multimap and list blocks lie past 2 GiB, so every offset there has its top bit set.
TEST(HugeFiles, StructuresOf2To4GiBLoadAndWriteBack) {
    constexpr std::uint32_t Far = 0xA0000000u; // offset of the far values in the field data
    constexpr std::uint32_t Entries = 56, Elements = Entries + 2 * 12, Labels = Elements + 5 * 12,
                            VarData = Labels + 5 * 16;
    constexpr std::uint32_t VarDataSize = Far + 4096;
    constexpr std::uint32_t MultiMap = VarData + VarDataSize, List = MultiMap + 16;
    constexpr std::int64_t Size = std::int64_t(List) + 8;
    static_assert(Size > (std::int64_t(1) << 31) && Size < MaxStructureSize);

    TBytes head(8);
    std::memcpy(head.data(), "BIC V3.2", 8);
    for (std::uint32_t w :
         {Entries, 2u, Elements, 5u, Labels, 5u, VarData, VarDataSize, MultiMap, 16u, List, 8u})
        PutWord(head, w);
    // Root: four Elements by the multimap; Entry 1 (in the List): Element 4 alone.
    const TBytes entries = Record({0xFFFFFFFFu, 0, 4, 5, 4, 1});
    const TBytes elements = Record({TypeSTRING, 0, 0, TypeSTRING, 1, Far, TypeDATREF, 2, Far + 64,
                                    TypeLIST, 3, 0, TypeINT32, 4, 0xFFFFFFF9u});
    TBytes labels;
    for (const char* l : {"Near", "Far", "Blob", "Items", "Value"}) {
        TBytes label(16, 0);
        std::memcpy(label.data(), l, std::strlen(l));
        labels.insert(labels.end(), label.begin(), label.end());
    }
    TBytes blob(100);
    for (std::size_t i = 0; i < blob.size(); ++i)
        blob[i] = static_cast<std::uint8_t>(i * 7);
    TBytes blobValue = Record({100});
    blobValue.insert(blobValue.end(), blob.begin(), blob.end());

    TScratchDir dir;
    const std::string file = dir / "big.bic";
    const std::string error =
        MakeSparseFile(file, Size,
                       {{0, head},
                        {Entries, entries},
                        {Elements, elements},
                        {Labels, labels},
                        {VarData, LengthAndBytes("near")},
                        {std::int64_t(VarData) + Far, LengthAndBytes("far away")},
                        {std::int64_t(VarData) + Far + 64, blobValue},
                        {MultiMap, Record({0, 1, 2, 3})},
                        {List, Record({1, 1})}});
    if (!error.empty())
        GTEST_SKIP() << "no sparse file of 2.5 GiB in the scratch folder: " << error;
    TMappedFile mapped(file);
    if (!mapped.Mapped()) GTEST_SKIP() << "the file could not be mapped";

    TNwnData data;
    data.LogLevel = 2;
    TMemoryStream stream = mapped.Stream();
    ASSERT_EQ(data.LoadStructure(&stream), ResultSucceeded) << data.LoadLog;
    EXPECT_EQ(GetElementText(data, "Near"), "near");
    EXPECT_EQ(GetElementText(data, "Far"), "far away");
    EXPECT_EQ(data.FindElement("Blob")->Value.Bytes(), blob);
    EXPECT_EQ(GetListCount(data, "Items"), 1);
    EXPECT_EQ(GetElementInt(data, "Items:Value[0]"), -7);
    // The header's words are logged as the unsigned numbers they are.
    EXPECT_NE(data.LoadLog.find("  MultiMapOffset  : " + std::to_string(MultiMap) + "\r\n"),
              std::string::npos);
    EXPECT_NE(data.LoadLog.find("  VarDataSize     : " + std::to_string(VarDataSize) + "\r\n"),
              std::string::npos);

    // Written back, the holes go: the same structure in a few hundred bytes.
    const TBytes written = Write(data);
    EXPECT_LT(written.size(), 1024u);
    TNwnData again;
    ASSERT_EQ(Load(again, written), ResultSucceeded);
    EXPECT_EQ(GetElementText(again, "Far"), "far away");
    EXPECT_EQ(again.FindElement("Blob")->Value.Bytes(), blob);
    EXPECT_EQ(GetElementInt(again, "Items:Value[0]"), -7);
}

// A whole, small structure followed by a hole up to just past 4 GiB: too large for the
// format, which is not the same as corrupt.
TEST(HugeFiles, StructuresPast4GiBAreTooLargeNotCorrupt) {
    TNwnData small;
    AddText(small, MakeRoot(small), "FirstName", "Aribeth");
    TScratchDir dir;
    const std::string file = dir / "huge.bic";
    const std::string error = MakeSparseFile(file, MaxStructureSize + 1, {{0, Write(small)}});
    if (!error.empty()) GTEST_SKIP() << "no sparse file of 4 GiB in the scratch folder: " << error;
    TMappedFile mapped(file);
    if (!mapped.Mapped()) GTEST_SKIP() << "the file could not be mapped";

    TNwnData data;
    data.LogLevel = 1;
    TMemoryStream stream = mapped.Stream();
    EXPECT_EQ(data.LoadStructure(&stream), ResultTooLarge);
    EXPECT_FALSE(data.Loaded);
    EXPECT_NE(data.LoadLog.find("too large for the format"), std::string::npos) << data.LoadLog;
    EXPECT_EQ(data.LoadLog.find("corrupt"), std::string::npos) << data.LoadLog;
}

#endif

// The load log shows a VOID's first 64 bytes and a text's first 64 KiB, then the length;
// shorter values as they are.
TEST(HugeFiles, LoadLogCutsHugeValuesShort) {
    TNwnData d;
    TBicEntry* root = MakeRoot(d);
    Add(d, root, "Short", TypeDATREF)->Value.SetBytes({0xAB, 0x01});
    TBytes blob(1 << 20, 0x5A);
    Add(d, root, "Blob", TypeDATREF)->Value.SetBytes(blob);
    AddText(d, root, "Story", std::string(100000, 'x'));
    AddText(d, root, "Name", std::string(65536, 'y'));

    TNwnData data;
    data.LogLevel = 2;
    ASSERT_EQ(Load(data, Write(d)), ResultSucceeded);
    const std::string& log = data.LoadLog;
    std::string hex64;
    for (int i = 0; i < 64; ++i)
        hex64 += "5A ";
    const struct {
        const char* Label;
        std::string Data;
    } cases[] = {
        {"Short", "AB 01 \r\n"},
        {"Blob", hex64 + "... (1048576 bytes)\r\n"},
        {"Story", std::string(65536, 'x') + "... (100000 bytes)\r\n"},
        {"Name", std::string(65536, 'y') + "\r\n"},
    };
    for (const auto& c : cases) {
        std::string label = c.Label; // the Element's line, not the label's
        label.resize(16, ' ');
        const std::size_t at = std::min(log.find("]: " + label + ", type DATREF"),
                                        log.find("]: " + label + ", type STRING"));
        ASSERT_NE(at, std::string::npos) << c.Label;
        const std::size_t data = log.find(", data ", at);
        ASSERT_NE(data, std::string::npos) << c.Label;
        EXPECT_EQ(log.compare(data + 7, c.Data.size(), c.Data), 0) << c.Label;
    }
    EXPECT_LT(log.size(), 200000u);
}
