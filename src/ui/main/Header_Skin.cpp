/*
 * Loads a skin's pictures from its folder and hands them to the main form's controls.
 * ReadSkinPictures fills a TSkinTables, whose name and picture lists run in parallel, with the
 * required pictures first and then the optional ones, for which another picture may stand in.
 * LoadSkin moves complete tables into the form, and ApplySkin distributes them. InitSkinTables
 * must have run before ApplySkin, because it sets up the page and button tables that ApplySkin
 * walks through.
 */
#include "ui/main/Header_Skin.h"

#include "documents/TUserInterface.h"
#include "platform/Header_CodePage.h"
#include "platform/Header_Pictures.h"
#include "structures/Header_NwnData.h"
#include "ui/main/Form_Main.h"

#include <QFileInfo>

namespace vesk {

// The index is the page number and the text is the ending of the page's picture names, so page 1
// has "btn_vitals". Entry 0 is no page, which is why the loops over pages start at 1. The order
// must match PageNames in InitSkinTables.
const std::array<const char*, PageCount + 1> PageNameTexts = {
    "0", "vitals", "appearance", "stats", "classes", "skills", "feats", "abilities", "inventory"};

// Built once, at the first call. "form" has to stay first: SkinImageIndex answers 0 for an unknown
// name, and that entry is then the form picture.
const std::vector<std::string>& RequiredSkinImageNames() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> n = {"form", "btn_menu", "btn_min", "btn_done", "btn_pbrowse"};
        for (int page = 1; page <= RequiredPageCount; ++page)
            n.push_back(std::string("btn_") + PageNameTexts[page]);
        n.push_back("frame");
        for (const char* lc : {"lawful", "neutral", "true", "chaotic"})
            n.push_back(std::string("align_lc_") + lc);
        for (const char* ge : {"good", "neutral", "evil"})
            n.push_back(std::string("align_ge_") + ge);
        return n;
    }();
    return names;
}

// Pages up to RequiredPageCount have their "btn_" picture in the required list, so only the later
// pages name it here. For those, "btn_" must come before "btnh_", because the highlighted button
// falls back on the plain one, which must be loaded by then.
const std::vector<std::string>& OptionalSkinImageNames() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> n;
        for (int page = 1; page <= RequiredPageCount; ++page)
            for (const char* prefix : {"btnh_", "frame_", "form_"})
                n.push_back(prefix + std::string(PageNameTexts[page]));
        for (int page = RequiredPageCount + 1; page <= PageCount; ++page)
            for (const char* prefix : {"btn_", "btnh_", "frame_", "form_"})
                n.push_back(prefix + std::string(PageNameTexts[page]));
        return n;
    }();
    return names;
}

// ---- TSkinTables ------------------------------------------------------------------------

int TSkinTables::SkinImageIndex(std::string_view name) const {
    for (std::size_t i = 0; i < SkinImageNames.size(); ++i)
        if (SameText(SkinImageNames[i], name)) return static_cast<int>(i);
    // An unknown name is not reported: the caller gets entry 0, which is "form" in a loaded skin.
    return 0;
}

// The range check guards the access to PageNameTexts. Page 0 passes it, but "btn_0" is in neither
// name list, so it ends at entry 0 as well.
int TSkinTables::PageButtonImageIndex(int page, bool highlighted) const {
    if (page < 0 || page >= static_cast<int>(PageNameTexts.size())) return 0;
    return SkinImageIndex((highlighted ? "btnh_" : "btn_") + std::string(PageNameTexts[page]));
}

// Answers the entry that stands in for a missing optional picture, or -1 for none. The lower-case
// copy serves only to recognise the prefix.
int TSkinTables::FallbackImageIndex(std::string_view name) const {
    const std::string lower = LowerCase(name);
    if (lower.rfind("btn_", 0) == 0) return -1; // a later page's button: none
    // Cuts off the four characters "btnh" and keeps the rest: "btnh_skills" becomes "btn" +
    // "_skills", the plain button of the same page.
    if (lower.rfind("btnh", 0) == 0) return SkinImageIndex("btn" + std::string(name.substr(4)));
    if (lower.rfind("frame", 0) == 0) return SkinImageIndex("frame");
    return SkinImageIndex("form");
}

QImage TSkinTables::Image(std::string_view name) const {
    if (SkinImages.empty()) return QImage();
    const int index = SkinImageIndex(name);
    // The range is checked because the name list can be one longer than the picture list, as
    // ReadSkinPictures adds the name first.
    return index < static_cast<int>(SkinImages.size()) ? SkinImages[index] : QImage();
}

void TSkinTables::Clear() {
    SkinImageNames.clear();
    SkinImages.clear();
}

// ---- loading -----------------------------------------------------------------------------

namespace {

/// The file of a picture: ".jpg" when it exists, else ".bmp" when that exists, else empty.
QString PictureFile(const QString& skinFolder, const std::string& picture) {
    // The parts are simply joined, so the folder must end in "/", as LoadSkin passes it.
    const QString base = skinFolder + QString::fromStdString(picture);
    for (const char* ext : {".jpg", ".bmp"}) {
        const QString file = base + QLatin1String(ext);
        if (QFileInfo(file).isFile()) return file;
    }
    return QString();
}

} // namespace

// On false, failure names the picture and tables is left incomplete, so the caller must not use
// it. On true, both lists have the same length and order.
bool ReadSkinPictures(const QString& skinFolder, TSkinTables& tables, TSkinFailure& failure) {
    tables.Clear();
    auto load = [&](const std::string& name, QImage& picture) {
        const QString file = PictureFile(skinFolder, name);
        if (file.isEmpty()) {
            // The second value tells the two failures apart: true when there is no file, false
            // when the file could not be read as a picture.
            failure = {name, true};
            return false;
        }
        picture = LoadPicture(file);
        if (picture.isNull()) {
            failure = {name, false};
            return false;
        }
        return true;
    };
    for (const std::string& name : RequiredSkinImageNames()) {
        tables.SkinImageNames.push_back(name);
        QImage picture;
        if (!load(name, picture)) return false;
        tables.SkinImages.push_back(picture);
    }
    for (const std::string& name : OptionalSkinImageNames()) {
        tables.SkinImageNames.push_back(name);
        QImage picture;
        if (PictureFile(skinFolder, name).isEmpty()) {
            const int standIn = tables.FallbackImageIndex(name);
            if (standIn >= 0) picture = tables.SkinImages[static_cast<std::size_t>(standIn)];
        } else if (!load(name, picture))
            return false; // there, but damaged: the skin is not whole
        // A null picture is added too, or the later pictures would no longer line up with their
        // names.
        tables.SkinImages.push_back(picture);
    }
    return true;
}

std::string SkinImageMessage(const std::string& picture, const QString& skinName) {
    return "The image \"" + picture + "\" for skin " + FromQt(skinName) + " could not be loaded.";
}

void InitSkinTables(TfmSkin& form) {
    const QString skin = form.SettingValue(QStringLiteral("Skin"));
    form.SkinName = skin.isEmpty() ? QStringLiteral("Default") : skin;
    // Entry 0 is null so that PageNames can be indexed by page number. PageButtons has no such
    // gap: page 1 is at index 0, hence the page - 1 in ApplySkin.
    form.PageNames = {nullptr,         form.FrameVitals,    form.FrameAppearance,
                      form.FrameStats, form.FrameClasses,   form.FrameSkills,
                      form.FrameFeats, form.FrameAbilities, form.FrameInventory};
    form.PageButtons = form.img_0;
}

// Reads into local tables first, so a skin that fails leaves the form's present pictures as they
// were. Nothing changes on screen until ApplySkin runs.
bool LoadSkin(TfmSkin& form, const QString& skinName, bool allowFallback) {
    TSkinTables tables;
    TSkinFailure failure;
    if (!ReadSkinPictures(form.ProgramFolder + QStringLiteral("Skins/") + skinName + u'/', tables,
                          failure)) {
        if (form.UI)
            form.UI->ShowMessageBox(SkinImageMessage(failure.Picture, skinName),
                                    TMsgDlgType::Warning, {});
        // The name check ends the recursion: if "Default" fails as well, its own message is shown
        // and the answer is false. SkinName is changed only when "Default" stood in, so it then
        // names the skin really loaded.
        if (allowFallback && skinName != QLatin1String("Default")) {
            const bool loaded = LoadSkin(form, QStringLiteral("Default"), true);
            if (loaded) form.SkinName = QStringLiteral("Default");
            return loaded;
        }
        return false;
    }
    form.Skin = std::move(tables);
    return true;
}

// Needs a loaded skin: the button pictures are taken from SkinImages by index without a check,
// which would run out of range on empty tables.
void ApplySkin(TfmSkin& form) {
    const TSkinTables& skin = form.Skin;
    form.imgForm->SetPicture(skin.Image("form"));
    for (int page = 1; page <= PageCount; ++page) {
        const QImage& button = skin.SkinImages[skin.PageButtonImageIndex(page, false)];
        form.PageButtons[page - 1]->SetPicture(button);
        form.PageButtons[page - 1]->setVisible(!button.isNull()); // a skin without its button
    }
    form.img__menu->SetPicture(skin.Image("btn_menu"));
    form.img__min->SetPicture(skin.Image("btn_min"));
    form.img__done->SetPicture(skin.Image("btn_done"));
    form.FrameBlank->imgFrame->SetPicture(skin.Image("frame"));
    // A page without a frame picture of its own already holds the common "frame" in the tables, so
    // no case is needed here.
    for (int page = 1; page <= PageCount; ++page)
        form.PageNames[page]->imgFrame->SetPicture(
            skin.Image(std::string("frame_") + PageNameTexts[page]));
    form.FrameAppearance->imgBrowse->SetPicture(skin.Image("btn_pbrowse"));
    // A reference, so the seven alignment pictures go straight into the frame's own list.
    std::array<QImage, 7>& scale = form.FrameClasses->bmp32List;
    scale[AlignLcChaotic] = skin.Image("align_lc_chaotic");
    scale[AlignLcTrue] = skin.Image("align_lc_true");
    scale[AlignLcNeutral] = skin.Image("align_lc_neutral");
    scale[AlignLcLawful] = skin.Image("align_lc_lawful");
    scale[AlignGeEvil] = skin.Image("align_ge_evil");
    scale[AlignGeNeutral] = skin.Image("align_ge_neutral");
    scale[AlignGeGood] = skin.Image("align_ge_good");
    // Comes last, so that the frame is entered with the new skin's alignment pictures in place.
    form.FrameClasses->FrameEnter();
}

// Lets go of the pictures and the tables of pointers but deletes no frame or button. Before
// ApplySkin can run again, both InitSkinTables and LoadSkin are needed.
void FreeSkin(TfmSkin& form) {
    form.Skin.Clear();
    form.PageNames = {};
    form.PageButtons = {};
}

} // namespace vesk
