/*
 * Checks how file bytes become Qt text and back, and how settings files are read, changed and
 * written again. The conversions take no code page argument: a page set first, through Qt's
 * converter or the built-in table, decides what ToQt, FromQt and MessageText do afterwards. That
 * page outlives a test function, so init() puts it back to windows-1252 before each function and
 * each data row. ApplyCodePageSetting joins the two halves, as it picks the page from a TIniFile.
 * The settings tests compare whole byte strings, so a changed line break or a lost foreign line
 * fails them.
 */
#include "platform/Class_IniFile.h"
#include "platform/Header_CodePage.h"
#include "structures/Header_NwnData.h"

#include <QFile>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <QtTest>

using namespace vesk;

namespace {

// Byte i stands at position i, NUL at position 0, so the string is built by length and not from a
// C literal, which would end at its first NUL.
std::string AllBytes() {
    std::string bytes(256, '\0');
    for (int i = 0; i < 256; ++i)
        bytes[static_cast<std::size_t>(i)] = static_cast<char>(i);
    return bytes;
}

// A file that cannot be opened gives an empty array, the same as an empty file; the comparison
// with the expected bytes is what tells them apart.
QByteArray ReadFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class TTextTest : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls this before every test function and once per data row, so a page chosen by one
    // row cannot leak into the next.
    void init() { QVERIFY(SetCodePage(QStringLiteral("windows-1252"))); }

    // Letters of the languages whose game texts use each code page, as file bytes and as text;
    // through Qt's converter and through our own table.
    void convertsLetters_data() {
        QTest::addColumn<bool>("builtIn");
        QTest::addColumn<QString>("codePage");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("text");
        for (const bool builtIn : {false, true}) {
            const char* how = builtIn ? "own table" : "qt";
            QTest::addRow("1250 polish, %s", how)
                << builtIn << QStringLiteral("windows-1250")
                << QByteArray("Za\xbf\xf3\xb3\xe6 g\xea\x9cl\xb9 ja\x9f\xf1")
                << QStringLiteral("Zażółć gęślą jaźń");
            QTest::addRow("1250 czech, %s", how)
                << builtIn << QStringLiteral("windows-1250")
                << QByteArray("\x8elu\x9dou\xe8k\xfd k\xf9\xf2 \xd8\xed\xe8")
                << QStringLiteral("Žluťoučký kůň Říč");
            // The letters ё (B8) and Ё (A8) lie outside the block C0 to FF that holds the other
            // Russian letters, so they catch a table that is right for that block alone.
            QTest::addRow("1251 russian, %s", how)
                << builtIn << QStringLiteral("windows-1251")
                << QByteArray("\xcf\xf0\xe8\xe2\xe5\xf2, \xb8\xe6 \xa8")
                << QStringLiteral("Привет, ёж Ё");
            // The bytes 80, 93 and 94 are where windows-1252 departs from Latin-1: read as Latin-1
            // they would be control characters, not € and the curly quotes.
            QTest::addRow("1252 default, %s", how)
                << builtIn << QStringLiteral("windows-1252")
                << QByteArray("Caf\xe9 \x80 \x93ok\x94") << QStringLiteral("Café € “ok”");
        }
    }
    void convertsLetters() {
        QFETCH(bool, builtIn);
        QFETCH(QString, codePage);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, text);
        // Either call changes the page the two conversions below use, so the same comparisons
        // serve both routes.
        QVERIFY(builtIn ? UseBuiltInCodePage(codePage) : SetCodePage(codePage));
        const std::string file = bytes.toStdString();
        QCOMPARE(ToQt(file), text);
        QCOMPARE(FromQt(text), file);
    }

    // Every byte survives a trip through the GUI, unassigned ones and NUL included.
    void everyByteRoundTrips_data() {
        QTest::addColumn<bool>("builtIn");
        QTest::addColumn<QString>("codePage");
        for (const bool builtIn : {false, true})
            for (const char* name : {"windows-1250", "windows-1251", "windows-1252"})
                QTest::addRow("%s, %s", name, builtIn ? "own table" : "qt")
                    << builtIn << QString::fromLatin1(name);
    }
    void everyByteRoundTrips() {
        QFETCH(bool, builtIn);
        QFETCH(QString, codePage);
        QVERIFY(builtIn ? UseBuiltInCodePage(codePage) : SetCodePage(codePage));
        const std::string bytes = AllBytes();
        const QString text = ToQt(bytes);
        // One UTF-16 unit per byte: a text cut at NUL or a dropped unassigned byte would make this
        // shorter than 256.
        QCOMPARE(text.size(), 256);
        QCOMPARE(FromQt(text), bytes);
    }

    // Our own tables must agree with the converters of a Qt that has them.
    void builtInTablesMatchQt() {
        for (const char* name : {"windows-1250", "windows-1251", "windows-1252"}) {
            // The table covers only bytes 80 to FF, so byte b is found at b - 0x80: 80 at index 0,
            // FF at index 127.
            const char16_t* table = BuiltInUpperHalf(QString::fromLatin1(name));
            QVERIFY(table);
            QStringDecoder decoder(name);
            // QSKIP leaves the whole function, not just this round of the loop.
            if (!decoder.isValid()) QSKIP("this Qt has no converter to compare with");
            // The counter is an int because an 8-bit one could never reach 0x100 and end the loop.
            for (int b = 0x80; b < 0x100; ++b) {
                const char byte = char(b);
                const QString one = decoder.decode(QByteArrayView(&byte, 1));
                QCOMPARE(one.size(), 1);
                QCOMPARE(uint(table[b - 0x80]), uint(one[0].unicode()));
            }
        }
        QVERIFY(!BuiltInUpperHalf(QStringLiteral("utf-8")));
        QVERIFY(!UseBuiltInCodePage(QStringLiteral("windows-1253")));
    }

    void unmappableBecomesQuestionMark() {
        QVERIFY(SetCodePage(QStringLiteral("windows-1251")));
        // The "a" is in windows-1251, while é and 中 are not, so each of these two becomes its own
        // "?".
        QCOMPARE(FromQt(QStringLiteral("aé中")), std::string("a??"));
        // A character outside the first plane is one character, so one "?".
        QCOMPARE(FromQt(QStringLiteral("x\U0001F600y")), std::string("x?y"));
        // Half of a surrogate pair with no partner still gives one "?" and is not dropped.
        QCOMPARE(FromQt(QString(QChar(0xD800))), std::string("?"));
    }

    void refusesUnknownAndMultiByteCodePages() {
        // Starts from a page other than the one init() sets, so a refusal that fell back to
        // windows-1252 would show: there byte B9 is "¹", here it is "ą".
        QVERIFY(SetCodePage(QStringLiteral("windows-1250")));
        QVERIFY(!SetCodePage(QStringLiteral("no-such-code-page")));
        QVERIFY(!SetCodePage(QStringLiteral("UTF-8")));
        QVERIFY(!SetCodePage(QString()));
        QCOMPARE(CodePage(), QStringLiteral("windows-1250"));
        QCOMPARE(ToQt("\xb9"), QStringLiteral("ą"));
    }

    void settingPicksCodePage_data() {
        QTest::addColumn<QByteArray>("ini");
        QTest::addColumn<bool>("known");
        QTest::addColumn<QString>("codePage");
        QTest::newRow("absent") << QByteArray("Skin=Default\n") << true << "windows-1252";
        QTest::newRow("1250") << QByteArray("Skin=X\ncode page=windows-1250\n") << true
                              << "windows-1250";
        QTest::newRow("blanks") << QByteArray("Code Page= windows-1251 \n") << true
                                << "windows-1251";
        // Only an unknown name is reported as false; an absent or empty setting counts as a valid
        // choice of windows-1252.
        QTest::newRow("unknown") << QByteArray("Code Page=klingon\n") << false << "windows-1252";
        QTest::newRow("empty") << QByteArray("Code Page=\n") << true << "windows-1252";
    }
    void settingPicksCodePage() {
        QFETCH(QByteArray, ini);
        QFETCH(bool, known);
        QFETCH(QString, codePage);
        QVERIFY(SetCodePage(QStringLiteral("windows-1250"))); // a setting always decides
        TIniFile settings;
        settings.LoadFromBytes(ini.toStdString());
        QCOMPARE(ApplyCodePageSetting(settings), known);
        QCOMPARE(CodePage(), codePage);
    }

    void messageTextBreaksLines() {
        // The pair \r\n must count as one break; replacing \r and \n separately would leave a
        // blank line between "two" and "three".
        QCOMPARE(MessageText("one\rtwo\r\nthree\nfour"), QStringLiteral("one\ntwo\nthree\nfour"));
    }

    // A file name in a message is the file system's UTF-8; the rest is the code page's. A name
    // that is not UTF-8 shows its odd byte through the code page, never as a lost character.
    void messageTextReadsFileNamesAsUtf8() {
        QCOMPARE(
            MessageText("Cannot open /home/j\xc3\xb6rg/h\xc3\xa9ros.bic.\r\xc9lise"),
            QString::fromUtf8("Cannot open /home/j\xc3\xb6rg/h\xc3\xa9ros.bic.\n\xc3\x89lise"));
        // E2 82 begins a three-byte UTF-8 sequence that never ends, so both bytes go through
        // windows-1252 and give "â" and "‚" (U+201A).
        QCOMPARE(MessageText("h\xe9ros.bic \xe2\x82"),
                 QString::fromUtf8("h\xc3\xa9ros.bic \xc3\xa2\xe2\x80\x9a"));
        // This switch belongs to no object and outlasts the call, so it is turned off again for
        // the tests that follow.
        SetTextUtf8(true);
        QCOMPARE(MessageText("\xc3\xa9"), QString::fromUtf8("\xc3\xa9"));
        SetTextUtf8(false);
    }

    // ---- settings files ----

    void iniKeepsForeignLines() {
        TIniFile ini;
        ini.LoadFromBytes("; my notes\n\nWindow=12,40\nskin=Old\nSkin=Second\nOther=a=b\nlast");
        QCOMPARE(ini.Value("SKIN"), std::string("Old")); // first line of the name, any case
        // The name ends at the first "="; later ones belong to the value.
        QCOMPARE(ini.Value("Other"), std::string("a=b"));
        QCOMPARE(ini.Value("Missing"), std::string());
        QVERIFY(!ini.HasName("last"));  // a line without "=" has no name
        QVERIFY(!ini.HasName("Skin ")); // names are taken as they stand
        ini.SetValue("Skin", "Stone");
        ini.SetValue("Code Page", "windows-1250");
        // SetValue rewrites the first matching line in place, keeping its spelling "skin", and
        // leaves the duplicate alone. A new name goes to the end, after "last" has been given the
        // line break it lacked.
        QCOMPARE(ini.ToBytes(), std::string("; my notes\n\nWindow=12,40\nskin=Stone\nSkin=Second\n"
                                            "Other=a=b\nlast\nCode Page=windows-1250\n"));
    }

    void iniKeepsLineBreaks_data() {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QByteArray>("output");
        QTest::addColumn<int>("lines");
        // An added line takes the break the file already uses.
        QTest::newRow("crlf") << QByteArray("A=1\r\nB=2\r\n") << QByteArray("A=1\r\nB=2\r\nC=3\r\n")
                              << 2;
        QTest::newRow("lf no last") << QByteArray("A=1\nB=2") << QByteArray("A=1\nB=2\nC=3\n") << 2;
        QTest::newRow("cr") << QByteArray("A=1\rB=2\r") << QByteArray("A=1\rB=2\rC=3\r") << 2;
        // Blank lines count, but a final break starts no further line: two blanks and "A=1" make
        // 3.
        QTest::newRow("blank lines")
            << QByteArray("\r\n\r\nA=1\r\n") << QByteArray("\r\n\r\nA=1\r\nC=3\r\n") << 3;
        // With no break to copy, the added line ends in \n.
        QTest::newRow("empty") << QByteArray() << QByteArray("C=3\n") << 0;
    }
    void iniKeepsLineBreaks() {
        QFETCH(QByteArray, input);
        QFETCH(QByteArray, output);
        QFETCH(int, lines);
        TIniFile ini;
        ini.LoadFromBytes(input.toStdString());
        QCOMPARE(int(ini.Lines().size()), lines);
        ini.SetValue("C", "3");
        QCOMPARE(QByteArray::fromStdString(ini.ToBytes()), output);
    }

    void iniFileRoundTrip() {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath(QStringLiteral("Vesk.ini"));
        TIniFile ini;
        QVERIFY(!ini.LoadFromFile(path)); // missing is not fatal
        QVERIFY(ini.Lines().empty());
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The byte E9 followed by "t" is not valid UTF-8, so a load or save that went through
        // UTF-8 would change the name.
        file.write("Skin=Default\r\nName=\xe9t\xe9\r\n");
        // Closing flushes the buffered bytes to disk before LoadFromFile opens the same path.
        file.close();
        QVERIFY(ini.LoadFromFile(path));
        ini.SetValue("Skin", "Blue Sky");
        ini.SaveToFile(path);
        QCOMPARE(ReadFile(path), QByteArray("Skin=Blue Sky\r\nName=\xe9t\xe9\r\n"));
        // The save left nothing beside the file.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"Vesk.ini"});
    }

    void iniSaveFailureRaises() {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        TIniFile ini;
        ini.SetValue("Skin", "X");
        // Without this flag the test would pass when SaveToFile returns normally, since the check
        // inside the catch block would never run.
        bool raised = false;
        try {
            ini.SaveToFile(dir.filePath(QStringLiteral("no/such/folder/Vesk.ini")));
        } catch (const EStreamError& e) {
            raised = true;
            QVERIFY(QByteArray(e.what()).contains("Cannot create file"));
        }
        QVERIFY(raised);
    }
};

// Runs the tests under a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TTextTest)
#include "test_Text.moc"
