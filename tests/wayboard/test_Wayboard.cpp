// Both programs' windows in one process, talking over the real message bus: the task pad
// announcing itself, its pages expanded by the main window (reads, writes, links), raising and
// closing each other, the start failures, the time-out, and senders that are not the partner.
#include "../mainwindow/TestFolders.h"
#include "../structures/StructureFixtures.h"
#include "character/Class_NwnPC.h"
#include "documents/ScriptedUI.h"
#include "structures/Header_NwnDataHL.h"
#include "ui/main/Form_Main.h"
#include "wayboard/Form_Wayboard.h"

#include <QCheckBox>
#include <QLabel>
#include <QLibraryInfo>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineView>
#include <QtTest>

#include <unistd.h>

using namespace vesk;
using namespace vesk::test;

namespace {

// These values return in the expectations: "Further" and "Described" as wayboard tags, "Task pad"
// as the window title, and the More link as raw HTML. The text is also compared byte for byte
// after a failed start, so changing a value here means changing the tests that name it.
const QByteArray IniText = "Window Caption=Task pad\n"
                           "Banner Label=Common Tasks\n"
                           "Startup Checkbox Text=Show it\n"
                           "; a comment line that must survive\n"
                           "Wayboard Startup=True\n"
                           "Loading Text=<c:Gray><B>Loading...</b>\n"
                           "Wayboard Directory=Tasks\\\n"
                           "Homepage=Home.html\n"
                           "More Topics Link=<a id=\"more\" href=\"More.html\">More</a>\n"
                           "More Topics Title=Further\n"
                           "More Topics Desc=Described\n";

QString Page(const QString& body) {
    return QStringLiteral("<html><body>") + body + QStringLiteral("</body></html>");
}

/// Runs a script in the page's application world and answers its result.
QVariant RunScript(QWebEnginePage* page, const QString& script) {
    QVariant result;
    bool done = false;
    // runJavaScript answers later, through the event loop, so the loop below has to spin until the
    // callback has run. The application world is kept apart from the page's own scripts but sees
    // the same DOM, so the tests can read pages whose scripts do not run.
    page->runJavaScript(script, QWebEngineScript::ApplicationWorld, [&](const QVariant& v) {
        result = v;
        done = true;
    });
    QElapsedTimer clock;
    clock.start();
    while (!done && clock.elapsed() < 10000)
        QTest::qWait(5);
    // Without an answer within ten seconds this is an invalid QVariant. Its toString() is empty
    // and its toInt() is 0, so a comparison with expected text fails instead of hanging the run.
    return result;
}

/// A program folder with the main window started on it and a character built in its document.
struct TBoth {
    // Members are destroyed from the bottom up, so the task pad goes before the main window, and
    // the main window before the UI object and the folder it was constructed with. Keep this order
    // when adding members.
    TProgramFolder Folder;
    TScriptedUI UI;
    std::unique_ptr<TfmSkin> Main;
    std::unique_ptr<TfmWayboard> Pad;
    // One entry for each page shown since the last StartPad. Argument 0 is the page's URL and
    // argument 1 tells whether its tags were expanded.
    std::unique_ptr<QSignalSpy> Shown;
    // Texts the pad would have shown in a message box, collected through ShowMessageHook so that
    // no dialog stops the test.
    QStringList PadMessages;
    QList<QByteArray> Requests; // text blocks that reached the main window
    QList<quintptr> PadCodes;   // registered-message codes that reached the task pad

    // A null home or ini leaves that file out altogether, while an empty one would still be
    // written. The start failure tests depend on this difference: they pass QString() or
    // QByteArray() to get a folder without the file.
    explicit TBoth(const QString& home, const QByteArray& ini = IniText) {
        const QString tasks = Folder.Path() + QStringLiteral("Tasks/");
        QDir().mkpath(tasks);
        if (!ini.isNull()) WriteFile(Folder.Path() + QStringLiteral("Wayboard.ini"), ini);
        if (!home.isNull()) WriteFile(tasks + QStringLiteral("Home.html"), Page(home).toUtf8());
        Main = std::make_unique<TfmSkin>(&UI, Folder.Path());
        Main->OnCreate_Form();
        Main->PC->LoadLogLevel = 0;
        TNwnData& d = Main->PC->Data();
        TBicEntry* root = MakeRoot(d);
        AddText(d, root, "FirstName", "Aribeth");
        AddText(d, root, "LastName", "de Tylmarande");
        AddText(d, root, "Deity", "Tyr");
        // The tests expect race 6 to come back as "Human" through %{vesk:race}%, while
        // %{FirstName}% and %{Str}% return the stored values themselves.
        AddInt(d, root, "Race", 6, TypeUINT8);
        AddInt(d, root, "Str", 16, TypeUINT8);
        auto original = Main->Ipc->OnCopyData;
        // The wrapper notes the text first and then passes it on to the handler that was there, so
        // the main window still does its work. A block refused before it gets to OnCopyData leaves
        // no trace in Requests, which is how the partner test tells refusal from handling.
        Main->Ipc->OnCopyData = [this, original](TWindowHandle s, quint32 w, const QByteArray& t) {
            Requests.append(t);
            original(s, w, t);
        };
    }
    void WritePage(const QString& name, const QString& body) {
        WriteFile(Folder.Path() + QStringLiteral("Tasks/") + name, Page(body).toUtf8());
    }
    QString Ini() const {
        return QString::fromLatin1(ReadFile(Folder.Path() + QStringLiteral("Wayboard.ini")));
    }
    /// Makes the task pad as Vesk would start it (or with the given words) and runs FormCreate.
    bool StartPad(std::optional<QStringList> words = std::nullopt) {
        const QStringList arguments =
            words ? *words
                  : QStringList{QString::number(Main->Ipc->Handle()), QStringLiteral("Default")};
        Pad = std::make_unique<TfmWayboard>(arguments, Folder.Path());
        Pad->Secret = Main->WayboardSecret; // as Vesk hands it over
        // The hook and the spy below must be in place before FormCreate runs: start failures are
        // reported from inside it, and a page shown early would otherwise be missed in the count.
        Pad->ShowMessageHook = [this](const QString& text) { PadMessages.append(text); };
        Shown = std::make_unique<QSignalSpy>(Pad.get(), &TfmWayboard::PageShown);
        // On failure the pad stays alive but is never shown, so a test can still read its messages
        // and close it.
        if (!Pad->FormCreate()) return false;
        auto original = Pad->Ipc->OnMessage;
        // The recorder goes in only after FormCreate has succeeded, so PadCodes lists just the
        // codes handled from here on and nothing from the start itself.
        Pad->Ipc->OnMessage = [this, original](quintptr code, quintptr lParam) {
            PadCodes.append(code);
            original(code, lParam);
        };
        Pad->show();
        return true;
    }
    /// Waits until the task pad has shown its next page.
    bool WaitPage(int count = 1) {
        QElapsedTimer clock;
        clock.start();
        // The count is the total since StartPad, not a number of further pages. After the home
        // page a test that follows one link waits for 2, and if the second page is already there
        // the call returns at once. The wait gives up after 30 seconds.
        while (Shown->count() < count && clock.elapsed() < 30000)
            QTest::qWait(10);
        return Shown->count() >= count;
    }
    QString Body() {
        return RunScript(Pad->webTasks->page(), QStringLiteral("document.body.innerHTML"))
            .toString();
    }
    QString Text(const char* path) {
        return QString::fromStdString(GetElementText(Main->PC->Data(), path));
    }
};

// Stays false unless the probe page in initTestCase loads. It is decided once for the whole run,
// and init() reads it before every test.
bool WebEngineStarts = false;
QString WebEngineProblem;

} // namespace

// QtTest runs the private slots as tests, and a slot whose name ends in _data supplies the rows
// for the test of the same name, which then runs once per row. Tests that need windows build their
// own TBoth, so folders, characters and recorded messages do not carry over from one test or row
// to the next.
class TWayboardTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        // The browser needs its helper process; without it (or when it cannot render) the
        // tests that show pages have nothing to drive.
        const QString helper = QLibraryInfo::path(QLibraryInfo::LibraryExecutablesPath) +
                               QStringLiteral("/QtWebEngineProcess");
        if (!QFileInfo::exists(helper)) {
            WebEngineProblem = QStringLiteral("WebEngine helper missing: ") + helper;
            return;
        }
        QWebEngineView probe;
        QSignalSpy loaded(&probe, &QWebEngineView::loadFinished);
        probe.setHtml(QStringLiteral("<p>probe</p>"));
        // wait() is false when no signal came in time, and it has to be tested first: only after
        // it succeeds does the spy hold an entry whose first argument, the ok flag of
        // loadFinished, can be read.
        if (!loaded.wait(60000) || !loaded.first().first().toBool()) {
            WebEngineProblem = QStringLiteral("WebEngine did not load a page within 60 s");
            return;
        }
        WebEngineStarts = true;
    }
    void init() {
        // QtTest calls init() before each test and each data row, so a skip here covers them all,
        // including those that only calculate and show no page.
        if (!WebEngineStarts) QSKIP(qPrintable(WebEngineProblem));
    }

    void padAnnouncesItselfAndShowsEveryValue() {
        TBoth both(QStringLiteral("<p id=v>%{FirstName}%|%{vesk:race}%|%{Str}%|"
                                  "%{wayboard:moretitle}%|[%{wayboard:nosuch}%]</p>"));
        QVERIFY(both.StartPad());
        QCOMPARE(both.Main->WayboardWindow, both.Pad->Ipc->Handle());
        QCOMPARE(both.Pad->MainWindow, both.Main->Ipc->Handle());
        QVERIFY(both.Pad->jpLoad->geometry() == both.Pad->jpWeb->geometry());
        // Qt paints later children above earlier ones, so a higher index means in front. With
        // equal geometry, the loading panel hides the web panel completely until the page is
        // ready, and the order is checked again the other way round after WaitPage.
        QVERIFY(both.Pad->children().indexOf(both.Pad->jpLoad) >
                both.Pad->children().indexOf(both.Pad->jpWeb));
        QVERIFY(both.WaitPage());
        QCOMPARE(both.Shown->first().at(1).toBool(), true);
        // The page holds five tags but only three requests go out, in page order. The two wayboard
        // tags are answered by the pad from its own settings, the unknown one with nothing, which
        // leaves the "[]" at the end of the text below.
        QCOMPARE(both.Requests, (QList<QByteArray>{"%{FirstName}%", "%{vesk:race}%", "%{Str}%"}));
        QCOMPARE(RunScript(both.Pad->webTasks->page(),
                           QStringLiteral("document.getElementById('v').textContent"))
                     .toString(),
                 QStringLiteral("Aribeth|Human|16|Further|[]"));
        // The web panel is in front once the page is shown.
        const QObjectList& order = both.Pad->children();
        QVERIFY(order.indexOf(both.Pad->jpWeb) > order.indexOf(both.Pad->jpLoad));
        // The settings shaped the window.
        QCOMPARE(both.Pad->windowTitle(), QStringLiteral("Task pad"));
        // The pad puts one space in front of the label text from the settings.
        QCOMPARE(both.Pad->lbTasks->text(), QStringLiteral(" Common Tasks"));
        QCOMPARE(both.Pad->ckShowStartup->text(), QStringLiteral("Show it"));
        QVERIFY(both.Pad->ckShowStartup->isChecked());
        // The <c:Gray> markup of the Loading Text setting has to arrive in the label as a CSS
        // colour.
        QVERIFY(both.Pad->jhtlbLoad->text().contains(QStringLiteral("color:Gray")));
    }

    void linkedPagesAreExpandedToo() {
        TBoth both(QStringLiteral("<a id=more href=\"Second.html\">on</a> %{FirstName}%"));
        both.WritePage(QStringLiteral("Second.html"),
                       QStringLiteral("<p id=v>%{LastName}% %{wayboard:morelink}%</p>"));
        QVERIFY(both.StartPad());
        QVERIFY(both.WaitPage());
        RunScript(both.Pad->webTasks->page(),
                  QStringLiteral("document.getElementById('more').click()"));
        // The click starts a navigation that finishes later, so the test waits for the total to
        // reach two before it looks at the page.
        QVERIFY(both.WaitPage(2));
        QVERIFY(both.Shown->at(1).at(0).toUrl().path().endsWith(QStringLiteral("Second.html")));
        // Settings provide HTML, and it stays HTML.
        QCOMPARE(RunScript(both.Pad->webTasks->page(),
                           QStringLiteral("document.getElementById('v').innerHTML"))
                     .toString(),
                 QStringLiteral("de Tylmarande <a id=\"more\" href=\"More.html\">More</a>"));
    }

    void blockOnAPageWritesTheLoadedCharacter() {
        // Tags are worked through from left to right, so the reads after the first block already
        // see the new name. A write block itself leaves no text behind: the page becomes "[]",
        // then "Bob" twice, then nothing for the Str block, then "18".
        TBoth both(QStringLiteral("<p id=v>[%{itp:FirstName}%Bob%{/itp}%] %{FirstName}% "
                                  "%{last:FirstName}% %{itp:Str}% 18 %{/}%%{Str}%</p>"));
        // The character was built by hand and not read from a file, so it is declared loaded and
        // unchanged here. Without a clean starting point the check for the unsaved mark after the
        // write would prove nothing.
        both.Main->PC->Document.Loaded = true;
        both.Main->PC->Document.MarkUnchanged();
        // Shows the page with the name field before the pad writes. The test needs the old name on
        // display first, to see that the field is refreshed by the write.
        both.Main->ShowPage(1);
        both.Main->UpdateCaption();
        QVERIFY(!both.Main->isWindowModified());
        QCOMPARE(both.Main->FrameVitals->edFirstName->text(), QStringLiteral("Aribeth"));
        QVERIFY(both.StartPad());
        QVERIFY(both.WaitPage());
        QCOMPARE(both.Text("FirstName"), QStringLiteral("Bob"));
        // The caption's unsaved mark is there at once, not after the user's next click.
        QVERIFY(both.Main->isWindowModified());
        QVERIFY(both.Main->windowTitle().contains(QStringLiteral("[*]")));
        // The page shown in the main window follows, so it cannot write the old name back.
        QCOMPARE(both.Main->FrameVitals->edFirstName->text(), QStringLiteral("Bob"));
        // The block holds " 18 " with spaces around the number, yet the field ends up as 18. It
        // also closes with the short form %{/}%, which has to work like %{/itp}%.
        QCOMPARE(both.Text("Str"), QStringLiteral("18"));
        // Each block went out whole, as one request.
        QCOMPARE(both.Requests.first(), QByteArray("%{itp:FirstName}%Bob%{/itp}%"));
        QVERIFY(both.Requests.contains("%{itp:Str}% 18 %{/}%"));
        QCOMPARE(RunScript(both.Pad->webTasks->page(),
                           QStringLiteral("document.getElementById('v').textContent"))
                     .toString(),
                 QStringLiteral("[] Bob Bob 18"));
    }

    void valuesShowAsTextAndNeverWrite() {
        TBoth both(QStringLiteral("<p id=v>%{FirstName}%</p><p id=w>%{Deity}%</p>"
                                  "<p id=x>%{LastName}%</p>"));
        TNwnData& d = both.Main->PC->Data();
        // The three values cover different ways in which a value could act as more than text: HTML
        // markup, a complete write block, and a plain read tag. Each one must appear on the page
        // letter for letter.
        d.FindElement("FirstName")->Value.SetText("<script>x()</script><b>bold</b>");
        d.FindElement("Deity")->Value.SetText("%{itp:LastName}%Evil%{/itp}%");
        d.FindElement("LastName")->Value.SetText("%{Deity}%");
        QVERIFY(both.StartPad());
        QVERIFY(both.WaitPage());
        QWebEnginePage* page = both.Pad->webTasks->page();
        QCOMPARE(
            RunScript(page, QStringLiteral("document.getElementById('v').textContent")).toString(),
            QStringLiteral("<script>x()</script><b>bold</b>"));
        // The template itself contains only paragraphs, so a single script or b element would mean
        // that the value had been inserted as HTML.
        QCOMPARE(RunScript(page, QStringLiteral("document.querySelectorAll('script, b').length"))
                     .toInt(),
                 0);
        QCOMPARE(
            RunScript(page, QStringLiteral("document.getElementById('w').textContent")).toString(),
            QStringLiteral("%{itp:LastName}%Evil%{/itp}%"));
        // A value that holds a tag is shown, not asked for again.
        QCOMPARE(
            RunScript(page, QStringLiteral("document.getElementById('x').textContent")).toString(),
            QStringLiteral("%{Deity}%"));
        // One request for each tag written in the page. A fourth would show that text coming back
        // from the main window had been scanned for tags again.
        QCOMPARE(both.Requests.size(), 3);
        QCOMPARE(both.Text("LastName"), QStringLiteral("%{Deity}%"));
    }

    void pageScriptsAndWebPagesSendNothing() {
        // A page's own script would add a write block; scripts of pages do not run.
        TBoth both(QStringLiteral("<p id=v>%{FirstName}%</p><script>document.body.innerHTML +="
                                  " '%' + '{itp:LastName}%Evil%' + '{/itp}%';</script>"));
        QVERIFY(both.StartPad());
        QVERIFY(both.WaitPage());
        QCOMPARE(both.Text("LastName"), QStringLiteral("de Tylmarande"));
        QCOMPARE(both.Requests, QList<QByteArray>{"%{FirstName}%"});

        // A page from the web is shown as it came.
        QTcpServer web;
        // No port is given, so the system picks a free one, and serverPort() supplies it for the
        // URL below.
        QVERIFY(web.listen(QHostAddress::LocalHost));
        connect(&web, &QTcpServer::newConnection, &web, [&web] {
            QTcpSocket* client = web.nextPendingConnection();
            connect(client, &QTcpSocket::readyRead, client, [client] {
                client->readAll();
                // Every connection gets this same page, whatever it asks for. It carries both a
                // write block and a read tag, so expansion would show up in the text, in Requests
                // and in the character.
                const QByteArray body = "<html><body><p id=v>%{itp:FirstName}%Evil%{/itp}%"
                                        "%{FirstName}%</p></body></html>";
                client->write("HTTP/1.0 200 OK\r\nContent-Type: text/html\r\nContent-Length: " +
                              QByteArray::number(body.size()) + "\r\n\r\n" + body);
                client->disconnectFromHost();
            });
        });
        both.Pad->webTasks->setUrl(
            QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(web.serverPort())));
        QVERIFY(both.WaitPage(2));
        QCOMPARE(both.Shown->at(1).at(1).toBool(), false);
        QCOMPARE(RunScript(both.Pad->webTasks->page(),
                           QStringLiteral("document.getElementById('v').textContent"))
                     .toString(),
                 QStringLiteral("%{itp:FirstName}%Evil%{/itp}%%{FirstName}%"));
        // The one request is still that of the home page shown first; the web page added none.
        QCOMPARE(both.Requests.size(), 1);
        QCOMPARE(both.Text("FirstName"), QStringLiteral("Aribeth"));
    }

    // Only pages of the task folders (the pages folder and the user's own) are expanded; a
    // local page anywhere else, also one reached through a link in the task folder, is shown
    // as it is and writes nothing.
    void onlyTaskFolderPagesAreExpanded() {
        TBoth both(QStringLiteral("home"));
        QTemporaryDir userData;
        const QByteArray oldData = qgetenv("XDG_DATA_HOME");
        // Points the user's data folder at a temporary one, so the pad looks for the user's own
        // pages in Vesk/Tasks below it and not in the real home of whoever runs the tests. The old
        // value is kept, because the environment is shared by the whole process.
        qputenv("XDG_DATA_HOME", QFile::encodeName(userData.path()));
        const QString body = QStringLiteral("<p id=v>%{itp:Deity}%Evil%{/itp}%%{FirstName}%</p>");
        const QString elsewhere = both.Folder.Path() + QStringLiteral("Elsewhere/");
        QDir().mkpath(elsewhere);
        WriteFile(elsewhere + QStringLiteral("page.html"), Page(body).toUtf8());
        // The link lies inside the task folder but its target does not. The row below expects no
        // expansion, so what counts is where the file really is and not the path by which it was
        // opened.
        QFile::link(elsewhere + QStringLiteral("page.html"),
                    both.Folder.Path() + QStringLiteral("Tasks/link.html"));
        const QString user = userData.path() + QStringLiteral("/Vesk/Tasks/");
        QDir().mkpath(user);
        WriteFile(user + QStringLiteral("mine.html"),
                  Page(QStringLiteral("<p id=v>%{FirstName}%</p>")).toUtf8());
        QVERIFY(both.StartPad());
        QVERIFY(both.WaitPage());
        const struct {
            QString File;
            bool Expanded;
            const char* Shows;
        } pages[] = {
            {elsewhere + QStringLiteral("page.html"), false,
             "%{itp:Deity}%Evil%{/itp}%%{FirstName}%"},
            {both.Folder.Path() + QStringLiteral("Tasks/link.html"), false,
             "%{itp:Deity}%Evil%{/itp}%%{FirstName}%"},
            {user + QStringLiteral("mine.html"), true, "Aribeth"},
        };
        // The home page is already counted, so the three pages of the table are awaited as numbers
        // 2, 3 and 4.
        int shown = 1;
        for (const auto& page : pages) {
            both.Pad->webTasks->setUrl(QUrl::fromLocalFile(page.File));
            QVERIFY(both.WaitPage(++shown));
            QCOMPARE(both.Shown->last().at(1).toBool(), page.Expanded);
            QCOMPARE(RunScript(both.Pad->webTasks->page(),
                               QStringLiteral("document.getElementById('v').textContent"))
                         .toString(),
                     QString::fromLatin1(page.Shows));
        }
        QCOMPARE(both.Text("Deity"), QStringLiteral("Tyr"));
        // qgetenv gives a null array for a variable that was not set. In that case it is removed
        // again, as setting it to an empty string would not be the same state.
        if (oldData.isNull())
            qunsetenv("XDG_DATA_HOME");
        else
            qputenv("XDG_DATA_HOME", oldData);
    }

    void tagsAreCutAsThePadReadsThem_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expanded");
        QTest::newRow("end before the first start") << "a }% b %{Deity}% c"
                                                    << "a }% b Tyr c";
        // For this row the test marks the structure as not loaded, so the closed tag turns into
        // the comment, which names the field in lower case. The second start has no end after it
        // and stays exactly as written. The test recognises the row by its last words, "the rest",
        // so they must stay.
        QTest::newRow("start without an end is text from there")
            << "x %{Deity}% %{FirstName and the rest"
            << "x <!-- No ITP loaded, cannot process: deity --> %{FirstName and the rest";
        QTest::newRow("unknown own tag disappears") << "[%{wayboard:what}%]"
                                                    << "[]";
        QTest::newRow("own tags ignore case") << "%{WayBoard:MoreDesc}%"
                                              << "Described";
        QTest::newRow("settings values are not scanned again")
            << "%{wayboard:morelink}%"
            << "<a id=\"more\" href=\"More.html\">More</a>";
    }
    void tagsAreCutAsThePadReadsThem() {
        QFETCH(QString, text);
        QFETCH(QString, expanded);
        TBoth both(QStringLiteral("home"));
        QVERIFY(both.StartPad());
        // The main program answers for a structure that is not loaded for the unclosed tag.
        if (text.endsWith(QStringLiteral("the rest"))) both.Main->PC->Data().Loaded = false;
        // ExpandTags is called directly, without going through a page, so the comparison sees the
        // exact HTML, comments included, before the browser has parsed it.
        QCOMPARE(both.Pad->ExpandTags(text), expanded);
    }

    void raisingTheRunningPadInsteadOfStartingAnother() {
        TBoth both(QStringLiteral("home"));
        QVERIFY(both.StartPad());
        QVERIFY(both.WaitPage());
        const TWindowHandle pad = both.Main->WayboardWindow;
        both.Main->actWayboard->trigger();
        // The pad first gets an announcement and only then the request to raise itself. The
        // unchanged handle below shows that no second pad has taken its place.
        QCOMPARE(both.PadCodes, (QList<quintptr>{IpcAnnounce, IpcRaise}));
        QCOMPARE(both.Main->WayboardWindow, pad);
        // A task pad that vanished without a goodbye is forgotten by the next use.
        both.Pad.reset();
        both.Main->actWayboard->trigger();
        QCOMPARE(both.Main->WayboardWindow, TWindowHandle(0));
    }

    void closingEitherSideClosesOrForgetsTheOther() {
        TBoth both(QStringLiteral("home"));
        QVERIFY(both.StartPad());
        QVERIFY(both.WaitPage());
        // The settings start with True, so clearing the box makes sure that the FALSE found later
        // was written by this close.
        both.Pad->ckShowStartup->setChecked(false);
        both.Pad->close();
        QCOMPARE(both.Main->WayboardWindow, TWindowHandle(0));
        QString ini = both.Ini();
        // The line breaks on both sides make this match a whole line, so the old "True" or a value
        // with something after it would not pass.
        QVERIFY2(ini.contains(QStringLiteral("\nWayboard Startup=FALSE\n")), qPrintable(ini));
        QVERIFY(ini.contains(QStringLiteral("; a comment line that must survive\n")));

        // The main window's goodbye closes the task pad, which writes its settings too.
        QVERIFY(both.StartPad());
        both.Pad->ckShowStartup->setChecked(true);
        both.Main->close();
        // The goodbye from the main window is given up to five seconds to take effect, with the
        // event loop running. The file is read only afterwards, since the pad writes its settings
        // as it closes.
        QTRY_VERIFY_WITH_TIMEOUT(!both.Pad->isVisible(), 5000);
        ini = both.Ini();
        QVERIFY2(ini.contains(QStringLiteral("\nWayboard Startup=TRUE\n")), qPrintable(ini));
    }

    void startFailuresEndThePad_data() {
        QTest::addColumn<QString>("words");
        QTest::addColumn<bool>("withIni");
        QTest::addColumn<bool>("withHome");
        QTest::addColumn<QString>("message");
        // "main" and "dead" in the rows are placeholders. Window handles exist only while a test
        // runs, so the test itself replaces the first word with a real number.
        const QString launch = QString::fromLatin1(LaunchFailedMessage);
        QTest::newRow("no arguments") << "" << true << true << launch;
        QTest::newRow("not a number") << "main Default" << true << true << launch;
        QTest::newRow("number nobody owns") << "dead Default" << true << true << launch;
        QTest::newRow("no Wayboard.ini")
            << "main Default" << false << true << QString::fromLatin1(NoSettingsMessage);
        QTest::newRow("no home page")
            << "main Default" << true << false << QString::fromLatin1(NoHomepageMessage);
    }
    void startFailuresEndThePad() {
        QFETCH(QString, words);
        QFETCH(bool, withIni);
        QFETCH(bool, withHome);
        QFETCH(QString, message);
        TBoth both(withHome ? QStringLiteral("home") : QString(), withIni ? IniText : QByteArray());
        QStringList arguments = words.split(u' ', Qt::SkipEmptyParts);
        TWindowHandle dead;
        {
            // The endpoint lives only inside these braces. Its handle was a real one a moment ago,
            // but by the time the pad is started nobody owns it.
            TIpcEndpoint gone;
            dead = gone.Handle();
        }
        // "12ab" begins with digits, so this row also makes sure that a leading number is not
        // accepted in place of a whole one.
        if (QTest::currentDataTag() == QByteArray("not a number"))
            arguments[0] = "12ab";
        else if (!arguments.isEmpty() && arguments[0] == u"dead")
            arguments[0] = QString::number(dead);
        else if (!arguments.isEmpty())
            arguments[0] = QString::number(both.Main->Ipc->Handle());
        QVERIFY(!both.StartPad(arguments));
        // Exactly one message: a failed start must stop at its first problem and not go on to
        // report others.
        QCOMPARE(both.PadMessages.size(), 1);
        QVERIFY2(both.PadMessages.first().startsWith(message),
                 qPrintable(both.PadMessages.first()));
        // Started on its own, it says who starts it and how.
        if (message == QString::fromLatin1(LaunchFailedMessage))
            QVERIFY2(both.PadMessages.first().endsWith(QString::fromLatin1(StartedByVeskMessage)) &&
                         both.PadMessages.first().contains(QStringLiteral("Ctrl+T")),
                     qPrintable(both.PadMessages.first()));
        if (!withHome)
            QVERIFY(both.PadMessages.first().endsWith(QStringLiteral("/Tasks/Home.html")));
        // Nothing is written at a failed start.
        both.Pad->close();
        QCOMPARE(ReadFile(both.Folder.Path() + QStringLiteral("Wayboard.ini")),
                 withIni ? IniText : QByteArray());
    }

    void padSitsBesideTheMainWindow_data() {
        QTest::addColumn<QRect>("main");
        QTest::addColumn<QRect>("available");
        QTest::addColumn<QPoint>("place");
        const QSize pad(342, 447);
        Q_UNUSED(pad);
        // The pad is 342 by 447 and keeps a gap of 8 from the main window: 100 + 510 + 8 = 618,
        // and 618 + 342 = 960 still fits within 1920. The top edges line up at 50.
        QTest::newRow("room on the right") << QRect(100, 50, 510, 370) << QRect(0, 0, 1920, 1080)
                                           << QPoint(618, 50);
        // On the right the pad would reach from 1818 to 2160, beyond 1920, so it goes to the left:
        // 1300 - 8 - 342 = 950.
        QTest::newRow("room on the left only") << QRect(1300, 50, 510, 370)
                                               << QRect(0, 0, 1920, 1080) << QPoint(950, 50);
        // The right side would end at 960 on a screen 800 wide, and the left side would start at
        // -250. The pad is then set against the right edge, 800 - 342 = 458, and overlaps the main
        // window.
        QTest::newRow("no room either side") << QRect(100, 50, 510, 370) << QRect(0, 0, 800, 600)
                                             << QPoint(458, 50);
        // Lined up with the main window, the pad would end at 500 + 447 = 947, below the screen's
        // 800. It moves up to 800 - 447 = 353, while the horizontal place stays the same.
        QTest::newRow("kept on the screen") << QRect(100, 500, 510, 370)
                                            << QRect(0, 0, 1920, 800) << QPoint(618, 353);
        // The available area starts at 1920, so its limits are 1920 and 3840 and not 0 and 1920.
        // The place 2020 + 510 + 8 = 2538 fits with 342 to spare for the pad.
        QTest::newRow("second screen") << QRect(2020, 100, 510, 370)
                                       << QRect(1920, 0, 1920, 1080) << QPoint(2538, 100);
    }
    void padSitsBesideTheMainWindow() {
        QFETCH(QRect, main);
        QFETCH(QRect, available);
        QFETCH(QPoint, place);
        const QPoint at = PlaceBeside(main, QSize(342, 447), available);
        QCOMPARE(at, place);
        const QRect pad(at, QSize(342, 447));
        QVERIFY(available.contains(pad));
    }

    void padStartedBesideTheMainWindow() {
        // The main window gives its place as a word of its own; it is no positional word.
        QCOMPARE(BesideRect(QStringLiteral("--beside=10,20,510,370")), QRect(10, 20, 510, 370));
        // Three numbers instead of four, letters, a width of zero and a missing "--" must each
        // give an empty rectangle.
        for (const char* bad : {"--beside=10,20,510", "--beside=a,b,c,d", "--beside=1,2,0,5",
                                "beside=1,2,3,4"})
            QCOMPARE(BesideRect(QString::fromLatin1(bad)), QRect());
        TBoth both(QStringLiteral("home"));
        const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
        const QRect main(available.left() + 10, available.top() + 10, 200, 150);
        // The word stands between the handle and the skin name on purpose: it has to be taken out,
        // so that the skin is still found as the second positional word.
        QVERIFY(both.StartPad(QStringList{
            QString::number(both.Main->Ipc->Handle()), QStringLiteral("--beside=%1,%2,%3,%4")
                                                           .arg(main.x())
                                                           .arg(main.y())
                                                           .arg(main.width())
                                                           .arg(main.height()),
            QStringLiteral("Default")}));
        QCOMPARE(both.Pad->Arguments, (QStringList{QString::number(both.Main->Ipc->Handle()),
                                                  QStringLiteral("Default")}));
        QCOMPARE(both.Pad->MainPlace, main);
        // QRect::right() is the last column inside the rectangle, x + width - 1, so adding 9 gives
        // the same gap of 8. With x = 10 and width = 200, right() is 209 and the pad starts at
        // 218.
        if (available.width() >= main.right() + 8 + both.Pad->width())
            QCOMPARE(both.Pad->pos(), QPoint(main.right() + 9, main.top()));
        QVERIFY(both.Pad->frameGeometry().left() > main.right() ||
                both.Pad->frameGeometry().right() < main.left() ||
                both.Pad->frameGeometry().right() == available.right());
    }

    void silentMainProgramTimesOut() {
        TBoth both(QStringLiteral("<p id=v>%{FirstName}%</p>"));
        TIpcEndpoint silent; // answers the announcement, ignores every text block
        QVERIFY(both.StartPad(QStringList{QString::number(silent.Handle())}));
        QElapsedTimer clock;
        clock.start();
        const QString value = both.Pad->ExpandTags(QStringLiteral("%{FirstName}%"));
        const qint64 took = clock.elapsed();
        QCOMPARE(value, QString::fromLatin1(TimedOutComment));
        // The lower bound shows that the pad really waited for an answer. The upper bound allows
        // one wait only, since two of 490 ms would already take 980.
        QVERIFY2(took >= 490 && took < 900, qPrintable(QString::number(took)));
        QVERIFY(both.WaitPage());
        // Read as innerHTML, because an HTML comment does not appear in textContent. The page is
        // shown in spite of the missing answer, with the comment in place of the value.
        QVERIFY(both.Body().contains(QStringLiteral("<!-- Timed-out rendering -->")));
    }

    void onlyThePartnerIsAnswered() {
        TBoth both(QStringLiteral("home"));
        QVERIFY(both.StartPad());
        QVERIFY(both.WaitPage());
        // Someone on the bus who did not announce itself asks for a write: another program,
        // which has not the secret the two share.
        SetPartnerSecret(both.Main->Ipc->Handle(), {});
        SetPartnerSecret(both.Pad->Ipc->Handle(), {});
        TIpcEndpoint stranger;
        QList<QByteArray> replies;
        stranger.OnCopyData = [&](TWindowHandle, quint32, const QByteArray& t) { replies << t; };
        // Counted before the stranger sends, so the check below concerns only what is sent from
        // here on.
        const qsizetype requests = both.Requests.size();
        QVERIFY(!SendTextTo(both.Main->Ipc->Handle(), stranger.Handle(),
                            "%{itp:FirstName}%Evil%{/itp}%%{FirstName}%"));
        QVERIFY(!PingPartner(both.Main->Ipc->Handle(), stranger.Handle(), IpcTimeout));
        QCOMPARE(both.Requests.size(), requests);
        QVERIFY(replies.isEmpty());
        QCOMPARE(both.Text("FirstName"), QStringLiteral("Aribeth"));
        QCOMPARE(both.Main->WayboardWindow, both.Pad->Ipc->Handle());
        // Nor does the partner itself get a write done with a block of another message number.
        both.Main->OnIpcText(both.Pad->Ipc->Handle(), both.Main->IpcMessage + 1,
                             "%{itp:FirstName}%Evil%{/itp}%");
        // The block came with the partner's own handle and only the message number was off by one,
        // so the number alone must be enough to have it ignored.
        QCOMPARE(both.Text("FirstName"), QStringLiteral("Aribeth"));
        // Nor can it answer in the main program's place: without the secret it is refused.
        both.Pad->Answered = false;
        QVERIFY(!SendTextTo(both.Pad->Ipc->Handle(), stranger.Handle(), "forged"));
        // Answered was cleared just before, so the forged text would have to set it again to be
        // noticed. It has to stay false, or the pad would take the stranger's text for the main
        // window's reply.
        QVERIFY(!both.Pad->Answered);
        // With the secret, the partner is heard again.
        SetPartnerSecret(both.Main->Ipc->Handle(), both.Pad->Secret);
        QVERIFY(PingPartner(both.Main->Ipc->Handle(), both.Pad->Ipc->Handle(), IpcTimeout));
    }

    void skinPictureComesFromTheSkinFolder_data() {
        QTest::addColumn<QString>("files");
        QTest::addColumn<QColor>("colour"); // invalid: no picture
        // Both files are present in this row and have different colours, so the colour on display
        // tells which one was chosen.
        QTest::newRow("jpeg first") << "jpg bmp" << QColor(Qt::red);
        QTest::newRow("bitmap when no jpeg") << "bmp" << QColor(Qt::blue);
        QTest::newRow("neither") << "" << QColor();
    }
    void skinPictureComesFromTheSkinFolder() {
        QFETCH(QString, files);
        QFETCH(QColor, colour);
        TBoth both(QStringLiteral("home"));
        const QString skin = both.Folder.Path() + QStringLiteral("Skins/Test Skin/");
        QDir().mkpath(skin);
        if (files.contains(QStringLiteral("jpg"))) {
            QImage red(340, 360, QImage::Format_RGB32);
            red.fill(Qt::red);
            QVERIFY(red.save(skin + QStringLiteral("Wayboard.jpg"), "JPG", 100));
        }
        if (files.contains(QStringLiteral("bmp"))) {
            QImage blue(340, 360, QImage::Format_RGB32);
            blue.fill(Qt::blue);
            QVERIFY(blue.save(skin + QStringLiteral("Wayboard.bmp")));
        }
        // The second word names the folder below Skins. It contains a space and still has to
        // arrive as one argument.
        QVERIFY(both.StartPad(
            QStringList{QString::number(both.Main->Ipc->Handle()), QStringLiteral("Test Skin")}));
        const QPixmap picture = both.Pad->imgSkin->pixmap();
        QCOMPARE(picture.isNull(), !colour.isValid());
        if (colour.isValid()) {
            const QColor corner = picture.toImage().pixelColor(3, 3);
            // JPEG is lossy, so the colour may be off by a little, and the limit of 8 allows for
            // that. Red and blue differ by 255 in both channels compared here, so the two pictures
            // cannot be confused.
            QVERIFY2(qAbs(corner.red() - colour.red()) < 8 &&
                         qAbs(corner.blue() - colour.blue()) < 8,
                     qPrintable(corner.name()));
        }
    }
};

int main(int argc, char** argv) {
    // Chromium does not start as root with its sandbox on, as happens in containers. The variable
    // must be set before the browser starts its helper process.
    if (geteuid() == 0) qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    // WebEngine needs shared OpenGL contexts, and Qt takes this attribute into account only if it
    // is set before the application object is created.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    // Some tests close their windows and then carry on with the event loop, so the last window
    // closing must not ask the application to quit.
    app.setQuitOnLastWindowClosed(false);
    TWayboardTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_Wayboard.moc"
