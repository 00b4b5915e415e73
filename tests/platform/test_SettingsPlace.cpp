// Where the settings files live: the user's config folder for an install the user cannot
// write, the program folder for a portable one, and the program folder's file as defaults.
#include "platform/Class_IniFile.h"
#include "platform/Header_SettingsPlace.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <unistd.h>

using namespace vesk;

namespace {

QByteArray ReadFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void WriteFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

bool Nothing(const QString&) {
    return false;
}

} // namespace

class TSettingsPlaceTest : public QObject {
    Q_OBJECT
    QTemporaryDir Root;
    QString Program, Config;

private slots:
    void init() {
        Program = Root.path() + QStringLiteral("/program/");
        Config = Root.path() + QStringLiteral("/config");
        QDir(Root.path()).removeRecursively();
        QDir().mkpath(Program);
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(Config));
        SetPortableRequested(false);
    }
    void cleanup() { SetPortableRequested(false); }

    // Which file is read and written, for each kind of install.
    void choosesThePlace_data() {
        QTest::addColumn<bool>("shipsIni");
        QTest::addColumn<bool>("writable");
        QTest::addColumn<bool>("portableAsked");
        QTest::addColumn<bool>("portable");
        QTest::newRow("system install, read-only folder") << true << false << false << false;
        QTest::newRow("no file beside the program") << false << true << false << false;
        QTest::newRow("writable file beside the program") << true << true << false << true;
        QTest::newRow("--portable, nothing beside") << false << false << true << true;
        QTest::newRow("--portable, read-only file") << true << false << true << true;
    }
    void choosesThePlace() {
        QFETCH(bool, shipsIni);
        QFETCH(bool, writable);
        QFETCH(bool, portableAsked);
        QFETCH(bool, portable);
        if (shipsIni) WriteFile(Program + QStringLiteral("Vesk.ini"), "Skin=Default\n");
        SetPortableRequested(portableAsked);
        // The file system's answer only counts for a file that is there.
        const TCanWrite canWrite = [&](const QString& file) {
            return writable && QFileInfo(file).isFile();
        };
        const TSettingsPlace place = SettingsPlaceOf(Program, QStringLiteral("Vesk.ini"), canWrite);
        QCOMPARE(place.Portable, portable);
        QCOMPARE(place.Defaults, Program + QStringLiteral("Vesk.ini"));
        QCOMPARE(place.User, portable ? place.Defaults : Config + QStringLiteral("/Vesk/Vesk.ini"));
    }

    // Only an absolute XDG_CONFIG_HOME counts; otherwise ~/.config.
    void userFolderFollowsXdgConfigHome() {
        QCOMPARE(UserSettingsFolder(), Config + QStringLiteral("/Vesk/"));
        const QString home = QDir::homePath() + QStringLiteral("/.config/Vesk/");
        qunsetenv("XDG_CONFIG_HOME");
        QCOMPARE(UserSettingsFolder(), home);
        qputenv("XDG_CONFIG_HOME", "relative/config");
        QCOMPARE(UserSettingsFolder(), home);
        qputenv("XDG_CONFIG_HOME", "");
        QCOMPARE(UserSettingsFolder(), home);
    }

    // A read-only program folder: its file gives the defaults, the user's lines win, the save
    // goes to the user's folder and the program's file is left alone.
    void defaultsUnderTheUsersLines() {
        const QByteArray shipped = "; shipped\nWayboard Startup=TRUE\nWindow Caption=Tasks\n";
        WriteFile(Program + QStringLiteral("Wayboard.ini"), shipped);
        const TSettingsPlace place =
            SettingsPlaceOf(Program, QStringLiteral("Wayboard.ini"), &Nothing);
        TIniFile settings;
        QVERIFY(LoadSettings(settings, place));
        QCOMPARE(settings.Value("Wayboard Startup"), std::string("TRUE"));
        settings.SetValue("Wayboard Startup", "FALSE");
        SaveSettings(settings, place);
        QCOMPARE(ReadFile(place.Defaults), shipped);
        QVERIFY(ReadFile(place.User).contains("Wayboard Startup=FALSE\n"));
        // The user's folder is private.
        QCOMPARE(QFileInfo(Config + QStringLiteral("/Vesk")).permissions() &
                     (QFile::ReadOther | QFile::WriteOther | QFile::ReadGroup),
                 QFile::Permissions());

        // A later program version ships a new default: it shows, the user's choice stays.
        WriteFile(Program + QStringLiteral("Wayboard.ini"), shipped + "Window Width=640\n");
        TIniFile again;
        QVERIFY(LoadSettings(again, place));
        QCOMPARE(again.Value("Wayboard Startup"), std::string("FALSE"));
        QCOMPARE(again.Value("Window Width"), std::string("640"));
        QCOMPARE(again.Value("Window Caption"), std::string("Tasks"));
    }

    // Neither file: nothing to read, and the first save makes the user's folder.
    void nothingYet() {
        const TSettingsPlace place = SettingsPlaceOf(Program, QStringLiteral("Vesk.ini"));
        TIniFile settings;
        QVERIFY(!LoadSettings(settings, place));
        QVERIFY(!place.Portable);
        settings.SetValue("Skin", "Default");
        SaveSettings(settings, place);
        QCOMPARE(ReadFile(Config + QStringLiteral("/Vesk/Vesk.ini")), QByteArray("Skin=Default\n"));
        QVERIFY(!QFileInfo::exists(Program + QStringLiteral("Vesk.ini")));
    }

    // The file system's own answer: a file the user may not write is no portable install.
    void readOnlyFileOnDisk() {
        if (geteuid() == 0) QSKIP("root may write any file; the table above covers the rule");
        const QString file = Program + QStringLiteral("Vesk.ini");
        WriteFile(file, "Skin=Default\n");
        QVERIFY(CanWriteFileInPlace(file));
        QFile::setPermissions(file, QFile::ReadOwner);
        QVERIFY(!CanWriteFileInPlace(file));
        QVERIFY(!SettingsPlaceOf(Program, QStringLiteral("Vesk.ini")).Portable);
        QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
        QFile::setPermissions(Program, QFile::ReadOwner | QFile::ExeOwner);
        QVERIFY(!CanWriteFileInPlace(file)); // the save could not replace it
        QFile::setPermissions(Program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QVERIFY(!CanWriteFileInPlace(Program + QStringLiteral("absent.ini")));
    }
};

QTEST_MAIN(TSettingsPlaceTest)
#include "test_SettingsPlace.moc"
