/*
 * Builds the browsable tree of character Lists and turns the user's current node into a result.
 * Fill walks down from the structure's first Entry, alternating List and Entry nodes, and leaves
 * the tree fully expanded. SetCurrent and NodeActivated then move Current, and CloseDialog copies
 * that node's record to Result before freeing the tree. Records hold plain pointers into the
 * loaded structure, so a Result is usable only while that structure keeps its Entries and
 * Elements.
 */
#include "documents/Class_PickList.h"

#include "documents/Class_NwnPackageData.h"
#include "documents/TUserInterface.h"
#include "structures/Class_NwnData.h"

namespace vesk {

// The parent owns the child. The answered pointer stays valid when Children grows, because the
// vector moves the unique_ptrs and not the nodes.
TPickListNode* TPickListNode::Add(std::string text, std::unique_ptr<TLPNodeRec> record) {
    auto node = std::make_unique<TPickListNode>();
    node->Text = std::move(text);
    node->Record = std::move(record);
    node->Parent = this;
    Children.push_back(std::move(node));
    return Children.back().get();
}

TPlayerNames PlayerNames(const TBicEntry* entry) {
    TPlayerNames names;
    if (!entry) return names;
    for (const TBicElement* e : entry->ElementList()) {
        if (!e) continue;
        if (SameText(e->Label, PlayerNameLabel))
            names.Player = e->Value.ToText();
        else if (SameText(e->Label, "FirstName"))
            names.First = e->Value.ToText();
        else if (SameText(e->Label, "LastName"))
            names.Last = e->Value.ToText();
    }
    return names;
}

namespace {

// Only these two Lists hold characters: a module's players and a creature's associates.
bool IsCharacterList(const TBicElement* e) {
    return e && e->Type == TypeLIST && e->Value.List() &&
           (SameText(e->Label, PlayerListLabel) || SameText(e->Label, "AssociateList"));
}

std::string EntryText(const TBicEntry* entry) {
    const TPlayerNames names = PlayerNames(entry);
    // A last name alone does not count: such an Entry still shows as "Entry". With bob, Ann and
    // Lee the text is "(bob) Ann Lee".
    if (names.Player.empty() && names.First.empty()) return "Entry";
    std::string text;
    if (!names.Player.empty()) text = "(" + names.Player + ") ";
    return text + names.First + " " + names.Last;
}

// Adds the character Lists of Entry under Node, each with its Entries and, below every Entry,
// that Entry's own Lists (so associates appear under their player). Answers whether a List
// node was added directly under Node.
bool AddLists(const TBicEntry* entry, TPickListNode* node, bool openMode) {
    // Entry must not be null; the callers check it first.
    bool found = false;
    for (TBicElement* e : entry->ElementList()) {
        if (!IsCharacterList(e)) continue;
        TBicList* list = e->Value.List();
        // An empty List is still a valid target when saving, but offers nothing to open.
        if (openMode && list->Count() == 0) continue;
        auto rec = std::make_unique<TLPNodeRec>();
        rec->Kind = "List";
        rec->Element = e;
        TPickListNode* listNode = node->Add(e->Label, std::move(rec));
        found = true;
        for (TBicEntry* child : list->EntryList()) {
            if (!child) continue;
            auto crec = std::make_unique<TLPNodeRec>();
            crec->Kind = "Entry";
            crec->Entry = child;
            TPickListNode* childNode = listNode->Add(EntryText(child), std::move(crec));
            // The nested answer is dropped, since a List below a child Entry implies that this
            // List was already found.
            AddLists(child, childNode, openMode);
        }
    }
    return found;
}

void ExpandAll(TPickListNode* node) {
    node->Expanded = true;
    for (auto& c : node->Children)
        ExpandAll(c.get());
}

std::string BaseName(const std::string& path) {
    std::size_t slash = path.find_last_of("\\/");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

} // namespace

void TPickList::Fill(TNwnPackageData& file, TUserInterface* ui) {
    // Current points into the old tree, so it is cleared before Root is replaced.
    Current = nullptr;
    Result.reset();
    Root = std::make_unique<TPickListNode>();
    Root->Text = BaseName(file.FileName);
    TPickListNode* parent = Root.get();
    if (!file.ResName.empty()) parent = Root->Add(file.ResName + "." + file.ResTypeText);
    TUIHourglass hourglass(ui);
    TBicEntry* first = file.Structure.RootEntry();
    // A structure without a first Entry gives Found false and a tree with no List nodes.
    Found = first && AddLists(first, parent, OpenMode);
    ExpandAll(Root.get());
}

void TPickList::SetCurrent(TPickListNode* node) {
    Current = node;
}

bool TPickList::OKEnabled() const {
    if (!Current || !Current->Record) return false;
    return Current->Record->Kind == "Entry" || (Current->Record->Kind == "List" && !OpenMode);
}

bool TPickList::OKPressed() const {
    return OKEnabled();
}

// OKEnabled is not consulted, so the dialog can close on a node without a record, which leaves
// Result empty.
bool TPickList::NodeActivated(TPickListNode* node) {
    if (node) SetCurrent(node);
    return true;
}

void TPickList::CloseDialog() {
    // Without this return a second call would clear the Result that the first one stored.
    if (!Root) return; // closed already: keep the result
    Result.reset();
    // Copied while the tree still exists, because Current and its record are freed with Root.
    if (Current && Current->Record) Result = std::make_unique<TLPNodeRec>(*Current->Record);
    Current = nullptr;
    Root.reset();
}

} // namespace vesk
