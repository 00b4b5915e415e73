// Fuzz target: any bytes through DetectFileKind, the header readers and LoadStructure. What
// loads must also survive the walks that follow a load in the programs (paths, the XML dump,
// a write), and what the writer produces must load again.
#include "structures/Class_NwnData.h"
#include "structures/Header_NwnDataHL.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace vesk;
    TMemoryStream stream = TMemoryStream::View(std::span<const std::uint8_t>(data, size));
    (void)DetectFileKind(stream);
    TMODHeader package;
    ReadPackageHeader(stream, package);

    // Every damage is a result: an error raised here is a finding.
    TNwnData structure;
    const TResult result = structure.LoadStructure(&stream);
    if (result != ResultSucceeded) return 0;

    (void)structure.FindElement("ClassList:Class[0]");
    (void)GetElementText(structure, "LvlStatList:FeatList[_]:Feat[*]");
    (void)GetListCount(structure, "Mod_PlayerList");
    (void)structure.XmlText();

    TMemoryStream written;
    // A structure the loader took has no cycle and fits the format: its write must succeed.
    if (structure.WriteStructure(&written) != ResultSucceeded) std::abort();
    if (written.Size() == 0) return 0; // no Entry at all: nothing to write
    TNwnData again;
    if (again.LoadStructure(&written) != ResultSucceeded) std::abort(); // the writer broke it
    TMemoryStream second;
    if (structure.WriteStructure(&second) != ResultSucceeded) std::abort();
    if (second.Size() != written.Size() ||
        !std::equal(second.Data(), second.Data() + second.Size(), written.Data()))
        std::abort(); // a second write of the same structure must give the same bytes

    // Edits that leave their renumbering pending, then a write that must still load.
    for (int i = 0; i < again.Lists.Count() && i < 4; ++i) {
        TBicList* list = again.Lists.At(i);
        if (list->Count() > 0) again.DeleteEntry(list->EntryAt(list->Count() / 2));
        TBicEntry templ;
        templ.ParentList = list;
        again.AddEntry(&templ);
        if (list->Count() > 1) again.RemoveEntry(list->EntryAt(0));
    }
    (void)SetElementInt(again, "Mod_PlayerList:Age", 1, true, TypeINT32);
    (void)again.XmlText();
    TMemoryStream edited;
    if (again.WriteStructure(&edited) != ResultSucceeded) std::abort();
    TNwnData third;
    if (edited.Size() > 0 && third.LoadStructure(&edited) != ResultSucceeded) std::abort();
    return 0;
}
