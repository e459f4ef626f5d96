#include "manager/clipXplayer.h"

#include "engine/core/shot/ActList.h"
#include "platform/clock/Clock.h"
#include "platform/paths/PathMapper.h"
#include "platform/stream/Stream.h"
#include "tests/support/EventLoop.h"
#include "tests/support/FilmCassette.h"
#include "tests/support/LoopbackHttpServer.h"
#include "tests/support/PlayerFilm.h"

#include <QDir>
#include <QImage>
#include <QMouseEvent>
#include <QTimer>
#include <gtest/gtest.h>

#include <thread>

using namespace engine;
using manager::tChanelList;
using manager::TZoClipXPlayer;
using testsupport::LoopbackHttpServer;
using Reply = LoopbackHttpServer::Reply;
using Entries = std::vector<std::string>;

namespace {

std::string text(const std::vector<uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

// A shown player on its worker thread, on a clock the test moves, and the
// loopback server it downloads from. Web addresses are written as the
// manager's lists write them: "HTTP:" in capitals.
class RemoteRig : public ::testing::Test {
protected:
    void SetUp() override
    {
        qputenv("no_proxy", "*");
        platform::setClock(&clock);
        player = std::make_unique<TZoClipXPlayer>();
        player->resize(392, 276);
        player->SetActive(true);
        player->show();
        const auto add = [this](const std::string& e) {
            EXPECT_EQ(std::this_thread::get_id(), main) << e;
            entries.push_back(e);
        };
        player->Onheader = [add](TZoClipXPlayer*, int32_t, int32_t, const std::string&, const std::string&, const std::string&,
                                 const std::string&) { add("header"); };
        player->OnDone = [add](TZoClipXPlayer*) { add("done"); };
        player->OnFinish = [add](TZoClipXPlayer*) { add("finish"); };
        player->OnError = [add](TZoClipXPlayer*, const std::string& m) { add("error " + m); };
        player->OnHTTPProgress = [this](TZoClipXPlayer*, int64_t, int64_t read) {
            EXPECT_EQ(std::this_thread::get_id(), main);
            lastRead = read;
        };
        player->OnHttpDoneString = [add](TZoClipXPlayer*, const std::string&) { add("http done"); };
        player->OnHttpError = [add](TZoClipXPlayer*, const std::string& m) { add("http error " + m); };
        player->OnMenuClick = [add](TZoClipXPlayer*, int32_t cmd) { add("menu " + std::to_string(cmd)); };
    }
    void TearDown() override
    {
        player.reset();
        platform::setClock(nullptr);
    }
    std::string url(const std::string& target) const { return "HTTP://127.0.0.1:" + std::to_string(server.Port()) + target; }
    // Moves the clock on and runs the events until done holds.
    bool runUntil(const std::function<bool()>& done)
    {
        QTimer wake;
        wake.start(5);
        return testsupport::processEventsUntil([&] {
            clock.advanceMs(20);
            return done();
        });
    }
    size_t count(const std::string& e) const { return size_t(std::count(entries.begin(), entries.end(), e)); }
    int32_t actors() const
    {
        auto* list = dynamic_cast<TActList*>(player->Actors());
        return list ? list->CountChildren() : 0;
    }
    void command(int32_t cmd) { player->MenuCommand(nullptr, cmd); }
    void select(int32_t index)
    {
        player->WithChanelList([&](tChanelList& l) { l.ItemIndex = index; });
    }
    std::vector<std::string> lines()
    {
        std::vector<std::string> out;
        player->WithChanelList([&](tChanelList& l) { out = l.Lines; });
        return out;
    }
    std::string listPath()
    {
        std::string out;
        player->WithChanelList([&](tChanelList& l) { out = l.FileName; });
        return out;
    }
    size_t requestsFor(const std::string& target) const
    {
        size_t n = 0;
        for (const auto& r : server.Requests())
            n += r.Target == target;
        return n;
    }

    const std::thread::id main = std::this_thread::get_id();
    platform::ManualClock clock;
    LoopbackHttpServer server;
    testsupport::PlayerFilm film;
    std::unique_ptr<TZoClipXPlayer> player;
    Entries entries;
    int64_t lastRead = -1;
};

}

TEST_F(RemoteRig, AWebCassettePlaysAsItDownloadsAndEndsAfterTheLastByte)
{
    const std::vector<size_t> blocks = testsupport::cassetteBlockOffsets(film.bytes);
    ASSERT_EQ(blocks.size(), 3u);
    server.Route("/film.zot", [&](const auto&) { return Reply::Ok(text(film.bytes)).Hold(blocks[2]).Drip(200, 2); });
    player->SetPlaying(true);
    player->OpenFile(url("/film.zot"));
    EXPECT_EQ(player->CurrentPath(), url("/film.zot"));
    EXPECT_FALSE(player->CassetteFull());

    ASSERT_TRUE(runUntil([&] { return count("done") == 1; })) << "the first clip plays before the download ends";
    EXPECT_EQ(count("header"), 1u);
    EXPECT_EQ(lastRead, int64_t(blocks[2]));
    for (int i = 0; i < 20; ++i)
        runUntil([] { return true; });
    EXPECT_EQ(count("finish"), 0u);
    EXPECT_FALSE(player->CassetteFull());

    server.Release();
    ASSERT_TRUE(runUntil([&] { return count("finish") == 1; }));
    EXPECT_TRUE(player->CassetteFull());
    EXPECT_EQ(count("http done"), 1u);
    EXPECT_EQ(count("done"), 2u);
}

TEST_F(RemoteRig, DestroyingThePlayerMidwayAbortsItsDownload)
{
    server.Route("/film.zot", [&](const auto&) { return Reply::Ok(text(film.bytes)).Hold(300); });
    player->OpenFile(url("/film.zot"));
    ASSERT_TRUE(runUntil([&] { return lastRead == 300; }));
    player.reset();
    testsupport::processEventsFor(30);
    EXPECT_TRUE(std::none_of(entries.begin(), entries.end(), [](const std::string& e) { return e.rfind("http", 0) == 0; }));
}

TEST_F(RemoteRig, WebPlayListsFillTheOverlayGrowTheHistoryAndGoBack)
{
    // The home folder holds the cassette that "%mydir%" names.
    const std::filesystem::path home = platform::localPath(HomeDir());
    std::filesystem::create_directories(home);
    platform::writeFileAtomically(home / "film.zot", film.bytes);
    server.Route("/film.zot", [&](const auto&) { return Reply::Ok(text(film.bytes)); });
    server.Route("/one.zpl", [&](const auto&) {
        return Reply::Ok(url("/film.zot") + "|Film on the web\r\n%mydir%\\film.zot\r\n" + url("/two.zpl") + "|Two\r\n" + url("/one.zpl") + "\r\n");
    });
    server.Route("/two.zpl", [&](const auto&) { return Reply::Ok("x.zot|X\n"); });

    player->OpenFile(url("/one.zpl"));
    EXPECT_EQ(lines(), (Entries { url("/film.zot") + "|Film on the web", "%mydir%\\film.zot", url("/two.zpl") + "|Two", url("/one.zpl") }));
    EXPECT_EQ(listPath(), url("/one.zpl"));
    EXPECT_EQ(player->History(), Entries { "" }) << "the list path before it";

    // "%mydir%" opens the cassette in the home folder; "GO" on it again
    // does nothing.
    select(1);
    command(31);
    EXPECT_EQ(player->CurrentPath(), "c:\\zota\\film.zot");
    EXPECT_TRUE(player->CassetteFull());
    entries.clear();
    player->SetPlaying(true);
    ASSERT_TRUE(runUntil([&] { return count("done") > 0; }));
    command(31);
    EXPECT_EQ(player->CurrentPath(), "c:\\zota\\film.zot");
    EXPECT_EQ(count("header"), 1u) << "the cassette plays on, not from its start";

    // A web cassette entry: downloads and plays.
    select(0);
    command(99);
    EXPECT_EQ(player->CurrentPath(), url("/film.zot"));
    ASSERT_TRUE(runUntil([&] { return count("http done") > 0; }));
    EXPECT_EQ(requestsFor("/film.zot"), 1u);

    // The shown list opened again from its own line: downloaded again.
    select(3);
    command(31);
    EXPECT_EQ(requestsFor("/one.zpl"), 2u);
    EXPECT_EQ(player->History(), (Entries { "", url("/one.zpl") }));

    // Another list, then back: the newest history entry becomes the list
    // path; with one entry left, back does nothing.
    select(2);
    command(31);
    EXPECT_EQ(lines(), Entries { "x.zot|X" });
    EXPECT_EQ(player->History(), (Entries { "", url("/one.zpl"), url("/one.zpl") }));
    command(13);
    EXPECT_EQ(listPath(), url("/one.zpl"));
    EXPECT_EQ(player->History(), (Entries { "", url("/one.zpl") }));
    command(13);
    EXPECT_EQ(player->History(), Entries { "" });
    command(13);
    EXPECT_EQ(player->History(), Entries { "" });
    EXPECT_EQ(listPath(), url("/one.zpl"));
    EXPECT_EQ(lines(), Entries { "x.zot|X" }) << "a web list path is no file to reload";
    EXPECT_EQ(count("menu 13"), 3u);

    // A list that cannot be downloaded leaves an empty list.
    player->OpenFile(url("/gone.zpl"));
    EXPECT_TRUE(lines().empty());
    // The cassette downloaded before plays on meanwhile, so its news may come
    // between the error and this check.
    EXPECT_TRUE(runUntil([&] { return count("http error HTTP status 404") > 0; }));
    EXPECT_EQ(count("http error HTTP status 404"), 1u);
}

TEST_F(RemoteRig, BackReloadsALocalListAndTheOverlayTakesOverTheSwitches)
{
    const std::filesystem::path home = platform::localPath(HomeDir());
    std::filesystem::create_directories(home);
    platform::writeFileAtomically(home / "mine.zpl", { 'a', '.', 'z', 'o', 't', '|', 'A', '\r', '\n' });
    server.Route("/web.zpl", [](const auto&) { return Reply::Ok("w.zot|W\r\n"); });
    player->WithChanelList([](tChanelList& l) {
        l.FileName = "c:\\zota\\mine.zpl";
        l.LoadList();
        l.SoundOn = true;
        l.MusicOn = true;
        l.AntiAliasChoice = 2;
    });
    player->OpenFile(url("/web.zpl"));
    player->OpenFile(url("/web.zpl"));
    EXPECT_EQ(player->History(), (Entries { "c:\\zota\\mine.zpl", url("/web.zpl") }));
    command(13);
    command(13);
    EXPECT_EQ(listPath(), url("/web.zpl")) << "the oldest entry stays";
    EXPECT_EQ(lines(), Entries { "w.zot|W" });

    // Deleting from a web list changes the overlay only; from a local one
    // it saves the file.
    select(0);
    command(39);
    EXPECT_TRUE(lines().empty());
    player->WithChanelList([](tChanelList& l) {
        l.FileName = "c:\\zota\\mine.zpl";
        l.LoadList();
        l.ItemIndex = 0;
    });
    command(39);
    EXPECT_TRUE(platform::readWholeFile(home / "mine.zpl").empty());

    EXPECT_TRUE(player->SoundOn());
    EXPECT_TRUE(player->MusicOn());
    EXPECT_EQ(player->AAlias(), 2);
}

TEST_F(RemoteRig, TheOverlayTakesClicksOnlyWhileShownAndIsDrawnOverThePicture)
{
    platform::MemoryStream s(film.bytes);
    player->SetStream(&s);
    player->SetCassetteFull(true);
    player->SetPlaying(true);
    ASSERT_TRUE(runUntil([&] { return actors() > 0; }));
    const auto clickAt = [&](QPoint at) {
        QMouseEvent press(QEvent::MouseButtonPress, at, player->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(player.get(), &press);
        QMouseEvent release(QEvent::MouseButtonRelease, at, player->mapToGlobal(at), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(player.get(), &release);
        testsupport::processEventsFor(10);
    };
    QPoint sound;
    const auto soundButton = [&] {
        player->WithChanelList([&](tChanelList& l) {
            const manager::TRect r = l.FindButton(11)->PixelRect();
            sound = QPoint((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
        });
    };

    // Hidden: nothing is drawn and clicks pass by.
    QImage plain(player->size(), QImage::Format_RGB32);
    player->RenderTo({ 0, 0, plain.width(), plain.height() }, &plain);
    player->WithChanelList([](tChanelList& l) {
        l.Lines = { "%mydir%\\film.zot|Film", "HTTP://www.example.cz/more.zpl|More films", "c:\\zota\\old.zot" };
        l.ItemIndex = 2;
        l.Visible = true;
    });
    QImage shown(player->size(), QImage::Format_RGB32);
    player->RenderTo({ 0, 0, shown.width(), shown.height() }, &shown);
    const QString png = QDir::temp().filePath("zota-overlay.png");
    shown.save(png);
    EXPECT_NE(shown, plain);
    int black = 0;
    for (int x = 60; x < 300; ++x)
        black += shown.pixel(x, 200) == qRgb(0, 0, 0);
    EXPECT_GT(black, 80) << "the hatch darkens the picture; see " << png.toStdString();

    soundButton();
    clickAt(sound);
    EXPECT_EQ(count("menu 11"), 1u);
    EXPECT_TRUE(player->SoundOn());

    // "- OK -" hides it; clicks then reach it no more.
    player->WithChanelList([&](tChanelList& l) {
        const manager::TRect r = l.FindButton(99)->PixelRect();
        sound = QPoint((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
    });
    clickAt(sound);
    EXPECT_EQ(count("menu 99"), 1u);
    EXPECT_TRUE(std::any_of(entries.begin(), entries.end(), [](const std::string& e) { return e.rfind("error ", 0) == 0; }))
        << "the selected entry cannot be read";
    soundButton();
    clickAt(sound);
    EXPECT_EQ(count("menu 11"), 1u);
    EXPECT_TRUE(player->SoundOn());
}
