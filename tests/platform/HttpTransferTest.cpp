#include "platform/http/HttpTransfer.h"

#include "tests/support/LoopbackHttpServer.h"

#include <gtest/gtest.h>

#include <QByteArray>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

TEST(ContentLength, OnlyDecimalDigitsAreALength)
{
    struct Case {
        const char* value;
        std::optional<int64_t> length;
    };
    const Case cases[] = {
        { " 1234\r\n", 1234 },
        { "0", 0 },
        { "9223372036854775807", INT64_MAX },
        { "9223372036854775808", std::nullopt },
        { "", std::nullopt },
        { "  \r\n", std::nullopt },
        { "abc", std::nullopt },
        { "12abc", std::nullopt },
        { "-5", std::nullopt },
        { "+5", std::nullopt },
        { "1 2", std::nullopt },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(platform::ParseContentLength(c.value), c.length);
    }
}

TEST(ContentLength, TheLastResponseOfAHeadDecides)
{
    struct Case {
        const char* name;
        std::vector<std::string> lines;
        int64_t length;
    };
    const Case cases[] = {
        { "plain", { "HTTP/1.0 200 OK\r\n", "Content-Length: 42\r\n", "\r\n" }, 42 },
        { "any case, bare line end", { "http/1.1 200 OK\n", "content-LENGTH:7\n" }, 7 },
        { "none", { "HTTP/1.0 200 OK\r\n", "Content-Type: text/plain\r\n" }, -1 },
        { "not a number forgets an earlier one", { "HTTP/1.0 200 OK\r\n", "Content-Length: 5\r\n", "Content-Length: five\r\n" }, -1 },
        { "a redirect's length is not the body's",
            { "HTTP/1.0 302 Found\r\n", "Content-Length: 10\r\n", "\r\n", "HTTP/1.0 200 OK\r\n", "Server: x\r\n" }, -1 },
        { "another header named alike", { "HTTP/1.0 200 OK\r\n", "X-Content-Length: 9\r\n" }, -1 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int64_t length = 123;
        for (const std::string& line : c.lines)
            length = platform::ContentLengthAfterLine(line, length);
        EXPECT_EQ(length, c.length);
    }
}

namespace {

using testsupport::LoopbackHttpServer;
using Reply = LoopbackHttpServer::Reply;
using namespace std::chrono_literals;

struct Timed {
    platform::HttpOutcome outcome;
    std::chrono::steady_clock::duration took;
};

// Runs one transfer to its end. A watchdog aborts it after 10 s, so that a
// transfer that would never end fails the test rather than hanging it.
Timed runGuarded(const platform::HttpRequest& request)
{
    platform::HttpTransfer transfer;
    std::mutex lock;
    std::condition_variable wake;
    bool over = false;
    std::thread watchdog([&] {
        std::unique_lock hold(lock);
        if (!wake.wait_for(hold, 10s, [&] { return over; }))
            transfer.Abort();
    });
    const auto start = std::chrono::steady_clock::now();
    Timed timed { transfer.Run(request, {}), {} };
    timed.took = std::chrono::steady_clock::now() - start;
    {
        std::lock_guard hold(lock);
        over = true;
    }
    wake.notify_all();
    watchdog.join();
    return timed;
}

// Short limits: a connection within 1 s, then at least 100 bytes a second
// over every second.
platform::HttpRequest shortLimits(std::string url)
{
    platform::HttpRequest request;
    request.Url = std::move(url);
    request.ConnectTimeout = 1;
    request.LowSpeedLimit = 100;
    request.LowSpeedTime = 1;
    return request;
}

class Transfer : public ::testing::Test {
protected:
    void SetUp() override
    {
        qputenv("no_proxy", "*");
        qputenv("NO_PROXY", "*");
    }
};

}

TEST_F(Transfer, AServerThatStallsEndsWithATimeoutWithinTheLimit)
{
    LoopbackHttpServer server;
    server.Route("/silent", [](const auto&) { return Reply::Ok("late").Quiet(); });
    server.Route("/drip", [](const auto&) { return Reply::Ok(std::string(4000, 'x')).Drip(10, 200); });
    server.Route("/endless", [](const auto&) { return Reply::Ok("").EndlessHead(20); });
    server.Route("/slowhead", [](const auto&) { return Reply::Ok("").EndlessHead(400); });
    testsupport::UnansweredPort unanswered;
    struct Case {
        const char* name;
        std::string url;
        const char* error;
    };
    const std::string slow = "less than 100 bytes a second for 1 s";
    const Case cases[] = {
        { "nothing after the request", server.Url("/silent"), slow.c_str() },
        { "a body of 50 bytes a second", server.Url("/drip"), slow.c_str() },
        { "a head that never ends", server.Url("/endless"), slow.c_str() },
        { "a head that drips", server.Url("/slowhead"), slow.c_str() },
        { "no answer to the connect", "http://127.0.0.1:" + std::to_string(unanswered.Port()) + "/", "no connection within 1 s" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Timed run = runGuarded(shortLimits(c.url));
        EXPECT_EQ(run.outcome.What, platform::HttpOutcome::Kind::Timeout) << run.outcome.Error;
        EXPECT_NE(run.outcome.Error.find(c.error), std::string::npos) << run.outcome.Error;
        EXPECT_LT(run.took, 3s);
    }
}

TEST_F(Transfer, ABodyAboveTheLowSpeedLimitOutlastsItsTime)
{
    LoopbackHttpServer server;
    const std::string body(6000, 'y');
    server.Route("/steady", [&](const auto&) { return Reply::Ok(body).Drip(200, 100); });
    const Timed run = runGuarded(shortLimits(server.Url("/steady")));
    EXPECT_EQ(run.outcome.What, platform::HttpOutcome::Kind::Done) << run.outcome.Error;
    EXPECT_EQ(run.outcome.Received, body.size());
    EXPECT_GT(run.took, 2s) << "the body took longer than the low-speed time";
}
