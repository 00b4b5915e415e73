// A folder of its own for a test's files. Header only, standard C++.
#pragma once

#include <algorithm>
#include <filesystem>
#include <random>
#include <string>
#include <system_error>
#include <vector>

namespace vesk::test {

/// A fresh folder below the system's temporary folder, removed with everything in it when
/// the object goes.
class TScratchDir {
public:
    TScratchDir() {
        std::random_device rd;
        Path = std::filesystem::temp_directory_path() /
               ("vesk-test-" + std::to_string(rd()) + "-" + std::to_string(rd()));
        std::filesystem::create_directories(Path);
    }
    ~TScratchDir() {
        std::error_code ec;
        std::filesystem::remove_all(Path, ec);
    }
    TScratchDir(const TScratchDir&) = delete;
    TScratchDir& operator=(const TScratchDir&) = delete;

    /// The full name of a file in the folder.
    std::string operator/(const std::string& name) const { return (Path / name).string(); }
    /// Names of the files in the folder, sorted.
    std::vector<std::string> Files() const {
        std::vector<std::string> out;
        for (const auto& e : std::filesystem::directory_iterator(Path))
            out.push_back(e.path().filename().string());
        std::sort(out.begin(), out.end());
        return out;
    }

    std::filesystem::path Path;
};

} // namespace vesk::test
