// TVeskLists: the lookup lists that turn the game's numbers (race, class, feat, portrait...)
// into display names and back.
//
// The lists live in one 8-bit text file beside the program, Lists.vesk.xml. It looks like XML
// but is read line by line with fixed patterns, and those patterns are the whole grammar:
// - a list header starts in the first column as `<list name="Name">` with nothing after `">`
//   (a trailing blank makes it an ordinary line); names fold to lower case;
// - `</list>` (trimmed, any case) closes the list opened by the nearest header above;
// - every line in between is one item, `<item key="value" ...>text</item>`, one per line;
//   attribute values cannot hold `"` or `>`, and an empty value (`key=""`) ends the
//   attributes of that line;
// - the file's last line is never part of a list, so a list must be closed (or the file must
//   end with a line that belongs to no list, such as a closing root element).
// Items are parsed anew on every lookup; nothing but the lines and the header index is kept.
// Position n of a list is always the line n below its header, because the pages map combo
// positions to item ordinals; a line inside a list that is not an item still takes its
// position, with no attributes and an empty text.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vesk {

/// Name of the lookup lists file in the program's folder.
inline constexpr const char* ListsFileName = "Lists.vesk.xml";

/// Sets the folder the lookup lists are read from (the GUI sets its program folder at start).
void SetProgramFolderPath(const std::string& folder);
/// The folder set by SetProgramFolderPath; empty means the working folder.
const std::string& ProgramFolderPath();
/// Full name of Lists.vesk.xml in the program folder.
std::string ListsFilePath();

/// Reads a lists file whole into Text; false with the reason in Error when it cannot be read
/// (missing, a folder, not readable).
bool ReadListsFile(const std::string& fileName, std::string& text, std::string& error);

/// Sets the lists text that the program-folder lists read in place of Lists.vesk.xml (the
/// lists made from the user's install); empty text goes back to the file.
void SetInstalledListsText(std::string text);
/// Whether the program-folder lists come from the user's install.
bool InstalledListsInUse();

/// One parsed item: its attribute pairs in order, then "value" (the element text) and, for
/// the lookups that need it, "index" (the ordinal). Keys match ignoring case; the first wins.
class TItemRecord {
public:
    /// Appends a pair (an earlier pair of the same key keeps winning).
    void Add(std::string key, std::string value);
    /// Whether a pair with that key (case ignored) exists.
    bool Has(std::string_view key) const;
    /// Value of the first pair with that key; empty when there is none.
    std::string Get(std::string_view key) const;
    /// Every pair in order.
    const std::vector<std::pair<std::string, std::string>>& Pairs() const { return Items; }

private:
    std::vector<std::pair<std::string, std::string>> Items;
};

class TVeskLists {
public:
    /// Reads Lists.vesk.xml from the program folder (or the installed lists text when one is
    /// set); a missing file leaves the lists empty.
    TVeskLists();
    /// Reads the given lists file; a missing file leaves the lists empty.
    explicit TVeskLists(const std::string& fileName);
    /// Lists taken from text held in memory (CR LF or LF line ends).
    static std::unique_ptr<TVeskLists> FromText(std::string_view text);

    TVeskLists(const TVeskLists&) = delete;
    TVeskLists& operator=(const TVeskLists&) = delete;

    /// Why the lines cannot serve as lookup lists, empty when they can: they hold no list, a
    /// NUL byte (not a text file), or a list header inside another list, which would be read
    /// as one of its items (a list not closed).
    std::string Problem() const;

    /// Number of lines read (0 when the file was missing).
    int LineCount() const { return static_cast<int>(Lines.size()); }

    /// Line number of the list's header (name case ignored; the first of equal names), or -1.
    int FindList(const std::string& name) const;

    /// Result key of the first item whose match key equals the value, as an integer: -1 when
    /// there is no such list or item, 0 when the item lacks the key, else its leading digits.
    std::int32_t LookupInt(const std::string& list, const std::string& resultKey,
                           const std::string& matchValue, const std::string& matchKey) const;
    /// LookupInt with the match value given as a number.
    std::int32_t LookupInt(const std::string& list, const std::string& resultKey,
                           std::int32_t matchValue, const std::string& matchKey) const;
    /// Text of the result key of the first matching item; empty when there is none.
    std::string LookupText(const std::string& list, const std::string& resultKey,
                           const std::string& matchValue, const std::string& matchKey) const;
    /// LookupText with the match value given as a number.
    std::string LookupText(const std::string& list, const std::string& resultKey,
                           std::int32_t matchValue, const std::string& matchKey) const;
    /// The element text of every line of the list, in order (position n = ordinal n).
    std::vector<std::string> ListValues(const std::string& list) const;
    /// Every line of the list parsed, in order, each with its "index"; none without the list.
    std::vector<TItemRecord> ListItems(const std::string& list) const;
    /// The result-key text of every matching item, in order ("index" is not available here).
    std::vector<std::string> FilterValues(const std::string& list, const std::string& resultKey,
                                          const std::string& matchValue,
                                          const std::string& matchKey) const;
    /// Answers a "lists/name[@key=value]:@field" query; empty text when it fails.
    std::string EvaluateQuery(const std::string& query) const;

    /// Display name of an appearance number (list Appearances, key appearance).
    std::string NameOfAppearance(std::int32_t n) const;
    /// Display name of a class number (list Classes, key class).
    std::string NameOfClass(std::int32_t n) const;
    /// Display name of a domain number (list Domains, key domain).
    std::string NameOfDomain(std::int32_t n) const;
    /// Display name of a gender number (list Genders, key gender).
    std::string NameOfGender(std::int32_t n) const;
    /// Display name of a movement rate number (list MoveRates, key moverate).
    std::string NameOfMoveRate(std::int32_t n) const;
    /// Display name of a portrait number (list NPCPortraits, key portraitid).
    std::string NameOfNPCPortrait(std::int32_t n) const;
    /// Display name of a race number (list Races, key race).
    std::string NameOfRace(std::int32_t n) const;
    /// Display name of a sound set number (list Soundsets, key soundset).
    std::string NameOfSoundset(std::int32_t n) const;

    /// Parses one item line as the lookups do (without "index").
    static TItemRecord ParseItem(const std::string& line);

private:
    struct TListHeader {
        std::string Name; // lower case
        int Line;
    };
    std::vector<std::string> Lines;
    std::vector<TListHeader> Headers;

    struct TTextTag {};
    TVeskLists(TTextTag, std::string_view text);
    void SetText(std::string_view text);
    void BuildIndex();
    /// Visits the items of a list in order until the visitor answers true; false when the
    /// list does not exist.
    template <class TVisitor>
    bool Walk(const std::string& list, bool withIndex, TVisitor&& visit) const;
    /// The first item that satisfies the comparison; whether one was found.
    bool FindItem(const std::string& list, const std::string& matchKey, const std::string& op,
                  const std::string& matchValue, TItemRecord& found) const;
};

} // namespace vesk
