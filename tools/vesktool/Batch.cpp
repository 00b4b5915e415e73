/*
 * Spreads the conversion of many files over several threads and turns the outcome into one exit
 * status. TakeBatchOptions first splits the command line into a TBatch, whose non-empty OutDir
 * marks a batch. RunBatch then has ListTasks settle the whole work list on the calling thread,
 * before a worker starts, so that name clashes are found while nothing is written. The workers
 * share that list and draw from it through an atomic counter. Syncing comes last, after the join,
 * because the single files are committed without it.
 */
#include "Batch.h"

#include "structures/Header_Files.h"
#include "structures/Header_NwnData.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <set>
#include <span>
#include <thread>

#ifndef _WIN32
#include <fcntl.h>
#include <unistd.h>
#endif

namespace fs = std::filesystem;

namespace vesk::tool {

// Args is replaced only on success; after an error it still holds all its words, though Batch may
// be partly filled.
bool TakeBatchOptions(std::vector<std::string>& args, TBatch& batch, std::string& error) {
    std::vector<std::string> rest;
    bool jobsGiven = false, recursiveGiven = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--out-dir") {
            // An empty folder name is refused because an empty OutDir means "not a batch" to the
            // code below and to the caller.
            if (i + 1 >= args.size() || args[i + 1].empty()) {
                error = "--out-dir needs a folder";
                return false;
            }
            batch.OutDir = args[++i];
        } else if (a == "-r" || a == "--recursive") {
            batch.Recursive = recursiveGiven = true;
        } else if (a == "-j" || a.rfind("-j", 0) == 0 || a == "--jobs") {
            // The number may be attached or be the next word: "-j8" gives "8" here, while "-j" is
            // too short and "--jobs" has '-' as its second character, so both leave n empty and
            // take the following word.
            std::string n = a.size() > 2 && a[1] == 'j' ? a.substr(2) : std::string();
            if (n.empty()) {
                if (i + 1 >= args.size()) {
                    error = a + " needs a number";
                    return false;
                }
                n = args[++i];
            }
            char* end = nullptr;
            const unsigned long jobs = std::strtoul(n.c_str(), &end, 10);
            // The end pointer must reach the terminator, so "4x" is refused; "-1" wraps to a huge
            // unsigned value and fails the upper bound.
            if (n.empty() || *end != '\0' || jobs < 1 || jobs > 1024) {
                error = "-j takes a number of jobs from 1 to 1024, not \"" + n + "\"";
                return false;
            }
            batch.Jobs = static_cast<unsigned>(jobs);
            jobsGiven = true;
        } else {
            rest.push_back(a);
        }
    }
    // Tested after the loop, since --out-dir may follow -j or -r on the command line.
    if (batch.OutDir.empty() && (jobsGiven || recursiveGiven)) {
        error = "-j and -r go with --out-dir";
        return false;
    }
    if (!batch.OutDir.empty()) {
        // Every word not taken above becomes an input, a mistyped option included.
        batch.Inputs = rest;
        if (batch.Inputs.empty()) {
            error = "--out-dir needs files or folders to convert";
            return false;
        }
        args.clear();
    } else {
        args = rest;
    }
    return true;
}

bool IsStructureFileName(const std::string& name) {
    static const std::set<std::string> extensions = {
        "are", "bic", "dlg", "fac", "gff", "gic", "git", "gui", "ifo", "itp",
        "jrl", "ptm", "ptt", "utc", "utd", "ute", "uti", "utm", "utp", "uts",
        "utt", "utw", "bte", "btc", "btd", "bti", "btm", "btp", "btt"};
    const std::size_t dot = name.rfind('.');
    // Only the text after the last dot counts, in any case: "Chest.UTP" gives "utp" and is
    // accepted. The npos test matters, as npos + 1 is 0 and a file named just "are" would
    // otherwise match.
    return dot != std::string::npos && extensions.count(LowerCase(name.substr(dot + 1))) > 0;
}

namespace {

// Output is the final path, already renamed and below OutDir, so the workers need no naming rules.
struct TTask {
    std::string Input;
    std::string Output;
};

// The work list: every file named, every wanted file of every folder; outputs mirror the
// folder's own tree below OutDir.
bool ListTasks(const TBatch& batch, const std::function<bool(const std::string&)>& wanted,
               const std::function<std::string(const std::string&)>& outputName,
               std::vector<TTask>& tasks, int& failures) {
    const fs::path out(batch.OutDir);
    auto fail = [&](const std::string& message) {
        std::fprintf(stderr, "vesktool: %s\n", message.c_str());
        ++failures;
    };
    for (const std::string& input : batch.Inputs) {
        std::error_code ec;
        const fs::path in(input);
        if (fs::is_directory(in, ec)) {
            std::vector<fs::path> found;
            auto consider = [&](const fs::directory_entry& entry) {
                // A separate error code, because the loops below stop when ec is set and one
                // unreadable entry must not end the walk.
                std::error_code e;
                if (entry.is_regular_file(e) && wanted(entry.path().filename().string()))
                    found.push_back(entry.path());
            };
            if (batch.Recursive) {
                for (auto it = fs::recursive_directory_iterator(
                         in, fs::directory_options::skip_permission_denied, ec);
                     !ec && it != fs::recursive_directory_iterator(); it.increment(ec))
                    consider(*it);
            } else {
                for (auto it = fs::directory_iterator(in, ec);
                     !ec && it != fs::directory_iterator(); it.increment(ec))
                    consider(*it);
            }
            // A walk that breaks off counts as a failure, but the files found until then are still
            // converted.
            if (ec) fail(input + ": the folder cannot be read (" + ec.message() + ")");
            // Directory order is unspecified; sorting makes it repeatable which of two clashing
            // files is kept.
            std::sort(found.begin(), found.end());
            for (const fs::path& file : found) {
                // With input "mod", the file "mod/a/x.utc" has the relative path "a/x.utc" and
                // goes to OutDir/a under its output name.
                const fs::path relative = fs::relative(file, in, ec);
                tasks.push_back({file.string(), (out / relative.parent_path() /
                                                 outputName(relative.filename().string()))
                                                    .string()});
            }
        } else if (fs::exists(in, ec)) {
            // A file named outright is not put to wanted, and only its last path part is kept, so
            // "a/x.utc" and "b/x.utc" clash below.
            tasks.push_back({input, (out / outputName(in.filename().string())).string()});
        } else {
            fail(input + ": " + ResultText(ResultFileNotFound));
        }
    }
    // Two inputs of one name would write one output: the second is refused.
    std::set<std::string> outputs;
    std::vector<TTask> kept;
    for (TTask& t : tasks) {
        // Compared in lower case, since "A.json" and "a.json" are one file on a case-insensitive
        // file system.
        if (!outputs.insert(LowerCase(t.Output)).second) {
            fail(t.Input + ": another input already writes " + t.Output);
            continue;
        }
        kept.push_back(std::move(t));
    }
    tasks = std::move(kept);
    return true;
}

// On Linux this flushes the whole file system holding the folder, elsewhere on POSIX all of them,
// and on Windows nothing. A folder that cannot be opened is passed over silently.
void SyncFolder(const std::string& folder) {
#if defined(__linux__)
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    (void)::syncfs(fd);
    ::close(fd);
#elif !defined(_WIN32)
    (void)folder;
    ::sync();
#else
    (void)folder;
#endif
}

} // namespace

int RunBatch(const TBatch& batch, const std::function<bool(const std::string& name)>& wanted,
             const std::function<std::string(const std::string& name)>& outputName,
             const TConvert& convert) {
    std::error_code ec;
    fs::create_directories(batch.OutDir, ec);
    if (!fs::is_directory(batch.OutDir, ec)) {
        std::fprintf(stderr, "vesktool: %s: the output folder cannot be made\n",
                     batch.OutDir.c_str());
        return 1;
    }
    int failures = 0;
    std::vector<TTask> tasks;
    ListTasks(batch, wanted, outputName, tasks, failures);

    // hardware_concurrency may answer 0, hence the floor of 1. The count is then capped by the
    // work: 3 tasks on 8 cores give 3 jobs, and an empty list still gives 1.
    unsigned jobs = batch.Jobs ? batch.Jobs : std::max(1u, std::thread::hardware_concurrency());
    jobs = std::min<unsigned>(jobs, static_cast<unsigned>(std::max<std::size_t>(tasks.size(), 1)));
    const bool progress = ::isatty(2) != 0;
    std::atomic<std::size_t> next{0}, done{0};
    std::atomic<int> failed{0};
    std::mutex errors;
    auto work = [&] {
        // Each index is handed out once; a worker stops when it draws one past the end.
        for (std::size_t i = next++; i < tasks.size(); i = next++) {
            const TTask& task = tasks[i];
            std::string bytes, error;
            try {
                error = convert(task.Input, bytes);
                if (error.empty()) {
                    fs::create_directories(fs::path(task.Output).parent_path(), ec);
                    TAtomicFileWriter writer(task.Output);
                    writer.Write(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()),
                                           bytes.size()));
                    writer.Commit(false);
                }
            } catch (const std::exception& e) {
                error = task.Input + ": " + e.what();
            }
            const std::size_t count = ++done;
            // Keeps error lines and the progress counter from mixing on standard error.
            std::lock_guard<std::mutex> lock(errors);
            if (!error.empty()) {
                ++failed;
                if (progress) std::fputs("\r\033[K", stderr);
                std::fprintf(stderr, "vesktool: %s\n", error.c_str());
            }
            if (progress) std::fprintf(stderr, "\r%zu/%zu", count, tasks.size());
        }
    };
    std::vector<std::thread> threads;
    for (unsigned t = 1; t < jobs; ++t)
        threads.emplace_back(work);
    // The calling thread is a worker too, which is why the loop above starts at 1.
    work();
    for (std::thread& t : threads)
        t.join();
    if (progress && !tasks.empty()) std::fputs("\n", stderr);
    SyncFolder(batch.OutDir);
    return failures + failed.load() > 0 ? 1 : 0;
}

} // namespace vesk::tool
