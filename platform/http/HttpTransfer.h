#pragma once
// One HTTP or HTTPS request on libcurl, run on the calling thread (a
// download's worker) until it ends. The URL goes to libcurl as written, so a
// port, "https" and a query work; a URL without a scheme is http. Only http
// and https are fetched, redirects included.
//
// A transfer succeeds only with a 2xx status and, where the server gave a
// length, all of its bytes. The body of any other status is never handed
// out. The server's Content-Length is read here, not by libcurl: a value that
// is not a decimal number is ignored (the body then runs until the server
// closes), and the transfer ends once the announced bytes are in.
//
// A server that stalls ends the transfer: the connection must open within
// ConnectTimeout, and from then on fewer than LowSpeedLimit body bytes a
// second over LowSpeedTime seconds end it as timed out. A head does not
// count as body, so a head that never ends times out too.
//
// Abort may come from any thread: it wakes the transfer out of a connect or
// a wait for data, and the transfer ends at once, unsuccessful. The transfer
// closes its own handles on the thread that runs it.
//
// Error texts are English, for logs; they name neither the user name nor the
// password.

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

struct HttpRequest {
    std::string Url;
    // User agent; empty sends none.
    std::string Agent;
    // Referring address; empty sends none.
    std::string Referer;
    // Sent as "Accept: " + AcceptTypes when not empty.
    std::string AcceptTypes = "*/*";
    // False asks every cache on the way for a fresh copy (no-cache).
    bool UseCache = false;
    // Sent only over https; over http a transfer with either set is refused
    // before anything goes out.
    std::string UserName;
    std::string Password;
    // Not empty: a POST with this form-encoded body; empty: a GET.
    std::string PostQuery;
    // A response without a Content-Length is taken as having no body.
    bool BinaryData = false;
    // Bytes the body may have; past them the transfer stops with an error
    // (before reading, when the announced length is larger). 0: no limit.
    uint64_t MaxBody = 0;
    // Seconds, and bytes a second; all above 0.
    int ConnectTimeout = 30;
    int LowSpeedLimit = 1;
    int LowSpeedTime = 30;
};

// What a running transfer hands out, on the thread that runs it. Either may
// throw: the transfer then ends unsuccessful with the exception's text.
struct HttpReceiver {
    // The body of a 2xx response begins (also when it is empty); Length is
    // -1 when the server gave none.
    std::function<void(int64_t Length)> Begin;
    // The next piece of the body.
    std::function<void(const uint8_t* Data, size_t Size)> Chunk;
};

struct HttpOutcome {
    enum class Kind {
        Done,       // a 2xx response, every announced byte received
        Aborted,    // Abort was called
        Refused,    // credentials over plain http; nothing was sent
        Status,     // a status other than 2xx
        TooLarge,   // the body passed MaxBody
        Timeout,    // no connection in time, or too little arrived for too long
        Transport,  // no connection, or the connection failed or was cut
        Receiver,   // the receiver threw
    };
    Kind What = Kind::Transport;
    long Status = 0;
    // The announced length, -1 when none.
    int64_t Length = -1;
    uint64_t Received = 0;
    std::string Error;

    bool Success() const { return What == Kind::Done; }
};

class HttpTransfer {
public:
    HttpTransfer();
    ~HttpTransfer();
    HttpTransfer(const HttpTransfer&) = delete;
    HttpTransfer& operator=(const HttpTransfer&) = delete;

    // Runs the request to its end; one transfer at a time. After Abort it
    // returns Aborted at once.
    HttpOutcome Run(const HttpRequest& Request, const HttpReceiver& Receiver);
    // Any thread, any time; the running transfer (or the next) ends aborted.
    void Abort();
    bool Aborting() const { return m_abort.load(); }

private:
    std::atomic<bool> m_abort { false };
    // Guards the running transfer's wake-up handle.
    std::mutex m_lock;
    void* m_multi = nullptr;
};

// The value of a Content-Length header: decimal digits with blanks around
// them; anything else, or a value past int64, gives nothing.
std::optional<int64_t> ParseContentLength(std::string_view Value);

// The body's length after one line of a response head, as the transfer reads
// the head line by line (line end included): a status line ("HTTP/...")
// begins a response, of a redirect or the final one, and forgets the length
// (-1); a Content-Length line (name in any case) gives its value, or -1 when
// that is not a length; any other line leaves Length as it was.
int64_t ContentLengthAfterLine(std::string_view Line, int64_t Length);

}
