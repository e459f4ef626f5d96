#pragma once
// The channel over which programs that the manager starts announce their
// windows to it. The manager listens on a local socket named from its
// eight-hex-digit token; each program connects, and its open connection
// stands for its window: when the program goes away, the connection closes
// and the server reports it at once, so nothing listed can outlive it.
//
// The socket lies in a folder of the user's own (under $XDG_RUNTIME_DIR, or
// the temporary folder when that is not set), mode 0700, and is itself 0600;
// both ends also check that the other runs under the same user id.
//
// Frames in either direction: a 32-bit code, a 32-bit value, a 32-bit length
// and that many bytes of UTF-8 text, little-endian. A frame whose text is
// longer than MaxTitleBytes closes the connection.
//
// Main thread (the thread that owns the objects) only.

#include <QByteArray>
#include <QObject>
#include <QSocketNotifier>
#include <QString>
#include <QTimer>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>

namespace platform {

class LocalSocket;

// What a program sends: code NotifyFrame, value one of these, text its title.
enum ManagerNotifyCode : uint32_t {
    mnSetHandle1 = 273,
    mnRegister = 274,
    mnSetHandle2 = 275,
    mnUnregister = 289,
};

// The frames' codes.
enum class RegistrationFrame : uint32_t {
    Notify = 0x1401,  // program -> manager: value the notify code, text the title
    Reply = 0x1402,   // manager -> program: value the result
    Raise = 0x1403,   // manager -> program: bring your window to the front
    Quit = 0x12,      // manager -> program: quit
};

inline constexpr uint32_t MaxTitleBytes = 64 * 1024;

// One frame as read.
struct RegistrationMessage {
    uint32_t Code = 0;
    uint32_t Value = 0;
    QString Text;
};

// The frames arriving on one connection: bytes are appended as they come,
// and whole frames are taken off the front. Both ends read through it.
class RegistrationFrameReader {
public:
    enum class Take {
        Frame,     // Out holds the next frame
        NeedMore,  // no whole frame yet
        Bad,       // a length past MaxTitleBytes: the connection is closed
    };
    void append(const QByteArray& Bytes) { m_buffer += Bytes; }
    Take next(RegistrationMessage& Out);

private:
    QByteArray m_buffer;
};

// A frame as sent; a text past MaxTitleBytes is cut there.
QByteArray registrationFrame(uint32_t Code, uint32_t Value, const QString& Text);

// The token as eight upper-case hexadecimal digits.
QString tokenText(uint32_t Token);
// Parses eight hexadecimal digits; false for anything else.
bool parseToken(const QString& Text, uint32_t& Token);
// The folder that holds the sockets: created 0700 when missing; empty with
// Error set when it exists but is not a folder of this user's with mode 0700.
QString registrationFolder(QString* Error = nullptr);
// The socket path for a token.
QString registrationSocketPath(uint32_t Token, QString* Error = nullptr);

class RegistrationServer : public QObject {
public:
    using PeerId = uint64_t;

    explicit RegistrationServer(QObject* parent = nullptr);
    ~RegistrationServer() override;

    // Listens under Token's name. A socket left behind by a server that went
    // away is replaced; one that still answers is not (false). Once
    // listening, the server listens until close(): a connection that cannot
    // be taken yet (no descriptor left) waits in the queue.
    bool listen(uint32_t Token, QString* Error = nullptr);
    uint32_t token() const { return m_token; }
    bool isListening() const;

    // Each verified Notify frame; the returned value is sent back as Reply.
    std::function<uint32_t(PeerId Peer, uint32_t Code, const QString& Title)> OnNotify;
    // A connection that closed (the program quit, crashed or was killed).
    std::function<void(PeerId Peer)> OnDisconnected;

    // Sends Raise or Quit to a connected peer; false when it is gone.
    bool send(PeerId Peer, RegistrationFrame Frame);
    bool isConnected(PeerId Peer) const;
    // Closes the socket and every connection without reporting them.
    void close();

private:
    struct Peer;
    bool bindSocket(const QString& Path, QString* Error);
    void accept();
    void readFrom(PeerId Id);
    void drop(PeerId Id, bool Report);

    int m_listener = -1;
    QString m_path;
    uint64_t m_device = 0, m_inode = 0;  // the socket file this server made
    QSocketNotifier m_notifier;
    QTimer m_retry;
    std::map<PeerId, std::unique_ptr<Peer>> m_peers;
    PeerId m_nextId = 1;
    uint32_t m_token = 0;
};

class RegistrationClient : public QObject {
public:
    explicit RegistrationClient(QObject* parent = nullptr);
    ~RegistrationClient() override;

    // Connects to the manager with Token and checks that it runs under this
    // user; false with Error set otherwise.
    bool connectTo(uint32_t Token, QString* Error = nullptr, int TimeoutMs = 2000);
    bool isConnected() const;
    // Sends one notification and waits for its reply; -1 when the manager
    // does not answer within TimeoutMs.
    int64_t notify(uint32_t Code, const QString& Title, int TimeoutMs = 2000);

    std::function<void()> OnRaise;
    std::function<void()> OnQuit;
    std::function<void()> OnDisconnected;

private:
    void readFrames();

    std::unique_ptr<LocalSocket> m_socket;
    RegistrationFrameReader m_frames;
    int64_t m_reply = -1;
    bool m_haveReply = false;
};

}
