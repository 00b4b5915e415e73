// Files read by position and files replaced atomically. Every file the system writes goes
// through TAtomicFileWriter: the bytes go to a temporary file beside the target (so the rename
// never crosses file systems), which keeps the old file's permissions, is synced and renamed
// over the target, and the rename is synced in turn. A link is written through to the file it
// names, as an editor does. Until Commit the old file stays whole.
//
// Inside a TBackupScope a replaced file is kept as NAME.1.bak, the one before as NAME.2.bak and
// so on up to the scope's limit. The backup is a hard link to the old file made just before
// the rename, so it costs no copy even for a large package, and the old file never stops being
// whole under one name or the other. Only where the file system refuses links is it copied.
// Nothing is rotated before the new bytes are safely on disk, and a rename that still fails
// puts every backup back where it was.
//
// The temporary file has a short name of its own (".vk" + a hash of the target's name + the
// process number), so that a target whose name is as long as the system allows can still be
// saved. A save killed half-way leaves its temporary file behind; the next save of the same
// file removes every one of that pattern whose process is gone.
//
// A save that reads a file before it replaces it (a package rebuilt around one resource, a
// player list) holds a TFileLock on it from before the read until after the rename, and tells
// its writer what it read (ExpectUnchanged), so that two saves never both succeed with one
// edit lost: the second waits for the first, and a change made meanwhile by a program that
// takes no lock fails the save with a message instead of being overwritten.
#pragma once

#include "structures/Header_NwnData.h"

#include <cstdint>
#include <cstdio>
#include <new>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

namespace vesk {

/// Name of backup N of a file: "NAME.N.bak" (a name too long for the system is shortened,
/// keeping its start and a hash of the whole).
std::string BackupName(const std::string& fileName, int n);
/// The backup limit in force on this thread: the innermost TBackupScope's, 0 outside any.
int BackupLimitInForce();
/// How many files TAtomicFileWriter has committed on this thread so far; a flow compares it
/// before and after to learn whether anything was written.
std::uint64_t CommittedWrites();

/// What identifies the contents of a file as read: a rename over it or a write into it changes
/// one of these.
struct TFileStamp {
    bool Exists = false;
    std::uint64_t Device = 0, Inode = 0;
    std::int64_t Size = 0, ModifiedNs = 0;
    bool operator==(const TFileStamp&) const = default;
};
/// The stamp of the named file (a link: of the file it names); Exists false when there is none.
TFileStamp FileStampOf(const std::string& fileName);

/// A save found its target changed by another program after it had read it; nothing was
/// written.
class ETargetChanged : public EStreamError {
public:
    using EStreamError::EStreamError;
};

/// An exclusive advisory lock on the lock file beside a target (".NAME.lock", removed again
/// when the lock goes), held for the object's lifetime. Every save of the system that reads its
/// target first takes it, in every process; a second lock of the same file in the same process is
/// the same lock. Waits for another holder up to TimeoutMs, then raises EStreamError saying the
/// file is in use.
class TFileLock {
public:
    explicit TFileLock(const std::string& target, int timeoutMs = 30000);
    ~TFileLock();
    TFileLock(const TFileLock&) = delete;
    TFileLock& operator=(const TFileLock&) = delete;
    /// The lock file's name for a target.
    static std::string LockName(const std::string& target);

private:
    std::string Key; // the lock file, as held in this process
};

/// Removes the temporary files of the target's name left by saves whose process is gone;
/// answers how many went. Every TAtomicFileWriter does it before it starts.
int RemoveStaleTemporaries(const std::string& target);
/// The name of the temporary file that attempt N of process Pid writes for Target.
std::string TemporaryFileName(const std::string& target, long pid, int attempt);
/// Whether a process of that number runs (false only when the system says it does not).
bool ProcessRuns(long pid);

/// For its lifetime, files replaced on this thread keep up to Limit backups (0: none).
class TBackupScope {
public:
    explicit TBackupScope(int limit);
    ~TBackupScope();
    TBackupScope(const TBackupScope&) = delete;
    TBackupScope& operator=(const TBackupScope&) = delete;

private:
    int Previous;
};

/// A file opened for reading by position, so that a large package is copied from, never held.
class TFileReader {
public:
    /// Opens the file; raises EStreamError when it cannot be opened.
    explicit TFileReader(const std::string& fileName);
    ~TFileReader();
    TFileReader(const TFileReader&) = delete;
    TFileReader& operator=(const TFileReader&) = delete;

    /// Size of the file when it was opened.
    std::int64_t Size() const { return FileSize; }
    /// The stamp of the file opened (not of what the name names now).
    const TFileStamp& Stamp() const { return FStamp; }
    /// The N bytes at Offset; raises EStreamError when fewer are there.
    std::vector<std::uint8_t> ReadAt(std::int64_t offset, std::size_t n) const;

private:
    std::string Name;
    std::int64_t FileSize = 0;
    TFileStamp FStamp;
#ifdef _WIN32
    std::FILE* File = nullptr;
#else
    int Fd = -1;
#endif
    friend class TAtomicFileWriter;
};

/// Writes a file in pieces and replaces the old one atomically at Commit. Without Commit (an
/// error, an early return) the temporary file is removed and the old file stays.
class TAtomicFileWriter {
public:
    /// Creates the temporary file; raises EStreamError when it cannot be created.
    explicit TAtomicFileWriter(const std::string& fileName);
    ~TAtomicFileWriter();
    TAtomicFileWriter(const TAtomicFileWriter&) = delete;
    TAtomicFileWriter& operator=(const TAtomicFileWriter&) = delete;

    /// Appends bytes; raises EStreamError on a short write (disk full).
    void Write(std::span<const std::uint8_t> bytes);
    /// Appends Size bytes of Source from Offset, copied by the system without passing through
    /// this process where it can; raises EStreamError when the source ends early.
    void CopyFrom(const TFileReader& source, std::int64_t offset, std::int64_t size);
    /// Commit renames only when the target still is what was read (Stamp; a stamp of no file:
    /// the target must still not exist), else it raises ETargetChanged and nothing is replaced.
    void ExpectUnchanged(const TFileStamp& stamp);
    /// Flushes, syncs and renames over the target; raises EStreamError on failure. Without
    /// Sync the bytes and the rename are left to the system, for a caller that syncs a whole
    /// folder of outputs once at the end.
    void Commit(bool sync = true);
    /// The temporary file's name.
    const std::string& TemporaryName() const { return TempName; }

private:
    void StartWriteback();
    int Backups = 0;    // the limit in force when the writer was made
    std::string Name;   // as given, for messages
    std::string Target; // a link resolved to the file it names
    std::string TempName;
    std::int64_t Written = 0;
    std::int64_t Flushed = 0;
    bool Expecting = false;
    TFileStamp Expected;
#ifdef _WIN32
    std::FILE* File = nullptr;
#else
    int Fd = -1;
#endif
    bool Committed = false;
};

/// Runs Step, which reads or writes files through the classes above and answers a result, and
/// answers that result. The file classes raise; this is where their errors become results for
/// the load and save functions of the core, none of which lets an exception out: an
/// EStreamError becomes ResultFileError (ETargetChanged ResultTargetChanged) with the system's
/// words in Why, any other failure (memory, a table's limit) ResultGeneralError with its text.
template <class TStep> [[nodiscard]] TResult FileStep(std::string& why, TStep&& step) noexcept {
    try {
        return step();
    } catch (const ETargetChanged& e) {
        why = e.what();
        return ResultTargetChanged;
    } catch (const EStreamError& e) {
        why = e.what();
        return ResultFileError;
    } catch (const std::bad_alloc&) {
        why = "There is not enough memory for this file.";
        return ResultGeneralError;
    } catch (const std::exception& e) {
        why = e.what();
        return ResultGeneralError;
    }
}

} // namespace vesk
