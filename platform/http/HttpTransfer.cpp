#include "platform/http/HttpTransfer.h"

#include <curl/curl.h>

#include <cctype>
#include <cstring>
#include <exception>
#include <limits>
#include <memory>

namespace platform {

namespace {

void initCurl()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

bool startsWithNoCase(std::string_view text, std::string_view prefix)
{
    if (text.size() < prefix.size())
        return false;
    for (size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(text[i])) != std::tolower(static_cast<unsigned char>(prefix[i])))
            return false;
    return true;
}

std::string_view trimmed(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n'))
        s.remove_suffix(1);
    return s;
}

struct SList {
    curl_slist* list = nullptr;
    ~SList() { curl_slist_free_all(list); }
    void add(const std::string& line) { list = curl_slist_append(list, line.c_str()); }
};

// How long a transfer sleeps at most before it looks at the abort flag on
// its own (a wake-up comes at once; this only bounds a lost one).
constexpr int kPollMs = 200;

// The state of one run, shared with libcurl's callbacks.
struct RunState {
    enum class Stop { None, Status, NoBody, TooLarge, Receiver, Complete };

    RunState(const HttpRequest& r, const HttpReceiver& to, const std::atomic<bool>& stopped, CURL* handle)
        : request(r)
        , receiver(to)
        , abort(stopped)
        , easy(handle)
    {
    }

    const HttpRequest& request;
    const HttpReceiver& receiver;
    const std::atomic<bool>& abort;
    CURL* easy = nullptr;
    int64_t length = -1;
    uint64_t received = 0;
    long status = 0;
    bool begun = false;
    Stop stop = Stop::None;
    std::string error;

    // The final response's status and length are known once its body (or
    // its end) comes.
    bool begin()
    {
        curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
        if (status < 200 || status > 299) {
            stop = Stop::Status;
            return false;
        }
        if (length < 0 && request.BinaryData) {
            stop = Stop::NoBody;
            return false;
        }
        if (request.MaxBody && length > 0 && static_cast<uint64_t>(length) > request.MaxBody) {
            stop = Stop::TooLarge;
            return false;
        }
        begun = true;
        return call([&] {
            if (receiver.Begin)
                receiver.Begin(length);
        });
    }

    template <typename F>
    bool call(F&& f)
    {
        try {
            f();
            return true;
        } catch (const std::exception& e) {
            error = e.what();
        } catch (...) {
            error = "the download's receiver failed";
        }
        stop = Stop::Receiver;
        return false;
    }

    size_t write(const char* data, size_t size)
    {
        if (abort.load() || stop != Stop::None)
            return 0;
        if (!begun && !begin())
            return 0;
        size_t n = size;
        // Bytes past the announced length are not part of the body.
        if (length >= 0 && static_cast<uint64_t>(length) - received < n)
            n = static_cast<size_t>(static_cast<uint64_t>(length) - received);
        if (request.MaxBody && request.MaxBody - received < n) {
            stop = Stop::TooLarge;
            return 0;
        }
        if (n && !call([&] {
                if (receiver.Chunk)
                    receiver.Chunk(reinterpret_cast<const uint8_t*>(data), n);
            }))
            return 0;
        received += n;
        if (length >= 0 && received == static_cast<uint64_t>(length))
            stop = Stop::Complete;
        return size;
    }

    static size_t onWrite(char* data, size_t size, size_t count, void* self)
    {
        return static_cast<RunState*>(self)->write(data, size * count);
    }
    static size_t onHeader(char* data, size_t size, size_t count, void* self)
    {
        RunState* run = static_cast<RunState*>(self);
        run->length = ContentLengthAfterLine(std::string_view(data, size * count), run->length);
        return size * count;
    }
    static int onProgress(void* self, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
    {
        return static_cast<RunState*>(self)->abort.load() ? 1 : 0;
    }
};

}

std::optional<int64_t> ParseContentLength(std::string_view Value)
{
    const std::string_view digits = trimmed(Value);
    if (digits.empty())
        return std::nullopt;
    int64_t value = 0;
    for (const char c : digits) {
        if (c < '0' || c > '9')
            return std::nullopt;
        const int d = c - '0';
        if (value > (std::numeric_limits<int64_t>::max() - d) / 10)
            return std::nullopt;
        value = value * 10 + d;
    }
    return value;
}

int64_t ContentLengthAfterLine(std::string_view Line, int64_t Length)
{
    if (startsWithNoCase(Line, "HTTP/"))
        return -1;
    constexpr std::string_view name = "content-length:";
    if (!startsWithNoCase(Line, name))
        return Length;
    return ParseContentLength(Line.substr(name.size())).value_or(-1);
}

HttpTransfer::HttpTransfer() { initCurl(); }

HttpTransfer::~HttpTransfer() = default;

void HttpTransfer::Abort()
{
    m_abort.store(true);
    std::lock_guard lock(m_lock);
    if (m_multi)
        curl_multi_wakeup(static_cast<CURLM*>(m_multi));
}

HttpOutcome HttpTransfer::Run(const HttpRequest& Request, const HttpReceiver& Receiver)
{
    HttpOutcome outcome;
    const bool secure = startsWithNoCase(Request.Url, "https://");
    if (!secure && (!Request.UserName.empty() || !Request.Password.empty())) {
        outcome.What = HttpOutcome::Kind::Refused;
        outcome.Error = "a user name or password is sent only over https";
        return outcome;
    }
    if (m_abort.load()) {
        outcome.What = HttpOutcome::Kind::Aborted;
        outcome.Error = "aborted";
        return outcome;
    }

    std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> easy(curl_easy_init(), curl_easy_cleanup);
    std::unique_ptr<CURLM, decltype(&curl_multi_cleanup)> multi(curl_multi_init(), curl_multi_cleanup);
    if (!easy || !multi) {
        outcome.Error = "libcurl could not start a transfer";
        return outcome;
    }
    RunState run(Request, Receiver, m_abort, easy.get());
    char curlError[CURL_ERROR_SIZE] = {};
    SList headers;
    if (!Request.AcceptTypes.empty())
        headers.add("Accept: " + Request.AcceptTypes);
    if (!Request.UseCache) {
        headers.add("Cache-Control: no-cache");
        headers.add("Pragma: no-cache");
    }
    if (!Request.PostQuery.empty())
        headers.add("Content-Type: application/x-www-form-urlencoded");

    CURL* e = easy.get();
    curl_easy_setopt(e, CURLOPT_URL, Request.Url.c_str());
    curl_easy_setopt(e, CURLOPT_DEFAULT_PROTOCOL, "http");
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
    // Credentials never follow a redirect onto plain http.
    curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, secure && !Request.UserName.empty() ? "https" : "http,https");
    curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(e, CURLOPT_MAXREDIRS, 10L);
    curl_easy_setopt(e, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_0));
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT, static_cast<long>(Request.ConnectTimeout));
    curl_easy_setopt(e, CURLOPT_LOW_SPEED_LIMIT, static_cast<long>(Request.LowSpeedLimit));
    curl_easy_setopt(e, CURLOPT_LOW_SPEED_TIME, static_cast<long>(Request.LowSpeedTime));
    // The length is read in the header callback, where a value that is not
    // a number is ignored rather than failing the transfer.
    curl_easy_setopt(e, CURLOPT_IGNORE_CONTENT_LENGTH, 1L);
    curl_easy_setopt(e, CURLOPT_ERRORBUFFER, curlError);
    curl_easy_setopt(e, CURLOPT_HTTPHEADER, headers.list);
    if (!Request.Agent.empty())
        curl_easy_setopt(e, CURLOPT_USERAGENT, Request.Agent.c_str());
    if (!Request.Referer.empty())
        curl_easy_setopt(e, CURLOPT_REFERER, Request.Referer.c_str());
    if (!Request.UserName.empty() || !Request.Password.empty()) {
        curl_easy_setopt(e, CURLOPT_USERNAME, Request.UserName.c_str());
        curl_easy_setopt(e, CURLOPT_PASSWORD, Request.Password.c_str());
    }
    if (!Request.PostQuery.empty()) {
        curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(Request.PostQuery.size()));
        curl_easy_setopt(e, CURLOPT_POSTFIELDS, Request.PostQuery.c_str());
    }
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &RunState::onWrite);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, &run);
    curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, &RunState::onHeader);
    curl_easy_setopt(e, CURLOPT_HEADERDATA, &run);
    curl_easy_setopt(e, CURLOPT_XFERINFOFUNCTION, &RunState::onProgress);
    curl_easy_setopt(e, CURLOPT_XFERINFODATA, &run);
    curl_easy_setopt(e, CURLOPT_NOPROGRESS, 0L);

    CURLcode result = CURLE_OK;
    bool finished = false;
    curl_multi_add_handle(multi.get(), e);
    {
        std::lock_guard lock(m_lock);
        m_multi = multi.get();
    }
    for (;;) {
        int running = 0;
        if (curl_multi_perform(multi.get(), &running) != CURLM_OK) {
            result = CURLE_FAILED_INIT;
            finished = true;
            break;
        }
        int queued = 0;
        while (CURLMsg* message = curl_multi_info_read(multi.get(), &queued)) {
            if (message->msg == CURLMSG_DONE) {
                result = message->data.result;
                finished = true;
            }
        }
        if (finished || m_abort.load() || run.stop != RunState::Stop::None || !running)
            break;
        curl_multi_poll(multi.get(), nullptr, 0, kPollMs, nullptr);
    }
    {
        std::lock_guard lock(m_lock);
        m_multi = nullptr;
    }
    curl_multi_remove_handle(multi.get(), e);

    // A response without a body has not said its status yet.
    if (finished && result == CURLE_OK && !run.begun && run.stop == RunState::Stop::None && !m_abort.load())
        run.begin();
    if (!run.status)
        curl_easy_getinfo(e, CURLINFO_RESPONSE_CODE, &run.status);
    outcome.Status = run.status;
    outcome.Length = run.length;
    outcome.Received = run.received;

    using Kind = HttpOutcome::Kind;
    if (m_abort.load()) {
        outcome.What = Kind::Aborted;
        outcome.Error = "aborted";
        return outcome;
    }
    switch (run.stop) {
    case RunState::Stop::Status:
        outcome.What = Kind::Status;
        outcome.Error = "HTTP status " + std::to_string(run.status);
        return outcome;
    case RunState::Stop::TooLarge:
        outcome.What = Kind::TooLarge;
        outcome.Error = "the body is larger than the limit of " + std::to_string(Request.MaxBody) + " bytes";
        return outcome;
    case RunState::Stop::Receiver:
        outcome.What = Kind::Receiver;
        outcome.Error = run.error;
        return outcome;
    case RunState::Stop::NoBody:
    case RunState::Stop::Complete:
        outcome.What = Kind::Done;
        return outcome;
    case RunState::Stop::None:
        break;
    }
    if (result == CURLE_OPERATION_TIMEDOUT) {
        outcome.What = Kind::Timeout;
        curl_off_t connected = 0;
        curl_easy_getinfo(e, CURLINFO_CONNECT_TIME_T, &connected);
        if (!connected)
            outcome.Error = "no connection within " + std::to_string(Request.ConnectTimeout) + " s";
        else
            outcome.Error = "the server sent less than " + std::to_string(Request.LowSpeedLimit) + (Request.LowSpeedLimit == 1 ? " byte" : " bytes")
                + " a second for " + std::to_string(Request.LowSpeedTime) + " s";
        return outcome;
    }
    if (result != CURLE_OK) {
        outcome.What = Kind::Transport;
        outcome.Error = curlError[0] ? curlError : curl_easy_strerror(result);
        return outcome;
    }
    if (run.length >= 0 && run.received < static_cast<uint64_t>(run.length)) {
        outcome.What = Kind::Transport;
        outcome.Error = "the transfer was cut short: " + std::to_string(run.received) + " of " + std::to_string(run.length) + " bytes";
        return outcome;
    }
    outcome.What = run.begun ? Kind::Done : Kind::Transport;
    if (!run.begun)
        outcome.Error = "no response";
    return outcome;
}

}
