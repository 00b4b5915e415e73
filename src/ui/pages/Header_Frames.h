// The page frames of the character sheet and the helpers that bind their boxes to the
// character's fields.
//
// Each page is a 350x320 frame inside the main window's frame panel: a skin picture (imgFrame)
// with the field captions drawn into it, and the controls sitting at fixed places over that
// picture, so the places in the Frame_* units must match the skin's drawings pixel for pixel.
//
// Pages keep no copy of the character. FrameEnter fills the controls from the loaded structure
// each time the page is switched to; every change the user makes is written at once, except in
// a number box, which writes when the user is done with it and only a whole number its field
// holds (a partial "-" or "1e" is never a value; a refused text is marked on the box). Filling
// writes nothing (only the Skills page writes back its limited ranks): a page shown and left
// alone leaves the structure as it was, so no field appears in a file because it was shown.
// Pages reach the character and the lookup lists through the main window (fmSkin).
#pragma once

#include "ui/main/Class_Image32.h"

#include <QComboBox>
#include <QLineEdit>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace vesk {

class TNwnPC;
class TVeskLists;
class TUserInterface;

/// The page font: Tahoma 8 point (bold for the page, regular for drop-down lists), with a
/// stand-in family where Tahoma is not installed.
QFont PageFont(bool bold);

/// "Tag" of a control (the number a group of controls is told apart by); 0 when none.
int ControlTag(const QObject* control);

// ---- reaching the character ----------------------------------------------------------------

/// Whether the main window holds a loaded document.
bool PageLoaded();
/// The main window's character object (only valid while PageLoaded()).
TNwnPC& PagePC();
/// The main window's lookup lists.
const TVeskLists& PageLists();
/// The main window's user interface for messages; null without a main window.
TUserInterface* PageUI();

// ---- numbers in boxes -------------------------------------------------------------------------

/// A whole decimal number with an optional leading sign, nothing else; none otherwise.
std::optional<std::int64_t> WholeNumber(const QString& text);
/// Whether an integer field of that type can hold the number unchanged (types without an
/// integer range answer false).
bool FitsIntegerType(std::uint8_t type, std::int64_t value);
/// The type a write to the top-level field would store into: its own type when it exists
/// as an integer field, else Type (the type it is created with).
std::uint8_t StoredIntegerType(const std::string& label, std::uint8_t type);

/// The field as a decimal number; empty when the character lacks it (a box does not show a
/// missing field as -1).
QString FieldNumberText(const std::string& label);

/// The whole numbers a number box takes, both ends included.
struct TNumberRange {
    std::int64_t Min = 0;
    std::int64_t Max = -1;
    bool Holds(std::int64_t value) const { return value >= Min && value <= Max; }
};
/// What an integer field of that type holds; an empty range for other types.
TNumberRange IntegerRange(std::uint8_t type);
/// The characters a box needs for every number of the range: the longer end with its sign.
int NumberTextLength(TNumberRange range);

/// What a number box makes of its text.
enum class TNumberVerdict { Empty, Accepted, NotANumber, OutOfRange };
struct TNumberCheck {
    TNumberVerdict Verdict = TNumberVerdict::Empty;
    std::int64_t Value = 0;
};
/// The text as a number of the range: accepted only when the whole text (blanks around it
/// aside) is one whole decimal number, with its sign, inside the range.
TNumberCheck CheckNumberText(const QString& text, TNumberRange range);
/// Why a box refuses its text, as the box shows it; empty for an accepted number.
QString RefusalText(const TNumberCheck& check, TNumberRange range);
/// Marks a box as refusing its text (a red frame, the reason as its tip), or, with an empty
/// reason, takes the mark off.
void ShowRefusal(QWidget* box, const QString& reason);
/// Whether the box carries the refusal mark.
bool ShowsRefusal(const QWidget* box);

// ---- the binding helpers --------------------------------------------------------------------

/// Combo position that shows the number stored in the field: the ordinal of the first item of
/// the list whose Key equals it, -1 when there is none. Key defaults to the label, the list
/// name to Key + "s".
int FieldComboIndex(const std::string& label, const std::string& key = {},
                    const std::string& listName = {});
/// Writes an edit box into the field by its tag: 1 the text, 2 a whole number the field's type
/// holds (any other text writes nothing; the box keeps it and shows the refusal). Creates the
/// field with Type in the top-level Entry when it is missing.
void StoreEdit(QLineEdit* edit, const std::string& label, std::uint8_t type);
/// The range of the top-level field as StoreEdit would write it.
TNumberRange FieldRange(const std::string& label, std::uint8_t type);
/// Writes the Key value of the selected item into the field (created with Type when missing).
/// Key defaults to the label, the list name to Key + "s".
void StoreCombo(QComboBox* combo, const std::string& label, std::uint8_t type,
                const std::string& listName = {}, const std::string& key = {});

// ---- the page frame ---------------------------------------------------------------------------

class TFrameBase : public QWidget {
    Q_OBJECT
public:
    /// A 350x320 frame with its skin picture behind everything.
    explicit TFrameBase(QWidget* parent = nullptr);
    TFrameBase(const TFrameBase&) = delete;
    TFrameBase& operator=(const TFrameBase&) = delete;

    /// Fills the page from the loaded character; called each time the page is switched to.
    /// Does nothing while no document is loaded.
    void FrameEnter();
    /// Empties the page's controls before another file is opened.
    void ClearPage();
    /// Writes every number box whose typed text has not been written yet (a refused text
    /// stays marked and writes nothing).
    void CommitEdits();

    TImage32* imgFrame;

    /// Switches writing off for one scope: filling and clearing set controls, and so does the
    /// main window when it fills the lookup lists again, and none of it may write what it
    /// shows back into the character.
    class TFilling {
    public:
        explicit TFilling(TFrameBase& frame) : Frame(frame), Was(frame.FFilling) {
            Frame.FFilling = true;
        }
        ~TFilling() { Frame.FFilling = Was; }
        TFilling(const TFilling&) = delete;
        TFilling& operator=(const TFilling&) = delete;

    private:
        TFrameBase& Frame;
        bool Was;
    };

protected:
    /// The page's own fill (called with writing switched off).
    virtual void FillPage() {}
    /// The page's own clearing (called with writing switched off).
    virtual void ClearControls();
    /// Whether a change of a control is the user's and may be written.
    bool Writing() const { return !FFilling && PageLoaded(); }

    /// A one-line edit box at the given place, carrying a tag and a maximum length (0: none).
    QLineEdit* AddEdit(const char* name, int x, int y, int w, int tag, int maxLength = 0,
                       bool readOnly = false);
    /// A read-only box that reports clicks (no tab stop), with a tag and a maximum length.
    class TClickEdit* AddClickEdit(const char* name, int x, int y, int w, int tag, int maxLength);
    /// A drop-down list (no typing) at the given place, 21 pixels high.
    QComboBox* AddCombo(const char* name, int x, int y, int w, int tag = 0);
    /// A picture control at the given place.
    TImage32* AddPicture(const char* name, int x, int y, int w, int h);
    /// Runs Store whenever the user changes the box's text.
    void OnEdited(QLineEdit* edit, std::function<void()> store);
    /// Runs Store whenever the user chooses another item.
    void OnChosen(QComboBox* combo, std::function<void()> store);
    /// A number box. Its text is checked as it is typed and a refused one is marked; it is
    /// written only when the user is done with it (Enter, leaving the box, and before a page
    /// switch or a save) and only as a number of Range, by Store. Range is asked each time, as
    /// it follows the type of the field the character holds.
    void OnNumber(QLineEdit* edit, std::function<TNumberRange()> range,
                  std::function<void(std::int64_t)> store);
    /// A number box bound to a top-level field with StoreEdit's rules.
    void OnNumberField(QLineEdit* edit, const std::string& label, std::uint8_t type);

private:
    struct TNumberBox {
        QLineEdit* Edit;
        std::function<TNumberRange()> Range;
        std::function<void(std::int64_t)> Store;
        bool Pending = false;
    };
    void CommitNumber(TNumberBox& box);
    /// Fits the boxes' lengths to their ranges and takes the refusal marks off.
    void ResetNumberBoxes();
    std::vector<TNumberBox> FNumbers;
    bool FFilling = false;
};

/// A read-only box that reports clicks (the class and level boxes open the Classes and Levels
/// Wizard; the maximum hit points open the Max HP dialog).
class TClickEdit : public QLineEdit {
    Q_OBJECT
public:
    using QLineEdit::QLineEdit;
signals:
    /// The left button was released over the box.
    void Click();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
};

} // namespace vesk
