// vesktool entry point: installs the version seam, then runs the command named first.
#include "VeskTool.h"

#include "structures/Header_NwnData.h"
#include "structures/Header_Version.h"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <vector>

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

int Usage() {
    std::fprintf(stderr, "usage: vesktool COMMAND ARGS...\n");
    for (const auto& c : vesk::tool::Commands())
        std::fprintf(stderr, "  vesktool %s\n", c.Usage);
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
        Usage();
        return 0;
    }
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
