// A settings file of name=value lines (Vesk.ini, Wayboard.ini), held as a list of lines.
//
// The program reads and writes only the keys it names; every other line, comments and blank
// lines included, is carried along byte for byte and in its place. A name is everything before
// the first "=" of a line, taken as it stands (no blanks trimmed) and compared without regard
// to letter case; the first line with the name wins. Lines are split at CR, LF or CR LF and
// written back with the break the file used (LF for a new file). Saving replaces the file
// atomically, so a failed save leaves the old settings whole.
#pragma once

#include <QString>

#include <string>
#include <string_view>
#include <vector>

namespace vesk {

class TIniFile {
public:
    TIniFile() = default;
    TIniFile(const TIniFile&) = delete;
    TIniFile& operator=(const TIniFile&) = delete;

    /// Replaces the lines with those of the file; false (and no lines) when it cannot be read.
    bool LoadFromFile(const QString& fileName);
    /// Replaces the lines with those of the bytes.
    void LoadFromBytes(std::string_view bytes);
    /// Writes the lines to the file atomically; raises EStreamError when it cannot be written.
    void SaveToFile(const QString& fileName) const;
    /// The file form of the lines, each ended by the line break.
    std::string ToBytes() const;

    /// The value of the first line with the name; empty when there is none.
    std::string Value(std::string_view name) const;
    /// True when a line has the name.
    bool HasName(std::string_view name) const;
    /// Sets the value of the first line with the name, or appends "name=value".
    void SetValue(std::string_view name, std::string_view value);
    /// Removes every line with the name.
    void RemoveName(std::string_view name);

    /// Position of the first line with the name; -1 when there is none.
    int IndexOfName(std::string_view name) const;
    /// The lines as they stand, without their breaks.
    const std::vector<std::string>& Lines() const { return FLines; }
    /// Removes every line.
    void Clear() { FLines.clear(); }

private:
    std::vector<std::string> FLines;
    std::string FLineBreak = "\n";
};

} // namespace vesk
