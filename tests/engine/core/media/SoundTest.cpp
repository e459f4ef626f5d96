#include "engine/core/media/Sound.h"

#include "platform/clock/Clock.h"
#include "platform/midi/RecordingMidiOutput.h"
#include "platform/sound/SoundDevice.h"
#include "platform/stream/Endian.h"
#include "platform/stream/Stream.h"
#include "tests/support/SoundFixtures.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <QFile>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>

using namespace engine;
using platform::RecordingMidiOutput;
using testsupport::SmfTrack;
using testsupport::smfFile;

namespace {

using Bytes = std::vector<uint8_t>;

// One event as the output heard it: stream tick and bytes.
struct Heard {
    uint64_t tick;
    Bytes bytes;
    friend bool operator==(const Heard&, const Heard&) = default;
};

std::ostream& operator<<(std::ostream& os, const Heard& h)
{
    os << h.tick << ":";
    for (uint8_t b : h.bytes)
        os << " " << int(b);
    return os;
}

// A player in its own slot on a recording output, timed by a clock the test moves.
class PlayerRig {
public:
    PlayerRig()
    {
        platform::setClock(&clock);
        platform::setDefaultMidiOutput(output);
    }
    ~PlayerRig()
    {
        PlayMidi(nullptr, 0, 0, slot);
        platform::setDefaultMidiOutput(nullptr);
        platform::setClock(nullptr);
    }
    uint32_t play(Bytes file, uint32_t seek = 0)
    {
        PlayMidi(nullptr, 0, 0, slot);
        image = std::move(file);
        return PlayMidi(image.data(), static_cast<uint32_t>(image.size()), seek, slot);
    }
    // Moves the clock and lets the stream catch up with it.
    void advanceMs(int64_t ms)
    {
        clock.advanceMs(ms);
        settle();
    }
    void settle()
    {
        if (slot && slot->Stream)
            slot->Stream->waitIdle();
    }
    void toTheEnd() { advanceMs(int64_t(24) * 3600 * 1000); }
    uint32_t flags()
    {
        std::lock_guard<std::mutex> lock(slot->Lock);
        return slot->PlayerFlags;
    }
    uint16_t buffersOut()
    {
        std::lock_guard<std::mutex> lock(slot->Lock);
        return slot->BuffersOut;
    }
    std::vector<Heard> heard() const
    {
        std::vector<Heard> out;
        for (const auto& e : output->events())
            out.push_back({ e.when.tick, e.bytes });
        return out;
    }
    std::vector<int64_t> micros() const
    {
        std::vector<int64_t> out;
        for (const auto& e : output->events())
            out.push_back(e.when.microseconds);
        return out;
    }

    platform::ManualClock clock;
    std::shared_ptr<RecordingMidiOutput> output = std::make_shared<RecordingMidiOutput>();
    Bytes image;
    std::unique_ptr<TMidiPlayer> slot;
};

Bytes note(uint8_t status, uint8_t key, uint8_t velocity) { return { status, key, velocity }; }

// A format 1 song of count notes on channel 0, one every step ticks.
Bytes manyNotes(int count, uint32_t step, uint16_t division = 96)
{
    SmfTrack t;
    for (int i = 0; i < count; ++i)
        t.event(i == 0 ? 0 : step, note(0x90, static_cast<uint8_t>(i % 128), 1));
    t.end();
    return smfFile(1, division, { t });
}

// Loads a file into a player with no stream and reads every event.
struct ReadAll {
    int good = 0;
    uint32_t last = 0;
    uint32_t flagsAfter = 0;
};
ReadAll readAll(const Bytes& file)
{
    auto p = MidiCreatePlayer(2, 8192);
    p->Image = file.data();
    p->ImageSize = static_cast<uint32_t>(file.size());
    EXPECT_EQ(MidiLoad(*p), MIDI_OK);
    p->PlayerFlags |= MPF_PLAYING;
    ReadAll r;
    while ((r.last = MidiNextEvent(*p, kMidiNoLimit)) == MIDI_OK)
        ++r.good;
    r.flagsAfter = p->PlayerFlags;
    // A damaged event leaves the track where it was: reading again fails alike.
    if (r.last == MIDI_BAD_FILE) {
        EXPECT_EQ(MidiNextEvent(*p, kMidiNoLimit), MIDI_BAD_FILE);
    }
    return r;
}

}

TEST(MidiPlayer, LoadRefusesWhatIsNoStandardMidiFile)
{
    SmfTrack one;
    one.event(0, note(0x90, 60, 1)).end();
    auto withHeader = [&](uint16_t format, uint16_t tracks) {
        Bytes f = smfFile(format, 96, { one, one });
        f[10] = static_cast<uint8_t>(tracks >> 8);
        f[11] = static_cast<uint8_t>(tracks);
        return f;
    };
    struct Case {
        const char* name;
        Bytes file;
        uint32_t expected;
    };
    const Bytes good = smfFile(0, 96, { one });
    Bytes lengthPastEnd = smfFile(1, 96, { one });
    platform::putU32(lengthPastEnd.data() + 18, 0x00FF0000);  // big-endian length of the first track
    Bytes headerPastEnd = smfFile(1, 96, { one });
    headerPastEnd[4] = 0xFF;
    Bytes badTrackId = smfFile(1, 96, { one });
    badTrackId[17] = 'x';
    const Case cases[] = {
        { "empty", {}, MIDI_BAD_FILE },
        { "fifteen bytes", Bytes(good.begin(), good.begin() + 15), MIDI_BAD_FILE },
        { "sixteen bytes", Bytes(good.begin(), good.begin() + 16), MIDI_BAD_FILE },
        { "a wave file", testsupport::waveFile(1, 8000, 8, { 1, 2, 3, 4 }), MIDI_BAD_FILE },
        { "format 0 with two tracks", withHeader(0, 2), MIDI_BAD_FILE },
        { "format 0 with one track", smfFile(0, 96, { one }), MIDI_OK },
        { "format 1 with two tracks", withHeader(1, 2), MIDI_OK },
        { "format 2 with two tracks", withHeader(2, 2), MIDI_OK },
        { "more tracks declared than stored", withHeader(1, 3), MIDI_BAD_FILE },
        { "track count beyond the file", withHeader(1, 65535), MIDI_BAD_FILE },
        { "track length past the end", lengthPastEnd, MIDI_BAD_FILE },
        { "header length past the end", headerPastEnd, MIDI_BAD_FILE },
        { "track chunk not MTrk", badTrackId, MIDI_BAD_FILE },
    };
    for (const Case& c : cases) {
        auto p = MidiCreatePlayer(2, 8192);
        p->Image = c.file.data();
        p->ImageSize = static_cast<uint32_t>(c.file.size());
        EXPECT_EQ(MidiLoad(*p), c.expected) << c.name;
        EXPECT_EQ((p->PlayerFlags & MPF_LOADED) != 0, c.expected == MIDI_OK) << c.name;
    }
    PlayerRig rig;
    EXPECT_EQ(rig.play(testsupport::waveFile(1, 8000, 8, { 1, 2, 3, 4 })), MIDI_BAD_FILE);
}

TEST(MidiPlayer, DamagedEventsEndTheSongCleanly)
{
    struct Case {
        const char* name;
        SmfTrack track;
        int good;
        uint32_t last;
    };
    const Case cases[] = {
        { "running status before any status", SmfTrack().event(0, { 60, 1 }).end(), 0, MIDI_BAD_FILE },
        { "running status after a note", SmfTrack().event(0, note(0x90, 60, 1)).event(5, { 61, 1 }).end(), 3, MIDI_FAILED },
        { "running status for a one-byte message", SmfTrack().event(0, { 0xC2, 5 }).event(0, { 6 }).end(), 3, MIDI_FAILED },
        { "running status after a system-exclusive message",
          SmfTrack().event(0, note(0x90, 60, 1)).sysex(0, 0xF0, { 1, 2, 0xF7 }).event(0, { 61, 1 }).end(), 2, MIDI_BAD_FILE },
        { "running status after a meta event", SmfTrack().event(0, note(0x90, 60, 1)).meta(0, 1, { 'a' }).event(0, { 61, 1 }).end(), 2,
          MIDI_BAD_FILE },
        { "system-exclusive length past the end", SmfTrack().raw({ 0, 0xF0, 0x7F, 1, 2, 3 }), 0, MIDI_BAD_FILE },
        { "huge system-exclusive length", SmfTrack().raw({ 0, 0xF7, 0xFF, 0xFF, 0xFF, 0x7F, 1 }), 0, MIDI_BAD_FILE },
        { "meta length past the end", SmfTrack().raw({ 0, 0xFF, 0x01, 0x83, 0x00, 'a', 'b' }), 0, MIDI_BAD_FILE },
        { "meta length that never ends", SmfTrack().raw({ 0, 0xFF, 0x01, 0x80, 0x80, 0x80 }), 0, MIDI_BAD_FILE },
        { "fewer than three bytes after the delta", SmfTrack().event(0, note(0x90, 60, 1)).raw({ 0, 0x90, 60 }), 1, MIDI_BAD_FILE },
        { "undefined status", SmfTrack().raw({ 0, 0xF5, 0, 0 }), 0, MIDI_BAD_FILE },
        // A track that stops without its end event just stops.
        { "no end of track", SmfTrack().event(0, note(0x90, 60, 1)), 1, MIDI_FAILED },
        { "delta that never ends", SmfTrack().raw({ 0x81, 0x82, 0x83, 0x84, 0x05, 0x90, 1, 1 }), 0, MIDI_FAILED },
    };
    for (const Case& c : cases) {
        const ReadAll r = readAll(smfFile(0, 96, { c.track }));
        EXPECT_EQ(r.good, c.good) << c.name;
        EXPECT_EQ(r.last, c.last) << c.name;
    }
    EXPECT_FALSE(readAll(smfFile(0, 96, { cases[0].track })).flagsAfter & MPF_PLAYING) << "running status without status stops playing";
}

TEST(MidiPlayer, TracksMergeByTimeAndTiesGoInTrackOrder)
{
    SmfTrack t0, t1, t2;
    t0.event(0, note(0x90, 1, 1)).event(10, note(0x90, 2, 1)).end();
    t1.event(0, note(0x91, 1, 1)).event(10, note(0x91, 2, 1)).end();
    t2.event(5, note(0x92, 1, 1)).event(5, note(0x92, 2, 1)).end(100);
    PlayerRig rig;
    ASSERT_EQ(rig.play(smfFile(1, 96, { t0, t1, t2 })), MIDI_OK);
    rig.toTheEnd();
    EXPECT_EQ(rig.heard(), (std::vector<Heard> {
                               { 0, note(0x90, 1, 1) },
                               { 0, note(0x91, 1, 1) },
                               { 5, note(0x92, 1, 1) },
                               { 10, note(0x90, 2, 1) },
                               { 10, note(0x91, 2, 1) },
                               { 10, note(0x92, 2, 1) },
                           }));
    EXPECT_FALSE(rig.flags() & MPF_PLAYING);
    EXPECT_EQ(rig.buffersOut(), 0);
}

TEST(MidiPlayer, TimeFollowsTempoChangesAndSkipsMalformedTempos)
{
    SmfTrack t;
    t.tempo(0, 1000000)
        .event(100, note(0x90, 60, 1))
        .tempo(100, 500000)
        .meta(25, 0x51, { 0x07, 0xA1 })  // a tempo of two bytes: dropped, the song goes on
        .event(75, note(0x90, 61, 1))
        .end();
    PlayerRig rig;
    ASSERT_EQ(rig.play(smfFile(0, 100, { t })), MIDI_OK);
    rig.toTheEnd();
    EXPECT_EQ(rig.heard(), (std::vector<Heard> { { 100, note(0x90, 60, 1) }, { 300, note(0x90, 61, 1) } }));
    EXPECT_EQ(rig.micros(), (std::vector<int64_t> { 1000000, 2500000 }));
}

TEST(MidiPlayer, SeekSendsTheTempoProgramsAndControllersFirst)
{
    SmfTrack t0, t1;
    t0.tempo(0, 250000)
        .event(0, { 0xC0, 5 })
        .event(0, { 0xB0, 7, 100 })
        .event(10, { 0xB0, 7, 80 })  // the later value counts
        .event(0, { 0xB0, 1, 3 })
        .event(20, { 0xC9, 0 })
        .tempo(10, 1000000)
        .meta(10, 0x51, { 0x07, 0xA1 })  // malformed: ignored as in playing
        .event(56, note(0x90, 60, 1))    // tick 96: before the position, not sent again
        .event(96, note(0x90, 62, 1))    // tick 192
        .end();
    t1.event(20, { 0xB1, 10, 64 }).event(0, { 0xE1, 0, 64 }).end();
    PlayerRig rig;
    ASSERT_EQ(rig.play(smfFile(1, 96, { t0, t1 }), 150), MIDI_OK);
    EXPECT_EQ(rig.flags() & (MPF_PLAYING | MPF_PAUSED), MPF_PLAYING);
    rig.toTheEnd();
    EXPECT_EQ(rig.heard(), (std::vector<Heard> {
                               { 0, { 0xC0, 5 } },
                               { 0, { 0xC9, 0 } },
                               { 0, { 0xB0, 1, 3 } },
                               { 0, { 0xB0, 7, 80 } },
                               { 0, { 0xB1, 10, 64 } },
                               { 96, note(0x90, 62, 1) },
                           }));
    // The restored tempo makes the 96 ticks after the last event before the
    // position a second long.
    EXPECT_EQ(rig.micros().back(), 1000000);

    // Past the end of the song the seek fails and nothing plays.
    rig.output->clear();
    EXPECT_EQ(rig.play(smfFile(1, 96, { t0, t1 }), 100000), MIDI_FAILED);
    rig.toTheEnd();
    EXPECT_TRUE(rig.heard().empty());
}

TEST(MidiPlayer, SeekWithMoreStateThanABufferHoldsIsRefused)
{
    SmfTrack t;
    for (uint8_t ch = 0; ch < 16; ++ch)
        for (uint8_t cc = 0; cc < 128; ++cc)
            t.event(0, { static_cast<uint8_t>(0xB0 | ch), cc, 1 });
    t.event(10, note(0x90, 60, 1)).end();
    PlayerRig rig;
    EXPECT_EQ(rig.play(smfFile(0, 96, { t }), 5), MIDI_BUFFER_TOO_SMALL);
    rig.toTheEnd();
    EXPECT_TRUE(rig.heard().empty());
    EXPECT_EQ(rig.slot->CurrentEvent, nullptr) << "rewound";
    EXPECT_EQ(rig.slot->BaseTime, 0u);
}

TEST(MidiPlayer, SystemExclusiveLongerThanABufferIsSplit)
{
    Bytes payload(10000);
    for (size_t i = 0; i < payload.size(); ++i)
        payload[i] = static_cast<uint8_t>(i % 127);
    payload.back() = 0xF7;
    SmfTrack t;
    t.event(0, note(0x90, 60, 1)).sysex(10, 0xF0, payload).sysex(5, 0xF7, { 0xF3, 1 }).event(5, note(0x80, 60, 0)).end();
    PlayerRig rig;
    ASSERT_EQ(rig.play(smfFile(0, 96, { t })), MIDI_OK);
    rig.toTheEnd();
    const auto events = rig.output->events();
    Bytes joined { 0xF0 };
    joined.insert(joined.end(), payload.begin(), payload.end());
    Bytes collected;
    int parts = 0;
    for (const auto& e : events) {
        if (e.isLong && e.bytes[0] != 0xF3) {
            EXPECT_EQ(e.when.tick, 10u) << "later parts follow at once";
            collected.insert(collected.end(), e.bytes.begin(), e.bytes.end());
            ++parts;
        }
    }
    EXPECT_GE(parts, 2);
    EXPECT_EQ(collected, joined);
    ASSERT_GE(events.size(), 3u);
    EXPECT_EQ(events[events.size() - 2].bytes, (Bytes { 0xF3, 1 })) << "0xF7 escapes go out as stored";
    EXPECT_EQ(events[events.size() - 2].when.tick, 15u);
    EXPECT_EQ(events.back().bytes, note(0x80, 60, 0));
    EXPECT_EQ(events.back().when.tick, 20u);
}

TEST(MidiPlayer, PauseAndResumeGoOnWhereTheSongStopped)
{
    PlayerRig rig;
    ASSERT_EQ(rig.play(manyNotes(10, 96)), MIDI_OK);  // a note every half second
    rig.advanceMs(1200);
    ASSERT_EQ(rig.heard().size(), 3u);
    ASSERT_EQ(MidiPause(*rig.slot), MIDI_OK);
    EXPECT_TRUE(rig.flags() & MPF_PAUSED);
    rig.advanceMs(10000);
    EXPECT_EQ(rig.heard().size(), 3u);
    ASSERT_EQ(MidiPause(*rig.slot), MIDI_OK);
    rig.advanceMs(299);
    EXPECT_EQ(rig.heard().size(), 3u);
    rig.advanceMs(1);
    ASSERT_EQ(rig.heard().size(), 4u);
    EXPECT_EQ(rig.micros().back(), 1500000);

    rig.toTheEnd();
    EXPECT_EQ(rig.heard().size(), 10u);
    EXPECT_FALSE(rig.flags() & MPF_PLAYING);
    // A song that reached its end stays silent when resumed.
    EXPECT_EQ(MidiPause(*rig.slot), MIDI_FAILED);
    rig.toTheEnd();
    EXPECT_EQ(rig.heard().size(), 10u);

    // Playing again starts from the beginning.
    rig.output->clear();
    EXPECT_EQ(MidiPlay(*rig.slot), MIDI_OK);
    rig.toTheEnd();
    EXPECT_EQ(rig.heard().size(), 10u);
    EXPECT_EQ(rig.heard().front().bytes, note(0x90, 0, 1));
}

TEST(MidiPlayer, ClosingWaitsForBuffersTheStreamStillHolds)
{
    PlayerRig rig;
    // Two full buffers and more: 682 notes fill one.
    ASSERT_EQ(rig.play(manyNotes(3000, 10)), MIDI_OK);
    rig.settle();
    EXPECT_EQ(rig.buffersOut(), 2);
    EXPECT_EQ(MidiClose(*rig.slot), MIDI_FAILED) << "still playing";
    ASSERT_EQ(MidiStop(*rig.slot), MIDI_OK);
    ASSERT_EQ(MidiClose(*rig.slot), MIDI_OK);
    EXPECT_EQ(rig.buffersOut(), 0);
    EXPECT_EQ(rig.slot->Stream, nullptr);
    EXPECT_EQ(rig.slot->FreeBuffers.size(), 2u);
    for (const platform::MidiHeader& h : rig.slot->Headers)
        EXPECT_EQ(h.flags & (platform::MHDR_PREPARED | platform::MHDR_INQUEUE), 0u);
    EXPECT_EQ(MidiUnload(*rig.slot), MIDI_OK);

    // Closing while the stream's thread is busy refilling.
    for (int i = 0; i < 20; ++i) {
        ASSERT_EQ(rig.play(manyNotes(3000, 1)), MIDI_OK);
        rig.clock.advanceMs(50 + 20 * i);
        ASSERT_EQ(PlayMidi(nullptr, 0, 0, rig.slot), MIDI_OK);
        EXPECT_EQ(rig.slot, nullptr);
    }
}

TEST(MidiPlayer, SeekingAndPausingWhileTheCallbackRefills)
{
    PlayerRig rig;
    ASSERT_EQ(rig.play(manyNotes(5000, 2)), MIDI_OK);
    for (int i = 0; i < 40; ++i) {
        rig.clock.advanceMs(37);
        if (i % 3 == 0) {
            EXPECT_EQ(MidiPause(*rig.slot), MIDI_OK);
        }
        if (i % 5 == 0) {
            ASSERT_EQ(MidiSeek(*rig.slot, static_cast<uint32_t>(i * 200 + 1)), MIDI_OK);
            EXPECT_EQ(MidiPause(*rig.slot), MIDI_OK);
        }
    }
    EXPECT_EQ(MidiSeek(*rig.slot, 9000), MIDI_OK);
    rig.output->clear();
    EXPECT_EQ(MidiPause(*rig.slot), MIDI_OK);
    rig.toTheEnd();
    // Each note is two ticks on; from 9000 the song has 500 notes left.
    EXPECT_EQ(rig.heard().size(), 500u);
    EXPECT_EQ(rig.heard().front().bytes, note(0x90, 4500 % 128, 1));
}

// The slot plays its own copy: the bytes handed in may go at once (a
// cassette player freed while its music is held) and the song plays on alike.
TEST(MidiPlayer, TheSlotKeepsItsOwnCopyOfTheSong)
{
    const Bytes song = manyNotes(6, 48);
    PlayerRig kept;
    ASSERT_EQ(kept.play(song), MIDI_OK);
    kept.toTheEnd();

    PlayerRig rig;
    {
        Bytes handedIn = song;
        ASSERT_EQ(PlayMidi(handedIn.data(), static_cast<uint32_t>(handedIn.size()), 0, rig.slot), MIDI_OK);
        std::fill(handedIn.begin(), handedIn.end(), uint8_t(0xFF));
    }
    rig.toTheEnd();
    EXPECT_EQ(rig.heard(), kept.heard());
    EXPECT_EQ(rig.heard().size(), size_t(6));
}

TEST(MidiPlayer, VolumeInPercent)
{
    PlayerRig rig;
    EXPECT_EQ(MidiSetVolume(nullptr, 50), MIDI_OK);
    EXPECT_EQ(rig.output->volume(), 32750u | 32750u << 16);
    uint32_t percent = 0;
    EXPECT_EQ(MidiGetVolume(nullptr, percent), MIDI_OK);
    EXPECT_EQ(percent, 50u);

    ASSERT_EQ(rig.play(manyNotes(3, 96)), MIDI_OK);
    EXPECT_EQ(MidiSetVolume(rig.slot.get(), 250), MIDI_OK);
    EXPECT_EQ(rig.output->volume(), 65500u | 65500u << 16);
    EXPECT_EQ(MidiGetVolume(rig.slot.get(), percent), MIDI_OK);
    EXPECT_EQ(percent, 100u);
    rig.output->setVolume(0x00008000);  // the right channel silent: the left one counts
    EXPECT_EQ(MidiGetVolume(rig.slot.get(), percent), MIDI_OK);
    EXPECT_EQ(percent, 50u);
}

TEST(MidiPlayer, WithoutADeviceNothingPlaysAndNothingFails)
{
    const Bytes song = manyNotes(4, 96);
    std::unique_ptr<TMidiPlayer> slot;
    platform::setDefaultMidiOutput(nullptr);
    platform::shutdownSound();
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    EXPECT_EQ(PlayMidi(song.data(), static_cast<uint32_t>(song.size()), 0, slot), MIDI_NO_DEVICE);
    EXPECT_NE(slot, nullptr) << "kept until the next call";
    EXPECT_EQ(MidiSetVolume(nullptr, 10), MIDI_NO_DEVICE);
    EXPECT_EQ(PlayMidi(nullptr, 0, 0, slot), MIDI_OK);
    EXPECT_EQ(slot, nullptr);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    platform::shutdownSound();

    // The synthesizer on the dummy driver, on the real clock.
    if (std::filesystem::exists("/usr/share/sounds/sf2/TimGM6mb.sf2")) {
        EXPECT_EQ(PlayMidi(song.data(), static_cast<uint32_t>(song.size()), 0, slot), MIDI_OK);
        EXPECT_EQ(PlayMidi(nullptr, 0, 0, slot), MIDI_OK);
    }
}

// Real files made by the MIDI tools of the system: what the player sends and
// when must match what midicsv lists for the same file.
namespace {

struct Listed {
    uint64_t tick;
    int track;
    Bytes bytes;
};

// Channel and system-exclusive events of a midicsv listing, merged by time
// and then track, and the tempo changes.
std::vector<Heard> mergedListing(const QByteArray& csv, std::map<uint64_t, uint32_t>& tempos, uint16_t& division)
{
    std::vector<Listed> events;
    std::istringstream in(csv.toStdString());
    std::string line;
    while (std::getline(in, line)) {
        std::vector<std::string> f;
        std::stringstream ss(line);
        std::string field;
        while (std::getline(ss, field, ','))
            f.push_back(field.substr(field.find_first_not_of(' ')));
        if (f.size() < 3)
            continue;
        const int track = std::stoi(f[0]);
        const uint64_t tick = std::stoull(f[1]);
        const std::string& type = f[2];
        auto n = [&](size_t i) { return std::stoi(f[i]); };
        auto b = [&](int v) { return static_cast<uint8_t>(v); };
        Bytes bytes;
        if (type == "Header")
            division = static_cast<uint16_t>(n(5));
        else if (type == "Tempo")
            tempos[tick] = static_cast<uint32_t>(n(3));
        else if (type == "Note_on_c")
            bytes = { b(0x90 | n(3)), b(n(4)), b(n(5)) };
        else if (type == "Note_off_c")
            bytes = { b(0x80 | n(3)), b(n(4)), b(n(5)) };
        else if (type == "Poly_aftertouch_c")
            bytes = { b(0xA0 | n(3)), b(n(4)), b(n(5)) };
        else if (type == "Control_c")
            bytes = { b(0xB0 | n(3)), b(n(4)), b(n(5)) };
        else if (type == "Program_c")
            bytes = { b(0xC0 | n(3)), b(n(4)) };
        else if (type == "Channel_aftertouch_c")
            bytes = { b(0xD0 | n(3)), b(n(4)) };
        else if (type == "Pitch_bend_c")
            bytes = { b(0xE0 | n(3)), b(n(4) & 0x7F), b(n(4) >> 7) };
        else if (type == "System_exclusive" || type == "System_exclusive_packet") {
            if (type == "System_exclusive")
                bytes.push_back(0xF0);
            for (size_t i = 4; i < f.size(); ++i)
                bytes.push_back(b(n(i)));
        }
        if (!bytes.empty())
            events.push_back({ tick, track, bytes });
    }
    std::stable_sort(events.begin(), events.end(), [](const Listed& a, const Listed& b) {
        return a.tick != b.tick ? a.tick < b.tick : a.track < b.track;
    });
    std::vector<Heard> out;
    for (const Listed& e : events)
        out.push_back({ e.tick, e.bytes });
    return out;
}

int64_t microsAt(uint64_t tick, const std::map<uint64_t, uint32_t>& tempos, uint16_t division)
{
    int64_t micros = 0;
    uint64_t at = 0;
    uint32_t tempo = 500000;
    for (const auto& [changeTick, value] : tempos) {
        if (changeTick >= tick)
            break;
        micros += static_cast<int64_t>((changeTick - at) * tempo / division);
        at = changeTick;
        tempo = value;
    }
    return micros + static_cast<int64_t>((tick - at) * tempo / division);
}

void expectPlayedAsListed(const std::string& midiPath)
{
    const auto csv = testsupport::runTool("midicsv", { QString::fromStdString(midiPath) });
    ASSERT_TRUE(csv.has_value());
    std::map<uint64_t, uint32_t> tempos;
    uint16_t division = 0;
    const std::vector<Heard> listed = mergedListing(*csv, tempos, division);
    ASSERT_FALSE(listed.empty());

    PlayerRig rig;
    ASSERT_EQ(rig.play(platform::readWholeFile(midiPath)), MIDI_OK) << midiPath;
    rig.toTheEnd();
    EXPECT_EQ(rig.heard(), listed) << midiPath;
    const auto events = rig.output->events();
    for (const auto& e : events)
        EXPECT_NEAR(e.when.microseconds, microsAt(e.when.tick, tempos, division), 1) << "tick " << e.when.tick;
}

void writeText(const std::filesystem::path& path, const char* text)
{
    QFile f(QString::fromStdString(path.string()));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
}

}

TEST(MidiPlayer, FilesFromCsvmidiPlayAsMidicsvListsThem)
{
    const std::filesystem::path example = "/usr/share/doc/midicsv/examples/ce3k.csv";
    testsupport::TempDir dir;
    if (!testsupport::runTool("csvmidi", { QString::fromStdString(example.string()), QString::fromStdString(dir.file("ce3k.mid").string()) }))
        GTEST_SKIP() << "csvmidi or its example is missing";
    expectPlayedAsListed(dir.file("ce3k.mid").string());

    writeText(dir.file("kinds.csv"), "0, 0, Header, 0, 1, 96\n"
                                     "1, 0, Start_track\n"
                                     "1, 0, System_exclusive, 6, 126, 127, 9, 1, 247, 0\n"
                                     "1, 0, Program_c, 3, 40\n"
                                     "1, 10, Control_c, 3, 7, 90\n"
                                     "1, 10, Pitch_bend_c, 3, 9000\n"
                                     "1, 20, Poly_aftertouch_c, 3, 60, 20\n"
                                     "1, 20, Channel_aftertouch_c, 3, 30\n"
                                     "1, 25, Tempo, 250000\n"
                                     "1, 30, Note_on_c, 3, 60, 100\n"
                                     "1, 96, Note_off_c, 3, 60, 64\n"
                                     "1, 96, System_exclusive_packet, 2, 1, 2\n"
                                     "1, 100, End_track\n"
                                     "0, 0, End_of_file\n");
    ASSERT_TRUE(testsupport::runTool("csvmidi", { QString::fromStdString(dir.file("kinds.csv").string()),
                                                  QString::fromStdString(dir.file("kinds.mid").string()) }));
    expectPlayedAsListed(dir.file("kinds.mid").string());
}

TEST(MidiPlayer, FilesFromAbc2midiPlayAsMidicsvListsThem)
{
    testsupport::TempDir dir;
    writeText(dir.file("tune.abc"), "X:1\n"
                                    "T:Two voices\n"
                                    "M:4/4\n"
                                    "L:1/8\n"
                                    "Q:1/4=120\n"
                                    "K:C\n"
                                    "V:1\n"
                                    "CDEF GABc|[Q:1/4=90] cBAG FEDC|\n"
                                    "V:2\n"
                                    "C,2E,2 G,2C2|[C,E,G,]4 [C,E,G,]4|\n");
    if (!testsupport::runTool("abc2midi", { QString::fromStdString(dir.file("tune.abc").string()), "-o",
                                            QString::fromStdString(dir.file("tune.mid").string()) }))
        GTEST_SKIP() << "abc2midi is missing";
    expectPlayedAsListed(dir.file("tune.mid").string());
}
