// The Advanced Editor driven with keys and menus on real game files. Every edit that is saved
// is read back: the saved file's XML dump differs from the original's in the edited places only.
#include "DropFile.h"
#include "EditorFixture.h"
#include "ResultPrinter.h"
#include "documents/Class_NwnPackageData.h"

#include "documents/Class_NwnFile.h"
#include "platform/Header_CodePage.h"
#include "structures/Header_NwnDataHL.h"

#include <QComboBox>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

#include <clocale>

using namespace vesk;
using namespace vesk::test;

namespace {
// Runs the editor window through TEditorRun: a typical slot opens its own copy of a sample, finds
// nodes by label, presses keys or triggers actions, and checks the tree, the panels and the
// questions asked. Answers to questions and file dialogs wait in queues, so they must be pushed
// before the key or click that needs them. Saved results are judged in two ways: by the dump lines
// that differ from the original's, or against a second structure that got the same edits by direct
// calls. The slots share no state, so each can run alone.
const char* const Character = "rollnw_daeris1.bic";
const char* const Module = "rollnw_module.ifo";

// Must stay a macro used directly in a test slot: QSKIP returns from the function it stands in, so
// from a helper function it would leave only the helper and the slot would go on without its file.
#define NEED_SAMPLE(name)                                                                          \
    if (!HaveSample(name)) QSKIP("samples folder absent")
} // namespace

// Qt Test runs the private slots in the order of their declaration. A slot whose name ends in
// _data is not a test itself: it fills the table for the slot of the same name without the ending,
// which then runs once for each row.
class TestAdvEdit : public QObject {
    Q_OBJECT
private slots:
    void TreeShowsStructureLazily();
    void StrRefValueText_data();
    void StrRefValueText();
    void ExplanationFromTableAndHelpFiles();
    void InsertAndDeleteByNodeKind();
    void DeletingOnlyElementOfListEntryRemovesItsNode();
    void EnterOpensValueEditorByKind_data();
    void EnterOpensValueEditorByKind();
    void DeleteAndInsertOnElementKinds_data();
    void DeleteAndInsertOnElementKinds();
    void ExpandingLongListMakesRecordsForDrawnRowsOnly();
    void ValueEditsSaveExactly();
    void RenameKeepsSixteenAndRefusesEmpty();
    void TypeChangesKeepPlaceAndValue();
    void HexGridTypingAndLength();
    void HexGridNarrowPanelKeepsOneColumn();
    void StrRefStringsNewDeleteNavigate();
    void EditorKeysStayWithTextPanels();
    void FloatsReadBackOnDecimalCommaSystem();
    void ClearListAndCopyPaste();
    void ExportListImportElsewhere();
    void ImportListQuestionsAndImportEntry();
    void FindReachesCollapsedNodes();
    void ContextMenuOnEmptySpace();
    void DoubleClickEditsByColumn();
    void OpenAnotherFileOrCancel();
    void UnsavedChangesAskedOnCloseAndOpen();
    void DroppedFileOpensInTheEditor();
    void BackgroundToggles();
};

// ---- tree -------------------------------------------------------------------------------------

void TestAdvEdit::TreeShowsStructureLazily() {
    NEED_SAMPLE(Character);
    TEditorRun run;
    QVERIFY(run.Open(Character));
    TAENodeRec* top = run.Top();
    QVERIFY(top);
    // Columns are 0 for the name, 1 for the type and 2 for the value; the same numbers are used
    // with IndexOf and NodeText in the other slots.
    QCOMPARE(NodeText(*top, 0), QStringLiteral("Entry 0"));
    QCOMPARE(NodeText(*top, 1), QStringLiteral("ENTRY"));
    QCOMPARE(NodeText(*top, 2), QStringLiteral("-1")); // 0xFFFFFFFF, as the XML dump shows it
    QVERIFY(run.Form->windowTitle().startsWith(QStringLiteral("AE: ")));

    TAENodeRec* first = run.Child(top, QStringLiteral("FirstName"));
    QVERIFY(first);
    QCOMPARE(first->Kind, nkStrRef);
    QCOMPARE(NodeText(*first, 2), QStringLiteral("[1/1:0]  Daeris"));
    TAENodeRec* items = run.Child(top, QStringLiteral("ItemList"));
    QCOMPARE(items->Kind, nkList);
    const int itemCount = items->Element->Value.List()->Count();
    QVERIFY(itemCount >= 2);
    QCOMPARE(NodeText(*items, 2), QStringLiteral("( %1 )").arg(itemCount));
    TAENodeRec* combat = run.Child(top, QStringLiteral("CombatInfo"));
    QCOMPARE(combat->Kind, nkCapRef);
    QCOMPARE(NodeText(*combat, 1), QStringLiteral("CAPREF"));

    // Collapsed Lists hold no records below them; an expand makes only what is asked for.
    QVERIFY(!items->ChildrenMade);
    // The most that may exist now is one record for each Element of the top Entry, plus one for
    // the top itself. A tree that built its Lists and structs ahead would go past this bound.
    const std::size_t before = run.Model().RecordCount();
    QVERIFY(before <= static_cast<std::size_t>(top->Entry->ElementCount()) + 1);
    run.Form->VT->expand(run.Model().IndexOf(items));
    QCOMPARE(run.Model().ChildCount(items), itemCount);

    // The selection is underlined, a changed node bold; Refresh drops the marks.
    run.Select(first);
    QVERIFY(run.Model().data(run.Model().IndexOf(first), Qt::FontRole).value<QFont>().underline());
    run.Select(run.Child(top, QStringLiteral("Age")));
    QVERIFY(run.TypeIntoCell(QString()) == false); // no edit open without a command
    run.Key(Qt::Key_Return);
    QVERIFY(run.TypeIntoCell(QStringLiteral("51")));
    TAENodeRec* age = run.Child(run.Top(), QStringLiteral("Age"));
    QVERIFY(run.Model().data(run.Model().IndexOf(age), Qt::FontRole).value<QFont>().bold());
    QCOMPARE(run.Form->StatusBar->currentMessage(), QStringLiteral("Age"));
    // The file on disk still holds 50 here. Refresh must drop the bold mark and yet show 51, so it
    // works from the structure in memory and does not read the file again.
    run.Form->actRefresh->trigger();
    // Looked up again by label, so that the check does not depend on Refresh keeping the old
    // records alive.
    age = run.Child(run.Top(), QStringLiteral("Age"));
    QVERIFY(!run.Model().data(run.Model().IndexOf(age), Qt::FontRole).value<QFont>().bold());
    QCOMPARE(NodeText(*age, 2), QStringLiteral("51"));
}

// The shown form is [position/count:language], two blanks, then the text. Index counts from 0 and
// position from 1, so index 1 of three strings with languages 1, 0 and 4 gives "[2/3:0]  Sword".
// No strings at all gives "[0]", and an empty text is shown as [Blank].
void TestAdvEdit::StrRefValueText_data() {
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<QList<int>>("languages");
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("shown");
    QTest::newRow("none") << QStringList() << QList<int>() << 0 << "[0]";
    QTest::newRow("one blank") << QStringList{""} << QList<int>{2} << 0 << "[1/1:2]  [Blank]";
    QTest::newRow("second of three")
        << QStringList{"Axe", "Sword", "Bow"} << QList<int>{1, 0, 4} << 1 << "[2/3:0]  Sword";
}

void TestAdvEdit::StrRefValueText() {
    QFETCH(QStringList, texts);
    QFETCH(QList<int>, languages);
    QFETCH(int, index);
    QFETCH(QString, shown);
    TBicStrRef ref;
    // Both lists are walked with one index, so a row must give as many languages as texts.
    for (int i = 0; i < texts.size(); ++i)
        ref.AddString(texts[i].toStdString(), languages[i]);
    QCOMPARE(QString::fromStdString(StrRefText(ref, index)), shown);
}

void TestAdvEdit::ExplanationFromTableAndHelpFiles() {
    // Uses a program folder of its own, so that the texts expected below come from the small table
    // written here and not from the help files that ship with the program.
    NEED_SAMPLE(Character);
    QTemporaryDir program;
    QDir(program.path()).mkpath(QStringLiteral("Help/Advanced"));
    const QString help = program.filePath(QStringLiteral("Help/Advanced/"));
    // A failing QVERIFY in here returns from the lambda only; it marks the test as failed, but the
    // slot itself goes on.
    auto write = [&](const QString& name, const QByteArray& text) {
        QFile f(help + name);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(text);
    };
    // The table's line forms: "Name=text" explains an Element by its label, "Name=>page" names an
    // HTML page in the same folder, "TYPE*Bounds=text" is added for Elements of that type, and
    // "Entry*" and "Entry*Bounds" serve the Entry nodes. In the memo the two texts stand one below
    // the other with an empty line between.
    write(QStringLiteral("Explain.vesk.txt"), "FirstName=>first.html\r\nLastName=>missing.html\r\n"
                                              "Age=In years.\r\nINT32*Bounds=-2147483648 to "
                                              "2147483647\r\nSTRREF*Bounds=Up to 256 strings\r\n"
                                              "Entry*=A struct.\r\nEntry*Bounds=Code: 32 bits\r\n");
    write(QStringLiteral("first.html"), "<html><body><p>The first name.</p></body></html>");

    TEditorRun run;
    QVERIFY(run.Open(Character, program.path() + QLatin1Char('/')));
    TfmAdvEdit& f = *run.Form;
    QCOMPARE(f.meExplain->backgroundRole(), QPalette::Base);
    QCOMPARE(f.stExplain->currentWidget(), f.meExplain);
    // Nothing has been selected by the test yet: right after opening, the panel already explains
    // the top Entry.
    QCOMPARE(f.meExplain->toPlainText(), QStringLiteral("A struct.\n\nCode: 32 bits"));

    run.Select(run.Child(run.Top(), QStringLiteral("FirstName")));
    QCOMPARE(f.stExplain->currentWidget(), f.webExplain);
    QVERIFY(f.webExplain->toPlainText().contains(QStringLiteral("The first name.")));

    run.Select(run.Child(run.Top(), QStringLiteral("LastName")));
    QCOMPARE(f.stExplain->currentWidget(), f.meExplain);
    // missing.html was not written above, so the memo takes the place of the browser and shows the
    // page's name as plain text, followed by the bounds of STRREF.
    QCOMPARE(f.meExplain->toPlainText(), QStringLiteral("missing.html\n\nUp to 256 strings"));

    run.Select(run.Child(run.Top(), QStringLiteral("Age")));
    QCOMPARE(f.meExplain->toPlainText(), QStringLiteral("In years.\n\n-2147483648 to 2147483647"));

    // Without the table the memo stays empty and grey.
    QTemporaryDir bare;
    TEditorRun none;
    QVERIFY(none.Open(Character, bare.path() + QLatin1Char('/')));
    none.Select(none.Child(none.Top(), QStringLiteral("Age")));
    QVERIFY(none.Form->meExplain->toPlainText().isEmpty());
    QCOMPARE(none.Form->meExplain->backgroundRole(), QPalette::Button);
}

// ---- structure commands ---------------------------------------------------------------------

void TestAdvEdit::InsertAndDeleteByNodeKind() {
    NEED_SAMPLE(Character);
    TEditorRun run;
    QVERIFY(run.Open(Character));
    // The edits go on in memory and SaveAndDump writes to saved.bin, so run.File keeps the
    // sample's content and can be loaded again below as the starting point of the expected
    // structure.
    const std::string original = DumpOf(run.File);

    // Expected: the same edits through the structure's own operations.
    TNwnData expected;
    TNwnPackageData expectedFile(expected);
    QCOMPARE(expectedFile.LoadFromFile(run.File.toStdString()), ResultSucceeded);
    TBicEntry* root = expected.RootEntry();

    // Entry: Insert adds "NewElement" and opens its name.
    run.Select(run.Top());
    run.Key(Qt::Key_Insert);
    QVERIFY(run.CellEditor());
    QCOMPARE(qobject_cast<QLineEdit*>(run.CellEditor())->text(), QStringLiteral("NewElement"));
    QVERIFY(!run.Form->actDelEntry->isEnabled()); // commands wait while a cell is edited
    QVERIFY(run.TypeIntoCell(QStringLiteral("AddedByKey")));
    QVERIFY(run.Form->actDelElement->isEnabled());
    {
        // Insert makes a UINT8 with value 0, so its twin in the expected structure is built the
        // same way, under the name typed into the cell. Owner decides which Entry it goes into.
        TBicElement t;
        t.Type = TypeUINT8;
        t.Label = "AddedByKey";
        t.Value.SetType(TypeUINT8);
        t.Value.SetInteger(0);
        t.Owner = root;
        expected.AddElement(&t);
    }

    // Root Entry: Delete is refused with a message.
    run.Select(run.Top());
    run.Key(Qt::Key_Delete);
    QCOMPARE(run.UI.Texts().back(), std::string(RootEntryMessage));

    // LIST: Insert adds an Entry, Delete on that Entry asks and deletes it.
    TAENodeRec* items = run.Child(run.Top(), QStringLiteral("ItemList"));
    const int n = items->Element->Value.List()->Count();
    run.Select(items);
    run.Key(Qt::Key_Insert);
    QCOMPARE(run.Model().ChildCount(items), n + 1);
    // The new Entry has index n, the last place, and is selected at once. The two Deletes that
    // follow act on it without another Select: No must leave it, Yes must take it away and move
    // the selection to its List.
    QCOMPARE(run.Form->SelectedNode(), run.Model().Child(items, n));
    run.UI.Answers.push_back(TModalResult::No);
    run.Key(Qt::Key_Delete);
    QCOMPARE(run.Model().ChildCount(items), n + 1);
    QCOMPARE(run.UI.Texts().back(), std::string(DeleteEntryQuestion));
    run.UI.Answers.push_back(TModalResult::Yes);
    run.Key(Qt::Key_Delete);
    QCOMPARE(run.Model().ChildCount(items), n);
    QCOMPARE(run.Form->SelectedNode(), items);

    // An Entry of a List: Delete deletes it with everything below.
    run.Form->VT->expand(run.Model().IndexOf(items));
    run.Select(run.Model().Child(items, 0));
    run.UI.Answers.push_back(TModalResult::Yes);
    run.Key(Qt::Key_Delete);
    QCOMPARE(run.Model().ChildCount(items), n - 1);
    QCOMPARE(NodeText(*items, 2), QStringLiteral("( %1 )").arg(n - 1));
    // Just one deletion is repeated here. The Entry added by Insert was deleted again and cancels
    // out, so the saved List differs from the original by its first Entry alone.
    TBicElement* expItems = expected.FindElement("ItemList");
    expected.DeleteEntry(expItems->Value.List()->EntryAt(0));

    // CAPREF: Insert adds an Element to its struct; Delete removes the struct Element.
    TAENodeRec* combat = run.Child(run.Top(), QStringLiteral("CombatInfo"));
    const int combatChildren = run.Model().ChildCount(combat);
    run.Select(combat);
    run.Key(Qt::Key_Insert);
    QVERIFY(run.TypeIntoCell(QStringLiteral("InCombatInfo")));
    QCOMPARE(run.Model().ChildCount(combat), combatChildren + 1);
    {
        TBicElement t;
        t.Type = TypeUINT8;
        t.Label = "InCombatInfo";
        t.Value.SetType(TypeUINT8);
        t.Value.SetInteger(0);
        // The owner is the Entry that the CAPREF value points to, not the CAPREF Element. With
        // root as owner the Element would land beside CombatInfo and the dumps would differ.
        t.Owner = expected.FindElement("CombatInfo")->Value.Struct();
        expected.AddElement(&t);
    }
    TAENodeRec* crd = run.Child(run.Top(), QStringLiteral("CombatRoundData"));
    run.Select(crd);
    run.UI.Answers.push_back(TModalResult::Yes);
    run.Key(Qt::Key_Delete);
    QVERIFY(!run.Child(run.Top(), QStringLiteral("CombatRoundData")));
    expected.DeleteElement(expected.FindElement("CombatRoundData"), true, true);

    // A value: Insert does nothing, Delete asks and deletes the Element.
    TAENodeRec* gold = run.Child(run.Top(), QStringLiteral("Gold"));
    run.Select(gold);
    // The count is taken after the earlier edits of the slot, so that it measures the effect of
    // this Insert only.
    const int rootChildren = run.Model().ChildCount(run.Top());
    run.Key(Qt::Key_Insert);
    QCOMPARE(run.Model().ChildCount(run.Top()), rootChildren);
    run.UI.Answers.push_back(TModalResult::Yes);
    run.Key(Qt::Key_Delete);
    QCOMPARE(run.UI.Texts().back(), std::string(DeleteElementQuestion));
    QVERIFY(!run.Child(run.Top(), QStringLiteral("Gold")));
    // Deleting a value moves the selection up to the Entry that held it, here the top.
    QCOMPARE(run.Form->SelectedNode(), run.Top());
    expected.DeleteElement(expected.FindElement("Gold"), true, true);

    // A LIST node: Delete removes the LIST Element with its Entries.
    run.Select(run.Child(run.Top(), QStringLiteral("Equip_ItemList")));
    run.UI.Answers.push_back(TModalResult::Yes);
    run.Key(Qt::Key_Delete);
    QVERIFY(!run.Child(run.Top(), QStringLiteral("Equip_ItemList")));
    expected.DeleteElement(expected.FindElement("Equip_ItemList"), true, true);

    const std::string saved = run.SaveAndDump();
    // Guards the comparison below: if the edits had reached neither structure, both dumps would
    // still be equal to each other, but also to the original.
    QVERIFY(saved != original);
    QCOMPARE(saved, DumpAsWritten(expected));
}

void TestAdvEdit::DeletingOnlyElementOfListEntryRemovesItsNode() {
    NEED_SAMPLE(Character);
    TEditorRun run;
    QVERIFY(run.Open(Character));
    TAENodeRec* skills = run.Child(run.Top(), QStringLiteral("SkillList"));
    // The count is taken through the model before the List is expanded; ChildCount does not need
    // the rows to be drawn.
    const int count = run.Model().ChildCount(skills);
    run.Form->VT->expand(run.Model().IndexOf(skills));
    TAENodeRec* entry = run.Model().Child(skills, 2);
    run.Form->VT->expand(run.Model().IndexOf(entry));
    TAENodeRec* rank = run.Model().Child(entry, 0);
    // Makes sure that the sample fits the case: the third skill Entry starts with Rank, and the
    // checks below hold only if Rank is also its sole Element.
    QCOMPARE(NodeText(*rank, 0), QStringLiteral("Rank"));
    run.Select(rank);
    run.UI.Answers.push_back(TModalResult::Yes);
    run.Key(Qt::Key_Delete);

    // The Entry left its List with its only Element: its node goes, the List is selected, and
    // nothing can be added to an Entry that no longer exists.
    QCOMPARE(run.Model().ChildCount(skills), count - 1);
    QCOMPARE(skills->Element->Value.List()->Count(), count - 1);
    QCOMPARE(run.Form->SelectedNode(), skills);
    QVERIFY(skills->Modified);
    // Rows behind the removed one must have moved up. The node that was at row 3 is now at row 2
    // and must stand for the Entry now at index 2; a stale record here would send later edits to
    // the wrong Entry.
    for (int i = 0; i < run.Model().ChildCount(skills); ++i)
        QCOMPARE(run.Model().Child(skills, i)->Entry, skills->Element->Value.List()->EntryAt(i));
    // The List node is selected now, and commands that put an Element into an Entry have no target
    // there.
    QVERIFY(!run.Form->actNewElement->isEnabled());
    QVERIFY(!run.Form->actPasteElement->isEnabled());
    QVERIFY(!run.Form->actImportList->isEnabled());

    // The root keeps its Entry when its last Element goes: a new Element lands in the save.
    run.Select(run.Model().Child(skills, 0));
    // Insert is pressed on the first remaining skill Entry. Finding Extra in the saved dump shows
    // that the tree and the structure still agree after the removal.
    run.Key(Qt::Key_Insert);
    QVERIFY(run.TypeIntoCell(QStringLiteral("Extra")));
    const std::string saved = run.SaveAndDump();
    QVERIFY(QString::fromStdString(saved).contains(QStringLiteral("name=\"Extra\"")));
    TNwnData back;
    TNwnPackageData backFile(back);
    QCOMPARE(backFile.LoadFromFile(run.Dir.filePath(QStringLiteral("saved.bin")).toStdString()),
             ResultSucceeded);
    // Loaded back from saved.bin: the removed Entry must not return through the save, so the List
    // still has one Entry fewer than the sample.
    QCOMPARE(back.FindElement("SkillList")->Value.List()->Count(), count - 1);
}

// ---- value editors ----------------------------------------------------------------------------

void TestAdvEdit::EnterOpensValueEditorByKind_data() {
    // The column "opens" says whether Enter puts an editor into the value cell. STRING, STRREF and
    // DATREF are edited in panels beside the tree, and a CAPREF or LIST holds nodes of its own, so
    // for these nothing opens. An empty label stands for the top Entry, whose code is what the
    // cell edits.
    QTest::addColumn<QString>("sample");
    QTest::addColumn<QString>("label");
    QTest::addColumn<bool>("opens");
    QTest::newRow("INT32") << Character << "Age" << true;
    QTest::newRow("UINT8") << Character << "Str" << true;
    QTest::newRow("FLOAT") << Character << "XPosition" << true;
    QTest::newRow("RESREF") << Character << "Conversation" << true;
    QTest::newRow("Entry") << Character << "" << true;
    QTest::newRow("STRING") << Character << "Tag" << false;
    QTest::newRow("STRREF") << Character << "FirstName" << false;
    QTest::newRow("CAPREF") << Character << "CombatInfo" << false;
    QTest::newRow("LIST") << Character << "ItemList" << false;
    QTest::newRow("DATREF") << Module << "Mod_ID" << false;
}

void TestAdvEdit::EnterOpensValueEditorByKind() {
    QFETCH(QString, sample);
    QFETCH(QString, label);
    QFETCH(bool, opens);
    // Kept in a variable because constData() points into it: the name is used by NEED_SAMPLE and
    // again by Open, and the pointer of a temporary would already be dead.
    const QByteArray name = sample.toLatin1();
    NEED_SAMPLE(name.constData());
    TEditorRun run;
    QVERIFY(run.Open(name.constData()));
    TAENodeRec* node = label.isEmpty() ? run.Top() : run.Child(run.Top(), label);
    QVERIFY(node);
    run.Select(node);
    run.Key(Qt::Key_Return);
    QCOMPARE(run.CellEditor() != nullptr, opens);
    if (opens) {
        // CellEditor finds the widget by keyboard focus, indexWidget by its place in the tree.
        // Both must agree: the editor sits in the value column of this node and has the focus.
        QCOMPARE(run.Form->VT->indexWidget(run.Model().IndexOf(node, 2)), run.CellEditor());
        // Escape does not cancel; Enter applies.
        QTest::keyClick(run.CellEditor(), Qt::Key_Escape);
        QVERIFY(run.CellEditor());
        QTest::keyClick(run.CellEditor(), Qt::Key_Return);
        // Enter commits through a posted call, so the cell closes only when events are processed;
        // without this line the next check would still see the editor.
        QApplication::processEvents();
        QVERIFY(!run.CellEditor());
        // Commands are off while a cell is edited. Afterwards an Element gets its delete command
        // back, and the top Entry the one for Entries, so either one will do.
        QVERIFY(run.Form->actDelElement->isEnabled() || run.Form->actDelEntry->isEnabled());
    }
}

// The Element kinds that InsertAndDeleteByNodeKind does not delete.
void TestAdvEdit::DeleteAndInsertOnElementKinds_data() {
    QTest::addColumn<QString>("sample");
    QTest::addColumn<QString>("label");
    QTest::newRow("STRING") << Character << "Tag";
    QTest::newRow("RESREF") << Character << "Conversation";
    QTest::newRow("STRREF") << Character << "FirstName";
    QTest::newRow("FLOAT") << Character << "XPosition";
    QTest::newRow("DATREF") << Module << "Mod_ID";
}

void TestAdvEdit::DeleteAndInsertOnElementKinds() {
    QFETCH(QString, sample);
    QFETCH(QString, label);
    const QByteArray name = sample.toLatin1();
    NEED_SAMPLE(name.constData());
    TEditorRun run;
    QVERIFY(run.Open(name.constData()));
    const std::string original = DumpOf(run.File);
    TAENodeRec* node = run.Child(run.Top(), label);
    QVERIFY(node);
    const int count = run.Model().ChildCount(run.Top());
    run.Select(node);
    run.Key(Qt::Key_Insert); // nothing to insert into an Element
    QCOMPARE(run.Model().ChildCount(run.Top()), count);
    QVERIFY(!run.CellEditor());
    run.UI.Answers.push_back(TModalResult::Yes);
    run.Key(Qt::Key_Delete);
    // The whole list of texts is compared, not just the last one: exactly one question was asked,
    // so the Insert before it asked nothing.
    QCOMPARE(run.UI.Texts(), std::vector<std::string>{DeleteElementQuestion});
    QCOMPARE(run.Model().ChildCount(run.Top()), count - 1);
    QVERIFY(!run.Child(run.Top(), label));
    QCOMPARE(run.Form->SelectedNode(), run.Top());
    // The deleted Element can carry no mark any more, so the Entry that lost it is the one shown
    // as changed.
    QVERIFY(run.Top()->Modified);

    TNwnData expected;
    TNwnPackageData expectedFile(expected);
    QCOMPARE(expectedFile.LoadFromFile(run.File.toStdString()), ResultSucceeded);
    expected.DeleteElement(expected.FindElement(label.toStdString()), true, true);
    const std::string saved = run.SaveAndDump();
    QVERIFY(saved != original);
    QCOMPARE(saved, DumpAsWritten(expected));
}

void TestAdvEdit::ExpandingLongListMakesRecordsForDrawnRowsOnly() {
    // 5,000 Entries under one List, built here.
    TNwnData data;
    TNwnPackageData dataFile(data);
    data.NewStructure("GFF ", "V3.2");
    TBicElement t;
    t.Type = TypeLIST;
    t.Label = "Long";
    t.Value.SetType(TypeLIST);
    t.Owner = data.RootEntry();
    TBicElement* longList = data.AddElement(&t);
    TBicList lt;
    // Adding the LIST Element and giving it a List are two steps, joined by OwnerElement. The
    // Element must be added first, since the List is tied to the pointer that AddElement answers.
    lt.OwnerElement = longList;
    TBicList* list = data.AddList(&lt);
    TBicEntry source;
    // The source is a pattern on the stack that is not counted in the List itself. ParentList
    // tells CopyEntry where its copies go, which is why 5,000 copies later give exactly 5,000
    // children.
    source.ParentList = list;
    TBicElement value;
    value.Type = TypeINT32;
    value.Label = "Value";
    value.Value.SetType(TypeINT32);
    value.Owner = &source;
    source.AppendElement(&value);
    for (int i = 0; i < 5000; ++i)
        data.CopyEntry(&source);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("long.gff"));
    MustSucceed(dataFile.SaveToItpFile(file.toStdString()), "saving the file");

    TScriptedUI ui;
    // Built without TEditorRun, whose Open can only copy files from the samples folder. The slot
    // therefore needs no sample and runs without them.
    TfmAdvEdit f(&ui, dir.path() + QLatin1Char('/'), file.toStdString());
    f.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f));
    TAENodeRec* node = f.Model->Child(f.Model->TopNode(), 0);
    f.VT->expand(f.Model->IndexOf(node));
    // repaint() draws at once, so the records for the visible rows exist before they are counted;
    // update() would only ask for a later paint.
    f.VT->viewport()->repaint();
    QCOMPARE(f.Model->ChildCount(node), 5000);
    const std::size_t drawn = f.Model->RecordCount();
    QVERIFY2(drawn < 100, qPrintable(QString::number(drawn)));
    f.VT->scrollToBottom();
    f.VT->viewport()->repaint();
    // The jump to the end may make records for a second screenful, but not for the rows passed
    // over. With 40 records after the first paint, the limit is below 90.
    QVERIFY(f.Model->RecordCount() < 2 * drawn + 10);
    // The number in brackets is the place in the List, counted from 0. The other is the number of
    // the Entry in the file, where the root is Entry 0, so the last of the 5,000 copies is Entry
    // 5000.
    QCOMPARE(NodeText(*f.Model->Child(node, 4999), 0), QStringLiteral("[4999] Entry 5000"));
}

void TestAdvEdit::ValueEditsSaveExactly() {
    NEED_SAMPLE(Character);
    TEditorRun run;
    QVERIFY(run.Open(Character));
    const std::string original = DumpOf(run.File);
    // True means that a cell was open and took the text, not that the editor accepted the value. A
    // refused value has to be checked on the node, as is done for Str.
    auto enter = [&](const char* label, const QString& text) {
        run.Select(run.Child(run.Top(), QLatin1String(label)));
        run.Key(Qt::Key_Return);
        return run.TypeIntoCell(text);
    };
    QVERIFY(enter("Str", QStringLiteral("300"))); // outside UINT8: refused
    QVERIFY(!run.Child(run.Top(), QStringLiteral("Str"))->Modified);
    // Gold is a UINT32, so -1 wraps around to 4294967295, which is 2 to the 32nd less 1, while 300
    // for the UINT8 above is refused and not wrapped to 44.
    QVERIFY(enter("Gold", QStringLiteral("-1")));
    QCOMPARE(NodeText(*run.Child(run.Top(), QStringLiteral("Gold")), 2),
             QStringLiteral("4294967295"));
    // Hexadecimal is read as well: 0x20 is 2 times 16, the 32 expected in the dump below.
    QVERIFY(enter("Age", QStringLiteral("0x20")));
    QVERIFY(enter("XPosition", QStringLiteral("12.25")));
    QVERIFY(enter("Conversation", QStringLiteral("nw_talk")));
    // An Entry's code.
    run.Select(run.Top());
    run.Key(Qt::Key_Return);
    QVERIFY(run.TypeIntoCell(QStringLiteral("7")));

    // The STRING memo writes each keystroke, line breaks included.
    run.Select(run.Child(run.Top(), QStringLiteral("Deity")));
    QVERIFY(run.Form->meSTRING->isEnabled());
    run.Form->meSTRING->setFocus();
    QTest::keyClicks(run.Form->meSTRING, QStringLiteral("Tyr"));
    QTest::keyClick(run.Form->meSTRING, Qt::Key_Return);
    QTest::keyClicks(run.Form->meSTRING, QStringLiteral("x"));
    // Checked without leaving the memo, so the text must already be in the Element after the last
    // key.
    QCOMPARE(run.Child(run.Top(), QStringLiteral("Deity"))->Element->Value.ToText(),
             std::string("Tyr\nx"));

    const std::vector<std::string> changed = ChangedLines(original, run.SaveAndDump());
    // Six lines for six accepted edits: Gold, Age, XPosition, Conversation, the code of the top
    // Entry and Deity. The refused 300 for Str adds none. ChangedLines answers a single "line
    // count" line when lengths differ, so the break inside Deity must not split its line in the
    // dump either.
    QCOMPARE(changed.size(), std::size_t(6));
    const std::string all = [&] {
        std::string s;
        for (const auto& l : changed)
            s += l + "\n";
        return s;
    }();
    // The order of the dump does not matter here: the changed lines are joined first, and each
    // wanted piece is then looked for anywhere in them.
    for (const char* want : {"name=\"Gold\" type=\"UINT32\" value=\"4294967295\"",
                             "name=\"Age\" type=\"INT32\" value=\"32\"",
                             "name=\"XPosition\" type=\"FLOAT\" value=\"12.25\"",
                             "name=\"Conversation\" type=\"RESREF\" value=\"nw_talk\"",
                             "code=\"7\"", "name=\"Deity\""})
        QVERIFY2(all.find(want) != std::string::npos, want);
}

void TestAdvEdit::RenameKeepsSixteenAndRefusesEmpty() {
    NEED_SAMPLE(Character);
    TEditorRun run;
    QVERIFY(run.Open(Character));
    const std::string original = DumpOf(run.File);
    run.Select(run.Child(run.Top(), QStringLiteral("Age")));
    run.Key(Qt::Key_F2);
    // Twenty letters are typed, A to T, and the first sixteen are kept, A to P. Sixteen characters
    // are the room for a label in a GFF file.
    QVERIFY(run.TypeIntoCell(QStringLiteral("ABCDEFGHIJKLMNOPQRST")));
    TAENodeRec* node = run.Child(run.Top(), QStringLiteral("ABCDEFGHIJKLMNOP"));
    QVERIFY(node);
    QVERIFY(node->Modified);
    // An empty name would make the Element invalid and invisible to the commands.
    run.Select(node);
    run.Key(Qt::Key_F2);
    // True says only that the cell was open and took the empty text. The refusal shows in the
    // label, which is still the old one on the next line.
    QVERIFY(run.TypeIntoCell(QString()));
    QCOMPARE(node->Element->Label, std::string("ABCDEFGHIJKLMNOP"));
    const auto changed = ChangedLines(original, run.SaveAndDump());
    // A rename touches the name alone: one line differs, and in it the type INT32 and the sample's
    // value 50 are unchanged.
    QCOMPARE(changed.size(), std::size_t(1));
    QVERIFY(changed[0].find("name=\"ABCDEFGHIJKLMNOP\" type=\"INT32\" value=\"50\"") !=
            std::string::npos);
}

void TestAdvEdit::TypeChangesKeepPlaceAndValue() {
    NEED_SAMPLE(Character);
    TEditorRun run;
    QVERIFY(run.Open(Character));
    // Answers false when F4 opened no type box, so that the caller's QVERIFY fails instead of a
    // null pointer being used. The type is picked by its shown name and applied with Enter.
    auto changeType = [&](TAENodeRec* node, const char* type) {
        run.Select(node);
        run.Key(Qt::Key_F4);
        auto* combo = qobject_cast<QComboBox*>(run.CellEditor());
        if (!combo) return false;
        combo->setCurrentIndex(combo->findText(QLatin1String(type)));
        QTest::keyClick(combo, Qt::Key_Return);
        return true;
    };
    TAENodeRec* age = run.Child(run.Top(), QStringLiteral("Age"));
    run.Select(age);
    run.Key(Qt::Key_Return);
    QVERIFY(run.TypeIntoCell(QStringLiteral("5")));
    // The value makes a round trip: the number 5 becomes the text "5", and that text is read back
    // as the number 5.
    QVERIFY(changeType(age, "STRING"));
    QCOMPARE(age->Kind, nkString);
    QCOMPARE(run.Form->meSTRING->toPlainText(), QStringLiteral("5"));
    QVERIFY(changeType(age, "INT32"));
    QCOMPARE(NodeText(*age, 2), QStringLiteral("5"));

    // A LIST with Entries becomes UINT8: its Entries go, the Element stays in its place.
    TAENodeRec* items = run.Child(run.Top(), QStringLiteral("ItemList"));
    // Noted before the change. The last check of this step asks for the same record at the same
    // row, so the Element was changed where it stands and not deleted and added again at the end.
    const int row = items->Row;
    run.Form->VT->expand(run.Model().IndexOf(items));
    QVERIFY(changeType(items, "UINT8"));
    QCOMPARE(items->Kind, nkValue);
    QCOMPARE(run.Model().ChildCount(items), 0);
    QCOMPARE(run.Model().Child(run.Top(), row), items);

    // UINT8 to CAPREF: a new empty struct of code 0, no children until Elements are added.
    TAENodeRec* str = run.Child(run.Top(), QStringLiteral("Str"));
    QVERIFY(changeType(str, "CAPREF"));
    QCOMPARE(str->Kind, nkCapRef);
    QCOMPARE(NodeText(*str, 2), QStringLiteral("0"));
    QVERIFY(!run.Model().hasChildren(run.Model().IndexOf(str)));
    QVERIFY(run.Form->actNewElement->isEnabled());

    TNwnData back;
    TNwnPackageData backFile(back);
    // The dump itself is not needed here; the call is made for the file saved.bin, which is then
    // loaded to look at types and counts.
    run.SaveAndDump();
    QCOMPARE(backFile.LoadFromFile(run.Dir.filePath(QStringLiteral("saved.bin")).toStdString()),
             ResultSucceeded);
    QCOMPARE(back.FindElement("Age")->Type, TypeINT32);
    QCOMPARE(back.FindElement("Age")->Value.AsInteger(), 5);
    TBicElement* backItems = back.FindElement("ItemList");
    QCOMPARE(backItems->Type, TypeUINT8);
    // Below the top, row n of the tree is Element n of the root Entry, so the row noted in the
    // editor can be used as an index into the loaded structure.
    QCOMPARE(back.RootEntry()->ElementAt(row), backItems);
    QCOMPARE(back.FindElement("Str")->Type, TypeCAPREF);
    QCOMPARE(back.FindElement("Str")->Value.Struct()->ElementCount(), 0);
    // The Entries of the old List are gone from the file, not just from the tree.
    TNwnData orig;
    TNwnPackageData origFile(orig);
    QCOMPARE(origFile.LoadFromFile(run.File.toStdString()), ResultSucceeded);
    // Counts an Entry together with everything under it, through structs and Lists alike. An Entry
    // with one plain struct and a List of two plain Entries gives 1 + 1 + 2 = 4. The lambda gets
    // itself as its first parameter because it cannot call itself by name.
    auto below = [](auto& self, const TBicEntry* e) -> int {
        int n = 1;
        for (const TBicElement* el : e->ElementList()) {
            if (el->Type == TypeCAPREF && el->Value.Struct()) n += self(self, el->Value.Struct());
            if (el->Type == TypeLIST && el->Value.List())
                for (const TBicEntry* c : el->Value.List()->EntryList())
                    n += self(self, c);
        }
        return n;
    };
    int dropped = 0;
    for (const TBicEntry* c : orig.FindElement("ItemList")->Value.List()->EntryList())
        dropped += below(below, c);
    QVERIFY(dropped > 0);
    // The file holds every Entry in one table, so the sum must match: the original count, less all
    // Entries that hung below ItemList, plus one for the new empty struct of Str.
    QCOMPARE(back.Entries.Count(), orig.Entries.Count() - dropped + 1);
}

void TestAdvEdit::HexGridTypingAndLength() {
    NEED_SAMPLE(Module);
    TEditorRun run;
    QVERIFY(run.Open(Module));
    const std::string original = DumpOf(run.File);
    TfmAdvEdit& f = *run.Form;
    TAENodeRec* id = run.Child(run.Top(), QStringLiteral("Mod_ID"));
    run.Select(id);
    QVERIFY(f.pnHEX->isVisible());
    QCOMPARE(f.edHEX_Len->text(), QStringLiteral("16"));
    // The number of columns follows from the width of the grid, so cells are worked out and not
    // fixed: byte n is in row n / cols and column n % cols.
    const int cols = f.HexColumns();
    QVERIFY(cols >= 1);

    // A then F gives AF and moves on.
    f.sgHEX->setFocus();
    QTest::keyClick(f.sgHEX, Qt::Key_A);
    // One digit is only shown in the cell. The byte is written when the second digit arrives, A
    // then F giving 0xAF, and then the position goes on to 1.
    QCOMPARE(f.sgHEX->item(0, 0)->text(), QStringLiteral("A"));
    QTest::keyClick(f.sgHEX, Qt::Key_F);
    QCOMPARE(id->Element->Value.Bytes()[0], std::uint8_t(0xAF));
    QCOMPARE(f.sgHEX->item(0, 0)->text(), QStringLiteral("AF"));
    QCOMPARE(f.edHEX_Pos->text(), QStringLiteral("1"));
    QVERIFY(id->Modified);
    // Typing only A and choosing another cell leaves the byte.
    QTest::keyClick(f.sgHEX, Qt::Key_A);
    // Moving away drops the half-typed A, so byte 1 keeps the sample's 0x89.
    f.sgHEX->setCurrentCell(0, 0);
    QCOMPARE(id->Element->Value.Bytes()[1], std::uint8_t(0x89));
    QCOMPARE(f.sgHEX->item(0, 1 % cols == 0 ? 0 : 1) != nullptr, true);
    // The position is back at 0, where the byte typed before now reads 0xAF, that is 10 times 16
    // plus 15, or 175.
    QCOMPARE(f.edHEX_8Bit->text(), QStringLiteral("175"));
    // A cell beyond the last byte cannot be chosen.
    const int lastRow = 15 / cols, beyondColumn = 15 % cols + 1;
    // With 16 bytes in 5 columns, lastRow is 3 and beyondColumn 1: that cell would be byte 16, one
    // past the end. With 8 columns beyondColumn is 8, the last row is full and there is no such
    // cell to try. After a refused move the grid must stand on byte 0 again, where it was.
    if (beyondColumn < cols) {
        f.sgHEX->setCurrentCell(lastRow, beyondColumn);
        QCOMPARE(f.edHEX_Pos->text(), QStringLiteral("0"));
        QCOMPARE(f.sgHEX->currentRow() * cols + f.sgHEX->currentColumn(), 0);
    }
    f.sgHEX->setCurrentCell((lastRow + 1), 0);
    QCOMPARE(f.sgHEX->currentRow() * cols + f.sgHEX->currentColumn(), 0);

    // Set: 0 and 10000 are refused, 3 keeps the first three bytes.
    for (const char* bad : {"0", "10000", "x"}) {
        // Too small, too large and not a number all take the same path: the message appears, and
        // the field goes back to the true length of 16.
        f.edHEX_Len->setText(QLatin1String(bad));
        f.btHEX_Set->click();
        QCOMPARE(run.UI.Texts().back(), std::string(InvalidLengthMessage));
        QCOMPARE(f.edHEX_Len->text(), QStringLiteral("16"));
    }
    f.edHEX_Len->setText(QStringLiteral("3"));
    f.btHEX_Set->click();
    // AF is the byte typed above, 89 and 4F are the sample's own: shortening cuts from the end and
    // leaves the kept bytes alone.
    QCOMPARE(id->Element->Value.Bytes(), (std::vector<std::uint8_t>{0xAF, 0x89, 0x4F}));
    // A 32-bit number needs four bytes, and only three are left, so its field is empty rather than
    // padded.
    QCOMPARE(f.edHEX_32Bit->text(), QString());

    const auto changed = ChangedLines(original, run.SaveAndDump());
    // The typed byte and the new length both belong to one Element, so the dump differs in a
    // single line. Its value has a blank behind each byte, the last one included.
    QCOMPARE(changed.size(), std::size_t(1));
    QVERIFY(changed[0].find("name=\"Mod_ID\" type=\"DATREF\" value=\"AF 89 4F \"") !=
            std::string::npos);
}

void TestAdvEdit::HexGridNarrowPanelKeepsOneColumn() {
    NEED_SAMPLE(Module);
    TEditorRun run;
    QVERIFY(run.Open(Module));
    TfmAdvEdit& f = *run.Form;
    run.Select(run.Child(run.Top(), QStringLiteral("Mod_ID")));
    f.sgHEX->setMinimumWidth(0);
    f.sgHEX->setFixedWidth(20); // narrower than two cells
    // Lets the new width take effect before the grid is filled again for it.
    QApplication::processEvents();
    f.FillHexGrid();
    // One column is the least that may come out: the position is worked out with / and % by this
    // number, and 0 would be a division by zero.
    QCOMPARE(f.HexColumns(), 1);
    QCOMPARE(f.sgHEX->rowCount() >= 16, true);
    f.sgHEX->setCurrentCell(5, 0);
    // With one column the row is the position, so row 5 is byte 5. The two digits typed below
    // complete that byte and move on to 6.
    QCOMPARE(f.edHEX_Pos->text(), QStringLiteral("5"));
    f.sgHEX->setFocus();
    QTest::keyClick(f.sgHEX, Qt::Key_1);
    QTest::keyClick(f.sgHEX, Qt::Key_2);
    QCOMPARE(f.edHEX_Pos->text(), QStringLiteral("6"));
}

void TestAdvEdit::StrRefStringsNewDeleteNavigate() {
    NEED_SAMPLE(Character);
    TEditorRun run;
    QVERIFY(run.Open(Character));
    const std::string original = DumpOf(run.File);
    TfmAdvEdit& f = *run.Form;
    TAENodeRec* name = run.Child(run.Top(), QStringLiteral("FirstName"));
    run.Select(name);
    QVERIFY(f.pnSTRREF->isVisible());
    QCOMPARE(f.edSTRREF_Lang->text(), QStringLiteral("0"));
    QCOMPARE(f.meSTRREF->toPlainText(), QStringLiteral("Daeris"));
    QVERIFY(!f.btSTRREF_Back->isEnabled());
    QVERIFY(!f.btSTRREF_Next->isEnabled());

    // A new string goes behind the others, is empty with language 0, and becomes the current one:
    // index 1, shown as the second of two.
    f.btSTRREF_New->click();
    QCOMPARE(name->StringIndex, 1);
    QCOMPARE(NodeText(*name, 2), QStringLiteral("[2/2:0]  [Blank]"));
    QVERIFY(f.btSTRREF_Back->isEnabled());
    // A number written with a dollar sign is taken too; the node then shows language 2.
    f.edSTRREF_Lang->setText(QStringLiteral("$2"));
    f.meSTRREF->setPlainText(QStringLiteral("Daeris (fr)"));
    QCOMPARE(NodeText(*name, 2), QStringLiteral("[2/2:2]  Daeris (fr)"));
    f.edSTRREF_Lang->setText(QStringLiteral("x")); // not a number: language 0, selected
    QCOMPARE(f.edSTRREF_Lang->text(), QStringLiteral("0"));
    // The language falls back in the structure as well, not just in the field.
    QCOMPARE(name->Element->Value.StrRef().LanguageAt(1), 0);
    f.edSTRREF_Lang->setText(QStringLiteral("4"));
    // From here the strings are Daeris with language 0, Daeris (fr) with language 4 and Third,
    // with Third current. Two steps back therefore lead to index 0.
    f.btSTRREF_New->click();
    f.meSTRREF->setPlainText(QStringLiteral("Third"));

    f.btSTRREF_Back->click();
    f.btSTRREF_Back->click();
    QCOMPARE(name->StringIndex, 0);
    QCOMPARE(f.meSTRREF->toPlainText(), QStringLiteral("Daeris"));
    f.btSTRREF_Next->click();
    QCOMPARE(f.meSTRREF->toPlainText(), QStringLiteral("Daeris (fr)"));
    f.btSTRREF_Back->click();

    // Deleting the first of three shows the new first.
    run.UI.Answers.push_back(TModalResult::Yes);
    f.btSTRREF_Del->click();
    QCOMPARE(run.UI.Texts().back(), std::string(DeleteStringQuestion));
    // The index stays 0 while the strings move up, so it now names the former second string: first
    // of two, language 4.
    QCOMPARE(name->StringIndex, 0);
    QCOMPARE(f.meSTRREF->toPlainText(), QStringLiteral("Daeris (fr)"));
    QCOMPARE(f.edSTRREF_Lang->text(), QStringLiteral("4"));
    QCOMPARE(NodeText(*name, 2), QStringLiteral("[1/2:4]  Daeris (fr)"));

    // The string last viewed is shown again when the node is chosen again.
    f.btSTRREF_Next->click();
    run.Select(run.Child(run.Top(), QStringLiteral("Age")));
    run.Select(name);
    QCOMPARE(f.meSTRREF->toPlainText(), QStringLiteral("Third"));
    run.UI.Answers.push_back(TModalResult::Yes);
    f.btSTRREF_Del->click();

    const auto changed = ChangedLines(original, run.SaveAndDump());
    QCOMPARE(changed.size(), std::size_t(1));
    QVERIFY(changed[0].find("name=\"FirstName\" type=\"STRREF\" value=\"Daeris (fr)\"") !=
            std::string::npos);
    TNwnData back;
    TNwnPackageData backFile(back);
    QCOMPARE(backFile.LoadFromFile(run.Dir.filePath(QStringLiteral("saved.bin")).toStdString()),
             ResultSucceeded);
    // Loaded back as well, because the dump line above is checked for its text only, and the count
    // and the language 4 must survive the save too.
    const TBicStrRef& ref = back.FindElement("FirstName")->Value.StrRef();
    QCOMPARE(ref.Count(), 1);
    QCOMPARE(ref.LanguageAt(0), 4);

    // Deleting the only string empties and disables the panel.
    run.Select(name);
    run.UI.Answers.push_back(TModalResult::Yes);
    f.btSTRREF_Del->click();
    // An index of -1 means that there is no string to show; the fields and the Delete button are
    // off, as they would have nothing to act on.
    QCOMPARE(name->StringIndex, -1);
    QVERIFY(!f.meSTRREF->isEnabled());
    QVERIFY(!f.edSTRREF_Lang->isEnabled());
    QVERIFY(!f.btSTRREF_Del->isEnabled());
    QCOMPARE(NodeText(*name, 2), QStringLiteral("[0]"));
}

void TestAdvEdit::EditorKeysStayWithTextPanels() {
    NEED_SAMPLE(Character);
    TEditorRun run;
    QVERIFY(run.Open(Character));
    TfmAdvEdit& f = *run.Form;
    TAENodeRec* deity = run.Child(run.Top(), QStringLiteral("Deity"));
    run.Select(deity);
    f.meSTRING->setFocus();
    // Key by key: "ab" is typed, Left goes between the two letters, Delete takes the b, and Return
    // adds a break, which leaves "a" and a line break. Insert and F2 must change nothing.
    QTest::keyClicks(f.meSTRING, QStringLiteral("ab"));
    QTest::keyClick(f.meSTRING, Qt::Key_Left);
    QTest::keyClick(f.meSTRING, Qt::Key_Delete);
    QTest::keyClick(f.meSTRING, Qt::Key_Return);
    QTest::keyClick(f.meSTRING, Qt::Key_Insert);
    QTest::keyClick(f.meSTRING, Qt::Key_F2); // no rename while typing
    QCOMPARE(f.meSTRING->toPlainText(), QStringLiteral("a\n"));
    QVERIFY(run.UI.Asked.empty()); // no question to delete the Element
    QVERIFY(run.Child(run.Top(), QStringLiteral("Deity")));
    QVERIFY(!run.CellEditor());

    TAENodeRec* name = run.Child(run.Top(), QStringLiteral("FirstName"));
    run.Select(name);
    f.meSTRREF->setFocus();
    // With the cursor at the start, Delete takes the D of Daeris and Return puts a line break in
    // its place. F4 would open the type box if it reached the tree.
    f.meSTRREF->moveCursor(QTextCursor::Start);
    QTest::keyClick(f.meSTRREF, Qt::Key_Delete);
    QTest::keyClick(f.meSTRREF, Qt::Key_Return);
    QTest::keyClick(f.meSTRREF, Qt::Key_F4);
    QVERIFY(!run.CellEditor());
    QCOMPARE(f.meSTRREF->toPlainText(), QStringLiteral("\naeris"));
    QVERIFY(run.UI.Asked.empty());
    QCOMPARE(name->Element->Value.StrRef().TextAt(0), std::string("\naeris"));

    // Escape in a text panel or the tree does not close the window (and drop the edits).
    QTest::keyClick(f.meSTRREF, Qt::Key_Escape);
    run.Key(Qt::Key_Escape);
    QVERIFY(f.isVisible());

    // Back in the tree the keys are the commands again.
    f.VT->setFocus();
    run.UI.Answers.push_back(TModalResult::No);
    // The same key that removed a letter in the memo now asks to delete the Element. The queued No
    // keeps it.
    run.Key(Qt::Key_Delete);
    QCOMPARE(run.UI.Texts().back(), std::string(DeleteElementQuestion));
}

void TestAdvEdit::FloatsReadBackOnDecimalCommaSystem() {
    NEED_SAMPLE(Character);
    // A decimal-comma locale of our own, compiled into a scratch folder.
    QTemporaryDir locales;
    const QString localedef = QStandardPaths::findExecutable(QStringLiteral("localedef"));
    if (localedef.isEmpty()) QSKIP("localedef not available");
    const QString path = locales.filePath(QStringLiteral("de_DE.UTF-8"));
    const int rc =
        QProcess::execute(localedef, {QStringLiteral("-i"), QStringLiteral("de_DE"),
                                      QStringLiteral("-f"), QStringLiteral("UTF-8"), path});
    // QProcess::execute answers a negative number when the tool could not be started or crashed. A
    // positive exit code is let through, since the folder tells whether a locale was made.
    if (rc < 0 || !QFileInfo(path).isDir())
        QSKIP("cannot compile a de_DE locale (package locales)");
    // Copied into a string at once, because the text setlocale points to may change with the next
    // call to it.
    const std::string saved = std::setlocale(LC_ALL, nullptr);
    // Must be set before setlocale is called, which looks in this folder for compiled locales.
    qputenv("LOCPATH", locales.path().toLocal8Bit());
    if (!std::setlocale(LC_ALL, "de_DE.UTF-8")) QSKIP("locale not usable");
    char probe[16];
    std::snprintf(probe, sizeof probe, "%.1f", 1.5);
    // Proves that the C library really writes a comma now. Without this the slot could pass under
    // a locale that uses a point and show nothing.
    const bool comma = QByteArray(probe) == "1,5";
    // Puts the locale back on every way out, as a failing QVERIFY returns early; otherwise the
    // slots that follow would run with the decimal comma. It is made before the editor run, so it
    // is destroyed after it, and the window still closes under the comma locale.
    struct TRestore {
        std::string Name;
        ~TRestore() {
            std::setlocale(LC_ALL, Name.c_str());
            qunsetenv("LOCPATH");
        }
    } restore{saved};
    QVERIFY2(comma, probe);

    TEditorRun run;
    QVERIFY(run.Open(Character));
    TAENodeRec* x = run.Child(run.Top(), QStringLiteral("XPosition"));
    run.Select(x);
    run.Key(Qt::Key_Return);
    QCOMPARE(qobject_cast<QLineEdit*>(run.CellEditor())->text(), NodeText(*x, 2));
    QVERIFY(run.TypeIntoCell(QStringLiteral("2.75")));
    QCOMPARE(NodeText(*x, 2), QStringLiteral("2.75"));
    // Its own text reads back, and a type change keeps the value.
    run.Key(Qt::Key_Return);
    // The cell's own text is typed back unchanged. If writing and reading disagreed about the
    // decimal sign, 2.75 would be refused or cut to 2.
    QVERIFY(run.TypeIntoCell(NodeText(*x, 2)));
    run.Key(Qt::Key_F4);
    auto* combo = qobject_cast<QComboBox*>(run.CellEditor());
    QVERIFY(combo);
    // The box lists the types in the order of their numbers, so a type constant serves as its
    // index.
    combo->setCurrentIndex(TypeDOUBLE);
    QTest::keyClick(combo, Qt::Key_Return);
    QCOMPARE(x->Element->Type, TypeDOUBLE);
    // 2.75 is exact in binary, so the step from FLOAT to DOUBLE brings no rounding of its own, and
    // a different result would come from the text.
    QCOMPARE(x->Element->Value.AsFloat(), 2.75);
}

void TestAdvEdit::ClearListAndCopyPaste() {
    NEED_SAMPLE(Character);
    TEditorRun run;
    QVERIFY(run.Open(Character));
    TfmAdvEdit& f = *run.Form;
    TAENodeRec* items = run.Child(run.Top(), QStringLiteral("ItemList"));
    run.Form->VT->expand(run.Model().IndexOf(items));
    run.Select(items);
    const int n = items->Element->Value.List()->Count();
    run.UI.Answers.push_back(TModalResult::No);
    run.Key(Qt::Key_Delete, Qt::ControlModifier);
    QCOMPARE(run.UI.Texts().back(), std::string(ClearListQuestion));
    QCOMPARE(run.Model().ChildCount(items), n);
    run.UI.Answers.push_back(TModalResult::Yes);
    run.Key(Qt::Key_Delete, Qt::ControlModifier);
    // Clearing takes the Entries and leaves the LIST Element, now shown as "( 0 )"; Delete without
    // Ctrl would remove the Element itself.
    QCOMPARE(run.Model().ChildCount(items), 0);
    QCOMPARE(NodeText(*items, 2), QStringLiteral("( 0 )"));
    QVERIFY(items->Modified);

    // Copy a STRING, paste it into an Entry and a struct: two independent copies.
    TAENodeRec* equip = run.Child(run.Top(), QStringLiteral("Equip_ItemList"));
    run.Form->VT->expand(run.Model().IndexOf(equip));
    TAENodeRec* a = run.Model().Child(equip, 0);
    TAENodeRec* b = run.Child(run.Top(), QStringLiteral("CombatInfo"));
    run.Select(a);
    // Nothing has been copied yet, so there is nothing to paste. The same node offers the command
    // once Ctrl+C was pressed on Deity.
    QVERIFY(!f.actPasteElement->isEnabled());
    run.Select(run.Child(run.Top(), QStringLiteral("Deity")));
    f.meSTRING->setPlainText(QStringLiteral("Tyr"));
    run.Key(Qt::Key_C, Qt::ControlModifier);
    run.Select(a);
    QVERIFY(f.actPasteElement->isEnabled());
    run.Key(Qt::Key_V, Qt::ControlModifier);
    // After a paste the new node is selected, which is how the slot gets hold of it. One copy can
    // be pasted again, so the second paste needs no new Ctrl+C.
    TAENodeRec* pastedA = f.SelectedNode();
    run.Select(b);
    QVERIFY2(run.Form->actPasteElement->isEnabled(), qPrintable(NodeText(*b, 0)));
    run.Key(Qt::Key_V, Qt::ControlModifier);
    TAENodeRec* pastedB = f.SelectedNode();
    QCOMPARE(NodeText(*pastedA, 0), QStringLiteral("Deity"));
    QVERIFY(pastedA->Element != pastedB->Element);
    run.Select(pastedA);
    // Editing one paste must not show in the other or in the original: after this the three Deity
    // Elements read Helm, Tyr and Tyr, and the saved file is checked for the same.
    f.meSTRING->setPlainText(QStringLiteral("Helm"));
    QCOMPARE(pastedB->Element->Value.ToText(), std::string("Tyr"));

    TNwnData back;
    TNwnPackageData backFile(back);
    run.SaveAndDump();
    QCOMPARE(backFile.LoadFromFile(run.Dir.filePath(QStringLiteral("saved.bin")).toStdString()),
             ResultSucceeded);
    QCOMPARE(back.FindElement("ItemList")->Value.List()->Count(), 0);
    // In such a path a colon goes one level down. The number in brackets is the Entry of the List,
    // while a struct such as CombatInfo has just one Entry and needs none.
    QCOMPARE(back.FindElement("Equip_ItemList:Deity[0]")->Value.ToText(), std::string("Helm"));
    QCOMPARE(back.FindElement("CombatInfo:Deity")->Value.ToText(), std::string("Tyr"));
    QCOMPARE(back.FindElement("Deity")->Value.ToText(), std::string("Tyr"));
}

// ---- import and export ----------------------------------------------------------------------

void TestAdvEdit::ExportListImportElsewhere() {
    NEED_SAMPLE(Character);
    TEditorRun run;
    QVERIFY(run.Open(Character));
    TfmAdvEdit& f = *run.Form;
    const QString exported = run.Dir.filePath(QStringLiteral("items.gff"));
    TAENodeRec* items = run.Child(run.Top(), QStringLiteral("ItemList"));
    const int n = items->Element->Value.List()->Count();
    run.Select(items);
    const QString title = f.windowTitle();
    run.UI.SaveAnswers.push_back(TScriptedUI::TFileChoice{exported.toStdString(), 1});
    // Ctrl+E exports what is selected: a List here, a single Entry further down. The file name
    // comes from the answer queued on the line before.
    run.Key(Qt::Key_E, Qt::ControlModifier);
    QVERIFY(QFile::exists(exported));
    QCOMPARE(f.windowTitle(), title); // the editor stays on its own file

    TNwnData file;
    TNwnPackageData fileFile(file);
    QCOMPARE(fileFile.LoadFromFile(exported.toStdString()), ResultSucceeded);
    // The List cannot be a file by itself, so it is wrapped: a root Entry with the code 0xFFFFFFFF
    // whose one Element is the List under its old label.
    QCOMPARE(file.RootEntry()->Code, 0xFFFFFFFFu);
    QCOMPARE(file.RootEntry()->ElementCount(), 1);
    QCOMPARE(file.RootEntry()->ElementAt(0)->Label, std::string("ItemList"));
    QCOMPARE(file.RootEntry()->ElementAt(0)->Value.List()->Count(), n);

    // Export Entry: the Entry with everything below it, as a whole file.
    f.VT->expand(run.Model().IndexOf(items));
    run.Select(run.Model().Child(items, 1));
    const QString entryFile = run.Dir.filePath(QStringLiteral("item.uti"));
    run.UI.SaveAnswers.push_back(TScriptedUI::TFileChoice{entryFile.toStdString(), 1});
    run.Key(Qt::Key_E, Qt::ControlModifier);
    TNwnData item;
    TNwnPackageData itemFile(item);
    QCOMPARE(itemFile.LoadFromFile(entryFile.toStdString()), ResultSucceeded);
    // An Entry needs no wrapping. Its Elements become those of the file's root, so the counts must
    // match.
    QCOMPARE(item.RootEntry()->ElementCount(),
             items->Element->Value.List()->EntryAt(1)->ElementCount());
    // The file is asked by label and the tree by place; this relies on Tag being the third Element
    // of that Entry in the sample.
    QCOMPARE(item.FindElement("Tag")->Value.ToText(),
             run.Model().Child(items, 1)->Entry->ElementAt(2)->Value.ToText());

    // Import it under an Entry of the Equip_ItemList: a List labelled ItemList, last.
    TAENodeRec* equip = run.Child(run.Top(), QStringLiteral("Equip_ItemList"));
    f.VT->expand(run.Model().IndexOf(equip));
    TAENodeRec* target = run.Model().Child(equip, 0);
    const int before = target->Entry->ElementCount();
    run.Select(target);
    run.UI.OpenAnswers.push_back(TScriptedUI::TFileChoice{exported.toStdString(), 1});
    run.Key(Qt::Key_I, Qt::ControlModifier);
    // The old count is also the index of the added Element, since the import goes to the end; the
    // next line fetches it by that number.
    QCOMPARE(target->Entry->ElementCount(), before + 1);
    TAENodeRec* last = run.Model().Child(target, before);
    QCOMPARE(NodeText(*last, 0), QStringLiteral("ItemList"));
    QCOMPARE(NodeText(*last, 2), QStringLiteral("( %1 )").arg(n));
    QCOMPARE(f.SelectedNode(), last);
    QVERIFY(last->Modified && target->Modified);

    TNwnData back;
    TNwnPackageData backFile(back);
    run.SaveAndDump();
    QCOMPARE(backFile.LoadFromFile(run.Dir.filePath(QStringLiteral("saved.bin")).toStdString()),
             ResultSucceeded);
    TBicElement* copied = back.FindElement("Equip_ItemList:ItemList[0]");
    QVERIFY(copied->IsValid());
    QCOMPARE(copied->Value.List()->Count(), n);
    // The same Entries, apart from their numbers and offsets in the file.
    auto unnumbered = [&](TBicEntry* e) {
        // Two equal Entries in one file still have different numbers. The pattern removes the
        // index attribute and the digits of LIST and CAPREF values, so index="12" goes and
        // value="340" of a LIST becomes value="". The lookbehind matches the attribute's name
        // without removing it.
        static const QRegularExpression numbers(
            " index=\"\\d+\"|(?<=type=\"LIST\" value=\")\\d+|(?<=type=\"CAPREF\" value=\")\\d+");
        return QString::fromStdString(back.XmlText(e)).remove(numbers);
    };
    QCOMPARE(unnumbered(copied->Value.List()->EntryAt(1)),
             unnumbered(back.FindElement("ItemList")->Value.List()->EntryAt(1)));
}

void TestAdvEdit::ImportListQuestionsAndImportEntry() {
    NEED_SAMPLE(Character);
    TEditorRun run;
    QVERIFY(run.Open(Character));
    TfmAdvEdit& f = *run.Form;
    const QString exported = run.Dir.filePath(QStringLiteral("feats.gff"));
    run.Select(run.Child(run.Top(), QStringLiteral("FeatList")));
    run.UI.SaveAnswers.push_back(TScriptedUI::TFileChoice{exported.toStdString(), 1});
    f.ExecuteExport();
    // Selects the target, queues the file and presses Ctrl+I. An answer to a question that the
    // import will raise must be queued before the call, as the question comes during the key
    // press.
    auto import = [&](TAENodeRec* node, const QString& file) {
        run.Select(node);
        run.UI.OpenAnswers.push_back(TScriptedUI::TFileChoice{file.toStdString(), 1});
        run.Key(Qt::Key_I, Qt::ControlModifier);
    };

    // The root already holds a FeatList among other Elements: the overwrite question.
    const int rootCount = run.Top()->Entry->ElementCount();
    run.UI.Answers.push_back(TModalResult::No);
    import(run.Top(), exported);
    QCOMPARE(run.UI.Texts().back(), ImportOverwriteQuestion("FeatList"));
    QCOMPARE(run.Top()->Entry->ElementCount(), rootCount);
    run.UI.Answers.push_back(TModalResult::Yes);
    import(run.Top(), exported);
    QCOMPARE(run.Top()->Entry->ElementCount(), rootCount);
    // Yes deletes the old FeatList and puts the imported one at the end, so the count is the same
    // but the label now stands last.
    QCOMPARE(run.Top()->Entry->ElementAt(rootCount - 1)->Label, std::string("FeatList"));
    QCOMPARE(run.Model().ChildCount(run.Top()), rootCount);

    // An Entry whose only Element is a List of that label: refused.
    TAENodeRec* classes = run.Child(run.Top(), QStringLiteral("ClassList"));
    f.VT->expand(run.Model().IndexOf(classes));
    run.Select(run.Model().Child(classes, 0));
    TNwnData only;
    TNwnPackageData onlyIo(only);
    // Builds a file with nothing but an empty List named FeatList, to be imported where a FeatList
    // is already the only Element.
    only.NewStructure("GFF ", "V3.2");
    {
        TBicElement t;
        t.Type = TypeLIST;
        t.Label = "FeatList";
        t.Value.SetType(TypeLIST);
        t.Owner = only.RootEntry();
        TBicElement* l = only.AddElement(&t);
        TBicList lt;
        lt.OwnerElement = l;
        only.AddList(&lt);
    }
    const QString onlyFile = run.Dir.filePath(QStringLiteral("only.gff"));
    QCOMPARE(onlyIo.SaveToItpFile(onlyFile.toStdString()), ResultSucceeded);
    TAENodeRec* skills = run.Child(run.Top(), QStringLiteral("SkillList"));
    f.VT->expand(run.Model().IndexOf(skills));
    TAENodeRec* skillEntry = run.Model().Child(skills, 0); // holds only Rank
    run.Select(skillEntry);
    // Make its only Element a List named FeatList.
    run.Form->VT->expand(run.Model().IndexOf(skillEntry));
    TAENodeRec* rank = run.Model().Child(skillEntry, 0);
    run.Select(rank);
    run.Key(Qt::Key_F2);
    QVERIFY(run.TypeIntoCell(QStringLiteral("FeatList")));
    // The renamed Rank now becomes a List too, so skillEntry holds exactly one Element, a List
    // with the label that the file brings.
    run.Key(Qt::Key_F4);
    auto* combo = qobject_cast<QComboBox*>(run.CellEditor());
    QVERIFY(combo);
    combo->setCurrentIndex(TypeLIST);
    QTest::keyClick(combo, Qt::Key_Return);
    import(skillEntry, onlyFile);
    // Overwriting would take the Entry's only Element away first, and an Entry leaves its List
    // together with its last Element, as DeletingOnlyElementOfListEntryRemovesItsNode shows. The
    // import is refused, and the Element stays.
    QCOMPARE(run.UI.Texts().back(), std::string(OnlyChildMessage));
    QCOMPARE(skillEntry->Entry->ElementCount(), 1);

    // A file whose first Element is no List cannot be imported as a List.
    import(skillEntry, run.File);
    QCOMPARE(run.UI.Texts().back(), std::string(NoImportListMessage));

    // Import Entry: a root Entry of three Elements into a List of two Entries.
    TNwnData three;
    TNwnPackageData threeIo(three);
    // Made by hand so that the counts are known: a root with three INT32 Elements, each holding 3,
    // goes into the List as one more Entry.
    three.NewStructure("GFF ", "V3.2");
    for (const char* label : {"One", "Two", "Three"}) {
        TBicElement t;
        t.Type = TypeINT32;
        t.Label = label;
        t.Value.SetType(TypeINT32);
        t.Value.SetInteger(3);
        t.Owner = three.RootEntry();
        three.AddElement(&t);
    }
    const QString threeFile = run.Dir.filePath(QStringLiteral("three.gff"));
    QCOMPARE(threeIo.SaveToItpFile(threeFile.toStdString()), ResultSucceeded);
    TAENodeRec* equip = run.Child(run.Top(), QStringLiteral("Equip_ItemList"));
    const int equipCount = run.Model().ChildCount(equip);
    import(equip, threeFile);
    QCOMPARE(run.Model().ChildCount(equip), equipCount + 1);
    // The old count is the index of the new last Entry, which is also selected; its children are
    // the three Elements of the file's root.
    TAENodeRec* added = run.Model().Child(equip, equipCount);
    QCOMPARE(f.SelectedNode(), added);
    QCOMPARE(run.Model().ChildCount(added), 3);
    QCOMPARE(NodeText(*run.Model().Child(added, 2), 0), QStringLiteral("Three"));

    TNwnData back;
    TNwnPackageData backFile(back);
    run.SaveAndDump();
    QCOMPARE(backFile.LoadFromFile(run.Dir.filePath(QStringLiteral("saved.bin")).toStdString()),
             ResultSucceeded);
    QCOMPARE(back.FindElement("Equip_ItemList")->Value.List()->Count(), equipCount + 1);
    // Only the imported Entry holds an Element named Three, so the path with [_] in place of a
    // number must end there.
    QCOMPARE(back.FindElement("Equip_ItemList:Three[_]")->Value.AsInteger(), 3);
}

// ---- find and menu ---------------------------------------------------------------------------

void TestAdvEdit::FindReachesCollapsedNodes() {
    NEED_SAMPLE(Character);
    TEditorRun run;
    QVERIFY(run.Open(Character));
    TfmAdvEdit& f = *run.Form;
    // Stands in for the input box, which would wait for a user. True means that the text was
    // accepted; it is all lower case and still has to match MiscVisuals.
    run.Form->AskFindText = [](QString& text) {
        text = QStringLiteral("miscvisuals");
        return true;
    };
    run.Select(run.Top());
    QTest::keyClick(f.VT, Qt::Key_F, Qt::ControlModifier);
    TAENodeRec* found = f.SelectedNode();
    QVERIFY(found);
    QCOMPARE(NodeText(*found, 0), QStringLiteral("MiscVisuals"));
    QVERIFY(found->Parent != run.Top()); // inside a List Entry that was collapsed
    // Finding the node is not enough: the Entry above it must have been expanded, or the selected
    // row could not be seen.
    QVERIFY(f.VT->isExpanded(run.Model().IndexOf(found->Parent)));
    QVERIFY(f.StatusBar->currentMessage().contains(QStringLiteral(":MiscVisuals[")));
    // The status line's path names the same Element.
    const std::string path = FromQt(f.StatusBar->currentMessage());
    // The path shown is more than a label. Given back to FindElement, it must lead to this very
    // Element and not to another MiscVisuals.
    QCOMPARE(f.Document->Data.FindElement(path), found->Element);

    // F3 goes on to the next match, and wraps to the first.
    std::vector<TBicElement*> seen{found->Element};
    // Ends when the first match comes round again. The limit of ten keeps a search that does not
    // wrap from looping for ever; the check behind the loop then fails.
    for (int i = 0; i < 10; ++i) {
        QTest::keyClick(f.VT, Qt::Key_F3);
        if (f.SelectedNode()->Element == seen.front()) break;
        seen.push_back(f.SelectedNode()->Element);
    }
    // If F3 stayed on the first match, the loop would stop at once with a single Element seen.
    QVERIFY(seen.size() >= 2);
    QCOMPARE(f.SelectedNode()->Element, seen.front());
    QVERIFY(!f.Find(QStringLiteral("no such text anywhere")));
}

void TestAdvEdit::ContextMenuOnEmptySpace() {
    NEED_SAMPLE(Character);
    TEditorRun run;
    QVERIFY(run.Open(Character));
    TfmAdvEdit& f = *run.Form;
    // With the top collapsed one row is left, so a point two pixels above the lower edge lies
    // below it. VTContextPopup answers false there because no node was hit.
    const QPoint below(10, f.VT->viewport()->height() - 2);
    f.VT->collapse(run.Model().IndexOf(run.Top()));
    QVERIFY(!f.VTContextPopup(below));
    // Lists the visible entries in order, with "-" for a separator. Separators are compared too,
    // so one left over from a hidden group would be noticed.
    auto shown = [&] {
        QStringList texts;
        for (QAction* a : f.popData->actions())
            if (a->isVisible()) texts << (a->isSeparator() ? QStringLiteral("-") : a->text());
        return texts;
    };
    // Background.jpg ships with the program, so the picture is shown from the start.
    QCOMPARE(shown(), (QStringList{"&Open File...", "&Save", "&Save File...", "-", "Re&fresh Data",
                                   "Hide &Background"}));

    // On a LIST node its own commands show up.
    f.VT->expand(run.Model().IndexOf(run.Top()));
    TAENodeRec* items = run.Child(run.Top(), QStringLiteral("ItemList"));
    const QRect rect = f.VT->visualRect(run.Model().IndexOf(items));
    f.VT->scrollTo(run.Model().IndexOf(items));
    // The place is asked for after scrollTo, because scrolling moves the row within the viewport.
    QVERIFY(f.VTContextPopup(f.VT->visualRect(run.Model().IndexOf(items)).center()));
    Q_UNUSED(rect);
    QCOMPARE(shown(), (QStringList{"&Open File...", "&Save", "&Save File...", "I&mport Entry...",
                                   "E&xport List...", "-", "&Rename", "Change &Type", "-",
                                   "&New Entry", "&Delete Element", "C&lear List", "-",
                                   "Re&fresh Data", "Hide &Background"}));
    // Opening the menu on a row also selects it, so the commands act on the node that was clicked.
    QCOMPARE(f.SelectedNode(), items);
}

void TestAdvEdit::DoubleClickEditsByColumn() {
    NEED_SAMPLE(Character);
    TEditorRun run;
    QVERIFY(run.Open(Character));
    TfmAdvEdit& f = *run.Form;
    // Scrolls first and then asks for the cell's place. Answers the editor that the double click
    // opened, or null when the cell cannot be edited.
    auto doubleClick = [&](TAENodeRec* node, int column) {
        const QModelIndex index = run.Model().IndexOf(node, column);
        f.VT->scrollTo(index);
        const QPoint at = f.VT->visualRect(index).center();
        QTest::mouseClick(f.VT->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(f.VT->viewport(), Qt::LeftButton, {}, at);
        QApplication::processEvents();
        return run.CellEditor();
    };
    TAENodeRec* age = run.Child(run.Top(), QStringLiteral("Age"));
    QVERIFY(qobject_cast<QLineEdit*>(doubleClick(age, 0)));
    QCOMPARE(f.VT->indexWidget(run.Model().IndexOf(age, 0)), run.CellEditor());
    // The same name is typed again, the type box is left on its type, and the value 50 is what the
    // sample holds, so three applied edits together must leave the node unmarked.
    QVERIFY(run.TypeIntoCell(QStringLiteral("Age")));
    QVERIFY(qobject_cast<QComboBox*>(doubleClick(age, 1)));
    QTest::keyClick(run.CellEditor(), Qt::Key_Return);
    QApplication::processEvents();
    QVERIFY(qobject_cast<QLineEdit*>(doubleClick(age, 2)));
    QVERIFY(run.TypeIntoCell(QStringLiteral("50")));
    QVERIFY(!age->Modified); // nothing differed from what was there
    // The top Entry has no name or type to edit.
    QVERIFY(!doubleClick(run.Top(), 0));
}

void TestAdvEdit::OpenAnotherFileOrCancel() {
    NEED_SAMPLE(Character);
    NEED_SAMPLE(Module);
    TEditorRun run;
    QVERIFY(run.Open(Character));
    TfmAdvEdit& f = *run.Form;
    // Cancelled: the tree and the caption stay as they were.
    const QString title = f.windowTitle();
    TAENodeRec* top = run.Top();
    // An empty answer is a cancelled file dialog.
    run.UI.OpenAnswers.push_back(std::nullopt);
    QTest::keyClick(f.VT, Qt::Key_O, Qt::ControlModifier);
    // The same record and not just an equal one: a cancelled Open must not have built the tree
    // anew.
    QCOMPARE(f.Model->TopNode(), top);
    QCOMPARE(f.windowTitle(), title);
    QVERIFY(f.actFileSave->isEnabled());
    QVERIFY(f.actNewElement->isEnabled());
    QVERIFY(run.Child(run.Top(), QStringLiteral("FirstName")));
    // Another file: its tree and caption; a package of several would ask which resource.
    run.UI.OpenAnswers.push_back(TScriptedUI::TFileChoice{SamplePath(Module).toStdString(), 1});
    f.actFileOpen->trigger();
    QVERIFY(run.Child(run.Top(), QStringLiteral("Mod_ID")));
    QVERIFY(f.windowTitle().endsWith(QStringLiteral("rollnw_module.ifo")));
    QCOMPARE(run.UI.OpenShown.back().Filter, std::string(OpenFilter));
}

void TestAdvEdit::UnsavedChangesAskedOnCloseAndOpen() {
    NEED_SAMPLE(Character);
    NEED_SAMPLE(Module);
    TEditorRun run;
    QVERIFY(run.Open(Character));
    TfmAdvEdit& f = *run.Form;
    // Nothing changed: closing asks nothing.
    f.close();
    QVERIFY(!f.isVisible());
    QVERIFY(run.UI.Asked.empty());
    // The close above hid the window but did not destroy it, so the same one can go on with the
    // next case.
    f.show();

    // Changed directly in the structure, past the tree and its marks. The question on closing
    // therefore has to come from the data and not from a node's Modified flag.
    QVERIFY(SetElementText(f.Document->Data, "FirstName", "Changed"));
    const std::string question = SaveChangesQuestion(f.Document->DisplayName());
    // Cancel keeps the window and the change.
    run.UI.Answers.push_back(TModalResult::Cancel);
    f.close();
    QVERIFY(f.isVisible());
    QCOMPARE(run.UI.Texts(), std::vector<std::string>{question});
    // Cancel on opening another file keeps the structure shown.
    run.UI.Answers.push_back(TModalResult::Cancel);
    f.actFileOpen->trigger();
    // The question comes before the file dialog, so Cancel there means that the dialog is not
    // shown at all.
    QCOMPARE(run.UI.Count("OpenFileDialog"), 0);
    QVERIFY(run.Child(run.Top(), QStringLiteral("FirstName")));
    // Yes saves (here into a new file) before the other file opens.
    const QString saved = run.Dir.filePath(QStringLiteral("kept.bic"));
    // Used up in this order: Yes to the question, the name for the save, the file to open. Each
    // kind has its own queue, so only the order within one kind matters.
    run.UI.Answers.push_back(TModalResult::Yes);
    run.UI.SaveAnswers.push_back(TScriptedUI::TFileChoice{saved.toStdString(), 1});
    run.UI.OpenAnswers.push_back(TScriptedUI::TFileChoice{SamplePath(Module).toStdString(), 1});
    f.actFileOpen->trigger();
    QVERIFY(run.Child(run.Top(), QStringLiteral("Mod_ID")));
    TNwnData back;
    TNwnPackageData backFile(back);
    QCOMPARE(backFile.LoadFromFile(saved.toStdString()), ResultSucceeded);
    QCOMPARE(GetElementText(back, "FirstName"), std::string("Changed"));
    // No throws the change away and closes.
    QVERIFY(SetElementText(f.Document->Data, "Mod_Name", "Gone"));
    run.UI.Answers.push_back(TModalResult::No);
    f.close();
    QVERIFY(!f.isVisible());
}

void TestAdvEdit::DroppedFileOpensInTheEditor() {
    NEED_SAMPLE(Character);
    NEED_SAMPLE(Module);
    TEditorRun run;
    QVERIFY(run.Open(Character));
    TfmAdvEdit& f = *run.Form;
    // Dropped on the STRING memo, which would otherwise paste the file's name.
    const TDropAnswer answer = DropFile(f.meSTRING->viewport(), SamplePath(Module));
    QVERIFY(answer.Entered);
    QVERIFY(answer.Dropped);
    // The file may open after the drop has returned, so this waits with events running instead of
    // checking once.
    QTRY_VERIFY(run.Child(run.Top(), QStringLiteral("Mod_ID")));
    QVERIFY(f.windowTitle().endsWith(QStringLiteral("rollnw_module.ifo")));
    QCOMPARE(run.UI.Count("OpenFileDialog"), 0);
    // The memo must have passed the drop on: neither the file's name nor its address may be left
    // in it as text.
    QVERIFY(f.meSTRING->toPlainText().isEmpty());
}

void TestAdvEdit::BackgroundToggles() {
    NEED_SAMPLE(Character);
    {
        TEditorRun run; // the program's own picture: shown at once, Ctrl+B hides and shows it
        QVERIFY(run.Open(Character));
        QVERIFY(run.Form->BackgroundShown());
        run.Key(Qt::Key_B, Qt::ControlModifier);
        QVERIFY(!run.Form->BackgroundShown());
        run.Key(Qt::Key_B, Qt::ControlModifier);
        QVERIFY(run.Form->BackgroundShown());
        QVERIFY(run.UI.OpenShown.empty());
    }
    // Without Background.jpg the first Ctrl+B asks for a picture, the second hides it.
    QTemporaryDir program;
    // The program folder is empty here, so there is no picture to begin with.
    TEditorRun run;
    QVERIFY(run.Open(Character, program.path() + QLatin1Char('/')));
    QVERIFY(!run.Form->BackgroundShown());
    run.UI.OpenAnswers.push_back(TScriptedUI::TFileChoice{
        QStringLiteral(VESK_DATA_DIR "/Help/Advanced/Background.jpg").toStdString(), 1});
    run.Key(Qt::Key_B, Qt::ControlModifier);
    QCOMPARE(run.UI.OpenShown.size(), std::size_t(1));
    QCOMPARE(run.UI.OpenShown[0].Filter, std::string("JPG files|*.jpg"));
    QVERIFY(run.Form->BackgroundShown());
    run.Key(Qt::Key_B, Qt::ControlModifier);
    QVERIFY(!run.Form->BackgroundShown());
    // Still one dialog: hiding the picture asked for nothing.
    QCOMPARE(run.UI.OpenShown.size(), std::size_t(1));
    // The picture chosen before is not brought back: the next Ctrl+B asks again, and with this
    // answer nothing is shown.
    run.UI.OpenAnswers.push_back(std::nullopt); // cancelled: nothing shown
    run.Key(Qt::Key_B, Qt::ControlModifier);
    QVERIFY(!run.Form->BackgroundShown());
}

// Supplies main with a QApplication, which the windows need. The .moc file has to be included
// below the class, because a class with Q_OBJECT in a .cpp file is visible to its generated code
// only there.
QTEST_MAIN(TestAdvEdit)
#include "test_AdvEdit.moc"
