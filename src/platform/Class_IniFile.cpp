/*
 * Splits settings bytes into lines, finds and edits name=value lines among them, and joins them
 * again for saving. The line list is the only store: a lookup scans it from the top through
 * IndexOfName, on which reading, setting and removing all rest. No index is kept, so an edit needs
 * no follow-up, but a position from IndexOfName holds only until lines are removed or reloaded.
 */
#include "platform/Class_IniFile.h"

#include "structures/Header_NwnData.h"

#include <QFile>

namespace vesk {

namespace {

// Folds only ASCII a-z, by subtracting 32 ('a' 97 becomes 'A' 65); bytes from 0x80 up must match
// exactly, whatever the code page.
bool SameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 32);
        if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 32);
        if (x != y) return false;
    }
    return true;
}

} // namespace

bool TIniFile::LoadFromFile(const QString& fileName) {
    FLines.clear();
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) return false;
    const QByteArray bytes = file.readAll();
    // readAll returns what it got even after a read error, so a partial file is refused here
    // before any line is taken.
    if (file.error() != QFileDevice::NoError) return false;
    LoadFromBytes(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
    return true;
}

void TIniFile::LoadFromBytes(std::string_view bytes) {
    FLines.clear();
    FLineBreak = "\n";
    bool breakSeen = false;
    std::size_t start = 0;
    std::size_t i = 0;
    while (i < bytes.size()) {
        const char c = bytes[i];
        if (c != '\r' && c != '\n') {
            ++i;
            continue;
        }
        FLines.emplace_back(bytes.substr(start, i - start));
        // CR LF counts as one break of two bytes; taken singly it would add an empty line after
        // each real one.
        const std::size_t breakLength =
            (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ? 2 : 1;
        // The first break found serves the whole file on writing, so mixed breaks become uniform.
        if (!breakSeen) {
            FLineBreak = std::string(bytes.substr(i, breakLength));
            breakSeen = true;
        }
        i += breakLength;
        start = i;
    }
    // Only a last line without a break is left here: "a=1\nb=2" gives two lines, and so does
    // "a=1\nb=2\n".
    if (start < bytes.size()) FLines.emplace_back(bytes.substr(start));
}

std::string TIniFile::ToBytes() const {
    std::string bytes;
    for (const std::string& line : FLines) {
        bytes += line;
        bytes += FLineBreak;
    }
    return bytes;
}

void TIniFile::SaveToFile(const QString& fileName) const {
    const std::string bytes = ToBytes();
    SaveBytesToFile(QFile::encodeName(fileName).toStdString(),
                    std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

int TIniFile::IndexOfName(std::string_view name) const {
    for (std::size_t i = 0; i < FLines.size(); ++i) {
        const std::string& line = FLines[i];
        const std::size_t eq = line.find('=');
        if (eq != std::string::npos && SameName(std::string_view(line).substr(0, eq), name))
            return static_cast<int>(i);
    }
    return -1;
}

std::string TIniFile::Value(std::string_view name) const {
    const int index = IndexOfName(name);
    if (index < 0) return std::string();
    const std::string& line = FLines[static_cast<std::size_t>(index)];
    // The find cannot fail, since IndexOfName matched this line by its "="; later ones belong to
    // the value, so "a=b=c" gives "b=c".
    return line.substr(line.find('=') + 1);
}

bool TIniFile::HasName(std::string_view name) const {
    return IndexOfName(name) >= 0;
}

void TIniFile::SetValue(std::string_view name, std::string_view value) {
    const int index = IndexOfName(name);
    if (index < 0) {
        FLines.push_back(std::string(name) + "=" + std::string(value));
        return;
    }
    std::string& line = FLines[static_cast<std::size_t>(index)];
    // Keeps the name as the file spells it and replaces everything after the first "=".
    line = line.substr(0, line.find('=') + 1) + std::string(value);
}

void TIniFile::RemoveName(std::string_view name) {
    // Searches afresh after each erase because the later lines have moved up.
    for (int index = IndexOfName(name); index >= 0; index = IndexOfName(name))
        FLines.erase(FLines.begin() + index);
}

} // namespace vesk
