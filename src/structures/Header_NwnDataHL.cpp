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
    if (!e->IsValid() || e->Type != TypeLIST || !e->Value.List()) return 0;
    return e->Value.List()->Count();
}

namespace {

// Whether a new Element of this type can reach a file: the in-memory types have no file form,
// and a CAPREF made here would have no Entry to hold.
bool Storable(std::uint8_t type) {
    return type <= TypeLIST && type != TypeCAPREF;
}

// The 8- to 32-bit whole numbers, which SetInteger stores.
bool IsWholeNumberType(std::uint8_t type) {
    return type <= TypeINT32;
}

// Types a text can be read into (FromText); a CAPREF or a LIST holds no value of its own.
bool HasTextForm(std::uint8_t type) {
    return type <= TypeDATREF;
}

// The child step below a LIST: its label and the Entry its index names. "_" is the last Entry,
// a whole number that Entry; no index, "*", or any other text gives -1 (a new Entry at the
// end of the List), as does a number outside the List.
struct TChild {
    std::string Label;
    std::int64_t Index = -1;
};

TChild ParseChild(const TBicList* list, const std::string& child) {
    TChild c{child, -1};
    const std::size_t open = child.rfind('[');
    const std::size_t close = child.rfind(']');
    if (open != std::string::npos && close != std::string::npos && close > open + 1) {
        const std::string text = child.substr(open + 1, close - open - 1);
        c.Label = child.substr(0, open);
        if (text == "_")
            c.Index = list->Count() - 1;
        else if (text.size() <= 10 && text.find_first_not_of("0123456789") == std::string::npos)
            c.Index = std::stoll(text);
    }
    if (c.Index >= list->Count()) c.Index = -1;
    return c;
}

// SetText, with one addition: a STRREF that holds no language string gets the language-0
// string, so that a typed name is kept (a blueprint named only by a talk-table number).
bool SetTextValue(TBicVariant& v, const std::string& text) {
    switch (v.Type()) {
    case TypeSTRING:
    case TypeRESREF:
        v.SetText(text);
        return true;
    case TypeSTRREF:
        if (v.StrRef().Count() == 0)
            v.StrRef().AddString(text, 0);
        else
            v.StrRef().SetFirstText(text);
        return true;
    default:
        return false;
    }
}

bool SetIntValue(TBicVariant& v, std::int32_t n) {
    if (!IsWholeNumberType(v.Type())) return false;
    v.SetInteger(n);
    return true;
}

template <class TSet>
bool SetValue(TNwnData& data, const std::string& path, bool forceNew, std::uint8_t type, TSet set) {
    if (!data.Loaded) return false;
    // One write by path is one undo step; writes of the same value one after another (each
    // key typed into a box) join into one.
    TEditStep step(data, true);
    TBicElement* found = data.FindElement(path);
    if (found->IsValid() && !forceNew) {
        data.WillChange(found);
        return set(found->Value);
    }

    // Everything the structure would refuse is checked before an Entry is chosen or made, so
    // that a refused write leaves the List as it was.
    if (!Storable(type)) return false;
    TBicElement templ;
    templ.Type = type;
    templ.Value.SetType(type);
    const std::size_t colon = path.rfind(':');
    if (colon == std::string::npos) {
        templ.Label = path;
        templ.Owner = data.RootEntry();
        if (templ.Label.empty() || !templ.Owner) return false;
    } else {
        TBicElement* parent = data.FindElement(path.substr(0, colon));
        if (!parent->IsValid() || parent->Type != TypeLIST || !parent->Value.List()) return false;
        TBicList* list = parent->Value.List();
        const TChild child = ParseChild(list, path.substr(colon + 1));
        if (child.Label.empty()) return false;
        templ.Label = child.Label;
        if (child.Index >= 0) {
            templ.Owner = list->EntryAt(static_cast<int>(child.Index));
        } else {
            TBicEntry entry;
            entry.ParentList = list;
            entry.Code = 0;
            templ.Owner = data.AddEntry(&entry);
        }
    }
    (void)set(templ.Value); // a new Element is added even when its type ignores the value
    return data.AddElement(&templ)->IsValid();
}

} // namespace

bool SetElementText(TNwnData& data, const std::string& path, const std::string& text, bool forceNew,
                    std::uint8_t type) {
    return SetValue(data, path, forceNew, type,
                    [&](TBicVariant& v) { return SetTextValue(v, text); });
}

bool SetElementInt(TNwnData& data, const std::string& path, std::int32_t n, bool forceNew,
                   std::uint8_t type) {
    return SetValue(data, path, forceNew, type, [&](TBicVariant& v) { return SetIntValue(v, n); });
}

bool SetElementFromText(TNwnData& data, const std::string& path, const std::string& text) {
    if (!data.Loaded) return false;
    TEditStep step(data, true);
    TBicElement* e = data.FindElement(path);
    if (!e->IsValid() || !HasTextForm(e->Type)) return false;
    data.WillChange(e);
    if (e->Type == TypeSTRREF) return SetTextValue(e->Value, text);
    return e->Value.FromText(text);
}

void UpdateElementInt(TNwnData& data, const std::string& path, std::int32_t n) {
    if (!data.Loaded) return;
    TEditStep step(data, true);
    TBicElement* e = data.FindElement(path);
    if (!e->IsValid()) return;
    data.WillChange(e);
    e->Value.SetInteger(n);
}

TBicElement* AddIntegerElement(TNwnData& data, TBicEntry* entry, const std::string& label,
                               std::uint8_t type, std::int32_t n) {
    TBicElement templ;
    templ.Type = type;
    templ.Value.SetType(type);
    templ.Value.SetInteger(n);
    templ.Label = label;
    templ.Owner = entry;
    return data.AddElement(&templ);
}

void AddListElement(TNwnData& data, const std::string& label, TBicEntry* entry) {
    if (!data.Loaded) return;
    TEditStep step(data);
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
