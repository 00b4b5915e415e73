// The seam between the core and the windows. The core never opens a window: where an open or
// save flow needs a message box, a file dialog, a picker or the hourglass, it asks this
// interface with plain data and reads the answer back. The GUI implements it with real dialogs
// that hold the pickers' logic objects (Class_Pick*.h, Class_EditHeader.h) and render them; tests
// implement it with a scripted double that records every question.
#pragma once

#include "structures/Header_StructureDiff.h"

#include <string>
#include <vector>

namespace vesk {

class TPickRes;
class TPickResInto;
class TPickPC;
class TPickList;
class TEditHeader;

/// Kind of a message box (its icon and caption).
enum class TMsgDlgType { Warning, Error, Information, Confirmation, Custom };

/// Buttons of a message box, combined as a bit set.
enum TMsgDlgBtn : unsigned {
    mbYes = 1u << 0,
    mbNo = 1u << 1,
    mbOK = 1u << 2,
    mbCancel = 1u << 3,
    mbAbort = 1u << 4,
    mbRetry = 1u << 5,
    mbIgnore = 1u << 6,
};

/// How a modal window or message box ended.
enum class TModalResult { None, OK, Cancel, Abort, Retry, Ignore, Yes, No };

/// The answer to a save whose file changed on disk since it was opened or last saved.
enum class TChangedFileAnswer { Overwrite, SaveAs, Cancel };

/// A common open or save dialog: what it is shown with, and (after OK) what was chosen.
struct TFileDialogState {
    /// "Description|pattern;pattern|Description|pattern" pairs, shown in this order.
    std::string Filter;
    /// Filter in use, counted from 1: shown first on entry, the one in use on return.
    int FilterIndex = 1;
    /// Proposed name on entry; the full chosen name on return.
    std::string FileName;
    /// Folder the dialog starts in; empty: the proposed name's folder, else the dialog's own.
    std::string Folder;
};

/// What the core asks instead of showing windows. Every call is modal: it returns when the
/// user has answered. Texts are 8-bit bytes; "\r" in a message text is a line break.
class TUserInterface {
public:
    TUserInterface() = default;
    virtual ~TUserInterface() = default;
    TUserInterface(const TUserInterface&) = delete;
    TUserInterface& operator=(const TUserInterface&) = delete;

    /// Shows a message box with the given buttons and answers the button pressed
    /// (closing it without a button answers Cancel, or No when there is no Cancel button).
    virtual TModalResult MessageDlg(const std::string& text, TMsgDlgType type,
                                    unsigned buttons) = 0;
    /// A plain message with an OK button.
    virtual void ShowMessage(const std::string& text) = 0;
    /// A message with an OK button, the icon of its kind and a title of its own (empty: the
    /// program's); a plain message where the interface has no such box.
    virtual void ShowMessageBox(const std::string& text, TMsgDlgType type,
                                const std::string& title) {
        (void)type;
        (void)title;
        ShowMessage(text);
    }

    /// The common open dialog; false when cancelled (State is then left as it was).
    virtual bool OpenFileDialog(TFileDialogState& state) = 0;
    /// The common save dialog; false when cancelled (State is then left as it was).
    virtual bool SaveFileDialog(TFileDialogState& state) = 0;

    /// "Select Resource": true when it closed with OK; the picker's Row is the choice.
    virtual bool PickResource(TPickRes& picker) = 0;
    /// "Target Resource": true when it closed with OK; the picker holds the whole answer.
    virtual bool PickResourceInto(TPickResInto& picker) = 0;
    /// "Select Player": true when it closed with OK; the picker's Row is the choice.
    virtual bool PickPlayer(TPickPC& picker) = 0;
    /// "Browse Lists": true when it closed with OK. The dialog calls the browser's
    /// CloseDialog before it returns, so that the browser's Result holds the choice.
    virtual bool PickList(TPickList& browser) = 0;
    /// "Vesk is in your head": edits the two header texts in place; has no Cancel.
    virtual void EditHeader(TEditHeader& header) = 0;
    /// "Changes": the list of what a save would change in File (old: the file's, new: the
    /// document's), with a Close button; a plain message where the interface has no such list.
    virtual void ShowChanges(const std::string& fileName,
                             const std::vector<TFieldChange>& changes) {
        ShowMessage(fileName + "\r\r" + FormatChanges(changes));
    }
    /// The question of a save whose file changed on disk (Text says which file and, when the
    /// Options want it, what the save would change): Overwrite, Save As or Cancel. An
    /// interface without such a box never overwrites.
    virtual TChangedFileAnswer AskFileChanged(const std::string& text) {
        (void)text;
        return TChangedFileAnswer::Cancel;
    }

    /// Shows the hourglass cursor; calls nest (use TUIHourglass rather than calling this).
    virtual void BeginHourglass() = 0;
    /// Restores the cursor shown before the matching BeginHourglass.
    virtual void EndHourglass() = 0;

    /// Asks the owner window to repaint at once (after a dialog closed over it).
    virtual void RepaintOwner() = 0;
    /// Lets the application process pending messages.
    virtual void ProcessMessages() = 0;
};

/// The hourglass for one scope: shown on construction, restored on every exit. A null
/// interface shows nothing.
class TUIHourglass {
public:
    explicit TUIHourglass(TUserInterface* ui) : UI(ui) {
        if (UI) UI->BeginHourglass();
    }
    ~TUIHourglass() {
        if (UI) UI->EndHourglass();
    }
    TUIHourglass(const TUIHourglass&) = delete;
    TUIHourglass& operator=(const TUIHourglass&) = delete;

private:
    TUserInterface* UI;
};

} // namespace vesk
