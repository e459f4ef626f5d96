#include "platform/ipc/LocalSocket.h"

#include <QDeadlineTimer>
#include <QFile>

#include <cerrno>
#include <cstring>
#include <utility>

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

namespace platform {

namespace {

QString systemError() { return QString::fromLocal8Bit(std::strerror(errno)); }

}

bool localSocketAddress(const QString& Path, sockaddr_un& Address)
{
    const QByteArray encoded = QFile::encodeName(Path);
    Address = {};
    Address.sun_family = AF_UNIX;
    if (encoded.isEmpty() || static_cast<size_t>(encoded.size()) >= sizeof Address.sun_path) {
        errno = ENAMETOOLONG;
        return false;
    }
    std::memcpy(Address.sun_path, encoded.constData(), static_cast<size_t>(encoded.size()));
    return true;
}

LocalSocket::LocalSocket(int Descriptor, QObject* parent)
    : QObject(parent)
    , m_fd(Descriptor)
    , m_readable(Descriptor, QSocketNotifier::Read)
    , m_writable(Descriptor, QSocketNotifier::Write)
{
    ::fcntl(m_fd, F_SETFL, ::fcntl(m_fd, F_GETFL) | O_NONBLOCK);
    m_writable.setEnabled(false);
    connect(&m_readable, &QSocketNotifier::activated, this, [this] {
        if (readAvailable())
            readyRead();
    });
    connect(&m_writable, &QSocketNotifier::activated, this, [this] { sendQueued(); });
}

LocalSocket::~LocalSocket()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

std::unique_ptr<LocalSocket> LocalSocket::connectTo(const QString& Path, int TimeoutMs, QString* Error)
{
    const auto fail = [&](int fd) -> std::unique_ptr<LocalSocket> {
        if (Error)
            *Error = QStringLiteral("cannot connect to %1: %2").arg(Path, systemError());
        if (fd >= 0) {
            const int saved = errno;
            ::close(fd);
            errno = saved;
        }
        return nullptr;
    };
    sockaddr_un address;
    if (!localSocketAddress(Path, address))
        return fail(-1);
    // Blocking, with the send timeout bounding the wait for room in a full
    // queue (a local socket's connect obeys it).
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return fail(-1);
    const timeval wait { TimeoutMs / 1000, (TimeoutMs % 1000) * 1000 };
    if (::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &wait, sizeof wait) != 0)
        return fail(fd);
    int result;
    do
        result = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
    while (result != 0 && errno == EINTR);
    if (result != 0)
        return fail(fd);
    const timeval none {};
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &none, sizeof none);
    return std::make_unique<LocalSocket>(fd);
}

QByteArray LocalSocket::readAll() { return std::exchange(m_in, {}); }

void LocalSocket::write(const QByteArray& Bytes)
{
    if (m_fd < 0)
        return;
    m_out += Bytes;
    sendQueued();
}

void LocalSocket::flush() { sendQueued(); }

bool LocalSocket::waitForReadyRead(int TimeoutMs)
{
    const QDeadlineTimer deadline(TimeoutMs);
    while (m_fd >= 0) {
        pollfd entry { m_fd, static_cast<short>(POLLIN | (m_out.isEmpty() ? 0 : POLLOUT)), 0 };
        const int ready = ::poll(&entry, 1, static_cast<int>(deadline.remainingTime()));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            return false;
        if (entry.revents & POLLOUT)
            sendQueued();
        if (entry.revents & (POLLIN | POLLHUP | POLLERR)) {
            const bool arrived = readAvailable();
            if (arrived)
                readyRead();
            return arrived;
        }
    }
    return false;
}

void LocalSocket::abort() { end(); }

void LocalSocket::readyRead()
{
    if (const std::function<void()> handler = OnReadyRead)
        handler();
}

bool LocalSocket::readAvailable()
{
    bool arrived = false;
    char chunk[16384];
    while (m_fd >= 0) {
        const ssize_t got = ::read(m_fd, chunk, sizeof chunk);
        if (got > 0) {
            m_in.append(chunk, got);
            arrived = true;
            continue;
        }
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            break;
        end();
    }
    return arrived;
}

void LocalSocket::sendQueued()
{
    while (m_fd >= 0 && !m_out.isEmpty()) {
        const ssize_t sent = ::send(m_fd, m_out.constData(), static_cast<size_t>(m_out.size()), MSG_NOSIGNAL);
        if (sent > 0) {
            m_out.remove(0, sent);
            continue;
        }
        if (sent < 0 && errno == EINTR)
            continue;
        if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            break;
        end();
    }
    if (m_fd >= 0)
        m_writable.setEnabled(!m_out.isEmpty());
}

void LocalSocket::end()
{
    if (m_fd < 0)
        return;
    m_readable.setEnabled(false);
    m_writable.setEnabled(false);
    ::close(m_fd);
    m_fd = -1;
    m_out.clear();
    // A copy runs, as the handler may clear or replace the member.
    QMetaObject::invokeMethod(this, [this] {
        if (const std::function<void()> handler = OnDisconnected)
            handler();
    }, Qt::QueuedConnection);
}

}
