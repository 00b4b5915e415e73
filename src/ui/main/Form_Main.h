// TfmSkin: the main window. Borderless and painted entirely with the pictures of a skin; the
// user drags it by its background, opens its menu from the menu button (or Ctrl+Alt+Z) and
// switches the pages of the character sheet with the page buttons. It owns the one
// character object (and through it the open document), the lookup lists, the page frames, the
// skin's pictures and the lines of Vesk.ini, which it writes back on close with only "Skin"
// changed. Its endpoint on the message bus answers the task pad Wayboard: code 100 remembers
// it, text blocks are template requests expanded against the document.
//
// Every message box and file dialog goes through the TUserInterface it is given, so that tests
// can script them; the program folder is given too, so tests run it on a folder of their own.
//
// On the desktop it also opens a file named on the command line, dropped on the window or
// chosen under "Open &Recent" through the same flow as "&Open...", asks before unsaved changes
// are thrown away (closing, opening another file), and marks the caption while there are
// some. Vesk.ini then also keeps the recent files, the last folder and the backup limit, each
// written only once the user has changed it.
#pragma once

#include "documents/Class_NwnFile.h"
#include "platform/Class_IniFile.h"
#include "platform/Header_IPC.h"
#include "platform/Header_SettingsPlace.h"
#include "ui/main/Class_Image32.h"
#include "ui/main/Form_TextViewer.h"
#include "ui/main/Header_Skin.h"
#include "ui/pages/Frame_Abilities.h"
#include "ui/pages/Frame_Appearance.h"
#include "ui/pages/Frame_Classes.h"
#include "ui/pages/Frame_Feats.h"
#include "ui/pages/Frame_Inventory.h"
#include "ui/pages/Frame_Skills.h"
#include "ui/pages/Frame_Stats.h"
#include "ui/pages/Frame_Vitals.h"

#include <QAction>
#include <QMenu>
#include <QPointer>
#include <QUrl>
#include <QWidget>

#include <array>
#include <functional>
#include <memory>
#include <vector>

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
/// Shown when the system has no program to show a file or an address.
std::string NoViewerMessage(const std::string& what);
/// Said once when a file of the second game is opened.
extern const char* const SecondGameMessage;
/// Help was asked for, but the manual is missing from the program folder.
std::string NoManualMessage(const std::string& fileName);
/// Shown when a file of the recent list has gone; it is then taken off the list.
std::string RecentGoneMessage(const std::string& fileName);

/// How many files "Open &Recent" lists.
inline constexpr int RecentFileCount = 8;

/// One file of "Open &Recent": the file and, for a character out of a List, its place.
struct TRecentFile {
    /// The path's bytes as PathText carries them (a name that is not UTF-8 keeps its bytes).
    QString FileName;
    TListPick Pick;
};
/// The recent files as Vesk.ini keeps them ("Recent1" ... and "Recent1 Player" ...), newest
/// first; lines that do not make an entry are skipped.
std::vector<TRecentFile> ReadRecentFiles(const TIniFile& settings);
/// Writes the recent files into the settings, removing the keys of places left empty.
void WriteRecentFiles(TIniFile& settings, const std::vector<TRecentFile>& files);
/// The folder of a recent file as its menu entry shows it: the home folder as "~", a deep
/// folder shortened in its middle.
QString RecentFolderText(const QString& fileName);
/// Puts File first in Files (dropping its older place and any beyond RecentFileCount).
void AddRecentFile(std::vector<TRecentFile>& files, const TRecentFile& file);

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
    /// Where Settings was read from and is written back.
    TSettingsPlace SettingsPlace;
    QString SkinName;
    quintptr WayboardWindow = 0;
    /// This window's endpoint on the message bus (made at start-up).
    std::unique_ptr<TIpcEndpoint> Ipc;
    /// The secret of the task pad last started: only requests carrying it are taken.
    QByteArray WayboardSecret;
    /// The page shown (1-PageCount); 0 before the first page is chosen.
    int CurrentPage = 0;
    /// "Open &Recent", newest first.
    std::vector<TRecentFile> RecentFiles;

    // ---- skin tables (Header_Skin) ----
    TSkinTables Skin;
    std::array<TFrameBase*, PageCount + 1> PageNames{}; // by page number; 0 is no page
    std::array<TImage32*, PageCount> PageButtons{};     // img_01 .. img_08

    // ---- controls ----
    TImage32* imgForm;
    std::array<TImage32*, PageCount> img_0{}; // img_01 .. img_08, Tag 1-8
    TImage32* img__menu;
    TImage32* img__min;
    TImage32* img__done;
    QWidget* FramePanel;
    QMenu* popMenu;
    QMenu* mnRecent;

    TFrameBlank* FrameBlank = nullptr;
    TFrameVitals* FrameVitals = nullptr;
    TFrameAppearance* FrameAppearance = nullptr;
    TFrameStats* FrameStats = nullptr;
    TFrameClasses* FrameClasses = nullptr;
    TFrameSkills* FrameSkills = nullptr;
    TFrameFeats* FrameFeats = nullptr;
    TFrameAbilities* FrameAbilities = nullptr;
    TFrameInventory* FrameInventory = nullptr;

    QAction *actFileOpen, *actFileSave, *actFileSaveAs;
    QAction *actEditUndo, *actEditRedo, *actEditCut, *actEditCopy, *actEditPaste;
    QAction *actSearchFind, *actSearchReplace, *actViewChanges;
    QAction *actAdvEdit, *actLog, *actWayboard, *actHeader, *actCLW, *actCCW, *actCheck;
    QAction *actOptions, *actSkins, *actHelp, *actAbout, *actMenu;

    /// Shows a local file in the user's viewer (tests replace it); the platform's by default.
    std::function<bool(const QString&)> OpenFileHook;
    /// Opens an address in the user's browser (tests replace it); the platform's by default.
    std::function<bool(const QUrl&)> OpenAddressHook;
    /// Vesk's own windows for the manual and the log, made when first asked for.
    QPointer<TfmTextViewer> ManualViewer, LogViewer;

    // ---- operations ----
    /// The setting of a Vesk.ini key as text.
    QString SettingValue(const QString& name) const;
    /// Whether a document is loaded.
    bool DocumentLoaded() const;
    /// Enables the document's commands exactly when a document is loaded.
    void EnableDocumentActions();
    /// A click on page button Tag (1-PageCount): asks for a file first when nothing is loaded.
    void OnClick_Button(int tag);
    /// Shows page 1-PageCount: its button highlighted, its frame filled and in front, its
    /// background.
    void ShowPage(int page);
    /// No page shown: every button in its normal picture, the background without a page name.
    void ShowNoPage();
    /// Hides the page frames (the blank frame stays).
    void HideAllPages();
    /// Empties the pages before another file is opened.
    void ClearAllPages();
    /// Lets a skill cell or a number box still being edited be validated and stored.
    void CommitSkillsEdit();
    /// "&Open...": asks about unsaved changes, clears the pages, opens through the character
    /// object, shows Vitals.
    void ExecuteFileOpen();
    /// Opens a file as if it were chosen in the open dialog (the command line, a drop, the
    /// recent list); Pick names the character of a List to take again. A file that is not
    /// there gets the open flow's message for a missing file. True when it was opened.
    bool OpenFile(const QString& fileName, const TListPick& pick = {});
    /// A file of "Open &Recent" (0 is the newest); a file that has gone leaves the list.
    void OpenRecentFile(int index);
    /// The load log's file as the loader writes it: a relative name in the state folder.
    QString LogFilePath() const;
    /// The caption: the document's name, marked while it has unsaved changes.
    void UpdateCaption();
    /// "Save &As...".
    void ExecuteFileSave();
    /// "&Save": back where the document came from, without a dialog.
    void ExecuteSave();
    /// "&Changes...": what a save would change against the file on disk.
    void ExecuteViewChanges();
    /// "&Undo" and "&Redo": a text box being typed in keeps its own; else the document's
    /// history, and the page shown is filled again.
    void ExecuteUndo(bool redo);
    /// "&Advanced Editor": the editor on its own copy of the file, this window hidden meanwhile.
    void actAdvEditExecute();
    /// "&Options...".
    void ExecuteOptions();
    /// "&View Log".
    void ShowLog();
    /// Reads the texts of an opened structure as the game that wrote it wrote them.
    void UseTextsOf(const TNwnData& data);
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
    /// The wizard; journalLevel > 0 opens its journal at that level (1-based).
    void actCLWExecute(int tag = 0, bool boxEmpty = false, int journalLevel = 0);
    /// "Char Converter Wi&z": runs the wizard, then shows the Vitals page.
    void actCCWExecute();
    /// "&Wayboard": raises the task pad that runs, or starts one.
    void actWayboardExecute();
    /// The registered message: 100 remembers the task pad, 200 raises this window, 201 forgets
    /// the task pad.
    void OnIpcMessage(quintptr code, quintptr lParam);
    /// A text block: a request of the task pad, expanded against the document and answered.
    void OnIpcText(TWindowHandle sender, quint32 dataWord, const QByteArray& text);
    /// Pops the menu up below the menu button.
    void OnClick_Menu();
    /// Before the menu shows: the document's commands follow whether a document is loaded.
    void popMenuPopup();

protected:
    void closeEvent(QCloseEvent* event) override;
    /// Files dragged over any part of the window, and the keys and clicks that may have
    /// changed the document (the caption follows them).
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void CreateActions();
    void CreateMenu();
    void CreateControls();
    void CreatePages();
    void FillChoiceLists();
    /// Makes the lookup lists again and fills the choice lists anew (another module's haks).
    void ReloadChoiceLists();
    /// The open of the character object with the log in the state folder; Pick when given.
    bool OpenCharacter(const std::string& fileName, const TListPick* pick);
    /// After an open attempt: pages, commands, recent list and caption.
    void OpenFinished(bool opened);
    /// Refills "Open &Recent" from RecentFiles.
    void FillRecentMenu();
    /// Vesk.ini's settings for the desktop: backups, last folder, recent files.
    void ReadDesktopSettings();
    void WriteDesktopSettings();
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
    bool FCaptionPending = false;
    std::string FLastFolderRead;
};

/// The main window of the running program (the pages reach the character through it); null
/// while none exists.
extern TfmSkin* fmSkin;

} // namespace vesk
