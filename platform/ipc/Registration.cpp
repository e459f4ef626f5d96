#include "platform/ipc/Registration.h"

#include "platform/ipc/LocalSocket.h"
#include "platform/stream/ByteCursor.h"
#include "platform/stream/Endian.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QSocketNotifier>

#include <cerrno>
#include <cstring>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace platform {

namespace {

constexpr int kHeaderBytes = 12;
// How long listening rests after an accept that found no descriptor or
// memory: the waiting connection would wake the server again at once.
constexpr int kAcceptRetryMs = 100;

// The user id of the process at the other end of a connected local socket.
bool peerIsThisUser(const LocalSocket& Socket)
{
    const int fd = Socket.descriptor();
    if (fd < 0)
        return false;
    ucred cred{};
    socklen_t size = sizeof cred;
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &size) != 0 || size != sizeof cred)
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

RegistrationFrameReader::Take RegistrationFrameReader::next(RegistrationMessage& Out)
{
    if (m_buffer.size() < kHeaderBytes)
        return Take::NeedMore;
    ByteCursor cursor(reinterpret_cast<const uint8_t*>(m_buffer.constData()), static_cast<size_t>(m_buffer.size()),
                      "registration frame");
    Out.Code = cursor.u32("code");
    Out.Value = cursor.u32("value");
    const uint32_t length = cursor.u32("length");
    if (length > MaxTitleBytes)
        return Take::Bad;
    if (cursor.remaining() < length)
        return Take::NeedMore;
    Out.Text = QString::fromUtf8(m_buffer.constData() + kHeaderBytes, static_cast<qsizetype>(length));
    m_buffer.remove(0, kHeaderBytes + static_cast<qsizetype>(length));
    return Take::Frame;
}

QByteArray registrationFrame(uint32_t Code, uint32_t Value, const QString& Text)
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
    std::unique_ptr<LocalSocket> socket;
    RegistrationFrameReader frames;
};

RegistrationServer::RegistrationServer(QObject* parent)
    : QObject(parent)
    , m_notifier(QSocketNotifier::Read)
{
    m_notifier.setEnabled(false);
    connect(&m_notifier, &QSocketNotifier::activated, this, [this] { accept(); });
    m_retry.setSingleShot(true);
    m_retry.setInterval(kAcceptRetryMs);
    connect(&m_retry, &QTimer::timeout, this, [this] { m_notifier.setEnabled(isListening()); });
}

RegistrationServer::~RegistrationServer() { close(); }

bool RegistrationServer::isListening() const { return m_listener >= 0; }

// The listening socket is our own rather than a QLocalServer, which closes
// for good and removes its socket file when one accept fails.
bool RegistrationServer::bindSocket(const QString& Path, QString* Error)
{
    auto fail = [&](const QString& What) {
        if (Error)
            *Error = QStringLiteral("%1 %2: %3").arg(What, Path, QString::fromLocal8Bit(std::strerror(errno)));
        if (m_listener >= 0)
            ::close(m_listener);
        m_listener = -1;
        return false;
    };
    const QByteArray encoded = QFile::encodeName(Path);
    sockaddr_un address;
    if (!localSocketAddress(Path, address))
        return fail(QStringLiteral("cannot listen on"));
    const auto* generic = reinterpret_cast<const sockaddr*>(&address);
    m_listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (m_listener < 0)
        return fail(QStringLiteral("cannot listen on"));
    if (::bind(m_listener, generic, sizeof address) != 0) {
        if (errno != EADDRINUSE)
            return fail(QStringLiteral("cannot listen on"));
        // A socket file without a server behind it is what a crashed manager
        // leaves; one that answers (or whose queue is full) belongs to a
        // manager that still runs.
        const int probe = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        const bool live = probe >= 0 && (::connect(probe, generic, sizeof address) == 0 || errno == EAGAIN);
        if (probe >= 0)
            ::close(probe);
        if (live) {
            errno = EADDRINUSE;
            return fail(QStringLiteral("cannot listen on"));
        }
        ::unlink(encoded.constData());
        if (::bind(m_listener, generic, sizeof address) != 0)
            return fail(QStringLiteral("cannot listen on"));
    }
    // The folder keeps others out; the socket is the user's alone as well.
    struct stat st {};
    if (::chmod(encoded.constData(), 0600) != 0 || ::lstat(encoded.constData(), &st) != 0)
        return fail(QStringLiteral("cannot protect"));
    m_device = st.st_dev;
    m_inode = st.st_ino;
    if (::listen(m_listener, SOMAXCONN) != 0) {
        const int saved = errno;
        ::unlink(encoded.constData());
        errno = saved;
        return fail(QStringLiteral("cannot listen on"));
    }
    return true;
}

bool RegistrationServer::listen(uint32_t Token, QString* Error)
{
    close();
    const QString path = registrationSocketPath(Token, Error);
    if (path.isEmpty() || !bindSocket(path, Error))
        return false;
    m_path = path;
    m_token = Token;
    m_notifier.setSocket(m_listener);
    m_notifier.setEnabled(true);
    return true;
}

void RegistrationServer::close()
{
    for (auto& [id, peer] : m_peers) {
        peer->socket->OnDisconnected = nullptr;
        peer->socket->abort();
    }
    m_peers.clear();
    m_retry.stop();
    m_notifier.setEnabled(false);
    m_notifier.setSocket(-1);
    if (m_listener < 0)
        return;
    ::close(m_listener);
    m_listener = -1;
    // The socket file goes with the server, unless another has taken its
    // place meanwhile.
    const QByteArray encoded = QFile::encodeName(m_path);
    struct stat st {};
    if (::lstat(encoded.constData(), &st) == 0 && st.st_dev == m_device && st.st_ino == m_inode)
        ::unlink(encoded.constData());
    m_path.clear();
}

void RegistrationServer::accept()
{
    while (m_listener >= 0) {
        const int fd = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd < 0) {
            if (errno == EINTR || errno == ECONNABORTED || errno == EPROTO)
                continue;
            if (errno == EAGAIN || errno == EWOULDBLOCK)
                return;
            // Out of descriptors or memory: the connection stays queued and
            // is taken once a peer has gone.
            m_notifier.setEnabled(false);
            m_retry.start();
            return;
        }
        auto socket = std::make_unique<LocalSocket>(fd);
        if (!peerIsThisUser(*socket))
            continue;
        const PeerId id = m_nextId++;
        socket->OnReadyRead = [this, id] { readFrom(id); };
        socket->OnDisconnected = [this, id] { drop(id, true); };
        auto peer = std::make_unique<Peer>();
        peer->socket = std::move(socket);
        m_peers.emplace(id, std::move(peer));
    }
}

void RegistrationServer::readFrom(PeerId Id)
{
    auto it = m_peers.find(Id);
    if (it == m_peers.end())
        return;
    it->second->frames.append(it->second->socket->readAll());
    for (;;) {
        RegistrationMessage frame;
        const auto take = it->second->frames.next(frame);
        if (take == RegistrationFrameReader::Take::NeedMore)
            return;
        if (take == RegistrationFrameReader::Take::Bad || frame.Code != static_cast<uint32_t>(RegistrationFrame::Notify)) {
            it->second->socket->abort();
            return;
        }
        const uint32_t result = OnNotify ? OnNotify(Id, frame.Value, frame.Text) : 0;
        // OnNotify may have closed the server.
        it = m_peers.find(Id);
        if (it == m_peers.end())
            return;
        it->second->socket->write(registrationFrame(static_cast<uint32_t>(RegistrationFrame::Reply), result, {}));
    }
}

void RegistrationServer::drop(PeerId Id, bool Report)
{
    auto it = m_peers.find(Id);
    if (it == m_peers.end())
        return;
    std::unique_ptr<Peer> peer = std::move(it->second);
    m_peers.erase(it);
    // Not freed here: this may run inside one of the socket's own calls.
    peer->socket->OnReadyRead = nullptr;
    peer->socket->OnDisconnected = nullptr;
    peer->socket.release()->deleteLater();
    if (Report && OnDisconnected)
        OnDisconnected(Id);
}

bool RegistrationServer::isConnected(PeerId Peer) const
{
    auto it = m_peers.find(Peer);
    return it != m_peers.end() && it->second->socket->isConnected();
}

bool RegistrationServer::send(PeerId Peer, RegistrationFrame Frame)
{
    if (!isConnected(Peer))
        return false;
    LocalSocket& socket = *m_peers.at(Peer)->socket;
    socket.write(registrationFrame(static_cast<uint32_t>(Frame), 0, {}));
    socket.flush();
    return true;
}

// ---------------------------------------------------------------------------

RegistrationClient::RegistrationClient(QObject* parent)
    : QObject(parent)
{
}

RegistrationClient::~RegistrationClient() = default;

bool RegistrationClient::isConnected() const
{
    return m_socket && m_socket->isConnected();
}

bool RegistrationClient::connectTo(uint32_t Token, QString* Error, int TimeoutMs)
{
    const QString path = registrationSocketPath(Token, Error);
    if (path.isEmpty())
        return false;
    m_socket = LocalSocket::connectTo(path, TimeoutMs, Error);
    if (!m_socket)
        return false;
    if (!peerIsThisUser(*m_socket)) {
        if (Error)
            *Error = QStringLiteral("%1 belongs to another user").arg(path);
        m_socket.reset();
        return false;
    }
    m_frames = {};
    m_socket->OnReadyRead = [this] { readFrames(); };
    m_socket->OnDisconnected = [this] {
        if (OnDisconnected)
            OnDisconnected();
    };
    return true;
}

int64_t RegistrationClient::notify(uint32_t Code, const QString& Title, int TimeoutMs)
{
    if (!isConnected())
        return -1;
    m_haveReply = false;
    m_socket->write(registrationFrame(static_cast<uint32_t>(RegistrationFrame::Notify), Code, Title));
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
    m_frames.append(m_socket->readAll());
    for (;;) {
        RegistrationMessage frame;
        const auto take = m_frames.next(frame);
        if (take == RegistrationFrameReader::Take::NeedMore)
            return;
        if (take == RegistrationFrameReader::Take::Bad) {
            m_socket->abort();
            return;
        }
        switch (static_cast<RegistrationFrame>(frame.Code)) {
        case RegistrationFrame::Reply:
            m_reply = frame.Value;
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
