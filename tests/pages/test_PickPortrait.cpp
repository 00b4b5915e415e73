// The portrait browser: its controls, how it opens on the current portrait, the filters, the
// thumbnails, the choice it answers and the missing catalogue; on small Portraits folders made
// here and on the folder that ships. With VESK_SHOTS_DIR set, the shipped browser is also
// drawn into PNG files there.
#include "documents/ScriptedUI.h"
#include "platform/Header_Pictures.h"
#include "ui/pages/Form_PickPortrait.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

using namespace vesk;
using namespace vesk::test;

namespace {

// A Portraits folder: the catalogue text and, for each name given a colour, a solid picture
// (a bitmap under the .jpg name: pictures are recognised by their content).
class TPortraitsFolder {
public:
    // A null QByteArray means no catalogue file at all, while an empty one that is not null would
    // still create an empty file. MissingCatalogueSaysSoAndCancels relies on the null case.
    TPortraitsFolder(const QByteArray& catalogue, const QList<QPair<QString, QColor>>& pictures) {
        if (!catalogue.isNull()) {
            QFile file(Path() + QStringLiteral("Portraits.vesk.txt"));
            // The file is closed at the end of this block, so the whole text is on disk before a
            // browser reads it.
            if (file.open(QIODevice::WriteOnly)) file.write(catalogue);
        }
        for (const auto& [name, colour] : pictures) {
            // 64 x 100 is the size that ShippedPortraitsOpen demands of the shipped pictures, and
            // the pixel positions in the thumbnail test are worked out from it.
            QImage picture(64, 100, QImage::Format_RGB32);
            picture.fill(colour);
            // The format is named outright because the .jpg suffix would otherwise choose JPEG.
            // BMP stores the colour unchanged, so the thumbnail test can compare pixels for
            // equality.
            picture.save(Path() + name + QStringLiteral(".jpg"), "BMP");
        }
    }
    // Ends in a slash because names are appended directly, here and in the folder text handed to
    // the browser.
    QString Path() const { return Dir.path() + u'/'; }

private:
    // Deletes the folder and its files when this object goes, so the object has to live as long as
    // a test reads from them.
    QTemporaryDir Dir;
};

// Dwarf, Elf and Gnome; po_shared_ is male in Dwarf and female in the later Elf; Gnome has a
// row longer than the grid shows.
QByteArray RacesCatalogue() {
    // The category list gives the names as shown, while the section headings are in lower case.
    // Each row is a name without its extension, a bar and the gender: 0 for male, 1 for female.
    QByteArray text = "# test\r\n[categories]\r\nDwarf\r\nElf\r\nGnome\r\n"
                      "[dwarf]\r\npo_dw_m_|0\r\npo_dw_f_|1\r\npo_shared_|0\r\n"
                      "[elf]\r\npo_el_f_|1\r\npo_shared_|1\r\n[gnome]\r\n";
    // Makes po_gn_00_ to po_gn_11_, padded to two digits. All twelve are male, which is what makes
    // Gnome with Female an empty row.
    for (int i = 0; i < 12; ++i)
        text += QStringLiteral("po_gn_%1_|0\r\n").arg(i, 2, 10, QLatin1Char('0')).toLatin1();
    return text;
}

// Two colours that differ from each other, so a picture drawn into the wrong cell is noticed as
// well as a missing one.
const QColor Red(200, 30, 30), Green(30, 160, 60);

// Reads the names column by column from BrowseList, the control that stays hidden behind the grid.
// Tests that use it check the grid's own column count separately where it matters.
QStringList RowNames(const TfmPickPortrait& browser) {
    QStringList names;
    for (int c = 0; c < browser.BrowseList->columnCount(); ++c)
        names << browser.NameAt(c);
    return names;
}

QStringList ComboItems(const QComboBox* combo) {
    QStringList items;
    for (int i = 0; i < combo->count(); ++i)
        items << combo->itemText(i);
    return items;
}

// Whether the whole cell of a column lies inside the grid's viewport.
bool CellShown(const TfmPickPortrait& browser, int column) {
    // The rectangle is in viewport coordinates, so a cell cut by an edge or scrolled away is not
    // contained. A column that does not exist gives a null rectangle and also counts as not shown.
    const QRect cell =
        browser.BrowseGrid->visualRect(browser.BrowseGrid->model()->index(0, column));
    return browser.BrowseGrid->viewport()->rect().contains(cell);
}

} // namespace

// Qt Test runs the slots in the order declared, and each builds its own scripted UI, folder and
// browser, so none depends on another. PortraitsFolder and PortraitName are set after construction
// and before show() or exec(), because the browser works out its opening state from them.
class TestPickPortrait : public QObject {
    Q_OBJECT
private slots:
    void ControlsSitAtTheirPlaces();
    void OpensOnTheCategoryAndGenderOfTheName_data();
    void OpensOnTheCategoryAndGenderOfTheName();
    void FiltersRefillTheRowAndKeepTheName();
    void ChosenCellIsTheAnswer();
    void CancelKeepsTheName();
    void ThumbnailsAreDrawnIntoTheirCells();
    void MissingCatalogueSaysSoAndCancels();
    void ShippedPortraitsOpen();
};

// The first half runs before any folder is given: places, captions and the gender choices must be
// there from construction. Only the race choices and the row need the catalogue, so they are
// checked after show().
void TestPickPortrait::ControlsSitAtTheirPlaces() {
    TScriptedUI ui;
    TfmPickPortrait browser(&ui);
    QCOMPARE(browser.windowTitle(), QStringLiteral("Tleilaxu"));
    QVERIFY(browser.windowFlags() & Qt::Tool);
    // Controls on the right are placed relative to this width, those on the left at fixed
    // positions.
    const int w = TfmPickPortrait::ShownWidth;
    QCOMPARE(browser.size(), QSize(w, 213));
    const struct {
        QWidget* Control;
        QRect Place;
    } places[] = {{browser.BrowseGrid, {8, 8, w - 20, 137}},
                  {browser.BrowseList, {8, 8, w - 20, 137}},
                  {browser.cbRace, {8, 152, 129, 21}},
                  {browser.cbGender, {8, 184, 129, 21}},
                  {browser.edPortrait, {w - 205, 152, 193, 21}},
                  {browser.btOK, {w - 165, 184, 75, 25}},
                  {browser.btCancel, {w - 85, 184, 75, 25}}};
    for (const auto& p : places)
        QCOMPARE(p.Control->geometry(), p.Place);
    QCOMPARE(browser.btOK->text(), QStringLiteral("&OK"));
    QCOMPARE(browser.btCancel->text(), QStringLiteral("&Cancel"));
    QVERIFY(browser.edPortrait->isReadOnly());
    // The order matters to the other tests, which pick a gender by index: 0 is everyone, 1 male, 2
    // female.
    QCOMPARE(ComboItems(browser.cbGender), (QStringList{"( All )", "Male", "Female"}));

    // No pictures are made: the row is filled from the catalogue, so cells exist whether or not a
    // file stands behind them.
    TPortraitsFolder folder(RacesCatalogue(), {});
    browser.PortraitsFolder = folder.Path();
    browser.show();
    QVERIFY(QTest::qWaitForWindowExposed(&browser));
    QVERIFY(browser.BrowseList->isHidden());
    // The categories follow "( All )" in catalogue order, so index 1 is Dwarf and index 3 is Gnome
    // wherever a test sets cbRace by number.
    QCOMPARE(ComboItems(browser.cbRace), (QStringList{"( All )", "Dwarf", "Elf", "Gnome"}));
    // One row of 80 x 116 cells, shown whole above the scroll bar, seven and a bit across.
    QVERIFY(browser.BrowseGrid->columnCount() >= 10);
    const QRect cell = browser.BrowseGrid->visualRect(browser.BrowseGrid->model()->index(0, 0));
    QCOMPARE(cell.size(), QSize(80, 116));
    QVERIFY(CellShown(browser, 0));
    // Columns count from 0, so ShownPictures - 1 is the last one shown whole and the column at
    // ShownPictures is the first that is cut off.
    QVERIFY(CellShown(browser, TfmPickPortrait::ShownPictures - 1));
    QVERIFY(!CellShown(browser, TfmPickPortrait::ShownPictures));
    QVERIFY(browser.BrowseGrid->horizontalScrollBar()->isVisible());
    // Made wider by the user, it shows more; the buttons stay at the right edge.
    browser.resize(w + 2 * (TfmPickPortrait::CellWidth + 1), 213);
    QVERIFY(CellShown(browser, TfmPickPortrait::ShownPictures + 1));
    // The same gap as at the first size: the button starts at w - 85 and is 75 wide, and
    // QRect::right() is the last pixel inside, so w - 85 + 75 - 1 = w - 11.
    QCOMPARE(browser.btCancel->geometry().right(), browser.width() - 11);
    QCOMPARE(browser.height(), 213);
}

void TestPickPortrait::OpensOnTheCategoryAndGenderOfTheName_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("race");
    QTest::addColumn<QString>("gender");
    QTest::addColumn<int>("column"); // current column of the row
    QTest::newRow("female in one category") << "po_dw_f_"
                                            << "Dwarf"
                                            << "Female" << 0;
    // The name is male in Dwarf and female in Elf. The Elf entry must decide both filters, and the
    // female Elf row is po_el_f_, po_shared_, hence column 1.
    QTest::newRow("later category wins") << "po_shared_"
                                         << "Elf"
                                         << "Female" << 1;
    QTest::newRow("case ignored") << "PO_EL_F_"
                                  << "Elf"
                                  << "Female" << 0;
    // Column 8 lies beyond the columns visible at the start, so the grid has to scroll to it on
    // opening.
    QTest::newRow("in the middle of a long row") << "po_gn_08_"
                                                 << "Gnome"
                                                 << "Male" << 8;
    QTest::newRow("last of a long row") << "po_gn_11_"
                                        << "Gnome"
                                        << "Male" << 11;
    // Without a catalogue entry there is no category or gender to choose, so both filters stay at
    // "( All )" and the first cell is current.
    QTest::newRow("not catalogued") << "po_custom_"
                                    << "( All )"
                                    << "( All )" << 0;
    QTest::newRow("no name") << ""
                             << "( All )"
                             << "( All )" << 0;
}

void TestPickPortrait::OpensOnTheCategoryAndGenderOfTheName() {
    QFETCH(QString, name);
    TScriptedUI ui;
    TPortraitsFolder folder(RacesCatalogue(), {});
    TfmPickPortrait browser(&ui);
    browser.PortraitsFolder = folder.Path();
    browser.PortraitName = name;
    browser.show();
    QVERIFY(QTest::qWaitForWindowExposed(&browser));

    // QTEST compares with the value of the named column in the current data row, so race, gender
    // and column need no QFETCH of their own.
    QTEST(browser.cbRace->currentText(), "race");
    QTEST(browser.cbGender->currentText(), "gender");
    QTEST(browser.BrowseGrid->currentColumn(), "column");
    // Opening changes nothing: the box holds the name it was given, even one not shown.
    QCOMPARE(browser.edPortrait->text(), name);
    const int column = browser.BrowseGrid->currentColumn();
    QVERIFY(CellShown(browser, column));
    // Leaves out the first column, and the last one, which has no neighbour. For po_gn_08_ it
    // requires column 9 to be whole as well.
    if (column > 0 && column + 1 < browser.BrowseGrid->columnCount())
        QVERIFY(CellShown(browser, column + 1)); // the next one is shown too
    // No question or message may appear when the catalogue is there, even for a name it does not
    // list.
    QVERIFY(ui.Asked.empty());
}

void TestPickPortrait::FiltersRefillTheRowAndKeepTheName() {
    TScriptedUI ui;
    TPortraitsFolder folder(RacesCatalogue(), {});
    TfmPickPortrait browser(&ui);
    browser.PortraitsFolder = folder.Path();
    browser.PortraitName = QStringLiteral("po_shared_");
    browser.show();
    QVERIFY(QTest::qWaitForWindowExposed(&browser));
    QCOMPARE(RowNames(browser), (QStringList{"po_el_f_", "po_shared_"}));

    // Only the race changes, and the gender stays Female from opening. In Dwarf po_shared_ is
    // male, so it drops out, and the first cell becomes current while the box still holds the old
    // name.
    browser.cbRace->setCurrentIndex(1); // Dwarf, still Female
    QCOMPARE(RowNames(browser), QStringList{"po_dw_f_"});
    QCOMPARE(browser.BrowseGrid->currentColumn(), 0);
    QCOMPARE(browser.BrowseGrid->columnCount(), 1);
    QCOMPARE(browser.edPortrait->text(), QStringLiteral("po_shared_"));

    // With every gender let in, the kept name is in the row again and its cell, column 2, becomes
    // current by itself.
    browser.cbGender->setCurrentIndex(0); // Dwarf, every gender
    QCOMPARE(RowNames(browser), (QStringList{"po_dw_m_", "po_dw_f_", "po_shared_"}));
    QCOMPARE(browser.BrowseGrid->currentColumn(), 2);
    QCOMPARE(browser.edPortrait->text(), QStringLiteral("po_shared_"));

    browser.cbRace->setCurrentIndex(0);
    browser.cbGender->setCurrentIndex(1); // every category, men only
    // po_shared_ is here through its male Dwarf entry, although its Elf entry is female, and it
    // appears once. The names follow catalogue order.
    QStringList men{"po_dw_m_", "po_shared_"};
    for (int i = 0; i < 12; ++i)
        men << QStringLiteral("po_gn_%1_").arg(i, 2, 10, QLatin1Char('0'));
    QCOMPARE(RowNames(browser), men);
    QCOMPARE(browser.BrowseGrid->columnCount(), men.size());

    // The row is refilled after each of these two calls: first all twelve Gnome men, then nothing.
    browser.cbRace->setCurrentIndex(3);
    browser.cbGender->setCurrentIndex(2); // Gnome has no women: an empty row
    QCOMPARE(browser.BrowseGrid->columnCount(), 0);
    QCOMPARE(browser.edPortrait->text(), QStringLiteral("po_shared_"));
}

void TestPickPortrait::ChosenCellIsTheAnswer() {
    TScriptedUI ui;
    TPortraitsFolder folder(RacesCatalogue(), {});
    TfmPickPortrait browser(&ui);
    browser.PortraitsFolder = folder.Path();
    // Opens on Dwarf and Male, a row of one cell. Lifting the gender filter below gives the three
    // cells that the click and the key need.
    browser.PortraitName = QStringLiteral("po_dw_m_");
    browser.show();
    QVERIFY(QTest::qWaitForWindowExposed(&browser));
    QCOMPARE(browser.cbRace->currentText(), QStringLiteral("Dwarf"));

    // Clicking a cell, then a key, each put that cell's name into the box.
    browser.cbGender->setCurrentIndex(0);
    QWidget* viewport = browser.BrowseGrid->viewport();
    const QRect third = browser.BrowseGrid->visualRect(browser.BrowseGrid->model()->index(0, 2));
    // The click goes to the viewport, not the grid, because visualRect() answers in the viewport's
    // coordinates.
    QTest::mouseClick(viewport, Qt::LeftButton, Qt::NoModifier, third.center());
    QCOMPARE(browser.edPortrait->text(), QStringLiteral("po_shared_"));
    browser.BrowseGrid->setFocus();
    // Moves the current cell from column 2 to column 1, so the name must follow the current cell
    // and not only mouse clicks.
    QTest::keyClick(browser.BrowseGrid, Qt::Key_Left);
    QCOMPARE(browser.edPortrait->text(), QStringLiteral("po_dw_f_"));
    QCOMPARE(browser.PortraitName, QStringLiteral("po_dw_m_")); // not before OK

    QTest::mouseClick(browser.btOK, Qt::LeftButton);
    QCOMPARE(browser.result(), int(QDialog::Accepted));
    // OK copies the name from the box into PortraitName, the value a caller reads after the dialog
    // is accepted.
    QCOMPARE(browser.PortraitName, QStringLiteral("po_dw_f_"));
}

void TestPickPortrait::CancelKeepsTheName() {
    TScriptedUI ui;
    TPortraitsFolder folder(RacesCatalogue(), {});
    // Each way of leaving gets a fresh browser, so the second pass does not start from the first
    // one's closed window or changed cell.
    for (const bool escape : {false, true}) {
        TfmPickPortrait browser(&ui);
        browser.PortraitsFolder = folder.Path();
        browser.PortraitName = QStringLiteral("po_el_f_");
        browser.show();
        QVERIFY(QTest::qWaitForWindowExposed(&browser));
        // Changes the choice first, from po_el_f_ to po_shared_ in the female Elf row. Without
        // that, an unchanged PortraitName would prove nothing.
        browser.BrowseGrid->setCurrentCell(0, 1);
        QCOMPARE(browser.edPortrait->text(), QStringLiteral("po_shared_"));
        if (escape)
            QTest::keyClick(&browser, Qt::Key_Escape);
        else
            QTest::mouseClick(browser.btCancel, Qt::LeftButton);
        QCOMPARE(browser.result(), int(QDialog::Rejected));
        QVERIFY(!browser.isVisible());
        QCOMPARE(browser.PortraitName, QStringLiteral("po_el_f_"));
    }
}

void TestPickPortrait::ThumbnailsAreDrawnIntoTheirCells() {
    TScriptedUI ui;
    // po_dw_m_ and po_shared_ have pictures; po_dw_f_ between them has none.
    TPortraitsFolder folder(RacesCatalogue(), {{"po_dw_m_", Red}, {"po_shared_", Green}});
    TfmPickPortrait browser(&ui);
    browser.PortraitsFolder = folder.Path();
    // Opening on the name without a picture makes its cell the current one, and it stays current
    // when the gender filter is lifted.
    browser.PortraitName = QStringLiteral("po_dw_f_");
    browser.show();
    QVERIFY(QTest::qWaitForWindowExposed(&browser));
    browser.cbGender->setCurrentIndex(0); // Dwarf: m, f, shared
    QCOMPARE(browser.BrowseGrid->currentColumn(), 1);

    // Taken from the viewport so that pixel positions in the shot match those of visualRect(), and
    // only after the last refill of the row.
    const QImage shot = browser.BrowseGrid->viewport()->grab().toImage();
    // Colour at x, y counted from the top left corner of the given column's cell.
    auto at = [&](int column, int x, int y) {
        const QRect cell =
            browser.BrowseGrid->visualRect(browser.BrowseGrid->model()->index(0, column));
        return QColor(shot.pixel(cell.topLeft() + QPoint(x, y)));
    };
    // The picture covers 8..71 x 8..107 of its cell, at its own size; the margin is not it.
    for (const auto& [column, colour] : {std::pair{0, Red}, std::pair{2, Green}}) {
        // First and last pixel of the picture: 8 + 64 - 1 = 71 across and 8 + 100 - 1 = 107 down.
        // Both would miss if it were scaled or shifted.
        QCOMPARE(at(column, 8, 8), colour);
        QCOMPARE(at(column, 71, 107), colour);
        // One pixel outside each of the four sides. The 80 x 116 cell leaves a margin of 8 all
        // round.
        QVERIFY(at(column, 7, 8) != colour);
        QVERIFY(at(column, 8, 7) != colour);
        QVERIFY(at(column, 72, 50) != colour);
        QVERIFY(at(column, 40, 108) != colour);
    }
    // No picture, nothing drawn: the selected cell shows its background only.
    for (const QPoint p : {QPoint(8, 8), QPoint(40, 50), QPoint(71, 107)}) {
        // Checking both colours also catches a neighbour's picture drawn into this cell.
        QVERIFY(at(1, p.x(), p.y()) != Red);
        QVERIFY(at(1, p.x(), p.y()) != Green);
    }
    // A name without a file gives a null image, not an error.
    QCOMPARE(browser.PortraitPicture(QStringLiteral("po_dw_f_")), QImage());
}

void TestPickPortrait::MissingCatalogueSaysSoAndCancels() {
    TScriptedUI ui;
    // The picture is there and only the catalogue is missing, so the refusal can come from nothing
    // else.
    TPortraitsFolder folder(QByteArray(), {{"po_dw_m_", Red}});
    TfmPickPortrait browser(&ui);
    browser.PortraitsFolder = folder.Path();
    browser.PortraitName = QStringLiteral("po_dw_m_");
    bool hung = false;
    // exec() blocks until the dialog closes. If the browser stayed open, this would end it after
    // three seconds, and the flag tells that apart from the browser's own cancel, since both
    // return Rejected.
    QTimer::singleShot(3000, &browser, [&] {
        hung = true;
        browser.reject();
    });
    QCOMPARE(browser.exec(), int(QDialog::Rejected));
    QVERIFY(!hung);
    // Told once, not again for each filter or refill.
    QCOMPARE(ui.Asked.size(), std::size_t(1));
    // The lines are separated by a lone carriage return. Spelling the text out here pins the
    // wording, which the comparison with the constant below could not do.
    QCOMPARE(ui.Asked[0].Text,
             std::string("The file Portraits.vesk.txt, in your Portraits directory,\r"
                         "could not be found. This file is required to browse for\r"
                         "portraits. You may need to re-install Vesk, or the file\r"
                         "may be currently unavailable."));
    QCOMPARE(ui.Asked[0].Text, std::string(PortraitCatalogueMissingMessage));
    QCOMPARE(browser.PortraitName, QStringLiteral("po_dw_m_"));
}

void TestPickPortrait::ShippedPortraitsOpen() {
    const QString folder = QStringLiteral(VESK_DATA_DIR "/Portraits/");
    TScriptedUI ui;
    TfmPickPortrait browser(&ui);
    browser.PortraitsFolder = folder;
    browser.PortraitName = QStringLiteral("po_hu_f_05_");
    browser.show();
    QVERIFY(QTest::qWaitForWindowExposed(&browser));
    QCOMPARE(browser.cbRace->currentText(), QStringLiteral("Human"));
    QCOMPARE(browser.cbGender->currentText(), QStringLiteral("Female"));
    QVERIFY(ui.Asked.empty());
    // Greater than 0, not just found: findText() gives -1 for a missing entry, and 0 is the place
    // of "( All )".
    for (const char* race : {"Dwarf", "Elf", "Gnome", "Halfling", "Half-Elf", "Half-Orc", "Human"})
        QVERIFY2(browser.cbRace->findText(QLatin1String(race)) > 0, race);

    // Every name of every category has a picture of 64 x 100 that decodes.
    browser.cbGender->setCurrentIndex(0);
    browser.cbRace->setCurrentIndex(0);
    const QStringList names = RowNames(browser);
    // Keeps the loop below from passing on an empty or badly shortened row.
    QVERIFY(names.size() >= 60);
    for (const QString& name : names) {
        const QImage picture = LoadPicture(folder + name + QStringLiteral(".jpg"));
        QVERIFY2(!picture.isNull(), qPrintable(name));
        QCOMPARE(picture.size(), QSize(64, 100));
    }

    const QByteArray shots = qgetenv("VESK_SHOTS_DIR");
    // Without the variable the test ends here, with all its checks done. What follows only draws
    // pictures.
    if (shots.isEmpty()) return;
    QDir().mkpath(QString::fromLocal8Bit(shots));
    // The number is an index into cbGender: 2 for Female, 0 for every gender.
    for (const auto& [race, gender, file] :
         {std::tuple{"Human", 2, "pickportrait_human_female.png"},
          std::tuple{"Dwarf", 0, "pickportrait_dwarf.png"},
          std::tuple{"Undead", 0, "pickportrait_undead.png"}}) {
        browser.cbRace->setCurrentIndex(browser.cbRace->findText(QLatin1String(race)));
        browser.cbGender->setCurrentIndex(gender);
        // A picture that cannot be written fails the test.
        QVERIFY(browser.grab().save(QString::fromLocal8Bit(shots) + u'/' + QLatin1String(file)));
    }
}

// Creates a full QApplication, which the widgets need. The .moc file is included because the
// Q_OBJECT class is defined in this source file.
QTEST_MAIN(TestPickPortrait)
#include "test_PickPortrait.moc"
