// Typed access by path, creating missing Elements and List Entries on writes.
#include "structures/Header_NwnDataHL.h"

namespace vesk {

std::string GetElementText(TNwnData& data, const std::string& path) {
    if (!data.Loaded) return std::string();
    return data.FindElement(path)->Value.ToText();
}

std::int32_t GetElementInt(TNwnData& data, const std::string& path) {
    if (!data.Loaded) return -1;
    return data.FindElement(path)->Value.AsInteger();
}

bool ElementExists(TNwnData& data, const std::string& path) {
    return data.FindElement(path)->IsValid();
}

int GetListCount(TNwnData& data, const std::string& path) {
    if (!data.Loaded) return 0;
    std::string p = path;
    if (!p.empty() && p.back() == '#') p.pop_back();
    const TBicElement* e = data.FindElement(p);
    if (!e->IsValid() || e->Type != TypeLIST || !e->Value.List) return 0;
    return e->Value.List->Count();
}

namespace {

// The Entry that receives a new Element named by the child step below a LIST: the Entry the
// child's index names, or a new Entry at the end of the List (no index, "*", any text that
// is neither "_" nor a whole number, or a number outside the List).
TBicEntry* OwnerForChild(TNwnData& data, TBicList* list, std::string& child) {
    const std::size_t open = child.rfind('[');
    const std::size_t close = child.rfind(']');
    bool hasIndex = false;
    std::int64_t index = -1;
    if (open != std::string::npos && close != std::string::npos && close > open + 1) {
        const std::string text = child.substr(open + 1, close - open - 1);
        child = child.substr(0, open);
        if (text == "_") {
            hasIndex = true;
            index = list->Count() - 1;
        } else if (text.size() <= 10 && text.find_first_not_of("0123456789") == std::string::npos) {
            hasIndex = true;
            index = std::stoll(text);
        }
    }
    if (hasIndex && index >= 0 && index < list->Count())
        return list->EntryAt(static_cast<int>(index));
    TBicEntry templ;
    templ.ParentList = list;
    templ.Code = 0;
    return data.AddEntry(&templ);
}

template <class TSet>
void SetValue(TNwnData& data, const std::string& path, bool forceNew, std::uint8_t type, TSet set) {
    if (!data.Loaded) return;
    TBicElement* found = data.FindElement(path);
    if (found->IsValid() && !forceNew) {
        set(found->Value);
        return;
    }
    TBicElement templ;
    templ.Type = type;
    templ.Value.SetType(type);
    const std::size_t colon = path.rfind(':');
    if (colon == std::string::npos) {
        templ.Label = path;
        templ.Owner = data.RootEntry();
    } else {
        TBicElement* parent = data.FindElement(path.substr(0, colon));
        if (!parent->IsValid() || parent->Type != TypeLIST || !parent->Value.List) return;
        std::string child = path.substr(colon + 1);
        templ.Owner = OwnerForChild(data, parent->Value.List, child);
        templ.Label = child;
    }
    set(templ.Value);
    data.AddElement(&templ);
}

} // namespace

void SetElementText(TNwnData& data, const std::string& path, const std::string& text, bool forceNew,
                    std::uint8_t type) {
    SetValue(data, path, forceNew, type, [&](TBicVariant& v) { v.SetText(text); });
}

void SetElementInt(TNwnData& data, const std::string& path, std::int32_t n, bool forceNew,
                   std::uint8_t type) {
    SetValue(data, path, forceNew, type, [&](TBicVariant& v) { v.SetInteger(n); });
}

void UpdateElementInt(TNwnData& data, const std::string& path, std::int32_t n) {
    if (!data.Loaded) return;
    TBicElement* e = data.FindElement(path);
    if (e->IsValid()) e->Value.SetInteger(n);
}

void AddListElement(TNwnData& data, const std::string& label, TBicEntry* entry) {
    if (!data.Loaded) return;
    TBicElement templ;
    templ.Type = TypeLIST;
    templ.Value.SetType(TypeLIST);
    templ.Label = label;
    templ.Owner = entry ? entry : data.RootEntry();
    TBicElement* added = data.AddElement(&templ);
    TBicList list;
    list.OwnerElement = added;
    data.AddList(&list);
}

bool DeleteElementByPath(TNwnData& data, const std::string& path) {
    if (!data.Loaded) return false;
    TBicElement* e = data.FindElement(path);
    if (!e->IsValid()) return false;
    data.DeleteElement(e, true, true);
    return true;
}

} // namespace vesk
