// Draws each of the five dialogs, filled with typical rows, into PNG files of OUTDIR, so that
// their look can be checked by eye (dialog_shots OUTDIR; run with QT_QPA_PLATFORM=offscreen).

#include "documents/Class_EditHeader.h"
#include "documents/Class_NwnFile.h"
#include "documents/Class_PickList.h"
#include "documents/Class_PickPC.h"
#include "documents/Class_PickRes.h"
#include "documents/Class_PickResInto.h"
#include "ui/dialogs/Form_Changes.h"
#include "ui/dialogs/Form_EditHeader.h"
#include "ui/dialogs/Form_PickList.h"
#include "ui/dialogs/Form_PickPC.h"
#include "ui/dialogs/Form_PickRes.h"
#include "ui/dialogs/Form_PickResInto.h"
#include "ui/dialogs/QtUserInterface.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPixmap>
#include <QTemporaryDir>
#include <QThread>

#include <cstdio>

using namespace vesk;

namespace {

// Shows the window, lets its pending layout and paint events run, and saves a picture of it.
// Without processEvents the grab could come before the window has its final shape. The result says
// only whether the PNG was written.
bool Shoot(QWidget& w, const QDir& dir, const char* name) {
    w.show();
    QApplication::processEvents();
    QString path = dir.filePath(QString::fromLatin1(name) + ".png");
    bool ok = w.grab().save(path);
    std::printf("%s %s\n", ok ? "wrote" : "FAILED", qPrintable(path));
    w.hide();
    return ok;
}

// Makes a node record with nothing but its kind set, which is enough for a tree that is only
// drawn. The node it is handed to takes ownership.
std::unique_ptr<TLPNodeRec> Rec(const char* kind) {
    auto r = std::make_unique<TLPNodeRec>();
    r->Kind = kind;
    return r;
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QDir dir(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("."));
    // Creates the output folder itself, with its parents, because saving a pixmap does not create
    // folders.
    dir.mkpath(".");
    const std::vector<TResRow> rows = {
        {"module", "IFO"},         {"repute", "FAC"},     {"area001", "ARE"},
        {"area001", "GIT"},        {"appearance", "2DA"}, {"player_character", "BIC"},
        {"creaturepalstd", "ITP"}, {"nw_chicken", "UTC"}, {"readme", "TXT"},
        {"cloth028", "UTI"},
    };
    // Gathers the results with &=, which does not short-circuit: after one failed picture the rest
    // are still drawn, and the program ends with 1.
    bool ok = true;

    TPickRes res;
    res.Rows = rows;
    // Rows count from 0, so 5 is "player_character".
    res.Row = 5;
    // The user interface may be null here because no button is pressed and so no question comes
    // up.
    TfmPickRes fmRes(res, nullptr);
    ok &= Shoot(fmRes, dir, "PickRes");

    TPickResInto into;
    into.Rows = rows;
    // Names the resource the structure came from, which is row 5 of the list, so the dialog opens
    // on overwriting it.
    into.Preselect(true, "player_character", "BIC", "BIC ", "");
    TfmPickResInto fmInto(into, nullptr);
    ok &= Shoot(fmInto, dir, "PickResInto_replace");

    TPickResInto fresh;
    // The other state of the dialog: no old file, hence no rows, and a proposed name for the new
    // resource.
    fresh.Preselect(false, "", "", "BIC ", "Aribeth");
    TfmPickResInto fmFresh(fresh, nullptr);
    ok &= Shoot(fmFresh, dir, "PickResInto_new_package");

    TPickPC pc;
    // One very long player name and one empty one, to show how the columns cope with both.
    pc.Rows = {{"nwnnim_namelonger_player", "Aribeth", "de Tylmarande"},
               {"Annabelle", "Linu", "La'neral"},
               {"", "Daelan", "Red Tiger"}};
    TfmPickPC fmPC(pc);
    ok &= Shoot(fmPC, dir, "PickPC");

    TPickList list;
    list.ToDo = TPickList::SavePrompt;
    list.Root = std::make_unique<TPickListNode>();
    list.Root->Text = "000041 - Quick Save.sav";
    // Add returns a plain pointer to the new child while the tree keeps it, so these pointers hold
    // only as long as the tree does. The root and this resource node carry no record.
    TPickListNode* resNode = list.Root->Add("Module.IFO");
    TPickListNode* players = resNode->Add(PlayerListLabel, Rec("List"));
    TPickListNode* p1 = players->Add("(Tom) Aribeth de Tylmarande", Rec("Entry"));
    TPickListNode* assoc = p1->Add("AssociateList", Rec("List"));
    assoc->Add("Daelan Red Tiger", Rec("Entry"));
    players->Add("(Annabelle) Linu La'neral", Rec("Entry"));
    players->Add("Entry", Rec("Entry"));
    // Expansion and the current node are set in the data before the form is built from it.
    for (TPickListNode* n : {list.Root.get(), resNode, players, p1, assoc})
        n->Expanded = true;
    list.SetCurrent(p1);
    TfmPickList fmList(list);
    ok &= Shoot(fmList, dir, "PickList");

    TEditHeader header;
    header.Signature = "BIC ";
    header.Version = "V3.2";
    TfmEditHeader fmHeader(header);
    ok &= Shoot(fmHeader, dir, "EditHeader");

    // The question of "Select Resource" as the seam shows it (the text's "\r" are breaks).
    TQtUserInterface ui;
    // The runner stands in for the modal loop: it receives the finished box, takes the picture and
    // returns the answer. Nobody is there to press a button, so a real loop would never end.
    ui.SetModalRunner([&](QDialog& box) {
        ok &= Shoot(box, dir, "MessageDlg_confirmation");
        return int(QMessageBox::No);
    });
    ui.MessageDlg(NotItpLoadQuestion, TMsgDlgType::Confirmation, mbYes | mbNo);

    // The overwrite question with backups on, and the file dialog on a folder of characters.
    ui.SetModalRunner([&](QDialog& box) {
        ok &= Shoot(box, dir, "MessageDlg_overwrite");
        return int(QMessageBox::No);
    });
    ui.MessageDlg(OverwriteQuestion("/home/user/chars/hero.bic", 3), TMsgDlgType::Warning,
                  mbYes | mbNo);
    // A folder with long names, one name that is not UTF-8 and a sub-folder; Open with the
    // default filter, Save As with a proposed name.
    QTemporaryDir files;
    for (const char* name :
         {"a character with a long file name.bic", "hero.bic", "module.mod", "h\xe9ros.bic",
          "a character with a much longer file name than anyone types.utc"}) {
        // The odd name is written through its bytes: Qt's file classes cannot name it.
        const std::string path = files.path().toStdString() + "/" + name;
        if (FILE* out = std::fopen(path.c_str(), "wb")) {
            const std::string bytes(123456, 'x');
            std::fwrite(bytes.data(), 1, bytes.size(), out);
            std::fclose(out);
        }
    }
    QDir(files.path()).mkpath(QStringLiteral("saves"));
    // Makes a runner for one picture name. The name is captured by value, because the parameter is
    // gone by the time the runner is called; ok and dir live in main and go by reference.
    const auto shootDialog = [&](const char* name) {
        return [&ok, &dir, name](QDialog& d) {
            d.resize(620, 400);
            d.show();
            // Runs events for at least 40 times 10 ms, about 0.4 s, so that content arriving after
            // the window is shown can still get into the picture.
            for (int i = 0; i < 40; ++i) {
                QApplication::processEvents();
                QThread::msleep(10);
            }
            ok &= Shoot(d, dir, name);
            // Ends the dialog as cancelled, so no file is opened or written.
            return int(QDialog::Rejected);
        };
    };
    ui.SetModalRunner(shootDialog("FileDialog_open"));
    // Open gets a folder and no name; the save state below gets a full path as its name and no
    // folder.
    TFileDialogState state{OpenFilter, 1, "", files.path().toStdString()};
    ui.OpenFileDialog(state);
    ui.SetModalRunner(shootDialog("FileDialog_save"));
    TFileDialogState saveState{SaveFilter, 1, files.path().toStdString() + "/new hero.bic", ""};
    ui.SaveFileDialog(saveState);
    // QTemporaryDir cleans up through Qt's file classes, which cannot name this file. It is
    // removed by its bytes first, or the folder would stay behind.
    std::remove((files.path().toStdString() + "/h\xe9ros.bic").c_str());

    // Covers the three kinds of change: an added field has no old text, a removed one no new text.
    const std::vector<TFieldChange> changes = {
        {"FirstName", TFieldChangeKind::Changed, "STRREF -1 [0] \"testsorc\"",
         "STRREF -1 [0] \"Aribeth\""},
        {"Str", TFieldChangeKind::Changed, "UINT8 14", "UINT8 18"},
        {"ClassList:ClassLevel[0]", TFieldChangeKind::Changed, "INT16 15", "INT16 16"},
        {"FeatList Entry 41", TFieldChangeKind::Added, {}, "Entry code 1, 1 Elements"},
        {"LvlStatList Entry 15", TFieldChangeKind::Added, {}, "Entry code 0, 6 Elements"},
        {"Deity", TFieldChangeKind::Removed, "STRING \"Mystra\"", {}},
    };
    TfmChanges fmChanges("/home/player/testsorcpc1.bic", changes);
    ok &= Shoot(fmChanges, dir, "Changes");
    // The question of a save whose file changed on disk.
    ui.SetModalRunner([&](QDialog& box) {
        ok &= Shoot(box, dir, "FileChanged");
        return 0;
    });
    // The answer is ignored, as only the picture matters.
    ui.AskFileChanged(FileChangedQuestion("/home/player/testsorcpc1.bic"));

    return ok ? 0 : 1;
}
