#include "ui/pages/Header_Frames.h"

#include <QFontDatabase>
#include <QHeaderView>
#include <QMouseEvent>

namespace vesk {

namespace {
constexpr int FrameWidth = 350;
constexpr int FrameHeight = 320;
constexpr int RowHeight = 21;
} // namespace

QFont PageFont(bool bold) {
    // DejaVu Sans Condensed runs about as wide as Tahoma, so texts fit the same boxes. One
    // installed family is chosen here: a family list does not survive font inheritance well.
    static const QString family = [] {
        for (const char* name : {"Tahoma", "DejaVu Sans Condensed", "DejaVu Sans"})
            if (QFontDatabase::hasFamily(QLatin1String(name))) return QString::fromLatin1(name);
        return QFont().family();
    }();
    QFont font(family);
    font.setPointSize(8);
    font.setBold(bold);
    return font;
}

int ControlTag(const QObject* control) {
    return control ? control->property("Tag").toInt() : 0;
}

// ---- TFrameBase ------------------------------------------------------------------------

TFrameBase::TFrameBase(QWidget* parent) : QWidget(parent) {
    setFixedSize(FrameWidth, FrameHeight);
    setFont(PageFont(true));
    imgFrame = new TImage32(this);
    imgFrame->setObjectName(QStringLiteral("imgFrame"));
    imgFrame->setGeometry(0, 0, FrameWidth, FrameHeight);
}

void TFrameBase::ClearPage() {
    for (QLineEdit* edit : findChildren<QLineEdit*>())
        if (!edit->parentWidget() || !qobject_cast<QComboBox*>(edit->parentWidget())) edit->clear();
    for (QPlainTextEdit* memo : findChildren<QPlainTextEdit*>())
        memo->clear();
    for (QComboBox* combo : findChildren<QComboBox*>())
        combo->setCurrentIndex(-1);
}

QLineEdit* TFrameBase::AddEdit(const char* name, int x, int y, int w, int tag, int maxLength,
                               bool readOnly) {
    auto* edit = new QLineEdit(this);
    edit->setObjectName(QLatin1String(name));
    edit->setGeometry(x, y, w, RowHeight);
    edit->setProperty("Tag", tag);
    if (maxLength > 0) edit->setMaxLength(maxLength);
    edit->setReadOnly(readOnly);
    return edit;
}

QComboBox* TFrameBase::AddCombo(const char* name, int x, int y, int w, int tag) {
    auto* combo = new QComboBox(this);
    combo->setObjectName(QLatin1String(name));
    combo->setGeometry(x, y, w, RowHeight);
    combo->setEditable(false);
    combo->setFont(PageFont(false));
    combo->setProperty("Tag", tag);
    combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    combo->setMinimumContentsLength(1);
    return combo;
}

// ---- the pages ---------------------------------------------------------------------------

TFrameBlank::TFrameBlank(QWidget* parent) : TFrameBase(parent) {
    setObjectName(QStringLiteral("FrameBlank"));
}

TFrameVitals::TFrameVitals(QWidget* parent) : TFrameBase(parent) {
    setObjectName(QStringLiteral("FrameVitals"));
    edFirstName = AddEdit("edFirstName", 16, 32, 137, 1);
    edLastName = AddEdit("edLastName", 168, 32, 137, 1);
    cbGender = AddCombo("cbGender", 16, 80, 81);
    cbRace = AddCombo("cbRace", 112, 80, 129);
    edAge = AddEdit("edAge", 256, 80, 49, 2);
    edSubrace = AddEdit("edSubrace", 16, 128, 137, 1);
    edDeity = AddEdit("edDeity", 168, 128, 137, 1);
    meDesc = new QPlainTextEdit(this);
    meDesc->setObjectName(QStringLiteral("meDesc"));
    meDesc->setGeometry(16, 192, 313, 113);
    meDesc->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
}

TFrameAppearance::TFrameAppearance(QWidget* parent) : TFrameBase(parent) {
    setObjectName(QStringLiteral("FrameAppearance"));
    img32Portrait = new TImage32(this);
    img32Portrait->setObjectName(QStringLiteral("img32Portrait"));
    img32Portrait->setGeometry(24, 32, 64, 100);
    edPortrait = AddEdit("edPortrait", 112, 32, 161, 1);
    imgBrowse = new TImage32(this);
    imgBrowse->setObjectName(QStringLiteral("imgBrowse"));
    imgBrowse->setGeometry(280, 32, 33, 21);
    imgBrowse->setCursor(Qt::PointingHandCursor);
    cbPortraitId = AddCombo("cbPortraitId", 112, 80, 161);
    cbSoundSet = AddCombo("cbSoundSet", 112, 128, 161);
    cbAppearance = AddCombo("cbAppearance", 112, 176, 161);
}

void TFrameAppearance::ClearPage() {
    TFrameBase::ClearPage();
    img32Portrait->Clear();
}

TFrameStats::TFrameStats(QWidget* parent) : TFrameBase(parent) {
    setObjectName(QStringLiteral("FrameStats"));
    edSTR = AddEdit("edSTR", 16, 32, 49, 2, 2);
    edDEX = AddEdit("edDEX", 16, 80, 49, 2, 2);
    edCON = AddEdit("edCON", 16, 128, 49, 2, 2);
    edINT = AddEdit("edINT", 16, 176, 49, 2, 2);
    edWIS = AddEdit("edWIS", 16, 224, 49, 2, 2);
    edCHA = AddEdit("edCHA", 16, 272, 49, 2, 2);
    edRefSave = AddEdit("edRefSave", 112, 32, 49, 2, 2, true);
    edFortSave = AddEdit("edFortSave", 112, 80, 49, 2, 2, true);
    edWillSave = AddEdit("edWillSave", 112, 128, 49, 2, 2, true);
    cbMoveRate = AddCombo("cbMoveRate", 112, 176, 89);
    edGold = AddEdit("edGold", 112, 272, 81, 2, 9);
    edHPCurr = AddEdit("edHPCurr", 208, 32, 49, 2, 5);
    edHPMax = AddEdit("edHPMax", 272, 32, 49, 0, 5, true);
}

void TClickEdit::mouseReleaseEvent(QMouseEvent* event) {
    QLineEdit::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit Click();
}

TFrameClasses::TFrameClasses(QWidget* parent) : TFrameBase(parent) {
    setObjectName(QStringLiteral("FrameClasses"));
    auto box = [this](const char* name, int x, int y, int w, int tag, int maxLength) {
        auto* edit = new TClickEdit(this);
        edit->setObjectName(QLatin1String(name));
        edit->setGeometry(x, y, w, RowHeight);
        edit->setProperty("Tag", tag);
        edit->setReadOnly(true);
        edit->setFocusPolicy(Qt::ClickFocus); // no tab stop
        if (maxLength > 0) edit->setMaxLength(maxLength);
        return edit;
    };
    edClass1 = box("edClass1", 16, 32, 137, 1, 0);
    edClass2 = box("edClass2", 16, 80, 137, 2, 0);
    edClass3 = box("edClass3", 16, 128, 137, 3, 0);
    edLevel1 = box("edLevel1", 168, 32, 49, 11, 2);
    edLevel2 = box("edLevel2", 168, 80, 49, 12, 2);
    edLevel3 = box("edLevel3", 168, 128, 49, 13, 2);
    edExp = AddEdit("edExp", 16, 192, 81, 2, 6);
    img32LC = new TImage32(this);
    img32LC->setObjectName(QStringLiteral("img32LC"));
    img32LC->setGeometry(136, 176, 80, 16);
    edLC = AddEdit("edLC", 136, 192, 49, 2, 3);
    img32GE = new TImage32(this);
    img32GE->setObjectName(QStringLiteral("img32GE"));
    img32GE->setGeometry(217, 176, 80, 16);
    edGE = AddEdit("edGE", 217, 192, 49, 2, 3);
    cbDomain1 = AddCombo("cbDomain1", 16, 240, 81, 1);
    cbDomain2 = AddCombo("cbDomain2", 112, 240, 81, 2);
}

void TFrameClasses::ClearPage() {
    TFrameBase::ClearPage();
    img32LC->Clear();
    img32GE->Clear();
}

TFrameSkills::TFrameSkills(QWidget* parent) : TFrameBase(parent) {
    setObjectName(QStringLiteral("FrameSkills"));
    vlSkills = new QTableWidget(0, 2, this);
    vlSkills->setObjectName(QStringLiteral("vlSkills"));
    vlSkills->setGeometry(16, 16, 289, 289);
    vlSkills->horizontalHeader()->hide();
    vlSkills->verticalHeader()->hide();
    vlSkills->verticalHeader()->setDefaultSectionSize(18);
    vlSkills->setColumnWidth(0, 226);
    vlSkills->setColumnWidth(1, 57);
    vlSkills->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    vlSkills->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    vlSkills->setEditTriggers(QAbstractItemView::AllEditTriggers);
    vlSkills->setSelectionMode(QAbstractItemView::SingleSelection);
}

void TFrameSkills::InsertRow(const QString& key, const QString& value) {
    const int row = vlSkills->rowCount();
    vlSkills->insertRow(row);
    auto* name = new QTableWidgetItem(key);
    name->setFlags(Qt::ItemIsEnabled); // the name column is fixed
    vlSkills->setItem(row, 0, name);
    vlSkills->setItem(row, 1, new QTableWidgetItem(value));
}

void TFrameSkills::ClearPage() {
    for (int row = 0; row < vlSkills->rowCount(); ++row)
        if (QTableWidgetItem* value = vlSkills->item(row, 1)) value->setText(QString());
}

TFrameFeats::TFrameFeats(QWidget* parent) : TFrameBase(parent) {
    setObjectName(QStringLiteral("FrameFeats"));
    clFeats = new QListWidget(this);
    clFeats->setObjectName(QStringLiteral("clFeats"));
    clFeats->setGeometry(16, 16, 289, 289);
    clFeats->setUniformItemSizes(true);
    // Items are 13 pixels high: the check box must fit inside one.
    clFeats->setStyleSheet(QStringLiteral("QListWidget::indicator { width: 10px; height: 10px; }"));
}

void TFrameFeats::AddFeats(const QStringList& texts) {
    for (const QString& text : texts) {
        auto* item = new QListWidgetItem(text, clFeats);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
        item->setSizeHint(QSize(0, 13));
    }
}

void TFrameFeats::ClearPage() {
    for (int i = 0; i < clFeats->count(); ++i)
        clFeats->item(i)->setCheckState(Qt::Unchecked);
}

TFrameAbilities::TFrameAbilities(QWidget* parent) : TFrameBase(parent) {
    setObjectName(QStringLiteral("FrameAbilities"));
}

} // namespace vesk
