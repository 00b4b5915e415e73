// TfmOptions, "Dependencies and Key Logs": the load log's file name and level. Whatever the
// dialog holds when it closes (OK, Escape or the window's close box) becomes the setting; only
// its Cancel button leaves every setting as it was.
// Choosing "Full" asks first, because a full log of a large file can eat all memory; the level
// the main window presets is taken over without asking. Below the log, saving and undo: the
// number of backups a save keeps of the file it replaces (0 keeps none), the number of steps
// an undo reaches, and for which origins Save shows its changes and asks first. Below that,
// the user's game install: game folder, user folder, language and the extra haks for loose
// characters; empty fields are found as the install finds them, and the dialog shows what it
// would find. They take effect at the next start.
#pragma once

#include "resources/Class_GameInstall.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>

#include <array>
#include <cstdint>

namespace vesk {

class TUserInterface;

/// The question asked before the Full level is taken.
extern const char* const FullLogWarning;

class TfmOptions : public QDialog {
    Q_OBJECT
public:
    /// UI asks the Full warning (none: the warning answers No).
    explicit TfmOptions(TUserInterface* ui, QWidget* parent = nullptr);

    /// Sets the level choice as the main window does: no question, Full included.
    void SetLevel(std::uint8_t level);
    /// The level the dialog holds: 0 None, 1 Errors Only, 2 Standard, 3 Full.
    std::uint8_t ChosenLevel = 2;

    QGroupBox* gbLog;
    QLabel* lbLog;
    QLabel* lbLogname;
    QLineEdit* leLogname;
    QGroupBox* rgLoglevel;
    std::array<QRadioButton*, 4> rbLevels;
    QGroupBox* gbSave;
    QLabel* lbBackups;
    QSpinBox* seBackups;
    QLabel* lbUndoSteps;
    QSpinBox* seUndoSteps;
    /// Save shows its changes first for a loose file, a package's resource, a list's player.
    QGroupBox* gbChanges;
    QCheckBox* chChangesFile;
    QCheckBox* chChangesPackage;
    QCheckBox* chChangesPlayer;

    /// Fills the game fields; the placeholders show what empty fields would find.
    void SetInstall(const TInstallSettings& settings);
    /// The game fields as settings.
    TInstallSettings Install() const;

    QGroupBox* gbGame;
    QLabel* lbGameFolder;
    QLineEdit* leGameFolder;
    QLabel* lbUserFolder;
    QLineEdit* leUserFolder;
    QLabel* lbLanguage;
    QComboBox* cbLanguage;
    QLabel* lbHaks;
    QLineEdit* leHaks;
    QLabel* lbGameNote;
    /// The Classes and Levels Wizard's strict mode by default (Vesk.ini "CLW Strict").
    QCheckBox* chStrictCLW;

    QDialogButtonBox* bbButtons;
    /// The dialog closed through Cancel: nothing it holds is taken.
    bool Cancelled = false;

private:
    /// The user chose the item at Level.
    void rgLoglevelClick(int level);

    TUserInterface* UI;
    QButtonGroup* FLevels;
};

} // namespace vesk
