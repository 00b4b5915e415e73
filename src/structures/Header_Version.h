// The running program's version as four numbers. The core knows no program file of its own:
// each program fills the seam at start-up from the version record compiled into it.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>

namespace vesk {

using TFileVersion = std::array<std::uint16_t, 4>;

/// Installs the source of the running program's version; asked on every call.
void SetVersionSource(std::function<TFileVersion()> source);
/// The four numbers of the running program's version (0.0.0.0 when no source is set).
TFileVersion ReadFileVersion();
/// The four numbers joined by points, unsigned, without padding ("0.3.1.65").
std::string VersionText();

} // namespace vesk
