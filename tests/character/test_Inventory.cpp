// A character's items: what the sample characters and blueprints hold, items added from an
// item blueprint (a file, a fixture install) and removed, equipped and taken off, stacks and
// flags, each saved, read back and compared Entry by Entry with what was there before; the
// refusals; faults of a file kept as they are; names and properties from an install.
#include "../resources/ResourceFixtures.h"
#include "ResultPrinter.h"
#include "character/Class_Inventory.h"
#include "character/Class_VeskLists.h"
#include "resources/Class_GameInstall.h"
#include "structures/Class_ChangeJournal.h"

#include "CharacterFixtures.h"

#include <algorithm>

using namespace vesk;
using namespace vesk::test;

namespace {

// ---- a structure as text, to tell what changed --------------------------------------------

std::string EntryText(const TBicEntry* e);

std::string ElementText(const TBicElement* el) {
    std::string s = el->Label.str() + ":" + std::to_string(el->Type) + "=";
    if (el->Type == TypeLIST) {
        s += "[";
        if (const TBicList* l = el->Value.List())
            for (int i = 0; i < l->Count(); ++i)
                s += EntryText(l->EntryAt(i));
        s += "]";
    } else if (el->Type == TypeCAPREF) {
        s += el->Value.Struct() ? EntryText(el->Value.Struct()) : "{}";
    } else if (el->Type == TypeSTRREF) {
        const TBicStrRef& r = el->Value.StrRef();
        s += std::to_string(r.StringRef);
        for (int i = 0; i < r.Count(); ++i)
            s += "/" + std::to_string(r.LanguageAt(i)) + ":" + r.TextAt(i);
    } else {
        s += el->Value.ToText();
    }
    return s;
}

std::string EntryText(const TBicEntry* e) {
    std::string s = "{" + std::to_string(e->Code);
    for (int i = 0; i < e->ElementCount(); ++i)
        s += ";" + ElementText(e->ElementAt(i));
    return s + "}";
}

TBicElement* FieldOf(const TBicEntry* e, const std::string& label) {
    for (int i = 0; i < e->ElementCount(); ++i)
        if (SameText(e->ElementAt(i)->Label.str(), label)) return e->ElementAt(i);
    return nullptr;
}

/// The Entries of a top-level List as texts.
std::vector<std::string> ListTexts(TNwnData& d, const std::string& list) {
    std::vector<std::string> out;
    for (int i = 0; i < GetListCount(d, list); ++i)
        out.push_back(EntryText(ListEntry(d, list, i)));
    return out;
}

/// The root's fields other than the two item Lists, as texts.
std::vector<std::string> OtherFields(TNwnData& d) {
    std::vector<std::string> out;
    const TBicEntry* root = d.RootEntry();
    for (int i = 0; i < root->ElementCount(); ++i) {
        const TBicElement* el = root->ElementAt(i);
        if (!SameText(el->Label.str(), "ItemList") && !SameText(el->Label.str(), "Equip_ItemList"))
            out.push_back(ElementText(el));
    }
    return out;
}

/// Writes the structure and reads the bytes back, as a save and a later open do.
void SaveAndReload(TNwnData& d, TNwnData& out) {
    TMemoryStream s;
    MustSucceed(d.WriteStructure(&s), "writing the structure");
    s.Seek(0);
    out.Clear();
    ASSERT_EQ(out.LoadStructure(&s), ResultSucceeded);
}

/// What differs between two lists of Entry texts: those only in A, those only in B.
std::pair<std::vector<std::string>, std::vector<std::string>>
Difference(std::vector<std::string> a, std::vector<std::string> b) {
    std::sort(a.begin(), a.end());
    std::sort(b.begin(), b.end());
    std::vector<std::string> onlyA, onlyB;
    std::set_difference(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(onlyA));
    std::set_difference(b.begin(), b.end(), a.begin(), a.end(), std::back_inserter(onlyB));
    return {onlyA, onlyB};
}

/// The character before an edit, kept as texts.
struct TBefore {
    std::vector<std::string> Others, Backpack, Equipped;
    explicit TBefore(TNwnData& d)
        : Others(OtherFields(d)), Backpack(ListTexts(d, "ItemList")),
          Equipped(ListTexts(d, "Equip_ItemList")) {}
};

/// An item blueprint made in code: name as text (or a talk table number when Text is empty).
void MakeBlueprint(TNwnData& d, const std::string& resRef, int baseItem, const std::string& text,
                   std::uint32_t strRef = 0xFFFFFFFFu, int stack = 1) {
    d.NewStructure("UTI ", "V3.2");
    SetElementText(d, "TemplateResRef", resRef, false, TypeRESREF);
    SetElementInt(d, "BaseItem", baseItem, false, TypeINT32);
    SetElementText(d, "LocalizedName", text, false, TypeSTRREF);
    TBicElement* name = d.FindElement("LocalizedName");
    if (text.empty()) name->Value.StrRef().Reset(true);
    name->Value.StrRef().StringRef = strRef;
    SetElementText(d, "Tag", resRef);
    SetElementInt(d, "StackSize", stack, false, TypeUINT16);
    SetElementInt(d, "Identified", 1, false, TypeUINT8);
    SetElementInt(d, "Plot", 0, false, TypeUINT8);
    SetElementText(d, "Comment", "made for a test");
    SetElementInt(d, "PaletteID", 4, false, TypeUINT8);
    AddListElement(d, "PropertiesList");
    SetElementInt(d, "PropertiesList:PropertyName", 1, true, TypeUINT16);
    SetElementInt(d, "PropertiesList:Subtype[0]", 0, false, TypeUINT16);
    SetElementInt(d, "PropertiesList:CostTable[0]", 2, false, TypeUINT8);
    SetElementInt(d, "PropertiesList:CostValue[0]", 2, false, TypeUINT16);
    SetElementInt(d, "PropertiesList:Param1[0]", 255, false, TypeUINT8);
}

/// A copy of an Entry of any structure appended to a List of D.
void CopyEntry(TNwnData& d, TBicEntry* source, TBicList* list) {
    TBicList* saved = source->ParentList;
    source->ParentList = list;
    d.CopyEntry(source);
    source->ParentList = saved;
}

std::string GffText(TNwnData& d) {
    TMemoryStream s;
    MustSucceed(d.WriteStructure(&s), "writing the structure");
    return std::string(s.View().begin(), s.View().end());
}

/// The item Entry is the blueprint's fields, less what only a blueprint keeps, with a place.
void ExpectMadeFrom(const TBicEntry* item, TNwnData& blueprint) {
    const TBicEntry* b = blueprint.RootEntry();
    for (int i = 0; i < b->ElementCount(); ++i) {
        const TBicElement* el = b->ElementAt(i);
        const bool blueprintOnly =
            SameText(el->Label.str(), "Comment") || SameText(el->Label.str(), "PaletteID");
        const TBicElement* got = FieldOf(item, el->Label.str());
        if (blueprintOnly) {
            EXPECT_EQ(got, nullptr) << el->Label.str();
        } else {
            ASSERT_NE(got, nullptr) << el->Label.str();
            EXPECT_EQ(ElementText(got), ElementText(el));
        }
    }
    for (int i = 0; i < item->ElementCount(); ++i) {
        const std::string label = item->ElementAt(i)->Label.str();
        if (label == "Repos_PosX" || label == "Repos_Posy") continue;
        EXPECT_NE(FieldOf(b, label), nullptr) << "not from the blueprint: " << label;
    }
}

class Inventory : public ::testing::Test {
protected:
    TShippedLists Shipped;
    TVeskLists Lists;
    std::unique_ptr<TItemRules> Rules = TItemRules::FromLists(Lists);
    TNwnData Data;
};

struct TSampleItems {
    const char* File;
    std::vector<std::string> Lines; // place, base item or ResRef
};

std::vector<std::string> Lines(const TInventory& inv) {
    std::vector<std::string> out;
    for (const TItemView& v : inv.Items())
        out.push_back(v.Place() + " " + (v.Reference ? v.ResRef : std::to_string(v.BaseItem)));
    return out;
}

} // namespace

// ---- what the samples hold ------------------------------------------------------------------

TEST_F(Inventory, ListsExactlyTheStoredItemsOfTheSamples) {
    // Facts of the files, read from them independently of this code.
    const TSampleItems samples[] = {
        {"rollnw_testsorcpc1.bic",
         {"backpack 75", "backpack 75", "backpack 75", "backpack 75", "backpack 49", "backpack 49",
          "backpack 49", "backpack 15", "backpack 7", "backpack 25", "backpack 16", "backpack 22",
          "2 16"}},
        {"nwnlib_wellformed_gff.bic",
         {"backpack 49", "backpack 49", "backpack 49", "backpack 15", "backpack 16", "backpack 38",
          "2 16", "16 92", "131072 73"}},
        {"rollnw_wizard_pm.utc",
         {"backpack nw_wbwxl001", "backpack nw_it_torch001", "backpack nw_it_mpotion001",
          "backpack nw_it_mpotion001", "backpack nw_it_mpotion001", "backpack nw_it_sparscr102",
          "backpack nw_it_sparscr105", "backpack nw_it_sparscr108", "backpack nw_it_sparscr109",
          "2 nw_cloth005", "16 nw_wswdg001", "8192 nw_wambo001"}},
        {"rollnw_nw_chicken.utc", {}},
    };
    for (const TSampleItems& s : samples) {
        if (!LoadSample(Data, s.File)) GTEST_SKIP() << "samples absent";
        SCOPED_TRACE(s.File);
        TInventory inv(Data, *Rules);
        EXPECT_EQ(Lines(inv), s.Lines);
        EXPECT_EQ(inv.HoldsReferences(), std::string(s.File).find(".utc") != std::string::npos);
        for (const TItemView& v : inv.Items()) {
            EXPECT_TRUE(v.Faults.empty()) << v.Name << ": " << v.Faults.front();
            EXPECT_FALSE(v.Name.empty());
        }
    }
    ASSERT_TRUE(LoadSample(Data, "rollnw_testsorcpc1.bic"));
    TInventory inv(Data, *Rules);
    const std::vector<TItemView> items = inv.Items();
    // A bolt stack of 99 at (3, 0), its name from the base item without an install.
    EXPECT_EQ(items[9].StackSize, 99);
    EXPECT_EQ(items[9].PosX, 3);
    EXPECT_EQ(items[9].PosY, 0);
    EXPECT_EQ(items[9].Name, Rules->BaseItem(25)->Name);
    EXPECT_EQ(items[9].Identified, 1);
    EXPECT_EQ(items[0].Properties.size(), 4u);
    EXPECT_EQ(items[0].Properties[0].rfind("Property 15", 0), 0u) << items[0].Properties[0];
    EXPECT_EQ(inv.Gold(), 75);
    EXPECT_EQ(inv.ItemInSlot(0x2), items[12].Entry);
    EXPECT_EQ(inv.ItemInSlot(0x1), nullptr);
}

// ---- adding -------------------------------------------------------------------------------

TEST_F(Inventory, AddFromABlueprintFileMakesAWholeItemAtAFreePlace) {
    if (!LoadSample(Data, "rollnw_testsorcpc1.bic")) GTEST_SKIP() << "samples absent";
    TNwnData blueprint;
    std::string error;
    ASSERT_TRUE(LoadBlueprintFile(Sample("rollnw_cloth028.uti"), blueprint, error)) << error;
    const TBefore before(Data);
    TInventory inv(Data, *Rules);
    TBicEntry* added = nullptr;
    ASSERT_EQ(inv.AddFromBlueprint(blueprint, &added), "");

    TNwnData saved;
    SaveAndReload(Data, saved);
    EXPECT_EQ(OtherFields(saved), before.Others);
    EXPECT_EQ(ListTexts(saved, "Equip_ItemList"), before.Equipped);
    const auto [gone, come] = Difference(before.Backpack, ListTexts(saved, "ItemList"));
    EXPECT_TRUE(gone.empty());
    ASSERT_EQ(come.size(), 1u);
    const int last = GetListCount(saved, "ItemList") - 1;
    const TBicEntry* item = ListEntry(saved, "ItemList", last);
    ExpectMadeFrom(item, blueprint);

    // Its place overlaps nothing: the armour (2 x 3) fits first at the right end of the third
    // row, below the potions (the sample's items fill the top rows).
    TInventory reread(saved, *Rules);
    for (const TItemView& v : reread.Items())
        EXPECT_TRUE(v.Faults.empty()) << v.Name << ": " << v.Faults.front();
    const TItemView v = reread.Items()[static_cast<std::size_t>(last)];
    EXPECT_EQ(v.PosX, 8);
    EXPECT_EQ(v.PosY, 2);
}

TEST_F(Inventory, FreePlacesFillRowsWithinAPage) {
    Build(Data, {});
    TInventory inv(Data, *Rules);
    TNwnData blueprint;
    // A longsword (1 x 4) at a time: ten across the first page, then the second page, since
    // an item never runs over a page's end.
    std::vector<std::pair<int, int>> places;
    for (int i = 0; i < 12; ++i) {
        MakeBlueprint(blueprint, "sword", 1, "Sword");
        TBicEntry* added = nullptr;
        ASSERT_EQ(inv.AddFromBlueprint(blueprint, &added), "");
        const TItemView v = inv.View(added);
        places.emplace_back(v.PosX, v.PosY);
    }
    EXPECT_EQ(places[0], std::make_pair(0, 0));
    EXPECT_EQ(places[9], std::make_pair(9, 0));
    EXPECT_EQ(places[10], std::make_pair(0, 6));
    EXPECT_EQ(places[11], std::make_pair(1, 6));
    for (const TItemView& v : inv.Items())
        EXPECT_TRUE(v.Faults.empty()) << v.Faults.front();
}

namespace {

// A fixture install with its own base item table (a custom arrow that stacks to 20), the
// property tables, a talk table, an item blueprint in a hak and one in the override folder.
struct TItemInstall {
    TFixtureInstall Fx;
    TGameInstall Install;
    TItemInstall() {
        TTlk tlk;
        tlk.Strings = {{"Bad Strref"}, {"Quiver Arrow"}, {"Enhancement Bonus"},
                       {"+2"},         {"Moonblade"},    {"Breastplate"}};
        PutFile(Fx.Root / "lang" / "en" / "data" / "dialog.tlk", tlk.Bytes());
        const std::string baseItems =
            "2DA V2.0\n\n"
            " Name label InvSlotWidth InvSlotHeight EquipableSlots Container Stacking\n"
            "0 **** shortsword 1 2 0x1C030 0 1\n"
            "1 **** longsword 1 4 0x1C030 0 1\n"
            "2 1 arrow 1 2 0x00800 0 20\n"
            "3 5 armor 2 3 0x00002 0 1\n";
        const std::string propDefs = "2DA V2.0\n\n Name Label SubTypeResRef CostTableResRef\n"
                                     "0 **** Ability IPRP_ABILITIES 1\n"
                                     "1 2 Enhancement **** 2\n";
        const std::string costTable = "2DA V2.0\n\n Name Label\n0 **** Base1\n1 **** Base2\n"
                                      "2 IPRP_MELEECOST Melee\n";
        const std::string melee = "2DA V2.0\n\n Name Label\n0 **** Random\n1 **** One\n2 3 Two\n";
        TNwnData moon, plate;
        MakeBlueprint(moon, "moonblade", 1, "", 4);
        MakeBlueprint(plate, "it_plate", 3, "Old Plate");
        Fx.AddHak("items", {{"baseitems", 2017, ToBytes(baseItems)},
                            {"itempropdef", 2017, ToBytes(propDefs)},
                            {"iprp_costtable", 2017, ToBytes(costTable)},
                            {"iprp_meleecost", 2017, ToBytes(melee)},
                            {"moonblade", 2025, ToBytes(GffText(moon))}});
        PutFile(Fx.User / "override" / "it_plate.uti", ToBytes(GffText(plate)));
        EXPECT_TRUE(Install.Open(Fx.Folders())) << Install.Error();
        Install.SetHaks({"items"});
    }
};

} // namespace

TEST_F(Inventory, AddFromTheInstallFindsBlueprintsByNameAndResRef) {
    TItemInstall in;
    auto rules = TItemRules::FromInstall(&in.Install, Lists);
    // The install's table wins over the shipped list, names from its talk table, else the
    // shipped name of the number, else the label.
    EXPECT_EQ(rules->BaseItem(2)->Name, "Quiver Arrow");
    EXPECT_EQ(rules->BaseItem(2)->Stacking, 20);
    EXPECT_EQ(rules->BaseItem(0)->Name, TItemRules::FromLists(Lists)->BaseItem(0)->Name);
    EXPECT_EQ(rules->BaseItem(4), nullptr);

    std::vector<TBlueprintRef> refs = InstallBlueprints(in.Install);
    ASSERT_EQ(refs.size(), 2u);
    EXPECT_EQ(refs[0].ResRef, "it_plate");
    EXPECT_EQ(refs[0].Where, "override");
    EXPECT_EQ(refs[1].ResRef, "moonblade");
    EXPECT_EQ(refs[1].Where, "hak items");
    DescribeBlueprints(refs, *rules, &in.Install);
    EXPECT_EQ(refs[0].Name, "Old Plate");
    EXPECT_EQ(refs[1].Name, "Moonblade"); // only a number: the talk table's text
    // Search by a part of the name or of the ResRef, case ignored.
    const struct {
        const char* Text;
        std::vector<std::string> Found;
    } searches[] = {{"MOON", {"moonblade"}},
                    {"plate", {"it_plate"}},
                    {"old", {"it_plate"}},
                    {"", {"it_plate", "moonblade"}},
                    {"axe", {}}};
    for (const auto& s : searches) {
        std::vector<std::string> found;
        for (const TBlueprintRef& r : SearchBlueprints(refs, s.Text))
            found.push_back(r.ResRef);
        EXPECT_EQ(found, s.Found) << s.Text;
    }

    // The same blueprint out of a package file (a module, a hak), read by its offset.
    std::vector<TBlueprintRef> packaged =
        PackageBlueprints((in.Fx.User / "hak" / "items.hak").string());
    ASSERT_EQ(packaged.size(), 1u);
    EXPECT_EQ(packaged[0].ResRef, "moonblade");
    TNwnData fromPackage;
    std::string packageError;
    ASSERT_TRUE(LoadBlueprint(packaged[0], fromPackage, packageError, nullptr)) << packageError;
    TNwnData fromInstall;
    ASSERT_TRUE(LoadBlueprint(refs[1], fromInstall, packageError, &in.Install)) << packageError;
    EXPECT_EQ(GffText(fromPackage), GffText(fromInstall));
    EXPECT_TRUE(PackageBlueprints((in.Fx.User / "override" / "it_plate.uti").string()).empty());

    // Added into a character; the property named from the install's tables.
    Build(Data, {});
    const TBefore before(Data);
    TNwnData blueprint;
    std::string error;
    ASSERT_TRUE(LoadBlueprint(refs[1], blueprint, error, &in.Install)) << error;
    TInventory inv(Data, *rules);
    TBicEntry* added = nullptr;
    ASSERT_EQ(inv.AddFromBlueprint(blueprint, &added), "");
    const TItemView v = inv.View(added);
    EXPECT_EQ(v.Name, "Moonblade");
    EXPECT_EQ(v.BaseItemName, "Long Sword");
    EXPECT_EQ(v.Properties, std::vector<std::string>{"Enhancement Bonus: +2"});
    TNwnData saved;
    SaveAndReload(Data, saved);
    EXPECT_EQ(OtherFields(saved), before.Others);
    ASSERT_EQ(GetListCount(saved, "ItemList"), 1);
    ExpectMadeFrom(ListEntry(saved, "ItemList", 0), blueprint);
}

// ---- moving, removing, stacks and flags ----------------------------------------------------

TEST_F(Inventory, EquipUnequipRemoveStackAndFlagsChangeOnlyTheirEntries) {
    if (!LoadSample(Data, "nwnlib_wellformed_gff.bic")) GTEST_SKIP() << "samples absent";
    TInventory inv(Data, *Rules);
    auto itemAt = [&](int n) { return inv.Items()[static_cast<std::size_t>(n)].Entry; };

    // Each edit: what it does, then the backpack and equipment Entries it removes and adds.
    struct TEdit {
        const char* Case;
        std::function<std::string()> Do;
        int BackpackGone, BackpackCome, EquipGone, EquipCome;
    };
    const TEdit edits[] = {
        {"unequip the armour", [&] { return inv.Unequip(inv.ItemInSlot(0x2)); }, 0, 1, 1, 0},
        {"equip the hand axe", [&] { return inv.Equip(itemAt(5), 0x20); }, 1, 0, 0, 1},
        {"remove a potion", [&] { return inv.Remove(itemAt(0)); }, 1, 0, 0, 0},
        {"stack of one", [&] { return inv.SetStackSize(itemAt(0), 1); }, 0, 0, 0, 0},
        {"identified", [&] { return inv.SetFlag(itemAt(0), TItemFlag::Identified, 0); }, 1, 1, 0,
         0},
        {"plot", [&] { return inv.SetFlag(itemAt(1), TItemFlag::Plot, 1); }, 1, 1, 0, 0},
        {"stolen", [&] { return inv.SetFlag(itemAt(1), TItemFlag::Stolen, 1); }, 1, 1, 0, 0},
        {"cursed", [&] { return inv.SetFlag(itemAt(1), TItemFlag::Cursed, 1); }, 1, 1, 0, 0},
        {"charges", [&] { return inv.SetFlag(itemAt(2), TItemFlag::Charges, 7); }, 1, 1, 0, 0},
    };
    for (const TEdit& e : edits) {
        SCOPED_TRACE(e.Case);
        const TBefore before(Data);
        ASSERT_EQ(e.Do(), "");
        TNwnData saved;
        SaveAndReload(Data, saved);
        EXPECT_EQ(OtherFields(saved), before.Others);
        const auto [bGone, bCome] = Difference(before.Backpack, ListTexts(saved, "ItemList"));
        const auto [eGone, eCome] = Difference(before.Equipped, ListTexts(saved, "Equip_ItemList"));
        EXPECT_EQ(bGone.size(), std::size_t(e.BackpackGone));
        EXPECT_EQ(bCome.size(), std::size_t(e.BackpackCome));
        EXPECT_EQ(eGone.size(), std::size_t(e.EquipGone));
        EXPECT_EQ(eCome.size(), std::size_t(e.EquipCome));
        for (const TItemView& v : TInventory(saved, *Rules).Items())
            EXPECT_TRUE(v.Faults.empty()) << v.Name << ": " << v.Faults.front();
    }
    // What the edits left: the hand axe in the left hand without a place, the armour in the
    // backpack with one; the flags as set.
    TBicEntry* axe = inv.ItemInSlot(0x20);
    ASSERT_NE(axe, nullptr);
    EXPECT_EQ(inv.View(axe).BaseItem, 38);
    EXPECT_EQ(FieldOf(axe, "Repos_PosX"), nullptr);
    EXPECT_EQ(inv.ItemInSlot(0x2), nullptr);
    const std::vector<TItemView> items = inv.Items();
    EXPECT_EQ(items[0].Identified, 0);
    EXPECT_EQ(items[1].Plot, 1);
    EXPECT_EQ(items[1].Stolen, 1);
    EXPECT_EQ(items[1].Cursed, 1);
    EXPECT_EQ(items[2].Charges, 7);
    const auto armour = std::find_if(items.begin(), items.end(), [](const TItemView& v) {
        return v.BaseItem == 16 && !v.Equipped && v.ResRef == "nw_cloth001";
    });
    ASSERT_NE(armour, items.end());
    EXPECT_GE(armour->PosX, 0);
    EXPECT_GE(armour->PosY, 0);
}

TEST_F(Inventory, RefusesWhatWouldMakeANewFault) {
    if (!LoadSample(Data, "nwnlib_wellformed_gff.bic")) GTEST_SKIP() << "samples absent";
    TInventory inv(Data, *Rules);
    const std::vector<TItemView> items = inv.Items();
    TBicEntry* potion = items[0].Entry; // potions stack to the base item's limit
    TBicEntry* armour = items[4].Entry; // armour goes to the chest only
    const int potionLimit = Rules->BaseItem(49)->Stacking;
    const struct {
        const char* Case;
        std::function<std::string()> Do;
        const char* Why;
    } refusals[] = {
        {"armour on the head", [&] { return inv.Equip(armour, 0x1); }, "cannot go into the Head"},
        {"armour where armour is", [&] { return inv.Equip(armour, 0x2); }, "already holds"},
        {"a potion anywhere", [&] { return inv.Equip(potion, 0x10); }, "it cannot be equipped"},
        {"no such slot", [&] { return inv.Equip(armour, 0x3); }, "3 is no equipment slot"},
        {"over-size stack", [&] { return inv.SetStackSize(potion, potionLimit + 1); },
         "holds at most"},
        {"empty stack", [&] { return inv.SetStackSize(potion, 0); }, "at least 1"},
        {"flag of 2", [&] { return inv.SetFlag(potion, TItemFlag::Plot, 2); }, "0 to 1"},
        {"256 charges", [&] { return inv.SetFlag(potion, TItemFlag::Charges, 256); }, "0 to 255"},
        {"unequip from the backpack", [&] { return inv.Unequip(potion); }, "is not equipped"},
        {"a reference in a character", [&] { return inv.AddReference("nw_it_torch001"); },
         "whole items"},
        {"no item of this file", [&] { return inv.Remove(Data.RootEntry()); }, "no item"},
    };
    const std::string bytes = GffText(Data);
    for (const auto& r : refusals) {
        SCOPED_TRACE(r.Case);
        const std::string why = r.Do();
        EXPECT_NE(why.find(r.Why), std::string::npos) << why;
        EXPECT_EQ(GffText(Data), bytes); // nothing changed
    }
    // The message says what the item is and where it goes instead.
    EXPECT_NE(inv.Equip(armour, 0x1).find("it goes into: Chest."), std::string::npos);
}

// ---- faults kept as they are --------------------------------------------------------------

TEST_F(Inventory, FaultsOfAFileAreShownKeptAndNeverFatal) {
    Build(Data, {});
    AddListElement(Data, "ItemList");
    AddListElement(Data, "Equip_ItemList");
    auto item = [&](const std::string& list, std::uint32_t code, int base, int x, int y) {
        TBicEntry templ;
        templ.Code = code;
        templ.ParentList = Data.FindElement(list)->Value.List();
        TBicEntry* e = Data.AddEntry(&templ);
        auto put = [&](const char* label, int v, std::uint8_t type) {
            TBicElement t;
            t.Type = type;
            t.Value.SetType(type);
            t.Value.SetInteger(v);
            t.Label = label;
            t.Owner = e;
            Data.AddElement(&t);
        };
        if (base >= 0) put("BaseItem", base, TypeINT32);
        put("StackSize", 1, TypeUINT16);
        if (x >= 0) put("Repos_PosX", x, TypeUINT16);
        if (y >= 0) put("Repos_Posy", y, TypeUINT16);
        return e;
    };
    item("ItemList", 0, 9999, 0, 0);       // unknown base item
    item("ItemList", 0, 1, 0, 0);          // a longsword over the first
    item("ItemList", 0, -1, 5, 0);         // no base item
    item("ItemList", 0, 22, -1, -1);       // no place
    item("Equip_ItemList", 3, 16, -1, -1); // no slot
    item("Equip_ItemList", 2, 16, -1, -1); // armour
    item("Equip_ItemList", 2, 16, -1, -1); // a second armour
    item("Equip_ItemList", 1, 16, -1, -1); // armour on the head
    TInventory inv(Data, *Rules);
    std::vector<std::string> faults;
    for (const TItemView& v : inv.Items()) {
        std::string all;
        for (const std::string& f : v.Faults)
            all += (all.empty() ? "" : "; ") + f;
        faults.push_back(all);
    }
    EXPECT_EQ(faults, (std::vector<std::string>{
                          "unknown base item 9999; no LocalizedName field",
                          "no LocalizedName field; lies over another item",
                          "no BaseItem field; no LocalizedName field",
                          "no LocalizedName field; no backpack position",
                          "no LocalizedName field; struct id 3 is no slot",
                          "no LocalizedName field",
                          "no LocalizedName field; a second item in the Chest slot",
                          "no LocalizedName field; its base item does not go into the Head slot",
                      }));
    // Kept on save, and edits of other items leave them as they are.
    const std::string before = GffText(Data);
    TNwnData saved;
    SaveAndReload(Data, saved);
    EXPECT_EQ(GffText(saved), before);
    const TBefore kept(Data);
    TNwnData blueprint;
    MakeBlueprint(blueprint, "dagger", 22, "Dagger");
    TBicEntry* added = nullptr;
    ASSERT_EQ(inv.AddFromBlueprint(blueprint, &added), "");
    const TItemView v = inv.View(added);
    // The new dagger overlaps nothing: not the unknown item's place (taken as 1 x 1), nor the
    // sword's four rows.
    EXPECT_TRUE(v.Faults.empty());
    EXPECT_EQ(std::make_pair(v.PosX, v.PosY), std::make_pair(1, 0));
    EXPECT_EQ(ListTexts(Data, "Equip_ItemList"), kept.Equipped);
    const auto [gone, come] = Difference(kept.Backpack, ListTexts(Data, "ItemList"));
    EXPECT_TRUE(gone.empty());
    EXPECT_EQ(come.size(), 1u);
    // The faulty items themselves stay editable where no new fault comes of it.
    EXPECT_EQ(inv.Remove(inv.Items()[0].Entry), "");
    EXPECT_NE(inv.Equip(inv.Items()[1].Entry, 0x10).find("unknown"), std::string::npos);
}

// ---- a blueprint's references --------------------------------------------------------------

TEST_F(Inventory, ABlueprintsReferencesAreShownAndEditedAsSuch) {
    if (!LoadSample(Data, "rollnw_wizard_pm.utc")) GTEST_SKIP() << "samples absent";
    TInventory inv(Data, *Rules);
    ASSERT_TRUE(inv.HoldsReferences());
    const TBefore before(Data);
    std::vector<TItemView> items = inv.Items();
    // Rename one, take the dagger off the hand, add one by ResRef and one from a blueprint.
    ASSERT_EQ(inv.SetReference(items[1].Entry, "nw_it_torch002"), "");
    ASSERT_EQ(inv.Unequip(inv.ItemInSlot(0x10)), "");
    TBicEntry* byName = nullptr;
    ASSERT_EQ(inv.AddReference("nw_it_gem001", &byName), "");
    TNwnData blueprint;
    MakeBlueprint(blueprint, "my_blade", 1, "Blade");
    ASSERT_EQ(inv.AddFromBlueprint(blueprint), "");
    EXPECT_NE(inv.SetReference(items[2].Entry, "a_resref_longer_than_16"), "");
    // Without the blueprints at hand no slot can be checked.
    EXPECT_NE(inv.Equip(items[2].Entry, 0x10).find("could not be read"), std::string::npos);

    TNwnData saved;
    SaveAndReload(Data, saved);
    EXPECT_EQ(OtherFields(saved), before.Others);
    const auto [bGone, bCome] = Difference(before.Backpack, ListTexts(saved, "ItemList"));
    const auto [eGone, eCome] = Difference(before.Equipped, ListTexts(saved, "Equip_ItemList"));
    EXPECT_EQ(bGone.size(), 1u); // the renamed torch
    EXPECT_EQ(bCome.size(), 4u); // renamed, the dagger, two new
    EXPECT_EQ(eGone.size(), 1u);
    EXPECT_TRUE(eCome.empty());
    std::vector<std::string> names;
    for (const TItemView& v : TInventory(saved, *Rules).Items()) {
        EXPECT_TRUE(v.Faults.empty()) << v.Name << ": " << v.Faults.front();
        names.push_back(v.Place() + " " + v.ResRef);
    }
    EXPECT_EQ(names[1], "backpack nw_it_torch002");
    EXPECT_EQ(names[9], "backpack nw_wswdg001");
    EXPECT_EQ(names[10], "backpack nw_it_gem001");
    EXPECT_EQ(names[11], "backpack my_blade");
    EXPECT_EQ(names.size(), 14u);

    // With the named blueprints at hand, a reference goes into a slot its base item takes,
    // named there by "EquippedRes".
    TInventory reread(saved, *Rules);
    reread.BaseItemOfReference = [](const std::string& resRef) {
        return resRef == "my_blade" ? 1 : resRef == "nw_it_gem001" ? 77 : -1;
    };
    items = reread.Items();
    EXPECT_EQ(items[11].BaseItemName, Rules->BaseItem(1)->Name);
    EXPECT_NE(reread.Equip(items[10].Entry, 0x10).find("cannot be equipped"), std::string::npos);
    EXPECT_NE(reread.Equip(items[0].Entry, 0x10).find("could not be read"), std::string::npos);
    TBicEntry* moved = nullptr;
    ASSERT_EQ(reread.Equip(items[11].Entry, 0x10, &moved), "");
    EXPECT_NE(FieldOf(moved, "EquippedRes"), nullptr);
    EXPECT_EQ(FieldOf(moved, "InventoryRes"), nullptr);
    EXPECT_EQ(FieldOf(moved, "Repos_PosX"), nullptr);
    EXPECT_EQ(reread.View(moved).Place(), "16");
    EXPECT_EQ(reread.View(moved).ResRef, "my_blade");
}

// ---- containers -------------------------------------------------------------------------

TEST_F(Inventory, ABagsContentsFollowItOneLevelDownAndGoWithIt) {
    Build(Data, {});
    TInventory inv(Data, *Rules);
    TNwnData blueprint;
    MakeBlueprint(blueprint, "bag", 66, "Bag of Holding");
    TBicEntry* bag = nullptr;
    ASSERT_EQ(inv.AddFromBlueprint(blueprint, &bag), "");
    MakeBlueprint(blueprint, "gem", 77, "Gem");
    ASSERT_EQ(inv.AddFromBlueprint(blueprint), "");
    // Two gems inside the bag, as the game keeps them: the bag's own ItemList.
    AddListElement(Data, "ItemList", bag);
    TBicList* inside = FieldOf(bag, "ItemList")->Value.List();
    for (int i = 0; i < 2; ++i)
        CopyEntry(Data, blueprint.RootEntry(), inside);
    std::vector<std::string> lines;
    for (const TItemView& v : inv.Items())
        lines.push_back(std::to_string(v.Depth) + " " + v.Name);
    EXPECT_EQ(lines, (std::vector<std::string>{"0 Bag of Holding", "1 Gem", "1 Gem", "0 Gem"}));
    EXPECT_TRUE(Rules->BaseItem(66)->Container);
    const std::vector<TItemView> items = inv.Items();
    EXPECT_EQ(items[1].Container, bag);
    EXPECT_NE(inv.Equip(items[1].Entry, 0x1).find("lies in a container"), std::string::npos);
    // A gem taken out of the bag; then the bag with the other one.
    ASSERT_EQ(inv.Remove(items[1].Entry), "");
    EXPECT_EQ(inside->Count(), 1);
    ASSERT_EQ(inv.Remove(bag), "");
    lines.clear();
    for (const TItemView& v : inv.Items())
        lines.push_back(std::to_string(v.Depth) + " " + v.Name);
    EXPECT_EQ(lines, std::vector<std::string>{"0 Gem"});
}

// Every edit of the inventory is one step of the undo history, undone to the structure it
// started from; a stack size or a flag changed in place counts as unsaved like any other edit.
TEST_F(Inventory, EachEditIsOneStepOfTheHistory) {
    if (!LoadSample(Data, "nwnlib_wellformed_gff.bic")) GTEST_SKIP() << "samples absent";
    Data.KeepHistory(true);
    TInventory inv(Data, *Rules);
    auto itemAt = [&](int n) { return inv.Items()[static_cast<std::size_t>(n)].Entry; };
    const std::function<std::string()> edits[] = {
        [&] { return inv.Unequip(inv.ItemInSlot(0x2)); },
        [&] { return inv.Equip(itemAt(5), 0x20); },
        [&] { return inv.Remove(itemAt(0)); },
        [&] { return inv.SetStackSize(itemAt(0), 1); },
        [&] { return inv.SetFlag(itemAt(1), TItemFlag::Plot, 1); },
    };
    for (std::size_t i = 0; i < std::size(edits); ++i) {
        SCOPED_TRACE(i);
        const std::string before = Data.XmlText();
        const std::size_t steps = Data.History()->UndoCount();
        ASSERT_EQ(edits[i](), "");
        EXPECT_EQ(Data.History()->UndoCount(), steps + 1);
        EXPECT_TRUE(Data.History()->Modified());
        const std::string after = Data.XmlText();
        ASSERT_TRUE(Data.Undo());
        EXPECT_EQ(Data.XmlText(), before);
        ASSERT_TRUE(Data.Redo());
        EXPECT_EQ(Data.XmlText(), after);
    }
}
