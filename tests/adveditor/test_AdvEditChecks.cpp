// The Advanced Editor keeps what the user typed and nothing else: refused values say why, the
// labels of one Entry stay unique, an export writes a file and changes nothing in the editor,
// an open leaves the tree until another file has loaded, the keys of the tree follow the node
// and not the last menu, and the names it proposes and shows come from the Entries themselves.
#include "EditorFixture.h"
#include "ResultPrinter.h"
#include "structures/StructureFixtures.h"

#include "documents/Class_NwnFile.h"
#include "platform/Header_CodePage.h"
#include "structures/Header_NwnDataHL.h"

#include <QComboBox>
#include <QSignalSpy>

using namespace vesk;
using namespace vesk::test;

namespace {
const char* const Character = "rollnw_daeris1.bic";
const char* const Area = "rollnw_test_area.git";
const char* const Package = "rollnw_test_module.mod";

#define NEED_SAMPLE(name)                                                                          \
    if (!HaveSample(name)) QSKIP("samples folder absent")

QByteArray Bytes(const QString& file) {
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The labels of an Entry's Elements, in order.
QStringList Labels(const TBicEntry* entry) {
    QStringList out;
    for (const TBicElement* e : entry->ElementList())
        out << ToQt(e->Label);
    return out;
}

// Matches of a search in tree order, counted on the structure itself.
int Matches(const TBicEntry* entry, const std::string& lowerNeedle) {
    int n = 0;
    for (const TBicElement* e : entry->ElementList()) {
        bool hit = LowerCase(e->Label).find(lowerNeedle) != std::string::npos;
        if (!hit && e->Type != TypeCAPREF && e->Type != TypeLIST)
            hit = LowerCase(ValueToText(e->Value)).find(lowerNeedle) != std::string::npos;
        n += hit;
        if (e->Type == TypeCAPREF && e->Value.Struct())
            n += Matches(e->Value.Struct(), lowerNeedle);
        if (e->Type == TypeLIST && e->Value.List())
            for (const TBicEntry* c : e->Value.List()->EntryList())
                n += Matches(c, lowerNeedle);
    }
    return n;
}
} // namespace

class TestAdvEditChecks : public QObject {
    Q_OBJECT
private slots:
    void ExportWritesAFileAndChangesNothingElse();
    void OpenCancelledOrFailedKeepsTheTree();
    void LabelsOfOneEntryStayUnique();
    void FindNextGoesOnAndNotesTheWrap();
    void TreeKeysWorkWhateverMenuWasOpened_data();
    void TreeKeysWorkWhateverMenuWasOpened();
    void ExportBaseNameFromTheEntry_data();
    void ExportBaseNameFromTheEntry();
    void ExportProposesItsOwnNameAndAsksBeforeTheOpenFile();
    void ValueRefusalSaysWhy_data();
    void ValueRefusalSaysWhy();
    void RefusedEditsSayWhyAndKeepTheValue();
    void StrRefTalkTableNumberIsEditable();
    void ListEntriesShowTheirPlaceAndName();
    void OpenOffersPackagesThroughTheResourcePicker();
};

// ---- export and open --------------------------------------------------------------------------

void TestAdvEditChecks::ExportWritesAFileAndChangesNothingElse() {
    NEED_SAMPLE(Character);
    TEditorRun run;
    QVERIFY(run.Open(Character));
    TfmAdvEdit& f = *run.Form;
    const QByteArray onDisk = Bytes(run.File);
    const QString title = f.windowTitle();
    // An edit first: the export must neither save it nor make it look saved.
    run.Select(run.Child(run.Top(), QStringLiteral("Age")));
    run.Key(Qt::Key_Return);
    QVERIFY(run.TypeIntoCell(QStringLiteral("77")));
    QVERIFY(f.Document->Modified());

    TAENodeRec* items = run.Child(run.Top(), QStringLiteral("ItemList"));
    f.VT->expand(run.Model().IndexOf(items));
    const QString entryFile = run.Dir.filePath(QStringLiteral("torch.uti"));
    const QString listFile = run.Dir.filePath(QStringLiteral("items.gff"));
    run.Select(run.Model().Child(items, 0));
    run.UI.SaveAnswers.push_back(TScriptedUI::TFileChoice{entryFile.toStdString(), 1});
    run.Key(Qt::Key_E, Qt::ControlModifier);
    run.Select(items);
    run.UI.SaveAnswers.push_back(TScriptedUI::TFileChoice{listFile.toStdString(), 1});
    run.Key(Qt::Key_E, Qt::ControlModifier);
    QVERIFY(QFile::exists(entryFile));
    QVERIFY(QFile::exists(listFile));

    // The editor is still on its own file, with its change, and says so on closing.
    QCOMPARE(f.windowTitle(), title);
    QCOMPARE(f.Document->FileName, run.File.toStdString());
    QVERIFY(f.Document->Modified());
    QCOMPARE(Bytes(run.File), onDisk);
    QCOMPARE(run.Child(run.Top(), QStringLiteral("Age"))->Element->Value.AsInteger(), 77);
    // Renumbering for the export does not show: the Entries keep their places and names.
    QCOMPARE(NodeText(*run.Model().Child(items, 0), 0).left(4), QStringLiteral("[0] "));
    const std::string question = SaveChangesQuestion(f.Document->DisplayName());
    QCOMPARE(f.Document->DisplayName(), QFileInfo(run.File).fileName().toStdString());
    run.UI.Answers.push_back(TModalResult::Cancel);
    f.close();
    QVERIFY(f.isVisible());
    QCOMPARE(run.UI.Texts().back(), question);

    // What was exported is the Entry and the List, whole.
    TNwnData item, list;
    TNwnPackageData itemIo(item), listIo(list);
    QCOMPARE(itemIo.LoadFromFile(entryFile.toStdString()), ResultSucceeded);
    QCOMPARE(GetElementText(item, "Tag"), std::string("NW_IT_TORCH001"));
    QCOMPARE(listIo.LoadFromFile(listFile.toStdString()), ResultSucceeded);
    QCOMPARE(list.RootEntry()->ElementAt(0)->Value.List()->Count(),
             items->Element->Value.List()->Count());
}

void TestAdvEditChecks::OpenCancelledOrFailedKeepsTheTree() {
    NEED_SAMPLE(Character);
    NEED_SAMPLE(Area);
    TEditorRun run;
    QVERIFY(run.Open(Character));
    TfmAdvEdit& f = *run.Form;
    const QString title = f.windowTitle();
    TAENodeRec* age = run.Child(run.Top(), QStringLiteral("Age"));
    run.Select(age);
    auto unchanged = [&] {
        return f.Model->TopNode() == run.Top() && f.windowTitle() == title &&
               f.SelectedNode() == age && NodeText(*age, 2) == QStringLiteral("50") &&
               f.actDelElement->isEnabled();
    };

    // Cancelled in the dialog: nothing at all changes.
    run.UI.OpenAnswers.push_back(std::nullopt);
    QTest::keyClick(f.VT, Qt::Key_O, Qt::ControlModifier);
    QCOMPARE(run.UI.Count("OpenFileDialog"), 1);
    QVERIFY(unchanged());

    // A file that does not load: its message, and the tree stays.
    const QString broken = run.Dir.filePath(QStringLiteral("broken.bic"));
    {
        QFile out(broken);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write("BIC V3.2 not a structure");
    }
    run.UI.OpenAnswers.push_back(TScriptedUI::TFileChoice{broken.toStdString(), 1});
    QTest::keyClick(f.VT, Qt::Key_O, Qt::ControlModifier);
    QCOMPARE(run.UI.Asked.back().Title, OpenFailedTitle(broken.toStdString()));
    QVERIFY(unchanged());
    // The keys still work on the tree shown.
    run.Key(Qt::Key_Return);
    QVERIFY(run.TypeIntoCell(QStringLiteral("51")));
    QCOMPARE(age->Element->Value.AsInteger(), 51);

    // Another file: its tree replaces the old one only now.
    run.UI.Answers.push_back(TModalResult::No); // the change above is dropped
    run.UI.OpenAnswers.push_back(TScriptedUI::TFileChoice{SamplePath(Area).toStdString(), 1});
    QTest::keyClick(f.VT, Qt::Key_O, Qt::ControlModifier);
    QVERIFY(run.Child(run.Top(), QStringLiteral("Creature List")));
    QVERIFY(f.windowTitle().endsWith(QLatin1String(Area)));
}

// ---- labels -------------------------------------------------------------------------------------

void TestAdvEditChecks::LabelsOfOneEntryStayUnique() {
    NEED_SAMPLE(Character);
    TEditorRun run;
    QVERIFY(run.Open(Character));
    TfmAdvEdit& f = *run.Form;
    TBicEntry* root = run.Top()->Entry;
    const QStringList before = Labels(root);

    // Rename to a label another Element holds, in another case: refused, naming the label.
    TAENodeRec* age = run.Child(run.Top(), QStringLiteral("Age"));
    run.Select(age);
    run.Key(Qt::Key_F2);
    QVERIFY(run.TypeIntoCell(QStringLiteral("gOLD")));
    QCOMPARE(run.UI.Texts().back(), LabelTakenMessage("gOLD"));
    QCOMPARE(age->Element->Label, std::string("Age"));
    QVERIFY(!age->Modified);
    // The Element's own label in another case is no clash.
    run.Key(Qt::Key_F2);
    QVERIFY(run.TypeIntoCell(QStringLiteral("AGE")));
    QCOMPARE(age->Element->Label, std::string("AGE"));

    // Paste where the label is taken: refused; where it is free: pasted.
    run.Select(run.Child(run.Top(), QStringLiteral("Deity")));
    run.Key(Qt::Key_C, Qt::ControlModifier);
    const std::size_t asked = run.UI.Asked.size();
    run.Select(run.Top());
    run.Key(Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(run.UI.Asked.size(), asked + 1);
    QCOMPARE(run.UI.Texts().back(), LabelTakenMessage("Deity"));
    QCOMPARE(f.SelectedNode(), run.Top());
    TAENodeRec* combat = run.Child(run.Top(), QStringLiteral("CombatInfo"));
    run.Select(combat);
    run.Key(Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(NodeText(*f.SelectedNode(), 0), QStringLiteral("Deity"));
    run.Select(combat);
    run.Key(Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(run.UI.Texts().back(), LabelTakenMessage("Deity"));

    // New Element twice: the second takes the next free name.
    run.Select(combat);
    run.Key(Qt::Key_Insert);
    QVERIFY(run.TypeIntoCell(QStringLiteral("NewElement")));
    run.Select(combat);
    run.Key(Qt::Key_Insert);
    QCOMPARE(qobject_cast<QLineEdit*>(run.CellEditor())->text(), QStringLiteral("NewElement2"));
    QVERIFY(run.TypeIntoCell(QStringLiteral("newelement"))); // taken: the name stays
    QCOMPARE(run.UI.Texts().back(), LabelTakenMessage("newelement"));
    const TBicEntry* combatEntry = combat->Element->Value.Struct();
    QCOMPARE(Labels(combatEntry).filter(QStringLiteral("NewElement")),
             (QStringList{"NewElement", "NewElement2"}));

    // The root gained nothing; every Entry of the saved file has labels of its own.
    QCOMPARE(Labels(root).size(), before.size());
    TNwnData back;
    TNwnPackageData backFile(back);
    run.SaveAndDump();
    QCOMPARE(backFile.LoadFromFile(run.Dir.filePath(QStringLiteral("saved.bin")).toStdString()),
             ResultSucceeded);
    for (const TBicEntry* entry :
         {back.RootEntry(), back.FindElement("CombatInfo")->Value.Struct()}) {
        const QStringList labels = Labels(entry);
        QStringList lower;
        for (const QString& l : labels)
            lower << l.toLower();
        lower.removeDuplicates();
        QCOMPARE(lower.size(), labels.size());
    }
}

// ---- find ---------------------------------------------------------------------------------------

void TestAdvEditChecks::FindNextGoesOnAndNotesTheWrap() {
    NEED_SAMPLE(Character);
    TEditorRun run;
    QVERIFY(run.Open(Character));
    TfmAdvEdit& f = *run.Form;
    QString needle = QStringLiteral("tag");
    f.AskFindText = [&](QString& text) {
        text = needle;
        return true;
    };
    const int total = Matches(run.Top()->Entry, "tag");
    QVERIFY(total >= 5);
    run.Select(run.Top());
    QTest::keyClick(f.VT, Qt::Key_F, Qt::ControlModifier);
    // F3 from wherever the focus went (the STRING memo of a Tag), one new match each time.
    std::vector<TBicElement*> seen{f.SelectedNode()->Element};
    for (int i = 1; i < total; ++i) {
        QWidget* focus = f.SelectedNode()->Kind == nkString ? static_cast<QWidget*>(f.meSTRING)
                                                            : static_cast<QWidget*>(f.VT);
        focus->setFocus();
        QTest::keyClick(focus, Qt::Key_F3);
        QVERIFY2(std::find(seen.begin(), seen.end(), f.SelectedNode()->Element) == seen.end(),
                 qPrintable(f.StatusBar->currentMessage()));
        seen.push_back(f.SelectedNode()->Element);
        QVERIFY(!f.StatusBar->currentMessage().contains(QLatin1String(FindWrappedNote)));
    }
    // Past the last: back to the first, and the status line says so.
    QTest::keyClick(f.VT, Qt::Key_F3);
    QCOMPARE(f.SelectedNode()->Element, seen.front());
    QVERIFY(f.StatusBar->currentMessage().contains(QLatin1String(FindWrappedNote)));
    QTest::keyClick(f.VT, Qt::Key_F3);
    QCOMPARE(f.SelectedNode()->Element, seen[1]);
    QCOMPARE(f.StatusBar->currentMessage(), NodePath(*f.SelectedNode()));

    // The only match: F3 stays, and says why.
    needle = QStringLiteral("SoundSetFile");
    QTest::keyClick(f.VT, Qt::Key_F, Qt::ControlModifier);
    QCOMPARE(NodeText(*f.SelectedNode(), 0), needle);
    QTest::keyClick(f.VT, Qt::Key_F3);
    QCOMPARE(NodeText(*f.SelectedNode(), 0), needle);
    QVERIFY(f.StatusBar->currentMessage().contains(QLatin1String(FindOnlyMatchNote)));
}

// ---- keys and menus -----------------------------------------------------------------------------

void TestAdvEditChecks::TreeKeysWorkWhateverMenuWasOpened_data() {
    QTest::addColumn<QString>("menuOn"); // the node the menu was opened on; "" empty space
    QTest::newRow("no menu") << "-";
    QTest::newRow("empty space") << "";
    QTest::newRow("Entry") << "Entry 0";
    QTest::newRow("LIST") << "ItemList";
    QTest::newRow("CAPREF") << "CombatInfo";
    QTest::newRow("STRREF") << "FirstName";
    QTest::newRow("INT32") << "Age";
}

void TestAdvEditChecks::TreeKeysWorkWhateverMenuWasOpened() {
    QFETCH(QString, menuOn);
    NEED_SAMPLE(Character);
    TEditorRun run;
    QVERIFY(run.Open(Character));
    TfmAdvEdit& f = *run.Form;
    if (menuOn != QLatin1String("-")) {
        QPoint at(10, f.VT->viewport()->height() - 2);
        if (!menuOn.isEmpty()) {
            TAENodeRec* node =
                menuOn == QLatin1String("Entry 0") ? run.Top() : run.Child(run.Top(), menuOn);
            f.VT->scrollTo(run.Model().IndexOf(node));
            at = f.VT->visualRect(run.Model().IndexOf(node)).center();
        } else {
            f.VT->collapse(run.Model().IndexOf(run.Top()));
        }
        f.VTContextPopup(at);
        f.popData->popup(f.VT->viewport()->mapToGlobal(at));
        QApplication::processEvents();
        f.popData->hide();
        f.VT->expand(run.Model().IndexOf(run.Top()));
        f.VT->setFocus();
    }

    // Insert on the Entry: a new Element with its name open.
    run.Select(run.Top());
    const int count = run.Top()->Entry->ElementCount();
    run.Key(Qt::Key_Insert);
    QVERIFY(run.TypeIntoCell(QStringLiteral("ByKey")));
    QCOMPARE(run.Top()->Entry->ElementCount(), count + 1);
    // Enter on a number opens its value.
    run.Select(run.Child(run.Top(), QStringLiteral("Age")));
    run.Key(Qt::Key_Return);
    QVERIFY(run.TypeIntoCell(QStringLiteral("60")));
    QCOMPARE(run.Child(run.Top(), QStringLiteral("Age"))->Element->Value.AsInteger(), 60);
    // Ctrl+C on a value, Ctrl+V on a struct.
    run.Select(run.Child(run.Top(), QStringLiteral("Gold")));
    run.Key(Qt::Key_C, Qt::ControlModifier);
    TAENodeRec* combat = run.Child(run.Top(), QStringLiteral("CombatInfo"));
    run.Select(combat);
    run.Key(Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(NodeText(*f.SelectedNode(), 0), QStringLiteral("Gold"));
    QCOMPARE(f.SelectedNode()->Parent, combat);
    // Insert on a List: a new Entry.
    TAENodeRec* items = run.Child(run.Top(), QStringLiteral("ItemList"));
    const int entries = items->Element->Value.List()->Count();
    run.Select(items);
    run.Key(Qt::Key_Insert);
    QCOMPARE(items->Element->Value.List()->Count(), entries + 1);
    // Delete on a value asks for it.
    run.Select(run.Child(run.Top(), QStringLiteral("Deity")));
    run.UI.Answers.push_back(TModalResult::Yes);
    run.Key(Qt::Key_Delete);
    QCOMPARE(run.UI.Texts().back(), std::string(DeleteElementQuestion));
    QVERIFY(!run.Child(run.Top(), QStringLiteral("Deity")));
}

// ---- export names -------------------------------------------------------------------------------

void TestAdvEditChecks::ExportBaseNameFromTheEntry_data() {
    QTest::addColumn<QStringList>("elements"); // label=text pairs of the Entry, as STRINGs
    QTest::addColumn<QString>("listLabel");
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("name");
    QTest::newRow("Tag") << QStringList{"TemplateResRef=nw_chicken", "Tag=NW_CHICKEN"} << "List"
                         << 2 << "nw_chicken";
    QTest::newRow("Label before TemplateResRef")
        << QStringList{"TemplateResRef=tmpl", "Label=Store Front"} << "List" << 0 << "store_front";
    QTest::newRow("empty Tag passed over")
        << QStringList{"Tag=", "TemplateResRef=it_torch"} << "ItemList" << 1 << "it_torch";
    QTest::newRow("nothing names it")
        << QStringList{"Stack=3"} << "Creature List" << 4 << "creature_list_4";
    QTest::newRow("a List") << QStringList{} << "Equip_ItemList" << -1 << "equip_itemlist";
    QTest::newRow("no folder or device in it")
        << QStringList{"Tag=../../etc/passwd"} << "List" << 0 << "etc_passwd";
    QTest::newRow("at most 16") << QStringList{"Tag=ABCDEFGHIJKLMNOPQRSTUVWXYZ"} << "List" << 0
                                << "abcdefghijklmnop";
    QTest::newRow("letters beyond ASCII become _")
        << QStringList{"Tag=\xe9p\xe9\x65 #1"} << "List" << 0 << "p_e_1";
    QTest::newRow("no name at all") << QStringList{"Tag=***"} << "" << -1 << "entry";
}

void TestAdvEditChecks::ExportBaseNameFromTheEntry() {
    QFETCH(QStringList, elements);
    QFETCH(QString, listLabel);
    QFETCH(int, index);
    QFETCH(QString, name);
    TNwnData data;
    TBicEntry* root = MakeRoot(data);
    for (const QString& pair : elements) {
        const qsizetype eq = pair.indexOf(QLatin1Char('='));
        AddText(data, root, pair.left(eq).toStdString(), FromQt(pair.mid(eq + 1)));
    }
    QCOMPARE(ToQt(ExportBaseName(root, listLabel.toStdString(), index)), name);
}

void TestAdvEditChecks::ExportProposesItsOwnNameAndAsksBeforeTheOpenFile() {
    NEED_SAMPLE(Area);
    TEditorRun run;
    QVERIFY(run.Open(Area));
    TfmAdvEdit& f = *run.Form;
    const QByteArray onDisk = Bytes(run.File);
    TAENodeRec* creatures = run.Child(run.Top(), QStringLiteral("Creature List"));
    f.VT->expand(run.Model().IndexOf(creatures));
    TAENodeRec* creature = run.Model().Child(creatures, 0);
    auto exportTo = [&](TAENodeRec* node, const std::optional<QString>& file) {
        run.Select(node);
        run.UI.SaveAnswers.push_back(
            file ? std::optional(TScriptedUI::TFileChoice{file->toStdString(), 1}) : std::nullopt);
        run.Key(Qt::Key_E, Qt::ControlModifier);
        return QString::fromStdString(run.UI.SaveShown.back().FileName);
    };

    // Enter, Enter would take the name proposed: the Entry's own, in the open file's folder.
    const QString proposed = exportTo(creature, std::nullopt);
    QCOMPARE(proposed, run.Dir.filePath(QStringLiteral("test_creature.git")));
    QCOMPARE(QFileInfo(QString::fromStdString(run.UI.SaveShown.back().Folder)).canonicalFilePath(),
             QFileInfo(run.Dir.path()).canonicalFilePath());
    // Taken: the next free name. The List proposes its label.
    exportTo(creature, proposed);
    QVERIFY(QFile::exists(proposed));
    QCOMPARE(exportTo(creature, std::nullopt),
             run.Dir.filePath(QStringLiteral("test_creature_2.git")));
    QCOMPARE(exportTo(creatures, std::nullopt),
             run.Dir.filePath(QStringLiteral("creature_list.git")));
    // The root Entry is named after the area's file at most: never the open file's own name.
    QVERIFY(exportTo(run.Top(), std::nullopt) != run.File);

    // Chosen all the same, the open file: a question that names it. No writes nothing.
    const std::size_t before = run.UI.Asked.size();
    run.UI.Answers.push_back(TModalResult::No);
    exportTo(creature, run.File);
    QCOMPARE(run.UI.Asked.size(), before + 1);
    const std::string question =
        ExportIntoOpenFileQuestion(QFileInfo(run.File).fileName().toStdString());
    QCOMPARE(run.UI.Texts().back(), question);
    QCOMPARE(Bytes(run.File), onDisk);
    // Typed without its extension, the same question.
    run.UI.Answers.push_back(TModalResult::No);
    exportTo(creature, QFileInfo(run.File).path() + QLatin1Char('/') +
                           QFileInfo(run.File).completeBaseName());
    QCOMPARE(run.UI.Texts().back(), question);
    QCOMPARE(Bytes(run.File), onDisk);
    // Yes, and yes to the overwrite warning: the file holds the one creature now, while the
    // editor still holds the whole area.
    run.UI.Answers.push_back(TModalResult::Yes);
    run.UI.Answers.push_back(TModalResult::Yes);
    exportTo(creature, run.File);
    QCOMPARE(run.UI.Texts().back(), OverwriteQuestion(run.File.toStdString(), SaveBackupLimit()));
    TNwnData back;
    TNwnPackageData backFile(back);
    QCOMPARE(backFile.LoadFromFile(run.File.toStdString()), ResultSucceeded);
    QCOMPARE(GetElementText(back, "Tag"), std::string("test_creature"));
    QVERIFY(run.Child(run.Top(), QStringLiteral("Creature List")));
    // The area is no longer in its file: closing asks, though nothing was edited, and Yes
    // puts it back.
    QVERIFY(!f.Document->Modified());
    run.UI.Answers.push_back(TModalResult::Yes); // save changes
    run.UI.Answers.push_back(TModalResult::Yes); // overwrite
    run.UI.SaveAnswers.push_back(TScriptedUI::TFileChoice{run.File.toStdString(), 1});
    f.close();
    QVERIFY(!f.isVisible());
    QCOMPARE(run.UI.Texts()[run.UI.Texts().size() - 2],
             SaveChangesQuestion(f.Document->DisplayName()));
    TNwnData again;
    TNwnPackageData againFile(again);
    QCOMPARE(againFile.LoadFromFile(run.File.toStdString()), ResultSucceeded);
    QVERIFY(again.FindElement("Creature List")->IsValid());
    // Saved back, it closes without a question.
    f.show();
    const std::size_t asked = run.UI.Asked.size();
    f.close();
    QVERIFY(!f.isVisible());
    QCOMPARE(run.UI.Asked.size(), asked);
}

// ---- refused values -----------------------------------------------------------------------------

void TestAdvEditChecks::ValueRefusalSaysWhy_data() {
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("why"); // empty: accepted
    const QString notWhole =
        QStringLiteral(" is not a whole number (decimal, or hexadecimal after \"$\" or \"0x\").");
    QTest::newRow("UINT16 70000") << int(TypeUINT16) << "70000"
                                  << "70000 is outside the range of UINT16, 0 to 65535.";
    QTest::newRow("UINT16 65535") << int(TypeUINT16) << "65535"
                                  << "";
    QTest::newRow("UINT8 300") << int(TypeUINT8) << "300"
                               << "300 is outside the range of UINT8, 0 to 255.";
    QTest::newRow("UINT8 -5") << int(TypeUINT8) << "-5"
                              << "-5 is outside the range of UINT8, 0 to 255.";
    QTest::newRow("UINT8 2^32 is no 0") << int(TypeUINT8) << "4294967296"
                                        << "4294967296 is outside the range of UINT8, 0 to 255.";
    QTest::newRow("UINT32 -1") << int(TypeUINT32) << "-1"
                               << "";
    QTest::newRow("UINT32 beyond 32 bits")
        << int(TypeUINT32) << "10000000000"
        << "10000000000 is outside the range of UINT32, 0 to 4294967295.";
    QTest::newRow("INT8 128") << int(TypeINT8) << "128"
                              << "128 is outside the range of INT8, -128 to 127.";
    QTest::newRow("INT32 1e3") << int(TypeINT32) << "1e3" << QStringLiteral("\"1e3\"") + notWhole;
    QTest::newRow("INT32 12x") << int(TypeINT32) << "12x" << QStringLiteral("\"12x\"") + notWhole;
    QTest::newRow("INT32 hex") << int(TypeINT32) << "$10"
                               << "";
    QTest::newRow("INT64 empty") << int(TypeINT64) << "" << QStringLiteral("\"\"") + notWhole;
    QTest::newRow("INT64 too big") << int(TypeINT64) << "99999999999999999999"
                                   << "99999999999999999999 is outside the range of INT64, "
                                      "-9223372036854775808 to 9223372036854775807.";
    QTest::newRow("FLOAT comma") << int(TypeFLOAT) << "1,5"
                                 << "\"1,5\" is not a number (decimals after \".\").";
    QTest::newRow("FLOAT 1e39") << int(TypeFLOAT) << "1e39"
                                << "1e39 is outside the range of FLOAT, -3.4E38 to 3.4E38.";
    QTest::newRow("DOUBLE 1e39") << int(TypeDOUBLE) << "1e39"
                                 << "";
    QTest::newRow("RESREF 22") << int(TypeRESREF) << "abcdefghijklmnopqrstuv"
                               << "A ResRef holds at most 16 characters; "
                                  "\"abcdefghijklmnopqrstuv\" has 22.";
    QTest::newRow("RESREF 16") << int(TypeRESREF) << "abcdefghijklmnop"
                               << "";
    QTest::newRow("STRING") << int(TypeSTRING) << "anything at all"
                            << "";
}

void TestAdvEditChecks::ValueRefusalSaysWhy() {
    QFETCH(int, type);
    QFETCH(QString, text);
    QFETCH(QString, why);
    TBicVariant value;
    value.SetType(static_cast<std::uint8_t>(type));
    const std::string typed = text.toStdString();
    QCOMPARE(QString::fromStdString(ValueRefusal(value, typed)), why);
    // What is not refused is what the value takes.
    TBicVariant probe;
    probe.SetType(static_cast<std::uint8_t>(type));
    if (why.isEmpty()) QVERIFY(ValueFromText(probe, typed));
}

void TestAdvEditChecks::RefusedEditsSayWhyAndKeepTheValue() {
    NEED_SAMPLE(Character);
    TEditorRun run;
    QVERIFY(run.Open(Character));
    const std::string original = DumpOf(run.File);
    auto last = [&] {
        const std::vector<std::string> texts = run.UI.Texts();
        return texts.empty() ? std::string() : texts.back();
    };
    struct TCase {
        const char* Label;
        const char* Typed;
        const char* Why;
    };
    const TCase cases[] = {
        {"SoundSetFile", "70000", "70000 is outside the range of UINT16, 0 to 65535."},
        {"Gold", "10000000000", "10000000000 is outside the range of UINT32, 0 to 4294967295."},
        {"Conversation", "a_conversation_of_22ch",
         "A ResRef holds at most 16 characters; \"a_conversation_of_22ch\" has 22."},
        {"XPosition", "1,5", "\"1,5\" is not a number (decimals after \".\")."},
    };
    for (const TCase& c : cases) {
        TAENodeRec* node = run.Child(run.Top(), QLatin1String(c.Label));
        const QString shown = NodeText(*node, 2);
        run.Select(node);
        run.Key(Qt::Key_Return);
        QVERIFY(run.TypeIntoCell(QLatin1String(c.Typed)));
        QTRY_COMPARE(last(), std::string(c.Why) + "\rThe value stays " + shown.toStdString() + ".");
        QCOMPARE(NodeText(*node, 2), shown);
        QVERIFY(!node->Modified);
    }
    // An Entry's code that is no number.
    run.Select(run.Top());
    run.Key(Qt::Key_Return);
    QVERIFY(run.TypeIntoCell(QStringLiteral("-1x")));
    QTRY_VERIFY(last().find("\"-1x\" is refused. A struct code") == 0);
    QVERIFY(!run.Top()->Modified);

    // The byte grid: "ZZ" changes no byte, and the status line says why.
    TEditorRun module;
    QVERIFY(module.Open("rollnw_module.ifo"));
    TfmAdvEdit& m = *module.Form;
    TAENodeRec* id = module.Child(module.Top(), QStringLiteral("Mod_ID"));
    module.Select(id);
    const std::vector<std::uint8_t> bytes = id->Element->Value.Bytes();
    m.sgHEX->setFocus();
    QTest::keyClicks(m.sgHEX, QStringLiteral("ZZ"));
    QCOMPARE(id->Element->Value.Bytes(), bytes);
    QVERIFY(!id->Modified);
    QCOMPARE(m.StatusBar->currentMessage(),
             QStringLiteral("\"Z\" is not a hexadecimal digit: a byte takes two of 0-9 and A-F."));
    QTest::keyClicks(m.sgHEX, QStringLiteral("7f"));
    QCOMPARE(id->Element->Value.Bytes()[0], std::uint8_t(0x7F));
    QCOMPARE(m.StatusBar->currentMessage(), NodePath(*id));

    // Nothing refused reached the file.
    QCOMPARE(run.SaveAndDump(), original);
}

void TestAdvEditChecks::StrRefTalkTableNumberIsEditable() {
    NEED_SAMPLE(Character);
    TEditorRun run;
    QVERIFY(run.Open(Character));
    TfmAdvEdit& f = *run.Form;
    TAENodeRec* first = run.Child(run.Top(), QStringLiteral("FirstName"));
    run.Select(first);
    QVERIFY(f.edSTRREF_Ref->isVisible() && f.edSTRREF_Ref->isEnabled());
    QCOMPARE(f.edSTRREF_Ref->text(), QStringLiteral("-1"));
    QVERIFY(!first->Modified); // showing it writes nothing

    auto type = [&](const QString& text) {
        f.edSTRREF_Ref->setFocus();
        f.edSTRREF_Ref->selectAll();
        QTest::keyClick(f.edSTRREF_Ref, Qt::Key_Backspace);
        QTest::keyClicks(f.edSTRREF_Ref, text);
    };
    type(QStringLiteral("12345"));
    QCOMPARE(first->Element->Value.StrRef().StringRef, 12345u);
    QVERIFY(first->Modified);
    QCOMPARE(first->Element->Value.StrRef().TextAt(0), std::string("Daeris")); // strings stay
    // Not a number: refused while typing, said in the status line, the number stays.
    type(QStringLiteral("12a"));
    QCOMPARE(first->Element->Value.StrRef().StringRef, 12u);
    QVERIFY(f.StatusBar->currentMessage().startsWith(
        QStringLiteral("Talk table number \"12a\" refused")));
    QCOMPARE(f.edSTRREF_Ref->styleSheet(), QStringLiteral("color: red"));
    type(QStringLiteral("12"));
    QCOMPARE(f.StatusBar->currentMessage(), NodePath(*first)); // accepted again: no note
    QVERIFY(f.edSTRREF_Ref->styleSheet().isEmpty());
    type(QStringLiteral("99999999999"));
    QCOMPARE(first->Element->Value.StrRef().StringRef, 999999999u); // the eleventh digit refused

    // A STRREF without strings: its number still takes a value; the strings stay editable.
    TAENodeRec* last = run.Child(run.Top(), QStringLiteral("LastName"));
    run.Select(last);
    run.UI.Answers.push_back(TModalResult::Yes);
    f.btSTRREF_Del->click();
    QCOMPARE(last->Element->Value.StrRef().Count(), 0);
    QVERIFY(!f.meSTRREF->isEnabled());
    QVERIFY(f.edSTRREF_Ref->isEnabled());
    type(QStringLiteral("0x10"));
    QCOMPARE(last->Element->Value.StrRef().StringRef, 16u);
    f.btSTRREF_New->click();
    f.meSTRREF->setPlainText(QStringLiteral("Stonehand"));
    // Back on the first: its number as it was left.
    run.Select(first);
    QCOMPARE(f.edSTRREF_Ref->text(), QStringLiteral("999999999"));

    TNwnData back;
    TNwnPackageData backFile(back);
    run.SaveAndDump();
    QCOMPARE(backFile.LoadFromFile(run.Dir.filePath(QStringLiteral("saved.bin")).toStdString()),
             ResultSucceeded);
    QCOMPARE(back.FindElement("FirstName")->Value.StrRef().StringRef, 999999999u);
    QCOMPARE(back.FindElement("LastName")->Value.StrRef().StringRef, 16u);
    QCOMPARE(back.FindElement("LastName")->Value.StrRef().TextAt(0), std::string("Stonehand"));
}

// ---- names of Entries ---------------------------------------------------------------------------

void TestAdvEditChecks::ListEntriesShowTheirPlaceAndName() {
    // Built: a List whose Entries have a Tag, a Label, a TemplateResRef, nothing, or a number
    // called Tag.
    TNwnData data;
    TNwnPackageData dataFile(data);
    TBicEntry* root = MakeRoot(data);
    TBicList* list = AddList(data, root, "Things");
    AddText(data, AddEntry(data, list), "Tag", "NW_CHICKEN");
    TBicEntry* labelled = AddEntry(data, list);
    AddText(data, labelled, "TemplateResRef", "tmpl", TypeRESREF);
    AddText(data, labelled, "Label", "Front\r\ndoor");
    AddText(data, AddEntry(data, list), "TemplateResRef", "it_torch", TypeRESREF);
    AddEntry(data, list);
    AddInt(data, AddEntry(data, list), "Tag", 5);
    AddText(data, AddEntry(data, list), "Tag", std::string(40, 'x'));
    data.Renumber();
    const std::string expected[] = {"NW_CHICKEN", "Front  door",       "it_torch", "",
                                    "",           std::string(40, 'x')};
    for (int i = 0; i < list->Count(); ++i)
        QCOMPARE(EntryName(list->EntryAt(i)), expected[i]);

    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("things.gff"));
    MustSucceed(dataFile.SaveToItpFile(file.toStdString()), "saving the file");
    TScriptedUI ui;
    TfmAdvEdit f(&ui, dir.path() + QLatin1Char('/'), file.toStdString());
    f.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f));
    TAENodeRec* things = f.Model->Child(f.Model->TopNode(), 0);
    f.VT->expand(f.Model->IndexOf(things));
    const QStringList names = [&] {
        QStringList out;
        for (int i = 0; i < f.Model->ChildCount(things); ++i)
            out << NodeText(*f.Model->Child(things, i), 0);
        return out;
    }();
    QCOMPARE(names, (QStringList{"[0] NW_CHICKEN", "[1] Front  door", "[2] it_torch", "[3] Entry 4",
                                 "[4] Entry 5", "[5] " + QString(30, QLatin1Char('x')) + "..."}));
    QCOMPARE(NodeText(*f.Model->TopNode(), 0), QStringLiteral("Entry 0"));
    // The writing order of a named one is in the tip of its row.
    QCOMPARE(f.Model->data(f.Model->IndexOf(f.Model->Child(things, 0)), Qt::ToolTipRole).toString(),
             QStringLiteral("Entry 1"));

    // On a real area: the creatures by their Tag.
    NEED_SAMPLE(Area);
    TEditorRun run;
    QVERIFY(run.Open(Area));
    TAENodeRec* creatures = run.Child(run.Top(), QStringLiteral("Creature List"));
    run.Form->VT->expand(run.Model().IndexOf(creatures));
    TAENodeRec* creature = run.Model().Child(creatures, 0);
    QCOMPARE(NodeText(*creature, 0), QStringLiteral("[0] test_creature"));
    // Its row is drawn again as its Tag is typed.
    run.Form->VT->expand(run.Model().IndexOf(creature));
    run.Select(run.Child(creature, QStringLiteral("Tag")));
    QSignalSpy redrawn(&run.Model(), &QAbstractItemModel::dataChanged);
    run.Form->meSTRING->setFocus();
    run.Form->meSTRING->moveCursor(QTextCursor::End);
    QTest::keyClicks(run.Form->meSTRING, QStringLiteral("_b"));
    QCOMPARE(NodeText(*creature, 0), QStringLiteral("[0] test_creature_b"));
    bool rowRedrawn = false;
    for (const QList<QVariant>& signal : redrawn)
        rowRedrawn |= signal[0].toModelIndex() == run.Model().IndexOf(creature);
    QVERIFY(rowRedrawn);
}

// ---- packages in the open dialog ----------------------------------------------------------------

void TestAdvEditChecks::OpenOffersPackagesThroughTheResourcePicker() {
    NEED_SAMPLE(Character);
    NEED_SAMPLE(Package);
    TEditorRun run;
    QVERIFY(run.Open(Character));
    TfmAdvEdit& f = *run.Form;

    // The dialog shows structures and packages at once, first.
    run.UI.OpenAnswers.push_back(std::nullopt);
    f.actFileOpen->trigger();
    const TFileDialogState shown = run.UI.OpenShown.back();
    QCOMPARE(shown.FilterIndex, 1);
    const std::size_t bar = shown.Filter.find('|');
    const std::string first = shown.Filter.substr(bar, shown.Filter.find('|', bar + 1) - bar);
    for (const char* pattern : {"*.bic", "*.git", "*.utc", "*.mod", "*.sav", "*.erf", "*.hak"})
        QVERIFY2(first.find(pattern) != std::string::npos, pattern);

    // A package: the resource picker, then the resource's tree and caption.
    std::vector<std::string> offered;
    run.UI.OnPickResource = [&](TPickRes& picker) {
        for (std::size_t i = 0; i < picker.Rows.size(); ++i) {
            offered.push_back(picker.Rows[i].Name + "." + picker.Rows[i].Type);
            if (SameText(picker.Rows[i].Name, "module")) picker.Row = static_cast<int>(i);
        }
        return true;
    };
    run.UI.OpenAnswers.push_back(TScriptedUI::TFileChoice{SamplePath(Package).toStdString(), 1});
    run.Key(Qt::Key_O, Qt::ControlModifier);
    QVERIFY(offered.size() > 5);
    QVERIFY(run.Child(run.Top(), QStringLiteral("Mod_Name")));
    QVERIFY(f.windowTitle().endsWith(QStringLiteral(" : module.IFO")));

    // The picker cancelled: the module stays.
    run.UI.OnPickResource = [](TPickRes&) { return false; };
    run.UI.OpenAnswers.push_back(TScriptedUI::TFileChoice{SamplePath(Package).toStdString(), 1});
    run.Key(Qt::Key_O, Qt::ControlModifier);
    QVERIFY(run.Child(run.Top(), QStringLiteral("Mod_Name")));

    // "From List in file" still goes through the list browser, which finds no List in a
    // character and says so; the module stays.
    int fromList = 0;
    for (int i = 1; i <= 6; ++i)
        if (OpensFromList(i)) fromList = i;
    QCOMPARE(fromList, 4);
    run.UI.OpenAnswers.push_back(
        TScriptedUI::TFileChoice{SamplePath(Character).toStdString(), fromList});
    run.Key(Qt::Key_O, Qt::ControlModifier);
    QCOMPARE(run.UI.Texts().back(), std::string(NoValidListMessage));
    QVERIFY(run.Child(run.Top(), QStringLiteral("Mod_Name")));
}

QTEST_MAIN(TestAdvEditChecks)
#include "test_AdvEditChecks.moc"
