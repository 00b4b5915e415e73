// Skin loading and the skin chooser, on skin folders drawn in the test.
#include "TestFolders.h"
#include "ui/main/Form_PickSkin.h"
#include "ui/main/Header_Skin.h"

#include <QtTest>

using namespace vesk;
using namespace vesk::test;

// Each test draws its skin folders in a temporary directory that is deleted when the test ends, so
// the tests can run alone or in any order. The first ones check the name tables and
// ReadSkinPictures(), the last two the chooser dialog. ShippedSkinsAreWhole reads the project's
// own skins instead.
class TestSkin : public QObject {
    Q_OBJECT
private slots:
    void TablesHaveTheLoadOrder();
    void RequiredOnlySkinUsesStandIns();
    void JpegWinsOverBitmap();
    void MissingOrDamagedPictureFailsTheLoad_data();
    void MissingOrDamagedPictureFailsTheLoad();
    void IndexLookups();
    void ShippedSkinsAreWhole();
    void ChooserListsFoldersAndShowsPreviewAndAbout();
    void ChooserWithoutPreviewShowsThePanel();
};

// The order is part of the contract, because pictures are also reached by index: IndexLookups
// expects 0 for "form", 7 for "btn_stats" and 12 for "frame". The optional names come in threes
// for the seven first pages, which takes 0 to 20. The inventory page adds four, 21 to 24, which
// makes 25.
void TestSkin::TablesHaveTheLoadOrder() {
    const auto& required = RequiredSkinImageNames();
    QCOMPARE(required.size(), std::size_t(20));
    QCOMPARE(required[0], std::string("form"));
    QCOMPARE(required[4], std::string("btn_pbrowse"));
    QCOMPARE(required[7], std::string("btn_stats"));
    QCOMPARE(required[12], std::string("frame"));
    QCOMPARE(required[13], std::string("align_lc_lawful"));
    QCOMPARE(required[16], std::string("align_lc_chaotic"));
    QCOMPARE(required[19], std::string("align_ge_evil"));
    const auto& optional = OptionalSkinImageNames();
    QCOMPARE(optional.size(), std::size_t(25));
    QCOMPARE(optional[0], std::string("btnh_vitals"));
    QCOMPARE(optional[1], std::string("frame_vitals"));
    QCOMPARE(optional[2], std::string("form_vitals"));
    QCOMPARE(optional[20], std::string("form_abilities"));
    // A page added later has its button among the optional pictures.
    QCOMPARE(optional[21], std::string("btn_inventory"));
    QCOMPARE(optional[24], std::string("form_inventory"));
}

// The tables keep a place for each of the 20 required and 25 optional names, 45 in all, even if
// the skin has no file for it. An absent optional picture is replaced by a required one, or stays
// null where there is none to take.
void TestSkin::RequiredOnlySkinUsesStandIns() {
    QTemporaryDir dir;
    const QString folder = MakeSkin(dir.path(), QStringLiteral("Bare"), false);
    TSkinTables tables;
    TSkinFailure failure;
    QVERIFY(ReadSkinPictures(folder, tables, failure));
    QCOMPARE(tables.SkinImageNames.size(), std::size_t(45));
    QCOMPARE(tables.SkinImages.size(), std::size_t(45));
    // A skin made for the seven first pages has no button for a later one.
    QVERIFY(tables.Image("btn_inventory").isNull());
    QVERIFY(tables.Image("btnh_inventory").isNull());
    QCOMPARE(tables.Image("frame_inventory"), tables.Image("frame"));
    for (int page = 1; page <= RequiredPageCount; ++page) {
        const std::string name = PageNameTexts[page];
        // The highlighted button is the normal one, every page shows "frame" and "form".
        QCOMPARE(tables.Image("btnh_" + name), tables.Image("btn_" + name));
        QCOMPARE(tables.Image("frame_" + name), tables.Image("frame"));
        QCOMPARE(tables.Image("form_" + name), tables.Image("form"));
    }
    // Guards the comparisons above, which would also hold if all the pictures were null or alike.
    QCOMPARE(tables.Image("btn_stats").pixelColor(5, 5), SkinPictureColour("btn_stats"));
    QVERIFY(tables.Image("btn_stats") != tables.Image("btn_skills"));
}

void TestSkin::JpegWinsOverBitmap() {
    QTemporaryDir dir;
    const QString folder = MakeSkin(dir.path(), QStringLiteral("Both"), false);
    // The two files differ as much as they can: white has lightness 255 and black 0. JPEG may
    // shift a colour slightly, so the check below asks for more than 240 and not for an exact
    // white.
    QVERIFY(WriteSkinPicture(folder, "form", QColor(Qt::white), ".jpg"));
    QVERIFY(WriteSkinPicture(folder, "form", QColor(Qt::black), ".bmp"));
    TSkinTables tables;
    TSkinFailure failure;
    QVERIFY(ReadSkinPictures(folder, tables, failure));
    QVERIFY(tables.Image("form").pixelColor(100, 100).lightness() > 240);
}

void TestSkin::MissingOrDamagedPictureFailsTheLoad_data() {
    QTest::addColumn<QString>("picture");
    // A separate column says whether the file is missing, because an empty file has no bytes
    // either and must be reported as damaged.
    QTest::addColumn<QByteArray>("bytes"); // empty: the file is removed
    QTest::addColumn<bool>("missing");
    QTest::newRow("required missing") << "btn_stats" << QByteArray() << true;
    QTest::newRow("required empty file") << "frame" << QByteArray("") << false;
    // The length 10 is given because the data holds a zero byte, where a plain C string would end.
    QTest::newRow("required truncated jpeg")
        << "btn_menu" << QByteArray("\xFF\xD8\xFF\xE0\x00\x10JFIF", 10) << false;
    // An optional picture may be absent, but one that is there and cannot be read fails the load
    // like a required one.
    QTest::newRow("optional damaged") << "frame_feats" << QByteArray("BMnot a bitmap") << false;
}

void TestSkin::MissingOrDamagedPictureFailsTheLoad() {
    QFETCH(QString, picture);
    QFETCH(QByteArray, bytes);
    QFETCH(bool, missing);
    QTemporaryDir dir;
    // A full skin, optional pictures included, so that the bitmap removed next exists in every
    // row.
    const QString folder = MakeSkin(dir.path(), QStringLiteral("Broken"));
    QVERIFY(QFile::remove(folder + picture + QStringLiteral(".bmp")));
    if (!missing) QVERIFY(WriteFile(folder + picture + QStringLiteral(".jpg"), bytes));
    TSkinTables tables;
    TSkinFailure failure;
    QVERIFY(!ReadSkinPictures(folder, tables, failure));
    // The failure has to name the picture and tell a missing file from a damaged one.
    QCOMPARE(QString::fromStdString(failure.Picture), picture);
    QCOMPARE(failure.Missing, missing);
}

void TestSkin::IndexLookups() {
    QTemporaryDir dir;
    TSkinTables tables;
    TSkinFailure failure;
    QVERIFY(ReadSkinPictures(MakeSkin(dir.path(), QStringLiteral("Full")), tables, failure));
    // Names are matched without regard to case. An unknown name gives 0, which is also the index
    // of "form", so the result does not tell the two apart.
    QCOMPARE(tables.SkinImageIndex("BTN_Stats"), 7);
    QCOMPARE(tables.SkinImageIndex("no such picture"), 0);
    QCOMPARE(tables.PageButtonImageIndex(3, false), 7);
    QCOMPARE(tables.PageButtonImageIndex(3, true), tables.SkinImageIndex("btnh_stats"));
    // A highlighted button falls back to the normal one of its page, a page's frame to "frame" at
    // 12 and a page's form to "form" at 0.
    QCOMPARE(tables.FallbackImageIndex("btnh_feats"), tables.SkinImageIndex("btn_feats"));
    QCOMPARE(tables.FallbackImageIndex("frame_feats"), 12);
    QCOMPARE(tables.FallbackImageIndex("form_feats"), 0);
    // Optional pictures of their own are used when present.
    QCOMPARE(tables.Image("btnh_stats").pixelColor(1, 1), SkinPictureColour("btnh_stats"));
}

void TestSkin::ShippedSkinsAreWhole() {
    const QDir skins(QStringLiteral(VESK_DATA_DIR "/Skins"));
    if (!skins.exists(QStringLiteral("Default"))) QSKIP("no skins in the project's data");
    for (const QString& name : skins.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        TSkinTables tables;
        TSkinFailure failure;
        // The skin and the picture go into the failure text, since one loop covers all the skins.
        QVERIFY2(ReadSkinPictures(skins.filePath(name) + u'/', tables, failure),
                 qPrintable(name + u' ' + QString::fromStdString(failure.Picture)));
        // Pictures are never scaled: each must have its control's size.
        for (std::size_t i = 0; i < tables.SkinImageNames.size(); ++i)
            QVERIFY2(tables.SkinImages[i].size() == SkinPictureSize(tables.SkinImageNames[i]),
                     qPrintable(name + u' ' + QString::fromStdString(tables.SkinImageNames[i])));
    }
}

void TestSkin::ChooserListsFoldersAndShowsPreviewAndAbout() {
    QTemporaryDir dir;
    const QString skins = dir.path() + QStringLiteral("/Skins/");
    // Mixed case on purpose: the chooser sorts without regard to case, while a plain byte order
    // would put "amber" last. The hidden folder and the loose file below must not be listed.
    for (const char* name : {"Zinc", "Default", "amber"})
        QDir().mkpath(skins + QLatin1String(name));
    QDir().mkpath(skins + QStringLiteral(".hidden"));
    WriteFile(skins + QStringLiteral("loose.txt"), "not a skin");
    QImage preview(255, 185, QImage::Format_RGB32);
    preview.fill(Qt::red);
    QVERIFY(preview.save(skins + QStringLiteral("Zinc/Preview.jpg")));
    WriteFile(skins + QStringLiteral("Zinc/About.txt"), "Zinc skin\r\nby us\r\n");

    TfmPickSkin picker;
    // Both values have to be set before FillSkins(), which reads the folder and selects the row of
    // PickedSkin, here row 1.
    picker.SkinsFolder = skins;
    picker.PickedSkin = QStringLiteral("Default");
    picker.FillSkins();
    QStringList listed;
    for (int i = 0; i < picker.liSkins->count(); ++i)
        listed << picker.liSkins->item(i)->text();
    QCOMPARE(listed, (QStringList{"amber", "Default", "Zinc"}));
    QCOMPARE(picker.liSkins->currentRow(), 1);
    // isHidden() is asked because the dialog itself is not shown: isVisible() would be false
    // whatever the preview's own state.
    QVERIFY(picker.imgPreview->isHidden());

    // Moving to another row is enough to change PickedSkin, the preview and the about text. The
    // text's CRLF line ends come back as plain line feeds.
    picker.liSkins->setCurrentRow(2);
    QCOMPARE(picker.PickedSkin, QStringLiteral("Zinc"));
    QVERIFY(!picker.imgPreview->isHidden());
    QCOMPARE(picker.imgPreview->Picture().size(), QSize(255, 185));
    QCOMPARE(picker.jmeAbout->toPlainText(), QStringLiteral("Zinc skin\nby us\n"));

    picker.liSkins->setCurrentRow(0); // no about text: the old one goes
    QVERIFY(picker.jmeAbout->toPlainText().isEmpty());
    QVERIFY(picker.imgPreview->Picture().isNull());
}

void TestSkin::ChooserWithoutPreviewShowsThePanel() {
    QTemporaryDir dir;
    const QString skins = dir.path() + QStringLiteral("/Skins/");
    QDir().mkpath(skins + QStringLiteral("Plain"));
    TfmPickSkin picker;
    picker.SkinsFolder = skins;
    picker.PickedSkin = QStringLiteral("Plain");
    picker.show();
    // isVisible() is true only for a child of a shown window, so the dialog has to be on screen
    // before the checks below.
    QVERIFY(QTest::qWaitForWindowExposed(&picker));
    QCOMPARE(picker.jpcTabs->currentWidget(), picker.tsPreview);
    QVERIFY(picker.jpNoPreview->isVisible());
    QVERIFY(!picker.imgPreview->isVisible());
    QCOMPARE(picker.jpNoPreview->text(), QStringLiteral("No Preview Available"));
    // Enter in the list picks.
    QTest::keyClick(picker.liSkins, Qt::Key_Return);
    // Accepted means that Enter in the list closed the dialog as a choice and not as a cancel.
    QCOMPARE(picker.result(), int(QDialog::Accepted));
}

QTEST_MAIN(TestSkin)
#include "test_Skin.moc"
