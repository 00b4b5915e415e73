// Backups kept by the atomic file writer: rotation up to the limit, a link rather than a copy,
// and nothing moved when the replacement does not happen.
#include "StructureFixtures.h"
#include "structures/Header_Files.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <sys/stat.h>
#include <unistd.h>

using namespace vesk;
using namespace vesk::test;

namespace {

ino_t Inode(const std::string& file) {
    struct stat st {};
    return ::stat(file.c_str(), &st) == 0 ? st.st_ino : 0;
}

} // namespace

TEST(Backups, FourSavesWithLimitThreeKeepTheThreeBefore) {
    TScratchDir dir;
    const std::string file = dir / "pc.bic";
    TBackupScope scope(3);
    SaveText(file, "v1"); // a new file has nothing to keep
    EXPECT_EQ(dir.Files(), std::vector<std::string>{"pc.bic"});
    for (const char* text : {"v2", "v3", "v4", "v5"})
        SaveText(file, text);
    EXPECT_EQ(ReadAll(file), "v5");
    EXPECT_EQ(ReadAll(BackupName(file, 1)), "v4");
    EXPECT_EQ(ReadAll(BackupName(file, 2)), "v3");
    EXPECT_EQ(ReadAll(BackupName(file, 3)), "v2");
    // v1 fell off the end; no temporary is left behind.
    EXPECT_EQ(dir.Files(),
              (std::vector<std::string>{"pc.bic", "pc.bic.1.bak", "pc.bic.2.bak", "pc.bic.3.bak"}));
}

TEST(Backups, TheBackupIsTheOldFileItselfNotACopy) {
    TScratchDir dir;
    const std::string file = dir / "game.sav";
    SaveText(file, "old");
    ::chmod(file.c_str(), 0640);
    const ino_t old = Inode(file);
    {
        TBackupScope scope(3);
        SaveText(file, "new");
    }
    EXPECT_EQ(Inode(BackupName(file, 1)), old);
    EXPECT_NE(Inode(file), old);
    struct stat st {};
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    EXPECT_EQ(ReadAll(BackupName(file, 1)), "old");
}

TEST(Backups, LimitZeroAndNoScopeKeepNoneAndLeaveOldBackupsAlone) {
    TScratchDir dir;
    const std::string file = dir / "pc.utc";
    SaveText(file, "a");
    SaveText(BackupName(file, 1), "earlier");
    SaveText(file, "b"); // outside any scope
    {
        TBackupScope scope(3);
        {
            TBackupScope off(0); // the innermost scope counts
            EXPECT_EQ(BackupLimitInForce(), 0);
            SaveText(file, "c");
        }
        EXPECT_EQ(BackupLimitInForce(), 3);
    }
    EXPECT_EQ(BackupLimitInForce(), 0);
    EXPECT_EQ(ReadAll(file), "c");
    EXPECT_EQ(ReadAll(BackupName(file, 1)), "earlier");
    EXPECT_EQ(dir.Files(), (std::vector<std::string>{"pc.utc", "pc.utc.1.bak"}));
}

TEST(Backups, AFailedReplacementLeavesTheFileAndEveryBackupAsTheyWere) {
    TScratchDir dir;
    const std::string file = dir / "module.mod";
    TBackupScope scope(3);
    SaveText(file, "v1");
    SaveText(file, "v2");
    SaveText(file, "v3"); // v2 and v1 are backups 1 and 2
    const std::vector<std::string> before = dir.Files();

    // A write that never commits (an error part-way) moves nothing.
    {
        TAtomicFileWriter writer(file);
        writer.Write(std::vector<std::uint8_t>{'x'});
    }
    EXPECT_EQ(dir.Files(), before);

    // A backup that cannot be made (the writer's own name for the new link is taken by a
    // folder) fails the save before anything has moved.
    const std::string temp = TemporaryFileName(file, ::getpid(), 0);
    const std::string taken = temp.substr(0, temp.size() - 4) + ".bak/inside";
    std::filesystem::create_directories(taken);
    const std::vector<std::string> blocked = dir.Files();
    try {
        SaveText(file, "v4");
        FAIL() << "no error";
    } catch (const EStreamError& e) {
        EXPECT_NE(std::string(e.what()).find(BackupName(file, 1)), std::string::npos) << e.what();
    }
    EXPECT_EQ(dir.Files(), blocked);
    EXPECT_EQ(ReadAll(file), "v3");
    EXPECT_EQ(ReadAll(BackupName(file, 1)), "v2");
    EXPECT_EQ(ReadAll(BackupName(file, 2)), "v1");
    EXPECT_TRUE(std::filesystem::is_directory(taken));
}

TEST(Backups, CommittedWritesCountsOnlyCommits) {
    TScratchDir dir;
    const std::uint64_t before = CommittedWrites();
    SaveText(dir / "a", "1");
    EXPECT_EQ(CommittedWrites(), before + 1);
    { TAtomicFileWriter writer(dir / "b"); }
    EXPECT_THROW(SaveText(dir / "no/such/b", "1"), EStreamError);
    EXPECT_EQ(CommittedWrites(), before + 1);
}
