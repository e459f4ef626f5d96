#include "editor/UserAction.h"
#include "editor/Video.h"
#include "editor/clipplayer.h"
#include "editor/zocompl.h"

#include "engine/controls/Graph3D.h"
#include "engine/core/files/ZoFiles.h"
#include "platform/paths/PathMapper.h"
#include "platform/settings/Settings.h"
#include "platform/stream/Stream.h"
#include "tests/support/CassetteFixture.h"
#include "tests/support/DemoHome.h"
#include "tests/support/EventLoop.h"
#include "tests/support/FilmCassette.h"
#include "tests/support/LoopbackHttpServer.h"
#include "tests/support/PlayerFilm.h"
#include "tests/support/TempDir.h"

#include <QApplication>
#include <QImage>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QWindow>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

using namespace engine;
using namespace testsupport;
namespace fs = std::filesystem;

namespace {

// The demo film compiled into the home folder the test program runs in, at
// the sample cassette's default path.
const fs::path& demoCassette()
{
    static const fs::path path = [] {
        writeDemoHome(platform::localPath("c:\\zota\\"), "c:\\zota\\");
        EXPECT_TRUE(compileDemoFilm("c:\\zota\\"));
        return platform::localPath(demoProjectStored("c:\\zota\\") + "Demo.zot");
    }();
    return path;
}

// Whether the picture shows more than one colour.
bool showsAScene(const QImage& image)
{
    const QRgb corner = image.pixel(0, 0);
    for (int y = 0; y < image.height(); y += 4)
        for (int x = 0; x < image.width(); x += 4)
            if (image.pixel(x, y) != corner)
                return true;
    return false;
}

// The threads of this process with the given name.
int threadsNamed(const char* name)
{
    int count = 0;
    for (const fs::directory_entry& task : fs::directory_iterator("/proc/self/task")) {
        std::string comm;
        std::getline(std::ifstream(task.path() / "comm"), comm);
        count += comm == name;
    }
    return count;
}

// Counts the calls handed to the main thread from other threads (queued
// calls), which is how a tick reaches the player.
struct CallCounter : QObject {
    CallCounter() { qApp->installEventFilter(this); }
    ~CallCounter() override { qApp->removeEventFilter(this); }
    bool eventFilter(QObject*, QEvent* event) override
    {
        count += event->type() == QEvent::MetaCall;
        return false;
    }
    int count = 0;
};

struct Messages {
    Messages()
    {
        SetErrorMessageHook([this](QWidget*, const QString& text) { texts << text; });
    }
    ~Messages() { SetErrorMessageHook({}); }
    QStringList texts;
};

}

TEST(CassetteTestWindow, TheCompilersHandlerOpensItModally)
{
    TCompiler compiler;
    QString title;
    bool played = false;
    QTimer::singleShot(0, [&] {
        auto* video = qobject_cast<TZoVideo*>(QApplication::activeModalWidget());
        ASSERT_NE(video, nullptr);
        title = video->windowTitle();
        video->BitBtn1Click();  // the demo film, by the sample path's default
        played = processEventsUntil([&] { return video->player->State() == TZoClipPlayerCore::psPlay; });
        video->reject();
    });
    demoCassette();
    compiler.BitBtn1Click();
    EXPECT_EQ(title, "ZoVideo");
    EXPECT_TRUE(played);
}

TEST(CassetteTestWindow, PlaysTheSampleCassetteAndIsGrabbedWhilePlaying)
{
    demoCassette();
    TZoVideo video;
    video.resize(420, 360);
    video.show();
    video.BitBtn1Click();
    TZoClipPlayer& player = *video.player;
    EXPECT_TRUE(player.Ticking());
    // Into the first clip's second second.
    ASSERT_TRUE(processEventsUntil([&] { return player.State() == TZoClipPlayerCore::psPlay && player.Core().Counter.GetCount() > 150; }));
    const QImage grab = video.grab().toImage();
    if (const char* out = std::getenv("ZOTA_VIDEO_PNG"))
        grab.save(QString::fromLocal8Bit(out));
    EXPECT_TRUE(showsAScene(player.Display->grab().toImage()));
    EXPECT_GE(player.Panel1->height(), 15);

    player.DisplayClick();
    EXPECT_FALSE(player.Playing());
    EXPECT_FALSE(player.Ticking()) << "stopping ends the tick thread";
    EXPECT_FALSE(player.Core().Counter.Running()) << "and the counter";
    player.DisplayClick();
    EXPECT_TRUE(player.Ticking());

    video.hide();
    EXPECT_EQ(player.Stream(), nullptr) << "hiding closes what is open";
    EXPECT_FALSE(player.Ticking());
}

TEST(CassetteTestWindow, AWindowClosedWhilePlayingLeavesNoTickBehind)
{
    demoCassette();
    CallCounter calls;
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        auto video = std::make_unique<TZoVideo>();
        video->BitBtn1Click();
        ASSERT_TRUE(processEventsUntil([&] { return video->player->State() == TZoClipPlayerCore::psPlay; }));
        ASSERT_EQ(threadsNamed(tctimer::kThreadName), 1) << "the tick thread runs while the window plays";
        video.reset();
        EXPECT_EQ(threadsNamed(tctimer::kThreadName), 0) << "the tick thread ends with the window";
        // A tick handed to the main thread before the end would land here.
        calls.count = 0;
        processEventsFor(30);
        EXPECT_EQ(calls.count, 0) << "no tick reaches the main thread after the window";
    }
}

TEST(CassetteTestWindow, AFileThatDoesNotOpenOrIsDamagedGivesOneMessage)
{
    TempDir dir;
    Messages messages;
    TZoVideo video;
    platform::Settings::setValue("SampleCassette", QString::fromStdString((dir.path() / "none.zot").string()));
    video.BitBtn1->click();
    ASSERT_EQ(messages.texts.size(), 1);
    EXPECT_TRUE(messages.texts[0].startsWith(QString::fromUtf8("Chyba při načítání souboru."))) << messages.texts[0].toStdString();

    PlayerFilm film;
    std::vector<uint8_t> bytes = film.bytes;
    bytes[cassetteBlockOffsets(film.bytes)[1] + 24] ^= 0xFF;  // clip 1's block magic
    std::ofstream(dir.path() / "bad.zot", std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    video.PlayFile((dir.path() / "bad.zot").string());
    processEventsUntil([&] { return messages.texts.size() > 1; }, 3000);
    processEventsFor(50);
    EXPECT_EQ(messages.texts.size(), 2) << "one message for a damaged cassette";
    EXPECT_FALSE(video.player->Playing());
    platform::Settings::setValue("SampleCassette", QVariant());
}

TEST(CassetteTestWindow, AWebCassettePlaysWhileItDownloads)
{
    Messages messages;
    TZoVideo video;
    video.BitBtn2Click();
    ASSERT_EQ(messages.texts.size(), 1) << "no address set";
    EXPECT_TRUE(messages.texts[0].contains("TestCassetteUrl"));

    PlayerFilm film;
    const auto blocks = cassetteBlockOffsets(film.bytes);
    LoopbackHttpServer server;
    const std::string body(film.bytes.begin(), film.bytes.end());
    // The header and clip 1 come, then the reply holds until released.
    server.Route("/film.zot", [&](const auto&) { return LoopbackHttpServer::Reply::Ok(body).Hold(blocks[2]).Drip(100, 2); });
    platform::Settings::setValue("TestCassetteUrl", QString::fromStdString(server.Url("/film.zot")));
    video.BitBtn2Click();
    TZoClipPlayer& player = *video.player;
    int clips = 0;
    player.OnDone = [&](TZoClipPlayer*) { ++clips; };
    ASSERT_TRUE(processEventsUntil([&] { return clips == 1; }));
    processEventsFor(100);
    EXPECT_EQ(player.State(), TZoClipPlayerCore::psClip) << "waits for clip 2";
    server.Release();
    ASSERT_TRUE(processEventsUntil([&] { return clips == 2; }));
    EXPECT_EQ(messages.texts.size(), 1);
    platform::Settings::setValue("TestCassetteUrl", QVariant());
}

// A cassette file, or a web cassette whose announced length ends a few bytes
// after clip 1, lacks the second clip its header counts: one message, the
// read error at the missing block, and the player stops.
TEST(CassetteTestWindow, ACassetteThatEndsBeforeItsLastClipGivesOneMessage)
{
    TempDir dir;
    PlayerFilm film;
    const auto blocks = cassetteBlockOffsets(film.bytes);
    const std::string cut(film.bytes.begin(), film.bytes.begin() + std::ptrdiff_t(blocks[2] + 10));
    std::ofstream(dir.path() / "cut.zot", std::ios::binary).write(cut.data(), std::streamsize(cut.size()));
    LoopbackHttpServer server;
    server.Route("/cut.zot", [&](const auto&) { return LoopbackHttpServer::Reply::Ok(cut).Drip(300, 2); });
    platform::Settings::setValue("TestCassetteUrl", QString::fromStdString(server.Url("/cut.zot")));
    const QString expected = QString::fromUtf8("Chyba při načítání souboru.\n\rSoubor je poškozen nebo má neplatný formát\r[P:%1 S:%2]")
                                 .arg(blocks[2])
                                 .arg(cut.size());
    for (const bool web : { false, true }) {
        SCOPED_TRACE(web ? "web" : "file");
        Messages messages;
        TZoVideo video;
        int clips = 0;
        video.player->OnDone = [&](TZoClipPlayer*) { ++clips; };
        if (web)
            video.BitBtn2Click();
        else
            video.PlayFile((dir.path() / "cut.zot").string());
        EXPECT_TRUE(processEventsUntil([&] { return !messages.texts.isEmpty(); }));
        processEventsFor(50);
        EXPECT_EQ(messages.texts, QStringList { expected });
        EXPECT_EQ(clips, 1);
        EXPECT_FALSE(video.player->Playing());
    }
    platform::Settings::setValue("TestCassetteUrl", QVariant());
}

// The player's core composes each frame into the display's composer; the
// display shows that frame as it is instead of composing it a second time.
TEST(CassetteTestWindow, EachFrameIsComposedOnceAndShownAsComposed)
{
    PlayerFilm film;
    platform::MemoryStream stream(film.bytes);
    TZoClipPlayer player;
    player.resize(320, 260);
    player.show();
    ASSERT_TRUE(processEventsUntil([&] { return player.windowHandle() && player.windowHandle()->isExposed(); }));
    // A counter that moves only when the test sets it.
    player.Core().Counter.Sleep = [](int64_t, const std::atomic<bool>& stop) {
        while (!stop)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    };
    // Every composition that gave a picture, and those made while a frame
    // the core had composed was being shown.
    int composed = 0;
    int frames = 0;
    int composedToShow = 0;
    player.Display->Onpaint = [&](TDisplay*, TRect&, QImage*) { ++composed; };
    const auto show = player.Core().OnFrameReady;
    player.Core().OnFrameReady = [&] {
        ++frames;
        const int before = composed;
        show();
        composedToShow += composed - before;
    };
    player.SetStream(&stream);
    for (int i = 0; i < 5 && player.State() != TZoClipPlayerCore::psPlay; ++i)
        player.TimerTimer();
    ASSERT_EQ(player.State(), TZoClipPlayerCore::psPlay);
    for (const int32_t count : { 0, 10, 20, 35 }) {
        player.Core().Counter.SetCount(count);
        player.TimerTimer();
    }
    EXPECT_GE(composed, 2);
    EXPECT_EQ(composedToShow, 0) << frames << " frames shown";
    // What the window shows is the last frame composed.
    const QImage* frame = player.Display->Composer().OutBitmap();
    ASSERT_NE(frame, nullptr);
    const QRect area(player.Display->mapTo(&player, QPoint(0, 0)), player.Display->size());
    const QImage shown = player.screen()->grabWindow(player.winId()).toImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_TRUE(showsAScene(shown.copy(area)));
    EXPECT_EQ(shown.copy(area), frame->copy(QRect(QPoint(0, 0), area.size())));
    player.SetStream(nullptr);
}
