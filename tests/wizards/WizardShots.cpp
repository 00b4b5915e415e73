// Not a test: draws every page of both wizards, on the sample characters, into PNG files for
// looking at (wizard_shots OUTDIR).
#include "WizardFixtures.h"
#include "ui/wizards/Form_CCW.h"
#include "ui/wizards/Form_CLW.h"

#include <QApplication>
#include <QDir>
#include <QMessageBox>

#include <cstdio>

using namespace vesk;
using namespace vesk::test;

namespace {

// The widget must be visible and its pending events handled before the grab, so that layout and
// text set just before the call are in the picture. The widget stays open afterwards, so one
// wizard can be drawn page after page.
void Shot(QWidget& w, const QString& folder, const QString& name) {
    w.show();
    QApplication::processEvents();
    w.grab().save(folder + u'/' + name + QStringLiteral(".png"));
}

} // namespace

// Every block works on the same character, so their order matters: the class and level added in
// the second block are still there when the later wizards open. With no argument the pictures go
// to the current folder.
int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    QDir().mkpath(folder);

    TWizardCharacter c;
    if (!c.Open("rollnw_testsorcpc1.bic")) {
        std::fprintf(stderr, "sample character not available\n");
        return 1;
    }
    {
        TfmCLW w(c.PC, c.Lists, &c.UI);
        w.FormShow();
        Shot(w, folder, "clw_first");
        w.SetChoice(0);
        w.btNext->click();
        Shot(w, folder, "clw_addclass");
        w.cbAC_Class->setCurrentIndex(w.cbAC_Class->findText("Cleric"));
        Shot(w, folder, "clw_addclass_cleric");
        w.cbAC_Class->setCurrentIndex(w.cbAC_Class->findText("Rogue"));
        Shot(w, folder, "clw_addclass_rogue");
        w.btBack->click();
        w.SetChoice(2);
        w.btNext->click();
        Shot(w, folder, "clw_addlevel");
        w.btNext->click(); // the new level: its roll starts at the die
        Shot(w, folder, "clw_addlevel_step1");
        w.btNext->click();
        w.vlPJ_Skills->item(1, 1)->setText("2");
        Shot(w, folder, "clw_addlevel_step2");
        // Three presses undo the three Next presses since the choice: step 2 to step 1, step 1 to
        // the add level page, and from there to the first page, where SetChoice can pick another
        // task.
        w.btBack->click();
        w.btBack->click(); // the added level is taken back
        w.btBack->click();
        w.SetChoice(3);
        w.btNext->click();
        Shot(w, folder, "clw_removelevel");
        w.btBack->click();
        w.SetChoice(4);
        w.btNext->click();
        Shot(w, folder, "clw_journal");
        w.btNext->click();
        Shot(w, folder, "clw_step1");
        w.btNext->click();
        Shot(w, folder, "clw_step2");
        w.btNext->click();
        Shot(w, folder, "clw_step3");
        w.btNext->click();
        Shot(w, folder, "clw_step5");
    }
    {
        // Remove a Current Class needs two classes.
        SetElementInt(c.Data(), "ClassList:Class", 4, true, TypeINT32);
        // Level 0 keeps the sum of the class levels equal to the length of the level history until
        // AddLevel adds the level itself.
        SetElementInt(c.Data(), "ClassList:ClassLevel[_]", 0, true, TypeINT16);
        AddLevel(c.Data(), 4, false);
        TfmCLW w(c.PC, c.Lists, &c.UI);
        w.SetChoice(1);
        w.FormShow();
        w.btNext->click();
        w.cbRC_Class->setCurrentIndex(1);
        Shot(w, folder, "clw_removeclass");
        // The question as the user reads it (declined: nothing goes).
        c.UI.Answers = {TModalResult::No, TModalResult::No};
        w.btNext->click();
        if (!c.UI.Asked.empty()) {
            QString text = QString::fromStdString(c.UI.Asked.front().Text);
            // Each carriage return in the question becomes a newline, so the message box breaks
            // the line there.
            text.replace(u'\r', u'\n');
            QMessageBox box(QMessageBox::Warning, QStringLiteral("Vesk"), text,
                            QMessageBox::Yes | QMessageBox::No);
            // The scripted interface has already answered No, so this box is only a picture of the
            // question; it is shown without exec and waits for nobody.
            Shot(box, folder, "clw_removeclass_question");
        }
    }
    {
        // Removing level 1: the question lists its feats and ranks.
        TfmCLW w(c.PC, c.Lists, &c.UI);
        w.SetChoice(3);
        w.FormShow();
        w.btNext->click();
        w.cbRL_Level->setCurrentIndex(0);
        // Asked keeps growing across wizards; without the clear, front() would still give the
        // question from removing a class.
        c.UI.Asked.clear();
        c.UI.Answers = {TModalResult::No, TModalResult::No};
        w.btNext->click();
        if (!c.UI.Asked.empty()) {
            QString text = QString::fromStdString(c.UI.Asked.front().Text);
            text.replace(u'\r', u'\n');
            QMessageBox box(QMessageBox::Warning, QStringLiteral("Vesk"), text,
                            QMessageBox::Yes | QMessageBox::No);
            Shot(box, folder, "clw_removelevel1_question");
        }
    }
    {
        TfmCCW w(c.PC, &c.UI);
        Shot(w, folder, "ccw_first");
        for (int mode : {0, 1, 2}) {
            w.SetChoice(mode);
            // Next only opens the settings page. Finish is not pressed, so nothing is converted,
            // and Back returns to the first page for the next mode.
            w.jbtNext->click();
            Shot(w, folder, QStringLiteral("ccw_mode%1").arg(mode));
            w.jbtBack->click();
        }
    }
    return 0;
}
