/*
 * Checks the hourglass guard, the general error handler and the helpers that find the program
 * folder and open files and addresses. main builds a TVeskApplication before the test class, and
 * the tests reach the application through VeskApp(). The error reporter, the folder override and
 * the cursor stack outlive a single test, so cleanup resets them after each one. Addresses meant
 * for the desktop end in a TUrlCatcher, where a test can count and compare them.
 */
#include "platform/Class_Application.h"
#include "platform/Header_Hourglass.h"
#include "platform/Header_Shell.h"

#include <QDesktopServices>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <stdexcept>

using namespace vesk;

// Receives the addresses the desktop would have opened.
class TUrlCatcher : public QObject {
    Q_OBJECT
public:
    QList<QUrl> Opened;
public slots:
    // Qt calls this by name, given as "open" to setUrlHandler, so it has to stay a slot that takes
    // one QUrl.
    void open(const QUrl& url) { Opened.append(url); }
};

class TAppTest : public QObject {
    Q_OBJECT
private slots:
    // Qt Test runs this after each test, a failed one too. The reporters set below capture local
    // variables by reference, so one left installed could write to variables that are gone.
    // Override cursors form a stack, hence the loop.
    void cleanup() {
        VeskApp()->SetErrorReporter({});
        SetProgramFolderOverride(QString());
        while (QGuiApplication::overrideCursor())
            QGuiApplication::restoreOverrideCursor();
    }

    // ---- hourglass ----

    void hourglassNestsAndRestores() {
        QVERIFY(!QGuiApplication::overrideCursor());
        {
            THourglass outer;
            QCOMPARE(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
            {
                THourglass inner;
                // Gives the inner guard's cursor back early. Its destructor must then take nothing
                // more, which the check after this block proves.
                inner.Restore();
                inner.Restore(); // a second restore takes nothing from the outer guard
                QVERIFY(!inner.Active());
                QCOMPARE(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
            }
            QCOMPARE(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
        }
        QVERIFY(!QGuiApplication::overrideCursor());
    }

    void hourglassRestoresAfterException() {
        try {
            THourglass busy;
            THourglass nested;
            throw std::runtime_error("load failed");
        } catch (const std::runtime_error&) {
        }
        QVERIFY(!QGuiApplication::overrideCursor());
    }

    // ---- general error handler ----

    // An exception in a slot ends at the reporter with its text; the events after it still run.
    void notifyCatchesAndRunsOn() {
        QStringList reported;
        VeskApp()->SetErrorReporter([&](const QString& text) { reported.append(text); });
        bool after = false;
        // Two timers throw and the last one sets the flag that QTRY_VERIFY waits for while it runs
        // the event loop. The second throws a type that carries no text, so the reporter gets the
        // fixed sentence.
        QTimer::singleShot(0, this,
                           [] { throw std::runtime_error("List index out of bounds (7)"); });
        QTimer::singleShot(0, this, [] { throw vesk_test_other(); });
        QTimer::singleShot(5, this, [&] { after = true; });
        QTRY_VERIFY(after);
        QCOMPARE(reported, (QStringList{QStringLiteral("List index out of bounds (7)"),
                                        QStringLiteral("An unexpected error occurred.")}));
    }

    void notifyCatchesClickHandler() {
        QStringList reported;
        VeskApp()->SetErrorReporter([&](const QString& text) { reported.append(text); });
        QPushButton button(QStringLiteral("&Open..."));
        int clicks = 0;
        connect(&button, &QPushButton::clicked, this, [&] {
            ++clicks;
            // The reporter gets text ready for display: the carriage return arrives as a line feed
            // and the byte E9 as "é".
            throw std::runtime_error("Could not\rread \xe9t\xe9");
        });
        button.show();
        QVERIFY(QTest::qWaitForWindowExposed(&button));
        QTest::mouseClick(&button, Qt::LeftButton);
        QTest::mouseClick(&button, Qt::LeftButton); // the window still works
        QCOMPARE(clicks, 2);
        QCOMPARE(reported.size(), 2);
        QCOMPARE(reported[0], QStringLiteral("Could not\nread été"));
    }

    // ---- program folder and viewers ----

    void programFolder() {
        QCOMPARE(ProgramFolder(), QCoreApplication::applicationDirPath() + QLatin1Char('/'));
        SetProgramFolderOverride(QStringLiteral("/opt/Vesk"));
        QCOMPARE(ProgramFolder(), QStringLiteral("/opt/Vesk/"));
        // With or without a closing slash, the override comes back with exactly one.
        SetProgramFolderOverride(QStringLiteral("/opt/Vesk/"));
        QCOMPARE(ProgramFolder(), QStringLiteral("/opt/Vesk/"));
    }

    void manualAddressSurvivesOddFolders() {
        // "#" and "%" in a folder name would cut or garble a hand-built file:// address.
        SetProgramFolderOverride(QStringLiteral("/home/me/My Games #2/100%/Vesk"));
        const QUrl url = ManualAddress();
        QCOMPARE(url.scheme(), QStringLiteral("file"));
        QCOMPARE(url.toLocalFile(),
                 QStringLiteral("/home/me/My Games #2/100%/Vesk/Help/Manual.html"));
    }

    void opensThroughTheDesktop() {
        TUrlCatcher catcher;
        QDesktopServices::setUrlHandler(QStringLiteral("file"), &catcher, "open");
        QDesktopServices::setUrlHandler(QStringLiteral("https"), &catcher, "open");
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString log = dir.filePath(QStringLiteral("LoadITPLog.vesk.txt"));
        QFile file(log);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();

        QVERIFY(OpenLocalFile(log));
        QVERIFY(!OpenLocalFile(dir.filePath(QStringLiteral("missing.txt"))));
        QVERIFY(!OpenLocalFile(dir.path())); // a folder is not a log
        QVERIFY(OpenAddress(QUrl(QStringLiteral("https://example.org/vesk"))));
        QVERIFY(!OpenAddress(QUrl(QStringLiteral("javascript:alert(1)"))));
        QVERIFY(!OpenAddress(QUrl(QStringLiteral("smb://host/share"))));
        QVERIFY(!OpenAddress(QUrl()));
        QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
        QDesktopServices::unsetUrlHandler(QStringLiteral("https"));

        // The missing file and the folder have the "file" scheme too, so a count of two shows that
        // they were refused before any handler was called.
        QCOMPARE(catcher.Opened.size(), 2);
        QCOMPARE(catcher.Opened[0].toLocalFile(), log);
        QCOMPARE(catcher.Opened[1], QUrl(QStringLiteral("https://example.org/vesk")));
    }

    void relativeLogNameIsTakenFromCurrentFolder() {
        QCOMPARE(LocalFileAddress(QStringLiteral("LoadITPLog.vesk.txt")).toLocalFile(),
                 QDir::current().absoluteFilePath(QStringLiteral("LoadITPLog.vesk.txt")));
    }

private:
    // Not derived from std::exception, so there is no what() to report.
    struct vesk_test_other {};
};

int main(int argc, char** argv) {
    // QTEST_MAIN would create a plain Qt application instead. This object is declared first so
    // that it outlives the test object.
    TVeskApplication app(argc, argv);
    TAppTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_App.moc"
