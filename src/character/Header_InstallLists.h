// The lookup lists made from the user's own install: the same lists and keys as the shipped
// Lists.vesk.xml, with every name taken from the install's 2DA tables (resolved through haks,
// override and index, so a hak's custom classes, feats and portraits are there) and its talk
// table. A row whose name number finds no text keeps the shipped list's name for that number,
// else the row's label; a table the install lacks or cannot read leaves the shipped list as it
// is. Rows are left out as the shipped lists leave them out (empty or DELETED labels, sound
// sets without sound files, portraits without a picture name), except Skills, which keeps one
// item per row because a character's SkillList is indexed by skill number.
//
// The portrait browser's category of the install's own portraits comes from the same
// portraits table, so a hak's custom portraits are in it.
#pragma once

#include "character/Header_Portraits.h"

#include <string>
#include <vector>

namespace vesk {

class TGameInstall;

/// Lists text in the layout of Lists.vesk.xml built from the install, with the shipped text
/// as the fallback; `notes` gets one line per table that could not be used.
std::string BuildInstallLists(TGameInstall& install, const std::string& shippedText,
                              std::vector<std::string>* notes = nullptr);

/// Reads the shipped lists, builds the installed lists from the current install and puts them
/// in use for the program-folder lists; without a current install the file stays in use.
/// Answers whether installed lists are in use.
bool UseInstallLists(std::vector<std::string>* notes = nullptr);

/// A browser category of the install's portraits table: "po_" + BaseResRef of each row that
/// has one, in row order without repeats, female where Sex is 1 and male otherwise; no names
/// when the table cannot be read.
TPortraitCategory InstallPortraitCategory(TGameInstall& install, const std::string& name);

} // namespace vesk
