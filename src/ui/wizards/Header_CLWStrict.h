// The Classes and Levels Wizard's strict mode: the rules' choices (Class_RulesChoices) put on
// the wizard's controls. A class the rules do not allow is not offered, and a line says why;
// a feat the level may not take cannot be checked, its tip says why; a skill row names its
// cost and how many ranks the level may still buy. Without the install's tables strict mode
// has nothing to judge by, and the controls stay as in free mode.
#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QObject>
#include <QPlainTextEdit>
#include <QPointer>
#include <QString>
#include <QStringList>

namespace vesk {

class TNwnData;
class TVeskLists;
class TfmCLW;

/// Vesk.ini's key of strict mode's default ("true" or "false"; strict when missing).
inline constexpr const char* StrictSettingKey = "CLW Strict";

/// Strict mode on a wizard: a check box on its first page ("&Strict: offer only what the
/// game's rules allow"), and, while it is checked and the install's tables are there, the
/// rules' answers put on each page as it shows: the classes of Add a New Class and Add Level,
/// the roll within 1..the class's hit die, the skill rows (a rank no more than the level may
/// buy, their tips saying cost and room) and the feats. Free mode leaves the pages as they are.
class TCLWStrict : public QObject {
    Q_OBJECT
public:
    TCLWStrict(TfmCLW& wizard, TNwnData& data, const TVeskLists& lists, bool strict);
    /// Takes the controls it added off the wizard's pages, when they are still there.
    ~TCLWStrict() override;

    QCheckBox* chStrict;
    /// Below the class box: the classes not offered and why (scrolls when long).
    QPlainTextEdit* meAC_NotOffered;
    /// Below the level's class box: the same for Add Level.
    QPlainTextEdit* meAL_NotOffered;

    /// Puts the rules on the page shown (the wizard's page change calls it, after the page
    /// was filled).
    void Apply();

private:
    void ApplyClasses(QComboBox* box, QPlainTextEdit* note);
    void ApplySkills();
    void ApplyFeats();
    void LimitHitPoints();
    void LimitSkill(int row, int column);
    bool Strict() const;

    TfmCLW& Wizard;
    TNwnData& Data;
    const TVeskLists& Lists;
    std::vector<int> SkillRoom; // per row, -1 unknown
    int SkillRoomLevel = -1;    // the level SkillRoom was made for (0-based)
    bool Limiting = false;
    std::vector<QPointer<QWidget>> Added;
};

/// The names of the classes the rules allow for a level added after the last, in their
/// order; `notOffered` gets "Name: why" for each one left out.
QStringList StrictClassNames(TNwnData& data, const TVeskLists& lists, const QStringList& names,
                             QStringList* notOffered);

/// Makes the feat items (position n = item n of the Feats list) the rules do not allow at the
/// level (1-based) uncheckable and grey with the reason as their tip; a checked one stays
/// checked so that nothing the character holds is dropped unasked. Answers how many.
int StrictFeatItems(QListWidget* feats, TNwnData& data, const TVeskLists& lists, int level);

/// The skill row names with what the rules allow at the level: "Lore (class skill, up to 1
/// more rank)", "Spot (cross-class, 2 points a rank, up to 3 ranks)", "Animal Empathy (not
/// open to Sorcerer)"; the names as given without the tables.
QStringList StrictSkillNames(TNwnData& data, const QStringList& names, int level,
                             int* pointsToSpend = nullptr);

/// Whether strict mode has tables to judge by.
bool StrictRulesAvailable();

} // namespace vesk
