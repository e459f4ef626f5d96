#include "platform/ipc/Registration.h"

#include "platform/stream/ByteCursor.h"
#include "platform/stream/Endian.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>

#include <cerrno>
#include <cstring>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

constexpr int kHeaderBytes = 12;

struct Frame {
    uint32_t code = 0;
    uint32_t value = 0;
    QString text;
};

enum class Take { Frame, NeedMore, Bad };

// One whole frame off the front of Buffer, when it holds one.
Take takeFrame(QByteArray& Buffer, Frame& Out)
{
    if (Buffer.size() < kHeaderBytes)
        return Take::NeedMore;
    ByteCursor cursor(reinterpret_cast<const uint8_t*>(Buffer.constData()), static_cast<size_t>(Buffer.size()),
                      "registration frame");
    Out.code = cursor.u32("code");
    Out.value = cursor.u32("value");
    const uint32_t length = cursor.u32("length");
    if (length > MaxTitleBytes)
        return Take::Bad;
    if (cursor.remaining() < length)
        return Take::NeedMore;
    Out.text = QString::fromUtf8(Buffer.constData() + kHeaderBytes, static_cast<qsizetype>(length));
    Buffer.remove(0, kHeaderBytes + static_cast<qsizetype>(length));
    return Take::Frame;
}

QByteArray makeFrame(uint32_t Code, uint32_t Value, const QString& Text)
{
    QByteArray text = Text.toUtf8();
    if (static_cast<uint32_t>(text.size()) > MaxTitleBytes)
        text.truncate(MaxTitleBytes);
    QByteArray frame(kHeaderBytes, '\0');
    auto* p = reinterpret_cast<uint8_t*>(frame.data());
    putU32(p, Code);
    putU32(p + 4, Value);
    putU32(p + 8, static_cast<uint32_t>(text.size()));
    return frame + text;
}

// The user id of the process at the other end of a connected local socket.
bool peerIsThisUser(const QLocalSocket& Socket)
{
    const qintptr fd = Socket.socketDescriptor();
    if (fd < 0)
        return false;
    ucred cred{};
    socklen_t size = sizeof cred;
    if (::getsockopt(static_cast<int>(fd), SOL_SOCKET, SO_PEERCRED, &cred, &size) != 0 || size != sizeof cred)
        return false;
    return cred.uid == ::getuid();
}

// Path is a real folder (no link) of this user's with mode 0700.
bool privateFolder(const QString& Path, QString* Error)
{
    struct stat st {};
    if (::lstat(QFile::encodeName(Path).constData(), &st) != 0) {
        if (Error)
            *Error = QStringLiteral("cannot examine %1: %2").arg(Path, QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    if (!S_ISDIR(st.st_mode) || st.st_uid != ::getuid() || (st.st_mode & 0777) != 0700) {
        if (Error)
            *Error = QStringLiteral("%1 is not a private folder of this user").arg(Path);
        return false;
    }
    return true;
}

}

QString tokenText(uint32_t Token) { return QStringLiteral("%1").arg(Token, 8, 16, QLatin1Char('0')).toUpper(); }

bool parseToken(const QString& Text, uint32_t& Token)
{
    if (Text.size() != 8)
        return false;
    for (QChar c : Text)
        if (!std::isxdigit(static_cast<unsigned char>(c.toLatin1())) || c.unicode() > 0x7F)
            return false;
    bool ok = false;
    Token = Text.toUInt(&ok, 16);
    return ok;
}

QString registrationFolder(QString* Error)
{
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    // The runtime folder is the user's own; the temporary folder is shared,
    // so there the folder's name carries the user id and its owner is checked.
    const QString folder = !runtime.isEmpty()
        ? QFile::decodeName(runtime) + QStringLiteral("/zota")
        : QDir::tempPath() + QStringLiteral("/zota-%1").arg(::getuid());
    const QByteArray encoded = QFile::encodeName(folder);
    if (::mkdir(encoded.constData(), 0700) != 0 && errno != EEXIST) {
        if (Error)
            *Error = QStringLiteral("cannot create %1: %2").arg(folder, QString::fromLocal8Bit(std::strerror(errno)));
        return {};
    }
    if (!privateFolder(folder, Error))
        return {};
    return folder;
}

QString registrationSocketPath(uint32_t Token, QString* Error)
{
    const QString folder = registrationFolder(Error);
    if (folder.isEmpty())
        return {};
    return folder + QStringLiteral("/corvanta-") + tokenText(Token);
}

// ---------------------------------------------------------------------------

struct RegistrationServer::Peer {
    std::unique_ptr<QLocalSocket> socket;
    QByteArray buffer;
};

RegistrationServer::RegistrationServer(QObject* parent)
    : QObject(parent)
{
}

RegistrationServer::~RegistrationServer() { close(); }

bool RegistrationServer::isListening() const { return m_server && m_server->isListening(); }

bool RegistrationServer::listen(uint32_t Token, QString* Error)
{
    close();
    const QString path = registrationSocketPath(Token, Error);
    if (path.isEmpty())
        return false;
    m_server = std::make_unique<QLocalServer>();
    // No socket options: with them Qt binds elsewhere and renames the socket
    // over the path, which would take it from a manager that still runs.
    // The folder keeps others out; the socket gets 0600 below.
    if (!m_server->listen(path) && m_server->serverError() == QAbstractSocket::AddressInUseError) {
        // A socket file without a server behind it is what a crashed manager
        // leaves; one that answers belongs to a manager that still runs.
        QLocalSocket probe;
        probe.connectToServer(path);
        if (probe.waitForConnected(500)) {
            if (Error)
                *Error = QStringLiteral("%1 is in use").arg(path);
            m_server.reset();
            return false;
        }
        QLocalServer::removeServer(path);
        m_server->listen(path);
    }
    if (!m_server->isListening()) {
        if (Error)
            *Error = m_server->errorString();
        m_server.reset();
        return false;
    }
    ::chmod(QFile::encodeName(path).constData(), 0600);
    m_token = Token;
    connect(m_server.get(), &QLocalServer::newConnection, this, [this] { accept(); });
    return true;
}

void RegistrationServer::close()
{
    for (auto& [id, peer] : m_peers) {
        peer->socket->disconnect(this);
        peer->socket->abort();
    }
    m_peers.clear();
    if (m_server) {
        m_server->disconnect(this);
        m_server->close();  // removes the socket file
        m_server.reset();
    }
}

void RegistrationServer::accept()
{
    while (QLocalSocket* raw = m_server->nextPendingConnection()) {
        std::unique_ptr<QLocalSocket> socket(raw);
        socket->setParent(nullptr);
        if (!peerIsThisUser(*socket)) {
            socket->abort();
            continue;
        }
        const PeerId id = m_nextId++;
        auto peer = std::make_unique<Peer>();
        peer->socket = std::move(socket);
        connect(peer->socket.get(), &QLocalSocket::readyRead, this, [this, id] { readFrom(id); });
        // Queued: the socket must not be freed inside its own signal.
        connect(peer->socket.get(), &QLocalSocket::disconnected, this, [this, id] { drop(id, true); },
                Qt::QueuedConnection);
        m_peers.emplace(id, std::move(peer));
        if (m_peers.at(id)->socket->bytesAvailable() > 0)
            readFrom(id);
    }
}

void RegistrationServer::readFrom(PeerId Id)
{
    auto it = m_peers.find(Id);
    if (it == m_peers.end())
        return;
    Peer& peer = *it->second;
    peer.buffer += peer.socket->readAll();
    for (;;) {
        Frame frame;
        const Take take = takeFrame(peer.buffer, frame);
        if (take == Take::NeedMore)
            return;
        if (take == Take::Bad || frame.code != static_cast<uint32_t>(RegistrationFrame::Notify)) {
            peer.socket->abort();
            return;
        }
        const uint32_t result = OnNotify ? OnNotify(Id, frame.value, frame.text) : 0;
        // OnNotify may have closed the server.
        it = m_peers.find(Id);
        if (it == m_peers.end())
            return;
        it->second->socket->write(makeFrame(static_cast<uint32_t>(RegistrationFrame::Reply), result, {}));
    }
}

void RegistrationServer::drop(PeerId Id, bool Report)
{
    auto it = m_peers.find(Id);
    if (it == m_peers.end())
        return;
    std::unique_ptr<Peer> peer = std::move(it->second);
    m_peers.erase(it);
    peer->socket->disconnect(this);
    peer->socket.release()->deleteLater();
    if (Report && OnDisconnected)
        OnDisconnected(Id);
}

bool RegistrationServer::isConnected(PeerId Peer) const
{
    auto it = m_peers.find(Peer);
    return it != m_peers.end() && it->second->socket->state() == QLocalSocket::ConnectedState;
}

bool RegistrationServer::send(PeerId Peer, RegistrationFrame Frame)
{
    if (!isConnected(Peer))
        return false;
    QLocalSocket& socket = *m_peers.at(Peer)->socket;
    socket.write(makeFrame(static_cast<uint32_t>(Frame), 0, {}));
    socket.flush();
    return true;
}

// ---------------------------------------------------------------------------

RegistrationClient::RegistrationClient(QObject* parent)
    : QObject(parent)
{
}

RegistrationClient::~RegistrationClient()
{
    if (m_socket)
        m_socket->disconnect(this);
}

bool RegistrationClient::isConnected() const
{
    return m_socket && m_socket->state() == QLocalSocket::ConnectedState;
}

bool RegistrationClient::connectTo(uint32_t Token, QString* Error, int TimeoutMs)
{
    const QString path = registrationSocketPath(Token, Error);
    if (path.isEmpty())
        return false;
    m_socket = std::make_unique<QLocalSocket>();
    m_socket->connectToServer(path);
    if (!m_socket->waitForConnected(TimeoutMs)) {
        if (Error)
            *Error = m_socket->errorString();
        m_socket.reset();
        return false;
    }
    if (!peerIsThisUser(*m_socket)) {
        if (Error)
            *Error = QStringLiteral("%1 belongs to another user").arg(path);
        m_socket->abort();
        m_socket.reset();
        return false;
    }
    m_buffer.clear();
    connect(m_socket.get(), &QLocalSocket::readyRead, this, [this] { readFrames(); });
    connect(m_socket.get(), &QLocalSocket::disconnected, this, [this] {
        if (OnDisconnected)
            OnDisconnected();
    }, Qt::QueuedConnection);
    return true;
}

int64_t RegistrationClient::notify(uint32_t Code, const QString& Title, int TimeoutMs)
{
    if (!isConnected())
        return -1;
    m_haveReply = false;
    m_socket->write(makeFrame(static_cast<uint32_t>(RegistrationFrame::Notify), Code, Title));
    m_socket->flush();
    QDeadlineTimer deadline(TimeoutMs);
    while (!m_haveReply && isConnected() && !deadline.hasExpired()) {
        if (!m_socket->waitForReadyRead(static_cast<int>(deadline.remainingTime())))
            break;
    }
    if (!m_haveReply)
        return -1;
    m_haveReply = false;
    return m_reply;
}

void RegistrationClient::readFrames()
{
    if (!m_socket)
        return;
    m_buffer += m_socket->readAll();
    for (;;) {
        Frame frame;
        const Take take = takeFrame(m_buffer, frame);
        if (take == Take::NeedMore)
            return;
        if (take == Take::Bad) {
            m_socket->abort();
            return;
        }
        switch (static_cast<RegistrationFrame>(frame.code)) {
        case RegistrationFrame::Reply:
            m_reply = frame.value;
            m_haveReply = true;
            break;
        // Acted on from the event loop, never inside a waiting notify().
        case RegistrationFrame::Raise:
            QMetaObject::invokeMethod(this, [this] { if (OnRaise) OnRaise(); }, Qt::QueuedConnection);
            break;
        case RegistrationFrame::Quit:
            QMetaObject::invokeMethod(this, [this] { if (OnQuit) OnQuit(); }, Qt::QueuedConnection);
            break;
        default:
            break;
        }
    }
}

}
