// vesktool entry point: installs the version seam, then runs the command named first.
#include "VeskTool.h"

#include "structures/Header_NwnData.h"
#include "structures/Header_Version.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <vector>

#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(memory_sanitizer)
#define VESK_OWN_MALLOC 1 // a sanitizer's heap: its own rules
#endif
#endif
#if defined(__linux__) && defined(__GLIBC__) && !defined(__SANITIZE_ADDRESS__) &&            \
    !defined(VESK_OWN_MALLOC)
#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>
#define VESK_BIG_PAGE_HEAP 1
#endif

#ifndef VESK_VERSION_MAIN
#define VESK_VERSION_MAIN "0.0.0.0"
#endif

namespace vesk::tool {

std::vector<TToolCommand>& Commands() {
    static std::vector<TToolCommand> commands;
    return commands;
}

int Fail(const std::string& message) {
    std::fprintf(stderr, "vesktool: %s\n", message.c_str());
    return 1;
}

} // namespace vesk::tool

namespace {

// "a.b.c.d" into four numbers; parts that are missing or unreadable count as 0.
vesk::TFileVersion ParseVersion(const char* text) {
    vesk::TFileVersion v{0, 0, 0, 0};
    const char* p = text;
    for (std::size_t i = 0; i < v.size() && *p; ++i) {
        char* end = nullptr;
        unsigned long n = std::strtoul(p, &end, 10);
        v[i] = static_cast<std::uint16_t>(n > 65535 ? 65535 : n);
        p = *end == '.' ? end + 1 : end;
    }
    return v;
}

// A command reads a file of a few MB into a structure as big, in a process that lives for one
// command. The kernel maps fresh memory a 4 KB page at a time on first touch, and for `info`
// of a large area that was most of the time. So on Linux the heap takes every block up to
// 32 MB (none is mapped apart), grows in steps of 64 MB that it keeps, and its room is marked
// for 2 MB pages, which the kernel maps a few at a time. Room never touched costs nothing.
// The room before the first 2 MB boundary can only have small pages, so it is taken by one
// block that is never touched (its header aside): the command's data starts at the boundary,
// wherever the system placed the heap (up to 2 MB of small pages, 500 faults, were otherwise
// left to chance).
void UseBigPageHeap() {
#if VESK_BIG_PAGE_HEAP
    constexpr std::size_t Pad = std::size_t(64) << 20, Huge = std::size_t(2) << 20;
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    mallopt(M_TOP_PAD, static_cast<int>(Pad));
    void* probe = std::malloc(Pad / 4); // the heap grows by it and the pad now
    if (!probe) return;
    const auto at = reinterpret_cast<std::uintptr_t>(probe);
    const auto lo = (at + Huge - 1) & ~(Huge - 1);
    const auto hi = reinterpret_cast<std::uintptr_t>(sbrk(0)) & ~(Huge - 1);
    if (hi > lo) madvise(reinterpret_cast<void*>(lo), hi - lo, MADV_HUGEPAGE);
    std::free(probe);
    // The freed probe is the start of the heap's free room, so a block of its place's distance
    // to the boundary (less a block header) ends just before it. It lives until exit.
    constexpr std::size_t Header = 64;
    [[maybe_unused]] static void* volatile filler = nullptr;
    if (hi > lo && lo - at > Header) filler = std::malloc(lo - at - Header);
#endif
}

// Asked for, the help goes to standard output; after a mistake, to the error output.
int Usage(std::FILE* out = stderr) {
    std::fprintf(out, "usage: vesktool COMMAND ARGS...\n");
    for (const auto& c : vesk::tool::Commands())
        std::fprintf(out, "  vesktool %s\n", c.Usage);
    std::fprintf(out,
                 "  vesktool --help | -h | help\n"
                 "  vesktool --version | version\n"
                 "The install options: --root DIR (the game folder, else NWN_ROOT), --user DIR\n"
                 "(the user's folder, else NWN_HOME), --lang LANG, --hak NAME (repeatable), "
                 "--module FILE.\n");
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    vesk::SetVersionSource([] { return ParseVersion(VESK_VERSION_MAIN); });
    if (argc < 2) return Usage();
    const std::string name = argv[1];
    if (name == "--version" || name == "version") {
        std::printf("vesktool %s\n", vesk::VersionText().c_str());
        return 0;
    }
    if (name == "help" || name == "--help" || name == "-h") {
        Usage(stdout);
        return 0;
    }
    // A listing holds no more than a part of a package's lists at a time (a few hundred KB):
    // small pages cost it less than clearing a 2 MB one.
    if (name != "list") UseBigPageHeap();
    std::vector<std::string> args(argv + 2, argv + argc);
    for (const auto& c : vesk::tool::Commands()) {
        if (name != c.Name) continue;
        try {
            return c.Run(args);
        } catch (const std::exception& e) {
            return vesk::tool::Fail(e.what());
        }
    }
    std::fprintf(stderr, "vesktool: unknown command \"%s\"\n", name.c_str());
    return Usage();
}
