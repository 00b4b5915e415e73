// Not a test: draws the Advanced Editor into PNG files (adveditor_shots OUTDIR), on a character
// with a STRREF selected, on a module's DATREF, on an area's instance file and a character's
// items with a List expanded, and its context menus, so that its layout can be looked at.
#include "EditorFixture.h"

#include <QApplication>
#include <QDir>

using namespace vesk;
using namespace vesk::test;

namespace {
// Opens a fresh editor on a copy of the named sample, lets the pose callback bring it into the
// wanted state, then grabs the window into a PNG. main calls it once per window picture, so no
// selection, expansion or edit carries over from one shot to the next. Events are processed once
// between the pose and the grab, so that posted work and repaints land in the picture. The answer
// is false when the sample cannot be opened or the PNG cannot be written, and the pose does not
// run on a failed open.
bool Shot(const char* sample, const QString& out, const std::function<void(TEditorRun&)>& pose) {
    TEditorRun run;
    if (!run.Open(sample)) return false;
    pose(run);
    QApplication::processEvents();
    return run.Form->grab().save(out);
}
} // namespace

// Exit code 2 means a wrong argument count, 1 that at least one Shot answered false. A failed Shot
// does not stop the later ones, because &= evaluates its right side whatever ok holds.
int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc != 2) return 2;
    const QString dir = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(dir);
    bool ok = Shot("rollnw_daeris1.bic", dir + "/adv_character.png", [](TEditorRun& run) {
        run.Select(run.Child(run.Top(), QStringLiteral("FirstName")));
    });
    ok &= Shot("rollnw_daeris1.bic", dir + "/adv_character_string.png", [](TEditorRun& run) {
        TAENodeRec* items = run.Child(run.Top(), QStringLiteral("ItemList"));
        run.Form->VT->expand(run.Model().IndexOf(items));
        TAENodeRec* first = run.Model().Child(items, 0);
        run.Form->VT->expand(run.Model().IndexOf(first));
        run.Select(run.Child(first, QStringLiteral("Tag")));
    });
    // Typed as single key presses over the selected old text, so that the field reacts to the
    // letter after 12 as it does for a user.
    ok &= Shot("rollnw_daeris1.bic", dir + "/adv_strref_refused.png", [](TEditorRun& run) {
        run.Select(run.Child(run.Top(), QStringLiteral("FirstName")));
        run.Form->edSTRREF_Ref->setFocus();
        run.Form->edSTRREF_Ref->selectAll();
        QTest::keyClicks(run.Form->edSTRREF_Ref, QStringLiteral("12a"));
    });
    ok &= Shot("rollnw_module.ifo", dir + "/adv_module_hex.png",
               [](TEditorRun& run) { run.Select(run.Child(run.Top(), QStringLiteral("Mod_ID"))); });
    ok &= Shot("rollnw_test_area.git", dir + "/adv_area.png", [](TEditorRun& run) {
        run.Form->resize(760, 560);
        TAENodeRec* list = run.Child(run.Top(), QStringLiteral("Creature List"));
        if (!list) list = run.Model().Child(run.Top(), 0);
        run.Form->VT->expand(run.Model().IndexOf(list));
        TAENodeRec* first = run.Model().Child(list, 0);
        if (first) {
            run.Form->VT->expand(run.Model().IndexOf(first));
            run.Select(run.Model().Child(first, 0));
        }
    });
    ok &= Shot("rollnw_daeris1.bic", dir + "/adv_items.png", [&](TEditorRun& run) {
        TAENodeRec* items = run.Child(run.Top(), QStringLiteral("ItemList"));
        run.Form->VT->expand(run.Model().IndexOf(items));
        TAENodeRec* first = run.Model().Child(items, 0);
        run.Form->VT->scrollTo(run.Model().IndexOf(first));
        const QPoint at = run.Form->VT->visualRect(run.Model().IndexOf(first)).center();
        // Sets up the menu for the row under the point. popup() then shows it without waiting for
        // a choice, where exec() would block the run; it needs global coordinates, while
        // visualRect gives those of the viewport.
        run.Form->VTContextPopup(at);
        run.Form->popData->popup(run.Form->VT->viewport()->mapToGlobal(at));
        QApplication::processEvents();
        run.Form->popData->grab().save(dir + "/adv_popup_entry.png");
        run.Form->popData->hide();
    });
    ok &= Shot("rollnw_daeris1.bic", dir + "/adv_rename.png", [](TEditorRun& run) {
        run.Select(run.Child(run.Top(), QStringLiteral("Age")));
        run.Key(Qt::Key_F2);
    });
    // The value is committed before F4 opens the type box, and the box is left open for the grab.
    ok &= Shot("rollnw_daeris1.bic", dir + "/adv_type.png", [](TEditorRun& run) {
        TAENodeRec* gold = run.Child(run.Top(), QStringLiteral("Gold"));
        run.Select(gold);
        run.Key(Qt::Key_Return);
        run.TypeIntoCell(QStringLiteral("-1"));
        run.Key(Qt::Key_F4);
    });
    ok &= Shot("rollnw_daeris1.bic", dir + "/adv_menu.png", [&](TEditorRun& run) {
        TAENodeRec* items = run.Child(run.Top(), QStringLiteral("ItemList"));
        const QPoint at = run.Form->VT->visualRect(run.Model().IndexOf(items)).center();
        run.Form->VTContextPopup(at);
        run.Form->popData->popup(run.Form->VT->viewport()->mapToGlobal(at));
        QApplication::processEvents();
        run.Form->popData->grab().save(dir + "/adv_popup.png");
        run.Form->popData->hide();
    });
    return ok ? 0 : 1;
}
