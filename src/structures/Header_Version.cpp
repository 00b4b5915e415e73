// The version seam: each program installs where its version comes from; nothing is cached,
// so the text always follows the installed source.
#include "structures/Header_Version.h"

#include <utility>

namespace vesk {

namespace {
std::function<TFileVersion()>& Source() {
    static std::function<TFileVersion()> source;
    return source;
}
} // namespace

void SetVersionSource(std::function<TFileVersion()> source) {
    Source() = std::move(source);
}

TFileVersion ReadFileVersion() {
    const auto& source = Source();
    return source ? source() : TFileVersion{0, 0, 0, 0};
}

std::string VersionText() {
    const TFileVersion v = ReadFileVersion();
    std::string text;
    for (std::size_t i = 0; i < v.size(); ++i) {
        if (i > 0) text += '.';
        text += std::to_string(static_cast<unsigned>(v[i]));
    }
    return text;
}

} // namespace vesk
