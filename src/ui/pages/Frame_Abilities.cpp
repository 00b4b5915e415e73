/*
 * Shows and edits a character's spell book and special abilities. FillPage loads the rules and the
 * casting classes, the class and level combos choose which part of the stored data is shown,
 * ShowBook rebuilds the lists from it, and ShowCandidates offers what can be added. Edits go into
 * the stored data first, and the view is then read back from there, so the widgets hold no state
 * of their own worth saving. Rows carry the address of the stored entry they stand for, which is
 * looked up again before an edit uses it. Code that changes widgets from a handler holds a
 * TFilling, the counterpart of the Writing() test in the handlers that edit.
 */
#include "ui/pages/Frame_Abilities.h"

#include "character/Class_NwnPC.h"
#include "character/Class_VeskLists.h"
#include "platform/Header_CodePage.h"
#include "ui/pages/Frame_Feats.h"

#include <algorithm>

namespace vesk {

namespace {

constexpr int ItemHeight = 13;
constexpr int MaxCasterLevel = 60;
const char* const AbilitiesText = "Special Abilities";

// Which stored Entry a list row stands for.
constexpr int EntryRole = Qt::UserRole + 1;

QListWidget* AddList(QWidget* parent, const char* name, const QRect& place) {
    auto* list = new QListWidget(parent);
    list->setObjectName(QLatin1String(name));
    list->setGeometry(place);
    list->setFont(PageFont(false));
    list->setUniformItemSizes(true);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    list->setTextElideMode(Qt::ElideRight);
    return list;
}

QPushButton* AddButton(QWidget* parent, const char* name, const QString& text, const QRect& place) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QLatin1String(name));
    button->setGeometry(place);
    button->setFont(PageFont(false));
    return button;
}

// The entry is kept as a plain number, because the row must not be trusted to outlive the
// structure: RowEntry only compares it with the entries found afresh. Long names are cut off in
// the narrow list, so the tooltip repeats the whole text.
QListWidgetItem* AddRow(QListWidget* list, const QString& text, const TBicEntry* entry) {
    auto* item = new QListWidgetItem(text, list);
    // The constructor has already put the item into the list, so this and the calls below emit
    // itemChanged. For lvMemorized the Writing() test in its handler is what keeps them from being
    // taken for a click on the check box.
    item->setData(EntryRole, QVariant::fromValue(reinterpret_cast<quintptr>(entry)));
    item->setToolTip(text);
    item->setSizeHint(QSize(0, ItemHeight));
    return item;
}

// "Known: 4 of 5", "Known: 6 of 5, over", "Known: 4" when nothing says how many.
QString CountText(const char* what, int count, std::optional<int> limit) {
    QString text = QStringLiteral("%1: %2").arg(QLatin1String(what)).arg(count);
    if (limit) text += QStringLiteral(" of %1").arg(*limit);
    if (limit && count > *limit) text += QStringLiteral(", over");
    return text;
}

// The palette starts from the parent's each time, not from the box's own, so the red of an
// exceeded limit goes away by itself: "Known: 6 of 5, over" is red, and after one removal "Known:
// 5 of 5" has the normal colour again. Without a limit the text is never red.
void ShowCount(QLineEdit* box, const char* what, int count, std::optional<int> limit) {
    box->setText(CountText(what, count, limit));
    QPalette palette = box->parentWidget()->palette();
    if (limit && count > *limit) palette.setColor(QPalette::Text, QColor(0xb0, 0, 0));
    box->setPalette(palette);
}

// A memorised spell's row: its name, metamagic and domain mark.
QString MemorizedText(const TSpellRules& rules, const TStoredSpell& s) {
    QString text = ToQt(StoredSpellName(rules, s.HasNumber, s.Spell, s.Stored));
    if (s.MetaMagic > 0) text += QStringLiteral(" [%1]").arg(ToQt(MetaMagicText(s.MetaMagic)));
    if (s.Domain > 0) text += QStringLiteral(" (domain)");
    return text;
}

} // namespace

TFrameBlank::TFrameBlank(QWidget* parent) : TFrameBase(parent) {
    setObjectName(QStringLiteral("FrameBlank"));
}

TFrameAbilities::TFrameAbilities(QWidget* parent) : TFrameBase(parent) {
    setObjectName(QStringLiteral("FrameAbilities"));
    cbClass = AddCombo("cbClass", 16, 32, 161, 1);
    cbLevel = AddCombo("cbLevel", 192, 32, 49, 2);
    lvKnown = AddList(this, "lvKnown", {16, 72, 153, 97});
    lvMemorized = AddList(this, "lvMemorized", {184, 72, 150, 97});
    lvMemorized->setItemDelegate(new TFeatDelegate(lvMemorized));
    edKnownCount = AddEdit("edKnownCount", 16, 173, 153, 0, 0, true);
    edMemorizedCount = AddEdit("edMemorizedCount", 184, 173, 150, 0, 0, true);
    for (QLineEdit* count : {edKnownCount, edMemorizedCount}) {
        count->setFont(PageFont(false));
        count->setFocusPolicy(Qt::NoFocus);
    }
    edFilter = AddEdit("edFilter", 16, 214, 153, 0);
    edFilter->setFont(PageFont(false));
    edFilter->setPlaceholderText(QStringLiteral("Part of a name"));
    lvSpells = AddList(this, "lvSpells", {16, 238, 153, 67});
    cbMetaMagic = AddCombo("cbMetaMagic", 184, 214, 150, 3);
    btLearn = AddButton(this, "btLearn", QStringLiteral("Learn"), {184, 246, 72, 21});
    btMemorize = AddButton(this, "btMemorize", QStringLiteral("Memorize"), {262, 246, 72, 21});
    btRemove = AddButton(this, "btRemove", QStringLiteral("Remove"), {184, 276, 72, 21});

    // ShowLevels comes before ShowBook, which reads the chosen level to pick its rows. Refilling
    // cbLevel emits that combo's own change signal, and the guard keeps its handler from showing
    // the book halfway through.
    connect(cbClass, &QComboBox::currentIndexChanged, this, [this] {
        if (!Writing()) return;
        TFilling quiet(*this);
        ShowLevels();
        ShowBook();
    });
    connect(cbLevel, &QComboBox::currentIndexChanged, this, [this] {
        if (!Writing()) return;
        TFilling quiet(*this);
        ShowBook();
    });
    // No Writing() test is needed here, as the filter changes no stored data. ClearControls also
    // ends up here when it empties the box, and ShowCandidates then stops early because Rules is
    // already gone.
    connect(edFilter, &QLineEdit::textChanged, this, [this] {
        TFilling quiet(*this);
        ShowCandidates();
    });
    // LastList remembers where the user selected last, since the one Remove button serves both
    // lists. A selection change that leaves no current item does not count.
    connect(lvKnown, &QListWidget::itemSelectionChanged, this, [this] {
        if (lvKnown->currentItem()) LastList = lvKnown;
    });
    // Selecting a memorised spell brings its metamagic into the combo, so that a new choice there
    // starts from the stored value. A negative stored value is shown as 0, the "(none)" row. The
    // values come from Book, which therefore has to be up to date with the data.
    connect(lvMemorized, &QListWidget::itemSelectionChanged, this, [this] {
        QListWidgetItem* item = lvMemorized->currentItem();
        if (!item) return;
        LastList = lvMemorized;
        TFilling quiet(*this);
        const TBicEntry* selected = SelectedEntry(lvMemorized);
        for (const TStoredSpell& s : Book)
            if (selected && s.Entry == selected) ShowMetaMagic(std::max(s.MetaMagic, 0));
    });
    connect(lvMemorized, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
        if (Writing()) lvMemorizedCheck(item);
    });
    connect(lvSpells, &QListWidget::itemDoubleClicked, this, [this] {
        if (Writing()) btLearnClick();
    });
    OnChosen(cbMetaMagic, [this] { cbMetaMagicChange(); });
    connect(btLearn, &QPushButton::clicked, this, [this] {
        if (Writing()) btLearnClick();
    });
    connect(btMemorize, &QPushButton::clicked, this, [this] {
        if (Writing()) btMemorizeClick();
    });
    connect(btRemove, &QPushButton::clicked, this, [this] {
        if (Writing()) btRemoveClick();
    });
}

// The abilities row, when there is one, is added after all casting classes, so its index equals
// the size of Casters. With two classes, rows 0 and 1 are the classes and row 2 is the abilities.
// Casters and the rows of cbClass must therefore stay in step.
bool TFrameAbilities::AbilitiesChosen() const {
    return cbClass->currentIndex() >= 0 &&
           cbClass->currentIndex() == static_cast<int>(Casters.size());
}

// The pointer leads into Casters, so it must not be kept across FillPage or ClearControls, which
// replace or empty that vector. It is null for the abilities row and for no choice at all.
const TSpellClass* TFrameAbilities::ChosenClass() const {
    const int i = cbClass->currentIndex();
    return i >= 0 && i < static_cast<int>(Casters.size()) ? &Casters[static_cast<std::size_t>(i)]
                                                          : nullptr;
}

// The level is the row's data, not its index: in the abilities list row 0 means level 1. No choice
// gives -1.
int TFrameAbilities::ChosenLevel() const {
    return cbLevel->currentIndex() < 0 ? -1 : cbLevel->currentData().toInt();
}

// A current item may have been deselected and still be current, so both are tested; otherwise an
// edit could hit a row that is not highlighted.
TBicEntry* TFrameAbilities::SelectedEntry(QListWidget* list) const {
    QListWidgetItem* item = list->currentItem();
    if (!item || !item->isSelected()) return nullptr;
    return RowEntry(item);
}

// Searches the chosen class, or the abilities, for the address the row holds, and returns null
// when it is no longer there. The stored address is never followed before it has been matched.
// Only the part chosen in cbClass is searched, so a row must belong to that choice.
TBicEntry* TFrameAbilities::RowEntry(const QListWidgetItem* item) const {
    if (!item || !PageLoaded()) return nullptr;
    const auto* shown = reinterpret_cast<const TBicEntry*>(item->data(EntryRole).value<quintptr>());
    // Only an Entry the structure still holds: it may have changed since the row was made.
    TNwnData& data = PagePC().Data();
    if (AbilitiesChosen()) {
        for (const TSpecialAbility& a : SpecialAbilities(data))
            if (a.Entry == shown) return a.Entry;
    } else if (const TSpellClass* c = ChosenClass()) {
        for (const TStoredSpell& s : StoredSpells(data, c->Index))
            if (s.Entry == shown) return s.Entry;
    }
    return nullptr;
}

void TFrameAbilities::FillPage() {
    TNwnData& data = PagePC().Data();
    Rules = std::make_unique<TSpellRules>(TSpellRules::Current(PageLists()));
    Casters = CasterClasses(data, *Rules);
    // The old choice is remembered by its text, which includes the class level. A row that read
    // "Wizard 5" is not found again once it reads "Wizard 6", and the first row is then chosen.
    const QString was = cbClass->currentText();
    cbClass->clear();
    for (const TSpellClass& c : Casters) {
        std::string name = PageLists().NameOfClass(c.ClassId);
        if (name.empty()) name = "Class " + std::to_string(c.ClassId);
        cbClass->addItem(ToQt(name) +
                         (c.ClassLevel > 0 ? QStringLiteral(" %1").arg(c.ClassLevel) : QString()));
    }
    // Blueprints have special abilities; a character shows them only when it holds some.
    if (data.Signature != "BIC " || !SpecialAbilities(data).empty() ||
        data.FindElement("SpecAbilityList")->IsValid())
        cbClass->addItem(QLatin1String(AbilitiesText));
    const int keep = cbClass->findText(was);
    cbClass->setCurrentIndex(keep >= 0 ? keep : (cbClass->count() > 0 ? 0 : -1));

    // "(none)" takes row 0 and the kinds take the rows right after it. ShowMetaMagic counts on
    // this when it removes surplus rows.
    cbMetaMagic->clear();
    cbMetaMagic->addItem(QStringLiteral("(none)"), 0);
    for (const TMetaMagic& m : MetaMagicKinds())
        cbMetaMagic->addItem(QLatin1String(m.Name), m.Bit);
    cbMetaMagic->setCurrentIndex(0);
    ShowLevels();
    ShowBook();
}

// Rules, Casters and the copies of the stored data go first, because clearing the widgets below
// emits signals whose handlers may still run. With Rules reset, ShowCandidates leaves its list
// empty.
void TFrameAbilities::ClearControls() {
    Rules.reset();
    Casters.clear();
    Book.clear();
    Abilities.clear();
    LastList = nullptr;
    for (QComboBox* combo : {cbClass, cbLevel, cbMetaMagic})
        combo->clear();
    for (QListWidget* list : {lvKnown, lvMemorized, lvSpells})
        list->clear();
    edKnownCount->clear();
    edMemorizedCount->clear();
    edFilter->clear();
}

// Keeps the chosen number where the new choice has it, and otherwise takes the first row. Going
// from a class at level 3 to the abilities keeps 3, now as a caster level; going there from level
// 0 gives 1, as that list starts at 1.
void TFrameAbilities::ShowLevels() {
    const int was = ChosenLevel();
    cbLevel->clear();
    if (AbilitiesChosen()) {
        // The caster level a new ability gets.
        for (int l = 1; l <= MaxCasterLevel; ++l)
            cbLevel->addItem(QString::number(l), l);
    } else {
        std::vector<int> levels;
        for (int l = 0; l < SpellLevelCount; ++l)
            levels.push_back(l);
        // Spells stored at a level outside the usual range get a row too, each level once, or they
        // could be neither seen nor removed.
        if (const TSpellClass* c = ChosenClass())
            for (const TStoredSpell& s : StoredSpells(PagePC().Data(), c->Index))
                if (std::find(levels.begin(), levels.end(), s.Level) == levels.end())
                    levels.push_back(s.Level); // a list past 9, as the file has it
        std::sort(levels.begin(), levels.end());
        for (int l : levels)
            cbLevel->addItem(QString::number(l), l);
    }
    const int keep = cbLevel->findData(was);
    cbLevel->setCurrentIndex(keep >= 0 ? keep : (cbLevel->count() > 0 ? 0 : -1));
}

// Rebuilds both lists, the counts and the candidates from the stored data. The row whose entry
// equals keep becomes current, which lets a newly added spell stand selected; keep is only
// compared, and null selects nothing.
void TFrameAbilities::ShowBook(const TBicEntry* keep) {
    TNwnData& data = PagePC().Data();
    lvKnown->clear();
    lvMemorized->clear();
    LastList = nullptr;
    const bool abilities = AbilitiesChosen();
    // A file without a book (no casting class, no abilities) leaves every command off.
    const bool book = abilities || ChosenClass();
    for (QWidget* w :
         std::initializer_list<QWidget*>{cbLevel, lvKnown, edFilter, lvSpells, btLearn, btRemove})
        w->setEnabled(book);
    lvMemorized->setEnabled(book && !abilities);
    btMemorize->setEnabled(book && !abilities);
    cbMetaMagic->setEnabled(book && !abilities);
    btLearn->setText(abilities ? QStringLiteral("Add") : QStringLiteral("Learn"));
    // Abilities are listed in lvKnown, all of them whatever cbLevel says: there the level is only
    // the one given to the next ability added. They have no limit to show.
    if (abilities) {
        Book.clear();
        Abilities = SpecialAbilities(data);
        for (const TSpecialAbility& a : Abilities) {
            QString text = ToQt(StoredSpellName(*Rules, a.HasNumber, a.Spell, a.Stored));
            if (a.CasterLevel >= 0) text += QStringLiteral(" (level %1)").arg(a.CasterLevel);
            QListWidgetItem* item = AddRow(lvKnown, text, a.Entry);
            if (a.Entry == keep) lvKnown->setCurrentItem(item);
        }
        ShowCount(edKnownCount, "Abilities", static_cast<int>(Abilities.size()), std::nullopt);
        edMemorizedCount->clear();
        ShowCandidates();
        return;
    }
    Abilities.clear();
    const TSpellClass* c = ChosenClass();
    Book = c ? StoredSpells(data, c->Index) : std::vector<TStoredSpell>{};
    const int level = ChosenLevel();
    int known = 0, memorized = 0;
    for (const TStoredSpell& s : Book) {
        // Book keeps the spells of every level, while the rows and both counts cover only the
        // chosen one.
        if (s.Level != level) continue;
        if (s.List == TSpellList::Known) {
            ++known;
            QListWidgetItem* item = AddRow(
                lvKnown, ToQt(StoredSpellName(*Rules, s.HasNumber, s.Spell, s.Stored)), s.Entry);
            if (s.Entry == keep) lvKnown->setCurrentItem(item);
            continue;
        }
        ++memorized;
        QListWidgetItem* item = AddRow(lvMemorized, MemorizedText(*Rules, s), s.Entry);
        // The user can toggle the box only when the entry has a Ready or a Flags value that is not
        // negative. Otherwise the row can be selected but not ticked.
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable |
                       (s.Ready >= 0 || s.Flags >= 0 ? Qt::ItemIsUserCheckable : Qt::NoItemFlags));
        item->setCheckState(s.Ready > 0 ? Qt::Checked : Qt::Unchecked);
        if (s.Entry == keep) lvMemorized->setCurrentItem(item);
    }
    const int classId = c ? c->ClassId : -1, classLevel = c ? c->ClassLevel : -1;
    ShowCount(edKnownCount, "Known", known, Rules->KnownLimit(classId, classLevel, level));
    ShowCount(edMemorizedCount, "Memorized", memorized,
              Rules->PreparedLimit(classId, classLevel, level));
    ShowCandidates();
}

// Lists what Learn and Memorize can take: for a class the spells of the chosen level, for
// abilities every number that passes Rules->Known. The filter matches anywhere in the name,
// ignoring case, and blanks around it do not count.
void TFrameAbilities::ShowCandidates() {
    lvSpells->clear();
    if (!Rules) return;
    const QString filter = edFilter->text().trimmed();
    std::vector<int> spells;
    if (AbilitiesChosen()) {
        for (int n = 0; n < Rules->SpellCount(); ++n)
            if (Rules->Known(n)) spells.push_back(n);
    } else if (const TSpellClass* c = ChosenClass()) {
        spells = Rules->SpellsOf(c->ClassId, ChosenLevel());
    }
    std::vector<std::pair<QString, int>> rows;
    for (int n : spells) {
        const QString name = ToQt(Rules->Name(n));
        if (filter.isEmpty() || name.contains(filter, Qt::CaseInsensitive))
            rows.emplace_back(name, n);
    }
    // Sorted by name in the order of the user's locale. Each number travels with its name, because
    // the row position says nothing about the spell; the buttons read the number from UserRole.
    std::sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) {
        return QString::localeAwareCompare(a.first, b.first) < 0;
    });
    for (const auto& [name, n] : rows) {
        auto* item = new QListWidgetItem(name, lvSpells);
        item->setData(Qt::UserRole, n);
        item->setToolTip(name);
        item->setSizeHint(QSize(0, ItemHeight));
    }
}

void TFrameAbilities::ShowMetaMagic(int value) {
    // A stored value that is not one of the choices is shown as it is.
    for (int i = cbMetaMagic->count() - 1; i > static_cast<int>(MetaMagicKinds().size()); --i)
        cbMetaMagic->removeItem(i);
    int at = cbMetaMagic->findData(value);
    if (at < 0) {
        cbMetaMagic->addItem(ToQt(MetaMagicText(value)), value);
        at = cbMetaMagic->count() - 1;
    }
    cbMetaMagic->setCurrentIndex(at);
}

// Adds the selected candidate at the chosen level, either as a special ability or as a known spell
// of the class. An ability's caster level is at least 1, even with no level chosen.
void TFrameAbilities::btLearnClick() {
    QListWidgetItem* item = lvSpells->currentItem();
    if (!item || !PageLoaded()) return;
    TNwnData& data = PagePC().Data();
    const int spell = item->data(Qt::UserRole).toInt();
    TBicEntry* added = nullptr;
    if (AbilitiesChosen())
        added = AddSpecialAbility(data, spell, std::max(ChosenLevel(), 1));
    else if (const TSpellClass* c = ChosenClass())
        added = AddKnownSpell(data, c->Index, spell, ChosenLevel());
    TFilling quiet(*this);
    ShowBook(added);
}

// Needs a casting class, so it does nothing for the abilities. The metamagic is whatever the combo
// shows, which may still be that of the memorised spell selected last.
void TFrameAbilities::btMemorizeClick() {
    QListWidgetItem* item = lvSpells->currentItem();
    const TSpellClass* c = ChosenClass();
    if (!item || !c || !PageLoaded()) return;
    TBicEntry* added =
        AddMemorizedSpell(PagePC().Data(), c->Index, item->data(Qt::UserRole).toInt(),
                          ChosenLevel(), cbMetaMagic->currentData().toInt());
    TFilling quiet(*this);
    ShowBook(added);
}

void TFrameAbilities::btRemoveClick() {
    if (!LastList || !PageLoaded()) return;
    TBicEntry* entry = SelectedEntry(LastList);
    if (!entry) return;
    // From here on the rows and Book still hold the address of the removed entry, so ShowBook has
    // to run before anything else uses them.
    RemoveSpellEntry(PagePC().Data(), entry);
    TFilling quiet(*this);
    ShowBook();
}

void TFrameAbilities::cbMetaMagicChange() {
    TBicEntry* entry = SelectedEntry(lvMemorized);
    if (!entry || !PageLoaded()) return; // the choice then applies to the next memorised spell
    SetSpellMetaMagic(PagePC().Data(), entry, cbMetaMagic->currentData().toInt());
    ShowChangedRow(lvMemorized->currentItem(), entry);
}

// Book is read again so that its metamagic and ready values match the data when the row is next
// selected. The guard matters because setting the text and the check state emits itemChanged,
// which would otherwise lead back into lvMemorizedCheck.
void TFrameAbilities::ShowChangedRow(QListWidgetItem* item, const TBicEntry* entry) {
    // Only the row: the lists are not rebuilt from inside their own signals.
    TFilling quiet(*this);
    if (const TSpellClass* c = ChosenClass()) Book = StoredSpells(PagePC().Data(), c->Index);
    for (const TStoredSpell& s : Book) {
        if (s.Entry != entry || !item) continue;
        item->setText(MemorizedText(*Rules, s));
        item->setToolTip(item->text());
        item->setCheckState(s.Ready > 0 ? Qt::Checked : Qt::Unchecked);
    }
}

// Stores the new tick and then shows the row from the stored data, so the box ends up with what
// was really kept, not merely with what was clicked. A row whose entry is gone is left alone.
void TFrameAbilities::lvMemorizedCheck(QListWidgetItem* item) {
    TBicEntry* entry = RowEntry(item);
    if (!entry) return;
    SetSpellReady(PagePC().Data(), entry, item->checkState() == Qt::Checked);
    ShowChangedRow(item, entry);
}

} // namespace vesk
