#include "engine/core/cassette/clipplayerCore.h"

#include "engine/core/actors/Actors.h"
#include "engine/core/cassette/clipXplayerCassette.h"
#include "engine/core/files/ReadFailure.h"
#include "engine/core/geometry/VectCnst.h"
#include "engine/core/shot/ActList.h"
#include "platform/midi/MidiOutput.h"
#include "platform/midi/RecordingMidiOutput.h"
#include "platform/sound/SoundDevice.h"
#include "tests/support/CassetteFixture.h"
#include "tests/support/DemoHome.h"
#include "tests/support/FilmCassette.h"
#include "tests/support/PlayerFilm.h"

#include <QImage>
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <thread>

using namespace engine;
using testsupport::kCamA;
using testsupport::kCamB;
using testsupport::PlayerFilm;

namespace {

constexpr int kWidth = 320;
constexpr int kHeight = 240;

int32_t heroX(TActList* list, int32_t index)
{
    tactor* actor = list->GetActor(index);
    return actor ? actor->Start.X : INT32_MIN;
}

// The editor's player with a counter that never ticks by itself: each tick
// sets the count the frame follows.
class TestPlayer : public ::testing::Test {
protected:
    void SetUp() override
    {
        composer.SetSize(kWidth, kHeight);
        player.Counter.Sleep = [](int64_t, const std::atomic<bool>& stop) {
            while (!stop)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        };
        player.OnDone = [this] { ++done; };
        player.OnError = [this](const std::string& m) {
            ++errors;
            message = m;
        };
        player.OnFrameReady = [this] { ++shown; };
    }
    void TearDown() override { player.SetStream(nullptr); }

    // Ticks until the player plays a loaded clip.
    void loadClip()
    {
        for (int i = 0; i < 5 && player.State() != TZoClipPlayerCore::psPlay; ++i)
            player.TimerTimer();
        ASSERT_EQ(player.State(), TZoClipPlayerCore::psPlay);
    }
    void tickAt(int32_t count)
    {
        player.Counter.SetCount(count);
        player.TimerTimer();
    }
    QImage picture() { return composer.OutBitmap()->copy(0, 0, kWidth, kHeight); }

    TFrameComposer composer;
    TZoClipPlayerCore player { &composer };
    int done = 0;
    int errors = 0;
    int shown = 0;
    std::string message;
};

TEST_F(TestPlayer, ReadsTheHeaderThenAClipThenPlaysThroughItsStates)
{
    PlayerFilm film;
    platform::MemoryStream s(film.bytes);
    std::vector<bool> playing;
    player.OnPlaying = [&](bool p) { playing.push_back(p); };
    player.SetStream(&s);
    EXPECT_EQ(player.State(), TZoClipPlayerCore::psHeader);
    EXPECT_TRUE(player.Playing());
    player.SetPlaying(false);
    EXPECT_TRUE(player.Playing()) << "ignored while a block is read";
    player.TimerTimer();
    EXPECT_EQ(player.State(), TZoClipPlayerCore::psClip);
    player.TimerTimer();
    EXPECT_EQ(player.State(), TZoClipPlayerCore::psIdle);
    EXPECT_EQ(composer.Titl(), "") << "cleared with \"-\"";
    player.TimerTimer();
    EXPECT_EQ(player.State(), TZoClipPlayerCore::psPlay);
    player.TimerTimer();
    EXPECT_TRUE(player.Counter.Running());
    EXPECT_TRUE(composer.Active());

    player.SetPlaying(false);
    EXPECT_EQ(player.State(), TZoClipPlayerCore::psIdle);
    EXPECT_FALSE(player.Counter.Running()) << "stopping ends the counter's thread";
    EXPECT_FALSE(composer.Active());
    EXPECT_EQ(playing, (std::vector<bool> { true, false }));
    player.OnPlaying = nullptr;

    player.SetStream(nullptr);
    player.SetPlaying(true);
    EXPECT_FALSE(player.Playing()) << "nothing to play";
}

TEST_F(TestPlayer, ShowsTheManagersPicturesWhereBothReadARecord)
{
    PlayerFilm film;
    platform::MemoryStream s(film.bytes);
    player.SetStream(&s);
    loadClip();

    platform::MemoryStream ms(film.bytes);
    TCassettePlayer manager;
    manager.Composer().SetSize(kWidth, kHeight);
    manager.SetStream(&ms);
    manager.SetCassetteFull(true);
    ASSERT_TRUE(manager.ReadHeader());
    int32_t first = 0;
    ASSERT_FALSE(manager.RenderAt(first)) << "loads clip 1";

    struct Case {
        int32_t count;
        int32_t heroX;
        TCameraPart camera;
        std::string title;
    };
    TCameraPart halfway;
    InterpolateCamera(kCamA, kCamB, 10, 20, halfway);
    const Case cases[] = {
        { 0, -300, kCamA, "Hello" },
        { 10, -225, kCamA, "Hello" },
        { 20, -150, kCamA, "Hello" },
        { 30, -75, halfway, "Hello" },
        { 40, 0, kCamB, "" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        const int before = shown;
        tickAt(c.count);
        EXPECT_EQ(shown, before + 1);
        EXPECT_EQ(heroX(player.Actors(), 0), c.heroX);
        EXPECT_EQ(composer.Camera, c.camera);
        EXPECT_EQ(composer.Titl(), c.title);
        int32_t at = c.count;
        ASSERT_TRUE(manager.RenderAt(at));
        EXPECT_EQ(picture(), manager.Composer().OutBitmap()->copy(0, 0, kWidth, kHeight));
    }
    EXPECT_EQ(done, 0) << "frame 4's record is still to come";
    EXPECT_EQ(errors, 0);
}

TEST_F(TestPlayer, TheCompiledDemoFilmFrameByFrameShowsTheManagersPictures)
{
    const std::vector<uint8_t> bytes = testsupport::compileDemoCassette();
    ASSERT_FALSE(bytes.empty());

    platform::MemoryStream s(bytes);
    player.SetStream(&s);
    platform::MemoryStream ms(bytes);
    TCassettePlayer manager;
    manager.Composer().SetSize(kWidth, kHeight);
    manager.SetStream(&ms);
    manager.SetCassetteFull(true);
    ASSERT_TRUE(manager.ReadHeader());

    int frames = 0;
    for (int clip = 0; clip < 3; ++clip) {
        SCOPED_TRACE(clip);
        loadClip();
        int32_t at = 0;
        ASSERT_FALSE(manager.RenderAt(at)) << "the manager loads the clip";
        for (int32_t t = 0; player.State() == TZoClipPlayerCore::psPlay; t += 20, ++frames) {
            SCOPED_TRACE(t);
            const int before = shown;
            tickAt(t);
            EXPECT_EQ(shown, before + 1) << "one picture per tick";
            int32_t p = t;
            ASSERT_TRUE(manager.RenderAt(p));
            ASSERT_EQ(picture(), manager.Composer().OutBitmap()->copy(0, 0, kWidth, kHeight));
            EXPECT_EQ(composer.Titl(), manager.Composer().Titl());
        }
    }
    // As many pictures as the manager's player shows (FilmRoadTest).
    EXPECT_EQ(frames, 19 + 9 + 15);
    EXPECT_EQ(done, 3);
    EXPECT_EQ(errors, 0);
}

TEST_F(TestPlayer, ReadsOneRecordPerFrameChangeAndAgainOnStepZero)
{
    PlayerFilm film;
    platform::MemoryStream s(film.bytes);
    player.SetStream(&s);
    loadClip();
    tickAt(0);  // record of frame 1
    EXPECT_EQ(heroX(player.Actors(), 0), -300);
    tickAt(60);  // three frames on: one record only (frame 2)
    EXPECT_EQ(heroX(player.Actors(), 0), -150);
    tickAt(70);
    EXPECT_EQ(heroX(player.Actors(), 0), -75) << "the passage to frame 2's state";
    tickAt(60);  // step 0 of the frame already read: the next record
    EXPECT_EQ(heroX(player.Actors(), 0), 0);
    EXPECT_EQ(composer.Titl(), "") << "frame 3's \"*\"";
}

TEST_F(TestPlayer, PlaysBothClipsAndThenWaitsForMore)
{
    PlayerFilm film;
    platform::MemoryStream s(film.bytes);
    player.SetStream(&s);
    loadClip();
    for (int32_t t = 0; player.State() == TZoClipPlayerCore::psPlay; t += 20)
        tickAt(t);
    EXPECT_EQ(done, 1);
    loadClip();
    EXPECT_EQ(player.Actors()->CountChildren(), 2) << "clip 2 reuses the hero";
    for (int32_t t = 0; player.State() == TZoClipPlayerCore::psPlay; t += 20)
        tickAt(t);
    EXPECT_EQ(done, 2);
    for (int i = 0; i < 3; ++i)
        player.TimerTimer();
    EXPECT_EQ(player.State(), TZoClipPlayerCore::psClip) << "no end: the read is tried on every tick";
    EXPECT_EQ(errors, 0);
}

TEST_F(TestPlayer, AGrowingStreamWaitsForItsBlocks)
{
    PlayerFilm film;
    platform::MemoryStream s;
    player.SetStream(&s);
    const auto blocks = film.cassette.Blocks();
    player.TimerTimer();
    EXPECT_EQ(player.State(), TZoClipPlayerCore::psHeader);
    s.Write(blocks[0].data(), int64_t(blocks[0].size()));
    s.Write(blocks[1].data(), 10);
    player.TimerTimer();
    player.TimerTimer();
    EXPECT_EQ(player.State(), TZoClipPlayerCore::psClip) << "half a block";
    // Appended as a download appends, at the end.
    s.SetPosition(s.Size());
    s.Write(blocks[1].data() + 10, int64_t(blocks[1].size()) - 10);
    player.TimerTimer();
    EXPECT_EQ(player.State(), TZoClipPlayerCore::psIdle);
    EXPECT_EQ(errors, 0);
}

TEST_F(TestPlayer, ADamagedCassetteStopsWithOneReadError)
{
    PlayerFilm film;
    const auto blocks = film.cassette.Blocks();
    // A clip block that claims 40000 objects: the count is unsigned and the
    // format allows 32767.
    std::vector<uint8_t> many { 0x40, 0x9C };
    many.resize(40000 * 5 + 2);
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
    };
    std::vector<uint8_t> spoiled = blocks[0];
    spoiled.insert(spoiled.end(), blocks[1].begin(), blocks[1].end());
    spoiled[blocks[0].size() + 24] ^= 0xFF;  // the block magic
    std::vector<uint8_t> counted = blocks[0];
    const auto manyBlock = testsupport::compressedBlock(many);
    counted.insert(counted.end(), manyBlock.begin(), manyBlock.end());
    const Case cases[] = { { "wrong magic", spoiled }, { "object count over 32767", counted } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        errors = 0;
        platform::MemoryStream s(c.bytes);
        player.SetStream(&s);
        for (int i = 0; i < 5; ++i)
            player.TimerTimer();
        EXPECT_EQ(errors, 1);
        EXPECT_NE(message.find("Chyba"), std::string::npos) << message;
        EXPECT_FALSE(player.Playing());
        EXPECT_FALSE(player.Counter.Running());
        player.SetPlaying(true);
        EXPECT_FALSE(player.Playing()) << "a damaged cassette does not play";
    }
}

// A stream that holds the whole cassette and ends before the clips its
// header counts, at a block's end or a few bytes after it, is damaged; a
// stream still on its way, or one with every clip, waits for more.
TEST_F(TestPlayer, ACompleteCassetteThatEndsBeforeItsLastClipIsDamaged)
{
    PlayerFilm film;
    const std::vector<size_t> blocks = testsupport::cassetteBlockOffsets(film.bytes);
    ASSERT_EQ(blocks.size(), 3u);
    const auto upTo = [&](size_t size) { return std::vector<uint8_t>(film.bytes.begin(), film.bytes.begin() + std::ptrdiff_t(size)); };
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        bool full;
        int clips;  // clip blocks played
        std::optional<size_t> damagedAt;  // the read error's position
    };
    const Case cases[] = {
        { "cut at the end of clip 1", upTo(blocks[2]), true, 1, blocks[2] },
        { "cut 10 bytes into clip 2", upTo(blocks[2] + 10), true, 1, blocks[2] },
        { "cut inside the header", upTo(20), true, 0, 0 },
        { "cut at the end of clip 1, still coming", upTo(blocks[2]), false, 1, std::nullopt },
        { "whole", film.bytes, true, 2, std::nullopt },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        done = errors = 0;
        message.clear();
        platform::MemoryStream s(c.bytes);
        player.SetCassetteFull(c.full);
        player.SetStream(&s);
        for (int i = 0; i < 200 && errors == 0; ++i)
            tickAt(20 * i);
        EXPECT_EQ(done, c.clips);
        EXPECT_EQ(errors, c.damagedAt ? 1 : 0);
        if (c.damagedAt) {
            EXPECT_EQ(message, std::string(kReadFailedText) + "\n\rSoubor je poškozen nebo má neplatný formát\r[P:" + std::to_string(*c.damagedAt)
                          + " S:" + std::to_string(c.bytes.size()) + "]");
            EXPECT_FALSE(player.Playing());
        } else {
            EXPECT_EQ(player.State(), TZoClipPlayerCore::psClip) << "waits for another clip";
        }
    }
    player.SetCassetteFull(false);
}

TEST(TestPlayerSound, WavesAndMusicAlwaysPlay)
{
    platform::SoundDevice& device = platform::sharedSoundDevice();
    ASSERT_TRUE(device.isOpen()) << device.error();
    platform::setDefaultMidiOutput(std::make_shared<platform::RecordingMidiOutput>());
    PlayerFilm film;
    platform::MemoryStream s(film.bytes);
    TFrameComposer composer;
    composer.SetSize(kWidth, kHeight);
    TZoClipPlayerCore player(&composer);
    player.Counter.Sleep = [](int64_t, const std::atomic<bool>& stop) {
        while (!stop)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    };
    player.SetStream(&s);
    bool waved = false;
    for (int32_t i = 0, t = 0; i < 40 && !MusicSlot().HasMusic(); ++i) {
        if (player.State() == TZoClipPlayerCore::psPlay) {
            player.Counter.SetCount(t);
            t += 20;
        } else {
            t = 0;
        }
        player.TimerTimer();
        waved = waved || device.isPlaying();
    }
    EXPECT_TRUE(waved) << "the door wave of clip 1's start";
    EXPECT_TRUE(MusicSlot().HasMusic()) << "the tune of clip 2";
    player.SetStream(nullptr);
    StopMusic();
    SetMusicPlaying(false);  // with no music left, the hold is forgotten
    platform::sharedSoundDevice().stop();
    platform::setDefaultMidiOutput(nullptr);
}

}
