/*
 * Parses the catalogue text in one pass, then answers the browser's lookups by scanning the
 * resulting name vectors. Reading a file loads it whole and hands it to the parser, which cuts it
 * into lines and lets the last header decide where each line goes. Collecting and preselecting
 * take or give a category as its position, so a number is good only for the catalogue it came
 * from. No state is kept between calls.
 */
#include "character/Header_Portraits.h"

#include "structures/Header_NwnData.h"

#include <fstream>
#include <iterator>

namespace vesk {

namespace {

// The gender of a category line: the leading digits after the first "|". Only the value 1
// means female; anything else, an overlong number included, counts as male.
TPortraitGender LineGender(std::string_view rest) {
    std::size_t digits = 0;
    while (digits < rest.size() && rest[digits] >= '0' && rest[digits] <= '9')
        ++digits;
    std::string_view number = rest.substr(0, digits);
    // Compared as text, so no number can overflow. Leading zeros go first: "001" becomes "1" and
    // is female, while "000" keeps its last zero and "10" stays whole, both male.
    while (number.size() > 1 && number.front() == '0')
        number.remove_prefix(1);
    return number == "1" ? TPortraitGender::Female : TPortraitGender::Male;
}

bool Holds(const std::vector<std::string>& names, std::string_view name) {
    return FindPortraitName(names, name) >= 0;
}

void Append(std::vector<std::string>& out, const std::vector<std::string>& names) {
    out.insert(out.end(), names.begin(), names.end());
}

const std::vector<std::string>& ListOf(const TPortraitCategory& category, TPortraitGender gender) {
    // All, and a value outside the enum, end at the full list below the switch.
    switch (gender) {
    case TPortraitGender::Male:
        return category.Male;
    case TPortraitGender::Female:
        return category.Female;
    case TPortraitGender::All:
        break;
    }
    return category.All;
}

} // namespace

TPortraitCatalogue ParsePortraitCatalogue(std::string_view text) {
    TPortraitCatalogue catalogue;
    // Where the lines go: nowhere (before any header, or an undeclared section), into the
    // declarations, or into one category.
    enum class TTarget { None, Declarations, Category } target = TTarget::None;
    // An index rather than a pointer, because a second declarations section may grow the vector
    // and move its elements.
    std::size_t current = 0;

    auto takeLine = [&](std::string_view line) {
        if (line.empty() || line.front() == '#') return;
        if (line.front() == '[') {
            // A lone "[" has no last character to drop and gets an empty name, which matches no
            // category since empty lines are never declared.
            const std::string name =
                line.size() >= 2 ? LowerCase(line.substr(1, line.size() - 2)) : std::string();
            // Reset before the search, or the lines under an unknown header would still go to the
            // previous category.
            target = TTarget::None;
            if (name == "categories") {
                target = TTarget::Declarations;
                return;
            }
            // When two declarations share a name, the first takes the lines and the second stays
            // empty.
            for (std::size_t i = 0; i < catalogue.size(); ++i)
                if (SameText(catalogue[i].Name, name)) {
                    target = TTarget::Category;
                    current = i;
                    break;
                }
            return;
        }
        if (target == TTarget::Declarations) {
            catalogue.push_back({std::string(line), {}, {}, {}});
            return;
        }
        if (target != TTarget::Category) return;
        const std::size_t bar = line.find('|');
        if (bar == std::string_view::npos) return;
        TPortraitCategory& category = catalogue[current];
        std::string name(line.substr(0, bar));
        // The full list must get its copy before the name is moved into a gender list.
        category.All.push_back(name);
        if (LineGender(line.substr(bar + 1)) == TPortraitGender::Female)
            category.Female.push_back(std::move(name));
        else
            category.Male.push_back(std::move(name));
    };

    // Lines end in CR LF, LF or a lone CR; a final line break adds no empty line.
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\n' && text[i] != '\r') continue;
        takeLine(text.substr(start, i - start));
        // Steps over the LF of a CR LF pair: in "a\r\nb" the CR at 1 ends "a", and the next line
        // starts at 3.
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        start = i + 1;
    }
    if (start < text.size()) takeLine(text.substr(start));
    return catalogue;
}

bool ReadPortraitCatalogue(const std::string& path, TPortraitCatalogue& catalogue) {
    catalogue.clear();
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) return false;
    catalogue = ParsePortraitCatalogue(text);
    return true;
}

std::vector<std::string> CollectPortraitNames(const TPortraitCatalogue& catalogue, int category,
                                              TPortraitGender gender) {
    std::vector<std::string> names;
    // Names listed in several categories come out repeatedly; an index past the end gives an empty
    // list.
    if (category < 0) {
        for (const TPortraitCategory& c : catalogue)
            Append(names, ListOf(c, gender));
    } else if (static_cast<std::size_t>(category) < catalogue.size()) {
        Append(names, ListOf(catalogue[static_cast<std::size_t>(category)], gender));
    }
    return names;
}

TPortraitPreselection PreselectPortrait(const TPortraitCatalogue& catalogue,
                                        std::string_view name) {
    TPortraitPreselection found;
    // Runs to the end without a break so that later matches overwrite: female in category 0 and
    // male in 2 gives 2 and Male.
    for (std::size_t i = 0; i < catalogue.size(); ++i) {
        if (Holds(catalogue[i].Male, name))
            found = {static_cast<int>(i), TPortraitGender::Male};
        else if (Holds(catalogue[i].Female, name))
            found = {static_cast<int>(i), TPortraitGender::Female};
    }
    return found;
}

int FindPortraitName(const std::vector<std::string>& names, std::string_view name) {
    for (std::size_t i = 0; i < names.size(); ++i)
        if (SameText(names[i], name)) return static_cast<int>(i);
    return -1;
}

} // namespace vesk
