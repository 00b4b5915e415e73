/*
 * Leads the user through turning a player character into a creature, the reverse, or an expert
 * change of the fields that set them apart. Step and Mode hold the position: step 0 chooses the
 * mode, the next step shows that mode's page, and going past the last step runs FinishTask.
 * PageShown fills a page each time it comes up, and the Finish functions read the controls back.
 * The tasks change the open character directly, so FinishTask takes a snapshot first and restores
 * it when a task returns false or throws. Saving a copy comes last in a task, so that it contains
 * the changes made before.
 */
#include "ui/wizards/Form_CCW.h"

#include "character/Class_NwnPC.h"
#include "character/Header_NwnDataHL_Rules.h"
#include "documents/Class_EditHeader.h"
#include "documents/Class_NwnFile.h"
#include "documents/Class_PickResInto.h"
#include "structures/Header_Packages.h"
#include "documents/TUserInterface.h"
#include "platform/Header_CodePage.h"
#include "resources/Class_GameInstall.h"
#include "structures/Header_NwnData.h"
#include "structures/Header_NwnDataHL.h"
#include "ui/pages/Header_Frames.h"

#include <QFormLayout>
#include <QIntValidator>
#include <QVBoxLayout>

#include <algorithm>
#include <cctype>
#include <exception>
#include <filesystem>
#include <memory>

namespace vesk {

const char* const CCWCancelQuestion = "Close the CCW without finishing?";
const char* const BlueprintNotSavedMessage =
    "The blueprint could not be saved into that file: it is not a sound package.";
const char* const ExportInfoNotSavedMessage =
    "The export information could not be saved beside the blueprint.";
const char* const HitPointsNotSpreadMessage =
    "The maximum hit points could not be spread over the character's levels.";

namespace {

const char* const AgainQuestion = "Run the wizard again for another task?";
const char* const FailedMessage =
    "The task could not be finished, so the character was left as it was before Finish.";
const char* const ExportInfoName = "ExportInfo";
constexpr std::int32_t ResTypeGff = 2037;

// Indexed by the mode's number, which is also the radio button's id and the place of the mode's
// page in ShowStep. The texts, the buttons and the pages have to keep one order.
const char* const ModeTexts[] = {
    "Convert your PC to an NPC if you plan on saving the character into an ERF and editing in "
    "the Toolset. You should re-convert back to PC after retrieving the altered character from "
    "the Toolset if you plan on playing the character in game. NPCs are NOT playable in "
    "Neverwinter Nights.",
    "Convert an NPC to a PC in order to play that character in the game. (NPCs are NOT designed "
    "to be played in the game.) A character created in the Toolset is an NPC, and MUST be "
    "converted before playing. The Classes and Levels Wizard also requires your character is a "
    "PC before running.",
    "Use the Expert Mode for exacting control over all of the variables that distinguish PCs and "
    "NPCs. This may be necessary for characters with attributes of both PC and NPC, or to "
    "troubleshoot when an NPC does not load in the Toolset properly, or a PC does not load in "
    "the game properly."};

const char* const Preface = "You can customize how your character will be converted<br>"
                            "with the values below. If you're unsure of what any<br>"
                            "value means, leave it at default. Click <b>Finish</b> when done.";
const char* const ExpertPreface = "Your current properties are shown. Changes made will<br>"
                                  "take effect after clicking <b>Finish</b>.";

/// Passes every question on to the window's interface and notes the name the target
/// resource picker gave the blueprint, which its export information names.
class TSaveWatch : public TUserInterface {
public:
    // The inner interface is not owned and may be null. Every question is then answered as if the
    // user had declined it, with Cancel or false.
    explicit TSaveWatch(TUserInterface* inner) : Inner(inner) {}

    std::string ChosenName;

    TModalResult MessageDlg(const std::string& text, TMsgDlgType type, unsigned buttons) override {
        return Inner ? Inner->MessageDlg(text, type, buttons) : TModalResult::Cancel;
    }
    void ShowMessage(const std::string& text) override {
        if (Inner) Inner->ShowMessage(text);
    }
    bool OpenFileDialog(TFileDialogState& state) override {
        return Inner && Inner->OpenFileDialog(state);
    }
    bool SaveFileDialog(TFileDialogState& state) override {
        return Inner && Inner->SaveFileDialog(state);
    }
    bool PickResource(TPickRes& picker) override { return Inner && Inner->PickResource(picker); }
    bool PickResourceInto(TPickResInto& picker) override {
        const bool chosen = Inner && Inner->PickResourceInto(picker);
        // A typed new name wins over the selected row. A row outside the list leaves ChosenName as
        // it was, and if the picker is confirmed more than once the last choice stays.
        if (chosen) {
            if (picker.NewChecked)
                ChosenName = picker.Name;
            else if (picker.Row >= 0 && picker.Row < static_cast<int>(picker.Rows.size()))
                ChosenName = picker.Rows[static_cast<std::size_t>(picker.Row)].Name;
        }
        return chosen;
    }
    bool PickPlayer(TPickPC& picker) override { return Inner && Inner->PickPlayer(picker); }
    bool PickList(TPickList& browser) override { return Inner && Inner->PickList(browser); }
    void EditHeader(TEditHeader& header) override {
        if (Inner) Inner->EditHeader(header);
    }
    void BeginHourglass() override {
        if (Inner) Inner->BeginHourglass();
    }
    void EndHourglass() override {
        if (Inner) Inner->EndHourglass();
    }
    void RepaintOwner() override {
        if (Inner) Inner->RepaintOwner();
    }
    void ProcessMessages() override {
        if (Inner) Inner->ProcessMessages();
    }

private:
    TUserInterface* Inner;
};

/// Puts the document's owner and the structure's resource names back on every exit. A
/// failed save is the wizard's to tell, in its own failure message, so the document keeps it
/// to itself meanwhile.
struct TSaveSetup {
    TNwnFile& Document;
    TUserInterface* Owner;
    std::string ResName, ResTypeText;
    // The old owner and names are copied in the initializer list, before the body puts the watch
    // in place. The watch has to outlive this object, as the document points to it until the
    // destructor runs.
    TSaveSetup(TNwnFile& document, TUserInterface* watch)
        : Document(document), Owner(document.Owner), ResName(document.Package.ResName),
          ResTypeText(document.Package.ResTypeText) {
        Document.Owner = watch;
        Document.ShowsSaveFailure = false;
    }
    ~TSaveSetup() {
        Document.ShowsSaveFailure = true;
        Document.Owner = Owner;
        // The package's interface is reset along with the document's owner, so that neither keeps
        // a pointer to the watch, which is a local object of the caller.
        Document.Package.UI = Owner;
        Document.Package.ResName = ResName;
        Document.Package.ResTypeText = ResTypeText;
    }
    TSaveSetup(const TSaveSetup&) = delete;
    TSaveSetup& operator=(const TSaveSetup&) = delete;
};

void ForceLowerCase(QLineEdit* edit) {
    // textEdited is sent for the user's changes and not for setText, so the call below does not
    // run this handler again. It also means that a text filled in by PageShown is shown as it is
    // stored.
    QObject::connect(edit, &QLineEdit::textEdited, edit, [edit](const QString& text) {
        const QString lower = text.toLower();
        if (lower == text) return;
        // setText moves the cursor to the end, so the position is kept and put back; otherwise
        // typing a capital in the middle of the text would throw the cursor to the end.
        const int at = edit->cursorPosition();
        edit->setText(lower);
        edit->setCursorPosition(at);
    });
}

} // namespace

// "Anna Maria" and "Stormwind" join to "annamariastormwind", 18 characters, which is cut to
// "annamariastormwi". Spaces are the one character dropped; other signs stay. Two empty names give
// "playercharacter".
std::string DerivedResRef(const std::string& firstName, const std::string& lastName) {
    std::string name;
    for (char c : firstName + lastName)
        if (c != ' ') name += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (name.size() > 16) name.resize(16);
    return name.empty() ? "playercharacter" : name;
}

// ---- construction ------------------------------------------------------------------------

TfmCCW::TfmCCW(TNwnPC& pc, TUserInterface* ui, QWidget* parent)
    : QDialog(parent, Qt::Tool), PC(pc), UI(ui) {
    setObjectName(QStringLiteral("fmCCW"));
    setWindowTitle(QStringLiteral("Deverad"));
    setFixedSize(467, 348);
    setFont(PageFont(true));
    // Kept as a function object, so the header step of FinishExpert can be replaced or left empty.
    // The interface works on a copy, and both strings are copied back afterwards whatever was done
    // in it, since EditHeader returns no result.
    EditHeaderHook = [this] {
        if (!UI || !PC.Loaded()) return;
        TEditHeader header;
        header.Signature = Data().Signature;
        header.Version = Data().Version;
        UI->EditHeader(header);
        Data().Signature = header.Signature;
        Data().Version = header.Version;
    };
    CreateControls();
    // The first page is set up by hand and not through ShowStep, which would also move the side
    // picture on. PageShown comes before the Next button is set, because it preselects a mode and
    // ChoiceIndex() is -1 until then.
    Mode = ModeNone;
    Step = 0;
    jpgWiz->setCurrentWidget(tsFirstChoice);
    PageShown(tsFirstChoice);
    jbtBack->setEnabled(false);
    jbtNext->setEnabled(ChoiceIndex() >= 0);
    if (parent) move(parent->geometry().center() - rect().center());
}

TNwnData& TfmCCW::Data() {
    return PC.Data();
}

QWidget* TfmCCW::AddPage(const char* name) {
    auto* page = new QWidget;
    page->setObjectName(QLatin1String(name));
    // Each page gets a vertical layout. AddField and CreateControls cast page->layout() to
    // QVBoxLayout without a check, so this type must not change alone.
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->setSpacing(5);
    // The page is created without a parent; the stack takes ownership of it here.
    jpgWiz->addWidget(page);
    return page;
}

QLineEdit* TfmCCW::AddField(QWidget* page, const QString& caption, const char* name,
                            bool lowerCase) {
    auto* row = new QFormLayout;
    row->setContentsMargins(0, 0, 0, 0);
    auto* edit = new QLineEdit(page);
    edit->setObjectName(QLatin1String(name));
    edit->setMaxLength(16);
    edit->setFont(PageFont(false));
    if (lowerCase) ForceLowerCase(edit);
    row->addRow(caption, edit);
    static_cast<QVBoxLayout*>(page->layout())->addLayout(row);
    return edit;
}

void TfmCCW::CreateControls() {
    jlbHeadline = new QLabel(QStringLiteral(" Character Converter Wizard"), this);
    jlbHeadline->setObjectName(QStringLiteral("jlbHeadline"));
    jlbHeadline->setGeometry(0, 0, 467, 41);
    QFont headline = PageFont(true);
    headline.setPointSize(12);
    jlbHeadline->setFont(headline);
    jlbHeadline->setAutoFillBackground(true);
    QPalette white = jlbHeadline->palette();
    white.setColor(QPalette::Window, QColor(40, 52, 86));
    white.setColor(QPalette::WindowText, Qt::white);
    jlbHeadline->setPalette(white);
    auto* line = new QFrame(this);
    line->setGeometry(0, 41, 465, 8);
    line->setFrameStyle(QFrame::HLine | QFrame::Sunken);

    pnImg = new TSidePicture(QStringLiteral("VESK_IMG_CCW_"), this);
    pnImg->setObjectName(QStringLiteral("pnImg"));
    pnImg->setGeometry(8, 69, 143, 238);

    jpgWiz = new QStackedWidget(this);
    jpgWiz->setObjectName(QStringLiteral("jpgWiz"));
    jpgWiz->setGeometry(160, 48, 305, 265);

    jbtCancel = new QPushButton(QStringLiteral("&Cancel"), this);
    jbtCancel->setObjectName(QStringLiteral("jbtCancel"));
    jbtCancel->setGeometry(8, 320, 75, 25);
    jbtBack = new QPushButton(QStringLiteral("< &Back"), this);
    jbtBack->setObjectName(QStringLiteral("jbtBack"));
    jbtBack->setGeometry(304, 320, 75, 25);
    jbtNext = new QPushButton(QStringLiteral("&Next >"), this);
    jbtNext->setObjectName(QStringLiteral("jbtNext"));
    jbtNext->setGeometry(384, 320, 75, 25);
    // In a dialog Qt lets Enter press an auto-default button. With this off, Enter in one of the
    // edit boxes does not move the wizard on or cancel it.
    for (QPushButton* button : {jbtCancel, jbtBack, jbtNext})
        button->setAutoDefault(false);
    connect(jbtNext, &QPushButton::clicked, this, &TfmCCW::jbtNextClick);
    connect(jbtBack, &QPushButton::clicked, this, &TfmCCW::jbtBackClick);
    connect(jbtCancel, &QPushButton::clicked, this, &TfmCCW::jbtCancelClick);

    // tsFirstChoice
    tsFirstChoice = AddPage("tsFirstChoice");
    jrgChoice = new QGroupBox(QStringLiteral("Select Mode"), tsFirstChoice);
    jrgChoice->setObjectName(QStringLiteral("jrgChoice"));
    tsFirstChoice->layout()->addWidget(jrgChoice);
    auto* choices = new QVBoxLayout(jrgChoice);
    jrgChoiceGroup = new QButtonGroup(this);
    const char* const modes[] = {"Convert PC -> NPC", "Convert NPC -> PC", "Expert Mode"};
    for (int i = 0; i < 3; ++i) {
        auto* item = new QRadioButton(QLatin1String(modes[i]), jrgChoice);
        item->setObjectName(QStringLiteral("jrgChoice_%1").arg(i));
        // The explicit id makes checkedId() return the mode's number directly. Without it the
        // group would hand out negative ids of its own.
        jrgChoiceGroup->addButton(item, i);
        choices->addWidget(item);
        jrgChoiceItems[static_cast<std::size_t>(i)] = item;
    }
    jlbMode = new QLabel(tsFirstChoice);
    jlbMode->setObjectName(QStringLiteral("jlbMode"));
    jlbMode->setWordWrap(true);
    jlbMode->setFont(PageFont(false));
    jlbMode->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    tsFirstChoice->layout()->addWidget(jlbMode);
    static_cast<QVBoxLayout*>(tsFirstChoice->layout())->addStretch();
    // idClicked comes from the user's clicks and not from setChecked, so the call to SetChoice,
    // which checks the button itself, does not start this handler again.
    connect(jrgChoiceGroup, &QButtonGroup::idClicked, this, [this](int id) {
        SetChoice(id);
        if (Step == 0) jbtNext->setEnabled(true);
    });

    auto addPreface = [](QWidget* page, const char* text) {
        auto* preface = new QLabel(QLatin1String(text), page);
        preface->setTextFormat(Qt::RichText);
        preface->setFont(PageFont(false));
        page->layout()->addWidget(preface);
    };
    auto addNote = [](QWidget* page, QCheckBox* box, const char* text) {
        auto* note = new QLabel(QLatin1String(text), page);
        note->setWordWrap(true);
        note->setFont(PageFont(false));
        note->setContentsMargins(18, 0, 0, 0);
        page->layout()->addWidget(note);
        // The note is greyed together with its box. toggled fires only when the state changes, so
        // setting a box to the state it already has does not reach the note.
        QObject::connect(box, &QCheckBox::toggled, note, &QWidget::setEnabled);
        return note;
    };
    auto addCheck = [](QWidget* page, const char* caption, const char* name) {
        auto* box = new QCheckBox(QLatin1String(caption), page);
        box->setObjectName(QLatin1String(name));
        page->layout()->addWidget(box);
        return box;
    };

    // tsPN_Step1
    tsPN_Step1 = AddPage("tsPN_Step1");
    addPreface(tsPN_Step1, Preface);
    tsPN_Step1->layout()->addWidget(
        new QLabel(QStringLiteral("Palette location (under Custom, Special)"), tsPN_Step1));
    jcbPN_Palette = new QComboBox(tsPN_Step1);
    jcbPN_Palette->setObjectName(QStringLiteral("jcbPN_Palette"));
    jcbPN_Palette->setFont(PageFont(false));
    // The entry's position, not its number, is what FinishPCToNPC stores: "Custom 1" gives 0 and
    // "Custom 5" gives 4.
    for (int i = 1; i <= 5; ++i)
        jcbPN_Palette->addItem(QStringLiteral("Custom %1").arg(i));
    tsPN_Step1->layout()->addWidget(jcbPN_Palette);
    jedPN_ResRef = AddField(tsPN_Step1, QStringLiteral("Blueprint ResRef"), "jedPN_ResRef", true);
    jedPN_Tag = AddField(tsPN_Step1, QStringLiteral("Tag"), "jedPN_Tag", false);
    jckPN_Copy = addCheck(tsPN_Step1, "Save copy of character", "jckPN_Copy");
    jlbPN_Note = addNote(tsPN_Step1, jckPN_Copy,
                         "You'll be prompted to save the changed character into an ERF, which "
                         "can be imported in the Toolset.");
    static_cast<QVBoxLayout*>(tsPN_Step1->layout())->addStretch();

    // tsNP_Step1
    tsNP_Step1 = AddPage("tsNP_Step1");
    addPreface(tsNP_Step1, Preface);
    jckNP_HP = addCheck(tsNP_Step1, "Reconstruct Max Hit Points", "jckNP_HP");
    jckNP_BIC = addCheck(tsNP_Step1, "Change header to BIC", "jckNP_BIC");
    jckNP_Delete = addCheck(tsNP_Step1, "Delete NPC information", "jckNP_Delete");
    jckNP_Copy = addCheck(tsNP_Step1, "Save copy of character", "jckNP_Copy");
    jlbNP_Note = addNote(tsNP_Step1, jckNP_Copy,
                         "You'll be prompted to save the changed character as a BIC, which can "
                         "be put into localvault or an existing saved game.");
    static_cast<QVBoxLayout*>(tsNP_Step1->layout())->addStretch();

    // tsExpert_Step1
    tsExpert_Step1 = AddPage("tsExpert_Step1");
    addPreface(tsExpert_Step1, ExpertPreface);
    jckEx_LvlStat = addCheck(tsExpert_Step1, "Create and sync LvlStatList", "jckEx_LvlStat");
    jckEx_HP = addCheck(tsExpert_Step1, "Reconstruct Max Hit Points", "jckEx_HP");
    auto* fields = new QFormLayout;
    jseEx_IsPC = new QSpinBox(tsExpert_Step1);
    jseEx_IsPC->setObjectName(QStringLiteral("jseEx_IsPC"));
    jseEx_IsPC->setRange(0, 1);
    jseEx_IsPC->setFixedWidth(60);
    fields->addRow(QStringLiteral("IsPC"), jseEx_IsPC);
    jiedEx_PaletteId = new QLineEdit(tsExpert_Step1);
    jiedEx_PaletteId->setObjectName(QStringLiteral("jiedEx_PaletteId"));
    jiedEx_PaletteId->setValidator(new QIntValidator(0, 255, jiedEx_PaletteId));
    jiedEx_PaletteId->setFixedWidth(60);
    fields->addRow(QStringLiteral("PaletteId"), jiedEx_PaletteId);
    static_cast<QVBoxLayout*>(tsExpert_Step1->layout())->addLayout(fields);
    jedEx_ResRef = AddField(tsExpert_Step1, QStringLiteral("ResRef"), "jedEx_ResRef", true);
    jedEx_Tag = AddField(tsExpert_Step1, QStringLiteral("Tag"), "jedEx_Tag", false);
    static_cast<QVBoxLayout*>(tsExpert_Step1->layout())->addStretch();
}

// ---- navigation --------------------------------------------------------------------------

int TfmCCW::ChoiceIndex() const {
    // The answer is -1 while no button is checked, and the callers test for >= 0.
    return jrgChoiceGroup->checkedId();
}

// Changes the checked button and its description, but not Mode: the choice takes effect when Next
// leaves the first page. Numbers outside 0 to 2 are ignored, which protects the two array
// accesses.
void TfmCCW::SetChoice(int i) {
    if (i < 0 || i > 2) return;
    jrgChoiceItems[static_cast<std::size_t>(i)]->setChecked(true);
    jlbMode->setText(QLatin1String(ModeTexts[i]));
}

void TfmCCW::ShowStep() {
    // The picture moves on with each page change, whether forwards or back.
    pnImg->ShowNext();
    QWidget* page = tsFirstChoice;
    if (Mode != ModeNone && Step == 1) {
        QWidget* const pages[] = {tsPN_Step1, tsNP_Step1, tsExpert_Step1};
        page = pages[Mode];
    }
    jpgWiz->setCurrentWidget(page);
    PageShown(page);
    jbtBack->setEnabled(Step > 0);
    // Pages are counted from 1 to count, with step 0 for the choice. With a count of 1, Next is
    // enabled at step 1, where it serves as Finish, and would be disabled at step 2.
    const int count = Mode != ModeNone ? StepCounts[static_cast<std::size_t>(Mode)] : 0;
    jbtNext->setEnabled((Step > 0 && Step < count + 1) || (Step == 0 && ChoiceIndex() >= 0));
}

// Runs whenever a page comes up, so going back and forward again replaces what was typed with the
// defaults. Code that has to keep the user's entries must not go through ShowStep.
void TfmCCW::PageShown(QWidget* page) {
    TNwnData& data = Data();
    if (page == tsFirstChoice) {
        // Proposes a sensible next task. A character that is no player with levels can first be
        // converted to a PC. Otherwise a conversion that was chosen last moves the proposal to
        // Expert Mode, and anything else, including no choice at the start (-1), proposes PC to
        // NPC.
        const int chosen = ChoiceIndex();
        if (!IsPlayerWithLevels(data))
            SetChoice(ModeNPCToPC);
        else if (chosen == ModePCToNPC || chosen == ModeNPCToPC)
            SetChoice(ModeExpert);
        else
            SetChoice(ModePCToNPC);
    } else if (page == tsPN_Step1) {
        jcbPN_Palette->setCurrentIndex(0);
        const QString resRef = ToQt(DerivedResRef(PC.FirstName(), PC.LastName()));
        jedPN_ResRef->setText(resRef);
        jedPN_Tag->setText(resRef.toUpper());
        jckPN_Copy->setChecked(true);
        // Set by hand because the box may have been checked already, in which case setChecked
        // sends no toggled signal to the note.
        jlbPN_Note->setEnabled(true);
    } else if (page == tsNP_Step1) {
        jckNP_HP->setChecked(true);
        jckNP_BIC->setChecked(true);
        jckNP_Delete->setChecked(false);
        jckNP_Copy->setChecked(true);
        jlbNP_Note->setEnabled(true);
    } else if (page == tsExpert_Step1) {
        // The level history should have one entry per character level. Classes at levels 5 and 3
        // add up to 8, so a list of 8 entries is in step and both boxes start unticked; a missing
        // list or another count ticks them.
        int total = 0;
        for (int i = 0; i < PC.ClassCount(); ++i)
            total += GetElementInt(data, "ClassList:ClassLevel[" + std::to_string(i) + "]");
        const bool inStep =
            ElementExists(data, "LvlStatList") && GetListCount(data, "LvlStatList") == total;
        jckEx_LvlStat->setChecked(!inStep);
        jckEx_HP->setChecked(!inStep);

        // Records which fields exist and what the controls show for them. FinishExpert compares
        // against this, so a field that was missing is not created merely because its box was on
        // the page. It must be refilled together with the controls.
        ExpertFill = TExpertFill{};
        ExpertFill.IsPC = ElementExists(data, "IsPC");
        ExpertFill.IsPCValue = GetElementInt(data, "IsPC");
        // A missing field shows an empty box (the value below the range) rather than a 0.
        jseEx_IsPC->setRange(ExpertFill.IsPC ? 0 : -1, 1);
        // Qt shows the special text in place of the lowest value. It is a single space because an
        // empty string switches the feature off, which is what is wanted when the field exists and
        // 0 has to be readable.
        jseEx_IsPC->setSpecialValueText(ExpertFill.IsPC ? QString() : QStringLiteral(" "));
        jseEx_IsPC->setValue(ExpertFill.IsPCValue);
        // Read back from the box, because setValue holds the number within the range. The
        // comparison in FinishExpert is with the box's value, so a number the box could not show
        // would look like a change by the user.
        ExpertFill.IsPCValue = jseEx_IsPC->value();
        ExpertFill.PaletteId = ElementExists(data, "PaletteId");
        jiedEx_PaletteId->setText(
            ExpertFill.PaletteId ? QString::number(GetElementInt(data, "PaletteId")) : QString());
        ExpertFill.PaletteText = jiedEx_PaletteId->text();
        ExpertFill.ResRef = ElementExists(data, "TemplateResRef");
        jedEx_ResRef->setText(ToQt(GetElementText(data, "TemplateResRef")));
        ExpertFill.ResRefText = jedEx_ResRef->text();
        ExpertFill.Tag = ElementExists(data, "Tag");
        jedEx_Tag->setText(ToQt(GetElementText(data, "Tag")));
        ExpertFill.TagText = jedEx_Tag->text();
    }
}

void TfmCCW::jbtNextClick() {
    // Busy while the pages change; Finish asks its questions with the normal cursor, and the
    // save flows show their own hourglass around the work.
    auto hourglass = std::make_unique<TUIHourglass>(UI);
    // The mode is fixed when the first page is left. Later clicks keep it, until jbtBackClick or
    // FinishTask resets it.
    if (Step == 0 && ChoiceIndex() >= 0) Mode = ChoiceIndex();
    if (Mode == ModeNone) return;
    const int count = StepCounts[static_cast<std::size_t>(Mode)];
    // With a count of 1, the first click goes from step 0 to 1, turns the button into Finish and
    // shows the page. The second goes to step 2, which has no page, and falls through to the task.
    if (Step < count + 1) ++Step;
    if (Step == count) jbtNext->setText(QStringLiteral("&Finish"));
    if (Step < count + 1) {
        ShowStep();
        return;
    }
    hourglass.reset();
    // The task changes the document for good: unsaved work may be saved as it was first.
    if (!PC.Document.ConfirmDiscard()) {
        // The user stays on the last page. ShowStep is not called, as it would refill the page and
        // lose the entries; the button still reads Finish.
        Step = count;
        return;
    }
    FinishTask();
}

void TfmCCW::jbtBackClick() {
    if (Step > 0) --Step;
    // Back on the first page no mode is in force, and ShowStep picks that page by it.
    if (Step == 0) Mode = ModeNone;
    jbtNext->setText(QStringLiteral("&Next >"));
    ShowStep();
}

void TfmCCW::jbtCancelClick() {
    // Without an interface the question cannot be asked and the dialog stays open. QDialog::reject
    // is named in full because the plain call would come back through the override below and ask
    // again without end.
    if (UI && UI->MessageDlg(CCWCancelQuestion, TMsgDlgType::Confirmation, mbYes | mbNo) ==
                  TModalResult::Yes)
        QDialog::reject();
}

// Escape and the window's close button arrive here in Qt, so they ask the same question as the
// Cancel button.
void TfmCCW::reject() {
    jbtCancelClick();
}

std::string CharacterCopyName(const std::string& userFolder, const std::string& documentFile,
                              const std::string& resName) {
    namespace fs = std::filesystem;
    // The resource name goes first, then the file's name without its last extension, then
    // "character". With a user folder "/u/nwn" and a document "/saves/hero.gff" this gives
    // "/u/nwn/localvault/hero.bic"; without a user folder it gives "/saves/hero.bic", beside the
    // document.
    std::string name = resName.empty() ? fs::path(documentFile).stem().string() : resName;
    if (name.empty()) name = "character";
    name += ".bic";
    if (userFolder.empty())
        return documentFile.empty() ? name : (fs::path(documentFile).parent_path() / name).string();
    std::string vault = FindFileNoCase(userFolder, "localvault");
    // When no such folder is found the plain name is used for the path. The folder is not created
    // here.
    if (vault.empty()) vault = (fs::path(userFolder) / "localvault").string();
    return (fs::path(vault) / name).string();
}

// ---- the tasks ---------------------------------------------------------------------------

bool TfmCCW::FinishPCToNPC(std::string& reason) {
    TNwnData& data = Data();
    const std::string resRef = FromQt(jedPN_ResRef->text());
    // The fields are written before the save, since the blueprint is made from this same
    // character. On a false return FinishTask takes these changes back.
    SetElementInt(data, "IsPC", 0, false, TypeUINT8);
    SetElementInt(data, "PaletteID", std::max(0, jcbPN_Palette->currentIndex()), false, TypeUINT8);
    SetElementText(data, "TemplateResRef", resRef, false, TypeRESREF);
    SetElementText(data, "Tag", FromQt(jedPN_Tag->text()), false, TypeSTRING);
    if (!jckPN_Copy->isChecked()) return true;

    // Declared outside the block below because ChosenName is read after the save. The block ends
    // the setup first, so the document has its real owner again before the result is handled.
    TSaveWatch watch(UI);
    bool attempted = false;
    {
        TSaveSetup setup(PC.Document, &watch);
        // The resource picker proposes the blueprint's ResRef as the resource's name.
        PC.Document.Package.ResName = resRef;
        PC.Document.Package.ResTypeText = "utc";
        attempted =
            PC.Document.SaveAs(false, nullptr, "UTC ", "V3.2", TSaveTarget::Package, std::string());
    }
    const TResult saved = PC.Document.LastResult;
    // Declining the save is not a failure: the conversion stays in the open document and just the
    // copy is missing.
    if (!attempted || saved == ResultUserCancelled) return true; // declined
    if (saved != ResultSucceeded) {
        // The file is no package: nothing was written, so no export information either.
        reason = BlueprintNotSavedMessage;
        return false;
    }
    // The export information names the resource that was written.
    TNwnFile exportInfo(UI);
    // A small document of its own, named after the resource picked for the blueprint, goes into
    // the same target the blueprint went to. If this fails, FinishTask restores the character in
    // memory; the blueprint written before stays in the package.
    exportInfo.NewDocument(watch.ChosenName, TFileKind::Gff);
    if (exportInfo.Package.SaveIntoPackage(PC.Document.LastTarget, ExportInfoName, ResTypeGff,
                                           nullptr, "GFF ", "V3.2") != ResultSucceeded) {
        reason = ExportInfoNotSavedMessage;
        return false;
    }
    return true;
}

bool TfmCCW::SpreadStoredMaximum(TNwnData& data) {
    // A maximum beyond what legal rolls give (a creature's bonus hit points) takes the
    // nearest the rolls reach; "MaxHitPoints" keeps the rest, which later rebuilds keep too.
    const int stored = GetElementInt(data, "MaxHitPoints");
    // std::clamp requires the lower limit not to exceed the upper, hence the inner max. With
    // limits of 20 and 64, a stored 90 becomes 64 and a stored 10 becomes 20; were the upper limit
    // below the lower one, the lower would be used for both.
    const int target =
        std::clamp(stored, MaxHitPointsLowerLimit(data),
                   std::max(MaxHitPointsLowerLimit(data), MaxHitPointsUpperLimit(data)));
    return DistributeMaxHitPoints(data, target);
}

bool TfmCCW::FinishNPCToPC(std::string& reason) {
    TNwnData& data = Data();
    // The order matters: the hit point rule refuses a character whose "IsPC" is 0, and the rolls
    // are spread over levels, so the flag and the level history come first.
    SetElementInt(data, "IsPC", 1, false, TypeUINT8);
    CreateLevelHistory(data);
    if (jckNP_HP->isChecked() && !SpreadStoredMaximum(data)) {
        reason = HitPointsNotSpreadMessage;
        return false;
    }
    if (jckNP_BIC->isChecked()) {
        data.Signature = "BIC ";
        data.Version = "V3.2";
    }
    if (jckNP_Delete->isChecked())
        for (const char* path : {"TemplateResRef", "Tag", "PaletteID"})
            DeleteElementByPath(data, path);
    if (jckNP_Copy->isChecked()) {
        // The copy is a player character: NAME.bic in the user's vault, where the game finds it.
        const TGameInstall* install = CurrentInstall();
        // Clears the proposed name when this block is left, also by an exception, so a later save
        // of the document does not offer it. It holds a reference to the document's own string, so
        // the assignment below sets the proposal itself.
        struct TProposal {
            std::string& Name;
            ~TProposal() { Name.clear(); }
        } proposal{PC.Document.ProposedName};
        proposal.Name = CharacterCopyName(install ? install->Folders().User : std::string(),
                                          PC.Document.FileName, PC.Document.Package.ResName);
        // The result does not decide the outcome: the conversion stands even if the copy is
        // declined. No TSaveSetup is active here, so the document has not been told to keep a
        // failed save to itself.
        PC.Document.SaveAs(false, nullptr, std::string(), std::string(), TSaveTarget::File,
                           std::string());
    }
    return true;
}

bool TfmCCW::FinishExpert(std::string& reason) {
    TNwnData& data = Data();
    if (EditHeaderHook) EditHeaderHook();
    // Redraws the wizard at once after the header dialog, before the work below keeps the event
    // loop waiting.
    repaint();

    // The fields first, so that the rules below see the character as the user set it (an
    // "IsPC" of 0 would make the hit point rule refuse).
    if (ExpertFill.IsPC || jseEx_IsPC->value() != ExpertFill.IsPCValue)
        SetElementInt(data, "IsPC", jseEx_IsPC->value(), false, TypeUINT8);
    const QString palette = jiedEx_PaletteId->text().trimmed();
    if (!palette.isEmpty() && (ExpertFill.PaletteId || palette != ExpertFill.PaletteText))
        SetElementInt(data, "PaletteID", std::clamp(palette.toInt(), 0, 255), false, TypeUINT8);
    // A field that existed is written back as shown; one that was missing is created only when its
    // box was changed. An untouched empty box therefore adds no field to the character.
    if (ExpertFill.ResRef || jedEx_ResRef->text() != ExpertFill.ResRefText)
        SetElementText(data, "TemplateResRef", FromQt(jedEx_ResRef->text()), false, TypeRESREF);
    if (ExpertFill.Tag || jedEx_Tag->text() != ExpertFill.TagText)
        SetElementText(data, "Tag", FromQt(jedEx_Tag->text()), false, TypeSTRING);

    // Before the hit points, because the rolls are spread over the levels that this history
    // describes.
    if (jckEx_LvlStat->isChecked()) CreateLevelHistory(data);
    if (jckEx_HP->isChecked() && !SpreadStoredMaximum(data)) {
        reason = HitPointsNotSpreadMessage;
        return false;
    }
    return true;
}

void TfmCCW::FinishTask() {
    TNwnData& data = Data();
    // Taken before the task touches anything. The tasks write field by field and may stop halfway,
    // and this is the only way their earlier changes are undone.
    TStructureSnapshot before(data);
    std::string reason;
    bool done = false;
    try {
        switch (Mode) {
        case ModePCToNPC:
            done = FinishPCToNPC(reason);
            break;
        case ModeNPCToPC:
            done = FinishNPCToPC(reason);
            break;
        default:
            done = FinishExpert(reason);
            break;
        }
        // No rebuild of the totals: a history made here holds them as they are (its first
        // level carries the ranks and feats), an existing one is not changed, and the rolls
        // were spread to give the stored maximum, which stays.
    } catch (const std::exception& error) {
        // A throwing task counts as failed like one that returns false, and the exception's text
        // takes the place of the reason.
        done = false;
        reason = error.what();
    }
    // Each way on from here leads to the first page or closes the dialog, so the Finish caption is
    // taken off before the outcome is looked at.
    jbtNext->setText(QStringLiteral("&Next >"));
    if (!done) {
        // Restored before the message and before ShowStep, because PageShown examines the
        // character to propose a mode and has to see the old state.
        before.Restore();
        if (UI)
            UI->ShowMessage(std::string(FailedMessage) + (reason.empty() ? "" : "\r\r" + reason));
        // Back on the first page the task that failed stays chosen, for a second try: the
        // character is as it was, so that task still applies.
        const int failed = Mode;
        Mode = ModeNone;
        Step = 0;
        ShowStep();
        // After ShowStep, because PageShown has just made its own proposal there and would
        // overwrite this choice. Mode stays unset until Next is clicked again.
        SetChoice(failed);
        return;
    }
    if (UI && UI->MessageDlg(AgainQuestion, TMsgDlgType::Confirmation, mbYes | mbNo) ==
                  TModalResult::Yes) {
        // The next round starts from the changed character, so PageShown proposes a task that
        // suits its new state. A new snapshot is taken when that task finishes.
        Mode = ModeNone;
        Step = 0;
        ShowStep();
        return;
    }
    // Reached when the user answers no, or when there is no interface to ask. Closing with done
    // does not pass through reject, so the cancel question is not asked.
    QDialog::done(QDialog::Accepted);
}

} // namespace vesk
