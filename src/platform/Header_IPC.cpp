#include "platform/Header_IPC.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QStandardPaths>
#include <QtEndian>

#include <algorithm>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif
#ifdef Q_OS_LINUX
#include <sys/socket.h>
#endif

namespace vesk {

namespace {

// Frames: a request starts with RequestMagic and its kind; the answer is AnswerMagic and a
// 64-bit result. Numbers are little-endian.
constexpr char RequestMagic[] = "VKB1";
constexpr char AnswerMagic[] = "VKA1";
constexpr char KindMessage = 1; // + message u32, code u64, lParam u64
constexpr char KindText = 2;    // + sender u64, data word u32, count u32, bytes
constexpr int MessageFrameSize = 4 + 1 + 4 + 8 + 8;
constexpr int TextHeaderSize = 4 + 1 + 8 + 4 + 4;
constexpr int AnswerSize = 4 + 8;
// Far above any page; a larger block is not ours.
constexpr quint32 MaxTextBytes = 16u << 20;

std::vector<TIpcEndpoint*>& Endpoints() {
    static std::vector<TIpcEndpoint*> endpoints;
    return endpoints;
}

template <class T> void Put(QByteArray& out, T n) {
    char bytes[sizeof(T)];
    qToLittleEndian(n, bytes);
    out.append(bytes, sizeof(T));
}
template <class T> T Get(const QByteArray& in, int at) {
    return qFromLittleEndian<T>(in.constData() + at);
}

/// Whether the other end of a connection runs as this user (where the system can tell).
bool PeerIsOwnUser(QLocalSocket& socket) {
#ifdef Q_OS_LINUX
    ucred peer{};
    socklen_t size = sizeof peer;
    if (getsockopt(static_cast<int>(socket.socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &peer,
                   &size) != 0)
        return false;
    return peer.uid == geteuid();
#else
    Q_UNUSED(socket);
    return true;
#endif
}

/// One request to an endpoint: true with the result when it was answered within Timeout. While
/// waiting, this program's own endpoints are served.
bool Transact(TWindowHandle window, const QByteArray& frame, int timeout, quint64& result) {
    if (window == 0) return false;
    QElapsedTimer clock;
    clock.start();
    QLocalSocket socket;
    socket.connectToServer(EndpointPath(window));
    if (!socket.waitForConnected(std::max(timeout, 1)) || !PeerIsOwnUser(socket)) return false;
    socket.write(frame);
    QByteArray answer;
    for (;;) {
        socket.flush();
        answer += socket.readAll();
        if (answer.size() >= AnswerSize) {
            if (!answer.startsWith(AnswerMagic)) return false;
            result = Get<quint64>(answer, 4);
            return true;
        }
        if (socket.state() != QLocalSocket::ConnectedState && socket.bytesAvailable() == 0)
            return false;
        const qint64 left = timeout - clock.elapsed();
        if (left <= 0) return false;
        socket.waitForReadyRead(static_cast<int>(std::min<qint64>(left, 5)));
        TIpcEndpoint::ServePending();
    }
}

const QString& RuntimeFolder() {
    // Qt creates the runtime folder when missing and keeps it at mode 0700, owned by the user.
    // Without one, a folder of our own in the temporary folder, made private the same way.
    static const QString folder = [] {
        const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
        if (!runtime.isEmpty()) return runtime;
        QString own = QDir::tempPath() + QStringLiteral("/vesk-ipc");
#ifdef Q_OS_UNIX
        own += u'-' + QString::number(geteuid());
#endif
        QDir().mkpath(own);
        QFile::setPermissions(own, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
#ifdef Q_OS_UNIX
        // Anyone may have made that name first: use it only when it is a real folder of ours,
        // else a folder in the user's home, which no one else can make.
        const QFileInfo info(own);
        if (info.isSymLink() || !info.isDir() || info.ownerId() != geteuid()) {
            own = QDir::homePath() + QStringLiteral("/.vesk-ipc");
            QDir().mkpath(own);
            QFile::setPermissions(own, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        }
#endif
        return own;
    }();
    return folder;
}

} // namespace

unsigned RegisterMessage(const char* name) {
    // FNV-1a over the name, folded into the range the system gives registered messages.
    std::uint32_t hash = 2166136261u;
    for (const char* p = name; *p; ++p) {
        hash ^= static_cast<unsigned char>(*p);
        hash *= 16777619u;
    }
    return 0xC000u + hash % 0x4000u;
}

QString EndpointPath(TWindowHandle window) {
    return RuntimeFolder() + QStringLiteral("/vesk-ipc-") + QString::number(window);
}

TIpcEndpoint::TIpcEndpoint(QObject* parent) : QObject(parent), Server(new QLocalServer(this)) {
    Server->setSocketOptions(QLocalServer::UserAccessOption);
    connect(Server, &QLocalServer::newConnection, this, &TIpcEndpoint::Accept);
    // The number names the process, so a file left by a crashed program of the same number
    // is stale; a number in use by a live endpoint of this process is skipped.
    static quintptr next = 1;
    const quintptr pid = static_cast<quintptr>(QCoreApplication::applicationPid());
    for (int tries = 0; tries < 100 && FHandle == 0; ++tries) {
        const TWindowHandle handle = pid * 1000 + (next++ % 1000);
        if (std::any_of(Endpoints().begin(), Endpoints().end(),
                        [&](TIpcEndpoint* e) { return e->FHandle == handle; }))
            continue;
        const QString path = EndpointPath(handle);
        QLocalServer::removeServer(path);
        if (Server->listen(path)) FHandle = handle;
    }
    Endpoints().push_back(this);
}

TIpcEndpoint::~TIpcEndpoint() {
    std::erase(Endpoints(), this);
    Server->close();
}

bool TIpcEndpoint::IsListening() const {
    return Server->isListening();
}

QString TIpcEndpoint::SocketPath() const {
    return Server->fullServerName();
}

void TIpcEndpoint::Accept() {
    Incoming.removeIf([](const QPointer<QLocalSocket>& s) { return s.isNull(); });
    while (QLocalSocket* socket = Server->nextPendingConnection()) {
        if (!PeerIsOwnUser(*socket)) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        Incoming.append(socket);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { Read(socket); });
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        if (socket->bytesAvailable() > 0) Read(socket);
    }
}

void TIpcEndpoint::Read(QLocalSocket* socket) {
    if (socket->property("vesk_taken").toBool()) return;
    QByteArray frame = socket->property("vesk_frame").toByteArray() + socket->readAll();
    auto drop = [&] {
        socket->setProperty("vesk_taken", true);
        socket->abort();
    };
    if (frame.size() < 5) {
        if (!QByteArray(RequestMagic).startsWith(frame)) return drop();
        socket->setProperty("vesk_frame", frame);
        return;
    }
    if (!frame.startsWith(RequestMagic)) return drop();
    const char kind = frame[4];
    quint32 textBytes = 0;
    if (kind == KindMessage) {
        if (frame.size() > MessageFrameSize) return drop();
        if (frame.size() < MessageFrameSize) return void(socket->setProperty("vesk_frame", frame));
    } else if (kind == KindText) {
        if (frame.size() < TextHeaderSize) return void(socket->setProperty("vesk_frame", frame));
        textBytes = Get<quint32>(frame, 4 + 1 + 8 + 4);
        if (textBytes > MaxTextBytes || frame.size() > TextHeaderSize + qint64(textBytes))
            return drop();
        if (frame.size() < TextHeaderSize + qint64(textBytes))
            return void(socket->setProperty("vesk_frame", frame));
    } else {
        return drop();
    }
    socket->setProperty("vesk_taken", true);
    socket->setProperty("vesk_frame", QVariant());
    Incoming.removeAll(socket);

    // The handler may send (and so serve other requests) before this one is answered.
    quint64 result = 0;
    QPointer<QLocalSocket> alive(socket);
    if (kind == KindMessage) {
        if (Get<quint32>(frame, 5) == RegisterMessage(IpcMessageName)) {
            result = IpcAnswer;
            if (OnMessage) OnMessage(Get<quint64>(frame, 9), Get<quint64>(frame, 17));
        }
    } else {
        QByteArray text = frame.mid(TextHeaderSize);
        const qsizetype nul = text.indexOf('\0');
        if (nul >= 0) text.truncate(nul);
        result = 1;
        if (OnCopyData) OnCopyData(Get<quint64>(frame, 5), Get<quint32>(frame, 13), text);
    }
    if (!alive) return;
    QByteArray answer(AnswerMagic, 4);
    Put<quint64>(answer, result);
    alive->write(answer);
    alive->flush();
    alive->disconnectFromServer();
}

void TIpcEndpoint::Serve() {
    // Each wait accepts one connection (Accept takes it); stop once none is waiting.
    for (int i = 0; i < 16 && Server->isListening(); ++i) {
        bool none = false;
        Server->waitForNewConnection(0, &none);
        if (none) break;
    }
    const QList<QPointer<QLocalSocket>> waiting = Incoming;
    for (const QPointer<QLocalSocket>& socket : waiting) {
        if (!socket || socket->property("vesk_taken").toBool()) continue;
        if (socket->bytesAvailable() > 0)
            Read(socket);
        else
            socket->waitForReadyRead(0); // reads what is there and handles it in Read
    }
}

void TIpcEndpoint::ServePending() {
    const std::vector<TIpcEndpoint*> endpoints = Endpoints();
    for (TIpcEndpoint* endpoint : endpoints) {
        if (std::find(Endpoints().begin(), Endpoints().end(), endpoint) != Endpoints().end())
            endpoint->Serve();
    }
}

bool PingPartner(TWindowHandle window, TWindowHandle ownWindow, int timeout) {
    return NotifyPartner(window, IpcAnnounce, ownWindow, timeout);
}

bool NotifyPartner(TWindowHandle window, quintptr code, quintptr lParam, int timeout) {
    QByteArray frame(RequestMagic, 4);
    frame.append(KindMessage);
    Put<quint32>(frame, RegisterMessage(IpcMessageName));
    Put<quint64>(frame, code);
    Put<quint64>(frame, lParam);
    quint64 result = 0;
    return Transact(window, frame, timeout, result) && result == IpcAnswer;
}

bool SendTextTo(TWindowHandle window, TWindowHandle ownWindow, const QByteArray& text,
                int timeout) {
    QByteArray frame(RequestMagic, 4);
    frame.append(KindText);
    Put<quint64>(frame, ownWindow);
    Put<quint32>(frame, RegisterMessage(IpcMessageName));
    Put<quint32>(frame, static_cast<quint32>(text.size() + 1));
    frame.append(text);
    frame.append('\0');
    quint64 result = 0;
    return Transact(window, frame, timeout, result) && result != 0;
}

} // namespace vesk
