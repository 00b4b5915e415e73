// Strict mode's answers from the rules, put on the wizard's lists.
#include "ui/wizards/Header_CLWStrict.h"

#include "character/Class_RulesChoices.h"
#include "character/Class_VeskLists.h"
#include "platform/Header_CodePage.h"
#include "structures/Class_NwnData.h"
#include "structures/Header_NwnDataHL.h"
#include "ui/wizards/Form_CLW.h"

#include <QBoxLayout>

#include <QLineEdit>
#include <QStackedWidget>
#include <QTextDocument>
#include <QTimer>
#include <algorithm>

namespace vesk {

bool StrictRulesAvailable() {
    return CurrentRuleTables() != nullptr;
}

// Works by position: names, ids and choices run in parallel, and each name is either kept or added
// to `notOffered` with its reason. `notOffered` is only appended to, not cleared, and may be null.
// Without tables it stays untouched and the names come back as given.
QStringList StrictClassNames(TNwnData& data, const TVeskLists& lists, const QStringList& names,
                             QStringList* notOffered) {
    TRuleTables* tables = CurrentRuleTables();
    if (!tables) return names;
    std::vector<int> ids;
    // One id is pushed for every name, whatever the lookup gives, so that ids and names keep the
    // same positions.
    for (const QString& name : names)
        ids.push_back(lists.LookupInt("Classes", "class", FromQt(name), "value"));
    const std::vector<TClassChoice> choices = ClassChoices(*tables, ReadRulesHistory(data), ids);
    QStringList offered;
    for (qsizetype i = 0; i < names.size(); ++i) {
        // This relies on ClassChoices answering exactly one choice per id, in the order of the
        // ids.
        const TClassChoice& c = choices[static_cast<std::size_t>(i)];
        if (c.Allowed)
            offered.push_back(names[i]);
        else if (notOffered)
            notOffered->push_back(names[i] + QStringLiteral(": ") + ToQt(c.Why));
    }
    return offered;
}

// Answers 0 and changes nothing when there are no tables, no list, or no known choices for the
// level. It only takes flags away, so a caller that reuses the list has to give them back first,
// as ApplyFeats does.
int StrictFeatItems(QListWidget* feats, TNwnData& data, const TVeskLists& lists, int level) {
    TRuleTables* tables = CurrentRuleTables();
    if (!tables || !feats) return 0;
    const TLevelChoices choices = LevelChoices(*tables, ReadRulesHistory(data), level);
    if (!choices.Known) return 0;
    int refused = 0;
    for (int i = 0; i < feats->count(); ++i) {
        QListWidgetItem* item = feats->item(i);
        // The row number itself is the key into the Feats list, so the widget must keep that
        // list's order; sorting it would judge the wrong feats.
        const int feat = lists.LookupInt("Feats", "feat", i, "index");
        const TFeatChoice* choice = nullptr;
        for (const TFeatChoice& f : choices.Feats)
            if (f.Feat == feat) choice = &f;
        // A feat the rules say nothing about is left as it is, just like an allowed one.
        if (!choice || choice->Allowed) continue;
        // Counted before the check state is looked at: a refused feat that is already checked
        // still counts and gets its tip, but keeps its flags.
        ++refused;
        item->setToolTip(QStringLiteral("Not offered: ") + ToQt(choice->Why));
        if (item->checkState() == Qt::Checked) continue;
        item->setFlags(item->flags() & ~(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled));
    }
    return refused;
}

QStringList StrictSkillNames(TNwnData& data, const QStringList& names, int level,
                             int* pointsToSpend) {
    // -1 tells the caller that the points are unknown, which differs from 0 points to spend; it
    // stays so on both early returns.
    if (pointsToSpend) *pointsToSpend = -1;
    TRuleTables* tables = CurrentRuleTables();
    if (!tables) return names;
    const TLevelChoices choices = LevelChoices(*tables, ReadRulesHistory(data), level);
    if (!choices.Known) return names;
    if (pointsToSpend) *pointsToSpend = choices.SkillPoints;
    QStringList out = names;
    for (const TSkillChoice& s : choices.Skills) {
        // The skill number is used as the position in `names`, so the names must come in skill
        // order. Numbers outside the list are skipped.
        if (s.Skill < 0 || s.Skill >= out.size()) continue;
        QString what;
        // The order of the tests matters: a cost of 0 closes the skill whatever its room, and a
        // negative room means unknown, so no number is shown. Cost 2 with room 3 gives
        // "cross-class, 2 points a rank, up to 3 more ranks"; cost 1 with room 0 and MaxRank 4
        // gives "at its maximum 4".
        if (s.Cost == 0)
            what = QStringLiteral("not open to ") + ToQt(tables->ClassName(choices.Class));
        else if (s.Room < 0)
            what = s.Cost == 1 ? QStringLiteral("class skill") : QStringLiteral("cross-class");
        else if (s.Room == 0)
            what = QStringLiteral("at its maximum ") + QString::number(s.MaxRank);
        else
            what = (s.Cost == 1 ? QStringLiteral("class skill")
                                : QStringLiteral("cross-class, 2 points a rank")) +
                   QStringLiteral(", up to ") + QString::number(s.Room) +
                   (s.Room == 1 ? QStringLiteral(" more rank") : QStringLiteral(" more ranks"));
        out[s.Skill] += QStringLiteral(" (") + what + QStringLiteral(")");
    }
    return out;
}

// The wizard is the QObject parent and so deletes this object with itself, unless it was deleted
// earlier. The references to data and lists are kept, so both must live as long as this object
// does.
TCLWStrict::TCLWStrict(TfmCLW& wizard, TNwnData& data, const TVeskLists& lists, bool strict)
    : QObject(&wizard), Wizard(wizard), Data(data), Lists(lists) {
    chStrict = new QCheckBox(QStringLiteral("&Strict: offer only what the game's rules allow"),
                             wizard.tsFirstChoice);
    chStrict->setObjectName(QStringLiteral("chStrict"));
    chStrict->setChecked(strict);
    // Disabling leaves the check mark as it was, which is why Strict() asks for the tables as well
    // as for the mark.
    chStrict->setEnabled(StrictRulesAvailable());
    if (!chStrict->isEnabled())
        chStrict->setToolTip(QStringLiteral("No game tables found: the wizard works freely."));
    if (wizard.tsFirstChoice->layout()) wizard.tsFirstChoice->layout()->addWidget(chStrict);
    auto note = [](QWidget* page, const char* name, QWidget* after) {
        auto* label = new QPlainTextEdit(page);
        label->setObjectName(QLatin1String(name));
        label->setReadOnly(true);
        // Four whole lines, then it scrolls.
        label->setFixedHeight(label->fontMetrics().lineSpacing() * 4 + 2 * label->frameWidth() +
                              2 * static_cast<int>(label->document()->documentMargin()));
        label->hide();
        // The note goes right below `after`. If `after` is not directly in this layout, indexOf
        // gives -1 and the note lands at position 0, the top.
        if (auto* box = qobject_cast<QBoxLayout*>(page->layout()))
            box->insertWidget(box->indexOf(after) + 1, label);
        return label;
    };
    meAC_NotOffered = note(wizard.tsAC_Step1, "meAC_NotOffered", wizard.cbAC_Class);
    meAL_NotOffered = note(wizard.tsAL_Step1, "meAL_NotOffered", wizard.cbAL_Class);
    Added = {chStrict, meAC_NotOffered, meAL_NotOffered};
    // The wizard fills a page right after making it current: the rules go on after that.
    connect(wizard.pgWiz, &QStackedWidget::currentChanged, this,
            [this] { QTimer::singleShot(0, this, &TCLWStrict::Apply); });
    // editingFinished comes when the user leaves the field or presses Enter, so a number is not
    // corrected while it is being typed. setText does not emit it, so the correction does not call
    // itself.
    connect(wizard.edPJ_HP, &QLineEdit::editingFinished, this, &TCLWStrict::LimitHitPoints);
    // The wizard may outlive this (and the other way round): the hook checks first.
    wizard.SkillPointsByRules = [self = QPointer<TCLWStrict>(this)](int level) {
        TfmCLW::TRulesSkillPoints out;
        TRuleTables* tables = CurrentRuleTables();
        // `self` is tested first because everything after it reaches through the object. The
        // untouched `out` is the answer whenever strict mode has nothing to say.
        if (!self || !self->Strict() || !tables || level < 0) return out;
        TCLWStrict* const me = self.data();
        TValueGrid* const grid = me->Wizard.vlPJ_Skills;
        // The wizard counts levels from 0 and LevelChoices from 1, hence the + 1; the first level
        // is 0 here and 1 there.
        const TLevelChoices choices = LevelChoices(*tables, ReadRulesHistory(me->Data), level + 1);
        if (!choices.Known) return out;
        out.Points = choices.SkillPoints;
        // Rows the rules do not mention keep a cost of 1 point a rank.
        out.Costs.assign(static_cast<std::size_t>(grid->rowCount()), 1);
        for (const TSkillChoice& s : choices.Skills)
            if (s.Skill >= 0 && s.Skill < grid->rowCount())
                out.Costs[static_cast<std::size_t>(s.Skill)] = s.Cost;
        return out;
    };
    // cellChanged also fires when the program itself writes a cell, so LimitSkill sees loaded
    // values as well as typed ones and has to tell them apart.
    connect(wizard.vlPJ_Skills, &QTableWidget::cellChanged, this, &TCLWStrict::LimitSkill);
}

// A control that went with its page has turned its QPointer null, and deleting null does nothing,
// so either side may go first.
TCLWStrict::~TCLWStrict() {
    for (QPointer<QWidget>& w : Added)
        delete w.data();
}

bool TCLWStrict::Strict() const {
    return chStrict->isChecked() && StrictRulesAvailable();
}

// Reads the current page when it runs, not when the change was signalled, so after two quick page
// changes the rules go on the page finally shown.
void TCLWStrict::Apply() {
    QWidget* page = Wizard.pgWiz->currentWidget();
    if (page == Wizard.tsAC_Step1) ApplyClasses(Wizard.cbAC_Class, meAC_NotOffered);
    if (page == Wizard.tsAL_Step1) ApplyClasses(Wizard.cbAL_Class, meAL_NotOffered);
    if (page == Wizard.tsPJ_Step1) LimitHitPoints();
    if (page == Wizard.tsPJ_Step2) ApplySkills();
    if (page == Wizard.tsPJ_Step3) ApplyFeats();
}

// Only removes names from the box, so it counts on the wizard having refilled the box before each
// call. The note is hidden first, so that reasons from an earlier visit do not linger.
void TCLWStrict::ApplyClasses(QComboBox* box, QPlainTextEdit* note) {
    note->hide();
    if (!Strict()) return;
    QStringList names;
    for (int i = 0; i < box->count(); ++i)
        names << box->itemText(i);
    QStringList notOffered;
    const QStringList offered = StrictClassNames(Data, Lists, names, &notOffered);
    // With nothing refused the box is not rebuilt, and the user's selection survives.
    if (notOffered.isEmpty()) return;
    box->clear();
    box->addItems(offered);
    // Rebuilding loses the selection, so the first offered class is chosen, or none (-1) when
    // every class was refused.
    box->setCurrentIndex(offered.isEmpty() ? -1 : 0);
    note->setPlainText(QStringLiteral("Not offered by the game's rules:\n") +
                       notOffered.join(QStringLiteral("\n")));
    note->show();
}

// Pulls the roll into 1 to the hit die of the class stored for the current level. With a hit die
// of 8, "12" becomes 8, an empty field counts as 0 and becomes 1, and "5" stays.
void TCLWStrict::LimitHitPoints() {
    if (!Strict() || Wizard.CurrentLevel < 0) return;
    TRuleTables* tables = CurrentRuleTables();
    const int cls = GetElementInt(Data, "LvlStatList:LvlStatClass[" +
                                            std::to_string(Wizard.CurrentLevel) + "]");
    const TClassRules* c = tables ? tables->Class(cls) : nullptr;
    if (!c || c->HitDie <= 0) return;
    const int roll = LeadingNumber(Wizard.edPJ_HP->text());
    const int limited = std::clamp(roll, 1, c->HitDie);
    Wizard.edPJ_HP->setToolTip(
        QStringLiteral("1 to %1, the hit die of %2").arg(c->HitDie).arg(ToQt(c->Label)));
    if (limited != roll) Wizard.edPJ_HP->setText(QString::number(limited));
}

void TCLWStrict::ApplySkills() {
    // An empty SkillRoom turns LimitSkill off, so each early return below leaves the rows
    // unlimited, as free mode needs.
    SkillRoom.clear();
    SkillRoomLevel = Wizard.CurrentLevel;
    TValueGrid* grid = Wizard.vlPJ_Skills;
    for (int r = 0; r < grid->rowCount(); ++r)
        if (QTableWidgetItem* name = grid->item(r, 0)) name->setToolTip(QString());
    Wizard.ShowSkillPoints();
    TRuleTables* tables = CurrentRuleTables();
    if (!Strict() || !tables || Wizard.CurrentLevel < 0) return;
    const TLevelChoices choices =
        LevelChoices(*tables, ReadRulesHistory(Data), Wizard.CurrentLevel + 1);
    if (!choices.Known) return;
    // -1 marks a row as unknown, and LimitSkill leaves such a row alone.
    SkillRoom.assign(static_cast<std::size_t>(grid->rowCount()), -1);
    for (const TSkillChoice& s : choices.Skills) {
        if (s.Skill < 0 || s.Skill >= grid->rowCount()) continue;
        // A closed skill has no room at all, even where the rules gave another number.
        const int room = s.Cost == 0 ? 0 : s.Room;
        SkillRoom[static_cast<std::size_t>(s.Skill)] = room;
        QString tip = s.Cost == 1   ? QStringLiteral("Class skill")
                      : s.Cost == 2 ? QStringLiteral("Cross-class: 2 points a rank")
                                    : QStringLiteral("Not open to this class");
        if (s.Cost != 0 && room >= 0)
            tip += QStringLiteral("; up to %1 more at this level (maximum %2)")
                       .arg(room)
                       .arg(s.MaxRank);
        if (QTableWidgetItem* name = grid->item(s.Skill, 0)) name->setToolTip(tip);
        // Applies the limit at once to the value already in the row; later entries come through
        // cellChanged. SkillRoom and SkillRoomLevel must be set by now, since LimitSkill checks
        // both.
        LimitSkill(s.Skill, 1);
    }
}

void TCLWStrict::LimitSkill(int row, int column) {
    // Another level's room must not cut the ranks a level loads.
    if (Limiting || column != 1 || row < 0 || row >= static_cast<int>(SkillRoom.size()) ||
        SkillRoomLevel != Wizard.CurrentLevel || !Strict())
        return;
    const int room = SkillRoom[static_cast<std::size_t>(row)];
    if (room < 0 || Wizard.vlPJ_Skills->Value(row) <= room) return;
    // Validate writes the cell, which fires cellChanged and enters this method again; the flag
    // ends that inner call at the first test. With room 2, an entry of 5 is rewritten as 2.
    Limiting = true;
    Wizard.vlPJ_Skills->Validate(row, QString::number(room));
    Limiting = false;
}

void TCLWStrict::ApplyFeats() {
    QListWidget* feats = Wizard.clPJ_Feats;
    for (int i = 0; i < feats->count(); ++i) {
        QListWidgetItem* item = feats->item(i);
        // Both flags are given back before judging, because StrictFeatItems only removes them.
        // Otherwise a feat refused at one level would stay grey at the next level or in free mode.
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable | Qt::ItemIsEnabled);
        item->setToolTip(QString());
    }
    if (Strict() && Wizard.CurrentLevel >= 0)
        StrictFeatItems(feats, Data, Lists, Wizard.CurrentLevel + 1);
}

} // namespace vesk
