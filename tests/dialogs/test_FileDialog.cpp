// The file dialog driven offscreen: names that are not UTF-8 are listed and handed back with
// their bytes, filters (the list's and a typed pattern), the folder box, Up and Enter, sorting
// by a column, and what a typed name stands for in Open and in Save As.

#include "platform/Header_FileNames.h"
#include "ui/dialogs/Form_FileDialog.h"
#include "ui/dialogs/QtUserInterface.h"

#include "ScratchDir.h"

#include <QApplication>
#include <QHeaderView>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

#include <fstream>
#include <functional>

using namespace vesk;

namespace {

const std::string Latin = "h\xe9ros.bic"; // Latin-1, not UTF-8
const std::string OddFolder = "old\xff";
const std::string Filter = "ITP files|*.itp;*.bic|Text|*.txt|All files|*.*";

void WriteBytes(const std::string& path, std::size_t size) {
    std::ofstream out(path, std::ios::binary);
    out << std::string(size, 'x');
}

/// A folder of characters, a text, a dot file and a folder with an odd name holding one more.
struct TFolder {
    test::TScratchDir Dir;
    std::string Path = Dir.Path.string();
    TFolder() {
        WriteBytes(Dir / Latin, 300);
        WriteBytes(Dir / "plain.BIC", 100);
        WriteBytes(Dir / "notes.txt", 200);
        WriteBytes(Dir / ".hidden.bic", 1);
        std::filesystem::create_directory(Dir.Path / OddFolder);
        std::filesystem::create_directory(Dir.Path / ".dotfolder");
        WriteBytes(Dir / (OddFolder + "/inner.bic"), 1);
    }
};

// Closes the message box that comes up next with OK, and says what it said.
void AnswerNextBox(QString* text) {
    auto* timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, text] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible()) return;
        timer->stop();
        timer->deleteLater();
        *text = box->text();
        box->accept();
    });
    timer->start();
}

using TNames = std::vector<std::string>;

} // namespace

Q_DECLARE_METATYPE(std::string)

class TestFileDialog : public QObject {
    Q_OBJECT

private slots:
    // Through the interface as the open flow calls it: the odd name is listed, chosen from the
    // list and handed back as its bytes, and the filter in use comes back too.
    void listsAndHandsBackANameThatIsNotUtf8() {
        TFolder folder;
        TQtUserInterface ui;
        TNames listed;
        QString shown, boxText, tip;
        ui.SetModalRunner([&](QDialog& d) {
            auto* fd = qobject_cast<TfmFileDialog*>(&d);
            if (!fd) return int(QDialog::Rejected);
            listed = fd->ListedNames();
            QAbstractItemModel* model = fd->lvFiles->model();
            for (int row = 0; row < model->rowCount(); ++row) {
                const QModelIndex index = model->index(row, 0);
                if (index.data(TFolderModel::NameBytesRole).toByteArray().toStdString() != Latin)
                    continue;
                shown = index.data().toString();
                tip = index.data(Qt::ToolTipRole).toString();
                fd->lvFiles->setCurrentIndex(index);
            }
            boxText = fd->edFileName->text();
            fd->btAccept->click();
            return fd->result();
        });
        TFileDialogState state{Filter, 1, "", folder.Path};
        QVERIFY(ui.OpenFileDialog(state));
        // Folders first; dot entries and files of other patterns are left out; case ignored.
        QCOMPARE(listed, (TNames{OddFolder, Latin, "plain.BIC"}));
        QCOMPARE(shown, QString("h\\xE9ros.bic"));
        QCOMPARE(boxText, shown);
        QVERIFY(tip.contains(QString::fromUtf8("h\xc3\xa9ros.bic"))); // as the code page reads it
        QCOMPARE(state.FileName, folder.Path + "/" + Latin);
        QCOMPARE(state.FilterIndex, 1);
    }

    void filtersChooseTheFilesListed() {
        TFolder folder;
        TfmFileDialog fd(false, Filter, nullptr);
        fd.SetFolder(folder.Path);
        QCOMPARE(fd.ListedNames(), (TNames{OddFolder, Latin, "plain.BIC"}));
        // The list shows descriptions only; a tip names the patterns.
        QCOMPARE(fd.FilterDescriptions(), (QStringList{"ITP files", "Text", "All files"}));
        QCOMPARE(fd.cbFileType->itemData(0, Qt::ToolTipRole).toString(),
                 QString("ITP files (*.itp *.bic)"));
        fd.SetFilterIndex(2);
        QCOMPARE(fd.FilterIndex(), 2);
        QCOMPARE(fd.ListedNames(), (TNames{OddFolder, "notes.txt"}));
        fd.SetFilterIndex(3);
        QCOMPARE(fd.ListedNames(), (TNames{OddFolder, Latin, "notes.txt", "plain.BIC"}));
        // A pattern typed as the name filters until another filter is chosen.
        fd.edFileName->setText("*.TXT");
        fd.accept();
        QCOMPARE(fd.result(), int(QDialog::Rejected));
        QCOMPARE(fd.ListedNames(), (TNames{OddFolder, "notes.txt"}));
        fd.SetFilterIndex(1);
        QCOMPARE(fd.ListedNames(), (TNames{OddFolder, Latin, "plain.BIC"}));
        fd.SetFilterIndex(9); // out of range: ignored
        QCOMPARE(fd.FilterIndex(), 1);
    }

    void folderBoxUpAndEnterMoveBetweenFolders() {
        TFolder folder;
        TfmFileDialog fd(false, Filter, nullptr);
        fd.show();
        QVERIFY(QTest::qWaitForWindowExposed(&fd));
        fd.SetFolder(folder.Path);
        // The folder box shows odd bytes as the list does; typed back, they name the folder.
        QCOMPARE(fd.edFolder->text(), DisplayPath(folder.Path));
        fd.edFolder->setText(DisplayPath(folder.Path + "/" + OddFolder));
        QTest::keyClick(fd.edFolder, Qt::Key_Return);
        QCOMPARE(fd.Folder(), folder.Path + "/" + OddFolder);
        QCOMPARE(fd.ListedNames(), TNames{"inner.bic"});
        QCOMPARE(fd.result(), int(QDialog::Rejected)); // Enter there did not press Open
        fd.btUp->click();
        QCOMPARE(fd.Folder(), folder.Path);
        // Enter on a folder in the list goes in, Backspace comes back.
        fd.lvFiles->setCurrentIndex(fd.lvFiles->model()->index(0, 0));
        QTest::keyClick(fd.lvFiles, Qt::Key_Return);
        QCOMPARE(fd.Folder(), folder.Path + "/" + OddFolder);
        QTest::keyClick(fd.lvFiles, Qt::Key_Backspace);
        QCOMPARE(fd.Folder(), folder.Path);
        // A double click does the same as Enter: into a folder, and a file is chosen.
        const auto doubleClickRow = [&](int row) {
            const QRect rect = fd.lvFiles->visualRect(fd.lvFiles->model()->index(row, 0));
            QTest::mouseClick(fd.lvFiles->viewport(), Qt::LeftButton, {}, rect.center());
            QTest::mouseDClick(fd.lvFiles->viewport(), Qt::LeftButton, {}, rect.center());
        };
        doubleClickRow(0);
        QCOMPARE(fd.Folder(), folder.Path + "/" + OddFolder);
        fd.btUp->click();
        doubleClickRow(1);
        QCOMPARE(fd.result(), int(QDialog::Accepted));
        QCOMPARE(fd.ChosenPath(), folder.Path + "/" + Latin);
        fd.setResult(QDialog::Rejected);
        fd.show();
        // A folder typed as the name is entered; a folder that is not there is said so.
        fd.edFileName->setText(DisplayPath(OddFolder));
        fd.accept();
        QCOMPARE(fd.Folder(), folder.Path + "/" + OddFolder);
        QCOMPARE(fd.edFileName->text(), QString());
        QString said;
        AnswerNextBox(&said);
        fd.edFolder->setText(DisplayPath(folder.Path + "/gone"));
        QTest::keyClick(fd.edFolder, Qt::Key_Return);
        QVERIFY(said.contains("not found"));
        QCOMPARE(fd.Folder(), folder.Path + "/" + OddFolder);
        fd.btHome->click();
        QCOMPARE(fd.Folder(), HomeFolder());
        // A folder that has gone opens its nearest parent.
        fd.SetFolder(folder.Path + "/gone/deeper");
        QCOMPARE(fd.Folder(), folder.Path);
    }

    void aColumnTitleSortsTheList() {
        TFolder folder;
        TfmFileDialog fd(false, "All|*", nullptr);
        fd.resize(700, 400);
        fd.show();
        QVERIFY(QTest::qWaitForWindowExposed(&fd));
        fd.SetFolder(folder.Path);
        QHeaderView* header = fd.lvFiles->header();
        const auto clickTitle = [&](int column) {
            const int x = header->sectionViewportPosition(column) + header->sectionSize(column) / 2;
            QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(x, 5));
        };
        clickTitle(TFolderModel::Size);
        QCOMPARE(fd.ListedNames(), (TNames{OddFolder, "plain.BIC", "notes.txt", Latin}));
        clickTitle(TFolderModel::Size);
        QCOMPARE(fd.ListedNames(), (TNames{OddFolder, Latin, "notes.txt", "plain.BIC"}));
        // The row chosen stays chosen through a sort.
        fd.SetFileName("notes.txt");
        clickTitle(TFolderModel::Name);
        QCOMPARE(fd.ListedNames(), (TNames{OddFolder, Latin, "notes.txt", "plain.BIC"}));
        QCOMPARE(fd.lvFiles->currentIndex().row(), 2);
        fd.hide();
    }

    // What a typed name stands for, seen from the folder shown. Save takes a name that does
    // not exist yet; Open wants a file that is there.
    void typedNamesStandForTheirBytes_data() {
        QTest::addColumn<bool>("save");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<std::string>("chosen"); // inside the folder; empty: not accepted
        QTest::newRow("display form") << false << "h\\xE9ros.bic" << Latin;
        QTest::newRow("display form in a folder")
            << false << "old\\xFF/inner.bic" << OddFolder + "/inner.bic";
        QTest::newRow("another case is another file") << false << "PLAIN.BIC" << std::string();
        QTest::newRow("missing in open") << false << "missing.bic" << std::string();
        QTest::newRow("new in save") << true << "new.bic" << std::string("new.bic");
        QTest::newRow("new utf-8 name in save")
            << true << QString::fromUtf8("h\xc3\xa9ros.bic") << std::string("h\xc3\xa9ros.bic");
        QTest::newRow("new in an odd folder")
            << true << "old\\xFF/new.bic" << OddFolder + "/new.bic";
        QTest::newRow("no such folder in save") << true << "gone/new.bic" << std::string();
    }
    void typedNamesStandForTheirBytes() {
        QFETCH(bool, save);
        QFETCH(QString, typed);
        QFETCH(std::string, chosen);
        TFolder folder;
        TfmFileDialog fd(save, Filter, nullptr);
        fd.SetFolder(folder.Path);
        fd.edFileName->setText(typed);
        QString said;
        if (chosen.empty()) AnswerNextBox(&said);
        fd.accept();
        if (chosen.empty()) {
            QCOMPARE(fd.result(), int(QDialog::Rejected));
            QVERIFY(fd.ChosenPath().empty());
            QVERIFY(said.contains("not found"));
        } else {
            QCOMPARE(fd.result(), int(QDialog::Accepted));
            QCOMPARE(fd.ChosenPath(), folder.Path + "/" + chosen);
        }
    }

    // A full path typed, and the proposed name of a save in a folder with an odd name.
    void proposedAndTypedPathsKeepTheirBytes() {
        TFolder folder;
        TQtUserInterface ui;
        QString proposed, shownFolder;
        ui.SetModalRunner([&](QDialog& d) {
            auto* fd = qobject_cast<TfmFileDialog*>(&d);
            if (!fd) return int(QDialog::Rejected);
            proposed = fd->edFileName->text();
            shownFolder = fd->edFolder->text();
            fd->accept(); // the proposed name as it is
            return fd->result();
        });
        const std::string target = folder.Path + "/" + OddFolder + "/" + Latin;
        TFileDialogState state{Filter, 3, target, ""};
        QVERIFY(ui.SaveFileDialog(state));
        QCOMPARE(proposed, QString("h\\xE9ros.bic"));
        QCOMPARE(shownFolder, DisplayPath(folder.Path + "/" + OddFolder));
        QCOMPARE(state.FileName, target);
        QCOMPARE(state.FilterIndex, 3);
    }
};

QTEST_MAIN(TestFileDialog)
#include "test_FileDialog.moc"
