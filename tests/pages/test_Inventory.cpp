// The Inventory page on real characters and blueprints: it lists exactly the stored items;
// adding from a blueprint file and from a fixture install (searched by name), removing,
// equipping and taking off, stack and flags through the item dialog, each saved and compared
// line by line with the file before; refusals with their reasons; a skin without the page's
// button. With VESK_SHOTS_DIR set, the page and its dialogs are also drawn there.
#include "../resources/ResourceBuilders.h"
#include "PagesFixture.h"
#include "ResultPrinter.h"
#include "character/Class_Inventory.h"
#include "platform/Header_CodePage.h"
#include "resources/Class_GameInstall.h"
#include "ui/pages/Form_AddItem.h"
#include "ui/pages/Form_ItemDetails.h"
#include "ui/pages/Frame_Inventory.h"

#include <QTemporaryDir>

using namespace vesk;
using namespace vesk::test;

namespace {

// sheet.Show counts pages from one, while the button array img_0 counts from zero, so this page's
// button is img_0[InventoryPage - 1], that is img_0[7].
constexpr int InventoryPage = 8;

// Makes the folder path first, so callers can name files in folders that don't exist yet. A failed
// open is recorded as a test failure and leaves this helper without writing.
void Write(const QString& file, const std::string& bytes) {
    QDir().mkpath(QFileInfo(file).path());
    QFile f(file);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes.data(), static_cast<qint64>(bytes.size()));
}

// Serialises the document in memory without going through SaveCharacter. Two results taken around
// an action are compared byte for byte to prove that the action changed nothing in the document.
std::string GffText(TNwnData& d) {
    TMemoryStream s;
    MustSucceed(d.WriteStructure(&s), "writing the structure");
    return std::string(s.View().begin(), s.View().end());
}

/// An item blueprint made in code.
std::string Blueprint(const std::string& resRef, int baseItem, const std::string& name) {
    TNwnData d;
    // The file type is four characters wide, hence the blank after "UTI".
    d.NewStructure("UTI ", "V3.2");
    SetElementText(d, "TemplateResRef", resRef, false, TypeRESREF);
    SetElementInt(d, "BaseItem", baseItem, false, TypeINT32);
    SetElementText(d, "LocalizedName", name, false, TypeSTRREF);
    SetElementInt(d, "StackSize", 1, false, TypeUINT16);
    SetElementInt(d, "Identified", 1, false, TypeUINT8);
    // A field that belongs to the blueprint alone. AddFromABlueprintFile expects such a field to
    // stay behind when a blueprint becomes a carried item.
    SetElementText(d, "Comment", "blueprint only");
    return GffText(d);
}

/// Where an install of the game and a user folder lie: a hak "items" with an item blueprint
/// and an override blueprint, found by the page's add dialog.
struct TItemGame {
    // Deletes its folder when destroyed, so the fixture has to outlive whatever reads the install.
    // The tests declare it before the TSheet, which C++ then destroys first.
    QTemporaryDir Dir;
    QString Root() const { return Dir.path() + QStringLiteral("/game"); }
    QString User() const { return Dir.path() + QStringLiteral("/user"); }
    TItemGame() {
        TKey key;
        // The classes table has its header and no rows; these tests need an install that opens,
        // not names of classes.
        key.Bifs.push_back({"data\\base.bif", {{"classes", 2017, "2DA V2.0\n\nLabel Name\n"}}});
        Write(Root() + QStringLiteral("/data/nwn_base.key"), ToString(key.Bytes()));
        // The BIF is built from the same resource list the key was given, so that the index and
        // the archive agree.
        Write(Root() + QStringLiteral("/data/base.bif"), ToString(BifBytes(key.Bifs[0].Resources)));
        TTlk tlk;
        tlk.Strings = {{"Bad Strref"}};
        Write(Root() + QStringLiteral("/lang/en/data/dialog.tlk"), ToString(tlk.Bytes()));
        Write(User() + QStringLiteral("/hak/items.hak"),
              ToString(HakBytes({{"moonblade", 2025, Blueprint("moonblade", 1, "Moonblade")},
                                 {"sunshield", 2025, Blueprint("sunshield", 14, "Sun Shield")}})));
        // Lies as a loose file in the override folder, not in an archive, so the search has two
        // kinds of source to report: "override" and "hak items".
        Write(User() + QStringLiteral("/override/it_ring.uti"), Blueprint("it_ring", 52, "Ring"));
    }
    static std::string ToString(const TBytes& b) { return std::string(b.begin(), b.end()); }
    // The hak is named without its extension: "items" stands for hak/items.hak. The tests write
    // these lines from the callback given to TSheet, so that the install is known by the time the
    // constructor returns.
    QString Settings() const {
        return QStringLiteral("GameFolder=") + Root() + QStringLiteral("\nUserFolder=") + User() +
               QStringLiteral("\nExtraHaks=items\n");
    }
};

/// The page's list as "place|name|base item|stack|flags" lines.
QStringList Rows(TFrameInventory* page) {
    QStringList rows;
    for (int r = 0; r < page->sgItems->rowCount(); ++r) {
        QStringList cells;
        // An empty cell still adds its separator, so a row has the same number of bars whatever it
        // holds. A blueprint reference has neither stack nor flags and ends in two bars:
        // "Chest|nw_cloth005|(reference)||". Each cell must have an item, since its text is read
        // unchecked.
        for (int c = 0; c < TFrameInventory::ColumnCount; ++c)
            cells << page->sgItems->item(r, c)->text();
        rows << cells.join(u'|');
    }
    return rows;
}

/// Saves the character into a new file and answers its dump's lines.
std::vector<std::string> SavedLines(TSheet& sheet, const QTemporaryDir& dir, const char* name) {
    // Goes through the real save and reads the file back, so a comparison covers what reached the
    // disk and not just the document in memory. An empty answer means that the save or the load
    // failed.
    const std::string file = (dir.path() + u'/' + QLatin1String(name)).toStdString();
    if (!sheet.Form->PC->SaveCharacter(file)) return {};
    auto data = LoadFile(file);
    return data ? DumpLines(*data) : std::vector<std::string>{};
}

/// The lines the difference adds and removes, counted.
std::pair<int, int> Counted(const std::vector<std::string>& difference) {
    int added = 0, removed = 0;
    // A line starting with '+' counts as added and one with a different start as removed: two '+'
    // lines and one '-' line give {2, 1}.
    for (const std::string& line : difference)
        (line[0] == '+' ? added : removed) += 1;
    return {added, removed};
}

/// Draws a widget into VESK_SHOTS_DIR when it is set.
void Shot(QWidget& widget, const QString& name) {
    // Without the variable nothing is drawn and no folder is made, so an ordinary run leaves no
    // pictures behind.
    const QString dir = qEnvironmentVariable("VESK_SHOTS_DIR");
    if (dir.isEmpty()) return;
    QDir().mkpath(dir);
    widget.grab().save(dir + u'/' + name + QStringLiteral(".png"));
}

} // namespace

// Qt Test runs the private slots as tests, feeding a function from the one of the same name with
// "_data". Each test builds its own TSheet, but the current install is shared by the whole
// process, so the tests that set one clear it at their end.
class TestInventory : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls this before each test function and each data row; a skip here leaves the body
    // of that test unrun.
    void init() {
        if (!HaveSamples()) QSKIP("no sample characters beside the project");
    }
    void ListsExactlyTheStoredItems_data();
    void ListsExactlyTheStoredItems();
    void AddFromABlueprintFile();
    void AddFromTheInstallBySearch();
    void EquipUnequipRemoveStackAndFlags();
    void RefusalsSayWhyAndChangeNothing();
    void BlueprintReferencesAreEditedAsResRefs();
    void ReferencesFromTheInstallAreEquippedAsTheirBlueprintsAllow();
    void FaultsAreMarkedAndKept();
    void SkinWithoutThePageButtonHidesIt();
};

// The column names and types must match the QFETCH lines of ListsExactlyTheStoredItems. Rows are
// compared whole and in order, with the backpack's items before the worn ones.
void TestInventory::ListsExactlyTheStoredItems_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<QString>("chest");
    QTest::addColumn<QString>("gold");
    // Facts of the files, read from them independently; names from the shipped base items.
    QTest::newRow("sorcerer") << "rollnw_testsorcpc1.bic"
                              << QStringList{"Backpack|Spell Scroll|Spell Scroll|1|Id",
                                             "Backpack|Spell Scroll|Spell Scroll|1|Id",
                                             "Backpack|Spell Scroll|Spell Scroll|1|Id",
                                             "Backpack|Spell Scroll|Spell Scroll|1|Id",
                                             "Backpack|Potions|Potions|1|Id",
                                             "Backpack|Potions|Potions|1|Id",
                                             "Backpack|Potions|Potions|1|Id",
                                             "Backpack|Torch|Torch|1|Id",
                                             "Backpack|Light Crossbow|Light Crossbow|1|Id",
                                             "Backpack|Bolt|Bolt|99|Id",
                                             "Backpack|Armor|Armor|1|Id",
                                             "Backpack|Dagger|Dagger|1|Id",
                                             "Chest|Armor|Armor|1|Id"}
                              << "Armor"
                              << "75";
    // The last row shows that the name and the base item are separate columns: "PC Properties" is
    // the item's own name, "Creature Item" that of its base item. It also shows several flags
    // joined by blanks.
    QTest::newRow("well-formed")
        << "nwnlib_wellformed_gff.bic"
        << QStringList{"Backpack|Potions|Potions|1|Id",
                       "Backpack|Potions|Potions|1|Id",
                       "Backpack|Potions|Potions|1|Id",
                       "Backpack|Torch|Torch|1|Id",
                       "Backpack|Armor|Armor|1|Id",
                       "Backpack|Hand Axe|Hand Axe|1|Id",
                       "Chest|Armor|Armor|1|Id",
                       "Right Hand|Lance|Lance|1|Id",
                       "Creature Skin|PC Properties|Creature Item|1|Id Plot Cursed"}
        << "Armor"
        << QString::number(GetElementInt(*LoadFile(Sample("nwnlib_wellformed_gff.bic")), "Gold"));
    // A blueprint holds only ResRefs for its items. With no install to look them up, the ResRef
    // serves as the name, "(reference)" stands in place of the base item, stack and flags stay
    // empty, and so does the gold box.
    QTest::newRow("wizard blueprint")
        << "rollnw_wizard_pm.utc" << QStringList{"Backpack|nw_wbwxl001|(reference)||",
                                                 "Backpack|nw_it_torch001|(reference)||",
                                                 "Backpack|nw_it_mpotion001|(reference)||",
                                                 "Backpack|nw_it_mpotion001|(reference)||",
                                                 "Backpack|nw_it_mpotion001|(reference)||",
                                                 "Backpack|nw_it_sparscr102|(reference)||",
                                                 "Backpack|nw_it_sparscr105|(reference)||",
                                                 "Backpack|nw_it_sparscr108|(reference)||",
                                                 "Backpack|nw_it_sparscr109|(reference)||",
                                                 "Chest|nw_cloth005|(reference)||",
                                                 "Right Hand|nw_wswdg001|(reference)||",
                                                 "Bolts|nw_wambo001|(reference)||"}
        << "nw_cloth005"
        << "";
}

void TestInventory::ListsExactlyTheStoredItems() {
    QFETCH(QString, file);
    QFETCH(QStringList, rows);
    QFETCH(QString, chest);
    QFETCH(QString, gold);
    TSheet sheet;
    QVERIFY(sheet.Open(Sample(file.toLatin1().constData())));
    // Taken before the page is shown, so that a write made while the page fills itself would
    // appear in the comparison below.
    const std::string before = GffText(sheet.Data());
    sheet.Show(InventoryPage);
    TFrameInventory* page = sheet.Form->FrameInventory;
    QVERIFY(page->isVisible());
    QCOMPARE(Rows(page), rows);
    // The chest box shows the item's name (shortened with an ellipsis when it is too long for
    // the box), its tooltip the whole name.
    QCOMPARE(page->edSlots[1]->toolTip().section(u'\n', 0, 0), chest);
    // For a shortened text the ellipsis is cut off and the rest must begin the full name: "nw_cl…"
    // passes for "nw_cloth005" because "nw_cl" is its start.
    const QString shown = page->edSlots[1]->text();
    QVERIFY(shown == chest ||
            (shown.endsWith(QChar(0x2026)) && chest.startsWith(shown.chopped(1))));
    QCOMPARE(page->edGold->text(), gold);
    // Showing the page writes nothing.
    QCOMPARE(GffText(sheet.Data()), before);
    // Checked besides the bytes, because writing back an equal value could mark the document as
    // modified without changing its content.
    QVERIFY(!sheet.Form->PC->Document.Modified());
    if (file.startsWith(QLatin1String("rollnw_testsorcpc1")))
        Shot(*sheet.Form, QStringLiteral("inventory_page"));
}

void TestInventory::AddFromABlueprintFile() {
    TSheet sheet;
    QVERIFY(sheet.Open(Sample("rollnw_testsorcpc1.bic")));
    QTemporaryDir dir;
    // The file before the edit is written by the same save as the one after it, so whatever saving
    // itself does to a character is in both and drops out of the difference.
    const std::vector<std::string> before = SavedLines(sheet, dir, "before.bic");
    sheet.Show(InventoryPage);
    TFrameInventory* page = sheet.Form->FrameInventory;
    const std::string uti = Sample("rollnw_cloth028.uti");
    // Queued before the dialog runs, because btFileClick asks for a file and takes its answer from
    // here.
    sheet.UI.OpenAnswers.push_back(TScriptedUI::TFileChoice{uti, 1});
    // Stands in for running the dialog modally: the hook works the dialog itself and answers
    // whether it was accepted. Here btFileClick alone has to load the blueprint and accept.
    page->RunAddDialog = [&](TfmAddItem& dialog) {
        Shot(dialog, QStringLiteral("inventory_add"));
        dialog.btFileClick();
        return dialog.result() == QDialog::Accepted;
    };
    page->btAddClick();
    // The thirteen rows listed for this character in the data above, plus the new one.
    QCOMPARE(page->sgItems->rowCount(), 14);
    // The new item is current, in the backpack, at a free place.
    const TItemView added =
        page->ShownItems()[static_cast<std::size_t>(page->sgItems->currentRow())];
    QCOMPARE(added.BaseItem, 16);
    // Items that clash with another or don't fit are listed with faults, so an empty list shows
    // that the chosen place is a valid one.
    QVERIFY(added.Faults.empty());
    QVERIFY(sheet.Form->PC->Document.Modified());

    const std::vector<std::string> after = SavedLines(sheet, dir, "after.bic");
    const std::vector<std::string> difference = DumpDifference(before, after);
    // Only lines of one new Entry come in: the blueprint's fields less two, plus a place.
    auto blueprint = LoadFile(uti);
    QVERIFY(blueprint);
    std::vector<std::string> blueprintLines = DumpLines(*blueprint);
    // The underscore keeps this count apart from the item named "added" above.
    const auto [added_, removed] = Counted(difference);
    QCOMPARE(removed, 0);
    QVERIFY2(added_ > 40, std::to_string(added_).c_str());
    for (const std::string& line : difference) {
        QVERIFY2(line.find("Comment") == std::string::npos, line.c_str());
        QVERIFY2(line.find("PaletteID") == std::string::npos, line.c_str());
    }
    // The search text is the common start of the two position fields. Exactly two such lines mean
    // that one item was placed, once.
    int places = 0;
    for (const std::string& line : difference)
        places += line.find("Repos_Pos") != std::string::npos;
    QCOMPARE(places, 2);
}

void TestInventory::AddFromTheInstallBySearch() {
    TItemGame game;
    TSheet sheet([&](const QString& folder) {
        Write(folder + QStringLiteral("Vesk.ini"), game.Settings().toStdString());
    });
    // Stops here if the fixture can't be opened, rather than failing later with an empty search
    // that would be harder to trace.
    QVERIFY(CurrentInstall() && CurrentInstall()->IsValid());
    QVERIFY(sheet.Open(Sample("rollnw_daeris1.bic")));
    QTemporaryDir dir;
    const std::vector<std::string> before = SavedLines(sheet, dir, "before.bic");
    sheet.Show(InventoryPage);
    TFrameInventory* page = sheet.Form->FrameInventory;
    const int rows = page->sgItems->rowCount();
    // Filled inside the hook and compared after it, since the dialog is gone by then. It is
    // gathered before the search text is set, so it holds all three blueprints of the fixture.
    QStringList found;
    page->RunAddDialog = [&](TfmAddItem& dialog) {
        // The install comes first; its blueprints are listed with their names.
        if (dialog.Sources.front() != TfmAddItem::srcInstall) return false;
        for (const TBlueprintRef& r : dialog.Found())
            found << ToQt(r.ResRef + " " + r.Name + " " + r.Where);
        // Upper case on purpose: the search has to ignore case to find "sunshield". Of the three
        // blueprints only that one matches, so accepting the dialog can add nothing else.
        dialog.edSearch->setText(QStringLiteral("SUN"));
        if (dialog.Found().size() != 1) return false;
        Shot(dialog, QStringLiteral("inventory_add_install"));
        dialog.accept();
        return dialog.result() == QDialog::Accepted;
    };
    page->btAddClick();
    QCOMPARE(found, (QStringList{"it_ring Ring override", "moonblade Moonblade hak items",
                                 "sunshield Sun Shield hak items"}));
    QCOMPARE(page->sgItems->rowCount(), rows + 1);
    const std::vector<std::string> difference =
        DumpDifference(before, SavedLines(sheet, dir, "after.bic"));
    const auto [added, removed] = Counted(difference);
    QCOMPARE(removed, 0);
    // The name stands only inside the blueprint in the hak, so finding it in the saved file shows
    // that the item's content was copied and not merely its ResRef.
    bool named = false;
    for (const std::string& line : difference)
        named = named || line.find("Sun Shield") != std::string::npos;
    QVERIFY(named);
    QVERIFY(added >= 8); // the Entry, its six fields, the two places
    // The install is shared by the process, so it is cleared for the tests that follow.
    SetCurrentInstall(nullptr);
}

void TestInventory::EquipUnequipRemoveStackAndFlags() {
    TSheet sheet;
    QVERIFY(sheet.Open(Sample("nwnlib_wellformed_gff.bic")));
    QTemporaryDir dir;
    sheet.Show(InventoryPage);
    TFrameInventory* page = sheet.Form->FrameInventory;
    // Answers the first matching row, or -1 when there is none. The closing bar makes the whole
    // name match, so "Armor" would not find a longer name that starts the same way. Rows are read
    // anew on each call because every edit may move them.
    auto rowOf = [&](const QString& place, const QString& name) {
        const QStringList rows = Rows(page);
        for (int r = 0; r < rows.size(); ++r)
            if (rows[r].startsWith(place + u'|' + name + u'|')) return r;
        return -1;
    };
    auto choose = [&](int row) {
        page->sgItems->setCurrentCell(row, 1);
        return page->CurrentItem() != nullptr;
    };
    int step = 0;
    // Each edit: what the user does, then the rows it leaves and how many dump lines the save
    // adds and removes against the save before it.
    const struct {
        // Names the step in failure messages. The loop also compares this text to find the one
        // step that asks a question, so renaming "remove a potion" here means changing it there.
        const char* Case;
        std::function<void()> Do;
        const char* Row; // a row the list must then hold
        // Least counts, compared with >=, so a step may touch more lines than given.
        int Added, Removed;
    } edits[] = {
        {"unequip the armour",
         [&] {
             page->edSlotClick(1); // the Chest box chooses its item
             page->btUnequipClick();
         },
         nullptr, 3, 0}, // two places come; the Entry moves as a whole
        {"equip the hand axe",
         [&] {
             QVERIFY(choose(rowOf("Backpack", "Hand Axe")));
             // The slot is given as a bit, while edSlots goes by index: 0x20 is 1 << 5, which is
             // why edSlots[5] is checked for the axe at the end. Leaving the backpack drops the
             // two position fields, hence two lines removed.
             page->EquipInto(0x20);
         },
         "Left Hand|Hand Axe|Hand Axe|1|Id", 0, 2},
        {"remove a potion",
         [&] {
             QVERIFY(choose(rowOf("Backpack", "Potions")));
             // The answer to the confirmation must be waiting before the click. This is the single
             // question the loop allows for this step.
             sheet.UI.Answers.push_back(TModalResult::Yes);
             page->btRemoveClick();
         },
         nullptr, 0, 1},
        {"stack and flags",
         [&] {
             QVERIFY(choose(rowOf("Backpack", "Torch")));
             // Four values change: Identified is cleared, Plot and Stolen are set, and the charges
             // become 5. Each takes one old line out and puts one new line in, hence 4 and 4. The
             // row then reads "Plot Stolen 5 ch.", without "Id".
             page->RunItemDialog = [&](TfmItemDetails& d) {
                 Shot(d, QStringLiteral("inventory_item"));
                 d.cbFlags[1]->setChecked(true); // plot
                 d.cbFlags[2]->setChecked(true); // stolen
                 d.cbFlags[0]->setChecked(false);
                 d.spCharges->setValue(5);
                 return true;
             };
             page->btItemClick();
         },
         "Backpack|Torch|Torch|1|Plot Stolen 5 ch.", 4, 4},
    };
    std::vector<std::string> last = SavedLines(sheet, dir, "step0.bic");
    for (const auto& e : edits) {
        ++step;
        // Forgets the questions and messages of earlier steps, so the count below belongs to this
        // step alone.
        sheet.UI.Asked.clear();
        e.Do();
        QVERIFY2(sheet.UI.Texts().size() == (std::string(e.Case) == "remove a potion" ? 1u : 0u),
                 e.Case);
        if (e.Row) QVERIFY2(Rows(page).contains(QString::fromLatin1(e.Row)), e.Case);
        const std::string name = "step" + std::to_string(step) + ".bic";
        std::vector<std::string> now = SavedLines(sheet, dir, name.c_str());
        const auto [added, removed] = Counted(DumpDifference(last, now));
        QVERIFY2(added >= e.Added && removed >= e.Removed, e.Case);
        // Nothing outside the item Lists changes: the difference is item lines only.
        for (const std::string& line : DumpDifference(last, now))
            QVERIFY2(line.find("FirstName") == std::string::npos &&
                         line.find("ClassList") == std::string::npos,
                     line.c_str());
        // The next step is compared with this save, not with the first, so each difference holds a
        // single edit. The steps therefore build on one another and their order matters.
        last = now;
    }
    QVERIFY(page->edSlots[1]->text().isEmpty()); // no armour on the chest now
    QCOMPARE(page->edSlots[5]->text(), QStringLiteral("Hand Axe"));
    // The saved file holds what the page shows.
    auto saved = LoadFile((dir.path() + QStringLiteral("/step4.bic")).toStdString());
    // step4.bic is the save after the last of the four edits; adding or removing an edit means
    // changing that name.
    QVERIFY(saved);
    // The inventory is built afresh from the saved file with rules of its own, so the item count
    // doesn't lean on anything the page keeps.
    auto rules = TItemRules::FromLists(sheet.Lists());
    QCOMPARE(TInventory(*saved, *rules).Items().size(), page->ShownItems().size());
}

// Both attempts go as far as a user could take them and must be turned down by the page with a
// message. Rows count from zero here: in the sorcerer's list row 9 is the stack of 99 bolts and
// row 10 the armour.
void TestInventory::RefusalsSayWhyAndChangeNothing() {
    TSheet sheet;
    QVERIFY(sheet.Open(Sample("rollnw_testsorcpc1.bic")));
    sheet.Show(InventoryPage);
    TFrameInventory* page = sheet.Form->FrameInventory;
    const std::string before = GffText(sheet.Data());
    // The armour of the backpack onto the head; the bolts past their stack limit.
    page->sgItems->setCurrentCell(10, 1);
    page->EquipInto(0x1);
    page->sgItems->setCurrentCell(9, 1);
    page->RunItemDialog = [](TfmItemDetails& d) {
        // One more than the limit of 99. The box has to accept the number, since the refusal under
        // test comes only after the dialog is confirmed.
        d.spStack->setValue(100);
        return true;
    };
    page->btItemClick();
    // Messages are kept in the order they were given: the slot refusal first, the stack refusal
    // second.
    const std::vector<std::string> texts = sheet.UI.Texts();
    QCOMPARE(texts.size(), std::size_t(2));
    QVERIFY2(texts[0].find("cannot go into the Head slot; it goes into: Chest.") !=
                 std::string::npos,
             texts[0].c_str());
    QVERIFY2(texts[1].find("holds at most 99") != std::string::npos, texts[1].c_str());
    // Compares the whole document, so a refused edit must not leave even a part of itself behind.
    QCOMPARE(GffText(sheet.Data()), before);
    QCOMPARE(Rows(page)[9], QStringLiteral("Backpack|Bolt|Bolt|99|Id"));
}

void TestInventory::BlueprintReferencesAreEditedAsResRefs() {
    TSheet sheet;
    QVERIFY(sheet.Open(Sample("rollnw_wizard_pm.utc")));
    QTemporaryDir dir;
    const std::vector<std::string> before = SavedLines(sheet, dir, "before.utc");
    sheet.Show(InventoryPage);
    TFrameInventory* page = sheet.Form->FrameInventory;
    // Row 1 of the wizard blueprint is nw_it_torch001, which the dialog below turns into
    // nw_it_torch002.
    page->sgItems->setCurrentCell(1, 1);
    page->RunItemDialog = [](TfmItemDetails& d) {
        // The hook never shows the dialog, so isVisible would be false for both boxes. isVisibleTo
        // tells whether a box would appear once the dialog does: the ResRef must, the stack must
        // not. Answering false leaves the row as it was, and the comparison after the click then
        // fails.
        if (!d.edResRef->isVisibleTo(&d) || d.spStack->isVisibleTo(&d)) return false;
        d.edResRef->setText(QStringLiteral("nw_it_torch002"));
        return true;
    };
    page->btItemClick();
    QCOMPARE(Rows(page)[1], QStringLiteral("Backpack|nw_it_torch002|(reference)||"));
    Shot(*sheet.Form, QStringLiteral("inventory_blueprint"));
    const std::vector<std::string> difference =
        DumpDifference(before, SavedLines(sheet, dir, "after.utc"));
    QCOMPARE(difference.size(), std::size_t(2)); // one ResRef line out, one in
    QVERIFY(difference[1].find("nw_it_torch002") != std::string::npos);
}

void TestInventory::ReferencesFromTheInstallAreEquippedAsTheirBlueprintsAllow() {
    TItemGame game;
    TSheet sheet([&](const QString& folder) {
        Write(folder + QStringLiteral("Vesk.ini"), game.Settings().toStdString());
    });
    QVERIFY(sheet.Open(Sample("rollnw_wizard_pm.utc")));
    sheet.Show(InventoryPage);
    TFrameInventory* page = sheet.Form->FrameInventory;
    page->RunAddDialog = [](TfmAddItem& dialog) {
        // Matches by ResRef this time, since the name "Sun Shield" has a blank in it.
        dialog.edSearch->setText(QStringLiteral("sunshield"));
        dialog.accept();
        return dialog.result() == QDialog::Accepted;
    };
    page->btAddClick();
    const QString shield = Rows(page)[page->sgItems->currentRow()]; // the added one is current
    QVERIFY2(shield.startsWith(QStringLiteral("Backpack|sunshield|")), qPrintable(shield));
    // Unlike the blueprint's own items, this reference can be looked up in the hak, so its base
    // item takes the place of "(reference)".
    QVERIFY(!shield.contains(QStringLiteral("(reference)"))); // its base item is known
    // A shield is no helmet; into the left hand it goes, named there by EquippedRes.
    page->EquipInto(0x1);
    QCOMPARE(sheet.UI.Texts().size(), std::size_t(1));
    QVERIFY2(sheet.UI.Texts()[0].find("cannot go into the Head slot") != std::string::npos,
             sheet.UI.Texts()[0].c_str());
    page->EquipInto(0x20);
    // Still the one message from the Head slot, so the left hand was accepted without a word.
    QCOMPARE(sheet.UI.Texts().size(), std::size_t(1));
    QVERIFY(
        Rows(page)[page->sgItems->currentRow()].startsWith(QStringLiteral("Left Hand|sunshield|")));
    // The blueprint already wears three items, on the chest, in the right hand and as bolts, so
    // the shield is the fourth entry and has index 3.
    QCOMPARE(sheet.Text("Equip_ItemList:EquippedRes[3]"), std::string("sunshield"));
    // The game's own blueprints are not in this install: they cannot be checked.
    page->sgItems->setCurrentCell(0, 1);
    page->EquipInto(0x10);
    QVERIFY(sheet.UI.Texts().back().find("could not be read") != std::string::npos);
    SetCurrentInstall(nullptr);
}

// The file is damaged on purpose before the page sees it. The page must list each odd item with a
// mark and leave the document as it is, neither repairing nor dropping anything.
void TestInventory::FaultsAreMarkedAndKept() {
    // A character whose items a careless tool wrote: an unknown base item (named then by its
    // ResRef), a struct id that is no slot, two armours on one chest.
    QTemporaryDir dir;
    const std::string file = (dir.path() + QStringLiteral("/faults.bic")).toStdString();
    {
        auto data = LoadFile(Sample("nwnlib_wellformed_gff.bic"));
        QVERIFY(data);
        SetElementInt(*data, "ItemList:BaseItem[0]", 9999);
        TBicList* equipped = data->FindElement("Equip_ItemList")->Value.List();
        // The chest armour, the lance and the creature skin. The entries are picked by index
        // below, so the count is checked first.
        QVERIFY(equipped && equipped->Count() == 3);
        // Slots are single bits and 3 has two bits set, so it fits none of them; the page then
        // shows it as "Slot 3".
        equipped->EntryAt(1)->Code = 3;           // the lance: no slot
        TBicEntry* armour = equipped->EntryAt(0); // a second armour on the chest
        TBicList* saved = armour->ParentList;
        // The entry points at the equipped list while it is copied and gets its former parent back
        // afterwards, so only the copy is new and the original stays as loaded.
        armour->ParentList = equipped;
        data->CopyEntry(armour);
        armour->ParentList = saved;
        TMemoryStream s;
        MustSucceed(data->WriteStructure(&s), "writing the structure");
        Write(QString::fromStdString(file), std::string(s.View().begin(), s.View().end()));
    }
    TSheet sheet;
    QVERIFY(sheet.Open(file));
    const std::string before = GffText(sheet.Data());
    sheet.Show(InventoryPage);
    TFrameInventory* page = sheet.Form->FrameInventory;
    const QStringList rows = Rows(page);
    // Nine items as listed for this file in the data above, plus the copied armour. The copy comes
    // last, as row 9.
    QCOMPARE(rows.size(), 10);
    QCOMPARE(rows[0], QStringLiteral("Backpack|nw_it_mpotion001 (!)|9999|1|Id"));
    // Six backpack rows and the chest armour come first, so the lance is row 7. It keeps its place
    // in the list although its slot is unknown.
    QCOMPARE(rows[7], QStringLiteral("Slot 3|Lance (!)|Lance|1|Id"));
    QCOMPARE(rows[9], QStringLiteral("Chest|Armor (!)|Armor|1|Id"));
    QVERIFY(page->sgItems->item(9, 1)->toolTip().contains(QStringLiteral("a second item")));
    QCOMPARE(page->edSlots[1]->text(), QStringLiteral("Armor")); // the first one
    // Marks are a matter of display: the faulty values are still in the document, byte for byte.
    QCOMPARE(GffText(sheet.Data()), before);
    QVERIFY(!sheet.Form->PC->Document.Modified());
}

void TestInventory::SkinWithoutThePageButtonHidesIt() {
    // The callback takes both pictures of the button out of this sheet's skin folder before the
    // form is there to load them.
    TSheet sheet([](const QString& folder) {
        for (const char* name : {"btn_inventory", "btnh_inventory"})
            QFile::remove(folder + QStringLiteral("Skins/Default/") + QLatin1String(name) +
                          QStringLiteral(".jpg"));
    });
    // The skin itself must still have loaded; otherwise the button could be hidden for want of any
    // skin, and the test would prove nothing.
    QVERIFY(!sheet.Form->Skin.Empty());
    QVERIFY(!sheet.Form->img_0[InventoryPage - 1]->isVisible());
    // The neighbouring button stays, so only the page without pictures is affected.
    QVERIFY(sheet.Form->img_0[InventoryPage - 2]->isVisible());
    // The counterpart with an untouched skin: the button shows, so it was the missing pictures
    // that hid it above.
    TSheet whole;
    QVERIFY(whole.Form->img_0[InventoryPage - 1]->isVisible());
}

// Provides main with a QApplication, which the widgets need. Because the Q_OBJECT class is defined
// in a .cpp file, its moc output is included after it.
QTEST_MAIN(TestInventory)
#include "test_Inventory.moc"
