#include "manager/clipXplayer.h"

#include "engine/core/shot/ActList.h"
#include "engine/core/actors/Actors.h"
#include "engine/core/shot/CamTrack.h"
#include "engine/core/actors/USlide.h"
#include "engine/core/media/ZotaCMDS.h"
#include "engine/core/cassette/compStrm.h"
#include "engine/core/cassette/mymemorystream.h"
#include "engine/core/timing/zotatimer.h"
#include "platform/app/Activation.h"
#include "platform/app/IdleSlot.h"
#include "platform/clock/Clock.h"
#include "platform/midi/MidiOutput.h"
#include "platform/midi/RecordingMidiOutput.h"
#include "platform/settings/Settings.h"
#include "platform/sound/SoundDevice.h"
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
using testsupport::kCamA;
using testsupport::kCamB;
using testsupport::kDusk;
using testsupport::noise;
using testsupport::slideAt;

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
        player.OnPaintFrame = [this](TZoClipXPlayer*) { ++painted; };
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
    int painted = 0;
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

TEST_F(RenderRig, EachWholeFrameShowsItsStateAndTheStepsBetweenInterpolate)
{
    struct Step {
        int32_t position;
        int32_t heroX;
        TCameraPart camera;
        std::string title;
        Entries reports;
    };
    TCameraPart halfway;
    InterpolateCamera(kCamA, kCamB, 10, 20, halfway);
    const Step steps[] = {
        // The record of frame k + 1 is read when frame k begins.
        { 0, -300, kCamA, "Hello", { "done", "title #Hello" } },
        { 2, -285, kCamA, "Hello", {} },
        { 10, -225, kCamA, "Hello", {} },
        { 18, -165, kCamA, "Hello", {} },
        { 20, -150, kCamA, "Hello", {} },
        { 30, -75, halfway, "Hello", {} },
        { 40, 0, kCamB, "", { "title *" } },
        { 50, 75, kCamB, "", {} },
        { 60, 150, kCamB, "", {} },
        // The last record was read at frame 3: the next clip begins, its
        // frame 0 on the running frame 3, and reads its frame 1 record.
        { 61, -300, kCamA, "", { "done" } },
        { 70, -250, kCamA, "", {} },
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.position);
        const int before = painted;
        ASSERT_TRUE(renderTo(s.position));
        EXPECT_EQ(painted, before + 1) << "OnPaintFrame once per frame drawn";
        EXPECT_EQ(actorX(player, s.position < 61 ? 0 : 1), s.heroX);
        EXPECT_EQ(player.View().Camera, s.camera);
        EXPECT_EQ(player.View().Titl, s.title);
        EXPECT_EQ(log.take(), s.reports);
    }

    EXPECT_TRUE(SameAtmosphere(player.View().Atmosphere, kDusk)) << "an atmosphere takes effect with its record, at once";
    ASSERT_TRUE(renderTo(80));
    EXPECT_EQ(actorX(player, 0), 300) << "the pal";
    EXPECT_EQ(actorX(player, 1), -200);

    // The last record of the last clip is read: the next step ends it.
    int32_t end = 81;
    EXPECT_FALSE(player.RenderAt(end));
    EXPECT_EQ(end, -1) << "no block after the last clip";
    EXPECT_EQ(log.take(), (Entries { "done", "finish" }));
    EXPECT_FALSE(player.Playing());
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

TEST_F(RenderRig, ATrackWhoseActorIsMissingLeavesTheOtherTracksRight)
{
    // Track 0 names an actor the cassette lacks; its change records come
    // first in every frame and must be passed over, not given to the hero.
    CassetteBuilder b;
    std::vector<std::unique_ptr<tSlide>> keep;
    std::vector<CassetteBuilder::Frame> frames;
    for (int f = 0; f < 3; ++f) {
        keep.push_back(slideAt({ 999 + f, 7, 7 }));
        keep.push_back(slideAt({ 100 * f, 0, 0 }));
        frames.push_back({ "", kCamA, DefaultAtmosphere, { keep[keep.size() - 2].get(), keep.back().get() } });
    }
    b.AddClip({ { nullptr, tkActor, 7 }, { film.hero.get(), tkActor } }, frames);
    platform::MemoryStream orphan(b.Bytes());
    player.SetStream(&orphan);
    ASSERT_TRUE(player.ReadHeader());
    for (int f : { 0, 1 }) {
        ASSERT_TRUE(renderTo(20 * f));
        ASSERT_EQ(actorCount(player), 1);
        EXPECT_EQ(actorX(player, 0), 100 * f);
    }
    EXPECT_TRUE(log.message.empty()) << log.message;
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

TEST_F(TimerRig, AfterThreeMissedFramesEveryRecordIsReadAndThePassageStartsBeforeThem)
{
    // Frame k has the title "#k" and a camera CX = 100 k.
    auto hero = testsupport::makeWalker(1);
    std::vector<std::unique_ptr<tSlide>> keep;
    std::vector<CassetteBuilder::Frame> frames;
    for (int16_t f = 0; f < 7; ++f) {
        keep.push_back(slideAt({ 0, 0, 0 }));
        frames.push_back({ f ? "#" + std::to_string(f) : "", { int16_t(100 * f), 0, 500, 300, 0, 0 }, DefaultAtmosphere, { keep.back().get() } });
    }
    CassetteBuilder b;
    b.AddClip({ { hero.get(), tkActor } }, frames);
    platform::MemoryStream s(b.Bytes());
    std::vector<std::pair<int32_t, int32_t>> rates;
    player->OnFrmps = [&](TZoClipXPlayer*, int32_t ticks, int32_t steps) { rates.emplace_back(ticks, steps); };
    play(&s);
    tick();
    tick();
    log.take();

    tick(20);
    EXPECT_EQ(log.take(), Entries { "title #1" });
    EXPECT_EQ(player->View().Camera.CX, 0);

    tick(600);  // clock 62: frame 3, three frames on
    EXPECT_EQ(log.take(), (Entries { "title #2", "title #3", "title #4" }));
    EXPECT_EQ(player->View().Titl, "4");
    EXPECT_EQ(player->View().Camera.CX, 100) << "from the camera before the first record read";

    tick(100);  // clock 72: step 12 of the passage towards frame 4's camera
    TCameraPart expected;
    InterpolateCamera({ 100, 0, 500, 300, 0, 0 }, { 400, 0, 500, 300, 0, 0 }, 12, 20, expected);
    EXPECT_EQ(player->View().Camera, expected);
    EXPECT_TRUE(log.take().empty());

    // The step rate comes once a second of clock, from the first step on.
    tick(400);
    EXPECT_EQ(rates, (std::vector<std::pair<int32_t, int32_t>> { { 2, 1 }, { 112, 4 } }));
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

TEST_F(TimerRig, WithLoopTheCassettePlaysAgainFromItsHeader)
{
    Film film;
    platform::MemoryStream s(film.bytes);
    player->SetLoop(true);
    play(&s);
    for (int i = 0; i < 60 && log.count(kHeader) < 3; ++i)
        tick(200);
    EXPECT_EQ(log.count(kHeader), 3u);
    EXPECT_EQ(log.count("finish"), 0u);
    EXPECT_TRUE(player->Playing());
}

TEST_F(TimerRig, ADamagedCassetteStopsWithOneMessage)
{
    Film film;
    const std::vector<Bytes> blocks = film.cassette.Blocks();
    struct Case {
        const char* what;
        std::function<Bytes()> bytes;
        bool firstClipPlays;
    };
    const auto join = [](std::vector<Bytes> parts) {
        Bytes all;
        for (const Bytes& p : parts)
            all.insert(all.end(), p.begin(), p.end());
        return all;
    };
    const auto spoilt = [](Bytes block, size_t at) {
        for (size_t i = at; i < at + 8 && i < block.size(); ++i)
            block[i] ^= 0x5A;
        return block;
    };
    const Case cases[] = {
        { "header does not unpack", [&] { return join({ spoilt(blocks[0], 40), blocks[1], blocks[2] }); }, false },
        { "clip data do not unpack", [&] { return join({ blocks[0], blocks[1], spoilt(blocks[2], 60) }); }, true },
        { "wrong block magic", [&] { return join({ blocks[0], spoilt(blocks[1], 24), blocks[2] }); }, false },
        { "cassette cut inside its last block", [&] { Bytes b = join(blocks); b.resize(b.size() - 40); return b; }, true },
        { "block content is no clip", [&] { return join({ blocks[0], testsupport::compressedBlock(noise(200)), blocks[2] }); }, false },
        { "clip block cut inside its frames", [&] {
             platform::MemoryStream packed(blocks[1]);
             platform::MemoryStream content;
             DecompressBlock(&packed, &content);
             Bytes cut = content.bytes();
             cut.resize(cut.size() - 3);
             return join({ blocks[0], testsupport::compressedBlock(cut), blocks[2] });
         }, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        platform::MemoryStream s(c.bytes());
        play(&s);
        for (int i = 0; i < 40; ++i)
            tick(200);
        EXPECT_EQ(log.count("error"), 1u);
        EXPECT_EQ(log.count("done") > 0, c.firstClipPlays);
        EXPECT_EQ(log.count("finish"), 0u);
        EXPECT_NE(log.message.find("Chyba při načítání souboru."), std::string::npos) << log.message;
        EXPECT_FALSE(player->Playing());

        // Starting again reads up to the damage again and says so once more.
        log.take();
        player->Restart();
        player->SetPlaying(true);
        for (int i = 0; i < 40; ++i)
            tick(200);
        EXPECT_EQ(log.count("error"), 1u);
        log.take();
        player->SetStream(nullptr);
    }
}

TEST_F(TimerRig, WaveAndMusicObjectsPlayOnlyWhenTheirSwitchIsOn)
{
    platform::SoundDevice& device = platform::sharedSoundDevice();
    ASSERT_TRUE(device.isOpen()) << device.error();
    auto midi = std::make_shared<platform::RecordingMidiOutput>();
    platform::setDefaultMidiOutput(midi);
    Film film;
    platform::MemoryStream s(film.bytes);

    play(&s);
    ASSERT_TRUE(tickUntil("finish"));
    EXPECT_FALSE(device.isPlaying()) << "sound off";
    EXPECT_FALSE(MusicSlot().HasMusic()) << "music off";

    log.take();
    player->SetSoundOn(true);
    player->SetMusicOn(true);
    player->Restart();
    player->SetPlaying(true);
    tick();
    tick();
    EXPECT_TRUE(device.isPlaying()) << "the door wave of clip 1's first frame";
    ASSERT_TRUE(tickUntil("done"));
    for (int i = 0; i < 4 && !MusicSlot().HasMusic(); ++i)
        tick(200);
    ASSERT_TRUE(MusicSlot().HasMusic());
    EXPECT_FALSE(MusicSlot().Paused());
    player->SetPlaying(false);
    EXPECT_TRUE(MusicSlot().Paused()) << "a stopped player holds its music";
    player->SetPlaying(true);
    EXPECT_FALSE(MusicSlot().Paused());
    player->SetMusicOn(false);
    EXPECT_TRUE(MusicSlot().Paused());

    player->Restart();
    EXPECT_FALSE(device.isPlaying()) << "a new start ends the wave";
    player.reset();
    StopMusic();
    SetMusicPlaying(false);  // with no music left, the hold is forgotten
    platform::setDefaultMidiOutput(nullptr);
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
