// The Qt side of the dialog seam: filter texts in Qt's syntax, message boxes (texts, buttons,
// answers, Escape), file dialogs (filter in and out, chosen file), the pickers run modally
// over the owner, the hourglass and the owner's repaint.

#include "documents/Class_PickList.h"
#include "documents/Class_PickPC.h"
#include "documents/Class_PickRes.h"
#include "ui/dialogs/Form_FileDialog.h"
#include "ui/dialogs/Form_PickPC.h"
#include "ui/dialogs/Form_PickRes.h"
#include "ui/dialogs/QtUserInterface.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeView>

#include <functional>

using namespace vesk;

namespace {

// Checks how TQtUserInterface turns the core's requests into Qt dialogs and turns the answers
// back. Two devices stand in for the user. A runner given to SetModalRunner receives the prepared
// dialog, and what it returns counts as the dialog's result; WhenModal leaves the real modal loop
// running and acts on the window from a timer. WhenModal must be called before the blocking call
// it is to answer. The filter strings below hold description and patterns in turn, split by bars,
// and the file dialogs count filters from 1.
const std::string OpenFilter =
    "Vesk files|*.itp;*.bic;*.dlg;*.git;*.gff;*.fac;*.ifo;*.gic;*.are;*.uti;*.utc;*.utt;*.uts;"
    "*.ute;*.utd;*.utp;*.utm;*.utw;*.jrl;*.json;*.sav;*.hak;*.erf;*.nwm;*.mod|ITP "
    "files|*.itp;*.bic;*.dlg;*.git;*.gff;*.fac;*.ifo;*.gic;*.are;*.uti;*.utc;*.utt;*.uts;"
    "*.ute;*.utd;*.utp;*.utm;*.utw|Package files|*.sav;*.hak;*.erf;*.nwm;*.mod|From List in "
    "file|*.itp;*.bic;*.dlg;*.git;*.gff;*.fac;*.ifo;*.gic;*.are;*.uti;*.utc;*.utt;*.uts;*.ute;"
    "*.utd;*.utp;*.utm;*.utw;*.sav;*.hak;*.erf;*.nwm;*.mod|All files|*.*";
const std::string SaveFilter =
    "As ITP file|*.itp;*.bic;*.dlg;*.git;*.gff;*.fac;*.ifo;*.gic;*.are;*.uti;*.utc;*.utt;*.uts;"
    "*.ute;*.utd;*.utp;*.utm;*.utw|Into Package file|*.sav;*.hak;*.erf;*.nwm;*.mod|Into List "
    "from file|*.itp;*.bic;*.dlg;*.git;*.gff;*.fac;*.ifo;*.gic;*.are;*.uti;*.utc;*.utt;*.uts;"
    "*.ute;*.utd;*.utp;*.utm;*.utw;*.sav;*.hak;*.erf;*.nwm;*.mod|As XML file|*.xml";
// The patterns as Qt writes them, split by spaces instead of semicolons. They must keep the order
// used in the filter strings above, because the expected lists are compared as exact text.
const QString ItpPatterns = "*.itp *.bic *.dlg *.git *.gff *.fac *.ifo *.gic *.are *.uti *.utc "
                            "*.utt *.uts *.ute *.utd *.utp *.utm *.utw";
const QString PackagePatterns = "*.sav *.hak *.erf *.nwm *.mod";

// Runs Step on the modal window on top as soon as there is one (a real exec is under way).
void WhenModal(std::function<void(QWidget*)> step, QWidget* notThis = nullptr) {
    // The timer fires inside the dialog's own event loop, which is why the step can run while the
    // caller is still blocked. It has no parent and deletes itself once it has found its window.
    // Whatever the step captures by reference must outlive the blocking call.
    auto* timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, step, notThis] {
        QWidget* modal = QApplication::activeModalWidget();
        // While a second box is awaited over a dialog that is already modal, that dialog is still
        // the active one; notThis keeps the step from running on it too early.
        if (!modal || modal == notThis || !modal->isVisible()) return;
        // Stopped before the step runs, since the step may open another modal window whose event
        // loop would otherwise fire this timer again.
        timer->stop();
        timer->deleteLater();
        step(modal);
    });
    timer->start();
}

// Counts paint events, so a test can compare the number before and after a call.
class TPaintCounter : public QWidget {
public:
    int Paints = 0;

protected:
    void paintEvent(QPaintEvent*) override { ++Paints; }
};

} // namespace

class TestQtUserInterface : public QObject {
    Q_OBJECT

private slots:
    // ---- filters ----
    void filtersBecomeQtNameFilters_data() {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QStringList>("expected");
        // The first entry is not just the two pattern lists joined: *.jrl and *.json stand between
        // them. The *.* of the last entry becomes a plain *, which in Qt also matches names
        // without a dot.
        QTest::newRow("open") << QString::fromStdString(OpenFilter)
                              << QStringList{"Vesk files (" + ItpPatterns + " *.jrl *.json " +
                                                 PackagePatterns + ")",
                                             "ITP files (" + ItpPatterns + ")",
                                             "Package files (" + PackagePatterns + ")",
                                             "From List in file (" + ItpPatterns + " " +
                                                 PackagePatterns + ")",
                                             "All files (*)"};
        QTest::newRow("save") << QString::fromStdString(SaveFilter)
                              << QStringList{"As ITP file (" + ItpPatterns + ")",
                                             "Into Package file (" + PackagePatterns + ")",
                                             "Into List from file (" + ItpPatterns + " " +
                                                 PackagePatterns + ")",
                                             "As XML file (*.xml)"};
        // No filter text gives an empty list, not a list with one blank entry.
        QTest::newRow("empty") << QString() << QStringList{};
        // Splitting at the bars gives Text, *.txt and Broken. The third piece has no patterns to
        // pair with, so only the first pair is kept.
        QTest::newRow("dangling description")
            << QString("Text|*.txt|Broken") << QStringList{"Text (*.txt)"};
        // The pieces are None, an empty one, Text and *.txt;; in that order. The pair with no
        // patterns is dropped whole, and the empty parts after the semicolons add nothing to the
        // second.
        QTest::newRow("empty patterns")
            << QString("None||Text|*.txt;;") << QStringList{"Text (*.txt)"};
    }
    void filtersBecomeQtNameFilters() {
        QFETCH(QString, filter);
        QFETCH(QStringList, expected);
        QCOMPARE(QtNameFilters(filter.toStdString()), expected);
    }

    void filterIndexFromEitherForm() {
        QStringList f = QtNameFilters(SaveFilter);
        // The answer counts from 1, so entry 2 of the list gives 3. Both the full text with its
        // patterns and the bare description are found, and 0 means no match.
        QCOMPARE(QtFilterIndex(f, f[2]), 3);
        QCOMPARE(QtFilterIndex(f, "As XML file"), 4);
        QCOMPARE(QtFilterIndex(f, "As ITP file"), 1);
        QCOMPARE(QtFilterIndex(f, "Nothing"), 0);
    }

    // ---- message boxes ----
    void messageBoxShowsTextButtonsAndAnswers() {
        TQtUserInterface ui;
        QString text, title;
        QMessageBox::StandardButtons buttons;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        // The runner stays set for the whole test, so these variables hold what the latest box
        // showed and must be checked before the next one is opened.
        ui.SetModalRunner([&](QDialog& d) {
            auto& box = static_cast<QMessageBox&>(d);
            text = box.text();
            title = box.windowTitle();
            buttons = box.standardButtons();
            icon = box.icon();
            return int(QMessageBox::Yes);
        });
        // The carriage return in the message has to reach the box as a line feed, and the Yes
        // returned by the runner has to come back as the core's own result value.
        TModalResult r =
            ui.MessageDlg("first line\rsecond line", TMsgDlgType::Confirmation, mbYes | mbNo);
        QCOMPARE(r, TModalResult::Yes);
        QCOMPARE(text, QString("first line\nsecond line"));
        QCOMPARE(title, QString("Confirm"));
        QCOMPARE(buttons, QMessageBox::Yes | QMessageBox::No);
        QCOMPARE(icon, QMessageBox::Question);

        ui.MessageDlg("w", TMsgDlgType::Warning, mbYes | mbNo);
        QCOMPARE(title, QString("Warning"));
        QCOMPARE(icon, QMessageBox::Warning);

        ui.ShowMessage("Please enter a name for the new resource.");
        QCOMPARE(text, QString("Please enter a name for the new resource."));
        QCOMPARE(buttons, QMessageBox::StandardButtons(QMessageBox::Ok));

        // A message of a kind: its icon, and its own title or else the kind's.
        ui.ShowMessageBox("gone\rfor good", TMsgDlgType::Error, "Cannot open pc.bic");
        QCOMPARE(text, QString("gone\nfor good"));
        QCOMPARE(title, QString("Cannot open pc.bic"));
        QCOMPARE(icon, QMessageBox::Critical);
        QCOMPARE(buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
        ui.ShowMessageBox("careful", TMsgDlgType::Warning, "");
        QCOMPARE(title, QString("Warning"));
        QCOMPARE(icon, QMessageBox::Warning);
    }

    void boxesBeforeTheOwnerShowsAreCentredOnTheScreen() {
        QWidget owner;
        TQtUserInterface ui(&owner);
        // Starts as the owner, the opposite of what the first check expects, so a runner that was
        // never called could not pass for a box without a parent.
        QWidget* parent = &owner;
        ui.SetModalRunner([&](QDialog& d) {
            parent = d.parentWidget();
            return int(QMessageBox::Ok);
        });
        // A hidden owner must not become the parent, or Qt would place the box by a window that is
        // not on the screen. Once the owner is shown, the same call uses it.
        ui.ShowMessage("not shown yet");
        QCOMPARE(parent, static_cast<QWidget*>(nullptr));
        owner.show();
        ui.ShowMessage("shown");
        QCOMPARE(parent, &owner);
    }

    void answersMapBothWays() {
        struct Case {
            int button;
            unsigned buttons;
            TModalResult expected;
        };
        // A button of 0 stands for a box closed without one. The last row shows that a box with OK
        // alone then answers Cancel, although it has no such button; No is the answer only where
        // Yes and No are offered without Cancel.
        const Case cases[] = {
            {QMessageBox::Yes, mbYes | mbNo, TModalResult::Yes},
            {QMessageBox::No, mbYes | mbNo, TModalResult::No},
            {QMessageBox::Ok, mbOK, TModalResult::OK},
            {QMessageBox::Cancel, mbOK | mbCancel, TModalResult::Cancel},
            {QMessageBox::Abort, mbAbort | mbRetry | mbIgnore, TModalResult::Abort},
            {QMessageBox::Retry, mbAbort | mbRetry | mbIgnore, TModalResult::Retry},
            {QMessageBox::Ignore, mbAbort | mbRetry | mbIgnore, TModalResult::Ignore},
            // Closed without a button: Cancel when there is one, else No.
            {0, mbYes | mbNo, TModalResult::No},
            {0, mbYes | mbNo | mbCancel, TModalResult::Cancel},
            {0, mbOK, TModalResult::Cancel},
        };
        for (const Case& c : cases)
            QCOMPARE(ModalResultOf(c.button, c.buttons), c.expected);
        QCOMPARE(QtButtons(mbYes | mbNo | mbCancel),
                 QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        // No flags at all still gives an OK button, so the box can be answered.
        QCOMPARE(QtButtons(0), QMessageBox::StandardButtons(QMessageBox::Ok));
    }

    void escapeAnswersNoOrCancelInARealBox() {
        TQtUserInterface ui;
        // Set up first, because MessageDlg does not return until the box closes. With only Yes and
        // No, Escape counts as No; the next box also has Cancel, and there Escape counts as
        // Cancel.
        WhenModal([](QWidget* w) { QTest::keyClick(w, Qt::Key_Escape); });
        QCOMPARE(ui.MessageDlg("Sure?", TMsgDlgType::Warning, mbYes | mbNo), TModalResult::No);
        WhenModal([](QWidget* w) { QTest::keyClick(w, Qt::Key_Escape); });
        QCOMPARE(ui.MessageDlg("Sure?", TMsgDlgType::Confirmation, mbYes | mbNo | mbCancel),
                 TModalResult::Cancel);
        // A real click on Yes shows that the answer follows the button and is not just No for this
        // pair.
        WhenModal(
            [](QWidget* w) { static_cast<QMessageBox*>(w)->button(QMessageBox::Yes)->click(); });
        QCOMPARE(ui.MessageDlg("Sure?", TMsgDlgType::Warning, mbYes | mbNo), TModalResult::Yes);
    }

    // ---- file dialogs ----
    void openDialogTakesAndAnswersTheFilter() {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        // The file has to exist, since Open turns down a name that is not there. The block below
        // closes it before the dialog looks at the folder.
        QString chosen = dir.filePath("game.sav");
        {
            QFile f(chosen);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("SAV V1.0");
        }
        TQtUserInterface ui;
        QStringList shownFilters;
        // This and the flag below start with values the checks reject, so they pass only if the
        // runner saw the dialog.
        int shownIndex = 0;
        bool save = true;
        QString title;
        ui.SetModalRunner([&](QDialog& d) {
            auto* fd = qobject_cast<TfmFileDialog*>(&d);
            if (!fd) return int(QDialog::Rejected);
            shownFilters = fd->FilterDescriptions();
            shownIndex = fd->FilterIndex();
            save = fd->IsSave();
            title = fd->windowTitle();
            // The dialog came up with filter 2; changing it to 3 shows that the state gets the
            // filter in use at the end, not the one passed in.
            fd->SetFilterIndex(3);
            // A full path typed into the name box.
            fd->edFileName->setText(chosen);
            fd->accept();
            // accept() can refuse a name and leave the dialog open, so its own result is handed
            // back instead of a fixed Accepted.
            return fd->result();
        });
        TFileDialogState state{OpenFilter, 2, "", ""};
        QVERIFY(ui.OpenFileDialog(state));
        QVERIFY(!save);
        QCOMPARE(title, QString("Open"));
        QCOMPARE(shownFilters, (QStringList{"Vesk files", "ITP files", "Package files",
                                            "From List in file", "All files"}));
        QCOMPARE(shownIndex, 2);
        QCOMPARE(QString::fromStdString(state.FileName), chosen);
        QCOMPARE(state.FilterIndex, 3);

        // Cancelled: the state stays as it was.
        ui.SetModalRunner([](QDialog&) { return int(QDialog::Rejected); });
        TFileDialogState untouched{OpenFilter, 4, "keep", ""};
        QVERIFY(!ui.OpenFileDialog(untouched));
        QCOMPARE(untouched.FileName, std::string("keep"));
        QCOMPARE(untouched.FilterIndex, 4);
    }

    void fileDialogColumnsFitTheirContents() {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        // The long name and the size of 3 MB give the name and size columns something wide to fit.
        const QString big = dir.filePath("a character with a rather long file name.bic");
        {
            QFile f(big);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(QByteArray(3 * 1024 * 1024, 'x'));
        }
        // A larger font than the dialog's designed one, as a user's desktop may set.
        const QFont font = QApplication::font();
        QFont large = font;
        large.setPointSize(font.pointSize() + 5);
        QApplication::setFont(large);
        TQtUserInterface ui;
        bool checked = false;
        ui.SetModalRunner([&](QDialog& d) {
            d.resize(700, 420);
            d.show();
            auto* view = d.findChild<QTreeView*>(QStringLiteral("treeView"));
            // The Qt test macros leave with a bare return, which a runner returning int cannot
            // contain, so they sit in an inner function. A failure there leaves checked false, and
            // the last line of the test catches it.
            [&] {
                QVERIFY(view);
                // QTreeView makes sizeHintForColumn protected while its base class has it public,
                // hence the pointer to the base.
                QAbstractItemView* items = view;
                // Waits for the folder's rows to appear, then 50 ms more, so that queued layout
                // work can run before the widths are read.
                QTRY_VERIFY(view->model()->rowCount(view->rootIndex()) > 0);
                QTest::qWait(50);
                QHeaderView* header = view->header();
                int total = 0;
                for (int c = 0; c < header->count(); ++c) {
                    if (header->isSectionHidden(c)) continue;
                    total += header->sectionSize(c);
                    // Resizable by the user; size, type and date as wide as what they hold.
                    QCOMPARE(header->sectionResizeMode(c), QHeaderView::Interactive);
                    // Column 0 is left out here because it may be narrower than its contents; the
                    // checks below set its limits.
                    if (c > 0)
                        QVERIFY2(header->sectionSize(c) >= items->sizeHintForColumn(c),
                                 qPrintable(QString::number(c)));
                }
                // The name takes its width, or gives way (to no less than 160) so that the
                // other columns stay in view.
                const int name = items->sizeHintForColumn(0);
                // A name needing 400 must get at least 160, while one needing only 90 must get at
                // least 90.
                QVERIFY(header->sectionSize(0) >= std::min(name, 160));
                // One of three must hold: the name has its full width, the columns fit the view,
                // or the name is already down to 160. If the name needs 500, the others take 300
                // and the view is 680, a width of 380 passes; if the others take 560, the name
                // stops at 160 and the total of 720 may overflow.
                QVERIFY(header->sectionSize(0) >= name || total <= view->viewport()->width() ||
                        header->sectionSize(0) == 160);
                checked = true;
            }();
            return int(QDialog::Rejected);
        });
        TFileDialogState state{OpenFilter, 4, "", dir.path().toStdString()};
        const bool opened = ui.OpenFileDialog(state);
        // The font belongs to the whole application, so it is put back before the checks: a
        // failing QVERIFY returns at once and would leave the large font to later tests.
        QApplication::setFont(font);
        QVERIFY(!opened);
        QVERIFY(checked);
    }

    void saveDialogLeavesTheOverwriteQuestionToTheFlow() {
        QTemporaryDir dir;
        QString existing = dir.filePath("hero.bic");
        {
            QFile f(existing);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("BIC V3.2");
        }
        TQtUserInterface ui;
        bool isFileDialog = false, save = false;
        int shownIndex = 0;
        QString title, proposed;
        // Uses the real modal loop on purpose: if the dialog asked about overwriting, that box
        // would stay open and SaveFileDialog would not return.
        WhenModal([&](QWidget* w) {
            auto* fd = qobject_cast<TfmFileDialog*>(w);
            if (!fd) return static_cast<QDialog*>(w)->reject();
            isFileDialog = true;
            save = fd->IsSave();
            title = fd->windowTitle();
            proposed = fd->edFileName->text();
            shownIndex = fd->FilterIndex();
            // Choose as a user does: another filter, then type the name over the proposed one
            // and press Enter. An overwrite question of the dialog's own would stay open here.
            fd->cbFileType->setCurrentIndex(0);
            fd->edFileName->setText("hero.bic");
            QTest::keyClick(fd->edFileName, Qt::Key_Return);
        });
        // The path is taken apart by the dialog: its last part becomes the proposed name and the
        // rest the folder shown. That is why the bare hero.bic typed later means the existing file
        // in this folder.
        TFileDialogState state{SaveFilter, 4, dir.filePath("proposed").toStdString(), ""};
        QVERIFY(ui.SaveFileDialog(state));
        QVERIFY(isFileDialog);
        QVERIFY(save);
        QCOMPARE(title, QString("Save As"));
        QCOMPARE(proposed, QString("proposed"));
        QCOMPARE(shownIndex, 4);
        QCOMPARE(QString::fromStdString(state.FileName), existing);
        // The combo box counts from 0 and the state from 1, so choosing entry 0 comes back as 1.
        QCOMPARE(state.FilterIndex, 1);
    }

    // ---- pickers ----
    void pickersRunModallyOverTheOwnerAndAskThroughTheInterface() {
        QWidget owner;
        owner.setGeometry(100, 100, 500, 360);
        owner.show();
        QVERIFY(QTest::qWaitForWindowExposed(&owner));
        TQtUserInterface ui(&owner);
        TPickRes picker;
        picker.Rows = {{"module", "IFO"}, {"appearance", "2DA"}};
        QWidget* pickerWindow = nullptr;
        QWidget* pickerParent = nullptr;
        QWidget* boxParent = nullptr;
        // Starts far beyond the distance allowed below, so the check fails if the picker never
        // came up.
        QPoint offCentre(99, 99);
        QString question;
        // Choose the 2DA row and press Select; the question comes as a box over the picker.
        WhenModal([&](QWidget* w) {
            auto* dlg = dynamic_cast<TfmPickRes*>(w);
            if (!dlg) return static_cast<QDialog*>(w)->reject();
            pickerWindow = dlg;
            pickerParent = dlg->parentWidget();
            offCentre = dlg->frameGeometry().center() - owner.frameGeometry().center();
            dlg->sgResPick->SetCurrentRow(1);
            // The second watcher has to be in place before Select is clicked, because that click
            // opens the question and does not return until it is answered. The picker is passed as
            // the window to skip.
            WhenModal(
                [&](QWidget* box) {
                    boxParent = box->parentWidget();
                    auto* mb = qobject_cast<QMessageBox*>(box);
                    if (!mb) return static_cast<QDialog*>(box)->reject();
                    question = mb->text();
                    mb->button(QMessageBox::Yes)->click();
                },
                dlg);
            dlg->btSelect->click();
        });
        QVERIFY(ui.PickResource(picker));
        QCOMPARE(picker.Row, 1);
        QVERIFY(pickerWindow);
        QCOMPARE(pickerParent, static_cast<QWidget*>(&owner));
        // The centres may differ by a pixel or so, as halving odd sizes rounds.
        QVERIFY(offCentre.manhattanLength() <= 2);
        QCOMPARE(boxParent, pickerWindow);
        QVERIFY(question.startsWith("The resource type for the resource you selected suggests "
                                    "this\nresource"));

        TPickPC players;
        players.Rows = {{"a", "b", "c"}, {"d", "e", "f"}};
        WhenModal([](QWidget* w) {
            if (auto* dlg = dynamic_cast<TfmPickPC*>(w)) dlg->btCancel->click();
        });
        // Pressing Cancel in the picker makes the call answer false.
        QVERIFY(!ui.PickPlayer(players));
    }

    void pickListAlwaysHandsBackTheChoice() {
        // Even a runner that never closes the window leaves the choice in the browser.
        TQtUserInterface ui;
        TPickList b;
        b.Root = std::make_unique<TPickListNode>();
        b.Root->Text = "x.ifo";
        auto rec = std::make_unique<TLPNodeRec>();
        rec->Kind = "List";
        // The record moves into the node and the node belongs to the tree, so list is only a
        // borrowed pointer and must not be used once Root is gone.
        TPickListNode* list = b.Root->Add(PlayerListLabel, std::move(rec));
        b.SetCurrent(list);
        ui.SetModalRunner([](QDialog&) { return int(QDialog::Accepted); });
        QVERIFY(ui.PickList(b));
        QVERIFY(b.Result);
        QCOMPARE(b.Result->Kind, std::string("List"));
        // After the call the tree has been let go, while Result still holds the record of the node
        // that was current.
        QVERIFY(!b.Root);
    }

    // ---- hourglass and owner ----
    void hourglassNestsAndRestores() {
        TQtUserInterface ui;
        QVERIFY(!QGuiApplication::overrideCursor());
        // Begin and End are counted: after two Begins the first End must leave the wait cursor up,
        // and only the second takes it away.
        ui.BeginHourglass();
        ui.BeginHourglass();
        QCOMPARE(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
        ui.EndHourglass();
        QVERIFY(QGuiApplication::overrideCursor());
        ui.EndHourglass();
        QVERIFY(!QGuiApplication::overrideCursor());
        // Override cursors form one stack for the whole application. An End without a Begin must
        // not take from it, nor be counted, or the cross cursor set next by other code would be
        // lost.
        ui.EndHourglass(); // one too many restores nothing of anyone else's
        QGuiApplication::setOverrideCursor(Qt::CrossCursor);
        ui.EndHourglass();
        QCOMPARE(QGuiApplication::overrideCursor()->shape(), Qt::CrossCursor);
        QGuiApplication::restoreOverrideCursor();
    }

    void repaintOwnerPaintsAtOnceOrProcessesEvents() {
        TPaintCounter owner;
        owner.resize(100, 100);
        owner.show();
        QVERIFY(QTest::qWaitForWindowExposed(&owner));
        // Paints left over from showing the window are worked off first, so the count taken next
        // is steady.
        QCoreApplication::processEvents();
        int before = owner.Paints;
        TQtUserInterface ui(&owner);
        ui.RepaintOwner();
        // No event loop is run by the test in between, so exactly one more paint means that
        // RepaintOwner painted before returning.
        QCOMPARE(owner.Paints, before + 1);

        TQtUserInterface alone;
        bool ran = false;
        // Without an owner there is nothing to paint. A timer of zero length fires only when
        // events are processed, so ran tells whether RepaintOwner did that.
        QTimer::singleShot(0, [&] { ran = true; });
        alone.RepaintOwner();
        QVERIFY(ran);
        // Cleared so that the second check depends on ProcessMessages alone.
        ran = false;
        QTimer::singleShot(0, [&] { ran = true; });
        alone.ProcessMessages();
        QVERIFY(ran);
    }
};

QTEST_MAIN(TestQtUserInterface)
#include "test_QtUserInterface.moc"
