// Logic of "Browse Lists", the tree of a structure's player and associate Lists used to open a
// character out of a List, or to choose where to save one (a List to add to, an Entry to
// overwrite). The tree is plain nodes with text, an optional record and children; the dialog
// renders it, reports the current node, and asks whether "&OK" is enabled.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace vesk {

class TBicElement;
class TBicEntry;
class TNwnData;
class TNwnPackageData;
class TUserInterface;

/// The List of players under a module information structure's first Entry.
inline constexpr const char* PlayerListLabel = "Mod_PlayerList";
/// The player's community name in an Entry of that List (the game's own spelling).
inline constexpr const char* PlayerNameLabel = "Mod_CommntyName";

/// Who a character Entry is: the player's community name and the character's first and last
/// names, as the Entry's own Elements hold them (empty where missing; the last of a label wins).
struct TPlayerNames {
    std::string Player;
    std::string First;
    std::string Last;
};
/// The names of Entry; all empty for none.
TPlayerNames PlayerNames(const TBicEntry* entry);

/// What a selectable node stands for.
struct TLPNodeRec {
    std::string Kind;               // "List" or "Entry"
    TBicEntry* Entry = nullptr;     // for "Entry"
    TBicElement* Element = nullptr; // for "List": the LIST Element
};

struct TPickListNode {
    std::string Text;
    /// None for the file node and the package-resource node.
    std::unique_ptr<TLPNodeRec> Record;
    std::vector<std::unique_ptr<TPickListNode>> Children;
    TPickListNode* Parent = nullptr;
    bool Expanded = false;

    TPickListNode() = default;
    TPickListNode(const TPickListNode&) = delete;
    TPickListNode& operator=(const TPickListNode&) = delete;
    /// Appends a child node and answers it.
    TPickListNode* Add(std::string text, std::unique_ptr<TLPNodeRec> record = nullptr);
};

class TPickList {
public:
    static constexpr const char* Caption = "Browse Lists";
    static constexpr const char* OpenPrompt = "Select a character to open, and click OK.";
    static constexpr const char* SavePrompt =
        "Select a list to save the character into, or select a character to overwrite.";

    TPickList() = default;
    TPickList(const TPickList&) = delete;
    TPickList& operator=(const TPickList&) = delete;

    /// Set before Fill when a character is to be opened (empty Lists are then left out and
    /// List nodes cannot be chosen).
    bool OpenMode = false;
    /// lbToDo: the prompt under the tree.
    std::string ToDo;
    /// Set by Fill: at least one List was found under the first Entry.
    bool Found = false;
    /// The file node; none before Fill.
    std::unique_ptr<TPickListNode> Root;
    /// The current node; none at first.
    TPickListNode* Current = nullptr;
    /// After CloseDialog: a copy of the current node's record, none when it had none.
    std::unique_ptr<TLPNodeRec> Result;

    /// Builds the tree of the structure File loaded, under its file's and resource's names
    /// (hourglass through UI), and sets Found.
    void Fill(TNwnPackageData& file, TUserInterface* ui = nullptr);
    /// The current node changed.
    void SetCurrent(TPickListNode* node);
    /// Whether "&OK" is enabled for the current node.
    bool OKEnabled() const;
    /// "&OK" pressed: answers whether the dialog closes with OK (only while enabled).
    bool OKPressed() const;
    /// Enter in the tree or a double-click on Node: makes it current and closes with OK,
    /// whatever it stands for.
    bool NodeActivated(TPickListNode* node);
    /// The dialog closes (any way): copies the current record to Result, frees the tree.
    /// A second call changes nothing.
    void CloseDialog();
};

} // namespace vesk
