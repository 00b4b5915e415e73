// Text conversion at the GUI boundary.
//
// The core keeps every text as the 8-bit bytes of the files; the game writes them in the
// Windows code page of its language. Widgets need QString, so every text that crosses between
// the two goes through ToQt and FromQt, which use one program-wide single-byte code page:
// windows-1252 unless Vesk.ini says otherwise ("Code Page=windows-1250" for Polish or Czech
// texts, "windows-1251" for Russian). Each of the 256 byte values has its own character, so a
// text read and written back without being edited keeps its bytes exactly, even bytes that the
// code page leaves unassigned. A character the code page cannot hold is written as "?".
#pragma once

#include <QString>

#include <string>
#include <string_view>

namespace vesk {

class TIniFile;

/// The name of the code page in use ("windows-1252" at start).
QString CodePage();
/// Switches to the named single-byte code page; false (and no change) when it is unknown or
/// not single-byte. Names are matched as the converters know them ("windows-1250", "cp1250").
bool SetCodePage(const QString& name);
/// Switches to our own table for windows-1250, 1251 or 1252 whatever Qt offers; false for any
/// other name.
bool UseBuiltInCodePage(const QString& name);
/// Reads and writes texts as UTF-8 instead of the code page (the second game's files), or
/// back to the code page in use.
void SetTextUtf8(bool utf8);
/// True while texts are read as UTF-8.
bool TextIsUtf8();
/// Applies the optional "Code Page" line of the settings; an absent, empty or unknown value
/// keeps windows-1252. Answers whether the named code page is the one in use.
bool ApplyCodePageSetting(const TIniFile& settings);

/// Bytes of the code page in use to a QString.
QString ToQt(std::string_view text);
/// A QString to bytes of the code page in use; characters it lacks become "?".
std::string FromQt(const QString& text);

/// Our own table of bytes 0x80-0xFF for windows-1250, 1251 or 1252 (used where Qt's converters
/// lack them); null for any other name.
const char16_t* BuiltInUpperHalf(const QString& name);

/// ToQt for message texts: a lone carriage return (the files' line break) becomes a newline,
/// and the UTF-8 letters of a file name named in the text are read as UTF-8.
QString MessageText(std::string_view text);

} // namespace vesk
