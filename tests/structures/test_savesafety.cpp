// What keeps a save whole when it is not alone: the lock beside the target, the check that the
// target is still what was read, short temporary names, and the clearing of what a killed save
// left behind. Other processes are real ones (fork), as they are for the user.
#include "StructureFixtures.h"
#include "structures/Header_Files.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>

#include <sys/wait.h>
#include <unistd.h>

using namespace vesk;
using namespace vesk::test;

namespace {

std::span<const std::uint8_t> Bytes(const std::string& text) {
    return std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
}

// Names in the folder other than the given ones.
std::vector<std::string> Others(const TScratchDir& dir, const std::vector<std::string>& known) {
    std::vector<std::string> out;
    for (const std::string& name : dir.Files())
        if (std::find(known.begin(), known.end(), name) == known.end()) out.push_back(name);
    return out;
}

// A child process that runs Body, then tells the parent through a pipe (one byte) and waits
// until it is killed or Body's work ends it.
struct TChild {
    pid_t Pid = -1;
    int Ready = -1;
    template <class F> explicit TChild(F body) {
        int fds[2];
        if (::pipe(fds) != 0) return;
        Pid = ::fork();
        if (Pid == 0) {
            ::close(fds[0]);
            body(fds[1]);
            ::_exit(0);
        }
        ::close(fds[1]);
        Ready = fds[0];
    }
    /// Waits for the child's byte; false when it ended without sending one.
    bool WaitReady() const {
        char c = 0;
        return ::read(Ready, &c, 1) == 1;
    }
    int Wait() {
        int status = 0;
        ::waitpid(Pid, &status, 0);
        Pid = -1;
        return status;
    }
    ~TChild() {
        if (Pid > 0) {
            ::kill(Pid, SIGKILL);
            ::waitpid(Pid, nullptr, 0);
        }
        if (Ready >= 0) ::close(Ready);
    }
};

void Tell(int fd) {
    const char c = 1;
    (void)!::write(fd, &c, 1);
}

} // namespace

TEST(SaveSafety, ASaveKilledMidWriteLeavesATemporaryTheNextSaveRemoves) {
    TScratchDir dir;
    const std::string file = dir / "module.mod";
    SaveText(file, "old");
    TChild child([&](int ready) {
        TAtomicFileWriter writer(file);
        writer.Write(Bytes(std::string(1 << 20, 'x')));
        Tell(ready);
        ::pause(); // killed here, mid-write
    });
    ASSERT_TRUE(child.WaitReady());
    ::kill(child.Pid, SIGKILL);
    child.Wait();
    const std::vector<std::string> left = Others(dir, {"module.mod"});
    ASSERT_EQ(left.size(), 1u) << "the killed save's temporary";
    EXPECT_EQ(ReadAll(file), "old");

    // A temporary of a live process (this one's parent, never gone while the test runs) and
    // one of the names before they were short, of a process that is gone, beside it.
    const std::string live = TemporaryFileName(file, ::getppid(), 3);
    SaveText(live, "busy");
    const std::string legacy = dir / ".module.mod.999999999-0.tmp";
    SaveText(legacy, "stale");

    SaveText(file, "new");
    EXPECT_EQ(ReadAll(file), "new");
    EXPECT_EQ(Others(dir, {"module.mod"}),
              std::vector<std::string>{std::filesystem::path(live).filename().string()});
}

TEST(SaveSafety, AHandledFailureLeavesNoTemporary) {
    TScratchDir dir;
    const std::string file = dir / "pc.bic";
    SaveText(file, "old");
    {
        TAtomicFileWriter writer(file);
        writer.Write(Bytes("half"));
        // An error part-way: the writer goes without Commit.
    }
    {
        TAtomicFileWriter writer(file);
        writer.Write(Bytes("changed under it"));
        writer.ExpectUnchanged(FileStampOf(dir / "none"));
        EXPECT_THROW(writer.Commit(), ETargetChanged);
    }
    EXPECT_EQ(dir.Files(), std::vector<std::string>{"pc.bic"});
    EXPECT_EQ(ReadAll(file), "old");
}

TEST(SaveSafety, LongestFileNamesSaveWithTheirBackups) {
    TScratchDir dir;
    TBackupScope scope(2);
    for (const std::size_t length : {244u, 250u, 255u}) {
        const std::string base = std::string(length - 4, 'n') + ".bic";
        const std::string file = dir / base;
        for (const char* text : {"v1", "v2", "v3"})
            ASSERT_NO_THROW(SaveText(file, text)) << length;
        EXPECT_EQ(ReadAll(file), "v3") << length;
        EXPECT_EQ(ReadAll(BackupName(file, 1)), "v2") << length;
        EXPECT_EQ(ReadAll(BackupName(file, 2)), "v1") << length;
        EXPECT_LE(std::filesystem::path(BackupName(file, 2)).filename().string().size(), 255u);
        EXPECT_NE(BackupName(file, 1), BackupName(file, 2));
    }
    EXPECT_EQ(dir.Files().size(), 9u) << "three files and two backups each, nothing else";
}

TEST(SaveSafety, ATargetChangedSinceItWasReadIsNotReplaced) {
    TScratchDir dir;
    const std::string file = dir / "game.sav";
    SaveText(file, "as read");
    const struct {
        const char* What;
        bool ExistsFirst;
        bool Change;
    } cases[] = {
        {"unchanged", true, false},
        {"rewritten by another program", true, true},
        {"made by another program after it was found missing", false, true},
    };
    for (const auto& c : cases) {
        std::filesystem::remove(file);
        if (c.ExistsFirst) SaveText(file, "as read");
        const TFileStamp read = FileStampOf(file);
        EXPECT_EQ(read.Exists, c.ExistsFirst) << c.What;
        TAtomicFileWriter writer(file);
        writer.Write(Bytes("mine"));
        writer.ExpectUnchanged(read);
        if (c.Change) {
            std::FILE* other = std::fopen(file.c_str(), "wb"); // written in place, no lock
            std::fputs("theirs, longer", other);
            std::fclose(other);
            try {
                writer.Commit();
                ADD_FAILURE() << c.What << ": replaced";
            } catch (const ETargetChanged& e) {
                EXPECT_NE(std::string(e.what()).find("changed by another program"),
                          std::string::npos);
            }
            EXPECT_EQ(ReadAll(file), "theirs, longer") << c.What;
        } else {
            writer.Commit();
            EXPECT_EQ(ReadAll(file), "mine") << c.What;
        }
    }
}

TEST(SaveSafety, ALockIsHeldByOneProcessAtATimeAndLeavesNothingBehind) {
    TScratchDir dir;
    const std::string file = dir / "module.mod";
    SaveText(file, "x");
    {
        const TFileLock outer(file);
        const TFileLock inner(file); // a save inside a save of the same file
        TChild other([&](int ready) {
            try {
                const TFileLock lock(file, 100);
            } catch (const EStreamError& e) {
                if (std::string(e.what()).find("being saved by another program") !=
                    std::string::npos)
                    Tell(ready);
            }
        });
        EXPECT_TRUE(other.WaitReady()) << "a second process waited its time and gave up";
        other.Wait();
    }
    // Let go: the next process gets it at once, and its lock file goes with it.
    TChild next([&](int ready) {
        const TFileLock lock(file, 100);
        Tell(ready);
    });
    EXPECT_TRUE(next.WaitReady());
    next.Wait();
    EXPECT_EQ(dir.Files(), std::vector<std::string>{"module.mod"});
}

TEST(SaveSafety, ASecondSaverWaitsForTheFirstAndBuildsOnItsResult) {
    // Each process adds its letter to what the file holds, under the lock, as a package
    // rebuild does: with the lock no addition is lost whatever the order.
    TScratchDir dir;
    const std::string file = dir / "list.ifo";
    SaveText(file, "");
    std::vector<std::unique_ptr<TChild>> children;
    const std::string letters = "abcdefgh";
    for (const char letter : letters)
        children.push_back(std::make_unique<TChild>([&, letter](int) {
            for (int round = 0; round < 20; ++round) {
                const TFileLock lock(file);
                const TFileStamp read = FileStampOf(file);
                const std::string text = ReadAll(file);
                TAtomicFileWriter writer(file);
                writer.Write(Bytes(text + letter));
                writer.ExpectUnchanged(read);
                writer.Commit();
            }
        }));
    for (auto& child : children)
        EXPECT_EQ(child->Wait(), 0);
    const std::string all = ReadAll(file);
    EXPECT_EQ(all.size(), letters.size() * 20);
    for (const char letter : letters)
        EXPECT_EQ(std::count(all.begin(), all.end(), letter), 20) << letter;
    EXPECT_EQ(dir.Files(), std::vector<std::string>{"list.ifo"});
}
