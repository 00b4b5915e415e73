// The Max HP dialog from the Stats page: on a player its limits follow each level's class hit
// die; on a blueprint without level history it edits the stored "MaxHitPoints" within the
// field's range and leaves the rolls, which it has none of, alone.
#include "PagesFixture.h"
#include "character/Header_NwnDataHL_Rules.h"
#include "ui/pages/Form_MinMax.h"
#include "ui/pages/Frame_Stats.h"

using namespace vesk;
using namespace vesk::test;

class TestMaxHpDialog : public QObject {
    Q_OBJECT
private slots:
    void blueprintEditsItsStoredMaximum();
    void playerLimitsFollowTheHitDie();
};

void TestMaxHpDialog::blueprintEditsItsStoredMaximum() {
    if (!HaveSamples()) QSKIP("samples not available");
    TSheet sheet;
    QVERIFY(sheet.Open(Sample("rollnw_nw_chicken.utc")));
    sheet.Show(3);
    TNwnData& data = sheet.Data();
    const int stored = sheet.Int("MaxHitPoints");
    QVERIFY(stored > 0);
    const std::vector<std::string> before = DumpLines(data);
    bool checked = false;
    OnNextModal([&](QWidget* modal) {
        auto* dialog = qobject_cast<TfmMinMax*>(modal);
        QVERIFY(dialog);
        QCOMPARE(dialog->lbMin->text(), QStringLiteral("Min: 1"));
        QCOMPARE(dialog->lbMax->text(), QStringLiteral("Max: 32,767")); // an INT16 field
        QCOMPARE(dialog->edMax->text(), QString::number(stored));
        for (const char* refused : {"0", "32768", "-3"}) {
            dialog->edMax->setText(QString::fromLatin1(refused));
            QVERIFY2(!dialog->btSet->isEnabled(), refused);
        }
        dialog->edMax->setText(QStringLiteral("250"));
        QVERIFY(dialog->btSet->isEnabled());
        checked = true;
        QTest::mouseClick(dialog->btSet, Qt::LeftButton);
    });
    QTest::mouseClick(sheet.Form->FrameStats->edHPMax, Qt::LeftButton);
    QVERIFY(checked);
    // The one field, nothing else: no level history appears.
    QCOMPARE(sheet.Int("MaxHitPoints"), 250);
    const std::vector<std::string> changed = DumpDifference(before, DumpLines(data));
    QVERIFY(!changed.empty());
    for (const std::string& line : changed)
        QVERIFY2(line.find("MaxHitPoints") != std::string::npos, line.c_str());
    QVERIFY(!ElementExists(data, "LvlStatList"));

    // Enter forces a value out of the range through: the rule refuses it.
    OnNextModal([&](QWidget* modal) {
        auto* dialog = qobject_cast<TfmMinMax*>(modal);
        QVERIFY(dialog);
        dialog->edMax->setText(QStringLiteral("40000"));
        QTest::keyClick(dialog->edMax, Qt::Key_Return);
    });
    QTest::mouseClick(sheet.Form->FrameStats->edHPMax, Qt::LeftButton);
    QCOMPARE(sheet.Int("MaxHitPoints"), 250);
}

void TestMaxHpDialog::playerLimitsFollowTheHitDie() {
    if (!HaveSamples()) QSKIP("samples not available");
    TSheet sheet;
    QVERIFY(sheet.Open(Sample("rollnw_daeris1.bic"))); // one fighter level, d10
    sheet.Show(3);
    TNwnData& data = sheet.Data();
    const int perLevel = AbilityModifier(data, sheet.Int("Con"));
    OnNextModal([&](QWidget* modal) {
        auto* dialog = qobject_cast<TfmMinMax*>(modal);
        QVERIFY(dialog);
        QCOMPARE(dialog->lbMin->text(), QStringLiteral("Min: %1").arg(1 + perLevel));
        QCOMPARE(dialog->lbMax->text(), QStringLiteral("Max: %1").arg(10 + perLevel));
        dialog->edMax->setText(QString::number(10 + perLevel + 1));
        QVERIFY(!dialog->btSet->isEnabled());
        dialog->edMax->setText(QString::number(2 + perLevel));
        QTest::mouseClick(dialog->btSet, Qt::LeftButton);
    });
    QTest::mouseClick(sheet.Form->FrameStats->edHPMax, Qt::LeftButton);
    QCOMPARE(sheet.Int("LvlStatList:LvlStatHitDie[0]"), 2);
    QCOMPARE(sheet.Int("MaxHitPoints"), 2 + perLevel);
}

QTEST_MAIN(TestMaxHpDialog)
#include "test_MaxHpDialog.moc"
