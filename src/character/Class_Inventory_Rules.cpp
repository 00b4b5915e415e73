// TItemRules: base items and item property names, from the install's tables or the shipped
// list.
#include "character/Class_Inventory.h"

#include "character/Class_VeskLists.h"
#include "resources/Class_GameInstall.h"
#include "resources/Class_TalkTable.h"
#include "resources/Class_TwoDA.h"
#include "structures/Header_NwnData.h"

#include <charconv>

namespace vesk {

namespace {

constexpr std::uint16_t TwoDAType = 2017;

// The whole text must be one decimal number: from_chars skips no blanks and takes no plus sign, so
// "12" gives 12, while "", " 12", "12a" and a number too large for 32 bits give the fallback.
std::int32_t ToInt(const std::string& s, std::int32_t fallback) {
    std::int32_t v = 0;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    return ec == std::errc() && p == s.data() + s.size() ? v : fallback;
}

// The limits are compared in 64 bits, before narrowing, so a huge table value ends at the limit
// instead of wrapping.
int Clamp(std::int64_t v, int low, int high) {
    return v < low ? low : v > high ? high : static_cast<int>(v);
}

} // namespace

TItemRules::TItemRules() = default;
TItemRules::~TItemRules() = default;

std::unique_ptr<TItemRules> TItemRules::FromLists(const TVeskLists& lists) {
    auto rules = std::make_unique<TItemRules>();
    for (const TItemRecord& item : lists.ListItems("BaseItems")) {
        TBaseItem b;
        b.Number = ToInt(item.Get("baseitem"), -1);
        // A missing or malformed number reads as -1, which elsewhere stands for an unknown base
        // item, so such a record gets no entry.
        if (b.Number < 0) continue;
        b.Name = item.Get("value");
        b.Slots = static_cast<std::uint32_t>(ToInt(item.Get("slots"), 0));
        b.Stacking = ToInt(item.Get("stacking"), 1);
        b.Width = ToInt(item.Get("width"), 1);
        b.Height = ToInt(item.Get("height"), 1);
        b.Container = item.Get("container") == "1";
        // emplace keeps the entry already there, so of two records with one number the first
        // counts.
        rules->Items.emplace(b.Number, std::move(b));
    }
    return rules;
}

std::unique_ptr<TItemRules> TItemRules::FromInstall(TGameInstall* install,
                                                    const TVeskLists& lists) {
    std::unique_ptr<TItemRules> rules = FromLists(lists);
    // Install is still null here, so Table finds nothing and TalkText is empty: property texts
    // then come out as numbers.
    if (!install || !install->IsValid()) return rules;
    // Must be set before the first Table call, which answers none while Install is null.
    rules->Install = install;
    const TTwoDA* table = rules->Table("baseitems");
    // Install stays set, so property names can still come from the install's tables although the
    // base items are the shipped ones.
    if (!table) return rules; // the shipped list stays
    // The shipped items are set aside only to lend names below; numbers, slots and sizes come from
    // the install's table alone, and a shipped item without a row there is dropped.
    std::map<std::int32_t, TBaseItem> shipped = std::move(rules->Items);
    rules->Items.clear();
    for (int row = 0; row < table->RowCount(); ++row) {
        const std::string& label = table->Cell(row, "label");
        // A row without a label counts as unused and stays unknown to BaseItem. The row numbers of
        // later items do not shift, as the number is the row itself.
        if (label.empty()) continue;
        TBaseItem b;
        b.Number = row;
        // The name is tried in three steps: the talk table text, then the shipped name of the same
        // number, then the row's label, which is never empty here.
        const std::int64_t name = table->Int(row, "Name", -1);
        if (name >= 0) b.Name = ToCodePage(install->StrRefText(static_cast<std::uint32_t>(name)));
        if (b.Name.empty()) {
            auto it = shipped.find(row);
            b.Name = it != shipped.end() ? it->second.Name : label;
        }
        // The mask keeps the low 32 bits, one for each possible slot bit, so a cell of -1 becomes
        // all bits set.
        b.Slots = static_cast<std::uint32_t>(table->Int(row, "EquipableSlots", 0) & 0xFFFFFFFF);
        b.Stacking = Clamp(table->Int(row, "Stacking", 1), 1, 65535);
        // Sizes are held to one backpack page, at least 1 by 1: a width of 12 becomes 10, a height
        // of 0 becomes 1.
        b.Width = Clamp(table->Int(row, "InvSlotWidth", 1), 1, BackpackWidth);
        b.Height = Clamp(table->Int(row, "InvSlotHeight", 1), 1, BackpackPageRows);
        b.Container = table->Int(row, "Container", 0) == 1;
        rules->Items.emplace(row, std::move(b));
    }
    return rules;
}

// The pointer goes into Items, which only the two factory methods fill, so it holds as long as the
// rules object lives.
const TBaseItem* TItemRules::BaseItem(std::int32_t n) const {
    auto it = Items.find(n);
    return it == Items.end() ? nullptr : &it->second;
}

std::vector<const TBaseItem*> TItemRules::BaseItems() const {
    std::vector<const TBaseItem*> out;
    for (const auto& item : Items)
        out.push_back(&item.second);
    return out;
}

std::string TItemRules::TalkText(std::uint32_t strRef) const {
    return Install ? ToCodePage(Install->StrRefText(strRef)) : std::string();
}

// Reads a table once and caches it under its lower-case name. A table that is missing or does not
// parse is cached as none, so it is not tried again. The tables sit behind unique_ptr, so a
// pointer handed out stays good while later calls add more; PropertyText relies on this.
const TTwoDA* TItemRules::Table(const std::string& resRef) const {
    if (!Install || resRef.empty()) return nullptr;
    const std::string key = LowerCase(resRef);
    auto it = Tables.find(key);
    if (it != Tables.end()) return it->second.get();
    std::unique_ptr<TTwoDA> table;
    std::vector<std::uint8_t> bytes;
    std::string error;
    if (Install->Read(key, TwoDAType, bytes, error)) {
        table = std::make_unique<TTwoDA>();
        if (!table->Parse(
                std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size())))
            table.reset();
    }
    return Tables.emplace(key, std::move(table)).first->second.get();
}

std::string TItemRules::RowName(const TTwoDA& table, int row) const {
    // Rows come straight from item fields and may lie outside the table; the empty answer tells
    // the caller to fall back to a number.
    if (row < 0 || row >= table.RowCount()) return {};
    const std::int64_t name = table.Int(row, "Name", -1);
    std::string text;
    if (name >= 0) text = TalkText(static_cast<std::uint32_t>(name));
    if (text.empty()) text = table.Cell(row, "Label");
    return text;
}

// Builds the property's name, then up to three parts: subtype, cost, parameter. Without any
// tables, the arguments 6, 2, 1, 3, 0, 4 give "Property 6: subtype 2, cost 3, parameter 4".
std::string TItemRules::PropertyText(std::int32_t property, std::int32_t subtype,
                                     std::int32_t costTable, std::int32_t costValue,
                                     std::int32_t param1, std::int32_t param1Value) const {
    const TTwoDA* defs = Table("itempropdef");
    std::string name = defs ? RowName(*defs, property) : std::string();
    std::string text = name.empty() ? "Property " + std::to_string(property) : name;
    std::vector<std::string> parts;
    auto byNumber = [](const char* what, std::int32_t n) {
        return std::string(what) + " " + std::to_string(n);
    };
    // Subtype: a table named by the property's row.
    if (defs && property >= 0 && property < defs->RowCount()) {
        const std::string& subTable = defs->Cell(property, "SubTypeResRef");
        // Row 0 is a real subtype when the property names a table, so 0 is shown here; without a
        // definition row only a subtype above 0 is.
        if (!subTable.empty() && subtype >= 0) {
            const TTwoDA* t = Table(subTable);
            const std::string sub = t ? RowName(*t, subtype) : std::string();
            parts.push_back(sub.empty() ? byNumber("subtype", subtype) : sub);
        }
    } else if (subtype > 0) {
        parts.push_back(byNumber("subtype", subtype));
    }
    // Cost value: the cost table's row names the table the value indexes.
    if (costTable > 0 || costValue > 0) {
        const TTwoDA* costs = Table("iprp_costtable");
        std::string value;
        if (costs && costTable >= 0 && costTable < costs->RowCount()) {
            const TTwoDA* t = Table(costs->Cell(costTable, "Name"));
            if (t) value = RowName(*t, costValue);
        }
        if (value.empty() && costTable > 0) value = byNumber("cost", costValue);
        if (!value.empty()) parts.push_back(value);
    }
    // Parameter: the parameter table's row names the table its value indexes.
    if (param1 >= 0 && param1 != 255) {
        const TTwoDA* params = Table("iprp_paramtable");
        std::string value;
        if (params && param1 < params->RowCount()) {
            const TTwoDA* t = Table(params->Cell(param1, "TableResRef"));
            if (t) value = RowName(*t, param1Value);
        }
        parts.push_back(value.empty() ? byNumber("parameter", param1Value) : value);
    }
    for (std::size_t i = 0; i < parts.size(); ++i)
        text += (i == 0 ? ": " : ", ") + parts[i];
    return text;
}

} // namespace vesk
