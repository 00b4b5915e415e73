// Runs a command line through the shell and keeps its standard output and exit status: the
// vesktool tests run the real program this way.
#pragma once

#include <cstdio>
#include <string>
#include <sys/wait.h>

namespace vesk::test {

struct TRun {
    int Status;
    std::string Out;
};

inline TRun RunCommand(const std::string& command) {
    TRun r{-1, {}};
    FILE* p = ::popen(command.c_str(), "r");
    if (!p) return r;
    char buf[4096];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0)
        r.Out.append(buf, n);
    const int status = ::pclose(p);
    r.Status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

} // namespace vesk::test
