// The message bus between Vesk and its task pad Wayboard.
//
// Each program owns one endpoint, a local socket named by a positive number: that number is the
// program's "window" on the other's command line and in every message. An endpoint takes two
// kinds of message, each on a connection of its own and answered with one result word:
// - the registered message (a name mapped to a stable number) with a code and one argument;
//   every receipt answers 101, so a sender knows its partner is alive;
// - a text block: the sender's number, a data word (the registered message's number, so a block
//   of another protocol can be told apart) and 8-bit text with its terminating NUL.
// A send waits for the answer at most its time-out. While it waits it serves what arrives at the
// program's own endpoints (and nothing else of the program), so a partner may answer a request
// with a request of its own before returning: the nested reply of a template round trip.
//
// Sockets are private to the user: they live in the user's runtime folder (mode 0700, kept so by
// Qt), are created with owner-only access, and on Linux every connection's peer must run as the
// same user. A connection that does not speak the protocol is dropped and changes nothing.
//
// Being the same user is not enough to be the partner: every request carries a secret, and an
// endpoint that has one (Secret) takes only requests that carry it. Vesk makes the secret for
// each task pad it starts and hands it over in a private file that becomes the task pad's
// standard input (never on its command line, which every user of the machine can read); each
// side sends it to the other (SetPartnerSecret). So no other program can announce itself, ask
// for a value or write into the character.
//
// An endpoint holds only so much for requests still arriving: a connection that sends nothing
// for IdleTimeout mid-request is closed, all the requests being read together may hold at most
// PendingLimit bytes, and at most MaxConnections are read at once. Its socket file goes when
// the program ends, also on SIGTERM and SIGINT, and one left by a program that is gone is
// removed when the next endpoint starts.
#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QLocalSocket>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>

class QLocalServer;

namespace vesk {

/// A program's number on the bus; 0 is no partner.
using TWindowHandle = quintptr;

/// Name of the registered message both programs use.
inline constexpr const char* IpcMessageName = "Vesk IPC v0.1";
/// The codes of the registered message and its answer.
enum : quintptr {
    IpcAnnounce = 100, ///< lParam: the sender's number
    IpcAnswer = 101,
    IpcRaise = 200,
    IpcGoodbye = 201,
};
/// Every call in this system waits at most this long (milliseconds).
inline constexpr int IpcTimeout = 500;

/// The stable number of a registered message name, the same in every program (0xC000-0xFFFF).
unsigned RegisterMessage(const char* name);

/// The socket file of the endpoint with that number (in the user's runtime folder).
QString EndpointPath(TWindowHandle window);

/// The length of a secret, in characters.
inline constexpr int IpcSecretSize = 32;
/// A new secret: 32 hexadecimal digits from the system's random source.
QByteArray MakeIpcSecret();
/// The secret every request to Window carries from now on (empty: none).
void SetPartnerSecret(TWindowHandle window, const QByteArray& secret);
/// Starts Program detached with Arguments in Folder, its standard input a private file that
/// holds Secret, removed again once the program runs. False when it could not be started.
bool StartWithSecret(const QString& program, const QStringList& arguments, const QString& folder,
                     const QByteArray& secret);
/// The secret a program started by StartWithSecret finds on its standard input; empty when its
/// input is no file (a terminal, a pipe), so that reading never waits.
QByteArray ReadSecretFromStandardInput();
/// Removes the socket files of endpoints whose program is gone; answers how many.
int RemoveStaleEndpoints();

/// One program's endpoint: listens from construction until destruction.
class TIpcEndpoint : public QObject {
    Q_OBJECT
public:
    explicit TIpcEndpoint(QObject* parent = nullptr);
    ~TIpcEndpoint() override;
    TIpcEndpoint(const TIpcEndpoint&) = delete;
    TIpcEndpoint& operator=(const TIpcEndpoint&) = delete;

    /// Whether the socket could be created.
    bool IsListening() const;
    /// The number others send to; 0 when not listening.
    TWindowHandle Handle() const { return FHandle; }
    /// The socket file.
    QString SocketPath() const;

    /// The registered message arrived with Code and LParam (answered 101 in any case).
    std::function<void(quintptr code, quintptr lParam)> OnMessage;
    /// A text block arrived from Sender with DataWord; Text without its NUL.
    std::function<void(TWindowHandle sender, quint32 dataWord, const QByteArray& text)> OnCopyData;

    /// When not empty, only requests that carry this secret are taken; others are answered 0
    /// and reach neither handler.
    QByteArray Secret;
    /// A connection that sends nothing for this long before its request is whole is closed.
    int IdleTimeout = 5000;
    /// What all requests still being read may hold together, in bytes.
    qint64 PendingLimit = 32 << 20;
    /// Connections read at once; more are closed as they come.
    int MaxConnections = 32;
    /// Bytes held for requests still being read.
    qint64 PendingBytes() const;

    /// Serves whatever has arrived at every endpoint of this program, without waiting.
    static void ServePending();

private:
    struct TPending {
        QByteArray Frame;
        qint64 Claimed = 0; // what the request holds or has said it will
        qint64 LastRead = 0;
        bool Taken = false;
    };
    void Accept();
    void Read(QLocalSocket* socket);
    void Serve();
    void CloseIdle();
    void Drop(QLocalSocket* socket);

    QLocalServer* Server;
    TWindowHandle FHandle = 0;
    QList<QPointer<QLocalSocket>> Incoming; // connections whose request is still being read
    QHash<QLocalSocket*, TPending> Pending;
};

/// Sends the announcement (code 100, lParam OwnWindow); true when answered 101 within Timeout.
/// False at once for window 0.
bool PingPartner(TWindowHandle window, TWindowHandle ownWindow, int timeout);
/// Sends the registered message with Code and LParam; true when answered 101 within Timeout.
bool NotifyPartner(TWindowHandle window, quintptr code, quintptr lParam, int timeout);
/// Sends Text as a text block from OwnWindow; true when the receiver took it within Timeout.
bool SendTextTo(TWindowHandle window, TWindowHandle ownWindow, const QByteArray& text,
                int timeout = IpcTimeout);

} // namespace vesk
