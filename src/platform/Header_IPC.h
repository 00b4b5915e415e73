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
#pragma once

#include <QByteArray>
#include <QList>
#include <QLocalSocket>
#include <QObject>
#include <QPointer>
#include <QString>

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

    /// Serves whatever has arrived at every endpoint of this program, without waiting.
    static void ServePending();

private:
    void Accept();
    void Read(QLocalSocket* socket);
    void Serve();

    QLocalServer* Server;
    TWindowHandle FHandle = 0;
    QList<QPointer<QLocalSocket>> Incoming; // connections whose request is still being read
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
