/*
 * Reads folders and handles names and paths as raw bytes, so a name that is not valid UTF-8 can
 * still be listed, shown, filtered, sorted and opened again. The display form, the "?" wildcard
 * and the QString conversion rest on one UTF-8 check, SequenceAt, and so agree on where a
 * character ends. Joining, splitting and resolving paths go through CleanPath, which works on the
 * text alone. No state is kept between calls, and a file system error comes back as false or a
 * fallback value.
 */
#include "platform/Header_FileNames.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

#ifndef _WIN32
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace vesk {

namespace fs = std::filesystem;

namespace {

/// Length of the valid UTF-8 sequence starting at Text[At], 0 when none starts there.
std::size_t SequenceAt(std::string_view text, std::size_t at) {
    // At must be below the size, since the lead byte is read unchecked. The lead gives the length
    // and, for some leads, a narrower range for the second byte. In "h\xE9ros" the E9 asks for
    // three bytes, but "r" (72) is below 80, so the answer is 0.
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    if (lead < 0x80) return 1;
    std::size_t length = 0;
    unsigned char low = 0x80, high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0) low = 0xA0;  // overlong
        if (lead == 0xED) high = 0x9F; // surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) low = 0x90;  // overlong
        if (lead == 0xF4) high = 0x8F; // past U+10FFFF
    } else {
        return 0;
    }
    // A sequence cut off by the end of the text counts as invalid; testing this first keeps the
    // loop below inside the text.
    if (at + length > text.size()) return 0;
    for (std::size_t i = 1; i < length; ++i) {
        const unsigned char next = byte(at + i);
        if (next < (i == 1 ? low : 0x80) || next > (i == 1 ? high : 0xBF)) return 0;
    }
    return length;
}

// Bytes from 80 up pass unchanged whatever the locale, so lowering a name cannot damage its UTF-8
// sequences.
char AsciiLower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    c = AsciiLower(c);
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

std::string Trimmed(std::string_view text) {
    const auto space = [](char c) { return c == ' ' || c == '\t'; };
    while (!text.empty() && space(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && space(text.back()))
        text.remove_suffix(1);
    return std::string(text);
}

// Yields at least one part, empty for an empty text, and keeps empty parts between separators. The
// parts are views into the caller's text, which must outlive them.
std::vector<std::string_view> Split(std::string_view text, char separator) {
    std::vector<std::string_view> parts;
    for (;;) {
        const std::size_t at = text.find(separator);
        parts.push_back(text.substr(0, at));
        if (at == std::string_view::npos) break;
        text.remove_prefix(at + 1);
    }
    return parts;
}

// Compares as unsigned bytes, so names beginning with non-ASCII letters follow the ASCII ones.
// Names that differ just in case fall through to the exact bytes ("A" before "a"); 0 therefore
// means identical, and the order does not depend on how the folder was read.
int CompareNames(const std::string& a, const std::string& b) {
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        const char x = AsciiLower(a[i]), y = AsciiLower(b[i]);
        if (x != y) return static_cast<unsigned char>(x) < static_cast<unsigned char>(y) ? -1 : 1;
    }
    if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
    return a.compare(b) < 0 ? -1 : (a == b ? 0 : 1);
}

// The file clock's epoch is up to the library, so the time is converted to the system clock before
// seconds are counted.
std::int64_t SecondsOf(fs::file_time_type time) {
    const auto system = std::chrono::file_clock::to_sys(time);
    return std::chrono::duration_cast<std::chrono::seconds>(system.time_since_epoch()).count();
}

} // namespace

bool ListFolder(const std::string& folder, std::vector<TFolderEntry>& entries, std::string* error) {
    entries.clear();
    std::error_code ec;
    fs::directory_iterator it(fs::path(folder), ec);
    if (ec) {
        if (error) *error = ec.message();
        return false;
    }
    // Advancing with increment(ec) reports a read error in ec, where ++ would throw.
    for (const fs::directory_iterator end; it != end; it.increment(ec)) {
        if (ec) break;
        TFolderEntry entry;
        // The native form is the file system's own bytes.
        entry.Name = it->path().filename().string();
        // Each entry has its own error codes: one that cannot be asked keeps its default fields
        // and stays in the list, while ec is left to failures of the folder itself.
        std::error_code statError;
        // A link counts as what it points to; a broken one is listed as a file.
        const fs::file_status status = it->status(statError);
        entry.Folder = !statError && fs::is_directory(status);
        if (!statError && fs::is_regular_file(status)) {
            const std::uintmax_t size = it->file_size(statError);
            if (!statError) entry.Size = size;
        }
        std::error_code timeError;
        const fs::file_time_type time = it->last_write_time(timeError);
        if (!timeError) entry.Modified = SecondsOf(time);
        entries.push_back(std::move(entry));
    }
    // A failed increment can turn the iterator into the end one and finish the loop normally, so
    // ec has to be looked at again here. Entries read before the failure remain in the list.
    if (ec) {
        if (error) *error = ec.message();
        return false;
    }
    return true;
}

// The result is valid UTF-8 for any input, because a stray byte becomes four ASCII characters: E9
// splits into 14 and 9 and is written as "\xE9". A backslash already in the name is copied
// unchanged, so two different names can look alike.
std::string DisplayFileName(std::string_view bytes) {
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(bytes.size());
    for (std::size_t i = 0; i < bytes.size();) {
        const std::size_t length = SequenceAt(bytes, i);
        if (length > 0) {
            out.append(bytes.substr(i, length));
            i += length;
            continue;
        }
        const auto byte = static_cast<unsigned char>(bytes[i]);
        out += "\\x";
        out += digits[byte >> 4];
        out += digits[byte & 0x0F];
        ++i;
    }
    return out;
}

std::string FileNameOfDisplay(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 3 < text.size() && text[i + 1] == 'x') {
            const int high = HexDigit(text[i + 2]), low = HexDigit(text[i + 3]);
            // A first digit below 8 would mean an ASCII byte, which DisplayFileName does not
            // escape, so "\x41" stays four characters. A failed digit is -1 and fails the same
            // test.
            if (high >= 8 && low >= 0) {
                out += static_cast<char>(high * 16 + low);
                // Three here and one from the loop step over the four characters of the escape.
                i += 3;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

bool MatchesPattern(std::string_view name, std::string_view pattern) {
    // Greedy match with one step back to the last "*".
    std::size_t n = 0, p = 0, starAt = std::string_view::npos, starName = 0;
    while (n < name.size()) {
        // The star is tested before the literal comparison, so it is a wildcard even where the
        // name itself holds a "*". It first takes an empty run.
        if (p < pattern.size() && pattern[p] == '*') {
            starAt = p++;
            starName = n;
        } else if (p < pattern.size() &&
                   (pattern[p] == '?' || AsciiLower(pattern[p]) == AsciiLower(name[n]))) {
            ++p;
            if (pattern[p - 1] == '?') {
                // "?" is one character, every byte of its UTF-8 sequence.
                const std::size_t length = SequenceAt(name, n);
                n += length > 0 ? length : 1;
            } else {
                ++n;
            }
        } else if (starAt != std::string_view::npos) {
            // On a mismatch the last star takes one more byte and the rest of the pattern starts
            // over. With "*.bic" and "a.b.bic", ".b" matches at 1, the "i" fails against the
            // second dot, and the retries reach 3, where ".bic" fits to the end. Earlier stars
            // need no retry, since their shortest match leaves the most name for what follows.
            p = starAt + 1;
            n = ++starName;
        } else {
            return false;
        }
    }
    // Stars left over match the empty run, so "hero*" accepts "hero".
    while (p < pattern.size() && pattern[p] == '*')
        ++p;
    return p == pattern.size();
}

std::vector<TFileFilter> ParseFileFilters(std::string_view filter) {
    std::vector<TFileFilter> filters;
    const std::vector<std::string_view> parts = Split(filter, '|');
    // Parts are taken in pairs of description and patterns; a last description without a partner
    // is ignored.
    for (std::size_t i = 0; i + 1 < parts.size(); i += 2) {
        TFileFilter choice;
        choice.Description = Trimmed(parts[i]);
        for (std::string_view part : Split(parts[i + 1], ';')) {
            std::string pattern = Trimmed(part);
            if (pattern == "*.*") pattern = "*";
            if (!pattern.empty()) choice.Patterns.push_back(std::move(pattern));
        }
        if (!choice.Patterns.empty()) filters.push_back(std::move(choice));
    }
    return filters;
}

bool MatchesFilter(std::string_view name, const std::vector<std::string>& patterns) {
    if (patterns.empty()) return true;
    return std::any_of(patterns.begin(), patterns.end(),
                       [&](const std::string& p) { return MatchesPattern(name, p); });
}

std::string EntryTypeText(const TFolderEntry& entry) {
    if (entry.Folder) return "Folder";
    const std::size_t dot = entry.Name.rfind('.');
    // A dot at the start or the end gives no extension, so ".profile" and "name." are both "File".
    // The last dot decides: "a.tar.gz" is "GZ File".
    if (dot == std::string::npos || dot == 0 || dot + 1 == entry.Name.size()) return "File";
    std::string extension = DisplayFileName(std::string_view(entry.Name).substr(dot + 1));
    for (char& c : extension)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return extension + " File";
}

void SortEntries(std::vector<TFolderEntry>& entries, TEntryColumn column, bool descending) {
    const auto before = [column, descending](const TFolderEntry& a, const TFolderEntry& b) {
        // Decided before the direction is applied, which keeps folders on top in a descending sort
        // too.
        if (a.Folder != b.Folder) return a.Folder;
        int order = 0;
        switch (column) {
        case TEntryColumn::Name:
            break;
        case TEntryColumn::Size:
            order = a.Size == b.Size ? 0 : (a.Size < b.Size ? -1 : 1);
            break;
        case TEntryColumn::Type:
            order = CompareNames(EntryTypeText(a), EntryTypeText(b));
            break;
        case TEntryColumn::Modified:
            order = a.Modified == b.Modified ? 0 : (a.Modified < b.Modified ? -1 : 1);
            break;
        }
        if (order == 0) order = CompareNames(a.Name, b.Name);
        // Both directions use a strict comparison. Negating the ascending answer instead would
        // call equal entries "before" each other, which std::stable_sort does not allow.
        return descending ? order > 0 : order < 0;
    };
    std::stable_sort(entries.begin(), entries.end(), before);
}

bool IsAbsolutePath(std::string_view path) {
    return !path.empty() && path.front() == '/';
}

// Links are not looked up, so "a/link/.." becomes "a" wherever the link points. "/a/./b//../c/"
// keeps a and b, drops b at "..", and gives "/a/c".
std::string CleanPath(std::string_view path) {
    const bool absolute = IsAbsolutePath(path);
    std::vector<std::string_view> kept;
    for (std::string_view part : Split(path, '/')) {
        if (part.empty() || part == ".") continue;
        if (part == "..") {
            // A leading ".." has nothing to take away: a relative path keeps it ("../../x" stays),
            // while at the root it vanishes ("/../x" becomes "/x"). An empty result is written as
            // ".".
            if (!kept.empty() && kept.back() != "..")
                kept.pop_back();
            else if (!absolute)
                kept.push_back(part);
            continue;
        }
        kept.push_back(part);
    }
    std::string out = absolute ? "/" : "";
    for (std::size_t i = 0; i < kept.size(); ++i) {
        if (i > 0) out += '/';
        out.append(kept[i]);
    }
    if (out.empty()) out = ".";
    return out;
}

std::string JoinPath(std::string_view folder, std::string_view name) {
    // An absolute name replaces the folder altogether.
    if (IsAbsolutePath(name) || folder.empty()) return CleanPath(name);
    std::string joined(folder);
    joined += '/';
    joined.append(name);
    return CleanPath(joined);
}

std::string ParentFolder(std::string_view path) {
    const std::string clean = CleanPath(path);
    if (clean == "/") return clean;
    const std::size_t slash = clean.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : clean.substr(0, slash);
}

// The root has no last part and gives an empty string.
std::string LastPathPart(std::string_view path) {
    const std::string clean = CleanPath(path);
    const std::size_t slash = clean.rfind('/');
    return slash == std::string::npos ? clean : clean.substr(slash + 1);
}

std::string HomeFolder() {
    // An unset, empty or relative HOME is passed over in favour of the account's entry.
    if (const char* home = std::getenv("HOME"); home && IsAbsolutePath(home))
        return CleanPath(home);
#ifndef _WIN32
    if (const passwd* account = getpwuid(getuid()); account && account->pw_dir)
        if (IsAbsolutePath(account->pw_dir)) return CleanPath(account->pw_dir);
#endif
    return "/";
}

std::string CurrentFolder() {
    std::error_code ec;
    const fs::path current = fs::current_path(ec);
    return ec ? std::string("/") : CleanPath(current.string());
}

std::string ResolvePath(std::string_view folder, std::string_view typed) {
    // "~name" is not expanded; it is an ordinary relative name. If the home folder is "/", "~/x"
    // becomes "//x", which CleanPath reduces to "/x".
    if (typed == "~" || typed.starts_with("~/")) {
        std::string path = HomeFolder();
        path.append(typed.substr(1));
        return CleanPath(path);
    }
    return JoinPath(folder, typed);
}

bool IsFolderPath(const std::string& path) {
    std::error_code ec;
    return !path.empty() && fs::is_directory(fs::path(path), ec);
}

bool IsFilePath(const std::string& path) {
    std::error_code ec;
    const fs::file_status status = fs::status(fs::path(path), ec);
    return !path.empty() && !ec && fs::is_regular_file(status);
}

// ---- byte paths in the windows -----------------------------------------------------------

QString PathText(std::string_view bytes) {
    QString text;
    text.reserve(static_cast<qsizetype>(bytes.size()));
    std::size_t runStart = 0, i = 0;
    // Appends the valid run from runStart up to the current i, so it must be called before either
    // moves past a stray byte.
    const auto flush = [&] {
        if (i > runStart)
            text +=
                QString::fromUtf8(bytes.data() + runStart, static_cast<qsizetype>(i - runStart));
    };
    while (i < bytes.size()) {
        const std::size_t length = SequenceAt(bytes, i);
        if (length > 0) {
            i += length;
            continue;
        }
        flush();
        // Byte E9 becomes U+DCE9. SequenceAt refuses encoded surrogates, so valid text cannot
        // produce such a lone unit and the mapping stays reversible.
        text += QChar(static_cast<char16_t>(0xDC00 + static_cast<unsigned char>(bytes[i])));
        runStart = ++i;
    }
    flush();
    return text;
}

std::string PathBytes(const QString& text) {
    std::string out;
    out.reserve(static_cast<std::size_t>(text.size()));
    qsizetype runStart = 0;
    const auto flush = [&](qsizetype end) {
        if (end > runStart) out += text.mid(runStart, end - runStart).toUtf8().toStdString();
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t unit = text[i].unicode();
        // A low surrogate after a high one belongs to a real character: U+1F480 is D83D DC80, and
        // its second half must not be taken for byte 80.
        const bool escaped = unit >= 0xDC80 && unit <= 0xDCFF &&
                             (i == 0 || !QChar::isHighSurrogate(text[i - 1].unicode()));
        if (!escaped) continue;
        flush(i);
        out += static_cast<char>(unit - 0xDC00);
        runStart = i + 1;
    }
    flush(text.size());
    return out;
}

QString DisplayPath(std::string_view bytes) {
    return QString::fromStdString(DisplayFileName(bytes));
}

QString DisplayPathText(const QString& pathText) {
    return DisplayPath(PathBytes(pathText));
}

} // namespace vesk
