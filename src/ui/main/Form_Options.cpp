/*
 * Builds the options dialog from controls placed by hand at fixed positions, and turns its game
 * fields to and from TInstallSettings. SetInstall fills those fields and Install reads them back;
 * neither of them writes a settings file. The log level is held twice, in ChosenLevel and in the
 * checked radio button, and two paths keep them in step: SetLevel takes a level from the program
 * without a question, while a user's click goes through rgLoglevelClick, which asks before it
 * takes level 3.
 */
#include "ui/main/Form_Options.h"

#include "documents/Class_NwnFile.h"
#include "documents/TUserInterface.h"
#include "ui/main/Header_GameInstall.h"
#include "ui/pages/Header_Frames.h"

namespace vesk {

const char* const FullLogWarning = "WARNING: Selecting Full logging and loading large files can\r"
                                   "result in exhaustive resource (memory) consumption, and may\r"
                                   "even cause Vesk to crash. Are you SURE you want to enable\r"
                                   "Full logging?";

TfmOptions::TfmOptions(TUserInterface* ui, QWidget* parent) : QDialog(parent, Qt::Tool), UI(ui) {
    setObjectName(QStringLiteral("fmOptions"));
    setWindowTitle(QStringLiteral("Dependencies and Key Logs"));
    // The sizes are worked out by hand and must change together: 8 + 326 + 8 gives the width 342,
    // and the button row at 657 plus its height 28 and a margin of 8 gives the height 693. A group
    // that grows must push down those below it.
    setFixedSize(342, 693);
    setFont(PageFont(true));

    gbLog = new QGroupBox(QStringLiteral("Logfile"), this);
    gbLog->setGeometry(8, 8, 326, 257);
    lbLog = new QLabel(QStringLiteral("Right now the only options available are for the logfile. "
                                      "Everything else should be straightforward, ne?"),
                       gbLog);
    lbLog->setWordWrap(true);
    lbLog->setGeometry(12, 22, 302, 44);
    lbLogname = new QLabel(QStringLiteral("Logfile name:"), gbLog);
    lbLogname->setGeometry(12, 72, 302, 17);
    leLogname = new QLineEdit(QStringLiteral("LoadStreamResults.vesk.txt"), gbLog);
    leLogname->setObjectName(QStringLiteral("leLogname"));
    leLogname->setGeometry(12, 90, 302, 23);
    lbLogname->setBuddy(leLogname);

    rgLoglevel = new QGroupBox(QStringLiteral("Log level"), gbLog);
    rgLoglevel->setObjectName(QStringLiteral("rgLoglevel"));
    rgLoglevel->setGeometry(12, 124, 302, 121);
    FLevels = new QButtonGroup(this);
    const char* const items[] = {"None", "Errors Only", "Standard", "Full"};
    for (int i = 0; i < 4; ++i) {
        rbLevels[i] = new QRadioButton(QLatin1String(items[i]), rgLoglevel);
        rbLevels[i]->setGeometry(12, 22 + 24 * i, 278, 20);
        // The id is the level itself, 0 to 3, so the number that idClicked hands over is used as
        // it is.
        FLevels->addButton(rbLevels[i], i);
    }
    // idClicked comes from a click and not from setChecked, so SetLevel and the step back in
    // rgLoglevelClick can check a button without raising the question again.
    connect(FLevels, &QButtonGroup::idClicked, this, &TfmOptions::rgLoglevelClick);

    gbSave = new QGroupBox(QStringLiteral("Saving and undo"), this);
    gbSave->setObjectName(QStringLiteral("gbSave"));
    gbSave->setGeometry(8, 271, 326, 182);
    lbBackups = new QLabel(QStringLiteral("Backups kept of a replaced file:"), gbSave);
    lbBackups->setGeometry(12, 22, 226, 23);
    seBackups = new QSpinBox(gbSave);
    seBackups->setObjectName(QStringLiteral("seBackups"));
    seBackups->setRange(0, 99);
    seBackups->setValue(3);
    // A spin box shows this text in place of its minimum, so 0 backups reads as "None".
    seBackups->setSpecialValueText(QStringLiteral("None"));
    seBackups->setGeometry(244, 22, 70, 23);
    lbBackups->setBuddy(seBackups);
    lbUndoSteps = new QLabel(QStringLiteral("Undo steps kept:"), gbSave);
    lbUndoSteps->setGeometry(12, 50, 226, 23);
    seUndoSteps = new QSpinBox(gbSave);
    seUndoSteps->setObjectName(QStringLiteral("seUndoSteps"));
    // The range is set before the value, because a new spin box allows 0 to 99 and would cut a
    // larger value down to that.
    seUndoSteps->setRange(MinUndoSteps, MaxUndoSteps);
    seUndoSteps->setValue(DefaultUndoSteps);
    seUndoSteps->setGeometry(234, 50, 80, 23);
    lbUndoSteps->setBuddy(seUndoSteps);
    gbChanges = new QGroupBox(QStringLiteral("Show the changes before Save"), gbSave);
    gbChanges->setObjectName(QStringLiteral("gbChanges"));
    gbChanges->setGeometry(12, 80, 302, 92);
    auto box = [this](const char* name, const char* text, int y) {
        auto* check = new QCheckBox(QLatin1String(text), gbChanges);
        check->setObjectName(QLatin1String(name));
        check->setGeometry(12, y, 278, 20);
        return check;
    };
    chChangesFile = box("chChangesFile", "Loose files", 22);
    chChangesPackage = box("chChangesPackage", "Package resources", 44);
    chChangesPlayer = box("chChangesPlayer", "Players in a list", 66);
    // Needs the four radio buttons made above, since it checks one of them.
    SetLevel(2);

    gbGame = new QGroupBox(QStringLiteral("Game"), this);
    gbGame->setObjectName(QStringLiteral("gbGame"));
    gbGame->setGeometry(8, 461, 326, 188);
    // Places one labelled field in the game group. The field must exist already, as it becomes the
    // label's buddy. The label sits 3 lower so that its 17 pixels are centred on the field's 23:
    // (23 - 17) / 2 = 3.
    auto row = [this](const char* text, int y, QWidget* field, int width) {
        auto* label = new QLabel(QLatin1String(text), gbGame);
        label->setGeometry(12, y + 3, 96, 17);
        label->setBuddy(field);
        field->setGeometry(110, y, width, 23);
        return label;
    };
    leGameFolder = new QLineEdit(gbGame);
    leGameFolder->setObjectName(QStringLiteral("leGameFolder"));
    lbGameFolder = row("Game folder:", 22, leGameFolder, 204);
    leUserFolder = new QLineEdit(gbGame);
    leUserFolder->setObjectName(QStringLiteral("leUserFolder"));
    lbUserFolder = row("User folder:", 50, leUserFolder, 204);
    cbLanguage = new QComboBox(gbGame);
    cbLanguage->setObjectName(QStringLiteral("cbLanguage"));
    // Lets the user type a language that is not in the list. SetInstall also depends on it: a
    // combo box has a lineEdit() only while it is editable.
    cbLanguage->setEditable(true);
    cbLanguage->addItems({QStringLiteral("en"), QStringLiteral("fr"), QStringLiteral("de"),
                          QStringLiteral("it"), QStringLiteral("es"), QStringLiteral("pl")});
    lbLanguage = row("Language:", 78, cbLanguage, 60);
    leHaks = new QLineEdit(gbGame);
    leHaks->setObjectName(QStringLiteral("leHaks"));
    leHaks->setPlaceholderText(QStringLiteral("hak names, separated by ;"));
    lbHaks = row("Extra haks:", 106, leHaks, 204);
    lbGameNote = new QLabel(QStringLiteral("Empty fields are found by themselves. Changes take "
                                           "effect at the next start."),
                            gbGame);
    lbGameNote->setWordWrap(true);
    lbGameNote->setGeometry(12, 132, 302, 28);
    // The wizard's own box says what Strict does; the whole sentence does not fit here.
    chStrictCLW = new QCheckBox(QStringLiteral("Classes && Levels Wiz: Strict by default"), gbGame);
    chStrictCLW->setObjectName(QStringLiteral("chStrictCLW"));
    chStrictCLW->setGeometry(12, 162, 302, 20);
    chStrictCLW->setChecked(true);

    bbButtons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    bbButtons->setObjectName(QStringLiteral("bbButtons"));
    bbButtons->setGeometry(8, 657, 326, 28);
    connect(bbButtons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    // Only the Cancel button comes through here. Escape calls reject() directly and so leaves
    // Cancelled false, which is how the two are told apart. The flag is set before reject(), so it
    // already holds when the dialog's finishing signals go out.
    connect(bbButtons, &QDialogButtonBox::rejected, this, [this] {
        Cancelled = true;
        reject();
    });
}

// Folders and hak names are converted from the local 8-bit encoding, and Install converts them
// back the same way; change both together or names with accents no longer survive the round trip.
void TfmOptions::SetInstall(const TInstallSettings& settings) {
    leGameFolder->setText(QString::fromLocal8Bit(settings.Root));
    leUserFolder->setText(QString::fromLocal8Bit(settings.User));
    cbLanguage->setCurrentText(QString::fromStdString(settings.Language));
    leHaks->setText(QString::fromLocal8Bit(HakNamesText(settings.Haks)));
    // What empty fields stand for, as the program would find it now.
    const TGameFolders found = FindGameFolders(TInstallSettings{});
    // These are placeholders and not text, so a folder that was merely found is not read back by
    // Install as if the user had typed it.
    leGameFolder->setPlaceholderText(found.Root.empty() ? QStringLiteral("none found")
                                                        : QString::fromLocal8Bit(found.Root));
    leUserFolder->setPlaceholderText(QString::fromLocal8Bit(found.User));
    cbLanguage->lineEdit()->setPlaceholderText(QStringLiteral("en"));
}

// Reads only what was typed: a blank field gives an empty string, even while its placeholder shows
// a folder. No folder is checked for existence here.
TInstallSettings TfmOptions::Install() const {
    TInstallSettings s;
    s.Root = leGameFolder->text().trimmed().toLocal8Bit().toStdString();
    s.User = leUserFolder->text().trimmed().toLocal8Bit().toStdString();
    // Trimmed and in lower case, so " FR " becomes "fr".
    s.Language = cbLanguage->currentText().trimmed().toLower().toStdString();
    s.Haks = HakNamesOf(leHaks->text().toLocal8Bit().toStdString());
    return s;
}

// A level above 3 is taken as 3, which also keeps the index into rbLevels in range. Checking one
// button unchecks the others, because they share an exclusive group.
void TfmOptions::SetLevel(std::uint8_t level) {
    if (level > 3) level = 3;
    ChosenLevel = level;
    rbLevels[level]->setChecked(true);
}

// When this runs, the clicked button is already checked but ChosenLevel still holds the level
// before the click. That old value is what a refusal goes back to.
void TfmOptions::rgLoglevelClick(int level) {
    if (level < 3) {
        ChosenLevel = static_cast<std::uint8_t>(level);
        return;
    }
    // A click on Full while it is already chosen does not ask a second time.
    if (ChosenLevel == 3) return;
    // Without a UI there is nobody to ask, and the answer counts as No.
    const bool yes = UI && UI->MessageDlg(FullLogWarning, TMsgDlgType::Warning, mbYes | mbNo) ==
                               TModalResult::Yes;
    // After a No, ChosenLevel is untouched and only the button moves back: from Standard, a
    // refused Full checks button 2 again.
    if (yes)
        ChosenLevel = 3;
    else
        rbLevels[ChosenLevel]->setChecked(true);
}

} // namespace vesk
