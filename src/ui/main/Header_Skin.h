// Skins: a skin is a folder Skins/<name>/ beside the program holding the pictures that paint
// the borderless main window, its page frames and the Classes page's alignment scales.
//
// Every picture is a file of its name with ".jpg" or ".bmp"; the ".jpg" file wins when both
// are there. Twenty pictures are required; twenty-one more (three per page: the highlighted
// button, the page's frame and the window background while the page is current) are optional
// and stand in for each other: a missing "btnh_<page>" shows "btn_<page>", a missing
// "frame_<page>" shows "frame", a missing "form_<page>" shows "form". A page added after the
// first seven (Inventory) has its button among the optional pictures too, so that a skin made
// for seven pages still loads; without that picture the page's button is not shown. Pictures
// are shown at natural size and never scaled.
//
// A skin is loaded whole or not at all: the pictures go into a new set of tables that replaces
// the one in use only when every required picture was found and every picture file that is
// there decoded. A picture file that is there but does not decode fails the load like a
// missing one, so the window never shows half a skin. "Default" is the fall-back for every
// other skin at start-up.
#pragma once

#include <QImage>
#include <QString>

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace vesk {

class TfmSkin;

/// Pages of the character sheet: the seven first ones, then Inventory.
inline constexpr int PageCount = 8;
/// The pages whose button pictures every skin must have.
inline constexpr int RequiredPageCount = 7;
/// Page names by page number: position 0 is "0" (no page), then the pages in order.
extern const std::array<const char*, PageCount + 1> PageNameTexts;
/// The 20 required pictures in load order.
const std::vector<std::string>& RequiredSkinImageNames();
/// The optional pictures in load order: btnh_, frame_, form_ for each of the seven first pages
/// in turn (21), then btn_, btnh_, frame_, form_ of each later page. A skin made before a later
/// page was added lacks its button; that page's button is then not shown.
const std::vector<std::string>& OptionalSkinImageNames();

/// The pictures of one skin: names (required first, then optional) and pictures in step; a
/// missing optional picture's place holds its stand-in.
class TSkinTables {
public:
    TSkinTables() = default;
    TSkinTables(TSkinTables&&) = default;
    TSkinTables& operator=(TSkinTables&&) = default;
    TSkinTables(const TSkinTables&) = delete;
    TSkinTables& operator=(const TSkinTables&) = delete;

    std::vector<std::string> SkinImageNames;
    std::vector<QImage> SkinImages;

    /// Position of a picture name (case ignored); 0 ("form") when it is not there.
    int SkinImageIndex(std::string_view name) const;
    /// Position of the normal ("btn_") or highlighted ("btnh_") button of a page number.
    int PageButtonImageIndex(int page, bool highlighted) const;
    /// Position of the stand-in for a missing optional picture; -1 for a later page's button,
    /// which has none.
    int FallbackImageIndex(std::string_view name) const;
    /// The picture of a name (the "form" picture when the name is not there; null when empty).
    QImage Image(std::string_view name) const;
    /// Whether no skin is loaded.
    bool Empty() const { return SkinImages.empty(); }
    /// Releases every picture.
    void Clear();
};

/// Why a skin folder could not be read.
struct TSkinFailure {
    std::string Picture; // the picture that failed
    bool Missing = true; // no file of that name (else: a file that did not decode)
};

/// Reads every picture of the skin folder (ending in "/") into Tables; on failure Tables is
/// left incomplete and Failure names the picture.
bool ReadSkinPictures(const QString& skinFolder, TSkinTables& tables, TSkinFailure& failure);

/// The message shown when a skin picture could not be loaded.
std::string SkinImageMessage(const std::string& picture, const QString& skinName);

/// Reads "Skin" from the window's settings into SkinName ("Default" when absent or empty) and
/// binds the page names to the frames and the page buttons.
void InitSkinTables(TfmSkin& form);
/// Loads the named skin's pictures into the window's tables; with the fall-back allowed, a
/// failed skin other than "Default" is followed by "Default" (SkinName then becomes
/// "Default"). Each failed load shows its message once. On failure the tables in use stay.
bool LoadSkin(TfmSkin& form, const QString& skinName, bool allowFallback);
/// Hands the loaded pictures to the window's controls and pages.
void ApplySkin(TfmSkin& form);
/// Releases the pictures and the tables.
void FreeSkin(TfmSkin& form);

} // namespace vesk
