// The code page the structure commands read texts in, and the UTF-8 they print them as.
#include "VeskTool.h"

#include "structures/Header_CodePages.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace vesk::tool {

namespace {

// The "Code Page" line of the user's Vesk.ini, as Vesk itself reads its texts.
std::string SettingsCodePage() {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    std::string folder;
    if (config && config[0] == '/')
        folder = config;
    else if (const char* home = std::getenv("HOME"))
        folder = std::string(home) + "/.config";
    else
        return {};
    // One open and one read: a C++ file stream would first set up its locale, a tenth of a
    // millisecond of every command.
    std::FILE* ini = std::fopen((folder + "/Vesk/Vesk.ini").c_str(), "rb");
    if (!ini) return {};
    char buffer[4096];
    std::string line;
    std::string found;
    while (found.empty() && std::fgets(buffer, sizeof buffer, ini)) {
        line = buffer;
        while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
        const std::size_t eq = line.find('=');
        if (eq == std::string::npos) continue;
        std::string name = line.substr(0, eq);
        for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (name == "code page") found = line.substr(eq + 1);
    }
    std::fclose(ini);
    return found;
}

} // namespace

bool TakeCodePageOption(std::vector<std::string>& args, std::string& error) {
    std::string chosen;
    std::vector<std::string> rest;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--codepage") {
            if (i + 1 >= args.size()) {
                error = "--codepage needs a code page (1250, 1251 or 1252)";
                return false;
            }
            chosen = args[++i];
            if (!CodePageUpperHalf(chosen)) {
                error = "unknown code page \"" + chosen + "\" (1250, 1251 or 1252)";
                return false;
            }
        } else {
            rest.push_back(args[i]);
        }
    }
    args = std::move(rest);
    if (chosen.empty()) {
        const std::string setting = SettingsCodePage();
        if (!setting.empty() && CodePageUpperHalf(setting)) chosen = setting;
    }
    SetStructureCodePage(chosen.empty() ? std::string("windows-1252") : chosen);
    return true;
}

bool IsAscii(std::string_view bytes) {
    for (const char c : bytes)
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    return true;
}

std::string Utf8Text(std::string_view bytes) {
    return CodePageToUtf8(bytes, StructureCodePage());
}

} // namespace vesk::tool
