// The Advanced Editor's own history: each command undone gives back the structure it started
// from (its dump as a file would give it back), redone the edited one; Save writes back where
// the file came from.
#include "EditorFixture.h"

#include "structures/Class_ChangeJournal.h"
#include "structures/Header_NwnDataHL.h"

#include <QtTest>

#include <functional>

using namespace vesk;
using namespace vesk::test;

namespace {
// Both tests look elements up by label in this sample, so a replacement needs Age, ItemList,
// FeatList, ClassList, FirstName and LvlStatList at the top level, the last with at least two
// entries, since one case exports index 1.
const char* const Character = "rollnw_daeris1.bic";
} // namespace

// Drives a real editor form through TEditorRun and judges it by its data, its history and the file
// on disk. One test pushes a table of commands through the same do, undo, redo sequence; the other
// saves an edit and reads the file back with a separate loader. Each skips itself when the sample
// is absent.
class TestAdvEditHistory : public QObject {
    Q_OBJECT
private slots:
    void EachCommandUndoesAndRedoes();
    void SaveWritesBackWithoutADialog();
};

void TestAdvEditHistory::EachCommandUndoesAndRedoes() {
    if (!HaveSample(Character)) QSKIP("samples folder absent");
    // One row per command: What names the row when a check fails, Command makes the change on a
    // freshly opened editor. A row must alter the dump and leave exactly one undo step, so
    // selecting, expanding, copying and exporting may not add steps of their own.
    struct {
        const char* What;
        std::function<void(TEditorRun&)> Command;
    } cases[] = {
        {"edit a value",
         [](TEditorRun& r) { r.Form->ApplyEdit(r.Child(r.Top(), "Age"), 2, "77"); }},
        {"rename", [](TEditorRun& r) { r.Form->ApplyEdit(r.Child(r.Top(), "Age"), 0, "Years"); }},
        {"change the type of a List",
         [](TEditorRun& r) { r.Form->ApplyEdit(r.Child(r.Top(), "ItemList"), 1, "INT32"); }},
        {"new element",
         [](TEditorRun& r) {
             r.Select(r.Top());
             r.Form->actNewElement->trigger();
             // The key goes to whatever holds the focus after the trigger. The new element has to
             // survive it, or the dump would equal the one taken before.
             QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
         }},
        {"new entry",
         [](TEditorRun& r) {
             r.Select(r.Child(r.Top(), "FeatList"));
             r.Form->actNewEntry->trigger();
         }},
        {"delete element",
         [](TEditorRun& r) {
             r.Select(r.Child(r.Top(), "ClassList"));
             r.Form->actDelElement->trigger();
         }},
        {"delete entry",
         [](TEditorRun& r) {
             TAENodeRec* list = r.Child(r.Top(), "LvlStatList");
             r.Form->VT->expand(r.Model().IndexOf(list));
             r.Select(r.Model().Child(list, 0));
             r.Form->actDelEntry->trigger();
         }},
        {"clear list",
         [](TEditorRun& r) {
             r.Select(r.Child(r.Top(), "FeatList"));
             r.Form->actClrList->trigger();
         }},
        {"delete the only string of a STRREF",
         [](TEditorRun& r) {
             r.Select(r.Child(r.Top(), "FirstName"));
             // Queued before the click, because a question raised by the click is answered while
             // click() is still running.
             r.UI.Answers.push_back(TModalResult::Yes);
             r.Form->btSTRREF_Del->click();
         }},
        {"copy and paste",
         [](TEditorRun& r) {
             r.Select(r.Child(r.Top(), "Age"));
             r.Form->actCopyElement->trigger();
             TAENodeRec* list = r.Child(r.Top(), "LvlStatList");
             r.Form->VT->expand(r.Model().IndexOf(list));
             r.Select(r.Model().Child(list, 0));
             r.Form->actPasteElement->trigger();
         }},
        // Each import reads a part the editor exported first (the export changes nothing).
        {"import a List into an Entry",
         [](TEditorRun& r) {
             r.Select(r.Child(r.Top(), "ItemList"));
             QVERIFY(r.Export(r.Form->actExportList, "items.gff"));
             TAENodeRec* list = r.Child(r.Top(), "LvlStatList");
             r.Form->VT->expand(r.Model().IndexOf(list));
             r.Select(r.Model().Child(list, 0));
             r.Import(r.Form->actImportList, "items.gff");
         }},
        {"import a List over the one of its label",
         [](TEditorRun& r) {
             // The same feats come back under the same label, so it is the list's new position
             // that makes the dump differ.
             r.Select(r.Child(r.Top(), "FeatList"));
             QVERIFY(r.Export(r.Form->actExportList, "feats.gff"));
             // The old List goes and its copy comes last: Delete and Copy in one step.
             r.Select(r.Top());
             r.Import(r.Form->actImportList, "feats.gff");
         }},
        {"import an Entry into a List",
         [](TEditorRun& r) {
             TAENodeRec* list = r.Child(r.Top(), "LvlStatList");
             r.Form->VT->expand(r.Model().IndexOf(list));
             r.Select(r.Model().Child(list, 1));
             QVERIFY(r.Export(r.Form->actExportEntry, "level.gff"));
             // The target is the list itself, not the entry just exported, so the import adds a
             // second copy of entry 1.
             r.Select(r.Child(r.Top(), "LvlStatList"));
             r.Import(r.Form->actImportEntry, "level.gff");
         }},
    };
    for (const auto& c : cases) {
        // A new run for each row keeps the history empty and the document unmodified at the start,
        // which the count of 1 below relies on.
        TEditorRun run;
        QVERIFY(run.Open(Character));
        run.UI.DefaultAnswer = TModalResult::Yes; // every "are you sure"
        TNwnData& data = run.Form->Document->Data;
        const std::string before = DumpAsWritten(data);
        c.Command(run);
        const std::string after = DumpAsWritten(data);
        // Without this, a command that did nothing would pass the undo comparison.
        QVERIFY2(after != before, c.What);
        QVERIFY2(run.Form->Document->Modified(), c.What);
        QCOMPARE(run.Form->Document->Data.History()->UndoCount(), std::size_t(1));
        run.Form->actUndo->trigger();
        QVERIFY2(DumpAsWritten(data) == before, c.What);
        // Undoing the only step must also clear the modified state, not just restore the content.
        QVERIFY2(!run.Form->Document->Modified(), c.What);
        QVERIFY2(run.Top() != nullptr, c.What); // the tree is made again
        run.Form->actRedo->trigger();
        QVERIFY2(DumpAsWritten(data) == after, c.What);
    }
}

void TestAdvEditHistory::SaveWritesBackWithoutADialog() {
    if (!HaveSample(Character)) QSKIP("samples folder absent");
    TEditorRun run;
    QVERIFY(run.Open(Character));
    run.Form->ApplyEdit(run.Child(run.Top(), "Age"), 2, "77");
    // Drops whatever opening and editing logged, so the counts below cover the save alone.
    run.UI.Log.clear();
    run.Form->actSave->trigger();
    QCOMPARE(run.UI.Count("SaveFileDialog") + run.UI.Count("EditHeader"), 0);
    QVERIFY(!run.Form->Document->Modified());
    // Loaded into separate data from the path that was opened, so the 77 can only come from the
    // disk, not from the editor's memory.
    TNwnData again;
    TNwnPackageData againFile(again);
    QCOMPARE(againFile.LoadFromFile(run.File.toStdString()), ResultSucceeded);
    QCOMPARE(GetElementInt(again, "Age"), 77);
}

QTEST_MAIN(TestAdvEditHistory)
#include "test_AdvEditHistory.moc"
