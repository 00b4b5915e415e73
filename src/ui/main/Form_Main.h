// TfmSkin: the main window. Borderless and painted entirely with the pictures of a skin; the
// user drags it by its background, opens its menu from the menu button (or Ctrl+Alt+Z) and
// switches the seven pages of the character sheet with the page buttons. It owns the one
// character object (and through it the open document), the lookup lists, the page frames, the
// skin's pictures and the lines of Vesk.ini, which it writes back on close with only "Skin"
// changed.
//
// Every message box and file dialog goes through the TUserInterface it is given, so that tests
// can script them; the program folder is given too, so tests run it on a folder of their own.
#pragma once

#include "platform/Class_IniFile.h"
#include "ui/main/Class_Image32.h"
#include "ui/main/Header_Skin.h"
#include "ui/pages/Frame_Abilities.h"
#include "ui/pages/Frame_Appearance.h"
#include "ui/pages/Frame_Classes.h"
#include "ui/pages/Frame_Feats.h"
#include "ui/pages/Frame_Skills.h"
#include "ui/pages/Frame_Stats.h"
#include "ui/pages/Frame_Vitals.h"

#include <QAction>
#include <QMenu>
#include <QUrl>
#include <QWidget>

#include <array>
#include <functional>
#include <memory>

namespace vesk {

class TNwnPC;
class TVeskLists;
class TUserInterface;
class TfmSplash;

/// Shown when no skin can paint the window; the program then ends.
extern const char* const NoSkinMessage;
/// Shown by "&View Log" while nothing is loaded.
extern const char* const NoLogBeforeLoadMessage;
/// Shown by "&View Log" when the log file is not there.
std::string LogNotFoundMessage(const std::string& fileName);

/// The Classes and Levels Wizard's preselected operation for a click on a Classes page box
/// (Tag 1-3 class boxes, 11-13 level boxes; any other tag: the menu or a shortcut).
int CLWPreselection(int tag, bool boxEmpty, bool addLevelEnabled);

/// Finds Text in a text field (case ignored) from the cursor, wrapping to the start, and
/// selects it; false when the field does not hold it.
bool FindInField(QWidget* field, const QString& text);
/// Replaces every What (case ignored) in an editable text field in one undoable step; the
/// number replaced.
int ReplaceAllInField(QWidget* field, const QString& what, const QString& with);
/// The message of Find and Replace when the text is not in the field.
std::string NotFoundMessage(const QString& text);

class TfmSkin : public QWidget {
    Q_OBJECT
public:
    /// UI shows the window's dialogs and message boxes; ProgramFolder ends in "/".
    TfmSkin(TUserInterface* ui, const QString& programFolder, QWidget* parent = nullptr);
    ~TfmSkin() override;
    TfmSkin(const TfmSkin&) = delete;
    TfmSkin& operator=(const TfmSkin&) = delete;

    /// Start-up, in its order (splash, character, lists, Vesk.ini, pages, skin, choice lists,
    /// task pad). False when no skin could be loaded: the message was shown and the program
    /// must end.
    bool OnCreate_Form();

    // ---- state ----
    TUserInterface* UI;
    std::unique_ptr<TNwnPC> PC;
    std::unique_ptr<TVeskLists> Lists;
    QString ProgramFolder;
    unsigned IpcMessage = 0;
    TIniFile Settings;
    QString SkinName;
    quintptr WayboardWindow = 0;
    /// The page shown (1-7); 0 before the first page is chosen.
    int CurrentPage = 0;

    // ---- skin tables (Header_Skin) ----
    TSkinTables Skin;
    std::array<TFrameBase*, 8> PageNames{}; // by page number; 0 is no page
    std::array<TImage32*, 7> PageButtons{}; // img_01 .. img_07

    // ---- controls ----
    TImage32* imgForm;
    std::array<TImage32*, 7> img_0{}; // img_01 .. img_07, Tag 1-7
    TImage32* img__menu;
    TImage32* img__min;
    TImage32* img__done;
    QWidget* FramePanel;
    QMenu* popMenu;

    TFrameBlank* FrameBlank = nullptr;
    TFrameVitals* FrameVitals = nullptr;
    TFrameAppearance* FrameAppearance = nullptr;
    TFrameStats* FrameStats = nullptr;
    TFrameClasses* FrameClasses = nullptr;
    TFrameSkills* FrameSkills = nullptr;
    TFrameFeats* FrameFeats = nullptr;
    TFrameAbilities* FrameAbilities = nullptr;

    QAction *actFileOpen, *actFileSave;
    QAction *actEditUndo, *actEditCut, *actEditCopy, *actEditPaste;
    QAction *actSearchFind, *actSearchReplace;
    QAction *actAdvEdit, *actLog, *actWayboard, *actHeader, *actCLW, *actCCW;
    QAction *actOptions, *actSkins, *actHelp, *actAbout, *actMenu;

    /// Shows a local file in the user's viewer (tests replace it); the platform's by default.
    std::function<bool(const QString&)> OpenFileHook;
    /// Opens an address in the user's browser (tests replace it); the platform's by default.
    std::function<bool(const QUrl&)> OpenAddressHook;

    // ---- operations ----
    /// The setting of a Vesk.ini key as text.
    QString SettingValue(const QString& name) const;
    /// Whether a document is loaded.
    bool DocumentLoaded() const;
    /// Enables the document's commands exactly when a document is loaded.
    void EnableDocumentActions();
    /// A click on page button Tag (1-7): asks for a file first when nothing is loaded.
    void OnClick_Button(int tag);
    /// Shows page 1-7: its button highlighted, its frame filled and in front, its background.
    void ShowPage(int page);
    /// No page shown: every button in its normal picture, the background without a page name.
    void ShowNoPage();
    /// Hides the seven page frames (the blank frame stays).
    void HideAllPages();
    /// Empties the pages before another file is opened.
    void ClearAllPages();
    /// Lets a skill cell still being edited be validated and stored.
    void CommitSkillsEdit();
    /// "&Open...": clears the pages, opens through the character object, shows Vitals.
    void ExecuteFileOpen();
    /// "Save &As...".
    void ExecuteFileSave();
    /// "&Options...".
    void ExecuteOptions();
    /// "&View Log".
    void ShowLog();
    /// "Online &Manual".
    void OnClick_Help();
    /// "S&kins...".
    void ExecuteSkins();
    /// "Edit &Header".
    void actHeaderExecute();
    /// "&About".
    void ExecuteAbout();
    /// "Classes && Levels &Wiz", from the menu (Tag 0) or a Classes page box (its Tag and
    /// whether it is empty): preselects the operation, runs the wizard, refills the page.
    void actCLWExecute(int tag = 0, bool boxEmpty = false);
    /// "Char Converter Wi&z": runs the wizard, then shows the Vitals page.
    void actCCWExecute();
    /// Pops the menu up below the menu button.
    void OnClick_Menu();
    /// Before the menu shows: the document's commands follow whether a document is loaded.
    void popMenuPopup();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void CreateActions();
    void CreateMenu();
    void CreateControls();
    void CreatePages();
    void FillChoiceLists();
    /// Makes the lookup lists again and fills the choice lists anew (another module's haks).
    void ReloadChoiceLists();
    void StartWayboardIfWanted();
    /// Close: the skin into Vesk.ini, everything freed.
    void OnClose_Form();
    /// Starts a system move of the borderless window.
    void OnMouseDown_FakeCaption();
    /// The standard edit and search commands on the focused text field.
    void EditCommand(const char* slot);
    void SearchFind();
    void SearchReplace();

    bool FStarted = false;
    bool FClosed = false;
};

/// The main window of the running program (the pages reach the character through it); null
/// while none exists.
extern TfmSkin* fmSkin;

} // namespace vesk
