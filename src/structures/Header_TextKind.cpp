#include "structures/Header_TextKind.h"

#include "structures/Class_NwnData.h"
#include "structures/Header_NwnData.h"

#include <array>
#include <cstdint>

namespace vesk {

bool IsValidUtf8(std::string_view text) {
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const auto* end = p + text.size();
    while (p < end) {
        const unsigned c = *p;
        if (c < 0x80) {
            ++p;
            continue;
        }
        std::size_t length = 0;
        std::uint32_t code = 0;
        if (c >= 0xC2 && c <= 0xDF) {
            length = 2;
            code = c & 0x1F;
        } else if (c >= 0xE0 && c <= 0xEF) {
            length = 3;
            code = c & 0x0F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            length = 4;
            code = c & 0x07;
        } else {
            return false; // a continuation byte alone, an overlong lead or past U+10FFFF
        }
        if (static_cast<std::size_t>(end - p) < length) return false;
        for (std::size_t i = 1; i < length; ++i) {
            if ((p[i] & 0xC0) != 0x80) return false;
            code = (code << 6) | (p[i] & 0x3Fu);
        }
        if ((length == 3 && (code < 0x800 || (code >= 0xD800 && code <= 0xDFFF))) ||
            (length == 4 && (code < 0x10000 || code > 0x10FFFF)))
            return false;
        p += length;
    }
    return true;
}

namespace {

bool HasHighByte(std::string_view text) {
    for (const char c : text)
        if (static_cast<unsigned char>(c) >= 0x80) return true;
    return false;
}

} // namespace

TTextKind TextKindOf(const TNwnData& data) {
    bool utf8 = false, singleByte = false;
    auto look = [&](std::string_view text) {
        if (singleByte || !HasHighByte(text)) return;
        if (IsValidUtf8(text))
            utf8 = true;
        else
            singleByte = true;
    };
    data.Elements.ForEach([&](const TBicElement* e) {
        if (singleByte) return;
        const TBicVariant& v = e->Value;
        if (v.Type() == TypeSTRREF) {
            const TBicStrRef& strings = v.StrRef();
            for (int i = 0; i < strings.Count(); ++i)
                look(strings.TextAt(i));
        } else if (v.HasStoredText()) {
            look(v.TextView());
        }
    });
    if (singleByte) return TTextKind::SingleByte;
    return utf8 ? TTextKind::Utf8 : TTextKind::Ascii;
}

bool HasSecondGameFields(const TNwnData& data) {
    static constexpr std::array<std::string_view, 3> Labels = {"Tintable", "Tint_Hair",
                                                               "Tint_Head"};
    bool found = false;
    data.Elements.ForEach([&](const TBicElement* e) {
        if (found) return;
        for (const std::string_view label : Labels)
            if (SameText(e->Label.str(), label)) found = true;
    });
    return found;
}

bool WrittenBySecondGame(const TNwnData& data) {
    return HasSecondGameFields(data) || TextKindOf(data) == TTextKind::Utf8;
}

} // namespace vesk
