// Fuzz target: any bytes through DetectFileKind, the header readers and LoadStructure. What
// loads must also survive the walks that follow a load in the programs (paths, the XML dump,
// a write), and what the writer produces must load again.
#include "structures/Class_NwnData.h"
#include "structures/Header_NwnDataHL.h"

#include <cstdint>
#include <cstdlib>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace vesk;
    TMemoryStream stream = TMemoryStream::View(std::span<const std::uint8_t>(data, size));
    (void)DetectFileKind(stream);
    TMODHeader package;
    ReadPackageHeader(stream, package);

    TNwnData structure;
    TResult result;
    try {
        result = structure.LoadStructure(&stream);
    } catch (const EListError&) {
        return 0; // a label index outside the label table: the documented error
    }
    if (result != ResultSucceeded) return 0;

    (void)structure.FindElement("ClassList:Class[0]");
    (void)GetElementText(structure, "LvlStatList:FeatList[_]:Feat[*]");
    (void)GetListCount(structure, "Mod_PlayerList");
    (void)structure.XmlText();

    TMemoryStream written;
    structure.WriteStructure(&written);
    if (written.Size() == 0) return 0; // no Entry at all: nothing to write
    TNwnData again;
    if (again.LoadStructure(&written) != ResultSucceeded) std::abort(); // the writer broke it
    return 0;
}
