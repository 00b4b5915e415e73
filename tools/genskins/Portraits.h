// The portrait pictures that ship in data/Portraits/ and their catalogue: our own stylised
// busts, one per portrait name of the game's NPC portrait list that belongs to a race, tinted
// by race and gender so the browser's rows tell apart at a glance.
#pragma once

#include <QString>

namespace vesk::art {

/// Reads the NPCPortraits list of DataFolder/Lists.vesk.xml and writes DataFolder/Portraits/:
/// NAME.jpg (64 x 100) for every catalogued name and Portraits.vesk.txt. When DebugFolder is
/// not empty, also writes a contact sheet of all pictures there.
void WritePortraits(const QString& dataFolder, const QString& debugFolder);

} // namespace vesk::art
