// TNwnData: construction, the label lookup and element paths.
//
// A path is a text of steps separated by ":", each a label with at most one index in square
// brackets ("ClassList:Class[0]", "LvlStatList:FeatList[3]:Feat[_]"). The index picks an
// Entry of the List the step before reached: a number, "_" for the last, anything else for
// the first Entry that has such a label. Letter case never matters.
#include "structures/Class_NwnData.h"

#include "structures/Class_ChangeJournal.h"

namespace vesk {

TNwnData::TNwnData() = default;
TNwnData::~TNwnData() = default;

TBicEntry* TNwnData::RootEntry() {
    // With numbers pending, the root is the Entry the renumbering will number 0: the first of
    // the table. So edits and path lookups between two writes never renumber.
    if (NumbersStale) return Entries.At(0);
    return Entries.FindByIndex(0);
}

void TNwnData::Hold(std::unique_ptr<TBicElement> e) {
    if (e) HeldElements.push_back(std::move(e));
}

void TNwnData::Hold(std::unique_ptr<TBicEntry> e) {
    if (e) HeldEntries.push_back(std::move(e));
}

std::size_t TNwnData::WalkLimit() const {
    // A path longer than the number of Entries that exist must visit one twice.
    return Entries.Store.Count() + HeldEntries.size() + 1;
}

// ---- Labels -------------------------------------------------------------------------------------

std::int32_t TNwnData::FindLabel(const std::string& lowerLabel) const {
    if (!LabelLookupValid || LabelLookupSize != Labels.size()) {
        LabelLookup.clear();
        for (std::size_t i = 0; i < Labels.size(); ++i)
            LabelLookup.emplace(LowerCase(Labels[i]), static_cast<std::int32_t>(i));
        LabelLookupSize = Labels.size();
        LabelLookupValid = true;
    }
    const auto it = LabelLookup.find(lowerLabel);
    return it == LabelLookup.end() ? -1 : it->second;
}

void TNwnData::AppendLabel(const std::string& label) {
    const bool current = LabelLookupValid && LabelLookupSize == Labels.size();
    Labels.push_back(label);
    if (current) {
        LabelLookup.emplace(LowerCase(label), static_cast<std::int32_t>(Labels.size() - 1));
        LabelLookupSize = Labels.size();
    }
}

bool TNwnData::HasLabel(const std::string& lowerLabel) const {
    return FindLabel(LowerCase(lowerLabel)) >= 0;
}

// ---- Paths --------------------------------------------------------------------------------------

namespace {

enum class TPick { Any, Last, Number };

// "7" -> 7; anything but a whole number of at least 0 gives false.
bool WholeNumber(const std::string& s, std::int64_t& n) {
    if (s.empty() || s.size() > 10) return false;
    n = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return false;
        n = n * 10 + (c - '0');
    }
    return n <= INT32_MAX;
}

// The last Element of the Entry whose label equals the (lower-case) label.
TBicElement* LastWithLabel(const TBicEntry* entry, const std::string& label) {
    const auto& elements = entry->ElementList();
    for (auto it = elements.rbegin(); it != elements.rend(); ++it)
        if (*it && SameText((*it)->Label, label)) return *it;
    return nullptr;
}

} // namespace

TBicElement* TNwnData::FindStep(const std::string& stepText, TBicElement* current) {
    const std::string step = LowerCase(stepText);
    std::string label = step;
    TPick pick = TPick::Any;
    std::int64_t number = 0;
    const std::size_t open = step.find('[');
    if (open != std::string::npos) {
        const std::size_t close = step.find(']', open + 1);
        if (close != std::string::npos) {
            const std::string index = step.substr(open + 1, close - open - 1);
            label = step.substr(0, open) + step.substr(close + 1);
            if (index == "_")
                pick = TPick::Last;
            else if (WholeNumber(index, number))
                pick = TPick::Number;
        }
    }
    if (FindLabel(label) < 0) return nullptr;

    if (!current) {
        TBicEntry* root = RootEntry();
        return root ? LastWithLabel(root, label) : nullptr;
    }
    if (current->Type == TypeCAPREF && current->Value.Struct())
        return LastWithLabel(current->Value.Struct(), label);
    if (current->Type == TypeLIST && current->Value.List()) {
        const TBicList* list = current->Value.List();
        switch (pick) {
        case TPick::Any:
            // The lowest-numbered Entry that has the label wins.
            for (TBicEntry* e : list->EntryList())
                if (e)
                    if (TBicElement* found = LastWithLabel(e, label)) return found;
            return nullptr;
        case TPick::Last: {
            const TBicEntry* e = list->EntryAt(list->Count() - 1);
            return e ? LastWithLabel(e, label) : nullptr;
        }
        case TPick::Number: {
            const TBicEntry* e =
                number < list->Count() ? list->EntryAt(static_cast<int>(number)) : nullptr;
            return e ? LastWithLabel(e, label) : nullptr;
        }
        }
    }
    return nullptr;
}

TBicElement* TNwnData::FindElement(const std::string& path) {
    const std::string lower = LowerCase(path);
    TBicElement* current = nullptr;
    std::size_t start = 0;
    while (true) {
        const std::size_t colon = lower.find(':', start);
        const std::string step =
            lower.substr(start, colon == std::string::npos ? std::string::npos : colon - start);
        current = FindStep(step, current);
        if (!current) return NullElement();
        if (colon == std::string::npos) return current;
        start = colon + 1;
    }
}

} // namespace vesk
