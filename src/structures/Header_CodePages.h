// The code pages the game's texts are written in, for the programs without Qt (vesktool).
//
// The first game keeps every text as 8-bit bytes in the Windows code page of its language:
// windows-1252 for the Western languages, windows-1250 for Polish and Czech, windows-1251 for
// Russian. Our own tables hold their upper halves; a byte the code page leaves unassigned keeps
// its own value as a control character, so every byte has a character and a text converted to
// UTF-8 and back keeps its bytes.
#pragma once

#include <string>
#include <string_view>

namespace vesk {

/// Bytes 0x80-0xFF of the named code page ("windows-1252", "cp1252", "1252"; any letter case);
/// null for a name we have no table of.
const char16_t* CodePageUpperHalf(std::string_view name);
/// The canonical name ("windows-1252") of a name CodePageUpperHalf knows; empty otherwise.
std::string CodePageName(std::string_view name);

/// The code page the program's structures are read in (windows-1252 until set); false, and
/// no change, for a name without a table.
bool SetStructureCodePage(std::string_view name);
/// The upper half of that code page.
const char16_t* StructureCodePage();
/// Its canonical name.
std::string StructureCodePageName();

/// Code-page bytes as UTF-8. Upper is a table of CodePageUpperHalf.
std::string CodePageToUtf8(std::string_view bytes, const char16_t* upper);
/// UTF-8 as code-page bytes; false (Out as far as it got) for text that is not UTF-8 or holds a
/// character the code page lacks, with the character's position in Bad.
bool Utf8ToCodePage(std::string_view text, const char16_t* upper, std::string& out,
                    std::size_t* bad = nullptr);

} // namespace vesk
