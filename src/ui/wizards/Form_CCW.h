// TfmCCW: the Character Converter Wizard. A character made in the game is a player character
// (PC); one made in the Toolset is a creature blueprint (NPC). The wizard turns the loaded
// character into the other kind, or sets the distinguishing fields by hand (expert mode), and
// offers to save the result the way the target program wants it: a PC as an ITP file, an NPC
// as a blueprint in a package with the "ExportInfo" resource beside it, which the Toolset's
// import reads to find the blueprint.
//
// The wizard changes the main window's document in place. A task that fails part-way (a rule
// refuses, the chosen file cannot take the blueprint, a save raises) puts the character back
// as it was before Finish (a snapshot of the structure is restored) and says so; declining a
// save dialog only skips that save.
#pragma once

#include "ui/wizards/Header_Wizards.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStackedWidget>

#include <array>
#include <functional>
#include <string>

namespace vesk {

class TNwnPC;
class TNwnData;
class TUserInterface;

/// Asked by Cancel.
extern const char* const CCWCancelQuestion;
/// Shown when the chosen file could not take the blueprint (it is no package).
extern const char* const BlueprintNotSavedMessage;
/// Shown when the export information could not be added to the package.
extern const char* const ExportInfoNotSavedMessage;
/// Shown when the hit points could not be spread over the levels.
extern const char* const HitPointsNotSpreadMessage;

/// The blueprint ResRef made of a character's names: blanks removed, lower case, at most 16
/// characters, "playercharacter" when nothing is left.
std::string DerivedResRef(const std::string& firstName, const std::string& lastName);

/// What the copy of a character converted to a player is proposed as: the blueprint's own
/// name (its resource name, else its file's) with ".bic", in the user folder's "localvault";
/// without a user folder, beside the blueprint's file.
std::string CharacterCopyName(const std::string& userFolder, const std::string& documentFile,
                              const std::string& resName);

class TfmCCW : public QDialog {
    Q_OBJECT
public:
    /// Modes by their number.
    enum : int { ModeNone = -1, ModePCToNPC = 0, ModeNPCToPC = 1, ModeExpert = 2 };

    /// The wizard on the main window's character; its questions go to UI.
    TfmCCW(TNwnPC& pc, TUserInterface* ui, QWidget* parent = nullptr);

    /// The main window's "Edit &Header" command (expert mode runs it first); by default the
    /// header dialog of UI on the loaded structure.
    std::function<void()> EditHeaderHook;

    // ---- navigation ----
    /// "&Next >" or "&Finish".
    void jbtNextClick();
    /// "< &Back".
    void jbtBackClick();
    /// "&Cancel" (also Esc and the window's close box): asks first.
    void jbtCancelClick();
    /// The mode chosen in jrgChoice, -1 when none.
    int ChoiceIndex() const;
    /// Chooses mode I in jrgChoice and shows its description.
    void SetChoice(int i);

    // ---- state ----
    int Mode = ModeNone;
    int Step = 0;
    std::array<int, 3> StepCounts{1, 1, 1};

    // ---- controls ----
    QLabel* jlbHeadline;
    TSidePicture* pnImg;
    QStackedWidget* jpgWiz;
    QPushButton *jbtCancel, *jbtBack, *jbtNext;
    QWidget *tsFirstChoice, *tsPN_Step1, *tsNP_Step1, *tsExpert_Step1;
    QGroupBox* jrgChoice;
    QButtonGroup* jrgChoiceGroup;
    std::array<QRadioButton*, 3> jrgChoiceItems{};
    QLabel* jlbMode;
    QComboBox* jcbPN_Palette;
    QLineEdit *jedPN_ResRef, *jedPN_Tag;
    QCheckBox* jckPN_Copy;
    QLabel* jlbPN_Note;
    QCheckBox *jckNP_HP, *jckNP_BIC, *jckNP_Delete, *jckNP_Copy;
    QLabel* jlbNP_Note;
    QCheckBox *jckEx_LvlStat, *jckEx_HP;
    QSpinBox* jseEx_IsPC;
    QLineEdit *jiedEx_PaletteId, *jedEx_ResRef, *jedEx_Tag;

public slots:
    void reject() override;

private:
    void CreateControls();
    QWidget* AddPage(const char* name);
    QLineEdit* AddField(QWidget* page, const QString& caption, const char* name, bool lowerCase);
    void ShowStep();
    void PageShown(QWidget* page);
    void FinishTask();
    /// Mode 0; false when the blueprint could not be written.
    bool FinishPCToNPC(std::string& reason);
    /// The rolls spread to give the stored maximum, or the nearest the rolls can give.
    bool SpreadStoredMaximum(TNwnData& data);
    /// Mode 1; false when a rule refused.
    bool FinishNPCToPC(std::string& reason);
    /// Mode 2; false when a rule refused.
    bool FinishExpert(std::string& reason);
    TNwnData& Data();

    TNwnPC& PC;
    TUserInterface* UI;

    // What the expert page was filled with, and which of its fields existed then: a box left
    // as filled for a missing field writes nothing.
    struct TExpertFill {
        bool IsPC = false, PaletteId = false, ResRef = false, Tag = false;
        int IsPCValue = -1;
        QString PaletteText, ResRefText, TagText;
    } ExpertFill;
};

} // namespace vesk
