// Typed access to a structure's Elements by path ("ClassList:Class[0]",
// "LvlStatList:FeatList[3]:Feat[0]"), creating missing Elements and List Entries on writes.
#pragma once

#include "structures/Class_NwnData.h"

#include <string>

namespace vesk {

/// ToText of the Element found; empty when not Loaded or nothing is found.
std::string GetElementText(TNwnData& data, const std::string& path);
/// AsInteger of the Element found; -1 for non-integers, nothing found or not Loaded.
std::int32_t GetElementInt(TNwnData& data, const std::string& path);
/// Whether the path names a valid Element.
bool ElementExists(TNwnData& data, const std::string& path);
/// Entries of the List the path names (a trailing "#" is ignored); 0 otherwise.
int GetListCount(TNwnData& data, const std::string& path);
/// Sets a text value by path, creating the Element (and a List Entry) when needed; whether
/// the value was stored. A STRREF without language strings gets the language-0 string. A
/// refused write (no such List, an empty label, a type without file form, a value type that
/// takes no text) changes nothing.
bool SetElementText(TNwnData& data, const std::string& path, const std::string& text,
                    bool forceNew = false, std::uint8_t type = TypeSTRING);
/// Sets an integer value by path, creating the Element (and a List Entry) when needed; whether
/// the value was stored. A refused write changes nothing.
bool SetElementInt(TNwnData& data, const std::string& path, std::int32_t n, bool forceNew = false,
                   std::uint8_t type = TypeINT32);
/// Reads a display text into the existing Element the path names (FromText; a STRREF without
/// strings gets the language-0 string); false when there is none or the text is refused.
bool SetElementFromText(TNwnData& data, const std::string& path, const std::string& text);
/// SetInteger on the Element the path names, when there is one.
void UpdateElementInt(TNwnData& data, const std::string& path, std::int32_t n);
/// Adds an empty LIST Element with its List to the Entry (none: the root).
void AddListElement(TNwnData& data, const std::string& label, TBicEntry* entry = nullptr);
/// Adds an Element of an integer type (UINT8 ... INT32) holding N to the Entry; answers it.
TBicElement* AddIntegerElement(TNwnData& data, TBicEntry* entry, const std::string& label,
                               std::uint8_t type, std::int32_t n);
/// Deletes the Element the path names with its subtree; whether there was one.
bool DeleteElementByPath(TNwnData& data, const std::string& path);

} // namespace vesk
