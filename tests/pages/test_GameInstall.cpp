// The windows on a fixture install of the game: a creature blueprint named only by numbers
// into the talk table, a class of a hak's own named by the talk table, the game's portrait
// picture, the About box's line and the Options fields; and the same windows without an
// install, as before.
#include "../resources/ResourceBuilders.h"
#include "PagesFixture.h"
#include "ResultPrinter.h"
#include "documents/Class_NwnPackageData.h"
#include "platform/Header_CodePage.h"
#include "resources/Class_GameInstall.h"
#include "ui/adveditor/Class_AETree.h"
#include "ui/adveditor/Form_AdvEdit.h"
#include "ui/main/Form_About.h"
#include "ui/main/Form_Options.h"
#include "ui/pages/Form_PickPortrait.h"
#include "ui/pages/Frame_Appearance.h"
#include "ui/pages/Frame_Classes.h"
#include "ui/pages/Frame_Vitals.h"

#include <QTemporaryDir>
#include <QTimer>

using namespace vesk;
using namespace vesk::test;

namespace {

const char* const Chicken = "rollnw_nw_chicken.utc";

void Write(const QString& file, const std::string& bytes) {
    QDir().mkpath(QFileInfo(file).path());
    QFile f(file);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes.data(), static_cast<qint64>(bytes.size()));
}
void Write(const QString& file, const TBytes& bytes) {
    Write(file, std::string(bytes.begin(), bytes.end()));
}

std::uint32_t PortraitColour(int x, int y) {
    return y < 100 ? (x < 32 ? 0xC08020u : 0x2080C0u) : 0xFF00FFu; // magenta: the padding
}

// A game folder and a user folder: classes, races and portraits tables in the index, the
// chicken's strings in the talk table, its portrait picture, and a hak "farm" that renames
// class 12 through a string of the talk table.
struct TFixtureGame {
    QTemporaryDir Dir;
    QString Root() const { return Dir.path() + QStringLiteral("/game"); }
    QString User() const { return Dir.path() + QStringLiteral("/user"); }

    TFixtureGame() {
        std::string classes = "2DA V2.0\n\n   Label   Name  PlayerClass\n";
        for (int r = 0; r < 12; ++r)
            classes += std::to_string(r) + " Class" + std::to_string(r) + " **** 1\n";
        classes += "12 Commoner 20 0\n";
        std::string races = "2DA V2.0\n\nLabel Name\n0 Dwarf 30\n";
        for (int r = 1; r < 8; ++r)
            races += std::to_string(r) + " Race" + std::to_string(r) + " ****\n";
        races += "8 Animal 31\n";
        std::string portraits = "2DA V2.0\n\n BaseResRef Sex\n";
        for (int r = 0; r < 168; ++r)
            portraits += std::to_string(r) + " **** 0\n";
        portraits += "168 chicken_ 1\n";
        TKey key;
        key.Bifs.push_back({"data\\base.bif",
                            {{"classes", 2017, classes},
                             {"racialtypes", 2017, races},
                             {"portraits", 2017, portraits},
                             {"po_chicken_m", 3, TgaBytes(64, 128, PortraitColour)}}});
        Write(Root() + QStringLiteral("/data/nwn_base.key"), key.Bytes());
        Write(Root() + QStringLiteral("/data/base.bif"), BifBytes(key.Bifs[0].Resources));

        TTlk tlk;
        for (int n = 0; n <= 12416; ++n)
            tlk.Strings.push_back({"", false});
        tlk.Strings[0] = {"Bad Strref"};
        tlk.Strings[20] = {"Commoner"};
        tlk.Strings[21] = {"Farmer of the Realm"};
        tlk.Strings[30] = {"Dwarf"};
        tlk.Strings[31] = {"Barnyard Animal"};
        tlk.Strings[12415] = {"A small bird that scratches in the yard."};
        tlk.Strings[12416] = {"Chicken"};
        Write(Root() + QStringLiteral("/lang/en/data/dialog.tlk"), tlk.Bytes());

        std::string farm = classes;
        farm.replace(farm.find("12 Commoner 20 0"), 16, "12 Farmer 21 1");
        Write(User() + QStringLiteral("/hak/farm.hak"), HakBytes({{"classes", 2017, farm}}));
    }
    /// Vesk.ini lines naming this install, with the haks for loose characters.
    QString Settings(const QString& haks = QStringLiteral("farm")) const {
        return QStringLiteral("GameFolder=") + Root() + QStringLiteral("\nUserFolder=") + User() +
               QStringLiteral("\nExtraHaks=") + haks + u'\n';
    }
};

std::string ReadAll(const std::string& file) {
    QFile f(QString::fromStdString(file));
    return f.open(QIODevice::ReadOnly) ? f.readAll().toStdString() : std::string();
}

// A module whose information names the haks "farm" and "coop" and a talk table of its own,
// with the chicken blueprint inside.
std::string FarmModule(const char* talkTable) {
    TNwnData ifo;
    ifo.NewStructure("IFO ", "V3.2");
    SetElementText(ifo, "Mod_Name", "Farm");
    AddListElement(ifo, "Mod_HakList");
    TBicEntry templ;
    templ.ParentList = ifo.FindElement("Mod_HakList")->Value.List();
    ifo.AddEntry(&templ);
    ifo.AddEntry(&templ);
    SetElementText(ifo, "Mod_HakList:Mod_Hak[0]", "farm");
    SetElementText(ifo, "Mod_HakList:Mod_Hak[1]", "coop");
    SetElementText(ifo, "Mod_CustomTlk", talkTable);
    TMemoryStream stream;
    MustSucceed(ifo.WriteStructure(&stream), "writing the structure");
    const std::string ifoBytes(stream.View().begin(), stream.View().end());
    TBytes mod =
        HakBytes({{"module", 2014, ifoBytes}, {"nw_chicken", 2027, ReadAll(Sample(Chicken))}});
    std::copy_n("MOD ", 4, mod.begin());
    return std::string(mod.begin(), mod.end());
}

// The hak "coop" names race 8 by the module's own talk table (its string 0), and two such
// tables name it differently.
void AddCoop(const TFixtureGame& game) {
    std::string races = "2DA V2.0\n\nLabel Name\n0 Dwarf 30\n";
    for (int r = 1; r < 8; ++r)
        races += std::to_string(r) + " Race" + std::to_string(r) + " ****\n";
    races += "8 Fowl 16777216\n";
    Write(game.User() + QStringLiteral("/hak/coop.hak"), HakBytes({{"racialtypes", 2017, races}}));
    for (const auto& [name, text] : {std::pair<const char*, const char*>{"coop", "Coop Dweller"},
                                     {"henhouse", "Hen House Resident"}}) {
        TTlk tlk;
        tlk.Strings = {{text}};
        Write(game.User() + QStringLiteral("/tlk/") + QLatin1String(name) + QStringLiteral(".tlk"),
              tlk.Bytes());
    }
}

} // namespace

class TestGameInstall : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        // No install of this machine may take part: only the ones the tests name.
        qputenv("HOME", QByteArray("/nonexistent"));
        qunsetenv("NWN_ROOT");
        qunsetenv("NWN_HOME");
        if (!QFileInfo::exists(QString::fromStdString(Sample(Chicken)))) QSKIP("samples absent");
    }
    void cleanup() {
        SetCurrentInstall(nullptr);
        SetInstalledListsText({});
    }

    void PagesNameTheBlueprintFromTheInstall();
    void WithoutAnInstallNothingChanges();
    void ModuleHaksNameItsBlueprints();
    void AdvancedEditorShowsTheTalkTablesText();
    void OptionsKeepTheInstallSettings();
};

void TestGameInstall::PagesNameTheBlueprintFromTheInstall() {
    TFixtureGame game;
    TSheet sheet([&](const QString& folder) {
        Write(folder + QStringLiteral("Vesk.ini"), game.Settings().toStdString());
    });
    QVERIFY(CurrentInstall() != nullptr);
    QVERIFY(sheet.Open(Sample(Chicken)));

    // Vitals: the numbers' texts in the empty boxes, and nothing written into the blueprint.
    TFrameVitals* vitals = sheet.Form->FrameVitals;
    QCOMPARE(vitals->edFirstName->text(), QString());
    QCOMPARE(vitals->edFirstName->placeholderText(), QStringLiteral("Chicken"));
    QCOMPARE(vitals->edLastName->placeholderText(), QString()); // names no string
    QCOMPARE(vitals->meDesc->placeholderText(),
             QStringLiteral("A small bird that scratches in the yard."));
    QCOMPARE(vitals->cbRace->currentText(), QStringLiteral("Barnyard Animal"));
    QCOMPARE(sheet.Data().FindElement("FirstName")->Value.StrRef().Count(), 0);
    SaveShot(sheet.Form.get(), "install_vitals.png");

    // Classes: the hak's class by the talk table's name.
    sheet.Show(4);
    QCOMPARE(sheet.Form->FrameClasses->edClass1->text(), QStringLiteral("Farmer of the Realm"));
    SaveShot(sheet.Form.get(), "install_classes.png");

    // Appearance: the game's portrait of PortraitId 168, without the padding below it.
    sheet.Show(2);
    TFrameAppearance* appearance = sheet.Form->FrameAppearance;
    QCOMPARE(appearance->cbPortraitId->currentText(), QStringLiteral("po_chicken_"));
    const QImage portrait = appearance->img32Portrait->Picture();
    QCOMPARE(portrait.size(), QSize(64, 100));
    QCOMPARE(portrait.pixel(5, 5) & 0xFFFFFF, 0xC08020u);
    QCOMPARE(portrait.pixel(60, 99) & 0xFFFFFF, 0x2080C0u);
    SaveShot(sheet.Form.get(), "install_appearance.png");

    // The portrait browser lists the game's portraits first and draws the game's pictures;
    // it opens on that category for a portrait only the game has.
    TfmPickPortrait browser(&sheet.UI);
    browser.PortraitsFolder = QStringLiteral(VESK_DATA_DIR "/Portraits/");
    browser.PortraitName = QStringLiteral("po_chicken_");
    browser.show();
    QVERIFY(QTest::qWaitForWindowExposed(&browser));
    QCOMPARE(browser.cbRace->itemText(1), QString::fromLatin1(GamePortraitsCategory));
    QCOMPARE(browser.cbRace->currentIndex(), 1);
    QCOMPARE(browser.cbGender->currentIndex(), int(TPortraitGender::Female));
    QCOMPARE(browser.BrowseList->columnCount(), 1);
    QCOMPARE(browser.BrowseList->item(0, 0)->text(), QStringLiteral("po_chicken_"));
    QCOMPARE(browser.PortraitPicture(QStringLiteral("po_chicken_")).pixel(5, 5) & 0xFFFFFF,
             0xC08020u);
    // The shipped categories follow, as before.
    QVERIFY(browser.cbRace->count() > 2);
    SaveShot(&browser, "install_browser.png");
    browser.reject();

    // About: the install's line.
    TfmAbout about(sheet.Form.get());
    about.show();
    QVERIFY(about.lbInstall->isVisible());
    QVERIFY(about.lbInstall->text().remove(QChar(0x200B)).contains(game.Root()));
    QVERIFY(about.lbInstall->text().contains(QStringLiteral("4 resources")));
    SaveShot(&about, "install_about.png");
}

void TestGameInstall::WithoutAnInstallNothingChanges() {
    TSheet sheet;
    QVERIFY(CurrentInstall() == nullptr);
    QVERIFY(sheet.Open(Sample(Chicken)));
    TFrameVitals* vitals = sheet.Form->FrameVitals;
    QCOMPARE(vitals->edFirstName->placeholderText(), QString());
    QCOMPARE(vitals->meDesc->placeholderText(), QString());
    QCOMPARE(vitals->cbRace->currentText(), ToQt(TVeskLists(ListsFilePath()).NameOfRace(8)));
    sheet.Show(4);
    QCOMPARE(sheet.Form->FrameClasses->edClass1->text(),
             ToQt(TVeskLists(ListsFilePath()).NameOfClass(12)));
    TfmAbout about(sheet.Form.get());
    about.show();
    QVERIFY(!about.lbInstall->isVisible());
    // The settings file gains no keys of the install.
    QVERIFY(sheet.Form->Settings.Lines().empty() || !sheet.Form->Settings.HasName("GameFolder"));
}

void TestGameInstall::ModuleHaksNameItsBlueprints() {
    // No haks for loose characters: only the modules name "farm" and "coop".
    TFixtureGame game;
    AddCoop(game);
    TSheet sheet([&](const QString& folder) {
        Write(folder + QStringLiteral("Vesk.ini"), game.Settings(QString()).toStdString());
    });
    QVERIFY(CurrentInstall() != nullptr);
    sheet.UI.OnPickResource = [](TPickRes& picker) {
        for (std::size_t i = 0; i < picker.Rows.size(); ++i)
            if (picker.Rows[i].Name == "nw_chicken") picker.Row = static_cast<int>(i);
        return picker.Rows[static_cast<std::size_t>(picker.Row)].Name == "nw_chicken";
    };
    auto open = [&](const char* file, const char* talkTable) {
        const QString module = game.Dir.path() + u'/' + QLatin1String(file);
        Write(module, FarmModule(talkTable));
        return sheet.Open(module.toStdString());
    };
    QVERIFY(open("farm.mod", "coop"));
    QCOMPARE(CurrentInstall()->Haks(), (std::vector<std::string>{"farm", "coop"}));
    // The lists made again for the module's haks write nothing into the blueprint.
    const std::string fromModule = sheet.Data().XmlText();
    QCOMPARE(sheet.Int("Race"), 8);
    QCOMPARE(sheet.Form->FrameVitals->cbRace->currentText(), QStringLiteral("Coop Dweller"));
    SaveShot(sheet.Form.get(), "install_module_vitals.png");
    sheet.Show(4);
    QCOMPARE(sheet.Form->FrameClasses->edClass1->text(), QStringLiteral("Farmer of the Realm"));

    // Another module with the same haks and another talk table of its own.
    QVERIFY(open("henhouse.mod", "henhouse"));
    sheet.Show(1);
    QCOMPARE(sheet.Form->FrameVitals->cbRace->currentText(), QStringLiteral("Hen House Resident"));

    // A loose character after it goes back to the index's own names.
    QVERIFY(sheet.Open(Sample(Chicken)));
    QVERIFY(CurrentInstall()->Haks().empty());
    QCOMPARE(sheet.Form->FrameVitals->cbRace->currentText(), QStringLiteral("Barnyard Animal"));
    sheet.Show(4);
    QCOMPARE(sheet.Form->FrameClasses->edClass1->text(), QStringLiteral("Commoner"));
    QCOMPARE(sheet.Data().XmlText(), fromModule);
}

void TestGameInstall::AdvancedEditorShowsTheTalkTablesText() {
    TFixtureGame game;
    TSheet sheet([&](const QString& folder) {
        Write(folder + QStringLiteral("Vesk.ini"), game.Settings().toStdString());
    });
    QVERIFY(sheet.Open(Sample(Chicken)));
    QStringList shown;
    QTimer::singleShot(0, [&] {
        auto* editor = qobject_cast<TfmAdvEdit*>(QApplication::activeModalWidget());
        if (!editor) return;
        TAETreeModel& model = *editor->Model;
        TAENodeRec* top = model.TopNode();
        TAENodeRec* firstName = nullptr;
        for (int i = 0; i < model.ChildCount(top); ++i) {
            TAENodeRec* c = model.Child(top, i);
            const QString label = NodeText(*c, 0);
            if (label == QLatin1String("FirstName")) firstName = c;
            if (label == QLatin1String("FirstName") || label == QLatin1String("LastName") ||
                label == QLatin1String("Description"))
                shown << label + u'=' + NodeText(*c, 2);
        }
        if (firstName) {
            editor->SelectNode(firstName);
            editor->VT->scrollTo(model.IndexOf(firstName));
            shown << QStringLiteral("panel=") + editor->meSTRREF->placeholderText();
        }
        editor->resize(640, 480);
        QApplication::processEvents();
        SaveShot(editor, "install_adveditor.png");
        editor->reject();
    });
    sheet.Form->actAdvEdit->trigger();
    // The numbers alone get the game's text; LastName names no string of the table.
    shown.sort();
    QCOMPARE(shown, (QStringList{"Description=(12415) A small bird that scratches in the yard.",
                                 "FirstName=(12416) Chicken", "LastName=[0]", "panel=Chicken"}));
}

void TestGameInstall::OptionsKeepTheInstallSettings() {
    TFixtureGame game;
    TSheet sheet([&](const QString& folder) {
        Write(folder + QStringLiteral("Vesk.ini"), game.Settings().toStdString());
    });
    OnNextModal([&](QWidget* modal) {
        auto* options = qobject_cast<TfmOptions*>(modal);
        QVERIFY(options);
        QCOMPARE(options->leGameFolder->text(), game.Root());
        QCOMPARE(options->leUserFolder->text(), game.User());
        QCOMPARE(options->leHaks->text(), QStringLiteral("farm"));
        QCOMPARE(options->leGameFolder->placeholderText(), QStringLiteral("none found"));
        SaveShot(options, "install_options.png");
        options->leHaks->setText(QStringLiteral("farm; cep_top.hak ,"));
        options->cbLanguage->setCurrentText(QStringLiteral("FR"));
        QTest::keyClick(options, Qt::Key_Escape);
    });
    sheet.Form->ExecuteOptions();
    QCOMPARE(sheet.Form->Settings.Value("ExtraHaks"), std::string("farm;cep_top"));
    QCOMPARE(sheet.Form->Settings.Value("GameLanguage"), std::string("fr"));
    QCOMPARE(QString::fromStdString(sheet.Form->Settings.Value("GameFolder")), game.Root());
}

QTEST_MAIN(TestGameInstall)
#include "test_GameInstall.moc"
