/*
 * Connects a character's names, gender, race, age, subrace, deity and description to their boxes.
 * FillPage reads the fields, and the handlers set in the constructor write a field back when its
 * box is changed. The description takes its own path: FillPage notes its line break style, and
 * meDescChange restores that style before storing the text.
 */
#include "ui/pages/Frame_Vitals.h"

#include "character/Class_NwnPC.h"
#include "platform/Header_CodePage.h"
#include "resources/Class_GameInstall.h"
#include "structures/Header_NwnData.h"
#include "structures/Header_NwnDataHL.h"

namespace vesk {

namespace {

// The talk table's text of a STRREF field that has no text of its own (a blueprint named by
// number only), shown greyed in its empty box: it stays out of the file until the user types.
QString TalkTableText(const char* path) {
    TBicElement* e = PagePC().Data().FindElement(path);
    // An empty result means no placeholder; Qt shows one only while the box itself is empty, so a
    // name with its own text hides it.
    return e->IsValid() ? ToQt(TalkTableTextOf(e->Value)) : QString();
}

} // namespace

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

    OnEdited(edFirstName, [this] { StoreEdit(edFirstName, "FirstName", TypeSTRREF); });
    OnEdited(edLastName, [this] { StoreEdit(edLastName, "LastName", TypeSTRREF); });
    OnChosen(cbGender, [this] { StoreCombo(cbGender, "Gender", TypeUINT8, "Genders", "Gender"); });
    OnChosen(cbRace, [this] { StoreCombo(cbRace, "Race", TypeUINT8, "Races", "Race"); });
    OnNumberField(edAge, "Age", TypeINT32);
    OnEdited(edSubrace, [this] { StoreEdit(edSubrace, "Subrace", TypeSTRING); });
    OnEdited(edDeity, [this] { StoreEdit(edDeity, "Deity", TypeSTRING); });
    // textChanged fires for clear() and setPlainText() as well as for typing, so without the
    // Writing() test filling the page would write the description back.
    connect(meDesc, &QPlainTextEdit::textChanged, this, [this] {
        if (Writing()) meDescChange();
    });
}

void TFrameVitals::FillPage() {
    TNwnPC& pc = PagePC();
    edFirstName->setText(ToQt(pc.FirstName()));
    edLastName->setText(ToQt(pc.LastName()));
    cbGender->setCurrentIndex(FieldComboIndex("gender"));
    cbRace->setCurrentIndex(FieldComboIndex("race"));
    edAge->setText(FieldNumberText("Age"));
    edSubrace->setText(ToQt(pc.Subrace()));
    edDeity->setText(ToQt(pc.Deity()));
    meDesc->clear();
    const std::string description = pc.Description();
    // Found again at each fill, so one character's style does not carry over to the next. A single
    // "\r\n" decides for the whole text: after an edit, "a\r\nb\nc" is stored with "\r\n" at both
    // breaks.
    FLineBreak = description.find("\r\n") != std::string::npos ? "\r\n" : "\n";
    meDesc->setPlainText(ToQt(description));
    edFirstName->setPlaceholderText(TalkTableText("FirstName"));
    edLastName->setPlaceholderText(TalkTableText("LastName"));
    meDesc->setPlaceholderText(TalkTableText("Description"));
}

void TFrameVitals::ClearControls() {
    TFrameBase::ClearControls();
    meDesc->clear();
    // Placeholders are separate from the text, so they are emptied too; otherwise the last
    // character's talk table names would show in the empty boxes.
    edFirstName->setPlaceholderText(QString());
    edLastName->setPlaceholderText(QString());
    meDesc->setPlaceholderText(QString());
}

void TFrameVitals::meDescChange() {
    // toPlainText() gives line breaks as "\n" even when the box was filled with "\r\n", so they
    // are widened below: "a\nb" grows from 3 bytes to 4.
    std::string text = FromQt(meDesc->toPlainText());
    if (FLineBreak != "\n") {
        std::string out;
        // The extra sixteenth is room for one added byte per 16 characters; more breaks than that
        // merely make the string grow again.
        out.reserve(text.size() + text.size() / 16);
        for (char c : text)
            if (c == '\n')
                out += FLineBreak;
            else
                out += c;
        text.swap(out);
    }
    SetElementText(PagePC().Data(), "Description", text, false, TypeSTRREF);
}

} // namespace vesk
