// TfmCLW: the Classes and Levels Wizard, the one place where a character's classes and levels
// change. The user picks one of five operations (add a class, remove a class, add a level,
// remove a level, view or edit the progress journal), walks through its pages with Next and
// Back, and Finish applies it; every Finish that changed the level history rebuilds the
// character's totals (skill ranks, feats, maximum hit points) from it.
//
// Adding a class or a level changes the character as soon as its first page is left, so the
// following pages edit the level just added; Back to the first page, Cancel and a failed Finish
// take it back again. Everything else waits for Finish, and a Finish
// that fails part-way puts the character back as it was before Finish (a snapshot of the
// structure is restored) and says so.
#pragma once

#include "character/Class_NwnPC.h"
#include "character/Header_NwnDataHL_Rules.h"
#include "ui/wizards/Header_Wizards.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace vesk {

class TNwnPC;
class TNwnData;
class TVeskLists;
class TUserInterface;

/// Shown when the character has no level history or is marked as a non-player.
extern const char* const CLWNotAPCMessage;
/// Asked by Cancel.
extern const char* const CLWCancelQuestion;
/// Asked after every Finish.
extern const char* const WizardAgainQuestion;
/// Asked before a class is removed with all its levels.
extern const char* const RemoveClassQuestion;
/// Asked before a level is removed.
extern const char* const RemoveLevelQuestion;
/// Shown when a Finish failed part-way and the character was put back.
extern const char* const FinishFailedMessage;

class TfmCLW : public QDialog {
    Q_OBJECT
public:
    /// Operations by their number (the radio item's position + 1).
    enum : int { OpNone = 0, OpAddClass, OpRemoveClass, OpAddLevel, OpRemoveLevel, OpJournal };

    /// The wizard on the main window's character and lookup lists; its questions go to UI.
    TfmCLW(TNwnPC& pc, TVeskLists& lists, TUserInterface* ui, QWidget* parent = nullptr);

    /// The on-show steps, then the modal run; the dialog's result.
    int Execute();
    /// The on-show steps: availability, preselection, grid and feat list, the page. False
    /// when the wizard closed at once (nothing loaded, or not a player with levels).
    bool FormShow();

    // ---- navigation ----
    /// "&Next >", "&Finish" or "&Remove".
    void btNextClick();
    /// "< &Back".
    void btBackClick();
    /// "&Cancel" (also Esc and the window's close box): asks first.
    void btCancelClick();
    /// The radio item chosen, -1 when none.
    int ChoiceIndex() const;
    /// Chooses radio item I (-1: none).
    void SetChoice(int i);

    // ---- texts ----
    /// The journal text of level K (empty when K is no level index).
    QString JournalText(int k);
    /// The summary of the edit pages.
    QString SummaryText();

    // ---- state ----
    int Operation = OpNone;
    int Step = 0;
    /// Pages per operation (1-5).
    std::array<int, 5> StepCounts{5, 1, 5, 1, 5};
    /// The level shown or edited (-1: none yet).
    int CurrentLevel = -1;
    /// Display name of the class of the current level, or of the class being added.
    std::string CurrentClassName;
    /// Per ClassList Entry, the indices of the levels that belong to it, ascending.
    std::vector<std::vector<int>> RemoveClassTable;

    /// With the journal chosen, the level (1-based) the wizard opens the journal at, that
    /// level selected; 0: the wizard starts on its first page.
    int JournalLevel = 0;

    /// The skill points a level (0-based) has by the game's rules, and each skill row's cost
    /// a rank; Points -1 when the rules cannot say (the formula is used then).
    struct TRulesSkillPoints {
        int Points = -1;
        std::vector<int> Costs;
    };
    /// Set by strict mode; empty or answering -1 in free mode.
    std::function<TRulesSkillPoints(int level)> SkillPointsByRules;
    /// The skills step's line: points to spend and left.
    void ShowSkillPoints();

    // ---- controls ----
    QLabel* lbHeadline;
    QFrame* bvHeadline;
    TSidePicture* pnImg;
    QStackedWidget* pgWiz;
    QPushButton *btCancel, *btBack, *btNext;

    QWidget *tsFirstChoice, *tsAC_Step1, *tsAL_Step1, *tsRC_Step1, *tsRL_Step1, *tsPJ_Review;
    QWidget *tsPJ_Step1, *tsPJ_Step2, *tsPJ_Step3, *tsPJ_Step4, *tsPJ_Step5;
    QGroupBox* ragChoice;
    QButtonGroup* ragChoiceGroup;
    std::array<QRadioButton*, 5> ragChoiceItems{};
    QComboBox *cbAC_Class, *cbAC_Domain1, *cbAC_Domain2, *cbAL_Class;
    QComboBox *cbRC_Class, *cbRC_Level, *cbRL_Level, *cbPJ_Review, *cbPJ_Ability;
    QPlainTextEdit *meRC_Review, *meRL_Review, *mePJ_Review, *mePJ_Summary;
    std::array<QLabel*, 5> statPJ_Title{}; // statPJ_01Title .. statPJ_05Title
    QLineEdit* edPJ_HP;
    /// The hit point box's label, with its limits; the skill points to spend and left.
    QLabel *lbPJ_HP, *lbPJ_SkillPoints, *lbAC_Domains;
    TValueGrid* vlPJ_Skills;
    QListWidget* clPJ_Feats;

public slots:
    void reject() override;

private:
    void CreateControls();
    QWidget* AddPage(const char* name);
    QLabel* AddText(QWidget* page, const QString& text);
    QLabel* AddTitle(QWidget* page, int n);
    QPlainTextEdit* AddMemo(QWidget* page, const char* name);
    QComboBox* AddCombo(QWidget* page, const char* name);
    void ConnectControls();

    QWidget* PageFor(int operation, int step) const;
    void ShowStep();
    void PageShown(QWidget* page);
    void ShowJournal(int k, QPlainTextEdit* memo);
    void RemoveClassChanged();
    void AddClassChanged();
    /// Points the current level has to spend: its class's base + the Intelligence modifier
    /// (at least 1), four times that at the first level; -1 when the class's base is unknown.
    int SkillPointsToSpend();
    /// The levels of the class chosen for removal.
    std::vector<int> ClassLevelsToRemove() const;
    /// The question, then one line per level that goes.
    std::string RemovalQuestion(const char* question, const std::vector<int>& levels);
    void RemoveClassLevelChanged();
    void edPJ_HPChange();

    void AddClass();
    void AddNewLevel();
    void LoadLevel();
    void FinishTask();
    bool WriteLevel();
    bool RemoveClass();
    void RunAgainOrClose();

    std::string SkillName(int r) const;
    TNwnData& Data();

    /// Takes back the class or level the open operation added (Back to its first page,
    /// Cancel, a failed Finish).
    void UndoAdded();

    TNwnPC& PC;
    TVeskLists& Lists;
    TUserInterface* UI;
    std::vector<std::string> SkillNames;
    bool FFillingHP = false;
    /// The range of the hit point box for the level shown.
    int FHPLow = 0, FHPHigh = 255;
    /// The character before the open operation added its class or level; none otherwise.
    std::unique_ptr<TStructureSnapshot> FAdded;
    /// The level history at that moment.
    TLevelHistory FAddedHistory;
};

} // namespace vesk
