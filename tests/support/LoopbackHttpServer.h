#pragma once
// A small HTTP/1.0 server on 127.0.0.1 for the download tests: each path has
// a handler that makes its reply, which can leave out the length, give a
// length that is not a number, cut the connection, drip its body slowly,
// hold it at a point until the test releases it, say nothing at all, or send
// a head that never ends. It runs on threads of its
// own, so a test may block its main thread while a transfer runs; the
// network outside the machine is never used.

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace testsupport {

class LoopbackHttpServer {
public:
    struct Request {
        std::string Method;
        std::string Target;
        // Names in lower case.
        std::map<std::string, std::string> Headers;
        std::string Body;
    };
    struct Reply {
        int Status = 200;
        std::string Body;
        bool SendLength = true;
        // The Content-Length value sent instead of the body's length.
        std::string Length;
        // Further header lines.
        std::vector<std::string> Headers;
        // The connection closes after this many body bytes.
        size_t CutAfter = SIZE_MAX;
        // After this many body bytes the reply waits for Release.
        size_t HoldAfter = SIZE_MAX;
        // The body goes out in pieces of Piece bytes, DripMs apart.
        size_t Piece = 0;
        int DripMs = 0;
        // Nothing at all is sent until Release.
        bool Silent = false;
        // After the status line, one more header line every HeadDripMs
        // milliseconds, and never the blank line that ends the head.
        int HeadDripMs = 0;

        // Built as Reply::Ok(body).Drip(1000, 5) and so on.
        static Reply Ok(std::string body)
        {
            Reply r;
            r.Body = std::move(body);
            return r;
        }
        static Reply Error(int status, std::string page)
        {
            Reply r = Ok(std::move(page));
            r.Status = status;
            return r;
        }
        Reply& NoLength() { return SendLength = false, *this; }
        Reply& WithLength(std::string value) { return Length = std::move(value), *this; }
        Reply& Cut(size_t after) { return CutAfter = after, *this; }
        Reply& Hold(size_t after) { return HoldAfter = after, *this; }
        Reply& Drip(size_t piece, int ms) { return Piece = piece, DripMs = ms, *this; }
        Reply& Quiet() { return Silent = true, *this; }
        Reply& EndlessHead(int ms) { return HeadDripMs = ms, *this; }
    };
    using Handler = std::function<Reply(const Request&)>;

    LoopbackHttpServer();
    // Ends every reply, held ones too, and joins its threads.
    ~LoopbackHttpServer();
    LoopbackHttpServer(const LoopbackHttpServer&) = delete;
    LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

    // Handler for a path (the target without its query); other paths get 404.
    void Route(const std::string& Path, Handler handler);
    uint16_t Port() const { return m_port; }
    // "http://127.0.0.1:<port>" + Target.
    std::string Url(const std::string& Target) const;
    // Held replies go on, and replies from here on hold no more.
    void Release();
    // Body bytes sent so far, over all replies.
    size_t BytesSent() const { return m_sent.load(); }
    std::vector<Request> Requests() const;

    // A loopback port that nothing listens on.
    static uint16_t ClosedPort();

private:
    void acceptLoop();
    void serve(int fd);
    void answer(int fd, const Reply& reply);
    bool sendAll(int fd, const char* data, size_t size);
    // Waits for Release or the server's end; false when the server ends.
    bool waitRelease();
    // Sleeps ms, or less when the server ends; false when it ends.
    bool pause(int ms);

    int m_listen = -1;
    uint16_t m_port = 0;
    std::thread m_acceptor;
    mutable std::mutex m_lock;
    std::condition_variable m_released;
    bool m_release = false;
    bool m_stop = false;
    std::map<std::string, Handler> m_routes;
    std::vector<Request> m_requests;
    std::vector<std::thread> m_connections;
    std::vector<int> m_open;
    std::atomic<size_t> m_sent { 0 };
};

// A loopback port that listens but whose queue of connections is full, so
// that a new connection is never answered: its connect hangs until the
// client gives up.
class UnansweredPort {
public:
    UnansweredPort();
    ~UnansweredPort();
    UnansweredPort(const UnansweredPort&) = delete;
    UnansweredPort& operator=(const UnansweredPort&) = delete;

    uint16_t Port() const { return m_port; }

private:
    int m_listen = -1;
    uint16_t m_port = 0;
    // The connections that fill the queue.
    std::vector<int> m_queued;
};

}
