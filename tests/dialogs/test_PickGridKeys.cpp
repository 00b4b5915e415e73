// The pickers' lists take the usual keys: Up, Down, Page Up, Page Down, Home and End move the
// current row, and the logic follows it.
#include "documents/Class_PickRes.h"
#include "ui/dialogs/Form_PickRes.h"

#include <QtTest>

using namespace vesk;

// Sends one key press to the resource picker's grid in a shown window and checks that the grid's
// current row and the logic's Row end up equal. The data slot gives the start row, key, modifiers
// and expected row; the test slot builds 40 rows, so valid rows run from 0 to 39 and -1 means
// none. Row is set before the dialog is built, because the dialog takes its first current row from
// there.
class TestPickGridKeys : public QObject {
    Q_OBJECT
private slots:
    void keysMoveTheCurrentRow_data();
    void keysMoveTheCurrentRow();
};

void TestPickGridKeys::keysMoveTheCurrentRow_data() {
    QTest::addColumn<int>("start"); // -1: no row current
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<int>("expected");
    const int none = Qt::NoModifier, ctrl = Qt::ControlModifier;
    QTest::newRow("End") << 3 << int(Qt::Key_End) << none << 39;
    QTest::newRow("Ctrl+End") << 3 << int(Qt::Key_End) << ctrl << 39;
    QTest::newRow("Home") << 20 << int(Qt::Key_Home) << none << 0;
    QTest::newRow("Ctrl+Home") << 20 << int(Qt::Key_Home) << ctrl << 0;
    QTest::newRow("Up") << 5 << int(Qt::Key_Up) << none << 4;
    QTest::newRow("Up at the top stays") << 0 << int(Qt::Key_Up) << none << 0;
    QTest::newRow("Up from none: the last") << -1 << int(Qt::Key_Up) << none << 39;
    QTest::newRow("Down") << 5 << int(Qt::Key_Down) << none << 6;
    QTest::newRow("Down at the end stays") << 39 << int(Qt::Key_Down) << none << 39;
    QTest::newRow("Down from none: the first") << -1 << int(Qt::Key_Down) << none << 0;
    QTest::newRow("End from none") << -1 << int(Qt::Key_End) << none << 39;
    QTest::newRow("Page Down at the end") << 38 << int(Qt::Key_PageDown) << none << 39;
    QTest::newRow("Page Up at the top") << 1 << int(Qt::Key_PageUp) << none << 0;
}

void TestPickGridKeys::keysMoveTheCurrentRow() {
    QFETCH(int, start);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(int, expected);
    TPickRes logic;
    for (int i = 0; i < 40; ++i)
        logic.Rows.push_back({"res" + std::to_string(i), "UTC"});
    // Must come before the dialog is built: the check below expects the grid to open on this row,
    // and on no row for -1.
    logic.Row = start;
    TfmPickRes dialog(logic, nullptr);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    dialog.sgResPick->setFocus();
    QCOMPARE(dialog.sgResPick->CurrentRow(), start);
    QTest::keyClick(dialog.sgResPick, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QCOMPARE(dialog.sgResPick->CurrentRow(), expected);
    QCOMPARE(logic.Row, expected);
    // Page keys move by the rows in view, never by one only.
    if (start >= 0 && start < 30 && key != Qt::Key_PageUp) {
        // Starting at 10 leaves room both ways. Page Down must land past 11, so it moved more than
        // one row, and Page Up must return to exactly 10, which holds only if both steps are equal
        // and the first was not cut short at row 39.
        dialog.sgResPick->SetCurrentRow(10);
        QTest::keyClick(dialog.sgResPick, Qt::Key_PageDown);
        QVERIFY(dialog.sgResPick->CurrentRow() > 11);
        QTest::keyClick(dialog.sgResPick, Qt::Key_PageUp);
        QCOMPARE(dialog.sgResPick->CurrentRow(), 10);
    }
}

QTEST_MAIN(TestPickGridKeys)
#include "test_PickGridKeys.moc"
