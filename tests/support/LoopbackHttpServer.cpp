#include "tests/support/LoopbackHttpServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <stdexcept>

namespace testsupport {

namespace {

sockaddr_in loopback(uint16_t port)
{
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

uint16_t boundPort(int fd)
{
    sockaddr_in address {};
    socklen_t size = sizeof address;
    getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size);
    return ntohs(address.sin_port);
}

std::string reason(int status)
{
    switch (status) {
    case 200: return "OK";
    case 302: return "Found";
    case 404: return "Not Found";
    case 500: return "Internal Server Error";
    default: return "Status";
    }
}

std::string lower(std::string s)
{
    for (char& c : s)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

}

LoopbackHttpServer::LoopbackHttpServer()
{
    m_listen = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const sockaddr_in address = loopback(0);
    if (m_listen < 0 || bind(m_listen, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 || listen(m_listen, 16) != 0)
        throw std::runtime_error("the loopback server cannot listen");
    m_port = boundPort(m_listen);
    m_acceptor = std::thread([this] { acceptLoop(); });
}

LoopbackHttpServer::~LoopbackHttpServer()
{
    {
        std::lock_guard lock(m_lock);
        m_stop = true;
        for (const int fd : m_open)
            shutdown(fd, SHUT_RDWR);
    }
    m_released.notify_all();
    shutdown(m_listen, SHUT_RDWR);
    m_acceptor.join();
    close(m_listen);
    std::vector<std::thread> connections;
    {
        std::lock_guard lock(m_lock);
        connections = std::move(m_connections);
    }
    for (std::thread& t : connections)
        t.join();
}

void LoopbackHttpServer::Route(const std::string& Path, Handler handler)
{
    std::lock_guard lock(m_lock);
    m_routes[Path] = std::move(handler);
}

std::string LoopbackHttpServer::Url(const std::string& Target) const
{
    return "http://127.0.0.1:" + std::to_string(m_port) + Target;
}

void LoopbackHttpServer::Release()
{
    {
        std::lock_guard lock(m_lock);
        m_release = true;
    }
    m_released.notify_all();
}

std::vector<LoopbackHttpServer::Request> LoopbackHttpServer::Requests() const
{
    std::lock_guard lock(m_lock);
    return m_requests;
}

uint16_t LoopbackHttpServer::ClosedPort()
{
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const sockaddr_in address = loopback(0);
    bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
    const uint16_t port = boundPort(fd);
    close(fd);
    return port;
}

void LoopbackHttpServer::acceptLoop()
{
    for (;;) {
        const int fd = accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
        std::lock_guard lock(m_lock);
        if (fd < 0 || m_stop) {
            if (fd >= 0)
                close(fd);
            if (m_stop)
                return;
            continue;
        }
        m_open.push_back(fd);
        m_connections.emplace_back([this, fd] { serve(fd); });
    }
}

bool LoopbackHttpServer::waitRelease()
{
    std::unique_lock lock(m_lock);
    m_released.wait(lock, [&] { return m_release || m_stop; });
    return !m_stop;
}

bool LoopbackHttpServer::pause(int ms)
{
    std::unique_lock lock(m_lock);
    return !m_released.wait_for(lock, std::chrono::milliseconds(ms), [&] { return m_stop; });
}

bool LoopbackHttpServer::sendAll(int fd, const char* data, size_t size)
{
    while (size > 0) {
        const ssize_t n = send(fd, data, size, MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        data += n;
        size -= size_t(n);
    }
    return true;
}

void LoopbackHttpServer::answer(int fd, const Reply& reply)
{
    if (reply.Silent && !waitRelease())
        return;
    std::string out = "HTTP/1.0 " + std::to_string(reply.Status) + " " + reason(reply.Status) + "\r\n";
    if (reply.HeadDripMs) {
        bool open = sendAll(fd, out.data(), out.size());
        for (size_t line = 0; open && pause(reply.HeadDripMs); ++line) {
            const std::string pad = "X-Pad-" + std::to_string(line) + ": more to come\r\n";
            open = sendAll(fd, pad.data(), pad.size());
        }
        return;
    }
    if (reply.SendLength)
        out += "Content-Length: " + (reply.Length.empty() ? std::to_string(reply.Body.size()) : reply.Length) + "\r\n";
    for (const std::string& line : reply.Headers)
        out += line + "\r\n";
    out += "Connection: close\r\n\r\n";
    bool open = sendAll(fd, out.data(), out.size());
    const size_t end = std::min(reply.Body.size(), reply.CutAfter);
    size_t at = 0;
    while (open && at < end) {
        size_t n = reply.Piece ? std::min(reply.Piece, end - at) : end - at;
        if (at < reply.HoldAfter)
            n = std::min(n, reply.HoldAfter - at);
        open = sendAll(fd, reply.Body.data() + at, n);
        at += n;
        m_sent += n;
        if (open && at == reply.HoldAfter)
            open = waitRelease();
        if (open && reply.DripMs && at < end)
            open = pause(reply.DripMs);
    }
}

void LoopbackHttpServer::serve(int fd)
{
    // The request: its head, then a body of its Content-Length.
    std::string input;
    size_t headEnd = std::string::npos;
    char buffer[4096];
    while (headEnd == std::string::npos && input.size() < 65536) {
        const ssize_t n = recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0)
            break;
        input.append(buffer, size_t(n));
        headEnd = input.find("\r\n\r\n");
    }
    Request request;
    Reply reply;
    if (headEnd != std::string::npos) {
        const std::string head = input.substr(0, headEnd);
        size_t lineEnd = head.find("\r\n");
        const std::string first = head.substr(0, lineEnd);
        const size_t space = first.find(' ');
        request.Method = first.substr(0, space);
        request.Target = first.substr(space + 1, first.find(' ', space + 1) - space - 1);
        while (lineEnd != std::string::npos && lineEnd < head.size()) {
            const size_t next = head.find("\r\n", lineEnd + 2);
            const std::string line = head.substr(lineEnd + 2, next == std::string::npos ? std::string::npos : next - lineEnd - 2);
            const size_t colon = line.find(':');
            if (colon != std::string::npos) {
                std::string value = line.substr(colon + 1);
                value.erase(0, value.find_first_not_of(' '));
                request.Headers[lower(line.substr(0, colon))] = value;
            }
            lineEnd = next;
        }
        request.Body = input.substr(headEnd + 4);
        const auto length = request.Headers.find("content-length");
        const size_t wanted = length == request.Headers.end() ? 0 : size_t(std::stoul(length->second));
        while (request.Body.size() < wanted) {
            const ssize_t n = recv(fd, buffer, sizeof buffer, 0);
            if (n <= 0)
                break;
            request.Body.append(buffer, size_t(n));
        }
        Handler handler;
        {
            std::lock_guard lock(m_lock);
            m_requests.push_back(request);
            const auto route = m_routes.find(request.Target.substr(0, request.Target.find('?')));
            if (route != m_routes.end())
                handler = route->second;
        }
        if (handler) {
            reply = handler(request);
        } else {
            reply.Status = 404;
            reply.Body = "<html>not found</html>";
        }

        answer(fd, reply);
    }
    {
        std::lock_guard lock(m_lock);
        m_open.erase(std::remove(m_open.begin(), m_open.end(), fd), m_open.end());
    }
    shutdown(fd, SHUT_RDWR);
    close(fd);
}

UnansweredPort::UnansweredPort()
{
    const auto fail = [this](const char* what) {
        for (const int fd : m_queued)
            close(fd);
        if (m_listen >= 0)
            close(m_listen);
        throw std::runtime_error(what);
    };
    m_listen = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const sockaddr_in address = loopback(0);
    if (m_listen < 0 || bind(m_listen, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 || listen(m_listen, 0) != 0)
        fail("the unanswered port cannot listen");
    m_port = boundPort(m_listen);
    // Connections that nobody accepts fill the queue; the first that stays
    // unanswered shows it full.
    for (int attempt = 0; attempt < 64; ++attempt) {
        const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        const sockaddr_in to = loopback(m_port);
        if (fd < 0)
            break;
        if (connect(fd, reinterpret_cast<const sockaddr*>(&to), sizeof to) == 0) {
            m_queued.push_back(fd);
            continue;
        }
        pollfd wait { fd, POLLOUT, 0 };
        int error = 0;
        socklen_t size = sizeof error;
        if (errno == EINPROGRESS && poll(&wait, 1, 200) == 1 && getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) == 0 && error == 0) {
            m_queued.push_back(fd);
            continue;
        }
        close(fd);
        return;
    }
    fail("the unanswered port's queue does not fill");
}

UnansweredPort::~UnansweredPort()
{
    for (const int fd : m_queued)
        close(fd);
    close(m_listen);
}

}
