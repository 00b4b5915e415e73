// A module information structure with a player list, for the tests of the pickers, the open
// and save flows and the main window. Header only: it needs documents/, which the structure
// tests that share this library do not link.
#pragma once

#include "documents/Class_NwnPackageData.h"
#include "documents/Class_PickList.h"
#include "structures/Header_NwnDataHL.h"

#include <string>
#include <vector>

namespace vesk::test {

/// One player of a player list: the three name texts (an empty text leaves the Element out).
struct TPlayer {
    std::string Player, First, Last;
};

/// The path of a field of the N-th player ("Mod_PlayerList:FirstName[1]").
inline std::string PlayerPath(const std::string& field, int n) {
    return std::string(PlayerListLabel) + ":" + field + "[" + std::to_string(n) + "]";
}

/// A module information structure ("IFO ") with a player list of the given players, each of
/// age 20.
inline void MakeModuleInfo(TNwnData& d, const std::vector<TPlayer>& players) {
    d.NewStructure("IFO ", "V3.2");
    SetElementText(d, "Mod_Name", "Test module");
    AddListElement(d, PlayerListLabel);
    TBicList* list = d.FindElement(PlayerListLabel)->Value.List();
    for (const TPlayer& p : players) {
        TBicEntry templ;
        templ.ParentList = list;
        d.AddEntry(&templ);
        const int n = list->Count() - 1;
        SetElementInt(d, PlayerPath("Age", n), 20, false, TypeINT32);
        if (!p.Player.empty()) SetElementText(d, PlayerPath(PlayerNameLabel, n), p.Player);
        if (!p.First.empty()) SetElementText(d, PlayerPath("FirstName", n), p.First);
        if (!p.Last.empty()) SetElementText(d, PlayerPath("LastName", n), p.Last);
    }
}

} // namespace vesk::test
