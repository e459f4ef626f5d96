#include "manager/clipXplayer.h"

#include "engine/core/shot/ActList.h"
#include "engine/core/actors/Actors.h"
#include "engine/core/cassette/mymemorystream.h"
#include "engine/core/timing/zotatimer.h"
#include "platform/app/Activation.h"
#include "platform/app/IdleSlot.h"
#include "platform/clock/Clock.h"
#include "platform/settings/Settings.h"
#include "tests/support/ActorFixture.h"
#include "tests/support/CassetteFixture.h"
#include "tests/support/EventLoop.h"
#include "tests/support/PlayerFilm.h"
#include "tests/support/SoundFixtures.h"
#include "tests/support/TempDir.h"

#include <QImage>
#include <gtest/gtest.h>

#include <mutex>
#include <set>
#include <thread>

using namespace engine;
using manager::TZoClipXPlayer;
using testsupport::CassetteBuilder;

namespace {

using Bytes = std::vector<uint8_t>;

constexpr int kWidth = 392;
constexpr int kHeight = 276;

using Film = testsupport::PlayerFilm;

// What a player reports, in order; every report must come on the main thread.
struct Log {
    void attach(TZoClipXPlayer& p)
    {
        p.Onheader = [this](TZoClipXPlayer*, int32_t clips, int32_t length, const std::string& title, const std::string& author,
                            const std::string& info, const std::string& fourth) {
            add("header " + title + "|" + author + "|" + info + "|" + fourth + " " + std::to_string(clips) + " " + std::to_string(length));
        };
        p.OnDone = [this](TZoClipXPlayer*) { add("done"); };
        p.OnFinish = [this](TZoClipXPlayer*) { add("finish"); };
        p.OnTitle = [this](TZoClipXPlayer*, const std::string& s) { add("title " + s); };
        p.OnError = [this](TZoClipXPlayer*, const std::string& m) {
            add("error");
            message = m;
        };
    }
    void add(const std::string& entry)
    {
        EXPECT_EQ(std::this_thread::get_id(), main) << entry;
        entries.push_back(entry);
    }
    std::vector<std::string> take() { return std::exchange(entries, {}); }
    size_t count(const std::string& entry) const { return size_t(std::count(entries.begin(), entries.end(), entry)); }

    std::thread::id main = std::this_thread::get_id();
    std::vector<std::string> entries;
    std::string message;
};

using Entries = std::vector<std::string>;
const std::string kHeader = "header Film|Author|Info| 2 8";

TActList* working(TZoClipXPlayer& p) { return dynamic_cast<TActList*>(p.Actors()); }

// The actors the display draws.
int32_t actorCount(TZoClipXPlayer& p)
{
    TActList* list = working(p);
    return list ? list->CountChildren() : 0;
}

int32_t actorX(TZoClipXPlayer& p, int32_t index)
{
    TActList* list = working(p);
    tactor* actor = list ? list->GetActor(index) : nullptr;
    return actor ? actor->Start.X : INT32_MIN;
}

// A player sized and active that composes while hidden.
void prepare(TZoClipXPlayer& p)
{
    p.resize(kWidth, kHeight);
    p.SetVirtualDisplay(true);
    p.SetActive(true);
}

// Rendering as the AVI export does: paused, from the header, one position
// after another; a false result leaves the position for the next clip.
class RenderRig : public ::testing::Test {
protected:
    void SetUp() override
    {
        prepare(player);
        log.attach(player);
        player.SetStream(&stream);
        player.SetCassetteFull(true);
        player.Pause();
        ASSERT_TRUE(player.ReadHeader());
        EXPECT_EQ(log.take(), Entries { kHeader });
    }
    void TearDown() override { player.SetStream(nullptr); }

    // Renders position p, loading clip blocks on the way; false at the end.
    bool renderTo(int32_t p)
    {
        while (!player.RenderAt(p))
            if (p < 0)
                return false;
        return true;
    }

    // The composed frame at the control's size.
    QImage frame()
    {
        QImage image(kWidth, kHeight, QImage::Format_RGB32);
        image.fill(Qt::black);
        player.RenderTo({ 0, 0, kWidth, kHeight }, &image);
        return image;
    }

    Film film;
    platform::MemoryStream stream { film.bytes };
    TZoClipXPlayer player;
    Log log;
};

// Pixels that differ from the top-left corner's colour, the background.
QRect figureBounds(const QImage& image, int bottom)
{
    const QRgb background = image.pixel(0, 0);
    QRect box;
    for (int y = 0; y < bottom; ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != background)
                box |= QRect(x, y, 1, 1);
    return box;
}

}

TEST_F(RenderRig, FramesShowTheWalkTheCameraAndTheTitle)
{
    ASSERT_TRUE(renderTo(0));
    const QImage start = frame();
    ASSERT_TRUE(renderTo(20));
    const QImage walked = frame();
    ASSERT_TRUE(renderTo(40));
    const QImage panned = frame();

    // The title band covers the bottom rows while "Hello" shows.
    const int band = kHeight - kWidth / 16 - 5;
    const QRect a = figureBounds(start, band);
    const QRect b = figureBounds(walked, band);
    const QRect c = figureBounds(panned, band);
    ASSERT_FALSE(a.isEmpty());
    EXPECT_NEAR(b.width(), a.width(), 1) << "the same figure";
    EXPECT_NEAR(b.height(), a.height(), 1);
    EXPECT_NEAR(b.top(), a.top(), 1);
    EXPECT_GT(b.center().x(), a.center().x() + 10) << "the hero walked right";
    EXPECT_LT(c.center().x(), b.center().x()) << "the camera panned right past the hero";
    EXPECT_NE(start.pixel(5, kHeight - 3), start.pixel(0, 0)) << "title band";
    EXPECT_EQ(panned.pixel(5, kHeight - 3), panned.pixel(0, 0)) << "\"*\" cleared the title";
}

namespace {

// Steps driven by the idle-loop timer on a clock the test moves.
class TimerRig : public ::testing::Test {
protected:
    void SetUp() override
    {
        platform::setClock(&clock);
        platform::setApplicationActive(true);
        prepare(*player);
        log.attach(*player);
        player->Onpaint = [this](TZoClipXPlayer*, TRect&, QImage*) { ++composed; };
        timer.SetInterval(0);
        timer.SetActiveOnly(false);
        player->SetTimer(&timer);
        timer.Loaded();
    }
    void TearDown() override
    {
        player.reset();
        platform::clearIdleHandler();
        platform::setClock(nullptr);
    }

    void tick(int64_t ms = 0)
    {
        clock.advanceMs(ms);
        platform::runIdlePass();
    }
    void play(platform::Stream* s, bool full = true)
    {
        player->SetStream(s);
        player->SetCassetteFull(full);
        player->SetPlaying(true);
    }
    // Ticks 200 ms apart until the log holds entry or ticks run out.
    bool tickUntil(const std::string& entry, int ticks = 100)
    {
        for (int i = 0; i < ticks && log.count(entry) == 0; ++i)
            tick(200);
        return log.count(entry) > 0;
    }

    platform::ManualClock clock;
    TZoTimer timer;
    std::unique_ptr<TZoClipXPlayer> player = std::make_unique<TZoClipXPlayer>();
    Log log;
    int composed = 0;
};

}

TEST_F(TimerRig, AStepDrawsOnlyWhenTheClockHasMovedTwentyMilliseconds)
{
    Film film;
    platform::MemoryStream s(film.bytes);
    play(&s);
    tick();
    tick();
    ASSERT_EQ(log.take(), (Entries { kHeader }));
    ASSERT_EQ(actorCount(*player), 1) << "clip 1 loaded and drawn at clock 0";

    struct Tick {
        int64_t after;
        int32_t tick;
        bool draws;
    };
    const Tick ticks[] = { { 10, 0, false }, { 10, 2, true }, { 10, 2, false }, { 20, 5, true }, { 0, 5, false }, { 30, 8, true } };
    for (const Tick& t : ticks) {
        SCOPED_TRACE(t.tick);
        const int before = composed;
        tick(t.after);
        EXPECT_EQ(player->View().Tick, t.tick);
        EXPECT_EQ(composed - before, t.draws ? 1 : 0);
    }
    EXPECT_EQ(actorX(*player, 0), -300 + 150 * 8 / 20);
}

TEST_F(TimerRig, WithoutLoopTheCassetteFinishesOnceAndStopsAtItsStart)
{
    Film film;
    platform::MemoryStream s(film.bytes);
    play(&s);
    player->OnFinish = [this](TZoClipXPlayer* p) {
        log.add("finish");
        EXPECT_FALSE(p->Playing()) << "a handler may call the player";
    };
    ASSERT_TRUE(tickUntil("finish"));
    EXPECT_EQ(log.take(), (Entries { kHeader, "title #Hello", "title *", "done", "done", "finish" }));
    EXPECT_FALSE(player->Playing());

    // Stopped at the start: the header and the first clip are read again,
    // and nothing plays.
    for (int i = 0; i < 10; ++i)
        tick(200);
    EXPECT_EQ(log.take(), Entries { kHeader });
    EXPECT_EQ(actorX(*player, 0), -300);
    EXPECT_EQ(player->View().Tick, 0);
}

// The damage itself is the player core's; the control passes its one
// message on and stops.
TEST_F(TimerRig, ADamagedCassetteStopsWithOneMessage)
{
    Film film;
    Bytes bytes = film.bytes;
    bytes.resize(bytes.size() - 40);
    platform::MemoryStream s(bytes);
    play(&s);
    for (int i = 0; i < 40; ++i)
        tick(200);
    EXPECT_EQ(log.count("error"), 1u);
    EXPECT_NE(log.message.find("Chyba při načítání souboru."), std::string::npos) << log.message;
    EXPECT_FALSE(player->Playing());
    player->SetStream(nullptr);
}

TEST_F(TimerRig, OpenFileReplacesTheCassetteAndKeepsThePlayState)
{
    Film film;
    CassetteBuilder small;
    small.Title = "Small";
    small.AddClip({}, { {}, {} });
    const std::filesystem::path home(platform::Settings::homeDir().toStdString());
    std::filesystem::create_directories(home);
    platform::writeFileAtomically(home / "film.zot", film.bytes);
    testsupport::TempDir dir;
    platform::writeFileAtomically(dir.file("Small.ZOT"), small.Bytes());

    player->SetPlaying(true);
    player->OpenFile("%mydir%\\film.zot");
    EXPECT_EQ(player->CurrentPath(), "c:\\zota\\film.zot");
    EXPECT_TRUE(player->CassetteFull());
    ASSERT_TRUE(tickUntil("done"));
    tick(200);
    ASSERT_EQ(actorCount(*player), 2) << "clip 2 playing";

    log.take();
    player->OpenFile(dir.file("Small.ZOT").string());
    EXPECT_TRUE(player->Playing());
    EXPECT_EQ(actorCount(*player), 0) << "the old cassette's actors are gone";
    ASSERT_TRUE(tickUntil("finish"));
    EXPECT_EQ(log.take()[0], "header Small|Author|Info| 1 2");

    player->SetPlaying(true);
    tick();
    EXPECT_THROW(player->OpenFile(dir.file("gone.zot").string()), platform::IoError);
    EXPECT_EQ(player->CurrentPath(), dir.file("Small.ZOT").string()) << "a file that cannot be read changes nothing";
    EXPECT_TRUE(player->Playing());

    std::string other;
    player->OnOpenOther = [&](TZoClipXPlayer*, const std::string& path, bool&) { other = path; };
    player->OpenFile("%mydir%\\lists\\\\best.zpl");
    EXPECT_EQ(other, "c:\\zota\\lists\\best.zpl");
}

namespace {

// A player on its own worker thread, shown, on a clock the test moves.
class WorkerRig : public ::testing::Test {
protected:
    void SetUp() override { platform::setClock(&clock); }
    void TearDown() override { platform::setClock(nullptr); }

    std::unique_ptr<TZoClipXPlayer> newPlayer()
    {
        auto p = std::make_unique<TZoClipXPlayer>();
        p->resize(kWidth, kHeight);
        p->SetActive(true);
        p->show();
        p->Onpaint = [this](TZoClipXPlayer*, TRect&, QImage*) {
            std::lock_guard lock(m_mutex);
            m_composers.insert(std::this_thread::get_id());
            ++m_composed;
        };
        log.attach(*p);
        return p;
    }
    int composed()
    {
        std::lock_guard lock(m_mutex);
        return m_composed;
    }
    bool composedOffTheMainThread()
    {
        std::lock_guard lock(m_mutex);
        return m_composers.size() > 1 || (m_composers.size() == 1 && !m_composers.count(std::this_thread::get_id()));
    }
    // Moves the clock on and lets the event loop run until done holds.
    bool runUntil(const std::function<bool()>& done)
    {
        return testsupport::processEventsUntil([&] {
            clock.advanceMs(20);
            return done();
        });
    }

    platform::ManualClock clock;
    Film film;
    Log log;

private:
    std::mutex m_mutex;
    std::set<std::thread::id> m_composers;
    int m_composed = 0;
};

}

TEST_F(WorkerRig, TheWorkerComposesOffScreenAndReportsOnTheMainThread)
{
    auto player = newPlayer();
    std::vector<std::string> shown;
    player->OnTitle = [&](TZoClipXPlayer* p, const std::string& s) {
        log.add("title " + s);
        shown.push_back(p->View().Titl);
    };
    platform::MemoryStream s(film.bytes);
    player->SetStream(&s);
    player->SetCassetteFull(true);
    player->SetPlaying(true);
    ASSERT_TRUE(runUntil([&] { return log.count("finish") > 0; }));
    const Entries expected { kHeader, "title #Hello", "title *", "done", "done", "finish" };
    ASSERT_GE(log.entries.size(), expected.size());
    EXPECT_EQ(Entries(log.entries.begin(), log.entries.begin() + ptrdiff_t(expected.size())), expected);
    EXPECT_EQ(shown, (std::vector<std::string> { "Hello", "" })) << "each title is on the display when it is reported";
    EXPECT_TRUE(composedOffTheMainThread());
}

TEST_F(WorkerRig, APausedWorkerTakesNoStepUntilResumed)
{
    auto player = newPlayer();
    platform::MemoryStream s(film.bytes);
    player->SetStream(&s);
    player->SetCassetteFull(true);
    player->SetPlaying(true);
    ASSERT_TRUE(runUntil([&] { return log.count("title #Hello") > 0; }));

    player->Pause();
    const int32_t tick = player->View().Tick;
    const TCameraPart camera = player->View().Camera;
    const int drawn = composed();
    clock.advanceMs(5000);
    testsupport::processEventsFor(150);
    EXPECT_EQ(player->View().Tick, tick);
    EXPECT_EQ(player->View().Camera, camera);
    EXPECT_EQ(composed(), drawn);
    EXPECT_EQ(log.count("done"), 0u);

    player->Resume();
    EXPECT_TRUE(runUntil([&] { return log.count("finish") > 0; }));
}

TEST_F(WorkerRig, AGivenTimerEndsTheWorkerAndTakingItAwayStartsOneAgain)
{
    auto player = newPlayer();
    QTimer steps;
    steps.setInterval(5);
    player->SetSTimer(&steps);
    steps.start();
    platform::MemoryStream s(film.bytes);
    player->SetStream(&s);
    player->SetCassetteFull(true);
    player->SetPlaying(true);
    ASSERT_TRUE(runUntil([&] { return log.count("finish") > 0; }));
    EXPECT_FALSE(composedOffTheMainThread()) << "no worker while the timer steps";

    player->SetSTimer(nullptr);
    steps.stop();
    player->Restart();
    player->SetPlaying(true);
    ASSERT_TRUE(runUntil([&] { return log.count("finish") > 1; }));
    EXPECT_TRUE(composedOffTheMainThread());
}

TEST_F(WorkerRig, ResizingAntiAliasingRestartingAndClosingWhileTheWorkerSteps)
{
    // Many rounds of the main thread changing what the worker uses while it
    // steps; the sanitizers and the reports must stay quiet.
    platform::MemoryStream s(film.bytes);
    uint32_t seed = 7;
    const auto next = [&](uint32_t n) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) % n;
    };
    for (int round = 0; round < 12; ++round) {
        auto player = newPlayer();
        player->SetLoop(true);
        player->SetStream(&s);
        player->SetCassetteFull(true);
        player->SetPlaying(true);
        for (int i = 0; i < 40; ++i) {
            clock.advanceMs(next(120));
            switch (next(7)) {
            case 0:
                player->resize(20 + int(next(500)), 20 + int(next(400)));
                break;
            case 1:
                player->SetAAlias(int32_t(next(3)));
                break;
            case 2:
                player->Restart();
                break;
            case 3:
                player->SetActive(next(2) == 0);
                break;
            case 4: {
                QImage image(160, 100, QImage::Format_RGB32);
                player->RenderTo({ 0, 0, 160, 100 }, &image);
                break;
            }
            case 5:
                player->Pause();
                player->Resume();
                break;
            default:
                player->repaint();
                break;
            }
            QCoreApplication::processEvents(QEventLoop::AllEvents, 2);
            if (next(3) == 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(next(12)));
        }
        // Closed while the worker may be inside a step.
        player.reset();
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(log.count("error"), 0u) << log.message;
    EXPECT_GT(log.count(kHeader), 0u);
    EXPECT_TRUE(composedOffTheMainThread());
}
