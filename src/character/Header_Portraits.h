// The portrait catalogue, Portraits.vesk.txt in the Portraits folder: it groups the portrait
// names whose pictures ship beside the program into categories (by race) and genders, so the
// portrait browser can show a short row of thumbnails instead of every picture at once.
//
// The file is 8-bit text read line by line (CR LF, LF or a lone CR); lines are taken as
// written, without trimming:
// - an empty line, or one that begins with "#", is ignored;
// - "[name]" opens a section: the name is the line without its first and last characters,
//   lower-cased (so a header with a trailing blank loses the blank, not the "]");
// - "[categories]" opens the declarations: every other line there declares one category, the
//   whole line being its display name; categories keep their order of declaration;
// - any other header opens the section of a category declared above it (compared ignoring
//   case). A category must be declared before its section: the lines of a section whose
//   category is not (yet) declared are skipped, and so is every line before the first header;
// - a line in a category's section is "name|gender": the name is the text before the first
//   "|", the gender the leading digits after it, 1 female and anything else (0, 2, none) male.
//   A line without "|" is ignored.
// A name may be listed in several categories, and in one category more than once.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vesk {

/// Name of the catalogue file in the Portraits folder.
inline constexpr const char* PortraitCatalogueName = "Portraits.vesk.txt";

/// One category: its display name and its portrait names in file order.
struct TPortraitCategory {
    std::string Name;
    std::vector<std::string> All;
    std::vector<std::string> Male;
    std::vector<std::string> Female;
};

/// The categories in order of declaration.
using TPortraitCatalogue = std::vector<TPortraitCategory>;

/// The gender filter of the browser; the values are its combo positions.
enum class TPortraitGender { All = 0, Male = 1, Female = 2 };

/// Parses the catalogue text.
TPortraitCatalogue ParsePortraitCatalogue(std::string_view text);
/// Reads and parses the catalogue file; false (and an empty catalogue) when it cannot be read.
bool ReadPortraitCatalogue(const std::string& path, TPortraitCatalogue& catalogue);

/// The names the browser shows: Category is an index into the catalogue, or -1 for every
/// category in order; Gender picks the full lists or one gender's.
std::vector<std::string> CollectPortraitNames(const TPortraitCatalogue& catalogue, int category,
                                              TPortraitGender gender);

/// Where the browser opens for a current portrait name.
struct TPortraitPreselection {
    /// Index of the category, -1 for every category.
    int Category = -1;
    TPortraitGender Gender = TPortraitGender::All;
};
/// The category and gender that hold Name (case ignored); a later category that holds it
/// wins, and within a category its male list before its female one. Every category and both
/// genders when no category holds it.
TPortraitPreselection PreselectPortrait(const TPortraitCatalogue& catalogue, std::string_view name);

/// Position of the first of Names equal to Name ignoring case; -1 when none is.
int FindPortraitName(const std::vector<std::string>& names, std::string_view name);

} // namespace vesk
