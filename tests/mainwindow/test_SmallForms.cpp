// The options dialog, the about box and the splash window.
#include "documents/Class_NwnFile.h"
#include "documents/Header_Settings.h"
#include "documents/ScriptedUI.h"
#include "platform/Header_VersionRecord.h"
#include "structures/Header_Version.h"
#include "ui/main/Form_About.h"
#include "ui/main/Form_Options.h"
#include "ui/main/Form_Splash.h"

#include <QtTest>

using namespace vesk;
using namespace vesk::test;

/// Clicks a radio button on its indicator (a click right of its text misses it).
static void ClickRadio(QRadioButton* button) {
    // QTest clicks a widget's centre unless given a point, and in a button wider than its text
    // that centre can lie beyond the label. The point is therefore 6 pixels from the left edge at
    // half height.
    QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, QPoint(6, button->height() / 2));
}

// Each test builds its own form. Where a form takes a TScriptedUI, that object is declared first,
// so it is destroyed after the form that holds its address.
class TestSmallForms : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { InstallVersionRecord(); }
    void OptionsShowTheirTexts();
    void FullLevelAsksFirst();
    void PresetFullAsksNothing();
    void AboutShowsVersionAndOpensTheHomePage();
    void SplashShowsVersionAndFades();
};

// The dialog is measured without being shown, so its constructor alone must have placed and sized
// everything.
void TestSmallForms::OptionsShowTheirTexts() {
    TScriptedUI ui;
    TfmOptions options(&ui);
    QCOMPARE(options.windowTitle(), QStringLiteral("Dependencies and Key Logs"));
    QCOMPARE(options.size(), QSize(342, 693));
    // The groups stack without overlapping, the buttons last, inside the dialog.
    QVERIFY(options.gbSave->geometry().top() > options.gbLog->geometry().bottom());
    // QRect::bottom() is top + height - 1, so a group at top 10 with height 20 ends at 29 and the
    // next may start at 30: touching passes, overlapping fails.
    QVERIFY(options.gbGame->geometry().top() > options.gbSave->geometry().bottom());
    QVERIFY(options.bbButtons->geometry().top() > options.gbGame->geometry().bottom());
    QVERIFY(options.rect().contains(options.bbButtons->geometry()));
    // Geometry is relative to the parent, so these two are compared inside gbSave, not inside the
    // dialog.
    QVERIFY(options.gbChanges->geometry().top() > options.seUndoSteps->geometry().bottom());
    QVERIFY(options.gbSave->rect().contains(options.gbChanges->geometry()));
    QStringList changes;
    for (QCheckBox* box :
         {options.chChangesFile, options.chChangesPackage, options.chChangesPlayer}) {
        QVERIFY(options.gbChanges->rect().contains(box->geometry()));
        changes << box->text();
    }
    // No box's text is cut.
    for (QCheckBox* box : options.findChildren<QCheckBox*>())
        QVERIFY2(box->sizeHint().width() <= box->width(), qPrintable(box->text()));
    // The extra parentheses keep the macro from splitting the braced list at its commas.
    QCOMPARE(changes, (QStringList{"Loose files", "Package resources", "Players in a list"}));
    QCOMPARE(options.gbChanges->title(), QStringLiteral("Show the changes before Save"));
    QVERIFY(options.gbSave->rect().contains(options.seUndoSteps->geometry()));
    QVERIFY(options.seUndoSteps->sizeHint().width() <= options.seUndoSteps->width());
    QCOMPARE(options.seUndoSteps->minimum(), MinUndoSteps);
    QCOMPARE(options.seUndoSteps->maximum(), MaxUndoSteps);
    QVERIFY(options.rect().contains(options.gbGame->geometry()));
    QVERIFY(options.gbGame->rect().contains(options.chStrictCLW->geometry()));
    QVERIFY(options.chStrictCLW->geometry().top() > options.lbGameNote->geometry().bottom());
    QCOMPARE(options.gbLog->title(), QStringLiteral("Logfile"));
    QCOMPARE(options.rgLoglevel->title(), QStringLiteral("Log level"));
    QStringList items;
    // The index in rbLevels is the level itself, which the other tests rely on: rbLevels[2] is
    // Standard, rbLevels[3] Full.
    for (QRadioButton* rb : options.rbLevels)
        items << rb->text();
    QCOMPARE(items, (QStringList{"None", "Errors Only", "Standard", "Full"}));
    QCOMPARE(options.lbLogname->text(), QStringLiteral("Logfile name:"));
}

// Drives the levels by real clicks. Asked keeps growing through the test, so its size counts the
// questions so far: 0 after Standard, 1 after the refused Full, 2 after the accepted one, and
// still 2 after the repeated click.
void TestSmallForms::FullLevelAsksFirst() {
    TScriptedUI ui;
    TfmOptions options(&ui);
    options.SetLevel(1);
    options.show();
    QVERIFY(QTest::qWaitForWindowExposed(&options));

    ClickRadio(options.rbLevels[2]); // Standard asks nothing
    QCOMPARE(int(options.ChosenLevel), 2);
    QCOMPARE(ui.Asked.size(), std::size_t(0));

    // The answer must be in place before the click, because the question is asked and answered
    // while the click is handled.
    ui.Answers = {TModalResult::No};
    ClickRadio(options.rbLevels[3]);
    QCOMPARE(ui.Asked.size(), std::size_t(1));
    QCOMPARE(ui.Asked[0].Text, std::string(FullLogWarning));
    QCOMPARE(ui.Asked[0].Type, TMsgDlgType::Warning);
    QCOMPARE(ui.Asked[0].Buttons, unsigned(mbYes | mbNo));
    QCOMPARE(int(options.ChosenLevel), 2);
    QVERIFY(options.rbLevels[2]->isChecked()); // the choice went back to Standard

    ui.Answers = {TModalResult::Yes};
    ClickRadio(options.rbLevels[3]);
    QCOMPARE(int(options.ChosenLevel), 3);
    QVERIFY(options.rbLevels[3]->isChecked());
    ClickRadio(options.rbLevels[3]); // already Full: no question
    QCOMPARE(ui.Asked.size(), std::size_t(2));
}

void TestSmallForms::PresetFullAsksNothing() {
    TScriptedUI ui;
    TfmOptions options(&ui);
    // Setting the level from code is a separate route from clicking: it selects Full at once,
    // without the warning.
    options.SetLevel(3);
    QCOMPARE(int(options.ChosenLevel), 3);
    QVERIFY(options.rbLevels[3]->isChecked());
    QCOMPARE(ui.Asked.size(), std::size_t(0));
}

void TestSmallForms::AboutShowsVersionAndOpensTheHomePage() {
    QCOMPARE(VersionText(), std::string("0.3.1.65"));
    TfmAbout about;
    QList<QUrl> opened;
    // The comma operator records the address and then returns true, so the test sees what would be
    // opened.
    about.OpenAddressHook = [&](const QUrl& url) { return opened << url, true; };
    about.show();
    QVERIFY(QTest::qWaitForWindowExposed(&about));
    QCOMPARE(about.windowTitle(), QStringLiteral("Aboot"));
    QCOMPARE(about.lbVer->text(), QStringLiteral("Vesk v0.3.1.65"));
    QCOMPARE(about.lbURL->text(), QString::fromStdString(HomePageAddress()));
    QTest::mouseClick(about.lbURL, Qt::LeftButton);
    // Comparing the whole list also fails if one click opens the address twice.
    QCOMPARE(opened, QList<QUrl>{QUrl(QString::fromStdString(HomePageAddress()))});
    QTest::keyClick(&about, Qt::Key_Escape);
    QVERIFY(!about.isVisible());
}

void TestSmallForms::SplashShowsVersionAndFades() {
    TfmSplash splash;
    QCOMPARE(splash.size(), QSize(300, 220));
    QCOMPARE(splash.lbVer->text(), QStringLiteral("Version 0.3.1.65"));
    // right() is the last column the label covers, and a window 300 wide ends at column 299.
    QVERIFY(splash.lbVer->geometry().right() < 300); // not cut at the window's edge

    THarmFade fade;
    QImage black(20, 20, QImage::Format_RGB32), white(20, 20, QImage::Format_RGB32);
    black.fill(Qt::black);
    white.fill(Qt::white);
    fade.resize(20, 20);
    fade.SetPictures(black, white);
    // Pure black before the start and pure white at blend 255 show that neither end still mixes in
    // the other picture.
    QCOMPARE(fade.grab().toImage().pixelColor(5, 5), QColor(Qt::black));
    fade.Start();
    // The macro runs the event loop while it polls, which lets the fade advance; it gives up after
    // 3 seconds.
    QTRY_COMPARE_WITH_TIMEOUT(fade.Blend(), 255, 3000);
    QCOMPARE(fade.grab().toImage().pixelColor(5, 5), QColor(Qt::white));
}

QTEST_MAIN(TestSmallForms)
#include "test_SmallForms.moc"
