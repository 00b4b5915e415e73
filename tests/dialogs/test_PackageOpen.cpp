// The core's package open running through the real resource picker: the seam, the dialog and
// the loader together, on a module package the game's Toolset wrote.

#include "documents/Class_NwnPackageData.h"
#include "ui/dialogs/Form_PickRes.h"
#include "ui/dialogs/QtUserInterface.h"

#include <QApplication>
#include <QFile>
#include <QTest>
#include <QTimer>

#include <functional>

using namespace vesk;

namespace {

// Runs Step on the modal window on top as soon as there is one (a real exec is under way).
void WhenModal(std::function<void(QWidget*)> step) {
    auto* timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, step] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible()) return;
        timer->stop();
        timer->deleteLater();
        step(modal);
    });
    timer->start();
}

} // namespace

class TestPackageOpen : public QObject {
    Q_OBJECT

private slots:
    void aPackageOpensThroughTheRealPicker() {
        const QString path = VESK_SAMPLES_DIR "/rollnw_test_module.mod";
        if (!QFile::exists(path)) QSKIP("the sample files are not there");
        TQtUserInterface ui;
        TNwnData data;
        TNwnPackageData dataFile(data);
        dataFile.UI = &ui;
        QString chosenName;
        WhenModal([&](QWidget* w) {
            auto* dlg = dynamic_cast<TfmPickRes*>(w);
            if (!dlg) return static_cast<QDialog*>(w)->reject();
            TPickGrid* g = dlg->sgResPick;
            for (int r = 0; r < g->rowCount(); ++r)
                if (g->item(r, 1)->text() == "IFO") {
                    g->SetCurrentRow(r);
                    chosenName = g->item(r, 0)->text();
                    break;
                }
            dlg->btSelect->click();
        });
        QCOMPARE(int(dataFile.LoadFromFile(path.toStdString())), int(ResultSucceeded));
        QVERIFY(!chosenName.isEmpty());
        QVERIFY(data.Loaded);
        QCOMPARE(QString::fromStdString(dataFile.ResName), chosenName);
        QCOMPARE(dataFile.ResTypeText, std::string("IFO"));
        QCOMPARE(ui.HourglassDepth(), 0);

        // Escape in the picker is a cancel, which the load answers as such.
        WhenModal([](QWidget* w) { QTest::keyClick(w, Qt::Key_Escape); });
        QCOMPARE(int(dataFile.LoadFromFile(path.toStdString())), int(ResultUserCancelled));
        QVERIFY(!data.Loaded);
    }
};

QTEST_MAIN(TestPackageOpen)
#include "test_PackageOpen.moc"
