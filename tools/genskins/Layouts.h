// Where the controls of the main window and of each character page sit, in pixels, and the
// caption each one carries in the skin. The pages' controls lie over the frame pictures, so the
// captions must land beside or above these exact rectangles.
#pragma once

#include <QRect>
#include <QString>
#include <QStringList>

#include <vector>

namespace vesk::art {

enum class TCaptionAt {
    Above,     // left-aligned on the line above the control
    RightSide, // turned upright in the margin to the right of the control
    None
};

enum class TControlKind { Field, Picture, Plaque, Button };

struct TControl {
    QRect Rect;
    QString Caption;
    TCaptionAt At = TCaptionAt::Above;
    TControlKind Kind = TControlKind::Field;
};

/// A page of the character sheet as the skin sees it.
struct TPageLayout {
    QString Name;  // "vitals" ... as in the picture names
    QString Title; // shown in the window's title bar and on the page button
    std::vector<TControl> Controls;
    QStringList Hint; // a short note in a free corner of the page, one paragraph per item
    QRect HintRect;   // where the note goes; empty for none
};

/// The Abilities page: the spell book of the class chosen at one spell level (known and
/// memorised side by side, their counts below), the spells to add with their filter, and
/// the commands.
inline TPageLayout AbilitiesLayout() {
    using K = TControlKind;
    const auto none = TCaptionAt::None;
    return {"abilities",
            "Abilities",
            {{{16, 32, 161, 21}, "Class"},
             {{192, 32, 49, 21}, "Level"},
             {{16, 72, 153, 97}, "Known"},
             {{184, 72, 150, 97}, "Memorized"},
             {{16, 173, 153, 21}, "", none},
             {{184, 173, 150, 21}, "", none},
             {{16, 214, 153, 21}, "Add Spell"},
             {{16, 238, 153, 67}, "", none},
             {{184, 214, 150, 21}, "Metamagic"},
             {{184, 246, 72, 21}, "", none, K::Button},
             {{262, 246, 72, 21}, "", none, K::Button},
             {{184, 276, 72, 21}, "", none, K::Button}},
            {},
            {}};
}

// ---- The Inventory page ------------------------------------------------------------------
// A paper doll of the equipment slots in a grid of four columns and five rows (the body's
// slots around the middle column, ammunition and gold on the right, the creature slots below),
// the list of every item under it, and a row of buttons. Frame_Inventory places its controls on
// these rectangles.
constexpr int InventorySlotWidth = 72, InventorySlotHeight = 19;
/// The slot cell of column C and row R.
inline QRect InventoryCell(int column, int row) {
    return {16 + 80 * column, 24 + 36 * row, InventorySlotWidth, InventorySlotHeight};
}
inline QRect InventoryListRect() {
    return {16, 196, 289, 92};
}
/// Button I (0-4) of the row under the list.
inline QRect InventoryButtonRect(int i) {
    return {16 + 64 * i, 294, 60, 21};
}

inline TPageLayout InventoryPageLayout() {
    using K = TControlKind;
    const auto none = TCaptionAt::None;
    // Captions in cell order, row by row; an empty one leaves its cell free.
    const char* const cells[5][4] = {{"Cloak", "Head", "Neck", "Arrows"},
                                     {"Right Hand", "Chest", "Left Hand", "Bullets"},
                                     {"Right Ring", "Belt", "Left Ring", "Bolts"},
                                     {"Arms", "Boots", "", "Gold"},
                                     {"Claw Left", "Claw Right", "Bite", "Hide"}};
    TPageLayout page{"inventory", "Inventory", {}, {}, {}};
    for (int row = 0; row < 5; ++row)
        for (int column = 0; column < 4; ++column)
            if (*cells[row][column])
                page.Controls.push_back({InventoryCell(column, row), cells[row][column]});
    page.Controls.push_back({InventoryListRect(), "Items", TCaptionAt::RightSide});
    for (int i = 0; i < 5; ++i)
        page.Controls.push_back({InventoryButtonRect(i), "", none, K::Button});
    return page;
}

/// The pages in page order: the seven first ones, then Inventory.
inline std::vector<TPageLayout> PageLayouts() {
    using K = TControlKind;
    const auto none = TCaptionAt::None;
    std::vector<TPageLayout> pages;
    pages.push_back({"vitals",
                     "Vitals",
                     {{{16, 32, 137, 21}, "First Name"},
                      {{168, 32, 137, 21}, "Last Name"},
                      {{16, 80, 81, 21}, "Gender"},
                      {{112, 80, 129, 21}, "Race"},
                      {{256, 80, 49, 21}, "Age"},
                      {{16, 128, 137, 21}, "Subrace"},
                      {{168, 128, 137, 21}, "Deity"},
                      {{16, 192, 313, 113}, "Description"}},
                     {},
                     {}});
    pages.push_back(
        {"appearance",
         "Appearance",
         {{{24, 32, 64, 100}, "Portrait", TCaptionAt::Above, K::Picture},
          {{112, 32, 161, 21}, "Portrait Name"},
          {{280, 32, 33, 21}, "", none, K::Button},
          {{112, 80, 161, 21}, "Portrait Number"},
          {{112, 128, 161, 21}, "Sound Set"},
          {{112, 176, 161, 21}, "Appearance"}},
         {"The small button beside the portrait name opens the portrait browser.",
          "A portrait number, when one is chosen, decides the picture; the first choice "
          "leaves it to the portrait name."},
         {24, 222, 302, 78}});
    pages.push_back({"stats",
                     "Stats",
                     {{{16, 32, 49, 21}, "Strength"},
                      {{16, 80, 49, 21}, "Dexterity"},
                      {{16, 128, 49, 21}, "Constitution"},
                      {{16, 176, 49, 21}, "Intelligence"},
                      {{16, 224, 49, 21}, "Wisdom"},
                      {{16, 272, 49, 21}, "Charisma"},
                      {{112, 32, 49, 21}, "Reflex"},
                      {{112, 80, 49, 21}, "Fortitude"},
                      {{112, 128, 49, 21}, "Will"},
                      {{112, 176, 89, 21}, "Movement Rate"},
                      {{112, 272, 81, 21}, "Gold"},
                      {{208, 32, 49, 21}, "Hit Points"},
                      {{272, 32, 49, 21}, "Max"}},
                     {"Double-click an ability score to see its modifier.",
                      "Click the maximum hit points to set them within their limits."},
                     {216, 80, 116, 104}});
    pages.push_back({"classes",
                     "Classes",
                     {{{16, 32, 137, 21}, "First Class"},
                      {{16, 80, 137, 21}, "Second Class"},
                      {{16, 128, 137, 21}, "Third Class"},
                      {{168, 32, 49, 21}, "Level"},
                      {{168, 80, 49, 21}, "Level"},
                      {{168, 128, 49, 21}, "Level"},
                      {{16, 192, 81, 21}, "Experience"},
                      {{136, 176, 80, 16}, "Law \u2013 Chaos", TCaptionAt::Above, K::Plaque},
                      {{136, 192, 49, 21}, "", none},
                      {{217, 176, 80, 16}, "Good \u2013 Evil", TCaptionAt::Above, K::Plaque},
                      {{217, 192, 49, 21}, "", none},
                      {{16, 240, 81, 21}, "Domain 1"},
                      {{112, 240, 81, 21}, "Domain 2"}},
                     {"Click a class or a level to open the Classes and Levels Wizard.",
                      "Alignment runs from 0 to 100."},
                     {232, 30, 102, 118}});
    pages.push_back(
        {"skills", "Skills", {{{16, 16, 289, 289}, "Skill Ranks", TCaptionAt::RightSide}}, {}, {}});
    pages.push_back({"feats",
                     "Feats",
                     {{{16, 32, 193, 21}, "Filter"},
                      {{216, 32, 89, 21}, "Show"},
                      {{16, 64, 289, 241}, "Feats", TCaptionAt::RightSide}},
                     {},
                     {}});
    pages.push_back(AbilitiesLayout());
    pages.push_back(InventoryPageLayout());
    return pages;
}

// The main window (client 510 x 370).
constexpr int FormWidth = 510, FormHeight = 370;
/// The menu button.
inline QRect MenuButtonRect() {
    return {8, 4, 40, 10};
}
/// The minimise button.
inline QRect MinButtonRect() {
    return {480, 4, 11, 10};
}
/// The close button.
inline QRect DoneButtonRect() {
    return {495, 4, 11, 10};
}
/// Page button Index (0 = Vitals).
inline QRect PageButtonRect(int index) {
    return {16, 32 + 40 * index, 130, 40};
}
/// The panel that holds the page frames.
inline QRect FramePanelRect() {
    return {146, 32, 350, 320};
}
constexpr int FrameWidth = 350, FrameHeight = 320;
constexpr int PageButtonWidth = 130, PageButtonHeight = 40;

// The task pad (client 340 x 423): its picture lies at 0,32 and the browser over it.
constexpr int WayboardWidth = 340, WayboardHeight = 360;
/// The browser's place on the task pad's picture.
inline QRect WayboardBrowserRect() {
    return {16, 56 - 32, 305, 313};
}

// The skin chooser shows the preview at natural size in 255 x 185.
constexpr int PreviewWidth = 255, PreviewHeight = 185;

} // namespace vesk::art
