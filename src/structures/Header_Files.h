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
#pragma once

#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <vector>

namespace vesk {

/// Name of backup N of a file: "NAME.N.bak".
std::string BackupName(const std::string& fileName, int n);
/// The backup limit in force on this thread: the innermost TBackupScope's, 0 outside any.
int BackupLimitInForce();
/// How many files TAtomicFileWriter has committed on this thread so far; a flow compares it
/// before and after to learn whether anything was written.
std::uint64_t CommittedWrites();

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
    /// The N bytes at Offset; raises EStreamError when fewer are there.
    std::vector<std::uint8_t> ReadAt(std::int64_t offset, std::size_t n) const;

private:
    std::string Name;
    std::int64_t FileSize = 0;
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
    /// Flushes, syncs and renames over the target; raises EStreamError on failure. Without
    /// Sync the bytes and the rename are left to the system, for a caller that syncs a whole
    /// folder of outputs once at the end.
    void Commit(bool sync = true);

private:
    void StartWriteback();
    int Backups = 0;    // the limit in force when the writer was made
    std::string Name;   // as given, for messages
    std::string Target; // a link resolved to the file it names
    std::string TempName;
    std::int64_t Written = 0;
    std::int64_t Flushed = 0;
#ifdef _WIN32
    std::FILE* File = nullptr;
#else
    int Fd = -1;
#endif
    bool Committed = false;
};

} // namespace vesk
