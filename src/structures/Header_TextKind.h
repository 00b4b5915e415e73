// What wrote a structure's texts. The first game writes its texts in the Windows code page of
// its language, one byte a character; the second game writes the same V3.2 structures with its
// texts in UTF-8 and fields of its own. Nothing in the header tells them apart, so the texts
// and the fields are asked: a text with bytes above 0x7F that all form UTF-8 sequences is
// almost never code-page text (a code-page letter is followed by a letter, not by a byte of
// 0x80-0xBF), and the tint Entries are the second game's way to colour a creature.
#pragma once

#include <string_view>

namespace vesk {

class TNwnData;

/// How the stored texts (STRING, RESREF and every string of a STRREF) are written.
enum class TTextKind {
    Ascii,      ///< no byte above 0x7F: either game
    SingleByte, ///< a byte above 0x7F outside a UTF-8 sequence: a code page
    Utf8,       ///< bytes above 0x7F, each in a UTF-8 sequence, at least one
};

/// True when Text is valid UTF-8 (no overlong forms, surrogates or values past U+10FFFF).
bool IsValidUtf8(std::string_view text);
/// How the texts of Data are written, from all of them.
TTextKind TextKindOf(const TNwnData& data);
/// True when Data holds a field that only the second game writes ("Tintable", "Tint_Hair",
/// "Tint_Head").
bool HasSecondGameFields(const TNwnData& data);
/// Either of the two: the structure is the second game's, and its texts are UTF-8 where they
/// are not plain ASCII.
bool WrittenBySecondGame(const TNwnData& data);

} // namespace vesk
