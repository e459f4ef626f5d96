#include "engine/core/cassette/clipXplayerCassette.h"

#include "engine/core/cassette/mymemorystream.h"
#include "engine/core/files/ReadFailure.h"
#include "engine/core/geometry/VectCnst.h"
#include "engine/core/net/GetBufferfromHTTP.h"
#include "engine/core/shot/ActList.h"
#include "platform/clock/Clock.h"
#include "tests/support/EventLoop.h"
#include "tests/support/FilmCassette.h"
#include "tests/support/LoopbackHttpServer.h"
#include "tests/support/PlayerFilm.h"

#include <QTimer>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

using namespace engine;
using testsupport::LoopbackHttpServer;
using testsupport::PlayerFilm;
using Reply = LoopbackHttpServer::Reply;
using Entries = std::vector<std::string>;

TEST(PlayListLines, SplitAtEveryLineEnd)
{
    struct Case {
        const char* text;
        Entries lines;
    };
    const Case cases[] = {
        { "", {} },
        { "a.zot", { "a.zot" } },
        { "a.zot|A\r\nb.zot|B\r\n", { "a.zot|A", "b.zot|B" } },
        { "a\nb\rc\r\n\r\nd", { "a", "b", "c", "", "d" } },
        { "\n", { "" } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(PlayListLines(c.text), c.lines);
    }
}

namespace {

// Waits for what another thread (the server's, the download's) brings:
// a timer wakes the event loop meanwhile.
bool until(const std::function<bool()>& done)
{
    QTimer wake;
    wake.start(5);
    return testsupport::processEventsUntil(done);
}

// A headless player on a clock the test moves, fed by the loopback server.
class RemotePlayer : public ::testing::Test {
protected:
    void SetUp() override
    {
        qputenv("no_proxy", "*");
        platform::setClock(&clock);
        player.Composer().SetSize(200, 150);
        player.OnHeader = [this](const TCassetteHeader&) { entries.push_back("header"); };
        player.OnDone = [this] { entries.push_back("done"); };
        player.OnFinish = [this] { entries.push_back("finish"); };
        player.OnError = [this](const std::string& m) { entries.push_back("error " + m); };
        player.OnHTTPProgress = [this](int64_t total, int64_t read) {
            ++progress;
            lastTotal = total;
            lastRead = read;
        };
        player.OnHttpDoneString = [this](const std::string&) { entries.push_back("http done"); };
        player.OnHttpError = [this](const std::string& m) { entries.push_back("http error " + m); };
    }
    void TearDown() override
    {
        player.SetStream(nullptr);
        platform::setClock(nullptr);
    }
    void step(int64_t ms = 200)
    {
        clock.advanceMs(ms);
        player.Step();
    }
    size_t count(const std::string& entry) const { return size_t(std::count(entries.begin(), entries.end(), entry)); }
    int32_t actors() const { return player.Actors()->CountChildren(); }

    platform::ManualClock clock;
    LoopbackHttpServer server;
    TCassettePlayer player;
    PlayerFilm film;
    Entries entries;
    int progress = 0;
    int64_t lastTotal = -1;
    int64_t lastRead = -1;
};

std::string text(const std::vector<uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

// The bytes downloaded so far, read under the stream's lock as a player
// reads them: the download appends from its own thread.
int64_t downloaded(const TCassettePlayer& player)
{
    TDownloadLock hold(player.Stream());
    return player.Stream()->Size();
}

}

TEST_F(RemotePlayer, AWebCassettePlaysWhileItGrowsAndEndsOnlyWhenAllBytesAreIn)
{
    // Held after the header and the first clip block; a second run without
    // a length, where only the completion tells that every byte is in.
    const std::vector<size_t> blocks = testsupport::cassetteBlockOffsets(film.bytes);
    ASSERT_EQ(blocks.size(), 3u);
    const size_t firstTwo = blocks[2];
    ASSERT_GE(firstTwo, size_t(TCassettePlayer::kMinGrowingStream));
    for (const bool length : { true, false }) {
        SCOPED_TRACE(length ? "with a length" : "without a length");
        Reply reply = Reply::Ok(text(film.bytes)).Hold(firstTwo).Drip(300, 1);
        if (!length)
            reply.NoLength();
        // A server of its own: a released server lets every reply go on.
        LoopbackHttpServer server;
        server.Route("/film.zot", [&](const auto&) { return reply; });
        entries.clear();
        player.SetPlaying(true);
        player.OpenRemoteCassette(server.Url("/film.zot"));
        EXPECT_FALSE(player.CassetteFull());

        ASSERT_TRUE(until([&] { return downloaded(player) == int64_t(firstTwo); }));
        ASSERT_TRUE(until([&] { return progress > 0 && lastRead == int64_t(firstTwo); }));
        EXPECT_EQ(lastTotal, length ? int64_t(film.bytes.size()) : 0);
        for (int i = 0; i < 3; ++i)
            step();
        EXPECT_EQ(count("header"), 1u) << "the header plays before the download ends";
        EXPECT_EQ(actors(), 1) << "so does the first clip";
        for (int i = 0; i < 20; ++i)
            step();
        EXPECT_EQ(count("done"), 1u);
        EXPECT_EQ(count("finish"), 0u) << "the second clip is still to come";
        EXPECT_FALSE(player.CassetteFull());

        server.Release();
        ASSERT_TRUE(until([&] { return count("http done") == 1; }));
        EXPECT_TRUE(player.CassetteFull());
        EXPECT_EQ(downloaded(player), int64_t(film.bytes.size()));
        for (int i = 0; i < 40 && count("finish") == 0; ++i)
            step();
        EXPECT_EQ(count("finish"), 1u);
        EXPECT_EQ(count("done"), 2u) << "the second clip played";
        EXPECT_EQ(std::count_if(entries.begin(), entries.end(), [](const std::string& e) { return e.rfind("error", 0) == 0; }), 0);
    }
}

TEST_F(RemotePlayer, AWebCassetteWhoseLengthEndsBeforeItsLastClipIsDamaged)
{
    // The server announces and sends the header, clip 1 and the first bytes
    // of clip 2 (fewer than a cassette's end may leave): the download
    // succeeds, and the cassette lacks a clip its header counts.
    const std::vector<size_t> blocks = testsupport::cassetteBlockOffsets(film.bytes);
    ASSERT_EQ(blocks.size(), 3u);
    const std::string body = text(film.bytes).substr(0, blocks[2] + 10);
    server.Route("/cut.zot", [&](const auto&) { return Reply::Ok(body).Drip(400, 1); });
    player.SetPlaying(true);
    player.OpenRemoteCassette(server.Url("/cut.zot"));
    ASSERT_TRUE(until([&] { return count("http done") == 1; }));
    ASSERT_TRUE(player.CassetteFull());
    for (int i = 0; i < 60 && entries.back().rfind("error", 0) != 0 && count("finish") == 0; ++i)
        step();
    EXPECT_EQ(count("done"), 1u);
    EXPECT_EQ(count("finish"), 0u);
    EXPECT_EQ(entries.back(), "error " + std::string(kReadFailedText) + "\n\rSoubor je poškozen nebo má neplatný formát\r[P:"
                  + std::to_string(blocks[2]) + " S:" + std::to_string(body.size()) + "]");
    EXPECT_FALSE(player.Playing());
}

TEST_F(RemotePlayer, AnErrorPageNeverReachesTheStreamAndAnotherStreamAbortsTheDownload)
{
    server.Route("/gone.zot", [](const auto&) { return Reply::Error(404, std::string(3000, 'x')); });
    player.OpenRemoteCassette(server.Url("/gone.zot"));
    ASSERT_TRUE(until([&] { return !player.Download().Busy(); }));
    EXPECT_EQ(entries, Entries { "http error HTTP status 404" });
    EXPECT_EQ(downloaded(player), 0);
    EXPECT_FALSE(player.CassetteFull());

    // A download held midway; giving the player another stream ends it
    // before the stream it fills goes.
    server.Route("/film.zot", [&](const auto&) { return Reply::Ok(text(film.bytes)).Hold(500); });
    entries.clear();
    player.OpenRemoteCassette(server.Url("/film.zot"));
    ASSERT_TRUE(until([&] { return downloaded(player) == 500; }));
    platform::MemoryStream local(film.bytes);
    player.SetStream(&local);
    EXPECT_EQ(entries, Entries { "http error aborted" });
    EXPECT_FALSE(player.Download().Busy());
    server.Release();
    testsupport::processEventsFor(30);
    EXPECT_EQ(entries.size(), 1u) << "nothing of the aborted download comes later";
}

TEST_F(RemotePlayer, APlayListDownloadsToItsEndAndGivesItsLines)
{
    server.Route("/list.zpl", [](const auto&) { return Reply::Ok("http://h/a.zot|A\r\n%mydir%\\b.zot\r\n").Drip(5, 1); });
    server.Route("/gone.zpl", [](const auto&) { return Reply::Error(500, "<html>down</html>"); });
    int busyWhileWaiting = 0;
    player.OnHTTPProgress = [&](int64_t, int64_t) { busyWhileWaiting += player.Download().Busy(); };

    const auto lines = player.DownloadPlayList(server.Url("/list.zpl"));
    ASSERT_TRUE(lines);
    EXPECT_EQ(*lines, (Entries { "http://h/a.zot|A", "%mydir%\\b.zot" }));
    EXPECT_GT(busyWhileWaiting, 0) << "the events ran while it waited";
    EXPECT_FALSE(player.CassetteFull()) << "a play list is no cassette";

    EXPECT_FALSE(player.DownloadPlayList(server.Url("/gone.zpl")));
    EXPECT_EQ(entries.back(), "http error HTTP status 500");
}
