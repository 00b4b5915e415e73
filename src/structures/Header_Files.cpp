// Reading by position and the one implementation of atomic file replacement.
#include "structures/Header_Files.h"

#include "structures/Header_NwnData.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <map>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <process.h>
#include <sys/locking.h>
#include <sys/stat.h>
#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#else
#include <csignal>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace vesk {

namespace fs = std::filesystem;

namespace {

// The error number comes in as an argument because calls made between the failure and the throw,
// such as ::close, may change errno.
[[noreturn]] void CannotOpen(const std::string& fileName, int err) {
    throw EStreamError(Format("Cannot open file \"%s\". %s", fileName.c_str(), std::strerror(err)));
}

[[noreturn]] void CannotCreate(const std::string& fileName, int err) {
    throw EStreamError(
        Format("Cannot create file \"%s\". %s", fileName.c_str(), std::strerror(err)));
}

[[noreturn]] void CannotWrite(const std::string& fileName, int err) {
    throw EStreamError(
        Format("Error writing file \"%s\". %s", fileName.c_str(), std::strerror(err)));
}

[[noreturn]] void ReadBeyondEnd(const std::string& fileName) {
    throw EStreamError(Format("Stream read error: \"%s\" ended early.", fileName.c_str()));
}

// Writeback is started every so many bytes, so that the disk works while the copy goes on and
// the final sync has little left to wait for.
constexpr std::int64_t WritebackStep = 32 << 20;
// Bounds the memory of the read-and-write fallback in CopyFrom: however large the range, at most 1
// MiB of it is held at a time.
constexpr std::size_t CopyChunk = 1 << 20;

// Per thread, so a TBackupScope on one thread does not change what a writer on another keeps. A
// writer reads the limit once, in its constructor.
thread_local int BackupLimitNow = 0;
thread_local std::uint64_t Commits = 0;

// Looks at the name itself and does not follow a link, so a dangling link still counts as taken
// and is rotated like a file.
bool Exists(const fs::path& path) {
    std::error_code ec;
    return fs::exists(fs::symlink_status(path, ec));
}

// The longest name of one folder entry on the systems we run on.
constexpr std::size_t MaxNameBytes = 255;

// FNV-1a over the bytes, as sixteen hex digits: short names that stand for a long one.
std::string NameHash(std::string_view text) {
    std::uint64_t hash = 14695981039346656037ull;
    for (const char c : text)
        hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ull;
    return Format("%016llx", static_cast<unsigned long long>(hash));
}

long OwnPid() {
#ifdef _WIN32
    return static_cast<long>(_getpid());
#else
    return static_cast<long>(::getpid());
#endif
}

// A link is resolved to the file it names, so that every save of one file meets the same lock
// and the same temporary files.
fs::path ResolvedTarget(const std::string& fileName) {
    fs::path target(fileName);
    std::error_code ec;
    if (fs::is_symlink(fs::symlink_status(target, ec))) {
        const fs::path resolved = fs::weakly_canonical(target, ec);
        if (!ec) target = resolved;
    }
    return target;
}

fs::path FolderOf(const fs::path& target) {
    return target.has_parent_path() ? target.parent_path() : fs::path(".");
}

// The temporary files of one target: ".vk" + the hash of its name + "-PID-N" + the suffix.
std::string TempPrefix(const std::string& base) {
    return ".vk" + NameHash(base) + "-";
}

// Digits, a "-", digits, one of the suffixes: the process number, or -1 when Rest is no such
// name.
long PidOfTempRest(std::string_view rest) {
    std::size_t i = 0;
    long pid = 0;
    while (i < rest.size() && rest[i] >= '0' && rest[i] <= '9' && i < 10)
        pid = pid * 10 + (rest[i++] - '0');
    if (i == 0 || i >= rest.size() || rest[i] != '-') return -1;
    std::size_t j = ++i;
    while (j < rest.size() && rest[j] >= '0' && rest[j] <= '9')
        ++j;
    if (j == i) return -1;
    const std::string_view suffix = rest.substr(j);
    if (suffix != ".tmp" && suffix != ".bak" && suffix != ".old") return -1;
    return pid;
}

// The held locks of this thread: a save inside a save of the same file takes no second lock.
// A forked child inherits the map, but not the lock: Pid tells its own entries apart.
struct THeldLock {
    int Fd = -1;
    int Count = 0;
    long Pid = 0;
};
thread_local std::map<std::string, THeldLock> HeldLocks;

// The backups of one replacement: the old file linked in as backup 1, the others moved one up,
// the last one set aside. Until Finish every step can be taken back.
class TBackupRotation {
public:
    // With no limit, or when there is no regular file to keep, Moves stays empty and both Undo and
    // Finish have nothing to do. Otherwise the old file gets its second name first, while its own
    // name stays in place until Commit renames over it.
    TBackupRotation(const std::string& target, int limit, const std::string& tempStem)
        : Target(target) {
        std::error_code ec;
        if (limit <= 0 || !fs::is_regular_file(target, ec)) return;
        const std::string fresh = tempStem + ".bak";
        fs::create_hard_link(target, fresh, ec);
        if (ec) {
            // FAT and some network file systems have no links: a copy is the next best.
            ec.clear();
            fs::copy_file(target, fresh, fs::copy_options::overwrite_existing, ec);
        }
        if (ec) CannotCreate(BackupName(target, 1), ec.value());
        Fresh = fresh;
        try {
            // With a limit of 3, backup 3 is only set aside under a temporary name here, since
            // deleting it now could not be undone. Backups numbered above the limit are left
            // alone.
            if (Exists(BackupName(target, limit)))
                Move(BackupName(target, limit), tempStem + ".old");
            // Runs from the top down so that each name is free before something moves into it:
            // with a limit of 3, 2 goes to 3, then 1 to 2. Upwards, 1 would overwrite 2. Missing
            // numbers are skipped.
            for (int n = limit - 1; n >= 1; --n)
                if (Exists(BackupName(target, n)))
                    Move(BackupName(target, n), BackupName(target, n + 1));
            Move(Fresh, BackupName(target, 1));
        } catch (...) {
            Undo();
            throw;
        }
    }
    ~TBackupRotation() {
        std::error_code ec;
        // After a completed rotation nothing bears this name any more and the remove finds
        // nothing. After Undo in Commit the link is back under it and has to go.
        if (!Fresh.empty()) fs::remove(Fresh, ec);
    }
    TBackupRotation(const TBackupRotation&) = delete;
    TBackupRotation& operator=(const TBackupRotation&) = delete;

    /// Every backup back in its place, as before the rotation.
    void Undo() noexcept {
        std::error_code ec;
        // Newest move first, so each rename goes into a name just vacated: 1 back to the fresh
        // link, 2 to 1, 3 to 2, and the set-aside file to 3. Errors are dropped because this runs
        // while another failure is being reported.
        for (auto it = Moves.rbegin(); it != Moves.rend(); ++it)
            fs::rename(it->second, it->first, ec);
        Moves.clear();
    }
    /// The replacement happened: the backup that fell off the end goes.
    void Finish() noexcept {
        std::error_code ec;
        // Of the recorded moves only the one that set the last backup aside ends in ".old"; the
        // others end in ".bak" and are the backups to keep.
        for (const auto& [from, to] : Moves)
            if (to.size() > 4 && to.compare(to.size() - 4, 4, ".old") == 0) fs::remove(to, ec);
        Moves.clear();
    }

private:
    // A move is recorded only once the rename has succeeded, so Undo never reverses a step that
    // did not happen.
    void Move(const std::string& from, const std::string& to) {
        std::error_code ec;
        fs::rename(from, to, ec);
        if (ec) CannotCreate(to, ec.value());
        Moves.emplace_back(from, to);
    }
    std::string Target;
    std::string Fresh; // the new link, until it has been moved to backup 1
    std::vector<std::pair<std::string, std::string>> Moves;
};

} // namespace

std::string BackupName(const std::string& fileName, int n) {
    // Built in steps: g++ 12 at -O3 takes the temporaries' concatenation for an overlapping copy.
    std::string suffix = ".";
    suffix += std::to_string(n);
    suffix += ".bak";
    const fs::path path(fileName);
    const std::string base = path.filename().string();
    if (base.size() + suffix.size() <= MaxNameBytes) return fileName + suffix;
    // "START~HASH.N.bak": as long as the system allows, and still one name per file.
    const std::string shortBase =
        base.substr(0, MaxNameBytes - suffix.size() - 17) + "~" + NameHash(base) + suffix;
    return (path.has_parent_path() ? (path.parent_path() / shortBase) : fs::path(shortBase))
        .string();
}

int BackupLimitInForce() {
    return BackupLimitNow;
}

std::uint64_t CommittedWrites() {
    return Commits;
}

TFileStamp FileStampOf(const std::string& fileName) {
    TFileStamp stamp;
#ifdef _WIN32
    struct _stat64 st {};
    if (_stat64(fileName.c_str(), &st) != 0) return stamp;
    stamp.Device = static_cast<std::uint64_t>(st.st_dev);
    stamp.Inode = static_cast<std::uint64_t>(st.st_ino);
    stamp.Size = st.st_size;
    stamp.ModifiedNs = static_cast<std::int64_t>(st.st_mtime) * 1000000000;
#else
    struct stat st {};
    if (::stat(fileName.c_str(), &st) != 0) return stamp;
    stamp.Device = static_cast<std::uint64_t>(st.st_dev);
    stamp.Inode = static_cast<std::uint64_t>(st.st_ino);
    stamp.Size = st.st_size;
    stamp.ModifiedNs = static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 +
                       static_cast<std::int64_t>(st.st_mtim.tv_nsec);
#endif
    stamp.Exists = true;
    return stamp;
}

bool ProcessRuns(long pid) {
    if (pid <= 0) return false;
    if (pid == OwnPid()) return true;
#ifdef _WIN32
    HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, static_cast<DWORD>(pid));
    if (!process) return GetLastError() == ERROR_ACCESS_DENIED;
    const bool running = WaitForSingleObject(process, 0) == WAIT_TIMEOUT;
    CloseHandle(process);
    return running;
#else
    return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
#endif
}

int RemoveStaleTemporaries(const std::string& fileName) {
    const fs::path target = ResolvedTarget(fileName);
    const std::string base = target.filename().string();
    if (base.empty()) return 0;
    const std::string prefix = TempPrefix(base);
    // Saves before the names were short put the whole name in: ".NAME.PID-N.tmp".
    const std::string oldPrefix = "." + base + ".";
    // Only hidden names of the two patterns are looked at, and only those of a process that is
    // gone are removed (and only when they are plain files).
    auto staleHere = [&](std::string_view name) {
        if (name.size() < 5 || name[0] != '.') return false;
        long pid = -1;
        if (name.substr(0, prefix.size()) == prefix)
            pid = PidOfTempRest(name.substr(prefix.size()));
        else if (name.substr(0, oldPrefix.size()) == oldPrefix)
            pid = PidOfTempRest(name.substr(oldPrefix.size()));
        return pid >= 0 && !ProcessRuns(pid);
    };
    int removed = 0;
    const fs::path folder = FolderOf(target);
#ifdef _WIN32
    std::error_code ec;
    fs::directory_iterator it(folder, fs::directory_options::skip_permission_denied, ec);
    for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
        if (!staleHere(it->path().filename().string())) continue;
        std::error_code gone;
        if (fs::is_regular_file(fs::symlink_status(it->path(), gone)) &&
            fs::remove(it->path(), gone))
            ++removed;
    }
#else
    // The folder's names as the system gives them: a saves folder of thousands of files is
    // read in a fraction of a millisecond.
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return 0;
    while (const dirent* entry = ::readdir(dir)) {
        if (!staleHere(entry->d_name)) continue;
        const std::string path = (folder / entry->d_name).string();
        struct stat st {};
        if (::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::unlink(path.c_str()) == 0)
            ++removed;
    }
    ::closedir(dir);
#endif
    return removed;
}

std::string TemporaryFileName(const std::string& target, long pid, int attempt) {
    const fs::path resolved = ResolvedTarget(target);
    return (FolderOf(resolved) /
            (TempPrefix(resolved.filename().string()) + Format("%ld-%d.tmp", pid, attempt)))
        .string();
}

std::string TFileLock::LockName(const std::string& fileName) {
    const fs::path target = ResolvedTarget(fileName);
    const std::string base = target.filename().string();
    const std::string name =
        base.size() + 6 <= MaxNameBytes ? "." + base + ".lock" : ".vk" + NameHash(base) + ".lock";
    return (FolderOf(target) / name).string();
}

TFileLock::TFileLock(const std::string& target, int timeoutMs) {
    std::error_code ec;
    fs::path lockPath = fs::absolute(LockName(target), ec);
    if (ec) lockPath = LockName(target);
    Key = lockPath.lexically_normal().string();
    if (auto held = HeldLocks.find(Key); held != HeldLocks.end()) {
        if (held->second.Pid == OwnPid()) {
            ++held->second.Count;
            return;
        }
        HeldLocks.erase(held);
    }
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    int fd = -1;
    for (;;) {
#ifdef _WIN32
        fd =
            _open(Key.c_str(), _O_RDWR | _O_CREAT | _O_BINARY | _O_NOINHERIT, _S_IREAD | _S_IWRITE);
#else
        fd = ::open(Key.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
#endif
        if (fd < 0) CannotCreate(target, errno);
#ifdef _WIN32
        const bool locked = _locking(fd, _LK_NBLCK, 1) == 0;
        const bool busy = !locked && (errno == EACCES || errno == EDEADLOCK);
#else
        int r;
        while ((r = ::flock(fd, LOCK_EX | LOCK_NB)) != 0 && errno == EINTR) {
        }
        const bool locked = r == 0;
        const bool busy = !locked && errno == EWOULDBLOCK;
        if (locked) {
            // The holder before removes the lock file as it lets go: a lock on a file that
            // no longer has this name locks nothing, so it is taken again on the new one.
            struct stat held {
            }, named{};
            if (::fstat(fd, &held) != 0 || ::stat(Key.c_str(), &named) != 0 ||
                held.st_dev != named.st_dev || held.st_ino != named.st_ino) {
                ::close(fd);
                continue;
            }
        }
#endif
        // A file system without locks (some network shares) saves as before.
        if (locked || !busy) break;
#ifdef _WIN32
        _close(fd);
#else
        ::close(fd);
#endif
        if (std::chrono::steady_clock::now() >= until)
            throw EStreamError(Format("\"%s\" is being saved by another program; nothing was "
                                      "written. Save again when that save is done.",
                                      target.c_str()));
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    HeldLocks[Key] = THeldLock{fd, 1, OwnPid()};
}

TFileLock::~TFileLock() {
    auto held = HeldLocks.find(Key);
    if (held == HeldLocks.end() || held->second.Pid != OwnPid() || --held->second.Count > 0) return;
#ifdef _WIN32
    // An open file cannot be removed here: the lock file stays for the next save.
    _lseek(held->second.Fd, 0, SEEK_SET);
    _locking(held->second.Fd, _LK_UNLCK, 1);
    _close(held->second.Fd);
#else
    // Removed while still held, so that nothing is left beside the file; a save waiting on
    // it finds the name gone and locks a new one.
    ::unlink(Key.c_str());
    ::close(held->second.Fd);
#endif
    HeldLocks.erase(held);
}

// Remembers the limit it replaces, so scopes nest and must end in the reverse order of their
// making. A negative limit counts as 0.
TBackupScope::TBackupScope(int limit) : Previous(BackupLimitNow) {
    BackupLimitNow = std::max(0, limit);
}

TBackupScope::~TBackupScope() {
    BackupLimitNow = Previous;
}

// ---- Reader -----------------------------------------------------------------------------------

#ifdef _WIN32

TFileReader::TFileReader(const std::string& fileName) : Name(fileName) {
    File = std::fopen(fileName.c_str(), "rb");
    if (!File) CannotOpen(fileName, errno);
    _fseeki64(File, 0, SEEK_END);
    FileSize = _ftelli64(File);
    FStamp = FileStampOf(fileName);
}

TFileReader::~TFileReader() {
    if (File) std::fclose(File);
}

std::vector<std::uint8_t> TFileReader::ReadAt(std::int64_t offset, std::size_t n) const {
    std::vector<std::uint8_t> bytes(n);
    if (offset < 0 || _fseeki64(File, offset, SEEK_SET) != 0 ||
        std::fread(bytes.data(), 1, n, File) != n)
        ReadBeyondEnd(Name);
    return bytes;
}

#else

TFileReader::TFileReader(const std::string& fileName) : Name(fileName) {
    Fd = ::open(fileName.c_str(), O_RDONLY | O_CLOEXEC);
    if (Fd < 0) CannotOpen(fileName, errno);
    struct stat st {};
    if (::fstat(Fd, &st) != 0) {
        const int err = errno;
        ::close(Fd);
        CannotOpen(fileName, err);
    }
    FileSize = st.st_size;
    FStamp.Exists = true;
    FStamp.Device = static_cast<std::uint64_t>(st.st_dev);
    FStamp.Inode = static_cast<std::uint64_t>(st.st_ino);
    FStamp.Size = st.st_size;
    FStamp.ModifiedNs = static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 +
                        static_cast<std::int64_t>(st.st_mtim.tv_nsec);
}

TFileReader::~TFileReader() {
    if (Fd >= 0) ::close(Fd);
}

std::vector<std::uint8_t> TFileReader::ReadAt(std::int64_t offset, std::size_t n) const {
    std::vector<std::uint8_t> bytes(n);
    std::size_t done = 0;
    while (done < n) {
        // pread takes its own offset and leaves the descriptor's position alone. It may return
        // fewer bytes than asked, so the loop goes on from done; 0 means the file ended first.
        const ssize_t r = ::pread(Fd, bytes.data() + done, n - done, offset + std::int64_t(done));
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) ReadBeyondEnd(Name);
        done += static_cast<std::size_t>(r);
    }
    return bytes;
}

#endif

// ---- Writer -----------------------------------------------------------------------------------

TAtomicFileWriter::TAtomicFileWriter(const std::string& fileName)
    : Backups(BackupLimitNow), Name(fileName), Target(fileName) {
    if (fileName.empty()) CannotCreate(fileName, ENOENT);
    const fs::path target = ResolvedTarget(fileName);
    Target = target.string();
    // What a killed save of this file left behind goes before this one starts.
    RemoveStaleTemporaries(Target);
    const long pid = OwnPid();
    int err = EEXIST;
    for (int attempt = 0; attempt < 100; ++attempt) {
        TempName = TemporaryFileName(Target, pid, attempt);
#ifdef _WIN32
        // "x": never open a file someone else put there.
        File = std::fopen(TempName.c_str(), "wbx");
        err = errno;
        if (File || err != EEXIST) break;
#else
        Fd = ::open(TempName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        err = errno;
        if (Fd >= 0 || err != EEXIST) break;
#endif
    }
#ifdef _WIN32
    const bool open = File != nullptr;
#else
    const bool open = Fd >= 0;
#endif
    if (!open) {
        TempName.clear();
        CannotCreate(fileName, err);
    }
#ifndef _WIN32
    struct stat st {};
    if (::stat(Target.c_str(), &st) == 0) (void)::fchmod(Fd, st.st_mode & 07777);
#endif
}

TAtomicFileWriter::~TAtomicFileWriter() {
#ifdef _WIN32
    if (File) std::fclose(File);
#else
    if (Fd >= 0) ::close(Fd);
#endif
    // Also covers a Commit that threw: Committed is still false, so the temporary file goes. The
    // handle is closed first, as Windows does not delete a file this process holds open.
    if (!Committed && !TempName.empty()) {
        std::error_code ec;
        fs::remove(TempName, ec);
    }
}

void TAtomicFileWriter::StartWriteback() {
#if defined(__linux__)
    // Starts the writing without waiting for it, so it promises nothing about durability; the
    // fsync in Commit is still needed. With pieces of 1 MiB it acts on every 32nd.
    if (Written - Flushed < WritebackStep) return;
    (void)::sync_file_range(Fd, Flushed, Written - Flushed, SYNC_FILE_RANGE_WRITE);
    Flushed = Written;
#endif
}

void TAtomicFileWriter::Write(std::span<const std::uint8_t> bytes) {
    if (Committed) CannotWrite(Name, EBADF);
#ifdef _WIN32
    if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), File) != bytes.size())
        CannotWrite(Name, errno);
    Written += static_cast<std::int64_t>(bytes.size());
#else
    const std::uint8_t* p = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(Fd, p, left);
        if (n < 0 && errno == EINTR) continue;
        // A write of 0 bytes sets no errno, so it is reported as a full disk instead of looping
        // for ever.
        if (n <= 0) CannotWrite(Name, n < 0 ? errno : ENOSPC);
        p += n;
        left -= static_cast<std::size_t>(n);
        Written += n;
    }
    StartWriteback();
#endif
}

void TAtomicFileWriter::CopyFrom(const TFileReader& source, std::int64_t offset,
                                 std::int64_t size) {
    if (offset < 0 || size < 0 || offset + size > source.Size()) ReadBeyondEnd(source.Name);
#if defined(__linux__)
    // In-kernel copy, as cp does; falls back to reading and writing where it is refused.
    loff_t in = offset;
    std::int64_t left = size;
    while (left > 0) {
        // The kernel advances in, while the null output offset makes it append at Fd's own
        // position, which Write uses too. Calls of CopyFrom and Write can therefore be mixed
        // freely.
        const std::size_t step = static_cast<std::size_t>(std::min<std::int64_t>(left, 1 << 30));
        const ssize_t n = ::copy_file_range(source.Fd, &in, Fd, nullptr, step, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EXDEV || errno == ENOSYS || errno == EINVAL || errno == EOPNOTSUPP))
            break;
        if (n < 0) CannotWrite(Name, errno);
        if (n == 0) ReadBeyondEnd(source.Name);
        left -= n;
        Written += n;
        StartWriteback();
    }
    // The fallback resumes where the kernel stopped. If 40 of 100 bytes from offset 10 were copied
    // before the refusal, it goes on at 50 with 60 left; when all were copied, size is 0 and the
    // loop below is skipped.
    offset = in;
    size = left;
#endif
    while (size > 0) {
        const std::size_t step = static_cast<std::size_t>(std::min<std::int64_t>(size, CopyChunk));
        Write(source.ReadAt(offset, step));
        offset += static_cast<std::int64_t>(step);
        size -= static_cast<std::int64_t>(step);
    }
}

void TAtomicFileWriter::ExpectUnchanged(const TFileStamp& stamp) {
    Expecting = true;
    Expected = stamp;
}

void TAtomicFileWriter::Commit(bool sync) {
    if (Committed) CannotWrite(Name, EBADF);
    int err = 0;
#ifdef _WIN32
    if (std::fflush(File) != 0) err = errno;
    if (!err && sync && _commit(_fileno(File)) != 0) err = errno;
    if (std::fclose(File) != 0 && !err) err = errno;
    File = nullptr;
#else
    if (sync && ::fsync(Fd) != 0) err = errno;
    if (::close(Fd) != 0 && !err) err = errno;
    Fd = -1;
#endif
    if (err) CannotWrite(Name, err);
    if (Expecting && FileStampOf(Target) != Expected)
        throw ETargetChanged(Format("\"%s\" was changed by another program after it was read; "
                                    "nothing was written. Open it again and repeat the save.",
                                    Name.c_str()));
    // The new bytes are on disk: only now may the backups move.
    TBackupRotation backups(Target, Backups, TempName.substr(0, TempName.size() - 4));
    std::error_code ec;
    fs::rename(TempName, Target, ec);
    if (ec) {
        backups.Undo();
        CannotCreate(Name, ec.value());
    }
    backups.Finish();
    Committed = true;
    ++Commits;
#ifndef _WIN32
    if (!sync) return;
    const fs::path target(Target);
    const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
    const int dfd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        (void)::fsync(dfd);
        ::close(dfd);
    }
#endif
}

} // namespace vesk
