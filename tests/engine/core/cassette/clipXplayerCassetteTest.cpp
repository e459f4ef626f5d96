#include "engine/core/cassette/clipXplayerCassette.h"

#include "engine/core/actors/Actors.h"
#include "engine/core/cassette/compStrm.h"
#include "engine/core/cassette/mymemorystream.h"
#include "engine/core/files/ReadFailure.h"
#include "engine/core/shot/ActList.h"
#include "engine/core/shot/CamTrack.h"
#include "platform/clock/Clock.h"
#include "platform/midi/MidiOutput.h"
#include "platform/midi/RecordingMidiOutput.h"
#include "platform/sound/SoundDevice.h"
#include "tests/support/ActorFixture.h"
#include "tests/support/CassetteFixture.h"
#include "tests/support/FilmCassette.h"
#include "tests/support/PlayerFilm.h"

#include <QImage>
#include <gtest/gtest.h>

#include <functional>

using namespace engine;
using testsupport::CassetteBuilder;
using testsupport::kCamA;
using testsupport::kCamB;
using testsupport::kDusk;
using testsupport::PlayerFilm;
using testsupport::slideAt;

namespace {

using Bytes = std::vector<uint8_t>;
using Entries = std::vector<std::string>;

constexpr int kWidth = 392;
constexpr int kHeight = 276;
const std::string kHeader = "header Film|Author|Info 2 8";

// What a player reports, in order.
struct Reports {
    void attach(TCassettePlayer& p)
    {
        p.OnHeader = [this](const TCassetteHeader& h) {
            entries.push_back("header " + h.GetTitle() + "|" + h.GetAuthor() + "|" + h.GetInfo() + " " + std::to_string(h.ClipCount) + " "
                              + std::to_string(h.TotalLength));
        };
        p.OnDone = [this] { entries.push_back("done"); };
        p.OnFinish = [this] { entries.push_back("finish"); };
        p.OnTitle = [this](const std::string& s) { entries.push_back("title " + s); };
        p.OnError = [this](const std::string& m) {
            entries.push_back("error");
            message = m;
        };
    }
    Entries take() { return std::exchange(entries, {}); }
    size_t count(const std::string& entry) const { return size_t(std::count(entries.begin(), entries.end(), entry)); }

    Entries entries;
    std::string message;
};

int32_t actorCount(const TCassettePlayer& p) { return p.Actors()->CountChildren(); }

int32_t actorX(const TCassettePlayer& p, int32_t index)
{
    tactor* actor = p.Actors()->GetActor(index);
    return actor ? actor->Start.X : INT32_MIN;
}

TCameraPart cameraX(int16_t x) { return { x, 0, 500, 300, 0, 0 }; }

// A headless player at the control's size on a clock the test moves,
// counting the frames it composes.
class CorePlayer : public ::testing::Test {
protected:
    void SetUp() override
    {
        platform::setClock(&clock);
        player.Composer().SetSize(kWidth, kHeight);
        reports.attach(player);
        player.OnFrameReady = [this] { ++shown; };
    }
    void TearDown() override
    {
        player.SetStream(nullptr);
        platform::setClock(nullptr);
    }

    void play(platform::Stream* s, bool full = true)
    {
        player.SetStream(s);
        player.SetCassetteFull(full);
        player.SetPlaying(true);
    }
    void step(int64_t ms = 0)
    {
        clock.advanceMs(ms);
        player.Step();
    }
    // Steps 200 ms apart until the reports hold entry times times or
    // steps run out.
    bool stepUntil(const std::string& entry, size_t times = 1)
    {
        for (int i = 0; i < 100 && reports.count(entry) < times; ++i)
            step(200);
        return reports.count(entry) >= times;
    }
    // Renders position p as the export does, loading clip blocks on the way;
    // false at the end.
    bool renderTo(int32_t p)
    {
        while (!player.RenderAt(p))
            if (p < 0)
                return false;
        return true;
    }

    platform::ManualClock clock;
    TCassettePlayer player;
    Reports reports;
    int shown = 0;
};

// Pixels that differ from the top-left corner's colour, the background.
QRect figureBounds(const QImage& image)
{
    const QRgb background = image.pixel(0, 0);
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != background)
                box |= QRect(x, y, 1, 1);
    return box;
}

}

TEST_F(CorePlayer, RenderingFrameByFrameShowsEachRecordAndInterpolatesBetween)
{
    PlayerFilm film;
    platform::MemoryStream s(film.bytes);
    int holds = 0;
    int painted = 0;
    player.OnHold = [&] { ++holds; };
    player.OnPaintFrame = [&] { ++painted; };
    player.SetStream(&s);
    player.SetCassetteFull(true);
    ASSERT_TRUE(player.ReadHeader());
    EXPECT_EQ(reports.take(), Entries { kHeader });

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
        { 10, -225, kCamA, "Hello", {} },
        { 20, -150, kCamA, "Hello", {} },
        { 30, -75, halfway, "Hello", {} },
        { 40, 0, kCamB, "", { "title *" } },
        { 60, 150, kCamB, "", {} },
        // The next clip begins on the running frame 3 and reads its frame 1.
        { 61, -300, kCamA, "", { "done" } },
        { 70, -250, kCamA, "", {} },
        { 80, -200, kCamA, "", {} },
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.position);
        const int before = painted;
        ASSERT_TRUE(renderTo(s.position));
        EXPECT_EQ(painted, before + 1) << "OnPaintFrame once per frame drawn";
        EXPECT_EQ(player.Composer().Tick, s.position);
        EXPECT_EQ(actorX(player, s.position < 61 ? 0 : 1), s.heroX);
        EXPECT_EQ(player.Composer().Camera, s.camera);
        EXPECT_EQ(player.Composer().Titl(), s.title);
        EXPECT_EQ(reports.take(), s.reports);
    }
    EXPECT_TRUE(SameAtmosphere(player.Composer().Atmosphere, kDusk));
    EXPECT_EQ(holds, 2) << "each block RenderAt loads holds the driver";
    EXPECT_FALSE(player.Stepping());

    int32_t end = 81;
    EXPECT_FALSE(player.RenderAt(end));
    EXPECT_EQ(end, -1) << "no block after the last clip";
    EXPECT_EQ(reports.take(), (Entries { "done", "finish" }));
    EXPECT_FALSE(player.Playing());
}

TEST_F(CorePlayer, AFilmCassettePlaysHeadlessFrameByFrameIntoPictures)
{
    const std::vector<int> lengths { 9, 5 };
    platform::MemoryStream s(testsupport::filmCassetteBytes(lengths));
    player.Composer().SetAAlias(1);
    player.SetStream(&s);
    player.SetCassetteFull(true);
    ASSERT_TRUE(player.ReadHeader());

    // Every frame of every clip, each a picture of the walker.
    std::vector<QImage> frames;
    for (int32_t frame = 0;; ++frame) {
        int32_t position = 20 * frame;
        if (!player.RenderAt(position)) {
            if (position < 0)
                break;
            frame = -1;  // the next clip starts from its first frame
            continue;
        }
        ASSERT_NE(player.Composer().OutBitmap(), nullptr);
        frames.push_back(player.Composer().OutBitmap()->copy(0, 0, kWidth, kHeight));
    }
    // A clip of L frames shows L - 1: its last only ends it.
    ASSERT_EQ(frames.size(), size_t(8 + 4));
    EXPECT_EQ(reports.take(), (Entries { "header Corvanta|1|2 2 14", "done", "done", "done", "finish" }));

    for (size_t i = 1; i < frames.size(); ++i) {
        SCOPED_TRACE(i);
        ASSERT_FALSE(figureBounds(frames[i]).isEmpty());
        EXPECT_NE(frames[i], frames[i - 1]) << "the walker moves every frame";
    }
    // The camera holds through clip 1 while the walker goes 105 units right.
    EXPECT_GT(figureBounds(frames[7]).left(), figureBounds(frames[0]).left() + 8);
}

TEST_F(CorePlayer, AStepFollowsTheClockAndReadsEveryRecordItMissed)
{
    // Frame k has the title "#k" and a camera CX = 100 k.
    auto hero = testsupport::makeWalker(1);
    std::vector<std::unique_ptr<tSlide>> keep;
    std::vector<CassetteBuilder::Frame> frames;
    for (int16_t f = 0; f < 7; ++f) {
        keep.push_back(slideAt({ 0, 0, 0 }));
        frames.push_back({ f ? "#" + std::to_string(f) : "", cameraX(int16_t(100 * f)), DefaultAtmosphere, { keep.back().get() } });
    }
    CassetteBuilder b;
    b.AddClip({ { hero.get(), tkActor } }, frames);
    platform::MemoryStream s(b.Bytes());
    std::vector<std::pair<int32_t, int32_t>> rates;
    player.OnFrmps = [&](int32_t ticks, int32_t steps) { rates.emplace_back(ticks, steps); };
    play(&s);
    step();
    step();
    ASSERT_EQ(actorCount(player), 1) << "header and clip read";
    reports.take();

    TCameraPart passage;
    InterpolateCamera(cameraX(100), cameraX(400), 12, 20, passage);
    struct Tick {
        int64_t after;
        int32_t tick;
        bool draws;
        Entries titles;
        TCameraPart camera;
    };
    const Tick ticks[] = {
        { 10, 0, false, {}, cameraX(0) },
        { 10, 2, true, { "title #1" }, cameraX(0) },
        { 10, 2, false, {}, cameraX(0) },
        // Three frames on: every record is read, and the passage starts from
        // the camera before the first of them.
        { 590, 62, true, { "title #2", "title #3", "title #4" }, cameraX(100) },
        { 100, 72, true, {}, passage },
        { 400, 112, true, { "title #5", "title #6" }, cameraX(400) },
    };
    for (const Tick& t : ticks) {
        SCOPED_TRACE(t.tick);
        const int before = shown;
        step(t.after);
        EXPECT_EQ(player.Composer().Tick, t.tick);
        EXPECT_EQ(shown - before, t.draws ? 1 : 0);
        EXPECT_EQ(reports.take(), t.titles);
        EXPECT_EQ(player.Composer().Camera, t.camera);
    }
    EXPECT_EQ(player.Composer().Titl(), "6");
    EXPECT_EQ(rates, (std::vector<std::pair<int32_t, int32_t>> { { 2, 1 }, { 112, 4 } })) << "once a second of clock";

    player.SetPlaying(false);
    EXPECT_TRUE(player.Step()) << "a stopped player asks its driver to rest";
    player.SetPlaying(true);
    player.RunClock(true);
    EXPECT_TRUE(player.Step());
    player.RunClock(false);
    step(20);
    EXPECT_EQ(reports.take(), Entries { "done" });
}

TEST_F(CorePlayer, AtItsEndACassetteFinishesOnceOrPlaysAgain)
{
    // The second film's frame records are one byte each.
    PlayerFilm film;
    CassetteBuilder bare;
    bare.AddClip({}, { {}, {}, {} });
    struct Case {
        const char* what;
        Bytes bytes;
        bool loop;
        Entries firstRound;
    };
    const Case cases[] = {
        { "without loop", film.bytes, false, { kHeader, "title #Hello", "title *", "done", "done", "finish" } },
        { "one-byte records", bare.Bytes(), false, { "header Film|Author|Info 1 3", "done", "finish" } },
        { "with loop", film.bytes, true, { kHeader, "title #Hello", "title *", "done", "done", kHeader } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        platform::MemoryStream s(c.bytes);
        player.SetLoop(c.loop);
        play(&s);
        ASSERT_TRUE(c.loop ? stepUntil(kHeader, 2) : stepUntil("finish"));
        EXPECT_EQ(reports.take(), c.firstRound);
        EXPECT_EQ(player.Playing(), c.loop);

        // Restarted from its header: it plays again with Loop, and stands at
        // its first frame without.
        for (int i = 0; i < 10; ++i)
            step(200);
        const Entries after = reports.take();
        ASSERT_FALSE(after.empty());
        EXPECT_EQ(after[0], c.loop ? "title #Hello" : c.firstRound[0]);
        if (!c.loop) {
            EXPECT_EQ(after.size(), 1u) << "nothing plays";
            EXPECT_EQ(player.Composer().Tick, 0);
        }
        player.SetStream(nullptr);
    }
}

TEST_F(CorePlayer, AGrowingStreamWaitsForEachBlockAndEndsOnlyWhenComplete)
{
    PlayerFilm film;
    const std::vector<Bytes> blocks = film.cassette.Blocks();
    TMymemoryStream grow;
    // Appends as a download does, under the stream's lock.
    const auto arrive = [&](const uint8_t* data, size_t n) {
        grow.Lock();
        const int64_t at = grow.Position();
        grow.Seek(0, platform::SeekOrigin::End);
        grow.WriteBuffer(data, int64_t(n));
        grow.SetPosition(at);
        grow.Unlock();
    };
    play(&grow, false);
    step();
    EXPECT_TRUE(reports.take().empty());
    arrive(blocks[0].data(), blocks[0].size());
    step();
    EXPECT_EQ(reports.take(), Entries { kHeader });
    if (grow.Size() < TCassettePlayer::kMinGrowingStream) {
        step(200);
        EXPECT_EQ(actorCount(player), 0) << "fewer than 1000 bytes: waits";
    }

    const size_t half = blocks[1].size() / 2;
    arrive(blocks[1].data(), half);
    step(200);
    step(200);
    EXPECT_EQ(actorCount(player), 0) << "a block cut short: waits";
    arrive(blocks[1].data() + half, blocks[1].size() - half);
    step(200);
    ASSERT_EQ(actorCount(player), 1);

    ASSERT_TRUE(stepUntil("done"));
    step(200);
    EXPECT_EQ(actorCount(player), 1) << "waits at the end of the bytes";
    arrive(blocks[2].data(), blocks[2].size());
    step(200);
    EXPECT_EQ(actorCount(player), 2);

    for (int i = 0; i < 10; ++i)
        step(200);
    EXPECT_EQ(reports.count("finish"), 0u) << "without word that the stream is complete nothing ends";
    player.SetCassetteFull(true);
    EXPECT_TRUE(stepUntil("finish"));
    EXPECT_EQ(reports.count("error"), 0u);
}

TEST_F(CorePlayer, ACompleteCassetteUnderAThousandBytesPlays)
{
    CassetteBuilder b;
    b.AddClip({}, { {}, {}, {} });
    const Bytes bytes = b.Bytes();
    ASSERT_LT(bytes.size(), size_t(TCassettePlayer::kMinGrowingStream));

    platform::MemoryStream growing(bytes);
    play(&growing, false);
    for (int i = 0; i < 5; ++i)
        step(200);
    EXPECT_EQ(reports.take(), Entries { kHeader.substr(0, kHeader.size() - 3) + "1 3" }) << "a growing stream that short waits";

    platform::MemoryStream whole(bytes);
    play(&whole);
    ASSERT_TRUE(stepUntil("finish"));
    EXPECT_EQ(reports.count("done"), 1u);
}

TEST_F(CorePlayer, ADamagedCassetteStopsItAndIsReportedOnce)
{
    PlayerFilm film;
    const std::vector<Bytes> blocks = film.cassette.Blocks();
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
    struct Case {
        const char* what;
        Bytes bytes;
        bool firstClipPlays;
    };
    const Case cases[] = {
        { "header does not unpack", join({ spoilt(blocks[0], 40), blocks[1], blocks[2] }), false },
        { "clip data do not unpack", join({ blocks[0], blocks[1], spoilt(blocks[2], 60) }), true },
        { "block content is no clip", join({ blocks[0], testsupport::compressedBlock(testsupport::noise(200)), blocks[2] }), false },
        { "wrong block magic", join({ blocks[0], spoilt(blocks[1], 24), blocks[2] }), false },
        { "cassette cut inside its last block", [&] { Bytes b = join(blocks); b.resize(b.size() - 40); return b; }(), true },
        { "clip block cut inside its frames", [&] {
             platform::MemoryStream packed(blocks[1]);
             platform::MemoryStream content;
             DecompressBlock(&packed, &content);
             Bytes cut = content.bytes();
             cut.resize(cut.size() - 3);
             return join({ blocks[0], testsupport::compressedBlock(cut), blocks[2] });
         }(), false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        platform::MemoryStream s(c.bytes);
        play(&s);
        for (int i = 0; i < 40; ++i)
            step(200);
        EXPECT_EQ(reports.count("error"), 1u);
        EXPECT_EQ(reports.count("done") > 0, c.firstClipPlays);
        EXPECT_EQ(reports.count("finish"), 0u);
        EXPECT_NE(reports.message.find("Chyba při načítání souboru."), std::string::npos) << reports.message;
        EXPECT_FALSE(player.Playing());
        EXPECT_FALSE(player.Stepping());

        // Starting again reads up to the damage again and says so once more.
        reports.take();
        player.Restart();
        player.SetPlaying(true);
        for (int i = 0; i < 40; ++i)
            step(200);
        EXPECT_EQ(reports.count("error"), 1u);
        reports.take();
    }

    // RenderAt reports the damage once and ends the film.
    platform::MemoryStream s(cases[2].bytes);
    player.SetStream(&s);
    ASSERT_TRUE(player.ReadHeader());
    int32_t position = 0;
    EXPECT_FALSE(player.RenderAt(position));
    EXPECT_EQ(position, -1);
    position = 0;
    EXPECT_FALSE(player.RenderAt(position));
    EXPECT_EQ(reports.count("error"), 1u);
}

// A complete cassette cut at any byte, rendered as the export renders it:
// the whole clip blocks before the cut play, then the read error at the
// start of the block the cut falls in is reported once. A cut at a block's
// end, or fewer than kNearEnd bytes after it, leaves fewer clips than the
// header counts: damaged too, never the film's end.
TEST_F(CorePlayer, ACassetteCutAtEveryByteStopsAtTheCutBlock)
{
    PlayerFilm film;
    const std::vector<size_t> blocks = testsupport::cassetteBlockOffsets(film.bytes);
    ASSERT_EQ(blocks.size(), 3u);
    // Only the errors matter here, not the pictures.
    player.Composer().Enabled = false;
    for (size_t size = 0; size <= film.bytes.size(); ++size) {
        SCOPED_TRACE(size);
        reports.take();
        reports.message.clear();
        platform::MemoryStream s(Bytes(film.bytes.begin(), film.bytes.begin() + std::ptrdiff_t(size)));
        player.SetStream(&s);
        player.SetCassetteFull(true);
        if (player.ReadHeader()) {
            for (int32_t frame = 0, guard = 0; guard < 100; ++frame, ++guard) {
                int32_t position = 20 * frame;
                if (!player.RenderAt(position)) {
                    if (position < 0)
                        break;
                    frame = -1;
                }
            }
        }
        // The block the cut falls in and how much of it is there.
        size_t cutBlock = 0;
        while (cutBlock + 1 < blocks.size() && blocks[cutBlock + 1] <= size)
            ++cutBlock;
        const bool whole = size == film.bytes.size();
        const bool damaged = !whole;
        EXPECT_EQ(reports.count(kHeader), cutBlock > 0 || whole ? 1u : 0u);
        EXPECT_EQ(reports.count("done"), whole ? 3u : cutBlock);
        EXPECT_EQ(reports.count("error"), damaged ? 1u : 0u);
        EXPECT_EQ(reports.count("finish"), damaged ? 0u : 1u);
        if (damaged) {
            EXPECT_EQ(reports.message, std::string(kReadFailedText) + "\n\rSoubor je poškozen nebo má neplatný formát\r[P:"
                          + std::to_string(blocks[cutBlock]) + " S:" + std::to_string(size) + "]");
        }
        EXPECT_FALSE(player.Playing());
        player.SetStream(nullptr);
    }
}

// Stepped as the manager plays it: a complete cassette that ends after a
// whole clip block, with nothing or a few bytes more, before the clips its
// header counts is damaged, with Loop or without; a cassette with all its
// clips still ends at a few bytes more.
TEST_F(CorePlayer, ACassetteThatEndsBeforeTheClipsItsHeaderCountsIsDamaged)
{
    PlayerFilm film;
    const std::vector<size_t> blocks = testsupport::cassetteBlockOffsets(film.bytes);
    ASSERT_EQ(blocks.size(), 3u);
    const auto upTo = [&](size_t size) { return Bytes(film.bytes.begin(), film.bytes.begin() + std::ptrdiff_t(size)); };
    Bytes padded = film.bytes;
    padded.resize(padded.size() + size_t(TCassettePlayer::kNearEnd) - 1, 0xEE);
    struct Case {
        const char* what;
        Bytes bytes;
        bool loop;
        bool damaged;
    };
    const Case cases[] = {
        { "cut at the end of clip 1", upTo(blocks[2]), false, true },
        { "cut 31 bytes into clip 2", upTo(blocks[2] + 31), false, true },
        { "cut at the end of clip 1, looping", upTo(blocks[2]), true, true },
        { "whole, 31 bytes more", padded, false, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        reports.take();
        reports.message.clear();
        platform::MemoryStream s(c.bytes);
        player.SetLoop(c.loop);
        play(&s);
        for (int i = 0; i < 60 && reports.count("error") == 0 && reports.count("finish") == 0; ++i)
            step(200);
        EXPECT_EQ(reports.count("done"), c.damaged ? 1u : 2u);
        EXPECT_EQ(reports.count("error"), c.damaged ? 1u : 0u);
        EXPECT_EQ(reports.count("finish"), c.damaged ? 0u : 1u);
        EXPECT_EQ(reports.count(kHeader), 1u) << "not started again";
        if (c.damaged) {
            EXPECT_EQ(reports.message, std::string(kReadFailedText) + "\n\rSoubor je poškozen nebo má neplatný formát\r[P:"
                          + std::to_string(blocks[2]) + " S:" + std::to_string(c.bytes.size()) + "]");
            EXPECT_FALSE(player.Stepping());
        }
        EXPECT_FALSE(player.Playing());
        player.SetStream(nullptr);
    }
    player.SetLoop(false);
}

TEST_F(CorePlayer, ATrackWhoseActorIsMissingLeavesTheOtherTracksRight)
{
    // Track 0 names an actor the cassette lacks; its change records come
    // first in every frame and must be passed over, not given to the hero.
    auto hero = testsupport::makeWalker(2);
    CassetteBuilder b;
    std::vector<std::unique_ptr<tSlide>> keep;
    std::vector<CassetteBuilder::Frame> frames;
    for (int f = 0; f < 3; ++f) {
        keep.push_back(slideAt({ 999 + f, 7, 7 }));
        keep.push_back(slideAt({ 100 * f, 0, 0 }));
        frames.push_back({ "", kCamA, DefaultAtmosphere, { keep[keep.size() - 2].get(), keep.back().get() } });
    }
    b.AddClip({ { nullptr, tkActor, 7 }, { hero.get(), tkActor } }, frames);
    platform::MemoryStream s(b.Bytes());
    player.SetStream(&s);
    player.SetCassetteFull(true);
    ASSERT_TRUE(player.ReadHeader());
    for (int f : { 0, 1 }) {
        ASSERT_TRUE(renderTo(20 * f));
        ASSERT_EQ(actorCount(player), 1);
        EXPECT_EQ(actorX(player, 0), 100 * f);
    }
    EXPECT_TRUE(reports.message.empty()) << reports.message;
}

TEST(CorePlayerComposer, AGivenComposerIsActivatedTitledAndComposedBeforeTheFrameIsReady)
{
    PlayerFilm film;
    platform::MemoryStream s(film.bytes);
    TFrameComposer display;
    display.SetSize(kWidth, kHeight);
    TCassettePlayer player(&display);
    EXPECT_EQ(&player.Composer(), &display);

    // Each frame is finished in the composer when the player says so.
    Entries seen;
    player.OnFrameReady = [&] { seen.push_back("frame " + display.Titl() + (display.OutBitmap() ? " composed" : "")); };
    player.SetStream(&s);
    player.SetCassetteFull(true);
    ASSERT_TRUE(player.ReadHeader());
    int32_t position = 20;
    while (!player.RenderAt(position))
        ASSERT_GE(position, 0);
    EXPECT_TRUE(display.Active());
    EXPECT_EQ(display.Titl(), "Hello");
    EXPECT_EQ(display.ActorList, player.Actors());
    EXPECT_EQ(seen, (Entries { "frame  composed", "frame Hello composed" }));
}

TEST(CorePlayerSound, ObjectsPlayUnderTheirSwitchesAndOnlyAMusicPlayerHoldsTheMusic)
{
    platform::SoundDevice& device = platform::sharedSoundDevice();
    ASSERT_TRUE(device.isOpen()) << device.error();
    platform::setDefaultMidiOutput(std::make_shared<platform::RecordingMidiOutput>());
    PlayerFilm film;
    // Renders from the header until done says so.
    const auto renderUntil = [](TCassettePlayer& p, platform::MemoryStream& s, const std::function<bool()>& done) {
        p.SetStream(&s);
        p.SetCassetteFull(true);
        ASSERT_TRUE(p.ReadHeader());
        for (int32_t at = 0; at >= 0 && !done();)
            if (p.RenderAt(at))
                at += 20;
    };

    {
        platform::MemoryStream s(film.bytes);
        TCassettePlayer quiet;
        bool waved = false;
        renderUntil(quiet, s, [&] {
            waved = waved || device.isPlaying();
            return MusicSlot().HasMusic();
        });
        EXPECT_FALSE(waved) << "sound off";
        EXPECT_FALSE(MusicSlot().HasMusic()) << "music off";
    }

    platform::MemoryStream s(film.bytes);
    TCassettePlayer music;
    music.SetSoundOn(true);
    music.SetMusicOn(true);
    music.SetPlaying(true);
    bool waved = false;
    renderUntil(music, s, [&] {
        waved = waved || device.isPlaying();
        return MusicSlot().HasMusic();
    });
    EXPECT_TRUE(waved) << "the door wave of clip 1's first frame";
    ASSERT_TRUE(MusicSlot().HasMusic()) << "the tune of clip 2's last frame";
    EXPECT_FALSE(MusicSlot().Paused());

    {
        // A player whose music is off leaves the slot to the one that plays.
        platform::MemoryStream other(film.bytes);
        TCassettePlayer silent;
        silent.SetPlaying(true);
        silent.SetStream(&other);
        silent.SetPlaying(false);
        EXPECT_FALSE(MusicSlot().Paused());
        EXPECT_TRUE(MusicSlot().HasMusic());
    }
    EXPECT_FALSE(MusicSlot().Paused());
    music.SetPlaying(false);
    EXPECT_TRUE(MusicSlot().Paused()) << "a stopped player holds its music";
    music.SetPlaying(true);
    EXPECT_FALSE(MusicSlot().Paused());
    music.SetMusicOn(false);
    EXPECT_TRUE(MusicSlot().Paused());

    music.Restart();
    EXPECT_FALSE(device.isPlaying()) << "a new start ends the wave";
    music.SetMusicOn(true);
    music.Restart();
    EXPECT_FALSE(MusicSlot().HasMusic()) << "and the music";
    StopMusic();
    SetMusicPlaying(false);  // with no music left, the hold is forgotten
    platform::setDefaultMidiOutput(nullptr);
}
