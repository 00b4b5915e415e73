// The five pickers' windows, driven offscreen: their texts, the grids' geometry and selection,
// and when each closes (the logic decides; the window must forward and obey).

#include "documents/Class_EditHeader.h"
#include "documents/Class_PickList.h"
#include "documents/Class_PickPC.h"
#include "documents/Class_PickRes.h"
#include "documents/Class_PickResInto.h"
#include "documents/ScriptedUI.h"
#include "ui/dialogs/Form_EditHeader.h"
#include "ui/dialogs/Form_PickList.h"
#include "ui/dialogs/Form_PickPC.h"
#include "ui/dialogs/Form_PickRes.h"
#include "ui/dialogs/Form_PickResInto.h"

#include <QHeaderView>
#include <QMainWindow>
#include <QStyle>
#include <QTest>

using namespace vesk;
using vesk::test::TScriptedUI;

namespace {

// Activates the window as well as showing it, since the tests go on to check focus and send keys.
// A failed QVERIFY leaves only this helper: the test is marked as failed, but its function runs
// on.
void ShowAndWait(QWidget& w) {
    w.show();
    w.activateWindow();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
}

// visualRect answers in coordinates of the viewport, so the mouse events below go to
// grid->viewport() and not to the grid, whose header would shift them.
QPoint CellCentre(QTableWidget* grid, int row, int column) {
    return grid->visualRect(grid->model()->index(row, column)).center();
}

void ClickCell(QTableWidget* grid, int row, int column) {
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, CellCentre(grid, row, column));
}

// A plain click comes first, as with a real mouse, so the row is already current when the double
// click acts on it.
void DoubleClickCell(QTableWidget* grid, int row, int column) {
    QPoint p = CellCentre(grid, row, column);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, p);
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, p);
}

// Every column title shows whole in its fixed width (with the header's own margins).
void CheckTitlesFit(QTableWidget* grid) {
    QHeaderView* h = grid->horizontalHeader();
    // The margin counts once on each side of the title. With a margin of 4, a title 150 pixels
    // wide needs a column of at least 158.
    int margin = 2 * h->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, h);
    for (int c = 0; c < grid->columnCount(); ++c) {
        QString title = grid->horizontalHeaderItem(c)->text();
        QVERIFY2(h->fontMetrics().horizontalAdvance(title) + margin <= grid->columnWidth(c),
                 qPrintable(title));
    }
}

// The tests rely on these positions: row 0 is a structure, row 2 ("2DA") is not, and row 3 has its
// type in lower case to show that case does not matter.
void FillRows(std::vector<TResRow>& rows) {
    rows = {{"module", "IFO"}, {"repute", "FAC"}, {"appearance", "2DA"}, {"hero", "bic"}};
}

// The tree Fill makes of a module with two players, the first with an associate, and an
// empty AssociateList (as in save mode). The records point at nothing: the window only
// reads their kind.
void BuildTree(TPickList& b) {
    b.Root = std::make_unique<TPickListNode>();
    b.Root->Text = "game.sav";
    TPickListNode* res = b.Root->Add("module.IFO");
    // Gives a record with only its kind set; the root and the resource node get none.
    auto rec = [](const char* kind) {
        auto r = std::make_unique<TLPNodeRec>();
        r->Kind = kind;
        return r;
    };
    TPickListNode* players = res->Add(PlayerListLabel, rec("List"));
    TPickListNode* p1 = players->Add("(Tom) Aribeth de Tylmarande", rec("Entry"));
    TPickListNode* assoc = p1->Add("AssociateList", rec("List"));
    assoc->Add("Entry", rec("Entry"));
    players->Add("Linu La'neral", rec("Entry"));
    // Everything with children is expanded, because an item below a collapsed parent has no
    // rectangle on screen that a test could click.
    for (TPickListNode* n : {b.Root.get(), res, players, p1, assoc})
        n->Expanded = true;
    // Fill does not run here, so its flag is set by hand.
    b.Found = true;
}

// Searches all levels for the exact text and returns the first match, or null. It suits only texts
// that occur once in the tree.
QTreeWidgetItem* FindItem(QTreeWidget* tree, const QString& text) {
    auto found = tree->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
    return found.isEmpty() ? nullptr : found.first();
}

} // namespace

// Qt Test runs each private slot as a test of its own, so every slot builds its own data and
// dialogs and none depends on the order.
class TestDialogs : public QObject {
    Q_OBJECT

private slots:
    // ---- the common look ----
    void toolWindowsInBoldEightPointCentredOnOwner() {
        QMainWindow owner;
        // The owner sits away from the screen's corner, so a dialog centred on it has room on
        // every side.
        owner.setGeometry(200, 150, 600, 400);
        ShowAndWait(owner);
        TEditHeader header;
        header.Signature = "BIC ";
        header.Version = "V3.2";
        TfmEditHeader dlg(header, &owner);
        ShowAndWait(dlg);
        QVERIFY(dlg.windowFlags().testFlag(Qt::Tool));
        QVERIFY(dlg.isModal());
        QVERIFY(dlg.font().bold());
        QCOMPARE(dlg.font().pointSize(), 8);
        QVERIFY(dlg.font().families().contains("Tahoma"));
        QPoint centre = dlg.frameGeometry().center();
        // Two pixels of slack, because QRect::center rounds down: a span from 200 to 799 gives
        // 499, not 499.5, and the two windows may round differently.
        QVERIFY2((centre - owner.frameGeometry().center()).manhattanLength() <= 2,
                 qPrintable(QString("dialog centre %1,%2").arg(centre.x()).arg(centre.y())));
    }

    // ---- Select Resource ----
    void pickResShowsItsTextsAndGrid() {
        TPickRes logic;
        FillRows(logic.Rows);
        TScriptedUI ui;
        TfmPickRes dlg(logic, &ui);
        ShowAndWait(dlg);
        QCOMPARE(dlg.windowTitle(), QString("Select Resource"));
        QCOMPARE(dlg.lbPrompt->text(),
                 QString("This file contains multiple resources. Which do you wish to load?"));
        QCOMPARE(dlg.btSelect->text(), QString("&Select"));
        QCOMPARE(dlg.btCancel->text(), QString("&Cancel"));
        TPickGrid* g = dlg.sgResPick;
        QCOMPARE(g->horizontalHeaderItem(0)->text(), QString("Resource Name"));
        QCOMPARE(g->horizontalHeaderItem(1)->text(), QString("Type"));
        // The widths are fixed: 192 and 58 make the 250 pixels that the viewport must offer below,
        // beside a scroll bar that is always there.
        QCOMPARE(g->columnWidth(0), 192);
        QCOMPARE(g->columnWidth(1), 58);
        QCOMPARE(g->horizontalHeader()->height(), 20);
        QCOMPARE(g->rowCount(), 4);
        for (int r = 0; r < g->rowCount(); ++r)
            QCOMPARE(g->rowHeight(r), 20);
        QCOMPARE(g->item(2, 0)->text(), QString("appearance"));
        QCOMPARE(g->item(2, 1)->text(), QString("2DA"));
        QCOMPARE(g->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
        CheckTitlesFit(g);
        // The whole grid fits in the window: no clipped column.
        QVERIFY(g->viewport()->width() >= 192 + 58);
        // The first row is current from the start, so "&Select" has something to act on without a
        // click.
        QCOMPARE(g->CurrentRow(), 0);
    }

    void pickResSelectsByTheFirstColumnOnly() {
        TPickRes logic;
        FillRows(logic.Rows);
        TScriptedUI ui;
        TfmPickRes dlg(logic, &ui);
        ShowAndWait(dlg);
        TPickGrid* g = dlg.sgResPick;
        // Clicks the Type column on purpose: the row must change, but the current cell must land
        // in column 0.
        ClickCell(g, 3, 1);
        QCOMPARE(g->currentRow(), 3);
        QCOMPARE(g->currentColumn(), 0);
        // Only the name cell is highlighted, not the whole row.
        QVERIFY(g->item(3, 0)->isSelected());
        QVERIFY(!g->item(3, 1)->isSelected());
        QCOMPARE(logic.Row, 3);
        // The keyboard must reach the logic as well as the mouse: Up moves from row 3 to row 2,
        // and logic.Row follows.
        QTest::keyClick(g, Qt::Key_Up);
        QCOMPARE(logic.Row, 2);
        QCOMPARE(g->currentColumn(), 0);
    }

    void pickResAsksOnlyForTypesThatAreNoStructure() {
        TPickRes logic;
        FillRows(logic.Rows);
        TScriptedUI ui;
        TfmPickRes dlg(logic, &ui);
        ShowAndWait(dlg);
        // "bic" (any case) is a structure: closes at once.
        ClickCell(dlg.sgResPick, 3, 0);
        dlg.btSelect->click();
        QVERIFY(ui.Asked.empty());
        // The result stays readable after the dialog has closed.
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
        QVERIFY(!dlg.isVisible());

        // "2DA" asks; No keeps the dialog open, Yes closes it with OK.
        TPickRes logic2;
        FillRows(logic2.Rows);
        TfmPickRes dlg2(logic2, &ui);
        ShowAndWait(dlg2);
        ClickCell(dlg2.sgResPick, 2, 0);
        // Scripted answers, used in order: No goes to the button click, Yes to the double click
        // further down.
        ui.Answers = {TModalResult::No, TModalResult::Yes};
        dlg2.btSelect->click();
        QCOMPARE(ui.Asked.size(), std::size_t(1));
        QCOMPARE(ui.Asked[0].Text, std::string(NotItpLoadQuestion));
        QCOMPARE(ui.Asked[0].Buttons, unsigned(mbYes | mbNo));
        // No must leave the dialog open, so the user can pick another row.
        QVERIFY(dlg2.isVisible());
        DoubleClickCell(dlg2.sgResPick, 2, 1); // double-click acts as "&Select"
        // The list of questions keeps growing, so 2 means that the double click asked exactly once
        // more.
        QCOMPARE(ui.Asked.size(), std::size_t(2));
        QVERIFY(!dlg2.isVisible());
        QCOMPARE(dlg2.result(), int(QDialog::Accepted));
        QCOMPARE(logic2.Row, 2);
    }

    void pickResEnterSelectsAndEscapeCancels() {
        TPickRes logic;
        FillRows(logic.Rows);
        TScriptedUI ui;
        TfmPickRes dlg(logic, &ui);
        ShowAndWait(dlg);
        dlg.sgResPick->setFocus();
        // The key goes to the grid, which has the focus, so this also checks that the grid does
        // not swallow Escape.
        QTest::keyClick(dlg.sgResPick, Qt::Key_Escape);
        QVERIFY(!dlg.isVisible());
        QCOMPARE(dlg.result(), int(QDialog::Rejected));

        // A second dialog on the same logic, with row 0 still chosen. That is "IFO", a structure,
        // so Enter closes without a question.
        TfmPickRes dlg2(logic, &ui);
        ShowAndWait(dlg2);
        dlg2.sgResPick->setFocus();
        QTest::keyClick(dlg2.sgResPick, Qt::Key_Return);
        QCOMPARE(dlg2.result(), int(QDialog::Accepted));
        QVERIFY(ui.Asked.empty());
    }

    // ---- Target Resource ----
    void pickResIntoShowsItsTextsAndTheSeventyTypes() {
        TPickResInto logic;
        FillRows(logic.Rows);
        // There is an old file but no source resource is named, so the dialog starts on a new
        // resource and takes its type from the signature "BIC ".
        logic.Preselect(true, "", "", "BIC ", "");
        TScriptedUI ui;
        TfmPickResInto dlg(logic, &ui);
        ShowAndWait(dlg);
        QCOMPARE(dlg.windowTitle(), QString("Target Resource"));
        QCOMPARE(dlg.lbHeadline->text(), QString("Create as a new resource or replace existing?"));
        QCOMPARE(dlg.radNew->text(), QString("New resource named:"));
        QCOMPARE(dlg.lbType->text(), QString("Type:"));
        QCOMPARE(dlg.radReplace->text(), QString("Overwrite this existing resource:"));
        QCOMPARE(dlg.btOK->text(), QString("&OK"));
        QCOMPARE(dlg.btCancel->text(), QString("&Cancel"));
        // The positions 0, 25 and 69 pin the order of the list as well as its length.
        QCOMPARE(dlg.cbType->count(), 70);
        QCOMPARE(dlg.cbType->itemText(0), QString("RES"));
        QCOMPARE(dlg.cbType->itemText(25), QString("2DA"));
        QCOMPARE(dlg.cbType->itemText(69), QString("KEY"));
        // The signature has a trailing blank, the list entry has none; they must match all the
        // same.
        QCOMPARE(dlg.cbType->currentText(), QString("BIC"));
        QVERIFY(dlg.radNew->isChecked());
        QCOMPARE(dlg.sgResPick->columnWidth(0), 192);
        QCOMPARE(dlg.sgResPick->columnWidth(1), 58);
        QCOMPARE(dlg.sgResPick->rowHeight(0), 20);
        QCOMPARE(dlg.sgResPick->rowCount(), 4);
        // The focus follows the chosen radio button: the name box for a new resource, the grid for
        // overwriting, as a later test checks.
        QCOMPARE(dlg.focusWidget(), static_cast<QWidget*>(dlg.edNew));
    }

    void pickResIntoRefusesLongNamesAndStaysOpen() {
        struct Case {
            const char* name;
            const char* message; // nullptr: closes without a word
        };
        // Both sides of the limit: 17 characters are refused, 16 pass, and an empty name has a
        // message of its own.
        const Case cases[] = {
            {"", TPickResInto::NoNameMessage},
            {"seventeen_chars_x", TPickResInto::LongNameMessage},
            {"sixteen_chars_xx", nullptr},
        };
        for (const Case& c : cases) {
            TPickResInto logic;
            logic.Preselect(false, "", "", "BIC ", "");
            TScriptedUI ui;
            TfmPickResInto dlg(logic, &ui);
            ShowAndWait(dlg);
            dlg.edNew->clear();
            // Typed key by key, so the name reaches the logic by the same way as a user's input.
            // For the empty case nothing is typed.
            QTest::keyClicks(dlg.edNew, c.name);
            dlg.btOK->click();
            if (c.message) {
                QCOMPARE(ui.Asked.size(), std::size_t(1));
                QCOMPARE(ui.Asked[0].Text, std::string(c.message));
                // After the message the dialog stays, so the name can be corrected.
                QVERIFY2(dlg.isVisible(), c.name);
            } else {
                QVERIFY(ui.Asked.empty());
                QVERIFY(!dlg.isVisible());
                QCOMPARE(dlg.result(), int(QDialog::Accepted));
                // The logic holds the accepted name and type once the dialog has closed; the
                // caller reads them there and not from the widgets.
                QCOMPARE(logic.Name, std::string(c.name));
                QCOMPARE(logic.TypeText(), std::string("BIC"));
            }
        }
    }

    void pickResIntoWithoutOldFileGreysTheGrid() {
        TPickResInto logic;
        // Without an old file there is nothing to overwrite, so the radio button and the grid are
        // both disabled.
        logic.Preselect(false, "", "", "UTC ", "Aribeth");
        TScriptedUI ui;
        TfmPickResInto dlg(logic, &ui);
        ShowAndWait(dlg);
        QVERIFY(!dlg.radReplace->isEnabled());
        QVERIFY(!dlg.sgResPick->isEnabled());
        QCOMPARE(dlg.sgResPick->rowCount(), 0);
        QPalette pal = dlg.sgResPick->palette();
        // The disabled grid takes the button colour as its background, so it looks grey and not
        // like an empty list.
        QCOMPARE(pal.color(QPalette::Disabled, QPalette::Base),
                 pal.color(QPalette::Disabled, QPalette::Button));
        QCOMPARE(dlg.edNew->text(), QString("Aribeth"));
        QCOMPARE(dlg.cbType->currentText(), QString("UTC"));
        QVERIFY(dlg.radNew->isChecked());
        QCOMPARE(dlg.focusWidget(), static_cast<QWidget*>(dlg.edNew));
    }

    void pickResIntoFollowsTheUsersMoves() {
        TPickResInto logic;
        FillRows(logic.Rows);
        // The structure came from resource "hero" of type BIC: that row is preselected.
        logic.Preselect(true, "hero", "BIC", "BIC ", "");
        TScriptedUI ui;
        TfmPickResInto dlg(logic, &ui);
        ShowAndWait(dlg);
        QVERIFY(dlg.radReplace->isChecked());
        // The row is stored as "bic" and asked for as "BIC", so finding row 3 shows that the type
        // is compared without regard to case.
        QCOMPARE(dlg.sgResPick->CurrentRow(), 3);
        QCOMPARE(dlg.focusWidget(), static_cast<QWidget*>(dlg.sgResPick));

        // Entering the name box chooses a new resource.
        QTest::mouseClick(dlg.edNew, Qt::LeftButton);
        QVERIFY(dlg.radNew->isChecked());
        // The radio button and the logic's flag must change together; each step here checks both
        // the window and the logic.
        QVERIFY(logic.NewChecked);
        // Clicking the grid chooses the row to overwrite.
        ClickCell(dlg.sgResPick, 1, 1);
        QVERIFY(dlg.radReplace->isChecked());
        QCOMPARE(logic.Row, 1);
        QVERIFY(!logic.NewChecked);
        // Changing the type chooses a new resource again.
        dlg.cbType->setFocus();
        // Down moves to the next type. There is one, because BIC is not the last entry, which is
        // KEY.
        QTest::keyClick(dlg.cbType, Qt::Key_Down);
        QVERIFY(dlg.radNew->isChecked());
        QCOMPARE(logic.TypeText(), dlg.cbType->currentText().toStdString());
        // Makes sure that the key really changed the type, since the comparison above would also
        // hold if nothing had moved.
        QVERIFY(logic.TypeText() != "BIC");
    }

    void pickResIntoConfirmsReplacingANonStructure() {
        TPickResInto logic;
        FillRows(logic.Rows);
        logic.Preselect(true, "", "", "BIC ", "");
        TScriptedUI ui;
        TfmPickResInto dlg(logic, &ui);
        ShowAndWait(dlg);
        ui.Answers = {TModalResult::No, TModalResult::Yes};
        // The dialog starts on a new resource; this click switches it to overwriting, and only
        // then does the type of row 2 matter to "&OK".
        ClickCell(dlg.sgResPick, 2, 0); // "2DA"
        dlg.btOK->click();
        QCOMPARE(ui.Asked.size(), std::size_t(1));
        QCOMPARE(ui.Asked[0].Text, std::string(NotItpSaveQuestion));
        QVERIFY(dlg.isVisible());
        DoubleClickCell(dlg.sgResPick, 2, 0); // double-click acts as "&OK"
        QVERIFY(!dlg.isVisible());
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
        // The choice to overwrite row 2 must survive the refused question and the second attempt.
        QVERIFY(!logic.NewChecked);
        QCOMPARE(logic.Row, 2);
    }

    // ---- Select Player ----
    void pickPCShowsThreeColumnsAndClosesOnDoubleClick() {
        TPickPC data;
        data.Rows = {{"Tom", "Aribeth", "de Tylmarande"}, {"Ann", "Linu", "La'neral"}};
        // This dialog takes no user interface, as it has no question to ask: each row is a
        // character.
        TfmPickPC dlg(data);
        ShowAndWait(dlg);
        QCOMPARE(dlg.windowTitle(), QString("Select Player"));
        QCOMPARE(dlg.lbPrompt->text(),
                 QString("The following player characters were found in the resource loaded. "
                         "Which do you wish to load?"));
        TPickGrid* g = dlg.sgPCPick;
        QCOMPARE(g->columnCount(), 3);
        const char* titles[] = {"Player Name", "PC First Name", "PC Last Name"};
        for (int c = 0; c < 3; ++c) {
            QCOMPARE(g->horizontalHeaderItem(c)->text(), QString(titles[c]));
            QVERIFY(g->columnWidth(c) >= 83); // 83, or what its title and names need
        }
        QCOMPARE(g->rowHeight(1), 20);
        CheckTitlesFit(g);
        QCOMPARE(g->item(1, 2)->text(), QString("La'neral"));
        QVERIFY(g->viewport()->width() >= 3 * 83);
        // Double-clicks the last column of the second row, to show that any cell of the row will
        // do.
        DoubleClickCell(g, 1, 2);
        QVERIFY(!dlg.isVisible());
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
        QCOMPARE(data.Row, 1);
        // As in the resource grid, the highlight stays in the first column even when another one
        // is clicked.
        QVERIFY(!g->item(1, 2)->isSelected());
    }

    void pickPCShowsLongNamesWhole() {
        TPickPC data;
        // The first row has names too wide for the 83 pixels a column starts from, so the columns
        // have to grow.
        data.Rows = {{"nwnnim_namelonger_player", "Aribeth-Lightbringer", "de Tylmarande Stormborn"},
                     {"Ann", "Linu", "La'neral"}};
        TfmPickPC dlg(data);
        ShowAndWait(dlg);
        TPickGrid* g = dlg.sgPCPick;
        int columns = 0;
        for (int c = 0; c < 3; ++c) {
            QVERIFY(g->columnWidth(c) >= 83); // never narrower than designed
            for (int r = 0; r < g->rowCount(); ++r) {
                const QString text = g->item(r, c)->text();
                // Six pixels are allowed for the cell's own margins: a text 150 pixels wide needs
                // a column of at least 156.
                QVERIFY2(g->fontMetrics().horizontalAdvance(text) + 6 <= g->columnWidth(c),
                         qPrintable(text));
                // The tool tip repeats the text of every cell.
                QCOMPARE(g->item(r, c)->toolTip(), text);
            }
            columns += g->columnWidth(c);
        }
        // The dialog grew with its columns: all of them are in view.
        QVERIFY(g->viewport()->width() >= columns);
        QVERIFY(dlg.lbPrompt->width() >= columns);
    }

    void pickPCSelectAndCancel() {
        TPickPC data;
        data.Rows = {{"Tom", "Aribeth", ""}, {"Ann", "Linu", ""}};
        TfmPickPC dlg(data);
        ShowAndWait(dlg);
        // The first character is preselected, so "&Select" works without a click.
        QCOMPARE(data.Row, 0);
        dlg.btSelect->click();
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
        // A fresh dialog on the same data, because the first one has already closed.
        TfmPickPC dlg2(data);
        ShowAndWait(dlg2);
        dlg2.btCancel->click();
        QCOMPARE(dlg2.result(), int(QDialog::Rejected));
    }

    // ---- Browse Lists ----
    void pickListRendersTheTreeAndPrompt() {
        TPickList b;
        b.OpenMode = true;
        b.ToDo = TPickList::OpenPrompt;
        BuildTree(b);
        TfmPickList dlg(b);
        ShowAndWait(dlg);
        QCOMPARE(dlg.windowTitle(), QString("Browse Lists"));
        QCOMPARE(dlg.lbToDo->text(), QString("Select a character to open, and click OK."));
        QCOMPARE(dlg.btOK->text(), QString("&OK"));
        // The whole tree hangs below one top item, the file.
        QCOMPARE(dlg.tvListPick->topLevelItemCount(), 1);
        QTreeWidgetItem* root = dlg.tvListPick->topLevelItem(0);
        QCOMPARE(root->text(0), QString("game.sav"));
        QCOMPARE(root->child(0)->text(0), QString("module.IFO"));
        QTreeWidgetItem* p1 = FindItem(dlg.tvListPick, "(Tom) Aribeth de Tylmarande");
        QVERIFY(p1);
        QCOMPARE(p1->parent()->text(0), QString(PlayerListLabel));
        QCOMPARE(p1->child(0)->text(0), QString("AssociateList"));
        QVERIFY(p1->isExpanded());
        // The logic allows "&OK" only for a suitable node, and with no current node there is none
        // to judge.
        QVERIFY(!dlg.btOK->isEnabled()); // nothing current yet
    }

    void pickListShowsFileNamesAndGameTextsEachInItsEncoding() {
        // The file node is a file of the system (UTF-8 here); names below it are the game's
        // 8-bit texts (windows-1252 by default).
        TPickList b;
        b.Root = std::make_unique<TPickListNode>();
        // The two bytes c3 a9 are one letter in UTF-8. Read as windows-1252 they would show as two
        // characters.
        b.Root->Text = "h\xc3\xa9ros.sav";
        auto rec = std::make_unique<TLPNodeRec>();
        rec->Kind = "Entry";
        // The literal is split because "e" is a hex digit: written together, "\xe9e" would be read
        // as a single escape too large for a char. In "h\xc3\xa9ros" the "r" ends the escape by
        // itself.
        b.Root->Add("Ren\xe9"
                    "e",
                    std::move(rec));
        // The dialog is not shown here, since the constructor already fills the tree.
        TfmPickList dlg(b);
        QTreeWidgetItem* root = dlg.tvListPick->topLevelItem(0);
        QCOMPARE(root->text(0), QString::fromUtf8("h\u00e9ros.sav"));
        QCOMPARE(root->child(0)->text(0), QString::fromUtf8("Ren\u00e9e"));
    }

    void pickListEnablesOKAsTheLogicSays() {
        // Runs the same three nodes through both modes: a List is a valid choice only when not
        // opening, an Entry in both modes, and the resource node in neither.
        for (bool openMode : {true, false}) {
            TPickList b;
            b.OpenMode = openMode;
            BuildTree(b);
            TfmPickList dlg(b);
            ShowAndWait(dlg);
            QTreeWidget* t = dlg.tvListPick;
            t->setCurrentItem(FindItem(t, PlayerListLabel));
            QCOMPARE(dlg.btOK->isEnabled(), !openMode);
            t->setCurrentItem(FindItem(t, "Linu La'neral"));
            QVERIFY(dlg.btOK->isEnabled());
            t->setCurrentItem(FindItem(t, "module.IFO"));
            QVERIFY(!dlg.btOK->isEnabled());
        }
    }

    void pickListEnterActsAsOK() {
        // On an Entry, Enter closes with OK and the result is that Entry.
        TPickList b;
        b.OpenMode = true;
        BuildTree(b);
        // Finds the node in the data, and ItemOf below gives its item in the window. The pointer
        // must not be used after the dialog closes, because the tree is freed then.
        TPickListNode* linu = TScriptedUI::FindNode(b.Root.get(), "Linu La'neral");
        TfmPickList dlg(b);
        ShowAndWait(dlg);
        dlg.tvListPick->setFocus();
        dlg.tvListPick->setCurrentItem(dlg.ItemOf(linu));
        QTest::keyClick(dlg.tvListPick, Qt::Key_Return);
        QVERIFY(!dlg.isVisible());
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
        // Result must outlive the tree: the caller reads it after closing, when Root is already
        // null.
        QVERIFY(b.Result);
        QCOMPARE(b.Result->Kind, std::string("Entry"));
        QVERIFY(!b.Root); // the tree is freed when the dialog closes

        // On a List in open mode, Enter does nothing (and is not passed on to the dialog).
        TPickList b2;
        b2.OpenMode = true;
        BuildTree(b2);
        TfmPickList dlg2(b2);
        ShowAndWait(dlg2);
        dlg2.tvListPick->setFocus();
        dlg2.tvListPick->setCurrentItem(FindItem(dlg2.tvListPick, PlayerListLabel));
        QTest::keyClick(dlg2.tvListPick, Qt::Key_Return);
        // Return and the keypad's Enter are different key codes in Qt, so both are tried.
        QTest::keyClick(dlg2.tvListPick, Qt::Key_Enter);
        QVERIFY(dlg2.isVisible());
        // As long as the dialog is open the tree must live, because the window's items still stand
        // for its nodes.
        QVERIFY(b2.Root);
        dlg2.btCancel->click();
        QCOMPARE(dlg2.result(), int(QDialog::Rejected));
        // Cancelling frees the tree just as accepting does.
        QVERIFY(!b2.Root);
    }

    void pickListDoubleClickClosesWhateverTheNode() {
        // A List in open mode: the browser closes with OK and the caller finds a List record,
        // so it opens nothing.
        TPickList b;
        b.OpenMode = true;
        BuildTree(b);
        TfmPickList dlg(b);
        ShowAndWait(dlg);
        // The empty-looking choice is deliberate: in open mode "&OK" is disabled for a List, yet
        // the double click closes the dialog without asking that rule.
        QTreeWidgetItem* list = FindItem(dlg.tvListPick, "AssociateList");
        // Like visualRect of the grids, this rectangle is in coordinates of the viewport, so the
        // clicks go there.
        QRect r = dlg.tvListPick->visualItemRect(list);
        QTest::mouseClick(dlg.tvListPick->viewport(), Qt::LeftButton, {}, r.center());
        QTest::mouseDClick(dlg.tvListPick->viewport(), Qt::LeftButton, {}, r.center());
        QVERIFY(!dlg.isVisible());
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
        QVERIFY(b.Result);
        QCOMPARE(b.Result->Kind, std::string("List"));
    }

    void pickListEscapeCancelsAndFreesTheTree() {
        TPickList b;
        BuildTree(b);
        TfmPickList dlg(b);
        ShowAndWait(dlg);
        dlg.tvListPick->setFocus();
        // A valid Entry is current, so the rejected result comes from Escape and not from a lack
        // of choice.
        dlg.tvListPick->setCurrentItem(FindItem(dlg.tvListPick, "Linu La'neral"));
        QTest::keyClick(dlg.tvListPick, Qt::Key_Escape);
        QVERIFY(!dlg.isVisible());
        QCOMPARE(dlg.result(), int(QDialog::Rejected));
        QVERIFY(!b.Root);
        // The form keeps its own closed state, which must agree with the window being hidden.
        QVERIFY(dlg.IsClosed());
    }

    // ---- Vesk is in your head ----
    void editHeaderShowsItsTextsAndKeepsBlanks() {
        TEditHeader header;
        header.Signature = "BIC ";
        header.Version = "V3.2";
        TfmEditHeader dlg(header);
        ShowAndWait(dlg);
        QCOMPARE(dlg.windowTitle(), QString("Vesk is in your head"));
        QCOMPARE(dlg.lbExplain->text(),
                 QString("If you want the output file to be recognized as a different file "
                         "type, enter a new Header below. Otherwise, click OK to continue."));
        QCOMPARE(dlg.lbSig->text(), QString("Signature:"));
        QCOMPARE(dlg.lbVer->text(), QString("Version:"));
        QCOMPARE(dlg.emSig->text(), QString("BIC "));
        QCOMPARE(dlg.emSig->maxLength(), 4);
        // "&OK" has the focus at the start, so Enter accepts the header unchanged.
        QCOMPARE(dlg.focusWidget(), static_cast<QWidget*>(dlg.btOK));
        // Overtype the signature with a blank-ended one of another kind.
        dlg.emSig->setFocus();
        dlg.emSig->selectAll();
        // The trailing blank is part of the four characters: it must not be trimmed, or the field
        // would count as short.
        QTest::keyClicks(dlg.emSig, "UTC ");
        QCOMPARE(dlg.emSig->text(), QString("UTC "));
        dlg.btOK->click();
        QVERIFY(!dlg.isVisible());
        QCOMPARE(header.Signature, std::string("UTC "));
        // The untouched field goes back as it came.
        QCOMPARE(header.Version, std::string("V3.2"));
    }

    void editHeaderTakesExactlyFourCharacters() {
        // Translates the mask: each "C" becomes Qt's "X", the middle field "1" has no counterpart
        // and is dropped, and "_" stays as the mark of an empty place.
        QCOMPARE(QtInputMask("CCCC;1;_"), QString("XXXX;_"));
        TEditHeader header;
        header.Signature = "BIC ";
        header.Version = "V3.2";
        TfmEditHeader dlg(header);
        ShowAndWait(dlg);
        dlg.emVer->setFocus();
        dlg.emVer->selectAll();
        // Empties the field first, so that "V3" fills just two of its four places and the dialog
        // counts as incomplete.
        QTest::keyClick(dlg.emVer, Qt::Key_Delete);
        QTest::keyClicks(dlg.emVer, "V3");
        QVERIFY(!dlg.Complete());
        QVERIFY(!dlg.btOK->isEnabled());
        // Escape and the close box act as "&OK": not while a field is short.
        QTest::keyClick(dlg.emVer, Qt::Key_Escape);
        QVERIFY(dlg.isVisible());
        dlg.close();
        // The close box is refused as well, so there is no way out that would store a short
        // version.
        QVERIFY(dlg.isVisible());
        // Typing goes on behind "V3", and the two characters complete the field to "V3.0", which
        // enables "&OK" again.
        QTest::keyClicks(dlg.emVer, ".0");
        QCOMPARE(dlg.emVer->text(), QString("V3.0"));
        QVERIFY(dlg.btOK->isEnabled());
        QTest::keyClicks(dlg.emVer, "9"); // a fifth character has no place
        QCOMPARE(dlg.emVer->text(), QString("V3.0"));
        // The same key that was ignored above now closes the dialog, and since it acts as "&OK"
        // the new version is stored and not discarded.
        QTest::keyClick(dlg.emVer, Qt::Key_Escape);
        QVERIFY(!dlg.isVisible());
        QCOMPARE(header.Version, std::string("V3.0"));
        QCOMPARE(header.Signature, std::string("BIC "));
    }
};

// Supplies main with a QApplication and runs the slots. The moc file has to follow the class,
// because Q_OBJECT is used in a source file here and the generated code needs the full definition.
QTEST_MAIN(TestDialogs)
#include "test_Dialogs.moc"
