// The Classes and Levels Wizard's strict mode: the rules' choices (Class_RulesChoices) put on
// the wizard's controls. A class the rules do not allow is not offered, and a line says why;
// a feat the level may not take cannot be checked, its tip says why; a skill row names its
// cost and how many ranks the level may still buy. Without the install's tables strict mode
// has nothing to judge by, and the controls stay as in free mode.
#pragma once

#include <QListWidget>
#include <QString>
#include <QStringList>

namespace vesk {

class TNwnData;
class TVeskLists;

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
