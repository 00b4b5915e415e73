/*
 * Shows a small tool window with local HTML task pages, whose %{...}% tags are filled from the
 * window's own settings or by asking the main program. After the constructor, FormCreate has to
 * run: it reaches the main program, loads the settings and starts the homepage, and false means
 * the start failed. Each finished load arrives in webTasksDocumentComplete, which expands the tags
 * of pages inside the task folders. For a value, RequestValue sends the tag and serves messages
 * until OnCopyData has stored the answer or the time is up. Closing says goodbye to the main
 * program and saves the startup check box.
 */
#include "wayboard/Form_Wayboard.h"

#include "platform/Header_SettingsPlace.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QFrame>
#include <QGuiApplication>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QMessageBox>
#include <QPixmap>
#include <QPointer>
#include <QRegularExpression>
#include <QScreen>
#include <QStandardPaths>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QThread>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineSettings>
#include <QWebEngineView>

#include <algorithm>
#include <stdexcept>

namespace vesk {

namespace {

// Used by both converters below, so that a text sent out and one read back go through the same
// table.
constexpr const char* CodePageName = "windows-1252";

/// Texts on the bus and in Wayboard.ini are 8-bit, in the main program's default code page.
QByteArray ToBytes(const QString& text) {
    // The encoder is invalid when Qt was built without support for this code page. Latin-1 then
    // stands in: it agrees except for the bytes 0x80 to 0x9F, so a character such as the euro sign
    // may be lost.
    QStringEncoder encoder(CodePageName);
    if (!encoder.isValid()) return text.toLatin1();
    return encoder.encode(text);
}
QString FromBytes(const QByteArray& bytes) {
    QStringDecoder decoder(CodePageName);
    if (!decoder.isValid()) return QString::fromLatin1(bytes);
    return decoder.decode(bytes);
}

/// Folders in Wayboard.ini may be written with the other system's separator.
QString LocalPath(QString path) {
    // Qt takes the forward slash on every system, so "Pages\Home.htm" becomes "Pages/Home.htm" and
    // works on each.
    return path.replace(u'\\', u'/');
}

/// The text as a JavaScript string literal.
QString ScriptString(const QString& text) {
    // A JSON document holds an array or an object, not a bare string, so the text is wrapped in an
    // array and the two brackets are cut off again. JSON's escaping takes care of quotes,
    // backslashes and line breaks.
    const QByteArray json = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(json.mid(1, json.size() - 2));
}

bool StartsWithNoCase(const QString& text, QLatin1StringView prefix) {
    return text.startsWith(prefix, Qt::CaseInsensitive);
}

} // namespace

// Tries the right side of the main window, then the left, then the right edge of the screen, where
// it may cover the main window. On a screen 1920 wide, a main window at 0 with width 1000 gives x
// = 1008. With width 1700, 1708 + 340 is too far right and -348 too far left, so x becomes 1580.
QPoint PlaceBeside(const QRect& main, const QSize& size, const QRect& available) {
    constexpr int gap = 8;
    // QRect::right() is the last column inside the rectangle (left + width - 1), hence the + 1
    // here and below.
    int x = main.right() + 1 + gap;
    if (x + size.width() > available.right() + 1) {
        x = main.left() - gap - size.width();
        if (x < available.left()) x = available.right() + 1 - size.width();
    }
    // std::clamp needs its lower bound not above its upper one. The inner max ensures that when
    // the window is wider than the screen, which then starts at the left edge.
    x = std::clamp(x, available.left(), std::max(available.left(), available.right() + 1 - size.width()));
    const int y = std::clamp(main.top(), available.top(),
                             std::max(available.top(), available.bottom() + 1 - size.height()));
    return {x, y};
}

// Reads "x,y,width,height" after the option's prefix. Anything malformed gives a null rectangle,
// which callers recognise by isEmpty().
QRect BesideRect(const QString& word) {
    if (!word.startsWith(QLatin1String(BesideOption))) return {};
    const QStringList parts = word.mid(int(qstrlen(BesideOption))).split(u',');
    // split keeps empty parts, so "1,,3,4" passes this test and is refused by toInt below.
    if (parts.size() != 4) return {};
    int n[4];
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        n[i] = parts[i].toInt(&ok);
        if (!ok) return {};
    }
    // Only the size must be positive; x and y may be negative, as on a screen to the left of the
    // primary one.
    if (n[2] <= 0 || n[3] <= 0) return {};
    return {n[0], n[1], n[2], n[3]};
}

// Turns each colour tag into an HTML span and copies all other text through, so ordinary tags such
// as bold keep working. A colour lasts until the next colour tag or the end of the text, since the
// markup has no closing tag that is handled here.
QString MarkupToRichText(const QString& markup) {
    static const QRegularExpression colour(QStringLiteral("<c:([#A-Za-z0-9]+)>"),
                                           QRegularExpression::CaseInsensitiveOption);
    QString out;
    int spans = 0;
    qsizetype at = 0;
    for (auto it = colour.globalMatch(markup); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        out += markup.mid(at, m.capturedStart() - at);
        // Closes the previous colour before opening the next, so spans never nest and the count
        // stays at 0 or 1.
        if (spans > 0) {
            out += QStringLiteral("</span>");
            --spans;
        }
        out += QStringLiteral("<span style=\"color:%1\">").arg(m.captured(1));
        ++spans;
        at = m.capturedEnd();
    }
    out += markup.mid(at);
    while (spans-- > 0)
        out += QStringLiteral("</span>");
    return out;
}

TfmWayboard::TfmWayboard(const QStringList& arguments, const QString& programFolder,
                         QWidget* parent)
    : QWidget(parent, Qt::Tool), ProgramFolder(programFolder) {
    // The placement option is taken out wherever it stands, so that Arguments[0] stays the main
    // window's handle and Arguments[1] the skin name.
    for (const QString& word : arguments) {
        if (word.startsWith(QLatin1String(BesideOption)))
            MainPlace = BesideRect(word);
        else
            Arguments << word;
    }
    // Paths are built by plain joining, so the folder must end with a slash. An empty folder stays
    // empty; a slash there would point to the root.
    if (!ProgramFolder.isEmpty() && !ProgramFolder.endsWith(u'/')) ProgramFolder += u'/';
    // A tool window does not end the program by itself when it closes; this one is the
    // program.
    setAttribute(Qt::WA_QuitOnClose, true);
    setObjectName(QStringLiteral("fmWayboard"));
    setWindowTitle(QStringLiteral("Wayboard"));
    QFont font(QStringLiteral("Tahoma"));
    font.setPointSize(8);
    font.setBold(true);
    setFont(font);
    setFixedSize(340, 423);
    // The message texts use a carriage return for a new line, which is turned into a line feed for
    // the box. Before the window is shown, as during FormCreate, the box gets no parent.
    ShowMessageHook = [this](const QString& text) {
        QMessageBox box(QMessageBox::NoIcon, QStringLiteral("Wayboard"),
                        QString(text).replace(u'\r', u'\n'), QMessageBox::Ok,
                        isVisible() ? this : nullptr);
        box.exec();
    };
    CreateControls();
}

TfmWayboard::~TfmWayboard() {
    // The page must go before its profile.
    delete jpWeb;
}

// Places the controls by fixed coordinates for the 340 x 423 window. Later siblings lie above
// earlier ones, so the picture must come first and the check box after its white strip. jpWeb and
// jpLoad share one rectangle, and whichever was raised last is the one seen.
void TfmWayboard::CreateControls() {
    imgSkin = new QLabel(this);
    imgSkin->setObjectName(QStringLiteral("imgSkin"));
    imgSkin->setGeometry(0, 32, 340, 360);
    imgSkin->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    lbTasks = new QLabel(QStringLiteral(" Common Tasks"), this);
    lbTasks->setObjectName(QStringLiteral("lbTasks"));
    lbTasks->setGeometry(0, 0, 340, 30);
    lbTasks->setAutoFillBackground(true);
    lbTasks->setStyleSheet(QStringLiteral("background: white; color: black;"));
    // Copies the form's font and changes only the size, so the form's font must be set before the
    // controls are made.
    QFont banner = font();
    banner.setPointSize(12);
    lbTasks->setFont(banner);
    lbTasks->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);

    bvTop = new QFrame(this);
    bvTop->setObjectName(QStringLiteral("bvTop"));
    bvTop->setFrameShape(QFrame::HLine);
    bvTop->setFrameShadow(QFrame::Sunken);
    bvTop->setGeometry(0, 30, 340, 2);

    jpWeb = new QWidget(this);
    jpWeb->setObjectName(QStringLiteral("jpWeb"));
    jpWeb->setGeometry(16, 56, 305, 313);
    webTasks = new QWebEngineView(jpWeb);
    webTasks->setObjectName(QStringLiteral("webTasks"));
    webTasks->setGeometry(0, 0, 305, 313);
    // A profile of its own that keeps nothing on disk; the pages' own scripts never run (our
    // reads and writes of the page run in a world of their own). The profile outlives the
    // page (see the destructor).
    auto* profile = new QWebEngineProfile(this);
    auto* page = new QWebEnginePage(profile, webTasks);
    QWebEngineSettings* settings = page->settings();
    settings->setAttribute(QWebEngineSettings::JavascriptEnabled, false);
    settings->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
    settings->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
    settings->setAttribute(QWebEngineSettings::PluginsEnabled, false);
    webTasks->setPage(page);
    // Fires for every load, so pages reached by links go through the same check and expansion as
    // the homepage.
    connect(webTasks, &QWebEngineView::loadFinished, this, &TfmWayboard::webTasksDocumentComplete);

    jpLoad = new QWidget(this);
    jpLoad->setObjectName(QStringLiteral("jpLoad"));
    jpLoad->setGeometry(16, 56, 305, 313);
    jpLoad->setAutoFillBackground(true);
    jhtlbLoad = new QLabel(MarkupToRichText(QStringLiteral("<c:Gray><B>Loading...</b>")), jpLoad);
    jhtlbLoad->setObjectName(QStringLiteral("jhtlbLoad"));
    jhtlbLoad->setTextFormat(Qt::RichText);
    jhtlbLoad->setAlignment(Qt::AlignCenter);
    jhtlbLoad->setGeometry(0, 0, 305, 313);

    bvStartup = new QFrame(this);
    bvStartup->setObjectName(QStringLiteral("bvStartup"));
    bvStartup->setFrameShape(QFrame::HLine);
    bvStartup->setFrameShadow(QFrame::Sunken);
    bvStartup->setGeometry(0, 390, 340, 2);

    lbStartup = new QLabel(this);
    lbStartup->setObjectName(QStringLiteral("lbStartup"));
    lbStartup->setGeometry(0, 392, 340, 31);
    lbStartup->setAutoFillBackground(true);
    lbStartup->setStyleSheet(QStringLiteral("background: white;"));

    ckShowStartup = new QCheckBox(QStringLiteral("Show Wayboard on startup"), this);
    ckShowStartup->setObjectName(QStringLiteral("ckShowStartup"));
    ckShowStartup->setStyleSheet(QStringLiteral("background: white; color: black;"));
    ckShowStartup->move(8, 400);
    ckShowStartup->resize(324, 17);
}

// ---- start-up ----------------------------------------------------------------------------

bool TfmWayboard::FormCreate() {
    // Covers the web view with the loading text until the first page is ready.
    jpLoad->raise();
    Settings.Clear();
    IpcMessage = RegisterMessage(IpcMessageName);
    Ipc = std::make_unique<TIpcEndpoint>();
    // The main program takes only what carries the secret it gave; what it sends carries it.
    Ipc->Secret = Secret;
    Ipc->OnMessage = [this](quintptr code, quintptr lParam) { OnMessage(code, lParam); };
    Ipc->OnCopyData = [this](TWindowHandle sender, quint32 word, const QByteArray& text) {
        OnCopyData(sender, word, text);
    };

    bool number = false;
    // `number` stays false when there are no arguments or the first is not a decimal number; both
    // end in the start-up message below.
    const TWindowHandle main = Arguments.isEmpty() ? 0 : Arguments[0].toULongLong(&number);
    // The secret is set before the ping, which already has to be accepted by the main program.
    if (number && main != 0) SetPartnerSecret(main, Secret);
    if (!number || main == 0 || !PingPartner(main, Ipc->Handle(), IpcTimeout)) {
        ShowMessageHook(QString::fromLatin1(LaunchFailedMessage) + QStringLiteral("\r\r") +
                        QString::fromLatin1(StartedByVeskMessage));
        return false;
    }
    // OnCopyData accepts answers from this window alone, so it has to be known before a page asks
    // for its first value.
    MainWindow = main;

    SettingsPlace = SettingsPlaceOf(ProgramFolder, QStringLiteral("Wayboard.ini"));
    if (!LoadSettings(Settings, SettingsPlace)) {
        ShowMessageHook(QString::fromLatin1(NoSettingsMessage));
        return false;
    }
    // Needs the loaded settings. The homepage's name is later joined on directly, so the setting
    // has to end with a separator: "Pages\" and "Home.htm" make "Pages/Home.htm".
    PagesFolder = ProgramFolder + LocalPath(SettingText("Wayboard Directory"));

    if (Arguments.size() > 1) LoadSkinPicture(Arguments[1]);

    ApplySettings();
    if (!LoadHomepage()) return false;
    // Set only after every step that can fail, so that closing after a failed start neither sends
    // a goodbye nor writes the settings.
    FStarted = true;
    PlaceWindow();
    return true;
}

void TfmWayboard::PlaceWindow() {
    // screenAt gives null when the centre of the main window lies on no screen; the primary screen
    // is used then.
    QScreen* screen = MainPlace.isEmpty() ? nullptr : QGuiApplication::screenAt(MainPlace.center());
    if (!screen) screen = QGuiApplication::primaryScreen();
    if (!screen) return;
    const QRect available = screen->availableGeometry();
    if (MainPlace.isEmpty()) {
        move(available.center() - rect().center());
        return;
    }
    // The title bar and frame the window system adds, as far as they are known before showing.
    const QSize frame = frameGeometry().size().expandedTo(size() + QSize(2, 24));
    move(PlaceBeside(MainPlace, frame, available));
}

// The jpg is preferred, and the search ends at the first file that exists, even if it cannot be
// read. A missing skin is no error; the picture stays empty.
void TfmWayboard::LoadSkinPicture(const QString& skinName) {
    if (skinName.isEmpty()) return;
    const QString folder = ProgramFolder + QStringLiteral("Skins/") + skinName + u'/';
    for (const char* file : {"Wayboard.jpg", "Wayboard.bmp"}) {
        const QString path = folder + QString::fromLatin1(file);
        if (!QFileInfo(path).isFile()) continue;
        QImage picture(path);
        if (!picture.isNull()) imgSkin->setPixmap(QPixmap::fromImage(picture));
        return;
    }
}

QString TfmWayboard::SettingText(const char* name) const {
    return FromBytes(QByteArray::fromStdString(Settings.Value(name)));
}

void TfmWayboard::ApplySettings() {
    setWindowTitle(SettingText("Window Caption"));
    lbTasks->setText(u' ' + SettingText("Banner Label"));
    ckShowStartup->setText(SettingText("Startup Checkbox Text"));
    // Any text but "true", in whatever case, leaves the box unchecked; closeEvent writes TRUE or
    // FALSE.
    ckShowStartup->setChecked(SettingText("Wayboard Startup").toLower() == QLatin1String("true"));
    jhtlbLoad->setText(MarkupToRichText(SettingText("Loading Text")));
}

// True means only that the file exists and loading has begun; the outcome comes later through
// webTasksDocumentComplete.
bool TfmWayboard::LoadHomepage() {
    const QString page = PagesFolder + LocalPath(SettingText("Homepage"));
    if (!QFileInfo(page).isFile()) {
        ShowMessageHook(QString::fromLatin1(NoHomepageMessage) +
                        QFileInfo(page).absoluteFilePath());
        return false;
    }
    webTasks->setUrl(QUrl::fromLocalFile(QFileInfo(page).absoluteFilePath()));
    return true;
}

// ---- pages -------------------------------------------------------------------------------

void TfmWayboard::webTasksDocumentComplete(bool ok) {
    const QUrl url = webTasks->url();
    // The script callbacks run later, when the window may already be gone, so they hold this
    // guarded pointer and test it before use.
    QPointer<TfmWayboard> alive(this);
    // Every path below ends here while the window lives, so the loading text always gives way and
    // PageShown is emitted once per finished load. `url` is captured now, because the view may
    // have moved on by then.
    auto shown = [alive, url](bool expanded) {
        if (!alive) return;
        alive->jpWeb->raise();
        emit alive->PageShown(url, expanded);
    };
    // Only the task pages are ours to expand; a page from the web or from any other folder is
    // shown as it came, so that no page but those can write into the character.
    if (!ok || !url.isLocalFile() || !IsTaskPage(url.toLocalFile())) return shown(false);
    webTasks->page()->runJavaScript(
        QStringLiteral("document.body ? document.body.innerHTML : null"),
        QWebEngineScript::ApplicationWorld, [alive, shown](const QVariant& body) {
            if (!alive || body.isNull() || !body.isValid()) return shown(false);
            const QString html = body.toString();
            const QString expanded = alive->ExpandTags(html);
            // A page without tags is not written back, and still counts as expanded.
            if (expanded == html) return shown(true);
            alive->webTasks->page()->runJavaScript(
                QStringLiteral("document.body.innerHTML = %1;").arg(ScriptString(expanded)),
                QWebEngineScript::ApplicationWorld, [shown](const QVariant&) { shown(true); });
        });
}

// The pages shipped with the program and the user's own. A folder that does not exist does no harm
// here, since IsTaskPage skips it.
QStringList TfmWayboard::TaskFolders() const {
    return {PagesFolder, QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
                             QStringLiteral("/Vesk/Tasks")};
}

bool TfmWayboard::IsTaskPage(const QString& file) const {
    // Links are followed to what they name: a link in a task folder to a page elsewhere is
    // a page elsewhere.
    const QString page = QFileInfo(file).canonicalFilePath();
    // canonicalFilePath is empty for a file that does not exist.
    if (page.isEmpty()) return false;
    for (const QString& folder : TaskFolders()) {
        // The folder is resolved too, since both paths must have the same form to be compared. The
        // added slash keeps a neighbour such as "PagesOld" from passing for "Pages".
        const QString canonical = QFileInfo(folder).canonicalFilePath();
        if (!canonical.isEmpty() && page.startsWith(canonical + u'/')) return true;
    }
    return false;
}

// Names match in any case. An unknown name gives an empty text, so its tag vanishes from the page.
QString TfmWayboard::WayboardTag(const QString& name) const {
    const QString n = name.toLower();
    if (n == QLatin1String("morelink")) return SettingText("More Topics Link");
    if (n == QLatin1String("moretitle")) return SettingText("More Topics Title");
    if (n == QLatin1String("moredesc")) return SettingText("More Topics Desc");
    return QString();
}

// Replaces the tags from left to right in a copy of the text. For "a%{x}%b" with the value "12", p
// is 1, q is 4 and replaceEnd is 6; the result is "a12b", and the search goes on at 3, the "b".
QString TfmWayboard::ExpandTags(const QString& text) {
    static const QLatin1StringView open("%{"), close("}%");
    QString result = text;
    // Scanning goes on after each inserted value, so no value is read as a tag and the loop
    // ends after one round per tag of the page.
    for (qsizetype from = 0;;) {
        const qsizetype p = result.indexOf(open, from);
        if (p < 0) break;
        const qsizetype q = result.indexOf(close, p + open.size());
        // A start without an end is no tag: from there on the page shows as it is.
        if (q < 0) break;
        const qsizetype tagEnd = q;
        // Kept apart from tagEnd because a write tag stretches the replaced part to its closing
        // tag, while the tag's name still ends at q.
        qsizetype replaceEnd = q + close.size();
        const QString tag = result.mid(p + open.size(), tagEnd - p - open.size());

        QString value;
        if (StartsWithNoCase(tag, QLatin1StringView("wayboard:"))) {
            // 9 is the length of "wayboard:". These tags are answered from the settings without
            // asking the main program.
            value = WayboardTag(tag.mid(9));
        } else {
            QString request = open + tag + close;
            // A write goes out with its value and closing tag, so the main program sees the
            // whole block.
            const QString kind = tag.section(u':', 0, 0).trimmed().toLower();
            if (kind == QLatin1String("itp") && tag.contains(u':')) {
                static const QRegularExpression closer(QStringLiteral("%\\{\\s*/(itp)?\\s*\\}%"),
                                                       QRegularExpression::CaseInsensitiveOption);
                // Takes the first closing tag after the opening one, written %{/itp}% or %{/}%.
                // For "%{itp:a}%5%{/itp}%" the whole text is sent and replaced; without a closing
                // tag only "%{itp:a}%" is.
                const QRegularExpressionMatch m = closer.match(result, replaceEnd);
                if (m.hasMatch()) {
                    replaceEnd = m.capturedEnd();
                    request = result.mid(p, replaceEnd - p);
                }
            }
            value = RequestValue(request);
        }
        result.replace(p, replaceEnd - p, value);
        from = p + value.size();
    }
    return result;
}

// Waits on the window's own thread, so the window does not respond until the answer comes or
// IpcTimeout has passed. ServePending is what lets OnCopyData run meanwhile.
QString TfmWayboard::RequestValue(const QString& request) {
    QElapsedTimer clock;
    clock.start();
    // Cleared before sending, since the answer may arrive while SendTextTo is still running;
    // clearing afterwards would lose it.
    Answered = false;
    Answer.clear();
    SendTextTo(MainWindow, Ipc->Handle(), ToBytes(request), IpcTimeout);
    while (!Answered && clock.elapsed() < IpcTimeout) {
        TIpcEndpoint::ServePending();
        // A short sleep keeps the loop from using a whole processor; it is skipped once the answer
        // is there.
        if (!Answered) QThread::msleep(2);
    }
    // The flag decides, not the text, so an empty answer counts as an answer. After a timeout the
    // comment goes into the page in place of the value.
    return Answered ? FromBytes(Answer) : QString::fromLatin1(TimedOutComment);
}

// ---- messages ----------------------------------------------------------------------------

void TfmWayboard::OnMessage(quintptr code, quintptr lParam) {
    if (code == IpcAnnounce) {
        // The main program has a new window handle. Requests must go there from now on, and the
        // secret has to be tied to that handle too.
        MainWindow = lParam;
        SetPartnerSecret(MainWindow, Secret);
    } else if (code == IpcRaise) {
        // raise() does not restore a minimized window, so that comes first.
        if (isMinimized()) showNormal();
        raise();
        activateWindow();
    } else if (code == IpcGoodbye) {
        // After the answer: the main program is waiting for it.
        QTimer::singleShot(0, this, [this] { close(); });
    }
}

void TfmWayboard::OnCopyData(TWindowHandle sender, quint32 dataWord, const QByteArray& text) {
    // Answers come only from our main program and only in our protocol.
    if (dataWord != IpcMessage || sender == 0 || sender != MainWindow) return;
    // Ends the wait in RequestValue, which reads Answer only after seeing the flag.
    Answer = text;
    Answered = true;
}

// ---- close -------------------------------------------------------------------------------

void TfmWayboard::closeEvent(QCloseEvent* event) {
    // FClosed makes the goodbye and the saving happen once, even if the window gets a second close
    // event.
    if (FStarted && !FClosed) {
        FClosed = true;
        NotifyPartner(MainWindow, IpcGoodbye, 0, IpcTimeout);
        Settings.SetValue("Wayboard Startup", ckShowStartup->isChecked() ? "TRUE" : "FALSE");
        try {
            SaveSettings(Settings, SettingsPlace);
        } catch (const std::exception& error) {
            // A failed save is reported and the window still closes. The exception must not leave
            // this handler, because Qt does not support exceptions passing through its event loop.
            ShowMessageHook(QString::fromLocal8Bit(error.what()));
        }
    }
    event->accept();
}

} // namespace vesk
