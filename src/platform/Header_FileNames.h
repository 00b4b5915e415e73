// File names as the file system keeps them: bytes.
//
// On Linux a file name is any run of bytes; one written by an old tool or unpacked from an
// archive may not be valid UTF-8 ("h\xE9ros.bic"). Qt's folder listings skip such names and
// QFile::decodeName turns their bytes into replacement characters that cannot be turned back,
// so Vesk reads folders and carries paths as bytes here. The first part is plain C++ (the
// listing, the display form, filters and paths); the second carries byte paths through the
// windows' QStrings without a loss.
#pragma once

#include "structures/Header_TextKind.h" // IsValidUtf8

#include <QString>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vesk {

/// One entry of a folder.
struct TFolderEntry {
    /// The name's bytes, exactly as the file system gave them.
    std::string Name;
    /// A folder, or a link to one.
    bool Folder = false;
    /// Bytes of a file (0 for a folder or what cannot be asked).
    std::uint64_t Size = 0;
    /// Last change, in seconds since 1970-01-01 UTC (0 when unknown).
    std::int64_t Modified = 0;
};

/// Every entry of Folder but "." and ".." (hidden ones too), in no order. False, with the
/// system's reason in Error, when the folder cannot be read.
bool ListFolder(const std::string& folder, std::vector<TFolderEntry>& entries,
                std::string* error = nullptr);

/// A name as a user reads it, in UTF-8: valid UTF-8 as it is, each byte outside a valid
/// sequence as "\xE9". Only for showing: the bytes stay the name.
std::string DisplayFileName(std::string_view bytes);
/// The bytes a typed text stands for: its UTF-8 with each "\xHH" of a byte 80-FF (as
/// DisplayFileName shows them) taken as that byte.
std::string FileNameOfDisplay(std::string_view text);

/// True when Name matches the pattern ("*" any run, "?" any one character), letters of
/// A-Z compared without regard to case ("*.bic" matches "HERO.BIC").
bool MatchesPattern(std::string_view name, std::string_view pattern);

/// One choice of a file dialog's filter list.
struct TFileFilter {
    std::string Description;
    /// "*.bic", ...; "*.*" is kept as "*" (it matches every file, names without a dot too).
    std::vector<std::string> Patterns;
};
/// The core's filter text ("ITP files|*.itp;*.bic|All files|*.*") as its choices; a
/// description without patterns is dropped.
std::vector<TFileFilter> ParseFileFilters(std::string_view filter);
/// True when Name matches one of the patterns (no patterns: every name).
bool MatchesFilter(std::string_view name, const std::vector<std::string>& patterns);

/// The type column's text: "Folder", the extension in capitals and " File", or "File".
std::string EntryTypeText(const TFolderEntry& entry);

/// The columns a listing can be sorted by.
enum class TEntryColumn { Name, Size, Type, Modified };
/// Sorts Entries by Column (names without regard to case, then by their bytes); folders
/// always come first.
void SortEntries(std::vector<TFolderEntry>& entries, TEntryColumn column, bool descending);

/// True for a path from the root ("/...").
bool IsAbsolutePath(std::string_view path);
/// Path without "." parts, doubled "/" or a "/" at its end; ".." takes the part before it.
std::string CleanPath(std::string_view path);
/// Folder + "/" + Name, cleaned.
std::string JoinPath(std::string_view folder, std::string_view name);
/// The folder a path is in ("/" stays "/").
std::string ParentFolder(std::string_view path);
/// The last part of a path.
std::string LastPathPart(std::string_view path);
/// The user's home folder ($HOME, else the account's), or "/".
std::string HomeFolder();
/// The folder the program runs in, or "/".
std::string CurrentFolder();
/// What a typed path names, seen from Folder: "~" and "~/..." in the home folder, a
/// relative path inside Folder; cleaned.
std::string ResolvePath(std::string_view folder, std::string_view typed);
/// True when the path is a folder (or a link to one).
bool IsFolderPath(const std::string& path);
/// True when the path is a plain file (or a link to one): not a folder, nor a device or pipe
/// that an open would wait on.
bool IsFilePath(const std::string& path);

// ---- byte paths in the windows -----------------------------------------------------------

/// A byte path as a QString that PathBytes turns back into the same bytes: UTF-8 as text,
/// each byte outside a valid sequence as the unpaired code unit U+DC80-U+DCFF. Not for
/// showing (DisplayPath) nor for Qt's own file classes, which cannot name such a file.
QString PathText(std::string_view bytes);
/// The bytes of a path made by PathText or typed by the user (UTF-8).
std::string PathBytes(const QString& text);
/// A byte path as a user reads it (DisplayFileName).
QString DisplayPath(std::string_view bytes);
/// DisplayPath of a PathText.
QString DisplayPathText(const QString& pathText);

} // namespace vesk
