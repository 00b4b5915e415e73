// The message bus: codes and text blocks between endpoints, the nested reply, time-outs, what
// happens to connections that do not speak the protocol, and who may reach an endpoint.
#include "platform/Header_IPC.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QtEndian>
#include <QtTest>

#include <QDir>
#include <QTemporaryDir>
#include <QThread>

#include <QProcess>

#include <csignal>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

using namespace vesk;

namespace {

/// An endpoint that records what reaches it.
struct TRecorder {
    TIpcEndpoint Endpoint;
    QList<QPair<quintptr, quintptr>> Messages;
    QList<QByteArray> Texts;
    QList<TWindowHandle> Senders;
    TRecorder() {
        Endpoint.OnMessage = [this](quintptr code, quintptr lParam) {
            Messages.append({code, lParam});
        };
        Endpoint.OnCopyData = [this](TWindowHandle sender, quint32 word, const QByteArray& text) {
            if (word != RegisterMessage(IpcMessageName)) return;
            Senders.append(sender);
            Texts.append(text);
        };
    }
    TWindowHandle Handle() const { return Endpoint.Handle(); }
};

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

/// A raw connection to an endpoint that sends what the test says and no more.
struct TRawPeer {
    QLocalSocket Socket;
    explicit TRawPeer(const TIpcEndpoint& target) {
        Socket.connectToServer(target.SocketPath());
        Socket.waitForConnected(1000);
    }
    void Send(const QByteArray& bytes) {
        Socket.write(bytes);
        Socket.flush();
        Socket.waitForBytesWritten(1000);
    }
    bool Connected() const { return Socket.state() == QLocalSocket::ConnectedState; }
};

/// The start of a text frame that says it will carry Count bytes, with no secret.
QByteArray TextHead(quint32 count) {
    return QByteArray("VKB2\x02", 5) + QByteArray(IpcSecretSize, '\0') + Le64(1) +
           Le32(RegisterMessage(IpcMessageName)) + Le32(count);
}

/// Lets both ends run for a while.
void Run(int ms) {
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms) {
        QCoreApplication::processEvents();
        QThread::msleep(5);
    }
}

} // namespace

class TIpcTest : public QObject {
    Q_OBJECT
private slots:
    void registeredNumberIsStable() {
        const unsigned n = RegisterMessage(IpcMessageName);
        QCOMPARE(RegisterMessage("Vesk IPC v0.1"), n);
        QVERIFY(n >= 0xC000 && n <= 0xFFFF);
        QVERIFY(RegisterMessage("Vesk IPC v0.2") != n);
    }

    void codesAreAnsweredAndHandled() {
        TRecorder a, b;
        QVERIFY(a.Endpoint.IsListening() && b.Endpoint.IsListening());
        QVERIFY(a.Handle() != b.Handle());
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
            TRecorder dead;
            gone = dead.Handle();
        }
        QVERIFY(!PingPartner(gone, 1, IpcTimeout));
        QVERIFY(!SendTextTo(gone, 1, "x"));
        QVERIFY(clock.elapsed() < 250);
    }

    void nestedReplyArrivesBeforeTheSendReturns() {
        TRecorder pad, main;
        // The main side answers a request with a block of its own before it returns.
        main.Endpoint.OnCopyData = [&](TWindowHandle sender, quint32, const QByteArray& text) {
            QVERIFY(SendTextTo(sender, main.Handle(), "value of " + text));
        };
        QVERIFY(SendTextTo(main.Handle(), pad.Handle(), "%{FirstName}%"));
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
        const TWindowHandle number = QCoreApplication::applicationPid() * 1000 + 999;
        QLocalServer::removeServer(EndpointPath(number));
        QVERIFY(hung.listen(EndpointPath(number)));
        TRecorder own;
        for (int timeout : {100, IpcTimeout}) {
            QElapsedTimer clock;
            clock.start();
            QVERIFY(!NotifyPartner(number, IpcRaise, 0, timeout));
            QVERIFY(clock.elapsed() >= timeout - 5);
            QVERIFY2(clock.elapsed() < timeout + 250, qPrintable(QString::number(clock.elapsed())));
            clock.restart();
            QVERIFY(!SendTextTo(number, own.Handle(), "x", timeout));
            QVERIFY(clock.elapsed() < timeout + 250);
        }
    }

    void foreignConnectionsChangeNothing_data() {
        QTest::addColumn<QByteArray>("bytes");
        const QByteArray word = Le32(RegisterMessage(IpcMessageName));
        QTest::newRow("not ours") << QByteArray("GET / HTTP/1.0\r\n\r\n");
        const QByteArray none(IpcSecretSize, '\0');
        QTest::newRow("unknown kind") << QByteArray("VKB2\x07", 5) + QByteArray(40, 'x');
        QTest::newRow("other registered message")
            << QByteArray("VKB2\x01", 5) + none + Le32(0xC001) + Le64(IpcGoodbye) + Le64(0);
        QTest::newRow("message with trailing bytes")
            << QByteArray("VKB2\x01", 5) + none + word + Le64(IpcGoodbye) + Le64(0) + "junk";
        QTest::newRow("text longer than its count")
            << QByteArray("VKB2\x02", 5) + none + Le64(1) + word + Le32(2) + QByteArray("abc\0", 4);
        QTest::newRow("text count beyond any page")
            << QByteArray("VKB2\x02", 5) + none + Le64(1) + word + Le32(0x7FFFFFFF) + "a";
        QTest::newRow("the frame of the first version")
            << QByteArray("VKB1\x01", 5) + word + Le64(IpcAnnounce) + Le64(7);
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

    // The partner is who holds the secret: without it the announcement and text blocks are
    // answered 0 and reach no handler; with it, as ever.
    void onlyRequestsWithTheSecretAreTaken() {
        TRecorder target, sender;
        target.Endpoint.Secret = MakeIpcSecret();
        QCOMPARE(target.Endpoint.Secret.size(), IpcSecretSize);
        QVERIFY(MakeIpcSecret() != target.Endpoint.Secret);
        const struct {
            const char* What;
            QByteArray Secret;
            bool Taken;
        } cases[] = {
            {"none", QByteArray(), false},
            {"another", MakeIpcSecret(), false},
            {"the first half", target.Endpoint.Secret.left(16), false},
            {"the secret", target.Endpoint.Secret, true},
        };
        for (const auto& c : cases) {
            target.Messages.clear();
            target.Texts.clear();
            SetPartnerSecret(target.Handle(), c.Secret);
            QCOMPARE(PingPartner(target.Handle(), sender.Handle(), IpcTimeout), c.Taken);
            QCOMPARE(SendTextTo(target.Handle(), sender.Handle(), "%{itp:FirstName}%x%{/itp}%"),
                     c.Taken);
            QCOMPARE(NotifyPartner(target.Handle(), IpcGoodbye, 0, IpcTimeout), c.Taken);
            QCOMPARE(target.Messages.size(), c.Taken ? 2 : 0);
            QCOMPARE(target.Texts.size(), c.Taken ? 1 : 0);
        }
        SetPartnerSecret(target.Handle(), {});
    }

    // The secret reaches a started program on its standard input, never on its command line;
    // a program whose input is not a file reads none (and does not wait for one).
    void aStartedProgramFindsItsSecretOnItsInput() {
        const QByteArray secret = MakeIpcSecret();
        QTemporaryDir folder;
        const QString out = folder.filePath(QStringLiteral("seen"));
        const QString script = QStringLiteral("cat > '%1'; echo \"$@\" >> '%1'").arg(out);
        QVERIFY(StartWithSecret(QStringLiteral("/bin/sh"),
                                {QStringLiteral("-c"), script, QStringLiteral("sh"),
                                 QStringLiteral("123"), QStringLiteral("Default")},
                                folder.path(), secret));
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(out).size() > IpcSecretSize, 5000);
        QFile seen(out);
        QVERIFY(seen.open(QIODevice::ReadOnly));
        QCOMPARE(seen.readAll(), secret + "123 Default\n");
        // The private file it was handed in is gone.
        // Only this process's own: other programs of the test run may be starting theirs.
        const QStringList left =
            QDir(QFileInfo(EndpointPath(1)).path())
                .entryList(
                    {QStringLiteral("vesk-start-%1-*").arg(QCoreApplication::applicationPid())},
                    QDir::Files);
        QVERIFY2(left.isEmpty(), qPrintable(left.join(u' ')));
        QVERIFY(ReadSecretFromStandardInput().isEmpty()); // this test's input is no file
    }

    // Half-sent requests cannot hold the endpoint: idle ones are closed, all together may hold
    // only so much, and only so many are read at once.
    void halfSentRequestsAreBounded() {
        TRecorder target, own;
        target.Endpoint.IdleTimeout = 300;
        target.Endpoint.PendingLimit = 1 << 20;
        target.Endpoint.MaxConnections = 4;
        QCOMPARE(TIpcEndpoint().IdleTimeout, 5000);
        QCOMPARE(TIpcEndpoint().PendingLimit, qint64(32) << 20);

        // Idle mid-frame: closed.
        TRawPeer idle(target.Endpoint);
        idle.Send(TextHead(100) + "abc");
        Run(100);
        QVERIFY(idle.Connected());
        QVERIFY(target.Endpoint.PendingBytes() > 0);
        Run(600);
        QVERIFY(!idle.Connected());
        QCOMPARE(target.Endpoint.PendingBytes(), qint64(0));

        // Two frames that together say more than the limit: the second is closed at once.
        TRawPeer first(target.Endpoint), second(target.Endpoint);
        first.Send(TextHead(700 << 10));
        Run(50);
        second.Send(TextHead(700 << 10));
        Run(50);
        QVERIFY(first.Connected());
        QVERIFY(!second.Connected());
        QVERIFY(target.Endpoint.PendingBytes() <= target.Endpoint.PendingLimit);

        // Beyond the number of connections: closed as they come; the endpoint still serves.
        std::vector<std::unique_ptr<TRawPeer>> crowd;
        for (int i = 0; i < 6; ++i) {
            crowd.push_back(std::make_unique<TRawPeer>(target.Endpoint));
            Run(20);
        }
        const auto open =
            std::count_if(crowd.begin(), crowd.end(), [](const auto& p) { return p->Connected(); });
        QVERIFY2(open <= 3, qPrintable(QString::number(open))); // "first" holds one place
        Run(700);                                               // all idle by now
        QVERIFY(PingPartner(target.Handle(), own.Handle(), IpcTimeout));
        QVERIFY(SendTextTo(target.Handle(), own.Handle(), "whole"));
        QCOMPARE(target.Texts.last(), QByteArray("whole"));
    }

    // The socket file goes when a signal ends the program, and one a program left behind is
    // removed by the next endpoint when that program is gone.
    void socketFilesGoWithTheirProgram() {
        for (const int signal : {SIGTERM, SIGINT}) {
            QProcess child;
            child.start(QStringLiteral(IPC_CHILD));
            QVERIFY(child.waitForStarted(5000));
            QVERIFY(child.waitForReadyRead(5000));
            const QString path = QString::fromLocal8Bit(child.readLine().trimmed());
            QVERIFY(QFileInfo::exists(path));
            ::kill(static_cast<pid_t>(child.processId()), signal);
            QVERIFY(child.waitForFinished(5000));
            QCOMPARE(child.exitStatus(), QProcess::CrashExit); // ended by the signal
            QVERIFY2(!QFileInfo::exists(path), qPrintable(path));
        }

        // A socket file of a process that is gone (no process has that number), left as a
        // crash leaves it, and one of this live process.
        auto leave = [](TWindowHandle handle) {
            const QByteArray path = QFile::encodeName(EndpointPath(handle));
            sockaddr_un address{};
            address.sun_family = AF_UNIX;
            std::strncpy(address.sun_path, path.constData(), sizeof address.sun_path - 1);
            const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
            ::unlink(path.constData());
            const bool bound =
                ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
            ::close(fd);
            return bound ? EndpointPath(handle) : QString();
        };
        // No process has a number this high; one of its own per run, so that two runs at once
        // do not share it.
        const QString stale = leave((TWindowHandle(999000000) +
                                     TWindowHandle(QCoreApplication::applicationPid() % 999999)) *
                                        1000 +
                                    7);
        const QString live = leave(TWindowHandle(QCoreApplication::applicationPid()) * 1000 + 998);
        QVERIFY(!stale.isEmpty() && !live.isEmpty());
        TRecorder next;
        QVERIFY(!QFileInfo::exists(stale));
        QVERIFY(QFileInfo::exists(live));
        QFile::remove(live);
    }

    void endpointIsReachableByItsUserAlone() {
        TRecorder endpoint;
        const QByteArray path = QFile::encodeName(endpoint.Endpoint.SocketPath());
        QCOMPARE(QString::fromLocal8Bit(path), EndpointPath(endpoint.Handle()));
        struct stat socketInfo {};
        QCOMPARE(::stat(path.constData(), &socketInfo), 0);
        QVERIFY(S_ISSOCK(socketInfo.st_mode));
        QCOMPARE(socketInfo.st_uid, geteuid());
        QCOMPARE(socketInfo.st_mode & 077, 0u);
        struct stat folderInfo {};
        const QByteArray folder =
            QFile::encodeName(QFileInfo(endpoint.Endpoint.SocketPath()).path());
        QCOMPARE(::stat(folder.constData(), &folderInfo), 0);
        QCOMPARE(folderInfo.st_uid, geteuid());
        QCOMPARE(folderInfo.st_mode & 077, 0u);
    }
};

QTEST_GUILESS_MAIN(TIpcTest)
#include "test_Ipc.moc"
