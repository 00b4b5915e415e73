// The page frames of the character sheet and the helpers that bind their boxes to the
// character's fields.
//
// Each page is a 350x320 frame inside the main window's frame panel: a skin picture (imgFrame)
// with the field captions drawn into it, and the controls sitting at fixed places over that
// picture, so the places in the Frame_* units must match the skin's drawings pixel for pixel.
//
// Pages keep no copy of the character. FrameEnter fills the controls from the loaded structure
// each time the page is switched to; every change the user makes is written at once. Filling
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

// ---- the binding helpers --------------------------------------------------------------------

/// Combo position that shows the number stored in the field: the ordinal of the first item of
/// the list whose Key equals it, -1 when there is none. Key defaults to the label, the list
/// name to Key + "s".
int FieldComboIndex(const std::string& label, const std::string& key = {},
                    const std::string& listName = {});
/// Writes an edit box into the field by its tag: 1 the text, 2 a whole number (text that is
/// not one, or a number the field's type cannot hold, empties the box and writes nothing).
/// Creates the field with Type in the top-level Entry when it is missing.
void StoreEdit(QLineEdit* edit, const std::string& label, std::uint8_t type);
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

private:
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
