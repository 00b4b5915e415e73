// vesktool check: the legality audit of characters by the install's own tables, for a player
// before logging in or a server over its whole vault. One line per finding (file, level, rule,
// message, tab-separated) or, with --json, one object per file with its findings and the rules
// not checked. Exit 0 when every file is legal, 1 when a finding is made, 2 on an error.
#include "VeskTool.h"

#include "character/Class_Audit.h"
#include "resources/Class_GameInstall.h"
#include "structures/Class_NwnData.h"
#include "structures/Header_NwnData.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace vesk::tool {

namespace {

const char* CheckUsage = "check [--root DIR] [--user DIR] [--hak NAME]... [--module FILE] [--json] "
                         "FILE|FOLDER...";

std::string Json(const std::string& s) {
    std::string out = "\"";
    for (unsigned char c : s) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04x", c);
            out += buf;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + "\"";
}

// The files named: a file as it is, a folder's characters (.bic) below it in name order.
std::vector<std::string> Files(const std::vector<std::string>& words) {
    std::vector<std::string> files;
    for (const std::string& w : words) {
        std::error_code ec;
        if (!std::filesystem::is_directory(w, ec)) {
            files.push_back(w);
            continue;
        }
        std::vector<std::string> found;
        for (std::filesystem::recursive_directory_iterator it(w, ec), end; !ec && it != end;
             it.increment(ec))
            if (it->is_regular_file(ec) && LowerCase(it->path().extension().string()) == ".bic")
                found.push_back(it->path().string());
        std::sort(found.begin(), found.end());
        files.insert(files.end(), found.begin(), found.end());
    }
    return files;
}

int Check(const std::vector<std::string>& arguments) {
    std::vector<std::string> args;
    bool json = false;
    bool rootGiven = false;
    for (const std::string& a : arguments) {
        if (a == "--json")
            json = true;
        else
            args.push_back(a);
        if (a == "--root") rootGiven = true;
    }
    // Without --root or NWN_ROOT the usual places of an install are tried.
    if (!rootGiven && ProcessEnvironment("NWN_ROOT").empty()) {
        const TGameFolders found = FindGameFolders(TInstallSettings{});
        if (!found.Root.empty()) args.insert(args.begin(), {"--root", found.Root});
    }
    std::string error;
    if (!TakeInstallOptions(args, error)) {
        std::fprintf(stderr, "vesktool: %s\n", error.c_str());
        return 2;
    }
    if (args.empty()) {
        std::fprintf(stderr, "usage: vesktool %s\n", CheckUsage);
        return 2;
    }
    TGameInstall* install = CurrentInstall();
    if (!install) {
        std::fprintf(stderr, "vesktool: no game tables found\n");
        return 2;
    }
    TRuleTables tables(*install);
    if (!tables.Usable()) {
        std::fprintf(stderr, "vesktool: no game tables found (%s)\n",
                     tables.MissingReason("classes").c_str());
        return 2;
    }

    int status = 0;
    bool first = true;
    if (json) std::printf("[");
    for (const std::string& file : Files(args)) {
        // A structure file or its JSON form, read as the structure commands read them.
        TNwnData data;
        TMemoryStream stream;
        std::string why = LoadStructureFile(file, data, stream);
        TAuditReport report;
        if (why.empty()) {
            report = AuditCharacter(data, tables);
            if (!report.Judged) why = file + ": " + report.Error;
        }
        if (!why.empty())
            status = 2;
        else if (!report.Findings.empty() && status == 0)
            status = 1;
        if (json) {
            std::printf("%s\n{\"file\": %s, \"judged\": %s", first ? "" : ",", Json(file).c_str(),
                        why.empty() ? "true" : "false");
            first = false;
            if (!why.empty()) std::printf(", \"error\": %s", Json(why).c_str());
            std::printf(", \"findings\": [");
            for (std::size_t i = 0; i < report.Findings.size(); ++i) {
                const TFinding& f = report.Findings[i];
                std::printf("%s{\"level\": %d, \"rule\": %s, \"message\": %s, \"table\": %s, "
                            "\"row\": %d}",
                            i ? ", " : "", f.Level, Json(f.Rule).c_str(), Json(f.Message).c_str(),
                            Json(f.Table).c_str(), f.Row);
            }
            std::printf("], \"notChecked\": [");
            for (std::size_t i = 0; i < report.NotChecked.size(); ++i)
                std::printf("%s%s", i ? ", " : "", Json(report.NotChecked[i]).c_str());
            std::printf("]}");
            continue;
        }
        if (!why.empty()) {
            std::fprintf(stderr, "vesktool: %s\n", why.c_str());
            continue;
        }
        for (const TFinding& f : report.Findings)
            std::printf("%s\t%d\t%s\t%s\n", file.c_str(), f.Level, f.Rule.c_str(),
                        f.Message.c_str());
    }
    if (json) std::printf("\n]\n");
    // Status 1 and 2 must reach the caller even though the findings went to standard output.
    std::fflush(stdout);
    return status;
}

const TRegister checkCommand({"check", CheckUsage, Check});

} // namespace

} // namespace vesk::tool
