// Fuzz target: any bytes as a template against a small character. The first line of the input
// becomes the character's first name, the rest is the text to expand; a name is shown exactly as
// it is stored, whatever tags or control bytes it holds, and no expansion may hang or crash.
#include "structures/Class_NwnData.h"
#include "structures/Header_NwnDataHL.h"
#include "templates/Header_VeskParser.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace vesk;
    const std::string input(reinterpret_cast<const char*>(data), size);
    const std::size_t eol = input.find('\n');
    const std::string name = input.substr(0, eol);
    const std::string text = eol == std::string::npos ? std::string() : input.substr(eol + 1);

    TNwnData d;
    d.NewStructure("", "");
    SetElementText(d, "FirstName", name);
    SetElementInt(d, "LawfulChaotic", 50, false, TypeUINT8);
    SetElementInt(d, "Str", 12, false, TypeUINT8);
    SetElementInt(d, "ClassList:Class", 4, true, TypeINT32);
    SetElementText(d, "ClassList:Tag[0]", name);

    (void)ExpandTemplate(d, text, TemplateMarkers, TValueEscape::Html);
    (void)ExpandTemplate(d, text, "<< >>");

    const std::string stored = GetElementText(d, "FirstName");
    if (ExpandTemplate(d, "%{FirstName}%", TemplateMarkers) != stored) std::abort();
    SetCurrentStructure(nullptr);
    return 0;
}
