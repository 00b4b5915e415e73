// Not a test: draws every page of both wizards, on the sample characters, into PNG files for
// looking at (wizard_shots OUTDIR).
#include "WizardFixtures.h"
#include "ui/wizards/Form_CCW.h"
#include "ui/wizards/Form_CLW.h"

#include <QApplication>
#include <QDir>

#include <cstdio>

using namespace vesk;
using namespace vesk::test;

namespace {

// Showing the widget and letting its pending events run gives it its final layout before the grab,
// so the picture has the page as a user would see it. The folder has to exist already; main
// creates it.
void Shot(QWidget& w, const QString& folder, const QString& name) {
    w.show();
    QApplication::processEvents();
    w.grab().save(folder + u'/' + name + QStringLiteral(".png"));
}

} // namespace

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
        // Each block has a wizard of its own, gone before the next block changes the character.
        // Back is pressed on an operation's first page, before the Next that would add a class or
        // level, so the character stays unchanged between shots.
        TfmCLW w(c.PC, c.Lists, &c.UI);
        w.FormShow();
        Shot(w, folder, "clw_first");
        w.SetChoice(0);
        w.btNext->click();
        Shot(w, folder, "clw_addclass");
        w.btBack->click();
        w.SetChoice(2);
        w.btNext->click();
        Shot(w, folder, "clw_addlevel");
        w.btBack->click();
        w.SetChoice(3);
        w.btNext->click();
        Shot(w, folder, "clw_removelevel");
        w.btBack->click();
        // The journal operation has the longest run of pages, so it is followed with Next to its
        // last page but not finished.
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
        // The entry starts at level 0 because AddLevel then raises it to 1 and adds the matching
        // level to the history.
        SetElementInt(c.Data(), "ClassList:ClassLevel[_]", 0, true, TypeINT16);
        AddLevel(c.Data(), 4, false);
        TfmCLW w(c.PC, c.Lists, &c.UI);
        w.SetChoice(1);
        w.FormShow();
        w.btNext->click();
        w.cbRC_Class->setCurrentIndex(1);
        Shot(w, folder, "clw_removeclass");
    }
    {
        TfmCCW w(c.PC, &c.UI);
        Shot(w, folder, "ccw_first");
        for (int mode : {0, 1, 2}) {
            // Back forgets the mode, so it has to be chosen again on every pass.
            w.SetChoice(mode);
            w.jbtNext->click();
            Shot(w, folder, QStringLiteral("ccw_mode%1").arg(mode));
            w.jbtBack->click();
        }
    }
    return 0;
}
