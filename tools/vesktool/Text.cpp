// The code page the structure commands read texts in, and the UTF-8 they print them as.
#include "VeskTool.h"

#include "structures/Header_CodePages.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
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
    std::ifstream ini(folder + "/Vesk/Vesk.ini");
    std::string line;
    while (std::getline(ini, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const std::size_t eq = line.find('=');
        if (eq == std::string::npos) continue;
        std::string name = line.substr(0, eq);
        for (char& c : name)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (name == "code page") return line.substr(eq + 1);
    }
    return {};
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

std::string Utf8Text(std::string_view bytes) {
    return CodePageToUtf8(bytes, StructureCodePage());
}

} // namespace vesk::tool
