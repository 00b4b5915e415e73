#include "ui/main/Form_Options.h"

#include "documents/TUserInterface.h"
#include "ui/pages/Header_Frames.h"

namespace vesk {

const char* const FullLogWarning = "WARNING: Selecting Full logging and loading large files can\r"
                                   "result in exhaustive resource (memory) consumption, and may\r"
                                   "even cause Vesk to crash. Are you SURE you want to enable\r"
                                   "Full logging?";

TfmOptions::TfmOptions(TUserInterface* ui, QWidget* parent) : QDialog(parent, Qt::Tool), UI(ui) {
    setObjectName(QStringLiteral("fmOptions"));
    setWindowTitle(QStringLiteral("Dependencies and Key Logs"));
    setFixedSize(342, 333);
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
        FLevels->addButton(rbLevels[i], i);
    }
    connect(FLevels, &QButtonGroup::idClicked, this, &TfmOptions::rgLoglevelClick);

    gbSave = new QGroupBox(QStringLiteral("Saving"), this);
    gbSave->setObjectName(QStringLiteral("gbSave"));
    gbSave->setGeometry(8, 271, 326, 54);
    lbBackups = new QLabel(QStringLiteral("Backups kept of a replaced file:"), gbSave);
    lbBackups->setGeometry(12, 22, 226, 23);
    seBackups = new QSpinBox(gbSave);
    seBackups->setObjectName(QStringLiteral("seBackups"));
    seBackups->setRange(0, 99);
    seBackups->setValue(3);
    seBackups->setSpecialValueText(QStringLiteral("None"));
    seBackups->setGeometry(244, 22, 70, 23);
    lbBackups->setBuddy(seBackups);
    SetLevel(2);
}

void TfmOptions::SetLevel(std::uint8_t level) {
    if (level > 3) level = 3;
    ChosenLevel = level;
    rbLevels[level]->setChecked(true);
}

void TfmOptions::rgLoglevelClick(int level) {
    if (level < 3) {
        ChosenLevel = static_cast<std::uint8_t>(level);
        return;
    }
    if (ChosenLevel == 3) return;
    const bool yes = UI && UI->MessageDlg(FullLogWarning, TMsgDlgType::Warning, mbYes | mbNo) ==
                               TModalResult::Yes;
    if (yes)
        ChosenLevel = 3;
    else
        rbLevels[ChosenLevel]->setChecked(true);
}

} // namespace vesk
