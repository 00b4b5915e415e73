// Reading by position and the one implementation of atomic file replacement.
#include "structures/Header_Files.h"

#include "structures/Header_NwnData.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <utility>
#include <vector>

#ifdef _WIN32
#include <io.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace vesk {

namespace fs = std::filesystem;

namespace {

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
constexpr std::size_t CopyChunk = 1 << 20;

thread_local int BackupLimitNow = 0;
thread_local std::uint64_t Commits = 0;

bool Exists(const fs::path& path) {
    std::error_code ec;
    return fs::exists(fs::symlink_status(path, ec));
}

// The backups of one replacement: the old file linked in as backup 1, the others moved one up,
// the last one set aside. Until Finish every step can be taken back.
class TBackupRotation {
public:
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
            if (Exists(BackupName(target, limit)))
                Move(BackupName(target, limit), tempStem + ".old");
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
        if (!Fresh.empty()) fs::remove(Fresh, ec);
    }
    TBackupRotation(const TBackupRotation&) = delete;
    TBackupRotation& operator=(const TBackupRotation&) = delete;

    /// Every backup back in its place, as before the rotation.
    void Undo() noexcept {
        std::error_code ec;
        for (auto it = Moves.rbegin(); it != Moves.rend(); ++it)
            fs::rename(it->second, it->first, ec);
        Moves.clear();
    }
    /// The replacement happened: the backup that fell off the end goes.
    void Finish() noexcept {
        std::error_code ec;
        for (const auto& [from, to] : Moves)
            if (to.size() > 4 && to.compare(to.size() - 4, 4, ".old") == 0) fs::remove(to, ec);
        Moves.clear();
    }

private:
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
    return fileName + "." + std::to_string(n) + ".bak";
}

int BackupLimitInForce() {
    return BackupLimitNow;
}

std::uint64_t CommittedWrites() {
    return Commits;
}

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
}

TFileReader::~TFileReader() {
    if (Fd >= 0) ::close(Fd);
}

std::vector<std::uint8_t> TFileReader::ReadAt(std::int64_t offset, std::size_t n) const {
    std::vector<std::uint8_t> bytes(n);
    std::size_t done = 0;
    while (done < n) {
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
    fs::path target(fileName);
    std::error_code ec;
    if (fs::is_symlink(fs::symlink_status(target, ec))) {
        const fs::path resolved = fs::weakly_canonical(target, ec);
        if (!ec) target = resolved;
    }
    Target = target.string();
    const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
    const std::string base = target.filename().string();
#ifdef _WIN32
    const int pid = 0;
#else
    const int pid = static_cast<int>(::getpid());
#endif
    int err = EEXIST;
    for (int attempt = 0; attempt < 100; ++attempt) {
        TempName = (folder / ("." + base + Format(".%d-%d.tmp", pid, attempt))).string();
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
    if (!Committed && !TempName.empty()) {
        std::error_code ec;
        fs::remove(TempName, ec);
    }
}

void TAtomicFileWriter::StartWriteback() {
#if defined(__linux__)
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
