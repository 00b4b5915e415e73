/*
 * Runs the main window of a character editor: start-up, one open document, its pages, the menu's
 * commands and the shutdown. OnCreate_Form has to succeed first, since it makes the character
 * object PC, the lists and the pages that the other methods use. Pages write to the character as
 * the user works; commands that save, compare, undo or replace it first call CommitSkillsEdit so
 * that unfinished edits count. Every open ends in OpenFinished, which shows page 1 or the blank
 * page, and UpdateCaption carries the unsaved mark. OnClose_Form stores the settings and then
 * frees PC.
 */
#include "ui/main/Form_Main.h"

#include "character/Class_NwnPC.h"
#include "character/Class_VeskLists.h"
#include "documents/Class_EditHeader.h"
#include "documents/Class_NwnFile.h"
#include "documents/Header_Settings.h"
#include "documents/TUserInterface.h"
#include "platform/Header_CodePage.h"
#include "platform/Header_FileNames.h"
#include "platform/Header_Shell.h"
#include "resources/Class_GameInstall.h"
#include "structures/Header_NwnData.h"
#include "structures/Header_TextKind.h"
#include "templates/Header_VeskParser.h"
#include "ui/adveditor/Form_AdvEdit.h"
#include "ui/main/Form_About.h"
#include "ui/main/Form_CheckCharacter.h"
#include "ui/main/Form_Options.h"
#include "ui/main/Form_PickSkin.h"
#include "ui/main/Form_Splash.h"
#include "ui/main/Header_GameInstall.h"
#include "ui/wizards/Form_CCW.h"
#include "ui/wizards/Form_CLW.h"
#include "ui/wizards/Header_CLWStrict.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QFormLayout>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QTextDocument>
#include <QTextEdit>
#include <QWindow>

#include <cstdlib>
#include <ctime>

namespace vesk {

// Names the window constructed last; it is null before the first one and after that window is
// destroyed.
TfmSkin* fmSkin = nullptr;

const char* const NoSkinMessage = "Could not find a skin to display Vesk! Exiting.";
const char* const NoLogBeforeLoadMessage =
    "You must load a character before the logfile can\rbe displayed. The logfile shows the "
    "results of\rVesk loading your character's data.";

std::string LogNotFoundMessage(const std::string& fileName) {
    return "The logfile, " + fileName +
           ", could not\rbe found. Make certain you haven't turned "
           "off the\rlogfile option (Tools: Options).";
}

std::string NoViewerMessage(const std::string& what) {
    return "There is no program on this system to open\r" + what + ".";
}

const char* const SecondGameMessage =
    "This file was written by Neverwinter Nights 2: its texts are read\ras UTF-8. The "
    "character sheet is made for the first game, so its\rnames, lists and rules may not "
    "match this file. The Advanced\rEditor shows every field as it is.";

std::string NoManualMessage(const std::string& fileName) {
    return "The manual, " + fileName + ",\ris not there. Installing Vesk again brings it back.";
}

std::string RecentGoneMessage(const std::string& fileName) {
    return "The file " + fileName +
           "\ris no longer there. It has been taken off the\rlist of "
           "recent files.";
}

// Gives the zero-based choice the wizard starts on. Tag 2 gives 0 for an empty box and 1 for a
// filled one. Tag 12 gives 2 for a filled box, and for an empty one 2 if adding a level is
// enabled, else 0. Any other tag, such as the 0 passed for an audit finding, gives 4.
int CLWPreselection(int tag, bool boxEmpty, bool addLevelEnabled) {
    if (tag >= 1 && tag <= 3) return boxEmpty ? 0 : 1;
    if (tag >= 11 && tag <= 13) return !boxEmpty || addLevelEnabled ? 2 : 0;
    return 4;
}

namespace {

/// The busy cursor through the window's interface, for one scope.
class TBusy {
public:
    explicit TBusy(TUserInterface* ui) : UI(ui) {
        if (UI) UI->BeginHourglass();
    }
    ~TBusy() { Restore(); }
    TBusy(const TBusy&) = delete;
    TBusy& operator=(const TBusy&) = delete;
    // Ends the busy cursor early, for example before a message the user must answer. Setting UI to
    // null makes a second call, and the destructor after it, do nothing, so each Begin gets
    // exactly one End.
    void Restore() {
        if (UI) UI->EndHourglass();
        UI = nullptr;
    }

private:
    TUserInterface* UI;
};

/// File names cross to the core as the file system's own bytes; in a QString they are carried
/// without a loss (PathText), also when they are not UTF-8.
std::string FileNameBytes(const QString& name) {
    return PathBytes(name);
}
QString FileNameText(const std::string& name) {
    return PathText(name);
}
/// A file name as the carrier holds it, made absolute from the folder Vesk runs in.
QString AbsoluteFileName(const std::string& name) {
    return PathText(JoinPath(CurrentFolder(), name));
}

QStringList ToQtList(const std::vector<std::string>& texts) {
    QStringList out;
    out.reserve(static_cast<qsizetype>(texts.size()));
    for (const std::string& text : texts)
        out.push_back(ToQt(text));
    return out;
}

// Entry 3 uses the keys "Recent3" for the file and "Recent3 Player" for the character picked
// inside it.
std::string RecentKey(int n, bool player) {
    return "Recent" + std::to_string(n) + (player ? " Player" : "");
}

// One file with two different picks makes two entries. Without a pick on either side the file name
// alone decides. Names is not compared, so an entry whose character has another name by now still
// counts as the same.
bool SameRecent(const TRecentFile& a, const TRecentFile& b) {
    return a.FileName == b.FileName && a.Pick.Valid() == b.Pick.Valid() &&
           (!a.Pick.Valid() ||
            (a.Pick.FromList == b.Pick.FromList && SameText(a.Pick.ListLabel, b.Pick.ListLabel) &&
             a.Pick.Index == b.Pick.Index));
}

} // namespace

// ---- recent files --------------------------------------------------------------------------

std::vector<TRecentFile> ReadRecentFiles(const TIniFile& settings) {
    std::vector<TRecentFile> files;
    // A slot without a name is skipped, not taken as the end of the list, so a gap in the settings
    // does not hide the entries after it.
    for (int n = 1; n <= RecentFileCount; ++n) {
        const std::string name = settings.Value(RecentKey(n, false));
        if (name.empty()) continue;
        TRecentFile file;
        file.FileName = FileNameText(name);
        // "player|List|index|names" or "list|List|index|names".
        const QList<QByteArray> parts =
            QByteArray::fromStdString(settings.Value(RecentKey(n, true))).split('|');
        // The names come last because they may contain the separator themselves: "player|L|2|A|B"
        // gives index 2 and, joined again from part 3 on, the names "A|B". A value with fewer than
        // four parts leaves the entry without a pick.
        if (parts.size() >= 4) {
            bool number = false;
            file.Pick.FromList = parts[0] == "list";
            file.Pick.ListLabel = parts[1].toStdString();
            file.Pick.Index = parts[2].toInt(&number);
            file.Pick.Names = parts.mid(3).join('|').toStdString();
            // An index that is no number or an unknown first word discards the whole pick but
            // keeps the file, which can still be opened and its character chosen again.
            if (!number || (parts[0] != "list" && parts[0] != "player")) file.Pick = TListPick();
        }
        files.push_back(file);
    }
    return files;
}

void WriteRecentFiles(TIniFile& settings, const std::vector<TRecentFile>& files) {
    // Every slot is visited, not just those in use. With two files the keys from 3 on are removed;
    // otherwise entries of a longer list written earlier would come back at the next start. For
    // the same reason a file without a pick removes its Player key, which may belong to the file
    // that held the slot before.
    for (int n = 1; n <= RecentFileCount; ++n) {
        const std::size_t i = static_cast<std::size_t>(n - 1);
        if (i >= files.size()) {
            settings.RemoveName(RecentKey(n, false));
            settings.RemoveName(RecentKey(n, true));
            continue;
        }
        settings.SetValue(RecentKey(n, false), FileNameBytes(files[i].FileName));
        const TListPick& pick = files[i].Pick;
        if (pick.Valid())
            settings.SetValue(RecentKey(n, true), std::string(pick.FromList ? "list" : "player") +
                                                      "|" + pick.ListLabel + "|" +
                                                      std::to_string(pick.Index) + "|" +
                                                      pick.Names);
        else
            settings.RemoveName(RecentKey(n, true));
    }
}

QString RecentFolderText(const QString& fileName) {
    // Worked out on the bytes: Qt's own path classes cannot keep a name that is not UTF-8.
    QString folder = DisplayPath(ParentFolder(JoinPath(CurrentFolder(), PathBytes(fileName))));
    // Home is shortened to "~" only as a whole path part: the slash in the comparison keeps
    // "/home/user2/x" from being taken for a folder inside "/home/user".
    const QString home = DisplayPath(HomeFolder());
    if (!home.isEmpty() && home != QLatin1String("/") &&
        (folder == home || folder.startsWith(home + u'/')))
        folder = u'~' + folder.mid(home.size());
    folder = QDir::toNativeSeparators(folder);
    // A deep folder keeps its start and its end.
    constexpr int longest = 48;
    // 16 characters of the start, three dots and the last 29 make exactly 48. A text of 60
    // characters thus loses 15 from its middle.
    if (folder.size() > longest)
        folder = folder.left(16) + QStringLiteral("...") + folder.right(longest - 19);
    return folder;
}

// An entry already in the list moves to the front instead of appearing twice, and the oldest falls
// off beyond RecentFileCount. File must not refer to an element of Files, because the erase would
// move or destroy it before it is inserted.
void AddRecentFile(std::vector<TRecentFile>& files, const TRecentFile& file) {
    std::erase_if(files, [&](const TRecentFile& f) { return SameRecent(f, file); });
    files.insert(files.begin(), file);
    if (files.size() > static_cast<std::size_t>(RecentFileCount))
        files.resize(static_cast<std::size_t>(RecentFileCount));
}

// ---- construction ------------------------------------------------------------------------

TfmSkin::TfmSkin(TUserInterface* ui, const QString& programFolder, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint), UI(ui), ProgramFolder(programFolder) {
    // Other methods append names such as "Help/Manual.html" directly, so the folder must end in a
    // slash. An empty folder stays empty, which leaves those names relative.
    if (!ProgramFolder.isEmpty() && !ProgramFolder.endsWith(u'/')) ProgramFolder += u'/';
    setObjectName(QStringLiteral("fmSkin"));
    setWindowTitle(QStringLiteral("Vesk"));
    setFixedSize(510, 370);
    OpenFileHook = [](const QString& file) { return OpenLocalFile(file); };
    OpenAddressHook = [](const QUrl& address) { return OpenAddress(address); };
    // The menu is assembled from the actions, so they must exist before CreateMenu runs. PC and
    // the pages do not exist yet; OnCreate_Form makes them.
    CreateControls();
    CreateActions();
    CreateMenu();
    setAcceptDrops(true);
    // The filter sits on the application because drops, key presses and mouse releases reach the
    // child widgets first. eventFilter sorts out what belongs to this window.
    qApp->installEventFilter(this);
    fmSkin = this;
}

TfmSkin::~TfmSkin() {
    qApp->removeEventFilter(this);
    // If another window was constructed later, fmSkin names that one and must stay.
    if (fmSkin == this) fmSkin = nullptr;
}

void TfmSkin::CreateControls() {
    // The background picture is made first and so lies beneath the buttons and the panel, which
    // are created after it. Where nothing covers it, a mouse press drags the window, which has no
    // title bar of its own.
    imgForm = new TImage32(this);
    imgForm->setObjectName(QStringLiteral("imgForm"));
    imgForm->setGeometry(0, 0, 510, 370);
    connect(imgForm, &TImage32::MouseDown, this, [this] { OnMouseDown_FakeCaption(); });

    for (int tag = 1; tag <= PageCount; ++tag) {
        auto* button = new TImage32(this);
        button->setObjectName(QStringLiteral("img_0%1").arg(tag));
        button->Tag = tag;
        // The buttons stand 40 pixels apart from y = 32: tag 1 at 32, tag 3 at 112. img_0 counts
        // from 0 while tags count from 1.
        button->setGeometry(16, 32 + 40 * (tag - 1), 130, 40);
        button->setCursor(Qt::PointingHandCursor);
        connect(button, &TImage32::Click, this, [this, tag] { OnClick_Button(tag); });
        img_0[tag - 1] = button;
    }
    img__menu = new TImage32(this);
    img__menu->setObjectName(QStringLiteral("img__menu"));
    img__menu->setGeometry(8, 4, 40, 10);
    connect(img__menu, &TImage32::Click, this, &TfmSkin::OnClick_Menu);
    connect(img__menu, &TImage32::MouseDown, this, [this](Qt::MouseButton button) {
        // A right press opens the menu at the mouse; a left click goes through Click to
        // OnClick_Menu, which opens it below the button.
        if (button == Qt::RightButton) popMenu->popup(QCursor::pos());
    });
    img__min = new TImage32(this);
    img__min->setObjectName(QStringLiteral("img__min"));
    img__min->setGeometry(480, 4, 11, 10);
    connect(img__min, &TImage32::Click, this, &QWidget::showMinimized);
    img__done = new TImage32(this);
    img__done->setObjectName(QStringLiteral("img__done"));
    img__done->setGeometry(495, 4, 11, 10);
    connect(img__done, &TImage32::Click, this, &QWidget::close);

    FramePanel = new QWidget(this);
    FramePanel->setObjectName(QStringLiteral("FramePanel"));
    FramePanel->setGeometry(146, 32, 350, 320);
    FramePanel->setFocusPolicy(Qt::StrongFocus);
}

void TfmSkin::CreateActions() {
    // Makes one action owned by the window. The object name is how it can be looked up, and an
    // omitted key leaves it without a shortcut.
    auto action = [this](const char* name, const char* caption, QKeySequence key = {}) {
        auto* a = new QAction(QString::fromLatin1(caption), this);
        a->setObjectName(QLatin1String(name));
        if (!key.isEmpty()) a->setShortcut(key);
        a->setShortcutContext(Qt::WindowShortcut);
        addAction(a); // shortcuts work while the menu is closed
        return a;
    };
    actFileOpen = action("actFileOpen", "&Open...", QKeySequence(Qt::CTRL | Qt::Key_O));
    actFileSave = action("actFileSave", "&Save", QKeySequence(Qt::CTRL | Qt::Key_S));
    actFileSaveAs =
        action("actFileSaveAs", "Save &As...", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S));
    actEditUndo = action("actEditUndo", "&Undo", QKeySequence(Qt::CTRL | Qt::Key_Z));
    actEditRedo = action("actEditRedo", "&Redo", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z));
    // setShortcuts replaces the key given above, so that key is repeated here beside Ctrl+Y.
    // eventFilter knows Ctrl+Y as well; a change of the redo keys concerns both places.
    actEditRedo->setShortcuts(
        {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y)});
    actEditCut = action("actEditCut", "Cu&t", QKeySequence(Qt::CTRL | Qt::Key_X));
    actEditCopy = action("actEditCopy", "&Copy", QKeySequence(Qt::CTRL | Qt::Key_C));
    actEditPaste = action("actEditPaste", "&Paste", QKeySequence(Qt::CTRL | Qt::Key_V));
    actSearchFind = action("actSearchFind", "&Find...", QKeySequence(Qt::CTRL | Qt::Key_F));
    actSearchReplace = action("actSearchReplace", "&Replace");
    actViewChanges = action("actViewChanges", "&Changes...");
    actAdvEdit =
        action("actAdvEdit", "&Advanced Editor", QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_A));
    actLog = action("actLog", "&View Log", QKeySequence(Qt::CTRL | Qt::Key_G));
    actWayboard = action("actWayboard", "&Wayboard", QKeySequence(Qt::CTRL | Qt::Key_T));
    actHeader = action("actHeader", "Edit &Header", QKeySequence(Qt::CTRL | Qt::Key_H));
    actCLW = action("actCLW", "Classes && Levels &Wiz", QKeySequence(Qt::CTRL | Qt::Key_W));
    actCCW = action("actCCW", "Char Converter Wi&z", QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_W));
    actCheck = action("actCheck", "Check &Character...");
    actOptions = action("actOptions", "&Options...", QKeySequence(Qt::Key_F9));
    actSkins = action("actSkins", "S&kins...", QKeySequence(Qt::CTRL | Qt::Key_K));
    actHelp = action("actHelp", "Online &Manual", QKeySequence(Qt::Key_F1));
    actAbout = action("actAbout", "&About", QKeySequence(Qt::CTRL | Qt::Key_F1));
    actMenu = action("actMenu", "Menu", QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_Z));

    connect(actFileOpen, &QAction::triggered, this, &TfmSkin::ExecuteFileOpen);
    connect(actFileSave, &QAction::triggered, this, &TfmSkin::ExecuteSave);
    connect(actFileSaveAs, &QAction::triggered, this, &TfmSkin::ExecuteFileSave);
    connect(actEditUndo, &QAction::triggered, this, [this] { ExecuteUndo(false); });
    connect(actEditRedo, &QAction::triggered, this, [this] { ExecuteUndo(true); });
    connect(actEditCut, &QAction::triggered, this, [this] { EditCommand("cut"); });
    connect(actEditCopy, &QAction::triggered, this, [this] { EditCommand("copy"); });
    connect(actEditPaste, &QAction::triggered, this, [this] { EditCommand("paste"); });
    connect(actSearchFind, &QAction::triggered, this, &TfmSkin::SearchFind);
    connect(actSearchReplace, &QAction::triggered, this, &TfmSkin::SearchReplace);
    connect(actViewChanges, &QAction::triggered, this, &TfmSkin::ExecuteViewChanges);
    connect(actAdvEdit, &QAction::triggered, this, &TfmSkin::actAdvEditExecute);
    connect(actLog, &QAction::triggered, this, &TfmSkin::ShowLog);
    connect(actWayboard, &QAction::triggered, this, &TfmSkin::actWayboardExecute);
    connect(actHeader, &QAction::triggered, this, &TfmSkin::actHeaderExecute);
    // The lambda drops the checked flag that triggered sends. Connected directly, the flag would
    // arrive as the tag parameter.
    connect(actCLW, &QAction::triggered, this, [this] { actCLWExecute(); });
    connect(actCCW, &QAction::triggered, this, &TfmSkin::actCCWExecute);
    // The audit by the install's tables; a finding chosen opens its page or the journal.
    connect(actCheck, &QAction::triggered, this, [this] {
        if (!DocumentLoaded()) return;
        TfmCheckCharacter check(PC->Data(), CurrentInstall(), this);
        if (check.exec() != QDialog::Accepted) return;
        // A nonzero page is shown directly. 0 means that the finding is mended in the wizard,
        // which then gets the finding's level.
        if (const int page = FixPage(check.ChosenPlace()))
            ShowPage(page);
        else
            actCLWExecute(0, false, check.ChosenLevel());
    });
    connect(actOptions, &QAction::triggered, this, &TfmSkin::ExecuteOptions);
    connect(actSkins, &QAction::triggered, this, &TfmSkin::ExecuteSkins);
    connect(actHelp, &QAction::triggered, this, &TfmSkin::OnClick_Help);
    connect(actAbout, &QAction::triggered, this, &TfmSkin::ExecuteAbout);
    connect(actMenu, &QAction::triggered, this, &TfmSkin::OnClick_Menu);
}

void TfmSkin::CreateMenu() {
    popMenu = new QMenu(this);
    popMenu->setObjectName(QStringLiteral("popMenu"));
    QMenu* file = popMenu->addMenu(QStringLiteral("&File"));
    file->addAction(actFileOpen);
    mnRecent = file->addMenu(QStringLiteral("Open &Recent"));
    mnRecent->setObjectName(QStringLiteral("mnRecent"));
    // Disabled until FillRecentMenu finds at least one entry.
    mnRecent->setEnabled(false);
    file->addAction(actFileSave);
    file->addAction(actFileSaveAs);
    QMenu* edit = popMenu->addMenu(QStringLiteral("&Edit"));
    edit->addAction(actEditUndo);
    edit->addAction(actEditRedo);
    edit->addSeparator();
    edit->addAction(actEditCut);
    edit->addAction(actEditCopy);
    edit->addAction(actEditPaste);
    edit->addSeparator();
    edit->addAction(actSearchFind);
    edit->addAction(actSearchReplace);
    QMenu* view = popMenu->addMenu(QStringLiteral("&View"));
    view->addAction(actViewChanges);
    QMenu* tools = popMenu->addMenu(QStringLiteral("&Tools"));
    tools->addAction(actAdvEdit);
    tools->addSeparator();
    tools->addAction(actLog);
    tools->addAction(actWayboard);
    tools->addAction(actHeader);
    tools->addAction(actCLW);
    tools->addAction(actCCW);
    tools->addAction(actCheck);
    tools->addSeparator();
    tools->addAction(actOptions);
    tools->addAction(actSkins);
    QMenu* help = popMenu->addMenu(QStringLiteral("&Help"));
    help->addAction(actHelp);
    help->addAction(actAbout);
    connect(popMenu, &QMenu::aboutToShow, this, &TfmSkin::popMenuPopup);
}

void TfmSkin::CreatePages() {
    // All pages are children of FramePanel and lie on top of one another; ShowPage brings the
    // wanted one to the front.
    FrameBlank = new TFrameBlank(FramePanel);
    FrameVitals = new TFrameVitals(FramePanel);
    FrameAppearance = new TFrameAppearance(FramePanel);
    FrameStats = new TFrameStats(FramePanel);
    FrameClasses = new TFrameClasses(FramePanel);
    // The class and level boxes open the Classes and Levels Wizard, preselected by the box.
    for (TClickEdit* box : {FrameClasses->edClass1, FrameClasses->edClass2, FrameClasses->edClass3,
                            FrameClasses->edLevel1, FrameClasses->edLevel2, FrameClasses->edLevel3})
        connect(box, &TClickEdit::Click, this, [this, box] {
            // The boxes can be clicked whether or not a character is loaded, so the action's state
            // is asked here. The box's tag and whether it is empty decide the wizard's first
            // choice through CLWPreselection.
            if (actCLW->isEnabled()) actCLWExecute(ControlTag(box), box->text().isEmpty());
        });
    FrameSkills = new TFrameSkills(FramePanel);
    FrameFeats = new TFrameFeats(FramePanel);
    FrameAbilities = new TFrameAbilities(FramePanel);
    FrameInventory = new TFrameInventory(FramePanel);
    // Frames made inside the panel would all show, the last one on top: until a character is
    // loaded only the blank page does.
    for (QWidget* page :
         std::initializer_list<QWidget*>{FrameVitals, FrameAppearance, FrameStats, FrameClasses,
                                         FrameSkills, FrameFeats, FrameAbilities, FrameInventory})
        page->hide();
}

// ---- start-up ----------------------------------------------------------------------------

bool TfmSkin::OnCreate_Form() {
    // The order of the steps matters. The program folder is set before the lists are read, the
    // settings before the game install they describe, and the lists are final before
    // FillChoiceLists copies them into the pages. The pages exist before the skin is applied to
    // the window. The busy cursor and the splash window cover all of it, and both are ended on the
    // failing path as well.
    TBusy busy(UI);
    TfmSplash splash;
    splash.show();
    QCoreApplication::processEvents();
    splash.StartFade();

    std::srand(static_cast<unsigned>(std::time(nullptr)));

    // The core reads its lists from the program folder: tell it before the lists are made.
    vesk::SetProgramFolderPath(FileNameBytes(ProgramFolder));
    PC = std::make_unique<TNwnPC>(UI);
    Lists = std::make_unique<TVeskLists>();

    IpcMessage = RegisterMessage(IpcMessageName);
    Ipc = std::make_unique<TIpcEndpoint>();
    // Until a task pad is started, a secret no one was given: nothing is taken.
    WayboardSecret = MakeIpcSecret();
    Ipc->Secret = WayboardSecret;
    Ipc->OnMessage = [this](quintptr code, quintptr lParam) { OnIpcMessage(code, lParam); };
    Ipc->OnCopyData = [this](TWindowHandle sender, quint32 word, const QByteArray& text) {
        OnIpcText(sender, word, text);
    };

    EnableDocumentActions();

    SettingsPlace = SettingsPlaceOf(ProgramFolder, QStringLiteral("Vesk.ini"));
    LoadSettings(Settings, SettingsPlace);
    ApplyCodePageSetting(Settings);
    // The user's own install, when one is found, names what the shipped lists name.
    if (StartGameInstall(InstallSettingsOf(Settings))) {
        // The first lists were made before the install was known. They are made again, and PC
        // reloads its own, so that both use the install's names; no page exists yet that would
        // need refilling.
        Lists = std::make_unique<TVeskLists>();
        PC->ReloadLists();
    }
    ReadDesktopSettings();

    CreatePages();

    InitSkinTables(*this);
    if (!LoadSkin(*this, SkinName, true)) {
        // Splash and busy cursor go before the message, so that it is neither covered nor shown
        // under a waiting cursor. FStarted stays unset on this path.
        splash.close();
        busy.Restore();
        if (UI) UI->ShowMessageBox(NoSkinMessage, TMsgDlgType::Error, std::string());
        return false;
    }
    ApplySkin(*this);

    FillChoiceLists();
    StartWayboardIfWanted();

    splash.close();
    FStarted = true;
    return true;
}

// Adds to what the controls already hold, so they must be empty: after CreatePages they are, and
// ReloadChoiceLists clears them first. Calling this twice in a row would double every list.
void TfmSkin::FillChoiceLists() {
    FrameVitals->cbGender->addItems(ToQtList(Lists->ListValues("genders")));
    FrameVitals->cbRace->addItems(ToQtList(Lists->ListValues("races")));
    FrameAppearance->cbPortraitId->addItems(ToQtList(Lists->ListValues("npcportraits")));
    FrameAppearance->cbSoundSet->addItems(ToQtList(Lists->ListValues("soundsets")));
    FrameAppearance->cbAppearance->addItems(ToQtList(Lists->ListValues("appearances")));
    const QStringList domains = ToQtList(Lists->ListValues("domains"));
    FrameClasses->cbDomain1->addItems(domains);
    FrameClasses->cbDomain2->addItems(domains);
    FrameStats->cbMoveRate->addItems(ToQtList(Lists->ListValues("moverates")));
    for (const QString& skill : ToQtList(Lists->ListValues("Skills")))
        FrameSkills->InsertRow(skill, QString());
    FrameFeats->AddFeats(ToQtList(Lists->ListValues("Feats")));
    // A freshly filled list shows no choice until a character is loaded.
    for (QComboBox* combo : FramePanel->findChildren<QComboBox*>())
        combo->setCurrentIndex(-1);
}

void TfmSkin::ReloadChoiceLists() {
    // A document is loaded: emptying and filling the boxes again must not write their
    // passing choices into it.
    TFrameBase::TFilling vitals(*FrameVitals), appearance(*FrameAppearance), stats(*FrameStats),
        classes(*FrameClasses), skills(*FrameSkills), feats(*FrameFeats);
    // Replaces the lists and refills the controls, which then show no choice. The caller must have
    // a page read the character again; OpenFinished does so by showing page 1. The fill guards
    // above last to the end of the method and so cover the clearing as well as the refilling.
    Lists = std::make_unique<TVeskLists>();
    PC->ReloadLists();
    for (QComboBox* combo :
         {FrameVitals->cbGender, FrameVitals->cbRace, FrameAppearance->cbPortraitId,
          FrameAppearance->cbSoundSet, FrameAppearance->cbAppearance, FrameClasses->cbDomain1,
          FrameClasses->cbDomain2, FrameStats->cbMoveRate})
        combo->clear();
    FrameSkills->vlSkills->setRowCount(0);
    FrameFeats->clFeats->clear();
    FillChoiceLists();
}

void TfmSkin::StartWayboardIfWanted() {
    TIniFile wayboard;
    if (!LoadSettings(wayboard, SettingsPlaceOf(ProgramFolder, QStringLiteral("Wayboard.ini"))))
        return;
    // Starting goes through the action, so it takes the same path as the menu command. If
    // LoadSettings answers false, or the value is anything but "true" in whatever case, nothing
    // starts.
    if (LowerCase(wayboard.Value("Wayboard Startup")) == "true") actWayboard->trigger();
}

// ---- task pad ----------------------------------------------------------------------------

void TfmSkin::actWayboardExecute() {
    if (!Ipc) return;
    // A known window may belong to a task pad that ended without a goodbye, so it is pinged before
    // it is asked to come forward. If no answer comes the handle is forgotten and this call ends
    // there.
    if (WayboardWindow) {
        if (PingPartner(WayboardWindow, Ipc->Handle(), IpcTimeout))
            NotifyPartner(WayboardWindow, IpcRaise, 0, IpcTimeout);
        else
            WayboardWindow = 0; // gone: the next use starts a new one
        return;
    }
#ifdef Q_OS_WIN
    const QString program = ProgramFolder + QStringLiteral("Wayboard.exe");
#else
    const QString program = ProgramFolder + QStringLiteral("Wayboard");
#endif
    // Arguments go to the program as they are (no shell), so a skin name with blanks arrives
    // whole; our place on the screen lets the task pad sit beside us. The task pad announces
    // itself; nothing waits for it here. Only the task pad started here is answered: it gets
    // a secret made for this start, on its standard input.
    const QRect place = frameGeometry();
    WayboardSecret = MakeIpcSecret();
    Ipc->Secret = WayboardSecret;
    StartWithSecret(program,
                    {QString::number(Ipc->Handle()), SkinName,
                     QStringLiteral("--beside=%1,%2,%3,%4")
                         .arg(place.x())
                         .arg(place.y())
                         .arg(place.width())
                         .arg(place.height())},
                    ProgramFolder, WayboardSecret);
}

void TfmSkin::OnIpcMessage(quintptr code, quintptr lParam) {
    // For an announcement lParam is the task pad's window handle. It is kept as the one partner
    // whose texts OnIpcText answers, until a goodbye or a failed ping clears it.
    if (code == IpcAnnounce) {
        // The announcement carried the secret (the endpoint takes nothing else): what is sent
        // to the task pad carries it too.
        WayboardWindow = lParam;
        SetPartnerSecret(WayboardWindow, WayboardSecret);
    } else if (code == IpcRaise) {
        if (isMinimized()) showNormal();
        raise();
        activateWindow();
    } else if (code == IpcGoodbye) {
        WayboardWindow = 0;
    }
}

void TfmSkin::OnIpcText(TWindowHandle sender, quint32 dataWord, const QByteArray& text) {
    // Only the task pad that announced itself is answered; a block of another protocol or
    // from anyone else changes nothing and gets no reply.
    if (dataWord != IpcMessage || sender == 0 || sender != WayboardWindow || !PC || !Ipc) return;
    const std::string request = text.toStdString();
    // The request is a template: its markers are replaced by values of the character, escaped for
    // HTML. A marker can also write, so the character may differ after this line, and the page and
    // the caption are brought up to date below.
    const std::string value =
        ExpandTemplate(PC->Data(), request, TemplateMarkers, TValueEscape::Html);
    // A write changed the character under the page shown: show its new values, so that the
    // page does not write its old ones back.
    if (LowerCase(request).find("%{itp:") != std::string::npos && DocumentLoaded() &&
        CurrentPage >= 1 && CurrentPage <= PageCount && PageNames[CurrentPage])
        PageNames[CurrentPage]->FrameEnter();
    SendTextTo(sender, Ipc->Handle(), QByteArray::fromStdString(value), IpcTimeout);
    // The unsaved mark follows a write at once, not at the user's next click.
    UpdateCaption();
}

QString TfmSkin::SettingValue(const QString& name) const {
    return FileNameText(Settings.Value(FileNameBytes(name)));
}

// ---- document state ----------------------------------------------------------------------

bool TfmSkin::DocumentLoaded() const {
    // PC is null before OnCreate_Form and after OnClose_Form, so the question may be asked at any
    // time in the window's life.
    return PC && PC->Loaded();
}

void TfmSkin::EnableDocumentActions() {
    const bool loaded = DocumentLoaded();
    for (QAction* a :
         {actFileSave, actFileSaveAs, actViewChanges, actLog, actCLW, actCCW, actHeader, actCheck})
        a->setEnabled(loaded);
}

void TfmSkin::popMenuPopup() {
    const bool loaded = DocumentLoaded();
    for (QAction* a :
         {actFileSave, actFileSaveAs, actViewChanges, actLog, actCLW, actHeader, actCheck})
        a->setEnabled(loaded);
}

// ---- pages -------------------------------------------------------------------------------

void TfmSkin::OnClick_Button(int tag) {
    if (tag < 1 || tag > PageCount) return;
    if (!DocumentLoaded()) {
        // Without a character a page button first offers to open one. The action runs to its end
        // before trigger returns, and a successful open has then shown page 1 already; the page
        // asked for follows below. If nothing was opened, the blank page stays.
        actFileOpen->trigger();
        if (!DocumentLoaded()) return;
    }
    CommitSkillsEdit();
    ShowPage(tag);
}

void TfmSkin::ShowPage(int page) {
    if (page < 1 || page > PageCount || Skin.Empty()) return;
    // All buttons go back to their normal picture before the chosen one gets its pressed picture,
    // so no record of the former page is needed. PageButtons counts from 0, PageNames and
    // PageNameTexts from 1.
    for (int p = 1; p <= PageCount; ++p)
        PageButtons[p - 1]->SetPicture(Skin.SkinImages[Skin.PageButtonImageIndex(p, false)]);
    PageButtons[page - 1]->SetPicture(Skin.SkinImages[Skin.PageButtonImageIndex(page, true)]);
    TFrameBase* frame = PageNames[page];
    // The page reads the character before it is shown and so does not appear with old values. The
    // former page is not hidden; raise() lays the new one over it.
    frame->FrameEnter();
    frame->show();
    frame->raise();
    imgForm->SetPicture(Skin.Image(std::string("form_") + PageNameTexts[page]));
    CurrentPage = page;
}

void TfmSkin::ShowNoPage() {
    // 0 stands for no page. ExecuteUndo and OnIpcText test it before they refresh a page, and it
    // is set even without a skin, where only the pictures are left alone.
    CurrentPage = 0;
    HideAllPages();
    FrameBlank->show();
    if (Skin.Empty()) return;
    for (int p = 1; p <= PageCount; ++p)
        PageButtons[p - 1]->SetPicture(Skin.SkinImages[Skin.PageButtonImageIndex(p, false)]);
    imgForm->SetPicture(Skin.Image("form"));
}

void TfmSkin::HideAllPages() {
    for (int page = 1; page <= PageCount; ++page)
        if (PageNames[page]) PageNames[page]->hide();
}

void TfmSkin::ClearAllPages() {
    for (TFrameBase* frame :
         std::initializer_list<TFrameBase*>{FrameVitals, FrameAppearance, FrameStats, FrameClasses,
                                            FrameSkills, FrameFeats, FrameInventory})
        frame->ClearPage();
}

// Finishes what the user is still typing, so that a save, a comparison, an undo or a page change
// sees it. The two keys go straight to the skills grid, whichever widget has the focus, and
// sendEvent handles each before it returns; it does not take the events over, so they can live on
// the stack.
void TfmSkin::CommitSkillsEdit() {
    QTableWidget* grid = FrameSkills->vlSkills;
    QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
    QCoreApplication::sendEvent(grid, &down);
    QKeyEvent up(QEvent::KeyPress, Qt::Key_Up, Qt::NoModifier);
    QCoreApplication::sendEvent(grid, &up);
    // Number boxes write when the user is done with them; a switch or a save is that moment.
    for (TFrameBase* frame : PageNames)
        if (frame) frame->CommitEdits();
}

// ---- commands ----------------------------------------------------------------------------

bool TfmSkin::OpenCharacter(const std::string& fileName, const TListPick* pick) {
    // The character object's open, with a relative log name kept in the state folder rather
    // than wherever the program was started from.
    PC->Document.Close();
    // With logging on, the name becomes a full path in the state folder. At level 0 the name is
    // passed on as it stands.
    PC->Data().LogFileName = PC->LoadLogLevel > 0 ? FileNameBytes(LogFilePath()) : PC->LoadLogName;
    PC->Data().LogLevel = PC->LoadLogLevel;
    // The document was closed above, so a failed open does not leave the former character in
    // place. A null pick leaves the choice of a character inside the file to the document.
    return pick ? PC->Document.Open(fileName, true, *pick) : PC->Document.Open(fileName, true);
}

// Brings the window in line with the outcome of an open. The content lists and the text encoding
// are settled before the recent menu and page 1 are filled, as both show texts of the new file. On
// failure the blank page appears and the document's actions are disabled.
void TfmSkin::OpenFinished(bool opened) {
    // A module's haks may name classes, feats and portraits of their own.
    if (opened && UseDocumentContent(PC->Document.FileName, InstallSettingsOf(Settings)))
        ReloadChoiceLists();
    EnableDocumentActions();
    if (opened) UseTextsOf(PC->Data());
    if (opened) {
        AddRecentFile(RecentFiles, {AbsoluteFileName(PC->Document.FileName), PC->Document.Picked});
        WriteRecentFiles(Settings, RecentFiles);
        FillRecentMenu();
        OnClick_Button(1);
    } else {
        ShowNoPage();
    }
    UpdateCaption();
}

void TfmSkin::UseTextsOf(const TNwnData& data) {
    // The second game's structures keep their texts in UTF-8: read them so, and say once
    // that the sheet's names and rules are the first game's. A file whose texts are code-page
    // bytes is read in the code page whatever else it holds, so that no byte is changed.
    const bool secondGame = WrittenBySecondGame(data);
    // Set at every successful open, so a file of the first game turns UTF-8 off again after one of
    // the second. A second-game file with single-byte texts stays in the code page but still
    // brings up the message.
    SetTextUtf8(secondGame && TextKindOf(data) != TTextKind::SingleByte);
    if (secondGame && UI)
        UI->ShowMessageBox(SecondGameMessage, TMsgDlgType::Information, std::string());
}

// Pending edits are committed before the question, so that ConfirmDiscard knows of them. Declining
// leaves the character and its page untouched; once past the question the pages are emptied, and
// OpenFinished decides what is shown next.
void TfmSkin::ExecuteFileOpen() {
    if (DocumentLoaded()) {
        CommitSkillsEdit();
        if (!PC->Document.ConfirmDiscard()) return;
    }
    HideAllPages();
    ClearAllPages();
    OpenFinished(OpenCharacter(std::string(), nullptr));
}

bool TfmSkin::OpenFile(const QString& fileName, const TListPick& pick) {
    // The file is checked before the loaded character is touched, so a wrong name costs the user
    // nothing. A folder fails this test too and gets its own message.
    if (!IsFilePath(FileNameBytes(fileName))) {
        const std::string name = FileNameBytes(fileName);
        // A folder named like a file is said to be one.
        if (UI)
            UI->ShowMessageBox(IsFolderPath(name) ? MissingFileText(name)
                                                  : ResultMessage(ResultFileNotFound),
                               TMsgDlgType::Error, OpenFailedTitle(name));
        return false;
    }
    if (DocumentLoaded()) {
        CommitSkillsEdit();
        if (!PC->Document.ConfirmDiscard()) return false;
    }
    HideAllPages();
    ClearAllPages();
    // An invalid pick is passed as null, which lets the document choose as it does for a file
    // opened from the dialog.
    const bool opened = OpenCharacter(FileNameBytes(fileName), pick.Valid() ? &pick : nullptr);
    OpenFinished(opened);
    return opened;
}

void TfmSkin::OpenRecentFile(int index) {
    if (index < 0 || index >= static_cast<int>(RecentFiles.size())) return;
    // A copy and not a reference: the erase below, and AddRecentFile during a successful open,
    // move the elements of RecentFiles.
    const TRecentFile file = RecentFiles[static_cast<std::size_t>(index)];
    if (!IsFilePath(FileNameBytes(file.FileName))) {
        // An entry whose file is gone is dropped from the list, the settings and the menu before
        // the message says so.
        RecentFiles.erase(RecentFiles.begin() + index);
        WriteRecentFiles(Settings, RecentFiles);
        FillRecentMenu();
        if (UI)
            UI->ShowMessageBox(RecentGoneMessage(FileNameBytes(file.FileName)),
                               TMsgDlgType::Warning, std::string());
        return;
    }
    // A character out of a module or a saved game is chosen again: the file may hold other
    // players now, and the user may want another one.
    OpenFile(file.FileName);
}

void TfmSkin::FillRecentMenu() {
    // The menu is rebuilt from nothing after each change of RecentFiles, so the index that each
    // item keeps matches the list.
    mnRecent->clear();
    for (std::size_t i = 0; i < RecentFiles.size(); ++i) {
        const TRecentFile& file = RecentFiles[i];
        QString text = DisplayPath(LastPathPart(FileNameBytes(file.FileName)));
        if (file.Pick.Valid()) text += QStringLiteral(": ") + ToQt(file.Pick.Names);
        // A single ampersand would mark an access key, so "A&B" becomes "A&&B". This happens
        // before "&1 " is put in front, whose ampersand is meant as one and makes the entry's
        // number its key.
        text.replace(u'&', QStringLiteral("&&"));
        // The folder in the menu's second column, so that files of one name are told apart.
        text += u'\t' + RecentFolderText(file.FileName);
        QAction* item = mnRecent->addAction(QStringLiteral("&%1 ").arg(i + 1) + text);
        item->setObjectName(QStringLiteral("mnRecent%1").arg(i + 1));
        item->setToolTip(DisplayPathText(file.FileName));
        item->setStatusTip(DisplayPathText(file.FileName));
        const int index = static_cast<int>(i);
        connect(item, &QAction::triggered, this, [this, index] { OpenRecentFile(index); });
    }
    mnRecent->setToolTipsVisible(true);
    mnRecent->setEnabled(!RecentFiles.empty());
}

QString TfmSkin::LogFilePath() const {
    return StateFile(FileNameText(PC->LoadLogName));
}

void TfmSkin::UpdateCaption() {
    // Cleared first, so that the next key or mouse release may queue another update through
    // eventFilter.
    FCaptionPending = false;
    if (!DocumentLoaded()) {
        setWindowTitle(QStringLiteral("Vesk"));
        setWindowModified(false);
        return;
    }
    // "[*]" is where Qt shows the mark while the window is modified.
    QString name = DisplayPath(PC->Document.DisplayName());
    name.replace(QStringLiteral("[*]"), QStringLiteral("[[*]]"));
    setWindowTitle(name + QStringLiteral("[*] - Vesk"));
    // The title comes before the mark, because Qt expects the placeholder in the title of a window
    // that is set as modified.
    setWindowModified(PC->Document.Modified());
}

namespace {

constexpr const char* UndoStepsKey = "Undo Steps";
constexpr const char* ChangesBeforeSaveKey = "Changes Before Save";
// The origins whose saves may show their changes first, by their word in the setting.
constexpr std::pair<TOriginKind, const char*> ChangesBeforeSaveWords[] = {
    {TOriginKind::File, "file"},
    {TOriginKind::Resource, "package"},
    {TOriginKind::Player, "player"}};

// The origins whose saves show their changes now, as the setting words them.
std::string ChangesBeforeSaveSetting() {
    std::string words;
    for (const auto& [kind, word] : ChangesBeforeSaveWords)
        if (ShowsChangesBeforeSave(kind)) words += (words.empty() ? "" : ",") + std::string(word);
    // Kinds are joined in the table's order, for example "file,player". With all of them off the
    // word "none" is written, since a missing key would bring the defaults back at the next start.
    // It contains none of the three words and so reads back as everything off.
    return words.empty() ? "none" : words;
}

} // namespace

void TfmSkin::ReadDesktopSettings() {
    bool number = false;
    const int backups = QString::fromStdString(Settings.Value("Backups")).trimmed().toInt(&number);
    // A missing, unreadable or negative number gives 3 backups. 0 is a valid choice and is kept.
    SetSaveBackupLimit(number && backups >= 0 ? backups : 3);
    const int steps = QString::fromStdString(Settings.Value(UndoStepsKey)).trimmed().toInt(&number);
    SetUndoStepLimit(number ? steps : DefaultUndoSteps);
    // The limit is read back from UndoStepLimit instead of using the number from the settings, so
    // the document follows whatever limit is in force.
    if (PC) PC->Document.Data.LimitHistory(static_cast<std::size_t>(UndoStepLimit()));
    // Which saves show their changes first: any of "file", "package", "player" (unset: the
    // last two).
    const bool set = Settings.HasName(ChangesBeforeSaveKey);
    const QString kinds = QString::fromStdString(Settings.Value(ChangesBeforeSaveKey));
    // Each word is looked for anywhere in the value: "file,player" turns File and Player on and
    // Resource off. Without the key, everything but File is on.
    for (const auto& [kind, word] : ChangesBeforeSaveWords)
        SetShowsChangesBeforeSave(kind, set ? kinds.contains(QLatin1String(word))
                                            : kind != TOriginKind::File);
    // Remembered as read, so that WriteDesktopSettings can tell whether the folder changed while
    // the window was open.
    FLastFolderRead = Settings.Value("Last Folder");
    if (PC) PC->Document.LastFolder = FLastFolderRead;
    RecentFiles = ReadRecentFiles(Settings);
    FillRecentMenu();
}

void TfmSkin::WriteDesktopSettings() {
    // An unchanged folder is not written, so the setting keeps the value it has, or stays absent.
    if (PC && PC->Document.LastFolder != FLastFolderRead)
        Settings.SetValue("Last Folder", PC->Document.LastFolder);
}

void TfmSkin::ExecuteFileSave() {
    if (!DocumentLoaded()) return;
    CommitSkillsEdit();
    // Both tests must hold before the target may enter the recent files: the call has to answer
    // true and the last result has to be a success. The target must also be an existing file. It
    // is listed without a pick, even when the open character came out of a list.
    if (PC->SaveCharacter(std::string()) && PC->Document.LastResult == ResultSucceeded) {
        // The file saved to joins the recent files; an XML dump is not a file Vesk opens.
        const QString target = FileNameText(PC->Document.LastTarget);
        if (!target.isEmpty() && !target.endsWith(QStringLiteral(".xml"), Qt::CaseInsensitive) &&
            IsFilePath(PC->Document.LastTarget)) {
            AddRecentFile(RecentFiles, {AbsoluteFileName(PC->Document.LastTarget), {}});
            WriteRecentFiles(Settings, RecentFiles);
            FillRecentMenu();
        }
    }
    UpdateCaption();
}

void TfmSkin::ExecuteSave() {
    if (!DocumentLoaded()) return;
    CommitSkillsEdit();
    PC->Document.Save();
    UpdateCaption();
}

void TfmSkin::ExecuteViewChanges() {
    if (!DocumentLoaded() || !UI) return;
    CommitSkillsEdit();
    std::vector<TFieldChange> changes;
    TResult result;
    {
        // The inner block ends the busy cursor before a window with the result opens.
        TBusy busy(UI);
        result = PC->Document.Changes(changes);
    }
    if (result == ResultSucceeded)
        UI->ShowChanges(PC->Document.Origin.Path, changes);
    else if (PC->Document.Origin.Kind == TOriginKind::None)
        UI->ShowMessageBox(NoChangesFileMessage, TMsgDlgType::Information, {});
    else
        UI->ShowMessageBox(ResultMessage(result), TMsgDlgType::Warning, {});
}

namespace {

// The text box a key or a command of the edit menu goes to: a line or text edit, or the line
// edit inside a spin box or an editable combo box; none for any other widget.
QObject* TextBoxOf(QWidget* w) {
    // A null widget passes all the casts as null and gives null, so the focus widget can be handed
    // in unchecked.
    if (qobject_cast<QLineEdit*>(w) || qobject_cast<QPlainTextEdit*>(w) ||
        qobject_cast<QTextEdit*>(w))
        return w;
    // A combo box that is not editable has no line edit inside, so the search gives null and it
    // counts as no text box.
    if (qobject_cast<QAbstractSpinBox*>(w) || qobject_cast<QComboBox*>(w))
        return w->findChild<QLineEdit*>();
    return nullptr;
}

// Whether the text box has an undo (or redo) of its own to do.
bool BoxCanUndo(QObject* box, bool redo) {
    if (auto* line = qobject_cast<QLineEdit*>(box))
        return redo ? line->isRedoAvailable() : line->isUndoAvailable();
    if (auto* plain = qobject_cast<QPlainTextEdit*>(box))
        return redo ? plain->document()->isRedoAvailable() : plain->document()->isUndoAvailable();
    if (auto* rich = qobject_cast<QTextEdit*>(box))
        return redo ? rich->document()->isRedoAvailable() : rich->document()->isUndoAvailable();
    return false;
}

} // namespace

// Undo has two levels. While the focused text box has steps of its own they are taken back first;
// after that the same key works on the document's history. A box without a step of its own does
// not block the key, because eventFilter lets it through to the action.
void TfmSkin::ExecuteUndo(bool redo) {
    QObject* box = TextBoxOf(QApplication::focusWidget());
    if (box && BoxCanUndo(box, redo)) {
        // Called by name, as the three kinds of text box share these slot names but no base class
        // that declares them.
        QMetaObject::invokeMethod(box, redo ? "redo" : "undo");
        return;
    }
    if (!DocumentLoaded()) return;
    // A value still being typed is written first, so that it belongs to the history before a step
    // is taken back or repeated.
    CommitSkillsEdit();
    const bool done = redo ? PC->Document.Redo() : PC->Document.Undo();
    // The pages keep no copy: the one shown reads the character again.
    if (done && CurrentPage > 0 && PageNames[CurrentPage]) PageNames[CurrentPage]->FrameEnter();
    UpdateCaption();
}

void TfmSkin::actAdvEditExecute() {
    // The editor reads the file again into a document of its own; ours stays as it is.
    const std::string fileName = DocumentLoaded() ? PC->Document.FileName : std::string();
    TfmAdvEdit editor(UI, ProgramFolder, fileName, this);
    // The main window is out of the way while the editor runs. exec returns when the editor
    // closes, and the window comes back after it.
    hide();
    editor.exec();
    show();
}

void TfmSkin::ExecuteOptions() {
    // The dialog works on copies of the present values, and nothing is applied until it returns
    // without Cancelled. Most values reach the settings only if they differ from before, so a key
    // that was absent stays absent and keeps following its default.
    TfmOptions options(UI, this);
    options.leLogname->setText(FileNameText(PC->LoadLogName));
    options.SetLevel(PC->LoadLogLevel);
    options.seBackups->setValue(SaveBackupLimit());
    options.SetInstall(InstallSettingsOf(Settings));
    // Strict is the default: a missing key or any text other than "false" turns it on.
    const bool strict = Settings.Value(StrictSettingKey) != "false";
    options.chStrictCLW->setChecked(strict);
    options.seUndoSteps->setValue(UndoStepLimit());
    options.chChangesFile->setChecked(ShowsChangesBeforeSave(TOriginKind::File));
    options.chChangesPackage->setChecked(ShowsChangesBeforeSave(TOriginKind::Resource));
    options.chChangesPlayer->setChecked(ShowsChangesBeforeSave(TOriginKind::Player));
    options.exec();
    repaint();
    if (options.Cancelled) return;
    // The box was changed, so the opposite of the old value is written: strict true stores
    // "false".
    if (options.chStrictCLW->isChecked() != strict)
        Settings.SetValue(StrictSettingKey, strict ? "false" : "true");
    PC->LoadLogName = FileNameBytes(options.leLogname->text());
    PC->LoadLogLevel = options.ChosenLevel;
    if (options.seBackups->value() != SaveBackupLimit()) {
        SetSaveBackupLimit(options.seBackups->value());
        Settings.SetValue("Backups", std::to_string(SaveBackupLimit()));
    }
    if (options.seUndoSteps->value() != UndoStepLimit()) {
        SetUndoStepLimit(options.seUndoSteps->value());
        Settings.SetValue(UndoStepsKey, std::to_string(UndoStepLimit()));
    }
    // The open document's history too: a lower limit drops its oldest steps now.
    PC->Document.Data.LimitHistory(static_cast<std::size_t>(UndoStepLimit()));
    // The wording before and after is compared, so the three boxes share one key that is written
    // when at least one of them changed.
    const std::string shown = ChangesBeforeSaveSetting();
    SetShowsChangesBeforeSave(TOriginKind::File, options.chChangesFile->isChecked());
    SetShowsChangesBeforeSave(TOriginKind::Resource, options.chChangesPackage->isChecked());
    SetShowsChangesBeforeSave(TOriginKind::Player, options.chChangesPlayer->isChecked());
    if (ChangesBeforeSaveSetting() != shown)
        Settings.SetValue(ChangesBeforeSaveKey, ChangesBeforeSaveSetting());
    // Stored but not applied here: this command does not reload the lists. OpenFinished reads
    // these settings at the next successful open.
    StoreInstallSettings(Settings, options.Install());
}

void TfmSkin::ShowLog() {
    if (!DocumentLoaded()) {
        if (UI) UI->ShowMessageBox(NoLogBeforeLoadMessage, TMsgDlgType::Information, {});
        return;
    }
    const QString log = LogFilePath();
    if (log.isEmpty() || !QFileInfo(log).isFile()) {
        if (UI)
            UI->ShowMessageBox(LogNotFoundMessage(FileNameBytes(log)), TMsgDlgType::Warning,
                               std::string());
        return;
    }
    // One viewer is made at the first use and kept as a child of this window; later calls bring
    // the same one forward.
    if (!LogViewer) LogViewer = new TfmTextViewer(this);
    // Set at every showing because the log's name can change in the Options. The path is captured
    // by value, as the hook outlives this call.
    LogViewer->OpenElsewhereHook = [this, log] { return OpenFileHook && OpenFileHook(log); };
    LogViewer->NoProgramText = MessageText(NoViewerMessage(FileNameBytes(log)));
    // Read again at each showing: a new load has written a new log.
    LogViewer->ShowTextFile(log);
    LogViewer->show();
    LogViewer->raise();
    LogViewer->activateWindow();
}

void TfmSkin::OnClick_Help() {
    const QString manual = ProgramFolder + QStringLiteral("Help/Manual.html");
    if (!QFileInfo(manual).isFile()) {
        if (UI)
            UI->ShowMessageBox(NoManualMessage(FileNameBytes(manual)), TMsgDlgType::Warning,
                               std::string());
        return;
    }
    // Unlike the log, the manual is loaded once, when its viewer is made. Later calls just bring
    // the viewer forward.
    if (!ManualViewer) {
        ManualViewer = new TfmTextViewer(this);
        ManualViewer->ShowHtmlFile(manual);
    }
    ManualViewer->OpenElsewhereHook = [this, manual] {
        return OpenAddressHook && OpenAddressHook(LocalFileAddress(manual));
    };
    ManualViewer->NoProgramText = MessageText(NoViewerMessage(FileNameBytes(manual)));
    ManualViewer->show();
    ManualViewer->raise();
    ManualViewer->activateWindow();
}

void TfmSkin::ExecuteSkins() {
    TfmPickSkin picker(this);
    picker.SkinsFolder = ProgramFolder + QStringLiteral("Skins/");
    picker.PickedSkin = SkinName;
    const int result = picker.exec();
    repaint();
    if (result != QDialog::Accepted) return;
    TBusy busy(UI);
    // SkinName follows only a skin that did load. It is the name stored at closing, so a failed
    // choice does not become the skin of the next start.
    if (LoadSkin(*this, picker.PickedSkin, false)) {
        ApplySkin(*this);
        SkinName = picker.PickedSkin;
    }
}

void TfmSkin::actHeaderExecute() {
    if (!DocumentLoaded() || !UI) return;
    TNwnData& data = PC->Data();
    TEditHeader header;
    // The dialog edits a copy, so an unchanged header neither touches the document nor adds to its
    // history.
    header.Signature = data.Signature;
    header.Version = data.Version;
    UI->EditHeader(header);
    if (header.Signature != data.Signature || header.Version != data.Version) {
        // Must come before the two assignments, while the data still holds the old values.
        data.WillChangeHeader();
        data.Signature = header.Signature;
        data.Version = header.Version;
    }
    UpdateCaption();
}

void TfmSkin::actCLWExecute(int tag, bool boxEmpty, int journalLevel) {
    if (!DocumentLoaded()) return;
    // Takes the focus from a field being edited, by which Qt's line edits and spin boxes finish
    // their edit before the wizard reads the character.
    FramePanel->setFocus();
    // Held by pointer so that the cursor can be given back before the wizard runs; building the
    // wizard is the part the user waits for.
    auto busy = std::make_unique<TBusy>(UI);
    TfmCLW wizard(*PC, *Lists, UI, this);
    // Declared after the wizard it works on and therefore destroyed before it.
    TCLWStrict strict(wizard, PC->Data(), *Lists, Settings.Value(StrictSettingKey) != "false");
    wizard.SetChoice(CLWPreselection(tag, boxEmpty, wizard.ragChoiceItems[2]->isEnabled()));
    if (journalLevel > 0) {
        // A level from an audit finding overrides the preselection. SetChoice counts from 0 and
        // the wizard's Op values from 1, hence the -1. Findings for the whole character carry
        // level 0 and keep the preselection.
        wizard.SetChoice(TfmCLW::OpJournal - 1);
        wizard.JournalLevel = journalLevel;
    }
    busy.reset();
    {
        TEditStep step(PC->Data()); // the wizard's work is one step of the history
        wizard.Execute();
    }
    FrameClasses->FrameEnter();
    UpdateCaption();
}

void TfmSkin::actCCWExecute() {
    if (!DocumentLoaded()) return;
    FramePanel->setFocus();
    TfmCCW wizard(*PC, UI, this);
    wizard.EditHeaderHook = [this] { actHeaderExecute(); };
    {
        TEditStep step(PC->Data()); // the wizard's work is one step of the history
        wizard.exec();
    }
    // The converter can change any part of the character, so the window returns to page 1, which
    // reads it anew.
    OnClick_Button(1);
    UpdateCaption();
}

void TfmSkin::ExecuteAbout() {
    TfmAbout about(this);
    about.exec();
}

void TfmSkin::OnClick_Menu() {
    // The menu button sits at (8, 4) and is 10 high, so (8, 14) is its lower left corner.
    popMenu->popup(geometry().topLeft() + QPoint(8, 14));
}

void TfmSkin::OnMouseDown_FakeCaption() {
    // The window system moves the window from here on. There is no handle until the native window
    // exists, and then nothing happens.
    if (QWindow* window = windowHandle()) window->startSystemMove();
}

// ---- the standard edit and search commands -------------------------------------------------

void TfmSkin::EditCommand(const char* slot) {
    // Slot is the name of a slot the three edit classes have in common. With any other widget in
    // focus, or none, the command does nothing.
    QWidget* focused = QApplication::focusWidget();
    if (qobject_cast<QLineEdit*>(focused) || qobject_cast<QPlainTextEdit*>(focused) ||
        qobject_cast<QTextEdit*>(focused))
        QMetaObject::invokeMethod(focused, slot);
}

/// The standard find dialog's answer when a text is not in the field.
std::string NotFoundMessage(const QString& text) {
    return "Cannot find \"" + FromQt(text) + "\"";
}

namespace {

/// Finds Text (case ignored) in a document from a cursor, wrapping to the start once.
bool FindInDocument(QTextDocument* document, QTextCursor& cursor, const QString& text) {
    // Without flags the search ignores case. It runs from the cursor to the end and then once more
    // from position 0, so a text that stands only before the cursor is found too. The cursor
    // changes only on success.
    QTextCursor found = document->find(text, cursor);
    if (found.isNull()) found = document->find(text, 0);
    if (found.isNull()) return false;
    cursor = found;
    return true;
}

} // namespace

// Selects the next match in the field and answers whether there was one. An empty text, no field
// or a widget that is no text box gives false and leaves the selection alone.
bool FindInField(QWidget* field, const QString& text) {
    if (text.isEmpty() || !field) return false;
    if (auto* line = qobject_cast<QLineEdit*>(field)) {
        // Starting one character past the selection's start moves on from the match found last,
        // yet still sees one that overlaps it: in "aaa" the text "aa" is found at 0 and then at 1.
        const int from =
            line->hasSelectedText() ? line->selectionStart() + 1 : line->cursorPosition();
        int at = line->text().indexOf(text, from, Qt::CaseInsensitive);
        if (at < 0) at = line->text().indexOf(text, 0, Qt::CaseInsensitive);
        if (at < 0) return false;
        line->setSelection(at, static_cast<int>(text.size()));
        return true;
    }
    QTextCursor cursor;
    QTextDocument* document = nullptr;
    if (auto* plain = qobject_cast<QPlainTextEdit*>(field)) {
        cursor = plain->textCursor();
        document = plain->document();
    } else if (auto* rich = qobject_cast<QTextEdit*>(field)) {
        cursor = rich->textCursor();
        document = rich->document();
    } else {
        return false;
    }
    // Given a cursor with a selection, Qt would search from the selection's end. Placing it one
    // past the start drops the selection and keeps the rule used for line edits above.
    if (cursor.hasSelection()) cursor.setPosition(cursor.selectionStart() + 1);
    if (!FindInDocument(document, cursor, text)) return false;
    // textCursor() gave a copy, so the match is not visible until the cursor is set back.
    if (auto* plain = qobject_cast<QPlainTextEdit*>(field))
        plain->setTextCursor(cursor);
    else
        static_cast<QTextEdit*>(field)->setTextCursor(cursor);
    return true;
}

namespace {

// Gives an empty text for null and for other widgets. In the two text edits, a selection over
// several paragraphs holds U+2029 where the breaks are.
QString SelectedText(QWidget* field) {
    if (auto* line = qobject_cast<QLineEdit*>(field)) return line->selectedText();
    if (auto* plain = qobject_cast<QPlainTextEdit*>(field))
        return plain->textCursor().selectedText();
    if (auto* rich = qobject_cast<QTextEdit*>(field)) return rich->textCursor().selectedText();
    return QString();
}

// Anything that is not one of the three edits counts as read-only, which keeps the replacing
// functions from touching it.
bool FieldReadOnly(QWidget* field) {
    if (auto* line = qobject_cast<QLineEdit*>(field)) return line->isReadOnly();
    if (auto* plain = qobject_cast<QPlainTextEdit*>(field)) return plain->isReadOnly();
    if (auto* rich = qobject_cast<QTextEdit*>(field)) return rich->isReadOnly();
    return true;
}

// Inserting replaces the selected text. With nothing selected the new text goes in at the cursor,
// so the caller has to check the selection first.
void ReplaceSelection(QWidget* field, const QString& with) {
    if (FieldReadOnly(field)) return;
    if (auto* line = qobject_cast<QLineEdit*>(field))
        line->insert(with);
    else if (auto* plain = qobject_cast<QPlainTextEdit*>(field))
        plain->insertPlainText(with);
    else if (auto* rich = qobject_cast<QTextEdit*>(field))
        rich->insertPlainText(with);
}

} // namespace

// Answers 0 when nothing was replaced, also for an empty search text or a read-only field; the
// Replace dialog takes 0 as not found. In a line edit the whole text is changed in a copy and put
// back at once, while a document is edited match by match.
int ReplaceAllInField(QWidget* field, const QString& what, const QString& with) {
    if (what.isEmpty() || !field || FieldReadOnly(field)) return 0;
    if (auto* line = qobject_cast<QLineEdit*>(field)) {
        QString text = line->text();
        const int count = static_cast<int>(text.count(what, Qt::CaseInsensitive));
        if (count == 0) return 0;
        text.replace(what, with, Qt::CaseInsensitive);
        line->selectAll();
        line->insert(text); // one step, which Undo takes back
        return count;
    }
    QTextDocument* document = nullptr;
    if (auto* plain = qobject_cast<QPlainTextEdit*>(field))
        document = plain->document();
    else if (auto* rich = qobject_cast<QTextEdit*>(field))
        document = rich->document();
    if (!document) return 0;
    int count = 0;
    QTextCursor edit(document);
    // All replacements between begin and end form one step of the field's undo. The block has to
    // be closed on the same cursor.
    edit.beginEditBlock();
    // Each search starts after the last replacement, so a replacement holding the searched
    // text is not found again.
    for (QTextCursor found = document->find(what, 0); !found.isNull();
         found = document->find(what, found)) {
        found.insertText(with);
        ++count;
    }
    edit.endEditBlock();
    return count;
}

void TfmSkin::SearchFind() {
    // Taken before the dialog opens, because the dialog draws the focus to itself. The field gets
    // it back afterwards, so that the match is shown where the user was typing.
    QWidget* field = QApplication::focusWidget();
    bool ok = false;
    const QString text =
        QInputDialog::getText(this, QStringLiteral("Find"), QStringLiteral("Find what:"),
                              QLineEdit::Normal, SelectedText(field), &ok);
    if (!ok || !field || text.isEmpty()) return;
    field->setFocus();
    if (!FindInField(field, text) && UI) UI->ShowMessage(NotFoundMessage(text));
}

void TfmSkin::SearchReplace() {
    QWidget* field = QApplication::focusWidget();
    if (!field) return;
    QDialog dialog(this, Qt::Tool);
    dialog.setObjectName(QStringLiteral("dlgReplace"));
    dialog.setWindowTitle(QStringLiteral("Replace"));
    auto* form = new QFormLayout(&dialog);
    auto* what = new QLineEdit(SelectedText(field));
    what->setObjectName(QStringLiteral("edFindWhat"));
    auto* with = new QLineEdit;
    with->setObjectName(QStringLiteral("edReplaceWith"));
    form->addRow(QStringLiteral("Find what:"), what);
    form->addRow(QStringLiteral("Replace with:"), with);
    auto* buttons = new QDialogButtonBox;
    QPushButton* next =
        buttons->addButton(QStringLiteral("&Find Next"), QDialogButtonBox::ActionRole);
    next->setObjectName(QStringLiteral("btFindNext"));
    QPushButton* replace =
        buttons->addButton(QStringLiteral("&Replace"), QDialogButtonBox::ActionRole);
    replace->setObjectName(QStringLiteral("btReplace"));
    QPushButton* all =
        buttons->addButton(QStringLiteral("Replace &All"), QDialogButtonBox::ActionRole);
    all->setObjectName(QStringLiteral("btReplaceAll"));
    buttons->addButton(QDialogButtonBox::Cancel);
    form->addRow(buttons);
    // The lambdas hold the locals by reference. That works because exec below keeps this method
    // running for as long as the buttons can be pressed.
    const auto notFound = [&] {
        if (UI) UI->ShowMessage(NotFoundMessage(what->text()));
    };
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    QObject::connect(next, &QPushButton::clicked, &dialog, [&] {
        if (!FindInField(field, what->text())) notFound();
    });
    QObject::connect(replace, &QPushButton::clicked, &dialog, [&] {
        // Text is replaced only if the selection is the searched text, whatever its case. With no
        // match selected the first press just finds one; the next press replaces it and selects
        // the one after.
        if (SelectedText(field).compare(what->text(), Qt::CaseInsensitive) == 0)
            ReplaceSelection(field, with->text());
        if (!FindInField(field, what->text())) notFound();
    });
    QObject::connect(all, &QPushButton::clicked, &dialog, [&] {
        if (ReplaceAllInField(field, what->text(), with->text()) == 0) notFound();
        // The dialog closes after Replace All, also when nothing was found; the message comes
        // first.
        dialog.accept();
    });
    dialog.exec();
}

// ---- close -------------------------------------------------------------------------------

void TfmSkin::closeEvent(QCloseEvent* event) {
    // FClosed is set once the shutdown has run, so a second close event does not ask again.
    if (!FClosed && DocumentLoaded()) {
        CommitSkillsEdit();
        if (!PC->Document.ConfirmDiscard()) {
            event->ignore();
            // Committing may have changed the character although the window stays open, so the
            // caption is brought up to date.
            UpdateCaption();
            return;
        }
    }
    OnClose_Form();
    event->accept();
}

bool TfmSkin::eventFilter(QObject* watched, QEvent* event) {
    auto* widget = qobject_cast<QWidget*>(watched);
    // The filter sees the events of the whole application. Dialogs and viewers are windows of
    // their own and pass by unchanged, as does everything once the window has closed.
    if (!widget || widget->window() != this || FClosed) return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
        // Without a pick, a dropped file takes the same path as one from the recent menu, with the
        // question about unsaved changes. An event that is not taken goes on to the widget.
        if (TakeFileDrop(this, event, [this](const QString& file) { OpenFile(file); })) return true;
        break;
    case QEvent::ShortcutOverride: {
        // A text box takes Ctrl+Z and its redo keys itself; when it has nothing of its own to
        // undo they go to the document's history.
        auto* key = static_cast<QKeyEvent*>(event);
        const bool undo = key->matches(QKeySequence::Undo);
        const bool redo = key->matches(QKeySequence::Redo) ||
                          QKeySequence(key->keyCombination()) == QKeySequence(Qt::CTRL | Qt::Key_Y);
        QObject* box = TextBoxOf(widget);
        // A text box claims a key by accepting this event. Keeping the event from it leaves the
        // key to the shortcuts, so the Undo or Redo action runs and ExecuteUndo turns to the
        // document.
        if ((undo || redo) && box && !BoxCanUndo(box, redo)) return true;
        break;
    }
    case QEvent::KeyRelease:
    case QEvent::MouseButtonRelease:
        // The pages write at once; once the event is handled the caption may need its mark.
        if (DocumentLoaded() && !FCaptionPending) {
            // At most one update waits at a time. It is queued because the widget handles this
            // event, and writes its value, after the filter returns; asked now, the document might
            // not know of the change yet.
            FCaptionPending = true;
            QMetaObject::invokeMethod(this, &TfmSkin::UpdateCaption, Qt::QueuedConnection);
        }
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

void TfmSkin::OnClose_Form() {
    if (FClosed) return;
    // Set before the work below, so that a message box or another close event cannot start the
    // shutdown twice, and eventFilter stands back from here on.
    FClosed = true;
    WriteDesktopSettings();
    // The task pad is told while its handle is still known; the handle is cleared right after.
    if (WayboardWindow) NotifyPartner(WayboardWindow, IpcGoodbye, 0, IpcTimeout);
    WayboardWindow = 0;
    Settings.SetValue("Skin", FileNameBytes(SkinName));
    try {
        // A failed write of the settings is shown to the user but does not stop the closing.
        SaveSettings(Settings, SettingsPlace);
    } catch (const std::exception& error) {
        if (UI) UI->ShowMessageBox(error.what(), TMsgDlgType::Error, {});
    }
    // Skin, settings and character are released last, as the steps above still read them. From
    // here on DocumentLoaded answers false.
    FreeSkin(*this);
    Settings.Clear();
    PC.reset();
}

} // namespace vesk
