// The two wizards opened from the main window: the commands are enabled with a document, the
// Classes page's boxes preselect the operation, and the windows under them are refreshed.
#include "TestFolders.h"
#include "character/Class_NwnPC.h"
#include "documents/ScriptedUI.h"
#include "ui/main/Form_Main.h"
#include "ui/wizards/Form_CCW.h"
#include "ui/wizards/Form_CLW.h"

#include <QtTest>

#include <functional>
#include <memory>

using namespace vesk;
using namespace vesk::test;

namespace {

const char* const SampleCharacter = VESK_SAMPLES_DIR "/rollnw_testsorcpc1.bic";

} // namespace

class TestWizardsMain : public QObject {
    Q_OBJECT
private slots:
    void commandsOpenTheWizards();
};

void TestWizardsMain::commandsOpenTheWizards() {
    if (!QFileInfo::exists(QString::fromUtf8(SampleCharacter)))
        QSKIP("sample character not available");
    TProgramFolder folder;
    TScriptedUI ui;
    TfmSkin form(&ui, folder.Path());
    QVERIFY(form.OnCreate_Form());
    form.PC->LoadLogLevel = 0;
    form.show();
    QVERIFY(!form.actCLW->isEnabled());
    QVERIFY(!form.actCCW->isEnabled());
    ui.OpenAnswers.push_back(TScriptedUI::TFileChoice{SampleCharacter, 1});
    form.actFileOpen->trigger();
    QVERIFY(form.DocumentLoaded());
    QVERIFY(form.actCLW->isEnabled());
    QVERIFY(form.actCCW->isEnabled());

    // The menu opens the journal; an empty class box, Add a New Class.
    struct TCase {
        QLineEdit* Box;
        int Choice;
    };
    const TCase cases[] = {{nullptr, 4}, {form.FrameClasses->edClass3, 0}};
    for (const TCase& test : cases) {
        int choice = -1;
        OnNextModal([&](QWidget* modal) {
            auto* wizard = qobject_cast<TfmCLW*>(modal);
            QVERIFY(wizard);
            choice = wizard->ChoiceIndex();
            ui.Answers = {TModalResult::Yes}; // close without finishing
            wizard->btCancel->click();
        });
        if (test.Box) {
            test.Box->clear();
            QTest::mouseClick(test.Box, Qt::LeftButton);
        } else {
            form.actCLW->trigger();
        }
        QCOMPARE(choice, test.Choice);
    }

    bool converter = false;
    OnNextModal([&](QWidget* modal) {
        converter = qobject_cast<TfmCCW*>(modal) != nullptr;
        ui.Answers = {TModalResult::Yes};
        static_cast<TfmCCW*>(modal)->jbtCancel->click();
    });
    form.actCCW->trigger();
    QVERIFY(converter);
    QCOMPARE(form.CurrentPage, 1); // the Vitals page again
}

QTEST_MAIN(TestWizardsMain)
#include "test_wizardsmain.moc"
