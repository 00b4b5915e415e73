// The message bus: codes and text blocks between endpoints, the nested reply, time-outs, what
// happens to connections that do not speak the protocol, and who may reach an endpoint.
#include "platform/Header_IPC.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QtEndian>
#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

using namespace vesk;

namespace {

/// An endpoint that records what reaches it.
struct TRecorder {
    // The handlers below capture this, so a recorder must stay where it was built and not be
    // copied or moved.
    TIpcEndpoint Endpoint;
    QList<QPair<quintptr, quintptr>> Messages;
    QList<QByteArray> Texts;
    QList<TWindowHandle> Senders;
    TRecorder() {
        Endpoint.OnMessage = [this](quintptr code, quintptr lParam) {
            Messages.append({code, lParam});
        };
        Endpoint.OnCopyData = [this](TWindowHandle sender, quint32 word, const QByteArray& text) {
            // Blocks carrying another registered number are left unrecorded.
            if (word != RegisterMessage(IpcMessageName)) return;
            Senders.append(sender);
            Texts.append(text);
        };
    }
    TWindowHandle Handle() const { return Endpoint.Handle(); }
};

// Builds protocol fields by hand in little-endian order whatever the host, so the malformed frames
// below do not depend on the sending code.
QByteArray Le32(quint32 n) {
    QByteArray b(4, '\0');
    qToLittleEndian(n, b.data());
    return b;
}
QByteArray Le64(quint64 n) {
    QByteArray b(8, '\0');
    qToLittleEndian(n, b.data());
    return b;
}

} // namespace

class TIpcTest : public QObject {
    Q_OBJECT
private slots:
    void registeredNumberIsStable() {
        const unsigned n = RegisterMessage(IpcMessageName);
        QCOMPARE(RegisterMessage("Vesk IPC v0.1"), n);
        // The range that Windows uses for registered window messages.
        QVERIFY(n >= 0xC000 && n <= 0xFFFF);
        QVERIFY(RegisterMessage("Vesk IPC v0.2") != n);
    }

    void codesAreAnsweredAndHandled() {
        TRecorder a, b;
        QVERIFY(a.Endpoint.IsListening() && b.Endpoint.IsListening());
        QVERIFY(a.Handle() != b.Handle());
        // Sender and receiver share this process, so this succeeds only if b is served while the
        // call waits. The ping arrives at b as IpcAnnounce with a's handle as its parameter.
        QVERIFY(PingPartner(b.Handle(), a.Handle(), IpcTimeout));
        QVERIFY(NotifyPartner(b.Handle(), IpcRaise, 0, IpcTimeout));
        QCOMPARE(b.Messages,
                 (QList<QPair<quintptr, quintptr>>{{IpcAnnounce, a.Handle()}, {IpcRaise, 0}}));
        QVERIFY(a.Messages.isEmpty());
    }

    void missingPartnersFailAtOnce() {
        QElapsedTimer clock;
        clock.start();
        QVERIFY(!PingPartner(0, 1, IpcTimeout));
        TWindowHandle gone;
        {
            // Leaving the scope destroys the endpoint, so its number was valid once but nobody
            // listens on it now.
            TRecorder dead;
            gone = dead.Handle();
        }
        QVERIFY(!PingPartner(gone, 1, IpcTimeout));
        QVERIFY(!SendTextTo(gone, 1, "x"));
        // The three failures together must stay under a quarter of a second: an absent partner is
        // refused, not waited for.
        QVERIFY(clock.elapsed() < 250);
    }

    void nestedReplyArrivesBeforeTheSendReturns() {
        TRecorder pad, main;
        // The main side answers a request with a block of its own before it returns.
        main.Endpoint.OnCopyData = [&](TWindowHandle sender, quint32, const QByteArray& text) {
            QVERIFY(SendTextTo(sender, main.Handle(), "value of " + text));
        };
        QVERIFY(SendTextTo(main.Handle(), pad.Handle(), "%{FirstName}%"));
        // No events are processed between the send and this check, so the reply must have been
        // delivered to pad while its own send was still waiting.
        QCOMPARE(pad.Texts, QList<QByteArray>{"value of %{FirstName}%"});
        QCOMPARE(pad.Senders, QList<TWindowHandle>{main.Handle()});
        // Text up to its terminating NUL, bytes as they are.
        QVERIFY(SendTextTo(pad.Handle(), main.Handle(), QByteArray("\xE9t\xE9\0tail", 8)));
        QCOMPARE(pad.Texts.last(), QByteArray("\xE9t\xE9"));
        // A block larger than one read arrives whole.
        const QByteArray big(3 << 20, 'x');
        QVERIFY(SendTextTo(pad.Handle(), main.Handle(), big, 5000));
        QCOMPARE(pad.Texts.last().size(), big.size());
    }

    void hungPartnerTimesOut() {
        // Listening but never answering: a partner that hangs.
        QLocalServer hung;
        // Derived from the process id so that parallel runs do not collide: process 1234 gives
        // 1234999.
        const TWindowHandle number = QCoreApplication::applicationPid() * 1000 + 999;
        // A socket file left by a run that crashed would make listen fail.
        QLocalServer::removeServer(EndpointPath(number));
        QVERIFY(hung.listen(EndpointPath(number)));
        TRecorder own;
        for (int timeout : {100, IpcTimeout}) {
            QElapsedTimer clock;
            clock.start();
            QVERIFY(!NotifyPartner(number, IpcRaise, 0, timeout));
            // The 5 ms allow for timer rounding. The lower bound shows that the call really
            // waited, the upper one that it gave up in time.
            QVERIFY(clock.elapsed() >= timeout - 5);
            QVERIFY2(clock.elapsed() < timeout + 250, qPrintable(QString::number(clock.elapsed())));
            clock.restart();
            QVERIFY(!SendTextTo(number, own.Handle(), "x", timeout));
            QVERIFY(clock.elapsed() < timeout + 250);
        }
    }

    void foreignConnectionsChangeNothing_data() {
        QTest::addColumn<QByteArray>("bytes");
        // A frame starts with VKB1 and a kind byte. Kind 1 goes on with the word, a code and a
        // parameter, 4 + 8 + 8 bytes; kind 2 with an 8-byte number, the word, a 4-byte count and
        // the text. Each row below breaks one of these expectations.
        const QByteArray word = Le32(RegisterMessage(IpcMessageName));
        QTest::newRow("not ours") << QByteArray("GET / HTTP/1.0\r\n\r\n");
        QTest::newRow("unknown kind") << QByteArray("VKB1\x07", 5) + QByteArray(40, 'x');
        QTest::newRow("other registered message")
            << QByteArray("VKB1\x01", 5) + Le32(0xC001) + Le64(IpcGoodbye) + Le64(0);
        QTest::newRow("message with trailing bytes")
            << QByteArray("VKB1\x01", 5) + word + Le64(IpcGoodbye) + Le64(0) + "junk";
        QTest::newRow("text longer than its count")
            << QByteArray("VKB1\x02", 5) + Le64(1) + word + Le32(2) + QByteArray("abc\0", 4);
        // The count announces 2,147,483,647 bytes and one follows, so the endpoint must not hold
        // out for the rest.
        QTest::newRow("text count beyond any page")
            << QByteArray("VKB1\x02", 5) + Le64(1) + word + Le32(0x7FFFFFFF) + "a";
    }
    void foreignConnectionsChangeNothing() {
        QFETCH(QByteArray, bytes);
        TRecorder target;
        QLocalSocket socket;
        socket.connectToServer(target.Endpoint.SocketPath());
        QVERIFY(socket.waitForConnected(1000));
        socket.write(bytes);
        socket.flush();
        QByteArray answer;
        QElapsedTimer clock;
        clock.start();
        // There is no event to wait for when nothing should happen, so the full 300 ms are used.
        // processEvents lets the endpoint, which shares this process, accept and read.
        while (clock.elapsed() < 300) {
            QCoreApplication::processEvents();
            answer += socket.readAll();
            socket.waitForReadyRead(10);
        }
        QVERIFY(target.Messages.isEmpty());
        QVERIFY(target.Texts.isEmpty());
        // Either dropped or answered without the protocol's 101.
        QVERIFY(answer.isEmpty() || (answer.size() == 12 && answer.mid(4) == Le64(0)));
        // The endpoint still serves the protocol afterwards.
        TRecorder own;
        QVERIFY(PingPartner(target.Handle(), own.Handle(), IpcTimeout));
    }

    void endpointIsReachableByItsUserAlone() {
        TRecorder endpoint;
        const QByteArray path = QFile::encodeName(endpoint.Endpoint.SocketPath());
        QCOMPARE(QString::fromLocal8Bit(path), EndpointPath(endpoint.Handle()));
        struct stat socketInfo {};
        QCOMPARE(::stat(path.constData(), &socketInfo), 0);
        QVERIFY(S_ISSOCK(socketInfo.st_mode));
        QCOMPARE(socketInfo.st_uid, geteuid());
        // 077 selects the rights of group and others: mode 0600 leaves 0, while 0644 would leave
        // 044. The folder is held to the same rule.
        QCOMPARE(socketInfo.st_mode & 077, 0u);
        struct stat folderInfo {};
        const QByteArray folder =
            QFile::encodeName(QFileInfo(endpoint.Endpoint.SocketPath()).path());
        QCOMPARE(::stat(folder.constData(), &folderInfo), 0);
        QCOMPARE(folderInfo.st_uid, geteuid());
        QCOMPARE(folderInfo.st_mode & 077, 0u);
    }
};

// Sockets and timers need only a QCoreApplication, so these tests run without a display.
QTEST_GUILESS_MAIN(TIpcTest)
#include "IpcTest.moc"
