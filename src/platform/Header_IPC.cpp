#include "platform/Header_IPC.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QMutex>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTimer>
#include <QtEndian>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <map>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#include <unistd.h>
#endif
#ifdef Q_OS_LINUX
#include <sys/socket.h>
#endif

namespace vesk {

namespace {

// Frames: a request starts with RequestMagic, its kind and the 32 characters of the secret
// (zero bytes when there is none); the answer is AnswerMagic and a 64-bit result. Numbers are
// little-endian.
constexpr char RequestMagic[] = "VKB2";
constexpr char AnswerMagic[] = "VKA1";
constexpr char KindMessage = 1; // + message u32, code u64, lParam u64
constexpr char KindText = 2;    // + sender u64, data word u32, count u32, bytes
constexpr int Head = 4 + 1 + IpcSecretSize;
constexpr int MessageFrameSize = Head + 4 + 8 + 8;
constexpr int TextHeaderSize = Head + 8 + 4 + 4;
constexpr int AnswerSize = 4 + 8;
constexpr int SocketReadBuffer = 1 << 20;
// Far above any page; a larger block is not ours.
constexpr quint32 MaxTextBytes = 16u << 20;

std::vector<TIpcEndpoint*>& Endpoints() {
    static std::vector<TIpcEndpoint*> endpoints;
    return endpoints;
}

// The secret that requests to each partner carry.
std::map<TWindowHandle, QByteArray>& PartnerSecrets() {
    static std::map<TWindowHandle, QByteArray> secrets;
    return secrets;
}

// The start of a request: magic, kind and the secret for its receiver.
QByteArray RequestHead(char kind, TWindowHandle window) {
    QByteArray frame(RequestMagic, 4);
    frame.append(kind);
    QByteArray secret = PartnerSecrets().count(window) ? PartnerSecrets()[window] : QByteArray();
    secret = secret.left(IpcSecretSize);
    secret.append(QByteArray(IpcSecretSize - secret.size(), '\0'));
    frame.append(secret);
    return frame;
}

// Compares every byte, whatever the first difference, so the time taken tells nothing.
bool SameSecret(const QByteArray& frame, const QByteArray& secret) {
    if (secret.isEmpty()) return true;
    QByteArray expected = secret.left(IpcSecretSize);
    expected.append(QByteArray(IpcSecretSize - expected.size(), '\0'));
    unsigned difference = 0;
    for (int i = 0; i < IpcSecretSize; ++i)
        difference |= static_cast<unsigned char>(frame[5 + i] ^ expected[i]);
    return difference == 0;
}

// The socket files to remove when a signal ends the program: fixed slots, so that the handler
// touches nothing but them and unlink.
constexpr int CleanupSlots = 16;
constexpr int CleanupPathMax = 512;
struct TCleanupSlot {
    std::atomic<bool> Used{false};
    char Path[CleanupPathMax] = {};
};
std::array<TCleanupSlot, CleanupSlots> CleanupPaths;

#ifdef Q_OS_UNIX
extern "C" void RemoveEndpointsAndEnd(int signal) {
    for (TCleanupSlot& slot : CleanupPaths)
        if (slot.Used.load()) ::unlink(slot.Path);
    ::signal(signal, SIG_DFL);
    ::raise(signal);
}

void InstallSignalCleanup() {
    static bool installed = false;
    if (installed) return;
    installed = true;
    for (const int sig : {SIGTERM, SIGINT}) {
        struct sigaction old {};
        if (::sigaction(sig, nullptr, &old) != 0) continue;
        // A program that handles the signal itself (or ignores it) keeps its way.
        if (old.sa_handler != SIG_DFL || (old.sa_flags & SA_SIGINFO)) continue;
        struct sigaction now {};
        now.sa_handler = RemoveEndpointsAndEnd;
        sigemptyset(&now.sa_mask);
        ::sigaction(sig, &now, nullptr);
    }
}
#endif

int RememberForCleanup(const QString& path) {
    const QByteArray bytes = QFile::encodeName(path);
    if (bytes.size() >= CleanupPathMax) return -1;
    for (int i = 0; i < CleanupSlots; ++i) {
        TCleanupSlot& slot = CleanupPaths[static_cast<std::size_t>(i)];
        if (slot.Used.load()) continue;
        std::memcpy(slot.Path, bytes.constData(), static_cast<std::size_t>(bytes.size()) + 1);
        slot.Used.store(true);
        return i;
    }
    return -1;
}

void ForgetForCleanup(int index) {
    if (index >= 0 && index < CleanupSlots)
        CleanupPaths[static_cast<std::size_t>(index)].Used.store(false);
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

QByteArray MakeIpcSecret() {
    QByteArray secret;
    QRandomGenerator* random = QRandomGenerator::system();
    for (int i = 0; i < IpcSecretSize / 8; ++i)
        secret += QByteArray::number(random->generate(), 16).rightJustified(8, '0');
    return secret;
}

void SetPartnerSecret(TWindowHandle window, const QByteArray& secret) {
    if (secret.isEmpty())
        PartnerSecrets().erase(window);
    else
        PartnerSecrets()[window] = secret;
}

bool StartWithSecret(const QString& program, const QStringList& arguments, const QString& folder,
                     const QByteArray& secret) {
    // In the user's private runtime folder and readable by the user alone.
    const QString file = RuntimeFolder() + QStringLiteral("/vesk-start-") +
                         QString::number(QCoreApplication::applicationPid()) + u'-' +
                         QString::number(QRandomGenerator::system()->generate(), 16);
    {
        QFile out(file);
        if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly)) return false;
        out.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        out.write(secret);
    }
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    process.setWorkingDirectory(folder);
    process.setStandardInputFile(file);
    // The program has its input open once it runs: the file's name can go.
    const bool started = process.startDetached();
    QFile::remove(file);
    return started;
}

QByteArray ReadSecretFromStandardInput() {
#ifdef Q_OS_UNIX
    struct stat st {};
    if (::fstat(STDIN_FILENO, &st) != 0 || !S_ISREG(st.st_mode)) return {};
    char buffer[IpcSecretSize + 1];
    const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
    if (n != IpcSecretSize) return {};
    return QByteArray(buffer, IpcSecretSize);
#else
    QFile in;
    if (!in.open(stdin, QIODevice::ReadOnly) || in.isSequential()) return {};
    const QByteArray secret = in.read(IpcSecretSize + 1);
    return secret.size() == IpcSecretSize ? secret : QByteArray();
#endif
}

int RemoveStaleEndpoints() {
    int removed = 0;
#ifdef Q_OS_UNIX
    const QDir folder(RuntimeFolder());
    const QString prefix = QStringLiteral("vesk-ipc-");
    for (const QString& name :
         folder.entryList({prefix + u'*'}, QDir::System | QDir::Files | QDir::Hidden)) {
        bool number = false;
        const quint64 handle = name.mid(prefix.size()).toULongLong(&number);
        if (!number) continue;
        // The number names its process (see the endpoint's constructor).
        const pid_t pid = static_cast<pid_t>(handle / 1000);
        if (pid <= 0 || ::kill(pid, 0) == 0 || errno != ESRCH) continue;
        const QByteArray path = QFile::encodeName(folder.filePath(name));
        struct stat st {};
        if (::lstat(path.constData(), &st) != 0 || !(S_ISSOCK(st.st_mode) || S_ISREG(st.st_mode)))
            continue;
        if (::unlink(path.constData()) == 0) ++removed;
    }
#endif
    return removed;
}

TIpcEndpoint::TIpcEndpoint(QObject* parent) : QObject(parent), Server(new QLocalServer(this)) {
    Server->setSocketOptions(QLocalServer::UserAccessOption);
#ifdef Q_OS_UNIX
    InstallSignalCleanup();
#endif
    RemoveStaleEndpoints();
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
    if (FHandle != 0) setProperty("vesk_cleanup", RememberForCleanup(Server->fullServerName()));
    Endpoints().push_back(this);
    auto* idle = new QTimer(this);
    connect(idle, &QTimer::timeout, this, &TIpcEndpoint::CloseIdle);
    idle->start(250);
}

TIpcEndpoint::~TIpcEndpoint() {
    std::erase(Endpoints(), this);
    Server->close();
    if (FHandle != 0) ForgetForCleanup(property("vesk_cleanup").toInt());
}

qint64 TIpcEndpoint::PendingBytes() const {
    qint64 total = 0;
    for (const TPending& p : Pending)
        total += p.Claimed;
    return total;
}

void TIpcEndpoint::Drop(QLocalSocket* socket) {
    Pending[socket].Taken = true;
    Pending[socket].Claimed = 0;
    Pending[socket].Frame.clear();
    Incoming.removeAll(socket);
    socket->abort();
}

void TIpcEndpoint::CloseIdle() {
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    const QList<QLocalSocket*> sockets = Pending.keys();
    for (QLocalSocket* socket : sockets) {
        const TPending& p = Pending[socket];
        if (!p.Taken && now - p.LastRead >= IdleTimeout) Drop(socket);
    }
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
        if (!PeerIsOwnUser(*socket) || Incoming.size() >= MaxConnections) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        socket->setReadBufferSize(SocketReadBuffer);
        Incoming.append(socket);
        Pending[socket].LastRead = QDateTime::currentMSecsSinceEpoch();
        connect(socket, &QObject::destroyed, this, [this, socket] { Pending.remove(socket); });
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { Read(socket); });
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        if (socket->bytesAvailable() > 0) Read(socket);
    }
}

void TIpcEndpoint::Read(QLocalSocket* socket) {
    auto found = Pending.find(socket);
    if (found == Pending.end() || found->Taken) return;
    TPending& pending = *found;
    const QByteArray arrived = socket->readAll();
    if (arrived.isEmpty()) return;
    pending.LastRead = QDateTime::currentMSecsSinceEpoch();
    QByteArray& frame = pending.Frame;
    frame += arrived;
    // What this request holds or has said it will hold counts against what all may hold.
    auto claim = [&](qint64 bytes) {
        const qint64 others = PendingBytes() - pending.Claimed;
        pending.Claimed = std::max<qint64>(bytes, frame.size());
        return others + pending.Claimed <= PendingLimit;
    };
    if (frame.size() < 5) {
        if (!QByteArray(RequestMagic).startsWith(frame) || !claim(frame.size()))
            return Drop(socket);
        return;
    }
    if (!frame.startsWith(RequestMagic)) return Drop(socket);
    const char kind = frame[4];
    quint32 textBytes = 0;
    if (kind == KindMessage) {
        if (frame.size() > MessageFrameSize) return Drop(socket);
        if (!claim(MessageFrameSize)) return Drop(socket);
        if (frame.size() < MessageFrameSize) return;
    } else if (kind == KindText) {
        if (frame.size() < TextHeaderSize) {
            if (!claim(TextHeaderSize)) return Drop(socket);
            return;
        }
        textBytes = Get<quint32>(frame, Head + 8 + 4);
        if (textBytes > MaxTextBytes || frame.size() > TextHeaderSize + qint64(textBytes))
            return Drop(socket);
        if (!claim(TextHeaderSize + qint64(textBytes))) return Drop(socket);
        if (frame.size() < TextHeaderSize + qint64(textBytes)) return;
    } else {
        return Drop(socket);
    }
    pending.Taken = true;
    pending.Claimed = 0;
    const QByteArray request = std::exchange(frame, QByteArray());
    Incoming.removeAll(socket);

    // The handler may send (and so serve other requests) before this one is answered.
    quint64 result = 0;
    QPointer<QLocalSocket> alive(socket);
    if (!SameSecret(request, Secret)) {
        // Not our partner: answered, so that it does not wait, but nothing is done.
    } else if (kind == KindMessage) {
        if (Get<quint32>(request, Head) == RegisterMessage(IpcMessageName)) {
            result = IpcAnswer;
            if (OnMessage)
                OnMessage(Get<quint64>(request, Head + 4), Get<quint64>(request, Head + 12));
        }
    } else {
        QByteArray text = request.mid(TextHeaderSize);
        const qsizetype nul = text.indexOf('\0');
        if (nul >= 0) text.truncate(nul);
        result = 1;
        if (OnCopyData)
            OnCopyData(Get<quint64>(request, Head), Get<quint32>(request, Head + 8), text);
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
        if (!socket || !Pending.contains(socket) || Pending[socket].Taken) continue;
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
    QByteArray frame = RequestHead(KindMessage, window);
    Put<quint32>(frame, RegisterMessage(IpcMessageName));
    Put<quint64>(frame, code);
    Put<quint64>(frame, lParam);
    quint64 result = 0;
    return Transact(window, frame, timeout, result) && result == IpcAnswer;
}

bool SendTextTo(TWindowHandle window, TWindowHandle ownWindow, const QByteArray& text,
                int timeout) {
    QByteArray frame = RequestHead(KindText, window);
    Put<quint64>(frame, ownWindow);
    Put<quint32>(frame, RegisterMessage(IpcMessageName));
    Put<quint32>(frame, static_cast<quint32>(text.size() + 1));
    frame.append(text);
    frame.append('\0');
    quint64 result = 0;
    return Transact(window, frame, timeout, result) && result != 0;
}

} // namespace vesk
