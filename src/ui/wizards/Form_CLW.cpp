/*
 * Runs the wizard dialog that adds or removes a class or level, or edits one level of the
 * character's history. Operation and Step decide the page: Next and Back move Step, and ShowStep
 * shows and fills the matching page. A class or level being added goes into the character on
 * reaching step 2, after a snapshot, so the same pages edit new and existing levels; Back to step
 * 1 or Cancel restores that snapshot. The level pickers set CurrentLevel, which loading, writing
 * and removal then work on. Finish writes the pages or removes levels, then rebuilds the totals
 * from the change in history, or restores the character if that fails.
 */
#include "ui/wizards/Form_CLW.h"

#include "character/Class_NwnPC.h"
#include "character/Class_VeskLists.h"
#include "character/Header_NwnDataHL_Rules.h"
#include "documents/TUserInterface.h"
#include "platform/Header_CodePage.h"
#include "structures/Header_NwnDataHL.h"
#include "ui/pages/Header_Frames.h"

#include <QCloseEvent>
#include <QHeaderView>
#include <QVBoxLayout>

#include <algorithm>
#include <exception>
#include <memory>

namespace vesk {

const char* const CLWNotAPCMessage = "The character loaded is not a PC (Player Character),\r"
                                     "but has attributes of a NPC (Non Player Character,\r"
                                     "such as a creature or henchman). The Classes and Levels\r"
                                     "Wizard is designed only for PCs. Use the Character\r"
                                     "Converter Wizard to convert this character into\r"
                                     "a PC, then run this wizard again.";
const char* const CLWCancelQuestion = "Close the CLW without finishing?";
const char* const WizardAgainQuestion = "Run the wizard again for another task?";
const char* const RemoveClassQuestion = "Are you sure you wish to remove this class?\r"
                                        "ALL of the levels for this class will be removed,\r"
                                        "and this process cannot be reversed!";
const char* const RemoveLevelQuestion = "Are you sure you wish to remove this level?\r"
                                        "Once done, this process cannot be reversed!";
// FinishTask shows this text alone when a step reports failure, and adds the exception's own text
// below it when one was thrown.
const char* const FinishFailedMessage =
    "The task could not be finished, so the character was left as it was before Finish.";

namespace {

// The index is the value stored in LvlStatAbility, 0 to 5. The ability box has "( None )" in
// front, so its row is the stored value plus one: 2 is Constitution, in row 3.
const char* const AbilityNames[] = {"Strength",     "Dexterity", "Constitution",
                                    "Intelligence", "Wisdom",    "Charisma"};

// Adds an index to an element path: "LvlStatList:LvlStatHitDie" and 3 give
// "LvlStatList:LvlStatHitDie[3]".
std::string At(const std::string& path, int i) {
    return path + "[" + std::to_string(i) + "]";
}

// Path of a field of level k, counted from 0. Lists inside a level continue the path: the rank of
// skill 5 at the third level is "LvlStatList:SkillList[2]:Rank[5]".
std::string LevelPath(const char* label, int k) {
    return At(std::string("LvlStatList:") + label, k);
}

// Levels are counted from 0 in the data and from 1 on screen.
QString LevelNumber(int k) {
    return QString::number(k + 1);
}

// Refills a box without running its change handler, because the signals are blocked from clear to
// the final selection. A caller that needs the dependent controls brought up to date has to call
// the handler itself.
void FillCombo(QComboBox* combo, const QStringList& items, int select) {
    combo->blockSignals(true);
    combo->clear();
    combo->addItems(items);
    // A row past the end becomes no selection, so row 0 of an empty list is harmless, and -1
    // passes through as "nothing chosen".
    combo->setCurrentIndex(select < combo->count() ? select : -1);
    combo->blockSignals(false);
}

// The level picker's items: each level with the class it was taken in.
QStringList LevelItems(TNwnPC& pc) {
    // One item for each level in order, so a row of the picker is also the level's index in the
    // history. The journal and the level removal take the row as that index without converting it.
    QStringList items;
    const int levels = pc.LevelCount();
    for (int n = 1; n <= levels; ++n)
        items.push_back(QStringLiteral("Level ") + QString::number(n) + QStringLiteral(" (") +
                        ToQt(pc.LevelClassName(n - 1)) + QStringLiteral(")"));
    return items;
}

} // namespace

// ---- construction ------------------------------------------------------------------------

TfmCLW::TfmCLW(TNwnPC& pc, TVeskLists& lists, TUserInterface* ui, QWidget* parent)
    : QDialog(parent, Qt::Tool), PC(pc), Lists(lists), UI(ui) {
    setObjectName(QStringLiteral("fmCLW"));
    setWindowTitle(QStringLiteral("Zaziviv"));
    setFixedSize(467, 348);
    setFont(PageFont(true));
    // Position r in this list names row r of the skill grid and of a level's SkillList; SkillName
    // looks it up by that position.
    SkillNames = Lists.ListValues("Skills");
    // The controls must exist before they are connected. Connecting afterwards also means that the
    // values set while building them run no handler.
    CreateControls();
    ConnectControls();
    Operation = OpNone;
    Step = 0;
    pgWiz->setCurrentWidget(tsFirstChoice);
    btBack->setEnabled(false);
    // Centres the fixed-size window on its parent: the middle of 467 x 348 is (233, 173), which is
    // taken off the parent's centre. Without a parent the window system places it.
    if (parent) move(parent->geometry().center() - rect().center());
}

TNwnData& TfmCLW::Data() {
    return PC.Data();
}

// Makes an empty page and puts it in pgWiz, which must exist already. The layout is a QVBoxLayout,
// and CreateControls casts to that type to add a stretch at the end of a page. Pages are later
// chosen by pointer, so the order of adding them does not matter.
QWidget* TfmCLW::AddPage(const char* name) {
    auto* page = new QWidget;
    page->setObjectName(QLatin1String(name));
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->setSpacing(6);
    pgWiz->addWidget(page);
    return page;
}

QLabel* TfmCLW::AddText(QWidget* page, const QString& text) {
    auto* label = new QLabel(text, page);
    label->setWordWrap(true);
    page->layout()->addWidget(label);
    return label;
}

// n counts from 1 and also fixes the slot in statPJ_Title, at n - 1. The text is a placeholder
// until LoadLevel writes the level and class into all the titles at once.
QLabel* TfmCLW::AddTitle(QWidget* page, int n) {
    auto* title = new QLabel(QStringLiteral("Level X (Class)"), page);
    title->setObjectName(QStringLiteral("statPJ_0%1Title").arg(n));
    QFont font = PageFont(true);
    font.setPointSize(10);
    title->setFont(font);
    title->setAlignment(Qt::AlignCenter);
    page->layout()->addWidget(title);
    statPJ_Title[static_cast<std::size_t>(n - 1)] = title;
    return title;
}

QPlainTextEdit* TfmCLW::AddMemo(QWidget* page, const char* name) {
    auto* memo = new QPlainTextEdit(page);
    memo->setObjectName(QLatin1String(name));
    memo->setReadOnly(true);
    memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    memo->setFont(PageFont(false));
    page->layout()->addWidget(memo);
    return memo;
}

QComboBox* TfmCLW::AddCombo(QWidget* page, const char* name) {
    auto* combo = new QComboBox(page);
    combo->setObjectName(QLatin1String(name));
    combo->setEditable(false);
    combo->setFont(PageFont(false));
    page->layout()->addWidget(combo);
    return combo;
}

// Builds all pages once. Lists that depend on the character stay empty here: FormShow fills the
// skill names and feats, PageShown the pickers, and LoadLevel the values of a level.
void TfmCLW::CreateControls() {
    lbHeadline = new QLabel(QStringLiteral(" Classes and Levels Wizard"), this);
    lbHeadline->setObjectName(QStringLiteral("lbHeadline"));
    lbHeadline->setGeometry(0, 0, 467, 41);
    QFont headline = PageFont(true);
    headline.setPointSize(12);
    lbHeadline->setFont(headline);
    lbHeadline->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    lbHeadline->setAutoFillBackground(true);
    QPalette white = lbHeadline->palette();
    white.setColor(QPalette::Window, QColor(40, 52, 86));
    white.setColor(QPalette::WindowText, Qt::white);
    lbHeadline->setPalette(white);

    bvHeadline = new QFrame(this);
    bvHeadline->setObjectName(QStringLiteral("bvHeadline"));
    bvHeadline->setGeometry(0, 41, 465, 8);
    bvHeadline->setFrameStyle(QFrame::HLine | QFrame::Sunken);

    pnImg = new TSidePicture(QStringLiteral("VESK_IMG_CLW_"), this);
    pnImg->setObjectName(QStringLiteral("pnImg"));
    pnImg->setGeometry(8, 69, 143, 238);

    pgWiz = new QStackedWidget(this);
    pgWiz->setObjectName(QStringLiteral("pgWiz"));
    pgWiz->setGeometry(160, 48, 305, 265);

    btCancel = new QPushButton(QStringLiteral("&Cancel"), this);
    btCancel->setObjectName(QStringLiteral("btCancel"));
    btCancel->setGeometry(8, 320, 75, 25);
    // With auto-default off on all three buttons, none of them becomes the dialog's default, so
    // Enter in the hit point field does not press one.
    btCancel->setAutoDefault(false);
    btBack = new QPushButton(QStringLiteral("< &Back"), this);
    btBack->setObjectName(QStringLiteral("btBack"));
    btBack->setGeometry(304, 320, 75, 25);
    btBack->setAutoDefault(false);
    btNext = new QPushButton(QStringLiteral("&Next >"), this);
    btNext->setObjectName(QStringLiteral("btNext"));
    btNext->setGeometry(384, 320, 75, 25);
    btNext->setAutoDefault(false);

    // tsFirstChoice
    tsFirstChoice = AddPage("tsFirstChoice");
    ragChoice = new QGroupBox(QStringLiteral("Select Operation"), tsFirstChoice);
    ragChoice->setObjectName(QStringLiteral("ragChoice"));
    tsFirstChoice->layout()->addWidget(ragChoice);
    auto* choices = new QVBoxLayout(ragChoice);
    ragChoiceGroup = new QButtonGroup(this);
    const char* const items[] = {"Add a New Class", "Remove a Current Class", "Add Level",
                                 "Remove Level", "View or Edit Progress Journal"};
    for (int i = 0; i < 5; ++i) {
        auto* item = new QRadioButton(QLatin1String(items[i]), ragChoice);
        item->setObjectName(QStringLiteral("ragChoice_%1").arg(i));
        // The button's id is its index, 0 to 4. Next turns it into the operation number by adding
        // one, so the order of the texts above must follow the order of the operations.
        ragChoiceGroup->addButton(item, i);
        choices->addWidget(item);
        ragChoiceItems[static_cast<std::size_t>(i)] = item;
    }
    choices->addStretch();

    // tsAC_Step1
    tsAC_Step1 = AddPage("tsAC_Step1");
    AddText(tsAC_Step1, QStringLiteral("Select your new class from the list below. The following "
                                       "pages will help set up your first level in the new "
                                       "class."));
    cbAC_Class = AddCombo(tsAC_Step1, "cbAC_Class");
    lbAC_Domains = AddText(
        tsAC_Step1,
        QStringLiteral("If your new class should have Domains assigned, choose them here:"));
    cbAC_Domain1 = AddCombo(tsAC_Step1, "cbAC_Domain1");
    cbAC_Domain2 = AddCombo(tsAC_Step1, "cbAC_Domain2");
    static_cast<QVBoxLayout*>(tsAC_Step1->layout())->addStretch();

    // tsAL_Step1
    tsAL_Step1 = AddPage("tsAL_Step1");
    AddText(tsAL_Step1, QStringLiteral("Choose from one of your existing classes below. This is "
                                       "the class in which you will gain a new level. (To add a "
                                       "level as a new class, click Back and choose \"Add a new "
                                       "Class\")."));
    cbAL_Class = AddCombo(tsAL_Step1, "cbAL_Class");
    static_cast<QVBoxLayout*>(tsAL_Step1->layout())->addStretch();

    // tsRC_Step1
    tsRC_Step1 = AddPage("tsRC_Step1");
    AddText(tsRC_Step1, QStringLiteral("Choose which of your classes to remove. You can review "
                                       "all of the levels in that class, below. (All of these "
                                       "levels will also be removed.)"));
    cbRC_Class = AddCombo(tsRC_Step1, "cbRC_Class");
    cbRC_Level = AddCombo(tsRC_Step1, "cbRC_Level");
    meRC_Review = AddMemo(tsRC_Step1, "meRC_Review");

    // tsRL_Step1
    tsRL_Step1 = AddPage("tsRL_Step1");
    AddText(tsRL_Step1, QStringLiteral("Review and select a level to remove."));
    cbRL_Level = AddCombo(tsRL_Step1, "cbRL_Level");
    meRL_Review = AddMemo(tsRL_Step1, "meRL_Review");

    // tsPJ_Review
    tsPJ_Review = AddPage("tsPJ_Review");
    AddText(tsPJ_Review, QStringLiteral("Review, select level to edit, and click Next."));
    cbPJ_Review = AddCombo(tsPJ_Review, "cbPJ_Review");
    mePJ_Review = AddMemo(tsPJ_Review, "mePJ_Review");

    // tsPJ_Step1
    tsPJ_Step1 = AddPage("tsPJ_Step1");
    AddTitle(tsPJ_Step1, 1);
    lbPJ_HP = AddText(tsPJ_Step1, QStringLiteral("Hit points added for this level (0 - 255):"));
    edPJ_HP = new QLineEdit(tsPJ_Step1);
    edPJ_HP->setObjectName(QStringLiteral("edPJ_HP"));
    edPJ_HP->setMaxLength(3);
    edPJ_HP->setFixedWidth(60);
    tsPJ_Step1->layout()->addWidget(edPJ_HP);
    AddText(tsPJ_Step1, QStringLiteral("Ability point added for this level:"));
    cbPJ_Ability = AddCombo(tsPJ_Step1, "cbPJ_Ability");
    // This extra first row stands for "no ability point" and shifts the six abilities to rows 1 to
    // 6.
    cbPJ_Ability->addItem(QStringLiteral("( None )"));
    for (const char* ability : AbilityNames)
        cbPJ_Ability->addItem(QLatin1String(ability));
    cbPJ_Ability->setCurrentIndex(0);
    static_cast<QVBoxLayout*>(tsPJ_Step1->layout())->addStretch();

    // tsPJ_Step2
    tsPJ_Step2 = AddPage("tsPJ_Step2");
    AddTitle(tsPJ_Step2, 2);
    AddText(tsPJ_Step2, QStringLiteral("Assigned skill points for this level:"));
    lbPJ_SkillPoints = AddText(tsPJ_Step2, QString());
    lbPJ_SkillPoints->setObjectName(QStringLiteral("lbPJ_SkillPoints"));
    vlPJ_Skills = new TValueGrid(210, 57, 127, tsPJ_Step2);
    vlPJ_Skills->setObjectName(QStringLiteral("vlPJ_Skills"));
    vlPJ_Skills->setFont(PageFont(false));
    tsPJ_Step2->layout()->addWidget(vlPJ_Skills);

    // tsPJ_Step3
    tsPJ_Step3 = AddPage("tsPJ_Step3");
    AddTitle(tsPJ_Step3, 3);
    AddText(tsPJ_Step3, QStringLiteral("Assigned Feats for this level:"));
    clPJ_Feats = new QListWidget(tsPJ_Step3);
    clPJ_Feats->setObjectName(QStringLiteral("clPJ_Feats"));
    clPJ_Feats->setFont(PageFont(false));
    tsPJ_Step3->layout()->addWidget(clPJ_Feats);

    // tsPJ_Step4 (no step leads here)
    tsPJ_Step4 = AddPage("tsPJ_Step4");
    AddTitle(tsPJ_Step4, 4);
    AddText(tsPJ_Step4, QStringLiteral("Spells learned at this level:"));
    static_cast<QVBoxLayout*>(tsPJ_Step4->layout())->addStretch();

    // tsPJ_Step5
    tsPJ_Step5 = AddPage("tsPJ_Step5");
    AddTitle(tsPJ_Step5, 5);
    AddText(tsPJ_Step5, QStringLiteral("Review your choices made, and click Finish to finalize. "
                                       "(You will still need to Save your file.)"));
    mePJ_Summary = AddMemo(tsPJ_Step5, "mePJ_Summary");
}

// Ties the controls to their handlers. The plain level pickers pass their row on as the level
// index, while the one on the class removal page goes through RemoveClassTable, since it lists
// only part of the levels.
void TfmCLW::ConnectControls() {
    connect(btNext, &QPushButton::clicked, this, &TfmCLW::btNextClick);
    connect(btBack, &QPushButton::clicked, this, &TfmCLW::btBackClick);
    connect(btCancel, &QPushButton::clicked, this, &TfmCLW::btCancelClick);
    connect(ragChoiceGroup, &QButtonGroup::idClicked, this, [this] {
        // idClicked comes from a user's click and not from SetChoice, so after a choice made in
        // code ShowStep sets the button. On later pages the choice no longer decides whether Next
        // is enabled.
        if (Step == 0) btNext->setEnabled(ChoiceIndex() >= 0);
    });
    connect(cbRC_Class, &QComboBox::currentIndexChanged, this, &TfmCLW::RemoveClassChanged);
    connect(cbAC_Class, &QComboBox::currentIndexChanged, this, &TfmCLW::AddClassChanged);
    connect(cbRC_Level, &QComboBox::currentIndexChanged, this, &TfmCLW::RemoveClassLevelChanged);
    connect(cbRL_Level, &QComboBox::currentIndexChanged, this,
            [this](int i) { ShowJournal(i, meRL_Review); });
    connect(cbPJ_Review, &QComboBox::currentIndexChanged, this,
            [this](int i) { ShowJournal(i, mePJ_Review); });
    connect(edPJ_HP, &QLineEdit::textChanged, this, &TfmCLW::edPJ_HPChange);
    connect(vlPJ_Skills, &QTableWidget::itemChanged, this, &TfmCLW::ShowSkillPoints);
    connect(edPJ_HP, &QLineEdit::editingFinished, this, &TfmCLW::edPJ_HPChange);
}

// ---- showing -----------------------------------------------------------------------------

int TfmCLW::Execute() {
    // When FormShow refuses the character it has already called done, so result() gives Rejected
    // without the dialog being shown.
    if (!FormShow()) return result();
    // Opens straight on a given level when the journal is chosen. JournalLevel counts from 1: for
    // 3 the wizard steps to the review page and selects row 2, whose handler makes that the
    // current level. For 1 the page already stands on row 0.
    if (JournalLevel > 0 && JournalLevel <= PC.LevelCount() && ChoiceIndex() == OpJournal - 1) {
        btNextClick();
        if (pgWiz->currentWidget() == tsPJ_Review) cbPJ_Review->setCurrentIndex(JournalLevel - 1);
    }
    return exec();
}

// Prepares the wizard for one run: checks the character, limits the operations, refills the skill
// and feat rows and shows the page for the current step. It runs before the first display and
// again for each further task. On false it has closed the dialog as rejected.
bool TfmCLW::FormShow() {
    if (!PC.Loaded()) {
        QDialog::done(QDialog::Rejected);
        return false;
    }
    if (!IsPlayerWithLevels(Data())) {
        if (UI) UI->ShowMessage(CLWNotAPCMessage);
        QDialog::done(QDialog::Rejected);
        return false;
    }

    // Unavailable operations stay so while the window exists.
    const int classes = PC.ClassCount();
    const int levels = PC.LevelCount();
    // A class can be added below three classes and 20 levels, a level below 20 levels. Removing
    // needs at least two of the kind, so that one is left.
    if (classes >= 3 || levels >= 20) ragChoiceItems[0]->setEnabled(false);
    if (classes < 2) ragChoiceItems[1]->setEnabled(false);
    if (levels >= 20) ragChoiceItems[2]->setEnabled(false);
    if (levels < 2) ragChoiceItems[3]->setEnabled(false);
    // The journal, item 4, is never disabled, so it takes over when nothing is chosen or the
    // chosen operation is not available. That also covers a second run, where adding a third class
    // has just ruled out the earlier choice.
    const int chosen = ChoiceIndex();
    if (chosen < 0 || !ragChoiceItems[static_cast<std::size_t>(chosen)]->isEnabled()) SetChoice(4);

    // The number of rows follows the character's own SkillList, not the list of names. Rows
    // without a name are still shown, under the substitute from SkillName.
    const int skills = PC.ListCount("SkillList");
    vlPJ_Skills->SetRowCount(skills);
    for (int r = 0; r < skills; ++r)
        vlPJ_Skills->SetName(r, ToQt(SkillName(r)));

    // Emptied first because a further run fills the list again. The rows keep the order of the
    // "Feats" list, and its "index" column translates between a row and a feat number.
    clPJ_Feats->clear();
    for (const std::string& feat : Lists.ListValues("Feats")) {
        auto* item = new QListWidgetItem(ToQt(feat), clPJ_Feats);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
    ShowStep();
    return true;
}

// Gives -1 when no button is checked; otherwise the id, 0 to 4.
int TfmCLW::ChoiceIndex() const {
    return ragChoiceGroup->checkedId();
}

// Checks item i, or clears the choice for any number outside 0 to 4.
void TfmCLW::SetChoice(int i) {
    if (i >= 0 && i < 5) {
        ragChoiceItems[static_cast<std::size_t>(i)]->setChecked(true);
        return;
    }
    // An exclusive group does not let its checked button be unchecked, so exclusivity is lifted
    // while all are cleared.
    ragChoiceGroup->setExclusive(false);
    for (QRadioButton* item : ragChoiceItems)
        item->setChecked(false);
    ragChoiceGroup->setExclusive(true);
}

// Maps operation and step to a page. Step 0 is the choice page for every operation, and the two
// removals have a single page of their own. Adding and the journal differ only at step 1 and share
// the editing pages from step 2 on.
QWidget* TfmCLW::PageFor(int operation, int step) const {
    if (operation == OpNone || step == 0) return tsFirstChoice;
    if (operation == OpRemoveClass) return tsRC_Step1;
    if (operation == OpRemoveLevel) return tsRL_Step1;
    if (step == 1) {
        if (operation == OpAddClass) return tsAC_Step1;
        if (operation == OpAddLevel) return tsAL_Step1;
        return tsPJ_Review;
    }
    QWidget* const edit[] = {tsPJ_Step1, tsPJ_Step2, tsPJ_Step3, tsPJ_Step5};
    // Step 2 gives the first editing page, step 4 the third (tsPJ_Step3) and step 5 the summary;
    // the clamp keeps the index inside the four entries.
    return edit[std::clamp(step - 2, 0, 3)];
}

// Brings the window in line with Operation and Step, so both must be set before the call. Whatever
// changes them ends here, directly or through FormShow.
void TfmCLW::ShowStep() {
    QWidget* page = PageFor(Operation, Step);
    pgWiz->setCurrentWidget(page);
    PageShown(page);
    pnImg->ShowNext();
    btBack->setEnabled(Step > 0);
    // StepCounts has no slot for "no operation", hence the test before using Operation - 1 as an
    // index.
    const int count = Operation > OpNone ? StepCounts[static_cast<std::size_t>(Operation - 1)] : 0;
    btNext->setEnabled((Step >= 1 && Step <= count) || (Step == 0 && ChoiceIndex() >= 0));
}

// Fills the pages that depend on the character's present state, each time they appear. The editing
// pages are left out on purpose: LoadLevel fills them once at step 2, so moving between them keeps
// what was typed.
void TfmCLW::PageShown(QWidget* page) {
    if (page == tsAC_Step1) {
        // Classes already held are dropped from the offer by comparing names; another level in one
        // of them goes through the add level page instead.
        std::vector<std::string> held;
        for (int i = 0; i < PC.ClassCount(); ++i)
            held.push_back(Lists.NameOfClass(PC.ClassId(i)));
        QStringList offered;
        for (const std::string& name : Lists.FilterValues("Classes", "value", "true", "elc"))
            if (std::find(held.begin(), held.end(), name) == held.end())
                offered.push_back(ToQt(name));
        FillCombo(cbAC_Class, offered, 0);
        QStringList domains;
        for (const std::string& name : Lists.ListValues("Domains"))
            domains.push_back(ToQt(name));
        // Both domain boxes start with nothing chosen, and AddClass writes no domain for a box
        // left that way.
        FillCombo(cbAC_Domain1, domains, -1);
        FillCombo(cbAC_Domain2, domains, -1);
        // FillCombo has blocked the signal, so the domain boxes are shown or hidden for the first
        // class by hand.
        AddClassChanged();
    } else if (page == tsAL_Step1) {
        QStringList classes;
        for (int i = 0; i < PC.ClassCount(); ++i)
            classes.push_back(ToQt(PC.ClassName(i)));
        FillCombo(cbAL_Class, classes, 0);
    } else if (page == tsRC_Step1) {
        // btNextClick has already written "&Finish" for the last step; this runs later, through
        // ShowStep, and so wins.
        btNext->setText(QStringLiteral("&Remove"));
        const int classes = PC.ClassCount();
        QStringList names;
        for (int i = 0; i < classes; ++i)
            names.push_back(ToQt(PC.ClassName(i)));
        // One place per ClassList Entry: characters with more than three classes exist.
        RemoveClassTable.assign(static_cast<std::size_t>(classes), {});
        // Sorts the level indices by class, in ascending order. With classes A and B taken as A,
        // A, B, A the table becomes {0, 1, 3} and {2}. RemoveClass relies on this order.
        const int levels = PC.LevelCount();
        for (int n = 0; n < levels; ++n) {
            const int classId = PC.LevelClassId(n);
            for (int a = 0; a < classes; ++a)
                if (PC.ClassId(a) == classId) {
                    RemoveClassTable[static_cast<std::size_t>(a)].push_back(n);
                    // A level belongs to the first entry with its class id. Without the break a
                    // class listed twice would claim the same level twice, and it would be removed
                    // twice.
                    break;
                }
        }
        FillCombo(cbRC_Class, names, 0);
        RemoveClassChanged();
    } else if (page == tsRL_Step1) {
        btNext->setText(QStringLiteral("&Remove"));
        const int levels = PC.LevelCount();
        FillCombo(cbRL_Level, LevelItems(PC), levels - 1);
        // Besides filling the memo this makes the last level the current one, which is the level
        // Finish removes if the picker is not touched.
        ShowJournal(levels - 1, meRL_Review);
    } else if (page == tsPJ_Review) {
        FillCombo(cbPJ_Review, LevelItems(PC), 0);
        ShowJournal(0, mePJ_Review);
    } else if (page == tsPJ_Step5) {
        // Built anew on each visit, so changes made after going Back show up.
        mePJ_Summary->setPlainText(SummaryText());
    }
}

void TfmCLW::AddClassChanged() {
    // Only a class with domains offers them; a hidden box chooses none.
    const bool domains = Lists.LookupText("Classes", "domains", FromQt(cbAC_Class->currentText()),
                                          "value") == "true";
    for (QWidget* widget :
         std::initializer_list<QWidget*>{lbAC_Domains, cbAC_Domain1, cbAC_Domain2})
        widget->setVisible(domains);
    if (!domains) {
        cbAC_Domain1->setCurrentIndex(-1);
        cbAC_Domain2->setCurrentIndex(-1);
    }
}

// Lists the levels of the chosen class. The rows count within that class: for levels {0, 1, 3} row
// 2 reads "Level 4".
void TfmCLW::RemoveClassChanged() {
    const int a = cbRC_Class->currentIndex();
    QStringList items;
    if (a >= 0 && a < static_cast<int>(RemoveClassTable.size()))
        for (int n : RemoveClassTable[static_cast<std::size_t>(a)])
            items.push_back(QStringLiteral("Level ") + LevelNumber(n));
    // The refill is silent, so the review below is updated by the direct call that follows.
    FillCombo(cbRC_Level, items, 0);
    RemoveClassLevelChanged();
}

// Turns the row within the class back into a level index and shows that level. The level picked
// here is only for reading: removal takes all levels of the class.
void TfmCLW::RemoveClassLevelChanged() {
    const int a = cbRC_Class->currentIndex();
    const int i = cbRC_Level->currentIndex();
    meRC_Review->clear();
    if (a < 0 || a >= static_cast<int>(RemoveClassTable.size())) return;
    const std::vector<int>& place = RemoveClassTable[static_cast<std::size_t>(a)];
    if (i < 0 || i >= static_cast<int>(place.size())) return;
    ShowJournal(place[static_cast<std::size_t>(i)], meRC_Review);
}

// Shows level k in a memo and makes it the current level, which is how a picker selects what will
// be edited or removed. An index out of range only empties the memo and leaves CurrentLevel
// unchanged.
void TfmCLW::ShowJournal(int k, QPlainTextEdit* memo) {
    memo->clear();
    if (k < 0 || k >= PC.LevelCount()) return;
    CurrentLevel = k;
    memo->setPlainText(JournalText(k));
}

// A row beyond the list of names still gets a text, since a character's SkillList can be longer
// than that list.
std::string TfmCLW::SkillName(int r) const {
    if (r >= 0 && r < static_cast<int>(SkillNames.size()))
        return SkillNames[static_cast<std::size_t>(r)];
    return "*Unlisted Skill*";
}

// Describes a stored level, and on the way sets CurrentClassName, which the page titles and the
// summary use for a journal edit.
QString TfmCLW::JournalText(int k) {
    if (k < 0 || k >= PC.LevelCount()) return QString();
    QStringList lines;
    const QString number = LevelNumber(k);
    // The underscores fill up after the number so that the heading is 30 characters wide for any
    // level: "7" is followed by 21 of them, "12" by 20.
    lines << QStringLiteral("__Level ") + number + QString(22 - number.size(), u'_');
    lines << QString();
    CurrentClassName = PC.LevelClassName(k);
    lines << QStringLiteral("Class: ") + ToQt(CurrentClassName);
    lines << QString();
    lines << QStringLiteral("Hit points: ") + ToQt(PC.GetText(LevelPath("LvlStatHitDie", k)));
    lines << QString();
    // A value outside 0 to 5 names no ability, and the line is left out.
    const int ability = PC.GetInt(LevelPath("LvlStatAbility", k));
    if (ability >= 0 && ability <= 5) {
        lines << QStringLiteral("Ability gain: ") + QLatin1String(AbilityNames[ability]) +
                     QStringLiteral(" +1");
        lines << QString();
    }
    lines << QStringLiteral("Skills:");
    const std::string ranks = LevelPath("SkillList", k) + ":Rank";
    for (int m = 0; m < PC.SkillCount(k); ++m) {
        const int rank = PC.GetInt(At(ranks, m));
        if (rank > 0)
            lines << QStringLiteral("   ") + ToQt(SkillName(m)) + QStringLiteral(": +") +
                         QString::number(rank);
    }
    lines << QString();
    const int feats = PC.FeatCount(k);
    if (feats > 0) {
        lines << QStringLiteral("Feats:");
        const std::string list = LevelPath("FeatList", k) + ":Feat";
        for (int m = 0; m < feats; ++m)
            lines << QStringLiteral("   ") +
                         ToQt(Lists.LookupText("Feats", "value", PC.GetInt(At(list, m)), "feat"));
        lines << QString();
    }
    return lines.join(u'\n');
}

// Reads the controls and not the character, because nothing typed on the pages is stored before
// Finish. The heading appears only when an existing level is edited.
QString TfmCLW::SummaryText() {
    QStringList lines;
    if (Operation == OpJournal) {
        lines << QStringLiteral("Modify existing level ") + LevelNumber(CurrentLevel) +
                     QStringLiteral(" (") + ToQt(CurrentClassName) + QStringLiteral(")");
        lines << QString();
    }
    lines << QStringLiteral("Hit points: ") + edPJ_HP->text() << QString();
    lines << QStringLiteral("Ability gain: ") + cbPJ_Ability->currentText() << QString();
    lines << QStringLiteral("Skill points:");
    for (int r = 0; r < vlPJ_Skills->rowCount(); ++r) {
        const int value = vlPJ_Skills->Value(r);
        if (value > 0)
            lines << QStringLiteral("  ") + ToQt(SkillName(r)) + QStringLiteral(" +") +
                         QString::number(value);
    }
    lines << QString() << QStringLiteral("Feats:");
    for (int i = 0; i < clPJ_Feats->count(); ++i)
        if (clPJ_Feats->item(i)->checkState() == Qt::Checked) lines << clPJ_Feats->item(i)->text();
    lines << QString();
    return lines.join(u'\n');
}

// Skill points of the current level from the class's base and the Intelligence modifier, or -1
// when the class has no known base. Base 4 with +2 gives 6, or 24 at the first level; base 2 with
// -3 would give -1 and is raised to 1, or 4 at the first level.
int TfmCLW::SkillPointsToSpend() {
    const int k = CurrentLevel;
    const int base =
        Lists.LookupInt("Classes", "skillpoints", PC.GetInt(LevelPath("LvlStatClass", k)), "class");
    if (base < 0) return -1;
    // At least one point a level; four times as many at the first.
    const int perLevel = std::max(1, base + PC.AbilityModifier(PC.Int()));
    return k == 0 ? 4 * perLevel : perLevel;
}

// Compares the ranks in the grid with the points available. It runs on every changed cell, also
// before any level has been chosen, hence the test of CurrentLevel. The label only informs: with 8
// points and 10 spent it reads "Left: -2", and WriteLevel does not look at it.
void TfmCLW::ShowSkillPoints() {
    if (CurrentLevel < 0) {
        lbPJ_SkillPoints->clear();
        return;
    }
    int given = 0;
    int points = -1;
    // The rules are optional. A negative total from them means they have no answer, and the
    // simpler count below takes over.
    if (SkillPointsByRules) {
        // The rules count a cross-class rank at its cost.
        const TRulesSkillPoints rules = SkillPointsByRules(CurrentLevel);
        points = rules.Points;
        if (points >= 0)
            for (int r = 0; r < vlPJ_Skills->rowCount(); ++r) {
                const auto row = static_cast<std::size_t>(r);
                // A row without a cost counts 1 a rank, and a cost below 1 is raised to 1. Three
                // ranks at cost 2 use 6 points.
                const int cost = row < rules.Costs.size() ? rules.Costs[row] : 1;
                given += vlPJ_Skills->Value(r) * std::max(1, cost);
            }
    }
    // Without the rules each rank counts as one point, against the total worked out from the class
    // and Intelligence.
    if (points < 0) {
        given = 0;
        for (int r = 0; r < vlPJ_Skills->rowCount(); ++r)
            given += vlPJ_Skills->Value(r);
        points = SkillPointsToSpend();
    }
    // No total is known here either, so only the sum of the ranks can be shown.
    if (points < 0) {
        lbPJ_SkillPoints->setText(QStringLiteral("Ranks given: %1").arg(given));
        return;
    }
    lbPJ_SkillPoints->setText(
        QStringLiteral("Points to spend: %1   Left: %2").arg(points).arg(points - given));
}

// Keeps the hit point field inside FHPLow to FHPHigh as it is typed: with 1 to 10, entering 25
// becomes 10. Setting the corrected text raises textChanged again, and the flag makes that inner
// call return at once.
void TfmCLW::edPJ_HPChange() {
    if (FFillingHP) return;
    FFillingHP = true;
    const QString text = edPJ_HP->text();
    const QString limited = QString::number(std::clamp(LeadingNumber(text), FHPLow, FHPHigh));
    if (limited != text) edPJ_HP->setText(limited);
    FFillingHP = false;
}

// ---- navigation --------------------------------------------------------------------------

void TfmCLW::btNextClick() {
    // Busy while the pages change; Finish asks its questions with the normal cursor.
    auto hourglass = std::make_unique<TUIHourglass>(UI);
    // A skill cell still being edited counts like any other entry.
    vlPJ_Skills->CommitEdit();
    // The operation is taken only on the first page and stays fixed until the wizard returns
    // there.
    if (Step == 0 && ChoiceIndex() >= 0) Operation = ChoiceIndex() + 1;
    if (Operation == OpNone) return;
    const int count = StepCounts[static_cast<std::size_t>(Operation - 1)];
    // Moving past the last step is what triggers the finish. For an operation with one page the
    // first click leads to step 1 and labels the button, and the second makes Step 2, which is
    // past the count.
    if (Step <= count) {
        ++Step;
        if (Step == count) btNext->setText(QStringLiteral("&Finish"));
    }
    // Reached by Next from step 1. A removal being finished can pass here too with Step at 2,
    // which is why each action tests the operation.
    if (Step == 2) {
        if (Operation == OpAddClass || Operation == OpAddLevel) {
            // Snapshot and history must both be taken before anything is added: the first lets
            // Back and Cancel undo the addition, the second lets Finish count the new level as a
            // change to the totals.
            FAdded = std::make_unique<TStructureSnapshot>(Data());
            FAddedHistory = ReadLevelHistory(Data());
        }
        if (Operation == OpAddClass) AddClass();
        if (Operation == OpAddLevel) AddNewLevel();
        if (Operation == OpAddClass || Operation == OpAddLevel || Operation == OpJournal)
            LoadLevel();
    }
    if (Step <= count) {
        ShowStep();
        return;
    }
    hourglass.reset();
    FinishTask();
}

// Goes one step back. The undo has to come before ShowStep, because the page at step 1 is filled
// from the character: a class still in place would be missing from the classes offered.
void TfmCLW::btBackClick() {
    vlPJ_Skills->CommitEdit();
    if (Step > 0) --Step;
    // Back before the page that added the class or level: it is taken back, so that Next adds
    // it once again and not a second time.
    if (Step < 2) UndoAdded();
    if (Step == 0) Operation = OpNone;
    // A step back leaves the last page, so the button can no longer read "Finish" or "Remove".
    btNext->setText(QStringLiteral("&Next >"));
    ShowStep();
}

// Closes only after a Yes; any other answer leaves pages and character as they are.
void TfmCLW::btCancelClick() {
    if (UI && UI->MessageDlg(CLWCancelQuestion, TMsgDlgType::Confirmation, mbYes | mbNo) ==
                  TModalResult::Yes) {
        // A cancelled wizard leaves the character as it found it.
        UndoAdded();
        // The base class is called by name because the overriding reject leads back to this method
        // and would ask again.
        QDialog::reject();
    }
}

// Puts the character back to before the addition, and does nothing when none is pending, so
// callers need not check. Clearing FAdded matters as well: LoadLevel takes it as the sign of a
// freshly added level.
void TfmCLW::UndoAdded() {
    if (!FAdded) return;
    FAdded->Restore();
    FAdded.reset();
    FAddedHistory = {};
}

// Esc and the window's close box end up here, so they ask the same question as the Cancel button.
void TfmCLW::reject() {
    btCancelClick();
}

// ---- level operations --------------------------------------------------------------------

void TfmCLW::AddClass() {
    // Adds the class chosen on the page to ClassList, with its domains, and then its first level.
    // The name is kept for the titles, since a level just added was not shown by a picker that
    // would have set it.
    CurrentClassName = FromQt(cbAC_Class->currentText());
    const int classId = Lists.LookupInt("Classes", "class", CurrentClassName, "value");
    TNwnData& data = Data();
    SetElementInt(data, "ClassList:Class", classId, true, TypeINT32);
    // The entry starts with no levels; its first one is added by the AddLevel call below, once the
    // entry is there.
    SetElementInt(data, "ClassList:ClassLevel[_]", 0, true, TypeINT16);
    const std::pair<QComboBox*, const char*> domains[] = {{cbAC_Domain1, "ClassList:Domain1[_]"},
                                                          {cbAC_Domain2, "ClassList:Domain2[_]"}};
    // A box without a choice writes no domain field at all.
    for (const auto& [combo, path] : domains)
        if (combo->currentIndex() >= 0)
            SetElementInt(
                data, path,
                Lists.LookupInt("Domains", "domain", FromQt(combo->currentText()), "value"), true,
                TypeUINT8);
    AddLevel(data, classId, false);
    // The new level is the last in the history, and LoadLevel, which follows in btNextClick, reads
    // it from there.
    CurrentLevel = PC.LevelCount() - 1;
}

void TfmCLW::AddNewLevel() {
    // Like AddClass but without a new ClassList entry. The class is found by the name shown in the
    // box, not by its row.
    CurrentClassName = FromQt(cbAL_Class->currentText());
    const int classId = Lists.LookupInt("Classes", "class", CurrentClassName, "value");
    AddLevel(Data(), classId, false);
    CurrentLevel = PC.LevelCount() - 1;
}

// Copies the level at CurrentLevel into the editing pages. It runs each time step 2 is reached by
// Next, so entries made before going back to step 1 are replaced.
void TfmCLW::LoadLevel() {
    const int k = CurrentLevel;
    const QString title = QStringLiteral("Level ") + LevelNumber(k) + QStringLiteral(" (") +
                          ToQt(CurrentClassName) + QStringLiteral(")");
    for (QLabel* label : statPJ_Title)
        label->setText(title);
    // A roll lies within 1..the class's hit die; a stored roll outside stays as it is unless
    // typed over. A level just added starts at the die.
    const int roll = PC.GetInt(LevelPath("LvlStatHitDie", k));
    const int die = ClassHitDie(PC.GetInt(LevelPath("LvlStatClass", k)));
    const bool fresh = FAdded != nullptr;
    // The widest range, kept when the class's hit die is not known. With a die of 10 a stored 14
    // gives 1 to 14, a stored 0 gives 0 to 10, and a new level gives 1 to 10.
    FHPLow = 0;
    FHPHigh = 255;
    if (die > 0) {
        FHPLow = fresh ? 1 : std::clamp(roll, 0, 1);
        FHPHigh = std::max(die, roll);
    }
    lbPJ_HP->setText(
        QStringLiteral("Hit points added for this level (%1 - %2):").arg(FHPLow).arg(FHPHigh));
    // The range must be set before this line, as changing the text runs the clamp. A new level
    // without a roll is shown with the full die, 10 for a die of 10.
    edPJ_HP->setText(QString::number(fresh && die > 0 && roll <= 0 ? die : roll));
    // setText raises no signal when the text stays the same, so the clamp is called once directly.
    edPJ_HPChange();
    const int ability = PC.GetInt(LevelPath("LvlStatAbility", k));
    cbPJ_Ability->setCurrentIndex(ability >= 0 && ability <= 5 ? ability + 1 : 0);
    const std::string ranks = LevelPath("SkillList", k) + ":Rank";
    for (int r = 0; r < vlPJ_Skills->rowCount(); ++r)
        vlPJ_Skills->Validate(r, ToQt(PC.GetText(At(ranks, r))));
    ShowSkillPoints();
    // The checks of the level loaded before are cleared first, as only this level's feats are set
    // below.
    for (int i = 0; i < clPJ_Feats->count(); ++i)
        clPJ_Feats->item(i)->setCheckState(Qt::Unchecked);
    const std::string feats = LevelPath("FeatList", k) + ":Feat";
    const int count = PC.ListCount(LevelPath("FeatList", k));
    for (int m = 0; m < count; ++m) {
        const int item = Lists.LookupInt("Feats", "index", PC.GetInt(At(feats, m)), "feat");
        if (item >= 0 && item < clPJ_Feats->count())
            clPJ_Feats->item(item)->setCheckState(Qt::Checked);
    }
}

// Writes the editing pages into the level at CurrentLevel and reads the values back. It can return
// false with part of the level written; FinishTask then restores the whole structure.
bool TfmCLW::WriteLevel() {
    TNwnData& data = Data();
    const int k = CurrentLevel;
    TBicElement* history = data.FindElement("LvlStatList");
    // The type is tested before the value is used as a list, so a history that is missing or of
    // another type ends here with nothing written.
    if (!history->IsValid() || history->Type != TypeLIST || !history->Value.List()) return false;
    TBicEntry* level = history->Value.List()->EntryAt(k);
    if (!level) return false;

    // The bounds are the ones LoadLevel set for this level, so both must work on the same
    // CurrentLevel.
    const int hp = std::clamp(LeadingNumber(edPJ_HP->text()), FHPLow, FHPHigh);
    SetElementInt(data, LevelPath("LvlStatHitDie", k), hp, false, TypeUINT8);
    if (cbPJ_Ability->currentIndex() > 0)
        SetElementInt(data, LevelPath("LvlStatAbility", k), cbPJ_Ability->currentIndex() - 1, false,
                      TypeUINT8);
    const std::string skills = LevelPath("SkillList", k);
    // A level without a SkillList gets an empty one first, to give the ranks below a place.
    if (!ElementExists(data, skills)) AddListElement(data, "SkillList", level);
    for (int r = 0; r < vlPJ_Skills->rowCount(); ++r)
        SetElementInt(data, At(skills + ":Rank", r), vlPJ_Skills->Value(r), false, TypeUINT8);
    const std::string feats = LevelPath("FeatList", k);
    // The feats are not compared one by one: an existing list is emptied, a missing one is
    // created, and the checked rows are then added in order.
    TBicElement* featList = data.FindElement(feats);
    if (featList->IsValid() && featList->Type == TypeLIST && featList->Value.List())
        data.ClearList(featList->Value.List());
    else if (!featList->IsValid())
        AddListElement(data, "FeatList", level);
    int checked = 0;
    for (int i = 0; i < clPJ_Feats->count(); ++i)
        if (clPJ_Feats->item(i)->checkState() == Qt::Checked) {
            // Turns the row back into a feat number, the reverse of the lookup in LoadLevel.
            SetElementInt(data, feats + ":Feat", Lists.LookupInt("Feats", "feat", i, "index"), true,
                          TypeUINT16);
            ++checked;
        }

    // A level whose fields do not take the values (a damaged history) fails the Finish.
    if (GetElementInt(data, LevelPath("LvlStatHitDie", k)) != hp) return false;
    for (int r = 0; r < vlPJ_Skills->rowCount(); ++r)
        if (GetElementInt(data, At(skills + ":Rank", r)) != vlPJ_Skills->Value(r)) return false;
    // The list was emptied before, so a count that differs from the checked rows means that some
    // feat was not stored.
    return GetListCount(data, feats) == checked;
}

// The level indices of the chosen class as a copy for the question, empty when no class is chosen.
std::vector<int> TfmCLW::ClassLevelsToRemove() const {
    const int a = cbRC_Class->currentIndex();
    if (a < 0 || a >= static_cast<int>(RemoveClassTable.size())) return {};
    return RemoveClassTable[static_cast<std::size_t>(a)];
}

// Adds to the question what would be lost. Without a description of the levels the bare question
// is returned.
std::string TfmCLW::RemovalQuestion(const char* question, const std::vector<int>& levels) {
    std::string text = question;
    // A message box has to fit the screen: a long class lists its first levels by name.
    constexpr std::size_t shown = 10;
    const std::vector<int> listed(levels.begin(),
                                  levels.begin() +
                                      static_cast<std::ptrdiff_t>(std::min(levels.size(), shown)));
    const std::vector<std::string> lines = DescribeLevels(Data(), Lists, listed);
    if (lines.empty()) return text;
    text += "\r\rThese go, with what they brought to the totals:";
    for (const std::string& line : lines)
        text += "\r" + line;
    // For 14 levels ten are described and the last line reads "and 4 more levels of this class".
    if (levels.size() > shown)
        text += "\rand " + std::to_string(levels.size() - shown) + " more levels of this class";
    return text;
}

// Removes the levels of the chosen class one by one. For {0, 1, 3} the order is 3, 1, 0; starting
// with 0 would turn level 3 into 2 before its turn came. A failure in the middle leaves earlier
// removals in place for FinishTask to restore.
bool TfmCLW::RemoveClass() {
    const int a = cbRC_Class->currentIndex();
    if (a < 0 || a >= static_cast<int>(RemoveClassTable.size())) return false;
    const std::vector<int>& place = RemoveClassTable[static_cast<std::size_t>(a)];
    // Highest index first, so that the lower indices stay valid.
    for (auto it = place.rbegin(); it != place.rend(); ++it)
        if (!RemoveLevel(Data(), *it)) return false;
    return true;
}

// Carries out the operation as a whole or not at all. Step failures and exceptions meet in "done",
// and the rebuilding of the totals lies inside the try block, so a failure there also restores the
// character.
void TfmCLW::FinishTask() {
    TNwnData& data = Data();
    TStructureSnapshot before(data);
    // The totals move by what this operation changes in the history, from before a class or
    // level was added.
    const TLevelHistory history = FAdded ? FAddedHistory : ReadLevelHistory(data);
    // The two flags keep a declined question apart from a failure. Answering No leaves carriedOut
    // false and done true: nothing is changed or rebuilt, no error is shown, and the wizard goes
    // on to ask about another task.
    bool carriedOut = false;
    bool done = true;
    std::string reason;
    try {
        switch (Operation) {
        case OpRemoveClass:
            if (UI && UI->MessageDlg(RemovalQuestion(RemoveClassQuestion, ClassLevelsToRemove()),
                                     TMsgDlgType::Warning, mbYes | mbNo) == TModalResult::Yes) {
                carriedOut = true;
                done = RemoveClass();
            }
            break;
        // CurrentLevel is the level last shown on the removal page, the same one the question
        // describes.
        case OpRemoveLevel:
            if (UI && UI->MessageDlg(RemovalQuestion(RemoveLevelQuestion, {CurrentLevel}),
                                     TMsgDlgType::Warning, mbYes | mbNo) == TModalResult::Yes) {
                carriedOut = true;
                done = RemoveLevel(data, CurrentLevel);
            }
            break;
        // Adding and journal edits meet here. An added level is already in the history, so only
        // the values from the pages have to be written.
        default:
            carriedOut = true;
            done = WriteLevel();
            break;
        }
        // Totals set on the pages stay unless the history really changed.
        if (carriedOut && done) RebuildFromLevels(data, history);
    } catch (const std::exception& error) {
        done = false;
        reason = error.what();
    }
    // The first restore returns to the moment of Finish, where an added class or level is still
    // present; UndoAdded then takes that away too. In the other order the added level would come
    // back.
    if (!done) {
        before.Restore();
        UndoAdded();
        if (UI)
            UI->ShowMessage(reason.empty() ? FinishFailedMessage
                                           : std::string(FinishFailedMessage) + "\r\r" + reason);
        // Back to the first page: the pages may show levels that are gone again.
        Step = 0;
        Operation = OpNone;
        btNext->setText(QStringLiteral("&Next >"));
        ShowStep();
        return;
    }
    FAdded.reset(); // finished: what was added stays
    FAddedHistory = {};
    RunAgainOrClose();
}

// Starts over on the same window or closes it as accepted. Operation and Step are reset before
// FormShow, which ends by showing the page they stand for. Its result is not needed: if it refuses
// the character, it has closed the dialog itself.
void TfmCLW::RunAgainOrClose() {
    if (UI && UI->MessageDlg(WizardAgainQuestion, TMsgDlgType::Confirmation, mbYes | mbNo) ==
                  TModalResult::Yes) {
        btNext->setText(QStringLiteral("&Next >"));
        Operation = OpNone;
        Step = 0;
        FormShow();
        return;
    }
    QDialog::done(QDialog::Accepted);
}

} // namespace vesk
