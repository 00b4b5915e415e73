// The memory stream and the atomic file replacement every writer uses.
#include "StructureFixtures.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace vesk;
using namespace vesk::test;

TEST(MemoryStream, WritesGrowReadsStopAtTheEnd) {
    TMemoryStream s;
    // The word is stored low byte first, so 0x04030201 becomes the bytes 1, 2, 3, 4 checked below.
    s.WriteUInt32(0x04030201u);
    s.Seek(6); // past the end: the gap is zero-filled by the next write
    s.WriteByte(9);
    // Four bytes written, two of gap at offsets 4 and 5, and the byte at offset 6 make 7.
    EXPECT_EQ(s.Size(), 7);
    EXPECT_EQ(std::vector<std::uint8_t>(s.Data(), s.Data() + 7),
              (std::vector<std::uint8_t>{1, 2, 3, 4, 0, 0, 9}));
    s.Seek(5);
    std::uint8_t buf[8] = {};
    // Two bytes remain after offset 5, so asking for 8 returns 2 instead of throwing.
    EXPECT_EQ(s.Read(buf, 8), 2u);
    EXPECT_EQ(s.Remaining(), 0);
    // A negative target is clamped to the start.
    s.Seek(-3);
    EXPECT_EQ(s.Position(), 0);
}

TEST(MemoryStream, ViewsAreReadOnly) {
    const std::vector<std::uint8_t> bytes{1, 2, 3, 4};
    // The view points into the vector's storage, so the vector has to outlive it.
    TMemoryStream v = TMemoryStream::View(bytes);
    EXPECT_EQ(v.Size(), 4);
    EXPECT_EQ(ReadInt32(v), 0x04030201);
    EXPECT_THROW(v.WriteByte(1), EStreamError);
    EXPECT_EQ(v.Data(), bytes.data()); // not copied
}

TEST(SaveBytesToFile, ReplacesTheFileAndLeavesNoTemporary) {
    TScratchDir dir;
    const std::string file = dir / "out.bic";
    const std::vector<std::uint8_t> first{1, 2, 3};
    // The first save creates the file. The mode set next differs from the usual default, so the
    // later check can tell kept permissions from those of a newly made file.
    SaveBytesToFile(file, first);
    EXPECT_TRUE(FileExists(file));
    ::chmod(file.c_str(), 0640);
    const std::vector<std::uint8_t> second{7};
    SaveBytesToFile(file, second);
    EXPECT_EQ(ReadAll(file), std::string("\x07", 1));
    struct stat st {};
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u); // the replaced file's permissions stay
    // A temporary file left beside the target would count as a second name here.
    EXPECT_EQ(dir.Files().size(), 1u);
}

TEST(SaveBytesToFile, FailureKeepsTheOldFileAndNamesTheFile) {
    TScratchDir dir;
    const std::string missing = dir / "no/such/folder/out.bic";
    try {
        SaveBytesToFile(missing, std::vector<std::uint8_t>{1});
        FAIL() << "no error";
    } catch (const EStreamError& e) {
        EXPECT_NE(std::string(e.what()).find("Cannot create file \"" + missing + "\"."),
                  std::string::npos)
            << e.what();
    }
    // A folder in the target's place cannot be replaced; the folder stays as it was.
    const std::string folder = dir / "taken";
    std::filesystem::create_directory(folder);
    EXPECT_THROW(SaveBytesToFile(folder, std::vector<std::uint8_t>{1}), EStreamError);
    EXPECT_TRUE(std::filesystem::is_directory(folder));
    // A folder does not count for FileExists, although its name is taken.
    EXPECT_FALSE(FileExists(folder));
}

TEST(SaveBytesToFile, WritesThroughALink) {
    TScratchDir dir;
    const std::string target = dir / "real.txt";
    const std::string link = dir / "link.txt";
    SaveBytesToFile(target, std::vector<std::uint8_t>{'a'});
    std::filesystem::create_symlink(target, link);
    // Replacing the link's own name would turn it into a plain file. The save has to follow it, so
    // that the link stays and the new bytes reach the target.
    SaveBytesToFile(link, std::vector<std::uint8_t>{'b'});
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(ReadAll(target), "b");
}

TEST(MemoryStream, FileRoundTrip) {
    TScratchDir dir;
    TMemoryStream s(std::vector<std::uint8_t>{5, 6, 7});
    s.SaveToFile(dir / "a.bin");
    TMemoryStream back = TMemoryStream::LoadFromFile(dir / "a.bin");
    EXPECT_EQ(back.Size(), 3);
    EXPECT_EQ(back.Data()[2], 7);
    // Loading a file that does not exist throws instead of giving an empty stream.
    EXPECT_THROW(TMemoryStream::LoadFromFile(dir / "none"), EStreamError);
}
