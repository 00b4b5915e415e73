// Draws the main window on each skin (with and without a loaded character), the skin chooser,
// the options dialog and the about box into PNG files: main_shots OUTDIR.
#include "TestFolders.h"
#include "character/Class_NwnPC.h"
#include "documents/ScriptedUI.h"
#include "platform/Header_VersionRecord.h"
#include "structures/Header_NwnDataHL.h"
#include "ui/dialogs/QtUserInterface.h"
#include "ui/main/Form_About.h"
#include "ui/main/Form_Main.h"
#include "ui/main/Form_TextViewer.h"
#include "ui/main/Form_Options.h"
#include "ui/main/Form_PickSkin.h"
#include "ui/pages/Form_MinMax.h"
#include "ui/pages/Form_PickPortrait.h"

#include <QApplication>
#include <QTest>

#include <cstdio>

using namespace vesk;

namespace {

// Shows a widget, gives it 50 ms of event handling to be laid out and painted, then saves its
// picture and prints the path only if saving worked. The main function below calls it for a series
// of window states, going through the skins on one temporary program folder. For each skin the
// settings are rewritten, a new form is made and the sample character is loaded if its file
// exists. Dialogs and menus are drawn for the first skin only. Each state builds on the one
// before, so the order of the steps matters.
void Save(QWidget& widget, const QString& file) {
    widget.show();
    QTest::qWait(50);
    if (widget.grab().save(file)) std::printf("%s\n", qPrintable(file));
}

} // namespace

int main(int argc, char** argv) {
    // Qt needs the application object before any widget is made.
    QApplication app(argc, argv);
    InstallVersionRecord();
    const QString out =
        argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("/tmp/shots/main");
    // Saving a picture does not create missing folders, so the output folder has to exist first.
    QDir().mkpath(out);
    test::TProgramFolder folder;
    // TProgramFolder brings only skins and lists, so the portraits are copied in separately for
    // the portrait dialog.
    test::CopyTree(QStringLiteral(VESK_DATA_DIR "/Portraits"),
                   folder.Path() + QStringLiteral("Portraits"));
    const QString sample = QStringLiteral(VESK_SAMPLES_DIR "/rollnw_testsorcpc1.bic");

    // Each subfolder name counts as a skin. With none found the loop body never runs, so the
    // skins.front() calls inside it are always valid.
    const QStringList skins =
        QDir(folder.Path() + QStringLiteral("Skins")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& skin : skins) {
        // The file is truncated on each write, so it names only the current skin by the time the
        // form is made.
        test::WriteFile(folder.Path() + QStringLiteral("Vesk.ini"), "Skin=" + skin.toUtf8() + "\n");
        // Declared before the form, which is given its address, so it is destroyed after the form.
        test::TScriptedUI ui;
        TfmSkin form(&ui, folder.Path());
        // A skin whose form cannot be created gets no pictures. If that is the first skin, the
        // dialogs and menus are not drawn at all.
        if (!form.OnCreate_Form()) continue;
        form.PC->LoadLogLevel = 0;
        Save(form, out + QStringLiteral("/main_%1_empty.png").arg(skin));
        if (QFileInfo::exists(sample)) {
            // The answer is queued before the click, so it is waiting when the form asks for a
            // file.
            ui.OpenAnswers.push_back(test::TScriptedUI::TFileChoice{sample.toStdString(), 1});
            form.OnClick_Button(1);
            for (int page = 1; page <= PageCount; ++page) {
                form.OnClick_Button(page);
                Save(form, out + QStringLiteral("/main_%1_page%2.png").arg(skin).arg(page));
            }
            form.OnClick_Button(3);
            // A refused number: the box keeps the text and says why.
            form.FrameStats->edSTR->setFocus();
            // With the old text selected, the typed -5 replaces it instead of being added to it,
            // and Return then enters it.
            form.FrameStats->edSTR->selectAll();
            QTest::keyClicks(form.FrameStats->edSTR, QStringLiteral("-5"));
            QTest::keyClick(form.FrameStats->edSTR, Qt::Key_Return);
            Save(form, out + QStringLiteral("/main_%1_refused.png").arg(skin));
            form.OnClick_Button(3);
            // The feats filtered, held only.
            form.OnClick_Button(6);
            form.FrameFeats->edFilter->setText(QStringLiteral("spell"));
            Save(form, out + QStringLiteral("/main_%1_feats_filtered.png").arg(skin));
            // The text filter is still set, so this picture shows both filters together.
            form.FrameFeats->ckHeldOnly->setChecked(true);
            Save(form, out + QStringLiteral("/main_%1_feats_held.png").arg(skin));
            form.FrameFeats->ckHeldOnly->setChecked(false);
            form.FrameFeats->edFilter->clear();
            // A creature blueprint's stats, then the character again.
            const QString blueprint = QStringLiteral(VESK_SAMPLES_DIR "/rollnw_nw_chicken.utc");
            if (form.OpenFile(blueprint)) {
                form.OnClick_Button(3);
                Save(form, out + QStringLiteral("/main_%1_blueprint_stats.png").arg(skin));
            }
            // Opened again whether or not the blueprint could be, so the pictures that follow show
            // the character.
            form.OpenFile(sample);
            form.OnClick_Button(3);
            if (skin == skins.front()) {
                form.OnClick_Button(3);
                TfmMinMax minMax(&form);
                Save(minMax, out + QStringLiteral("/minmax.png"));
                TfmPickPortrait portraits(&ui, &form);
                portraits.PortraitsFolder = folder.Path() + QStringLiteral("Portraits/");
                Save(portraits, out + QStringLiteral("/pickportrait.png"));
                portraits.close();
                // The recent files: the sample and two more.
                for (const char* name : {"second.bic", "third.bic"}) {
                    // Copies under their own names give the recent list separate entries, and they
                    // vanish with the temporary folder.
                    const QString copy = folder.Path() + QLatin1String(name);
                    QFile::copy(sample, copy);
                    form.OpenFile(copy);
                }
                // The main menu must be up before its geometry is used to place the submenu beside
                // it. popup() returns at once, unlike exec(), so the code can go on to take the
                // picture.
                form.OnClick_Menu();
                QTest::qWait(50);
                QMenu* file = form.popMenu->actions().at(0)->menu();
                file->popup(form.popMenu->geometry().topRight());
                QTest::qWait(50);
                Save(*file, out + QStringLiteral("/menu_file.png"));
                form.mnRecent->popup(file->geometry().topRight() + QPoint(0, 20));
                QTest::qWait(50);
                Save(*form.mnRecent, out + QStringLiteral("/menu_recent.png"));
                form.mnRecent->close();
                file->close();
                form.popMenu->close();
                // The question on close, as the real message box draws it; Cancel keeps all.
                form.FrameVitals->edFirstName->setText(QStringLiteral("Changed"));
                // The edit box shows the new name, and this line puts the same name into the data
                // itself.
                SetElementText(form.PC->Data(), "FirstName", "Changed");
                TQtUserInterface qt(&form);
                // The runner stands in for a person: it saves the picture of the box and answers
                // Cancel, so close() does not wait for a click.
                qt.SetModalRunner([&](QDialog& box) {
                    Save(box, out + QStringLiteral("/question_unsaved.png"));
                    return int(QMessageBox::Cancel);
                });
                form.PC->Document.Owner = &qt;
                form.UpdateCaption();
                std::printf("caption: %s\n", qPrintable(form.windowTitle()));
                form.close();
                // qt lives only until the end of this block, so the document must be given back to
                // ui before then or its Owner would dangle.
                form.PC->Document.Owner = &ui;
                SetElementText(form.PC->Data(), "FirstName", "Ann");
                // Marked unchanged so that the form.close() at the end of the round has no unsaved
                // change to ask about.
                form.PC->Document.MarkUnchanged();
            }
        }
        // This part stands outside the check for the sample, so these pictures are drawn without
        // it too.
        if (skin == skins.front()) {
            TfmPickSkin picker(&form);
            picker.SkinsFolder = folder.Path() + QStringLiteral("Skins/");
            picker.PickedSkin = skin;
            Save(picker, out + QStringLiteral("/pickskin_preview.png"));
            picker.jpcTabs->setCurrentIndex(1);
            Save(picker, out + QStringLiteral("/pickskin_about.png"));
            TfmOptions options(&ui, &form);
            options.leLogname->setText(QStringLiteral("LoadITPLog.vesk.txt"));
            options.SetLevel(2);
            options.chChangesPackage->setChecked(true); // as the settings start
            options.chChangesPlayer->setChecked(true);
            Save(options, out + QStringLiteral("/options.png"));
            TfmAbout about(&form);
            Save(about, out + QStringLiteral("/about.png"));
            // The manual in Vesk's own viewer, a search under way.
            test::CopyTree(QStringLiteral(VESK_DATA_DIR "/Help"), folder.Path() + QStringLiteral("Help"));
            form.actHelp->trigger();
            // The viewer is tested first because the action may leave none behind.
            if (form.ManualViewer) {
                form.ManualViewer->edFind->setText(QStringLiteral("settings"));
                form.ManualViewer->Find(QStringLiteral("settings"));
                Save(*form.ManualViewer, out + QStringLiteral("/manual_viewer.png"));
                form.ManualViewer->close();
            }
            // The menu with its Tools part open.
            form.OnClick_Menu();
            QTest::qWait(50);
            form.popMenu->grab().save(out + QStringLiteral("/menu.png"));
            // Menu entries are found by position, so reordering the main menu changes which
            // submenu is opened here (index 2) and for the File picture (index 0).
            QMenu* tools = form.popMenu->actions().at(2)->menu();
            tools->popup(form.popMenu->geometry().topRight());
            QTest::qWait(50);
            if (tools->grab().save(out + QStringLiteral("/menu_tools.png")))
                std::printf("%s\n", qPrintable(out + QStringLiteral("/menu_tools.png")));
            tools->close();
            form.popMenu->close();
        }
        form.close();
    }
    return 0;
}
