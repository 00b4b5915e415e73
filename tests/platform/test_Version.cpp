/*
 * Checks the version record that the build puts into the program: reading it, handing it to the
 * core and parsing its text. A version is four numbers, each from 0 to 65535, taken from a
 * "FileVersion=" line. The parser is tested apart from the program's own record, on texts that are
 * right or wrong in one respect.
 */
#include "platform/Header_VersionRecord.h"

#include <QtTest>

using namespace vesk;

class TVersionTest : public QObject {
    Q_OBJECT
private slots:
    // This program carries the record "0.3.1.65" from the build.
    void readsOwnRecord() {
        const TFileVersion version = ReadVersionRecord();
        QCOMPARE(version, (TFileVersion{0, 3, 1, 65}));
        QCOMPARE(ReadVersionRecord(), version); // read again, same answer
    }

    void installsIntoCoreSeam() {
#ifdef VESK_HAVE_VERSION_SEAM
        // Has to come first: the two calls below are expected to answer from the installed record.
        InstallVersionRecord();
        QCOMPARE(ReadFileVersion(), (TFileVersion{0, 3, 1, 65}));
        QCOMPARE(QString::fromStdString(VersionText()), QStringLiteral("0.3.1.65"));
#else
        QSKIP("the core's version seam is not built yet");
#endif
    }

    void parsesRecords_data() {
        QTest::addColumn<QByteArray>("record");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<QString>("numbers");
        QTest::newRow("plain") << QByteArray("FileVersion=1.2.3.4\n") << true << "1.2.3.4";
        QTest::newRow("top values")
            << QByteArray("FileVersion=65535.0.65535.1") << true << "65535.0.65535.1";
        QTest::newRow("other lines")
            << QByteArray("ProductName=Wayboard\r\nFileVersion=0.1.0.3\r\n") << true << "0.1.0.3";
        // One more than the 65535 that the row "top values" accepts. The rows after it show that
        // the count of parts must be exactly four and that signs, blanks and empty parts are
        // refused.
        QTest::newRow("too big") << QByteArray("FileVersion=65536.0.0.0") << false << "";
        QTest::newRow("three") << QByteArray("FileVersion=1.2.3") << false << "";
        QTest::newRow("five") << QByteArray("FileVersion=1.2.3.4.5") << false << "";
        QTest::newRow("sign") << QByteArray("FileVersion=1.-2.3.4") << false << "";
        QTest::newRow("blank") << QByteArray("FileVersion=1. 2.3.4") << false << "";
        QTest::newRow("empty part") << QByteArray("FileVersion=1..3.4") << false << "";
        QTest::newRow("none") << QByteArray() << false << "";
    }
    void parsesRecords() {
        QFETCH(QByteArray, record);
        QFETCH(bool, valid);
        QFETCH(QString, numbers);
        // Starts with numbers that no row contains, so a refused record that changed even one part
        // would show.
        TFileVersion version{9, 9, 9, 9};
        QCOMPARE(ParseVersionRecord(record, version), valid);
        if (!valid) {
            QCOMPARE(version, (TFileVersion{9, 9, 9, 9}));
            return;
        }
        QCOMPARE(QStringLiteral("%1.%2.%3.%4")
                     .arg(version[0])
                     .arg(version[1])
                     .arg(version[2])
                     .arg(version[3]),
                 numbers);
    }
};

QTEST_GUILESS_MAIN(TVersionTest)
#include "test_Version.moc"
