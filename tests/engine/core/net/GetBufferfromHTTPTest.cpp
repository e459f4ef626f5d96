#include "engine/core/net/GetBufferfromHTTP.h"

#include "engine/core/cassette/mymemorystream.h"
#include "platform/settings/Settings.h"
#include "platform/stream/Stream.h"
#include "tests/support/EventLoop.h"
#include "tests/support/LoopbackHttpServer.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <QTimer>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <mutex>
#include <thread>

using namespace engine;
using testsupport::LoopbackHttpServer;
using Reply = LoopbackHttpServer::Reply;

TEST(SplitURL, HostBeforeTheFirstSlashPathFromIt)
{
    struct Case {
        const char* url;
        const char* host;
        const char* path;
    };
    const Case cases[] = {
        { "http://Www.Host.cz/Dir/Film.ZOT", "Www.Host.cz", "/Dir/Film.ZOT" },
        { "HTTP://host/", "host", "/" },
        { "www.host.cz/a/b.zpl", "www.host.cz", "/a/b.zpl" },
        { "http://host:8080/x?a=1", "host:8080", "/x?a=1" },
        { "http://host", "", "host" },
        { "https://host/x", "https:", "//host/x" },
        { "", "", "" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        std::string host = "old";
        std::string path = "old";
        SplitURL(c.url, host, path);
        EXPECT_EQ(host, c.host);
        EXPECT_EQ(path, c.path);
    }
}

namespace {

// Waits for a condition that another thread makes true: nothing wakes the
// main thread's event loop for it, so a timer does.
bool untilOtherThread(const std::function<bool()>& done)
{
    QTimer wake;
    wake.start(5);
    return testsupport::processEventsUntil(done);
}

std::string pattern(size_t n)
{
    std::string s(n, '\0');
    for (size_t i = 0; i < n; ++i)
        s[i] = char('a' + i * 7 % 26);
    return s;
}

// A component against the loopback server; every event is logged with the
// thread it ran on.
class Download : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Loopback requests never go through a proxy of the machine.
        qputenv("no_proxy", "*");
        qputenv("NO_PROXY", "*");
        http.OnProgress = [this](TGetHTTPToStreamThread* w, int64_t total, int64_t read) {
            std::lock_guard lock(m_lock);
            EXPECT_NE(std::this_thread::get_id(), main) << "progress runs on the worker";
            EXPECT_EQ(w->Owner(), &http);
            progress.emplace_back(total, read);
        };
        http.OnDoneString = [this](TGetHTTPToStream* s, const std::string& text) {
            EXPECT_EQ(std::this_thread::get_id(), main);
            EXPECT_EQ(s, &http);
            EXPECT_TRUE(s->Busy()) << "busy until the completion has run";
            events.push_back("done");
            result = text;
        };
        http.OnDoneFile = [this](TGetHTTPToStream*, const std::string& name, int64_t size) {
            EXPECT_EQ(std::this_thread::get_id(), main);
            events.push_back("file " + name + " " + std::to_string(size));
        };
        http.OnError = [this](TGetHTTPToStream* s, TGetHTTPToStreamThread* worker) {
            EXPECT_EQ(s, &http);
            if (worker) {
                std::lock_guard lock(m_lock);
                EXPECT_NE(std::this_thread::get_id(), main) << "a read error is told on the worker";
                ++readErrors;
                return;
            }
            EXPECT_EQ(std::this_thread::get_id(), main);
            events.push_back("error");
        };
    }
    void TearDown() override
    {
        for (const char* key : { "DownloadLimit", "DownloadConnectTimeout", "DownloadLowSpeedLimit", "DownloadLowSpeedTime" })
            platform::Settings::setValue(key, QVariant());
    }
    // A connection within 1 s, then at least 100 bytes a second.
    static void shortTimeouts()
    {
        platform::Settings::setValue("DownloadConnectTimeout", 1);
        platform::Settings::setValue("DownloadLowSpeedLimit", 100);
        platform::Settings::setValue("DownloadLowSpeedTime", 1);
    }

    // Starts and runs the main thread's events until the completion.
    void run(const std::string& target)
    {
        http.SetURL(server.Url(target));
        http.Start();
        ASSERT_TRUE(testsupport::processEventsUntil([&] { return !http.Busy(); }));
    }
    std::vector<std::pair<int64_t, int64_t>> takeProgress()
    {
        std::lock_guard lock(m_lock);
        return std::exchange(progress, {});
    }
    int64_t lastRead()
    {
        std::lock_guard lock(m_lock);
        return progress.empty() ? -1 : progress.back().second;
    }

    const std::thread::id main = std::this_thread::get_id();
    LoopbackHttpServer server;
    TGetHTTPToStream http;
    std::vector<std::string> events;
    std::string result;
    int readErrors = 0;
    std::vector<std::pair<int64_t, int64_t>> progress;

private:
    std::mutex m_lock;
};

}

TEST_F(Download, ADefaultComponentIsIdleAndAbortWithoutADownloadDoesNothing)
{
    EXPECT_EQ(http.AcceptTypes(), "*/*");
    EXPECT_EQ(http.Agent(), "Vabo Software");
    EXPECT_FALSE(http.Busy());
    http.Abort();
    EXPECT_TRUE(events.empty());
}

TEST_F(Download, OnlyAWholeTwoHundredResponseSucceeds)
{
    const std::string body = pattern(3000);
    struct Case {
        const char* name;
        Reply reply;
        bool binary;
        const char* events;
        std::string text;
        int readErrors;
    };
    Reply noLength = Reply::Ok(body).NoLength();
    Reply notANumber = Reply::Ok(body).WithLength("abc");
    Reply cut = Reply::Ok(body).Cut(1200);
    const Case cases[] = {
        { "with length", Reply::Ok(body), false, "done", body, 0 },
        { "without length", noLength, false, "done", body, 0 },
        { "length not a number", notANumber, false, "done", body, 0 },
        { "empty", Reply::Ok(""), false, "done", "", 0 },
        { "binary without length reads nothing", noLength, true, "done", "", 0 },
        { "binary with length", Reply::Ok(body), true, "done", body, 0 },
        { "404", Reply::Error(404, "<html>gone</html>"), false, "error", "", 0 },
        { "500", Reply::Error(500, "<html>broken</html>"), false, "error", "", 0 },
        { "cut short", cut, false, "error", "", 1 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server.Route("/c", [&](const auto&) { return c.reply; });
        http.SetBinaryData(c.binary);
        events.clear();
        result = "unset";
        readErrors = 0;
        run("/c");
        EXPECT_EQ(events, std::vector<std::string> { c.events });
        if (std::string(c.events) == "done") {
            EXPECT_EQ(result, c.text);
        }
        EXPECT_EQ(readErrors, c.readErrors);
        EXPECT_EQ(http.Worker()->ErrorText().empty(), std::string(c.events) == "done") << http.Worker()->ErrorText();
    }
    EXPECT_NE(http.Worker()->ErrorText().find("1200 of 3000"), std::string::npos) << http.Worker()->ErrorText();
}

TEST_F(Download, ARefusedConnectionIsAReadErrorAndCompletesWithOnError)
{
    http.SetURL("http://127.0.0.1:" + std::to_string(LoopbackHttpServer::ClosedPort()) + "/film.zot");
    http.Start();
    ASSERT_TRUE(testsupport::processEventsUntil([&] { return !http.Busy(); }));
    EXPECT_EQ(events, std::vector<std::string> { "error" });
    EXPECT_EQ(readErrors, 1);
}

TEST_F(Download, StreamModeAppendsEachChunkAndNeverAnErrorPage)
{
    const std::string body = pattern(40000);
    server.Route("/film.zot", [&](const auto&) { return Reply::Ok(body).Drip(4000, 2); });
    server.Route("/gone.zot", [&](const auto&) { return Reply::Error(404, "<html>gone</html>"); });
    TMymemoryStream stream;
    http.Stream = &stream;

    run("/gone.zot");
    EXPECT_EQ(events, std::vector<std::string> { "error" });
    EXPECT_EQ(stream.Size(), 0);

    events.clear();
    run("/film.zot");
    EXPECT_EQ(events, std::vector<std::string> { "done" });
    EXPECT_EQ(result, "") << "the body is in the stream";
    ASSERT_EQ(stream.Size(), int64_t(body.size()));
    EXPECT_EQ(stream.Position(), stream.Size()) << "each append leaves the position at the end";
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(stream.Memory()), body.size()), body);
    const auto steps = takeProgress();
    ASSERT_GE(steps.size(), 2u);
    for (size_t i = 0; i < steps.size(); ++i) {
        EXPECT_EQ(steps[i].first, int64_t(body.size()));
        EXPECT_GT(steps[i].second, i ? steps[i - 1].second : 0);
    }
    EXPECT_EQ(steps.back().second, int64_t(body.size()));
}

TEST_F(Download, TheRequestCarriesTheSettingsAndTheWholeUrl)
{
    server.Route("/ask", [](const auto&) { return Reply::Ok("ok"); });
    http.SetReferer("http://from.example/page");
    http.SetAcceptTypes("application/octet-stream");
    run("/ask?channel=2&x=y");
    http.SetAgent("");
    http.SetUseCache(true);
    http.SetPostQuery("name=a%20b&n=1");
    run("/ask");

    const auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 2u);
    const auto header = [](const LoopbackHttpServer::Request& r, const std::string& name) {
        const auto found = r.Headers.find(name);
        return found == r.Headers.end() ? std::string("(none)") : found->second;
    };
    EXPECT_EQ(requests[0].Method, "GET");
    EXPECT_EQ(requests[0].Target, "/ask?channel=2&x=y");
    EXPECT_EQ(header(requests[0], "user-agent"), "Vabo Software");
    EXPECT_EQ(header(requests[0], "referer"), "http://from.example/page");
    EXPECT_EQ(header(requests[0], "accept"), "application/octet-stream");
    EXPECT_EQ(header(requests[0], "cache-control"), "no-cache");

    EXPECT_EQ(requests[1].Method, "POST");
    EXPECT_EQ(header(requests[1], "content-type"), "application/x-www-form-urlencoded");
    EXPECT_EQ(requests[1].Body, "name=a%20b&n=1");
    EXPECT_EQ(header(requests[1], "user-agent"), "(none)");
    EXPECT_EQ(header(requests[1], "cache-control"), "(none)");
    EXPECT_EQ(events, (std::vector<std::string> { "done", "done" }));
}

TEST_F(Download, CredentialsAreRefusedOverPlainHttp)
{
    server.Route("/secret", [](const auto&) { return Reply::Ok("secret"); });
    http.SetUserName("user");
    http.SetPassword("Pw-7k2q");
    run("/secret");
    EXPECT_EQ(events, std::vector<std::string> { "error" });
    EXPECT_TRUE(server.Requests().empty()) << "nothing goes out";
    EXPECT_EQ(http.Worker()->ErrorText().find("Pw-7k2q"), std::string::npos);
}

TEST_F(Download, StartWhileBusyIsIgnoredAndWaitThreadReturnsAtTheEnd)
{
    server.Route("/slow", [](const auto&) { return Reply::Ok(pattern(2000)).Hold(500); });
    http.SetURL(server.Url("/slow"));
    http.Start();
    http.SetURL(server.Url("/other"));
    http.Start();
    ASSERT_TRUE(untilOtherThread([&] { return lastRead() == 500; }));
    server.Release();
    ASSERT_TRUE(testsupport::processEventsUntil([&] { return !http.Busy(); }));
    EXPECT_EQ(server.Requests().size(), 1u);
    EXPECT_EQ(result, pattern(2000));

    // With WaitThread, Start itself runs the events until the end.
    http.SetWaitThread(true);
    http.SetURL(server.Url("/slow"));
    events.clear();
    http.Start();
    EXPECT_FALSE(http.Busy());
    EXPECT_EQ(events, std::vector<std::string> { "done" });
}

TEST_F(Download, AbortEndsAHeldDownloadAtOnceWithOnErrorOnTheMainThread)
{
    const std::string body = pattern(5000);
    server.Route("/film.zot", [&](const auto&) { return Reply::Ok(body).Hold(1500); });
    TMymemoryStream stream;
    http.Stream = &stream;
    http.SetURL(server.Url("/film.zot"));
    http.Start();
    ASSERT_TRUE(untilOtherThread([&] { return lastRead() == 1500; }));

    const auto before = std::chrono::steady_clock::now();
    http.Abort();
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(2));
    EXPECT_EQ(events, std::vector<std::string> { "error" }) << "reported inside Abort";
    EXPECT_FALSE(http.Busy());
    EXPECT_EQ(readErrors, 0) << "an abort is no read error";
    EXPECT_EQ(stream.Size(), 1500);
    EXPECT_EQ(http.Worker()->ErrorText(), "aborted");

    // Nothing comes later, and the component starts again.
    testsupport::processEventsFor(50);
    EXPECT_EQ(events.size(), 1u);
    server.Release();
    events.clear();
    run("/film.zot");
    EXPECT_EQ(events, std::vector<std::string> { "done" });
}

TEST(DownloadLife, DestroyingTheComponentMidwayEndsItQuietly)
{
    qputenv("no_proxy", "*");
    LoopbackHttpServer server;
    server.Route("/held", [](const auto&) { return Reply::Ok(pattern(4000)).Hold(100); });
    int events = 0;
    {
        TGetHTTPToStream http;
        http.OnDoneString = [&](auto*, const std::string&) { ++events; };
        http.OnError = [&](auto*, auto*) { ++events; };
        http.SetURL(server.Url("/held"));
        http.Start();
        ASSERT_TRUE(untilOtherThread([&] { return server.BytesSent() >= 100; }));
    }
    testsupport::processEventsFor(50);
    EXPECT_EQ(events, 0);
}

TEST_F(Download, ABodyHeldInMemoryStopsAtTheLimitAFileDoesNot)
{
    platform::Settings::setValue("DownloadLimit", 4096);
    const std::string body = pattern(5000);
    server.Route("/length", [&](const auto&) { return Reply::Ok(body); });
    server.Route("/nolength", [&](const auto&) { return Reply::Ok(body).NoLength().Drip(1000, 0); });
    TMymemoryStream stream;
    http.Stream = &stream;

    run("/length");
    EXPECT_EQ(events, std::vector<std::string> { "error" });
    EXPECT_EQ(stream.Size(), 0) << "an announced length past the limit reads nothing";
    EXPECT_TRUE(takeProgress().empty());

    events.clear();
    run("/nolength");
    EXPECT_EQ(events, std::vector<std::string> { "error" });
    EXPECT_LE(stream.Size(), 4096);
    EXPECT_NE(http.Worker()->ErrorText().find("4096"), std::string::npos) << http.Worker()->ErrorText();

    events.clear();
    http.Stream = nullptr;
    run("/nolength");
    EXPECT_EQ(events, std::vector<std::string> { "error" }) << "the string mode is held in memory too";

    testsupport::TempDir dir;
    http.SetFileName(dir.file("film.zot").string());
    events.clear();
    run("/length");
    EXPECT_EQ(events, std::vector<std::string> { "file " + dir.file("film.zot").string() + " 5000" });
    const std::vector<uint8_t> written = platform::readWholeFile(dir.file("film.zot"));
    EXPECT_EQ(std::string(written.begin(), written.end()), body);
}

TEST_F(Download, AFileIsReplacedOnlyByACompleteBody)
{
    shortTimeouts();
    testsupport::TempDir dir;
    const std::filesystem::path target = dir.file("list.zpl");
    const std::vector<uint8_t> old { 'o', 'l', 'd' };
    platform::writeFileAtomically(target, old);
    // A link at a name a careless download would write its part to.
    const std::filesystem::path victim = dir.file("victim.txt");
    platform::writeFileAtomically(victim, { 'v' });
    std::filesystem::create_symlink(victim, dir.file("list.zpl.download~"));

    server.Route("/gone", [](const auto&) { return Reply::Error(404, "gone"); });
    server.Route("/cut", [](const auto&) { return Reply::Ok(pattern(3000)).Cut(100); });
    server.Route("/stall", [](const auto&) { return Reply::Ok(pattern(3000)).Hold(100); });
    server.Route("/empty", [](const auto&) { return Reply::Ok(""); });
    server.Route("/unsized", [](const auto&) { return Reply::Ok("").NoLength(); });
    struct Case {
        const char* path;
        bool binary;
        const char* error;
    };
    const Case cases[] = {
        { "/gone", false, "404" },
        { "/cut", false, "100 of 3000" },
        { "/stall", false, "less than 100 bytes a second" },
        { "/empty", false, "empty" },
        { "/unsized", false, "empty" },
        { "/unsized", true, "empty" },
    };
    http.SetFileName(target.string());
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.path) + (c.binary ? " binary" : ""));
        http.SetBinaryData(c.binary);
        events.clear();
        run(c.path);
        EXPECT_EQ(events, std::vector<std::string> { "error" });
        EXPECT_NE(http.Worker()->ErrorText().find(c.error), std::string::npos) << http.Worker()->ErrorText();
        EXPECT_EQ(platform::readWholeFile(target), old);
        EXPECT_EQ(platform::readWholeFile(victim), std::vector<uint8_t> { 'v' });
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        EXPECT_EQ(names, (std::vector<std::string> { "list.zpl", "list.zpl.download~", "victim.txt" })) << "no partial file is left behind";
    }
}

TEST_F(Download, AFileDownloadKeepsTheTargetsPermissionsAndMakesANewEmptyFile)
{
    testsupport::TempDir dir;
    const std::filesystem::path target = dir.file("film.zot");
    platform::writeFileAtomically(target, { 'o', 'l', 'd' });
    std::filesystem::permissions(target, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    const std::string body = pattern(2500);
    server.Route("/film.zot", [&](const auto&) { return Reply::Ok(body).Drip(1000, 0); });
    server.Route("/empty", [](const auto&) { return Reply::Ok(""); });

    http.SetFileName(target.string());
    run("/film.zot");
    EXPECT_EQ(events, std::vector<std::string> { "file " + target.string() + " 2500" });
    const std::vector<uint8_t> written = platform::readWholeFile(target);
    EXPECT_EQ(std::string(written.begin(), written.end()), body);
    EXPECT_EQ(std::filesystem::status(target).permissions() & std::filesystem::perms::all,
        std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);

    // An empty body over no file makes an empty file.
    const std::filesystem::path fresh = dir.file("new.zot");
    http.SetFileName(fresh.string());
    events.clear();
    run("/empty");
    EXPECT_EQ(events, std::vector<std::string> { "file " + fresh.string() + " 0" });
    ASSERT_TRUE(std::filesystem::is_regular_file(fresh));
    EXPECT_EQ(std::filesystem::file_size(fresh), 0u);
}

TEST_F(Download, AStalledServerEndsTheDownloadWithinTheSettingsLimits)
{
    shortTimeouts();
    server.Route("/silent", [](const auto&) { return Reply::Ok("late").Quiet(); });
    const auto before = std::chrono::steady_clock::now();
    run("/silent");
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(3));
    EXPECT_EQ(events, std::vector<std::string> { "error" });
    EXPECT_EQ(readErrors, 1) << "a timeout is a read error";
    EXPECT_NE(http.Worker()->ErrorText().find("less than 100 bytes a second for 1 s"), std::string::npos) << http.Worker()->ErrorText();
}
